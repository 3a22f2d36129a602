#include "MailRoutines.h"

#include "ClassesRootSeed.h"
#include "Registry.h"

#include <chrono>
#include <random>

QString GetMimeType(const QString& fileName)
{
    try {
        SeedClassesRoot();
    } catch (const ERegistryError&) {
        // A store that cannot be written still answers for what it holds.
    }
    const QString name = MailFileName(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    QString result;
    if (RegKeyExists(TRegRoot::ClassesRoot, extension))
        result = RegReadValue(TRegRoot::ClassesRoot, extension, QStringLiteral("Content Type")).value_or(QString());
    // The value goes into a part's header line: one that would break that line, or make it too
    // long for one (a type and its subtype have at most 127 characters each), is no type.
    const bool breaksTheLine = result.contains(QLatin1Char('\r')) || result.contains(QLatin1Char('\n')) ||
                               result.contains(QChar(u'\0')) || result.size() > 255;
    if (result.isEmpty() || breaksTheLine)
        result = QStringLiteral("application/octet-stream");
    return result;
}

QString MakeBoundary()
{
    // Static, so later calls continue one sequence instead of seeding again from a clock that may
    // not have moved. The generator is shared and has no lock.
    static std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> digit(0, 8);
    QString boundary;
    for (int i = 0; i < 8; ++i)
        boundary += QChar(u'0' + digit(generator));
    return boundary;
}

std::pair<QString, QString> SplitAddress(const QString& text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {text, QString()};
    return {text.left(bar), text.mid(bar + 1)};
}

QString MailFileName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; a path ending in a
    // slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
