/*
 * Seeding runs through three stages: collect the suffixes of the MIME database, turn them into a
 * plain list of values, and write that list in one batch. The middle stage touches neither
 * database nor store, as it gets the preferred type through a callback. The marker is looked for
 * before the costly collecting and again inside the batch.
 */
#include "ClassesRootSeed.h"

#include "Registry.h"

#include <QMimeDatabase>
#include <QSet>

namespace {

bool HasMarker()
{
    // Only the marker's presence counts, not its data.
    return RegReadValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker).has_value();
}

void WriteWhenAbsent(const TClassesRootSeedValue& value)
{
    const std::optional<QString> present = RegReadValue(TRegRoot::ClassesRoot, value.key, value.name);
    // An empty value counts as absent, so a later entry for the same place can still fill it.
    if (!present || present->isEmpty())
        RegWriteValue(TRegRoot::ClassesRoot, value.key, value.name, value.data);
}

}  // namespace

void SeedClassesRoot()
{
    // Asked once a run for each store: the marker, once found or written, holds for the rest of
    // the run.
    static QString seeded;
    // The store is known by its file path, so a run that switches to another settings file has
    // that one looked at too.
    const QString store = RegistryFilePath();
    if (seeded != store)
        SeedUnmarkedClassesRoot();
    // Set only after seeding returns: if it throws, the next call tries again.
    seeded = store;
}

void SeedUnmarkedClassesRoot()
{
    if (HasMarker())
        return;
    const QMimeDatabase database;
    QStringList suffixes;
    for (const QMimeType& type : database.allMimeTypes())
        suffixes += type.suffixes();
    SeedClassesRootWith(ClassesRootSeedValues(suffixes, [&](const QString& suffix) -> std::optional<TMimeSeedType> {
        // The type the database would give a file of that name; several types may claim one
        // suffix.
        const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault())
            return std::nullopt;
        return TMimeSeedType{type.name(), type.comment()};
    }));
}

std::vector<TClassesRootSeedValue> ClassesRootSeedValues(const QStringList& suffixes,
                                                         const TMimeSeedPreferredType& preferredType)
{
    std::vector<TClassesRootSeedValue> values;
    QSet<QString> seen;
    for (const QString& given : suffixes) {
        // Lower-casing comes before the duplicate check, so "PDF" and "pdf" yield one key.
        const QString suffix = given.toLower();
        const QString key = QLatin1Char('.') + suffix;
        if (suffix.isEmpty() || !RegIsValidKeyName(key) || seen.contains(suffix))
            continue;
        // Noted before the type is known, so a suffix without a usable type is not asked about
        // twice.
        seen.insert(suffix);
        const std::optional<TMimeSeedType> type = preferredType(suffix);
        if (!type || !RegIsValidKeyName(type->name))
            continue;
        // Values come in threes per suffix. Two suffixes of one type repeat the class key's entry,
        // which does no harm because WriteWhenAbsent keeps a value that is not empty.
        values.push_back({key, QString(), type->name});
        values.push_back({key, QStringLiteral("Content Type"), type->name});
        values.push_back({type->name, QString(), type->comment});
    }
    return values;
}

void SeedClassesRootWith(const std::vector<TClassesRootSeedValue>& values)
{
    RegBatch([&] {
        if (HasMarker())
            return;
        for (const TClassesRootSeedValue& value : values)
            WriteWhenAbsent(value);
        RegWriteValue(TRegRoot::ClassesRoot, QString(), kClassesRootSeedMarker, QStringLiteral("1"));
    });
}
