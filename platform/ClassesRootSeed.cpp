#include "ClassesRootSeed.h"

#include "Registry.h"

#include <QMimeDatabase>
#include <QSet>

void SeedClassesRoot()
{
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    const QMimeDatabase database;
    QSet<QString> suffixes;
    for (const QMimeType& type : database.allMimeTypes())
        for (const QString& suffix : type.suffixes())
            if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('\\')))
                suffixes.insert(suffix.toLower());
    const QString value = QStringLiteral("Content Type");
    RegBatch([&] {
        for (const QString& suffix : suffixes) {
            const QString key = QLatin1Char('.') + suffix;
            const std::optional<QString> present = RegReadValue(TRegRoot::ClassesRoot, key, value);
            if (present && !present->isEmpty())
                continue;
            // The database's preferred type for the suffix, as it would name a file of that
            // name; several types may claim one suffix.
            const QMimeType type = database.mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
            if (type.isValid() && !type.isDefault())
                RegWriteValue(TRegRoot::ClassesRoot, key, value, type.name());
        }
    });
}
