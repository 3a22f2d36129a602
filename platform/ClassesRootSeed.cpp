#include "ClassesRootSeed.h"

#include "Registry.h"

#include <QMimeDatabase>
#include <QSet>

namespace {

void WriteWhenAbsent(const QString& key, const QString& name, const QString& data)
{
    const std::optional<QString> present = RegReadValue(TRegRoot::ClassesRoot, key, name);
    if (!present || present->isEmpty())
        RegWriteValue(TRegRoot::ClassesRoot, key, name, data);
}

}  // namespace

void SeedClassesRoot()
{
    // Asked once a run for each store: the marker, once found or written, holds for the rest of
    // the run.
    static QString seeded;
    const QString store = RegistryFilePath();
    if (seeded != store)
        SeedUnmarkedClassesRoot();
    seeded = store;
}

void SeedUnmarkedClassesRoot()
{
    if (RegReadValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker))
        return;
    const QMimeDatabase database;
    QSet<QString> suffixes;
    for (const QMimeType& type : database.allMimeTypes()) {
        for (const QString& suffix : type.suffixes()) {
            if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('\\')))
                suffixes.insert(suffix.toLower());
        }
    }
    RegBatch([&] {
        // Another copy of the program may have seeded meanwhile.
        if (RegReadValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker))
            return;
        for (const QString& suffix : suffixes) {
            // The database's preferred type for the suffix, as it would name a file of that
            // name; several types may claim one suffix.
            const QString key = QLatin1Char('.') + suffix;
            const QMimeType type = database.mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
            if (!type.isValid() || type.isDefault() || type.name().contains(QLatin1Char('\\')))
                continue;
            WriteWhenAbsent(key, QString(), type.name());
            WriteWhenAbsent(key, QStringLiteral("Content Type"), type.name());
            WriteWhenAbsent(type.name(), QString(), type.comment());
        }
        RegWriteValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker, QStringLiteral("1"));
    });
}
