// The MIME database as the classes root's seed reads it, of any bytes. The desktop's database
// (shared-mime-info's files, which Qt parses) gives the seed its types' names, descriptions and
// suffixes; here they come from UTF-8 lines:
//
//   application/pdf<TAB>PDF document<TAB>pdf<TAB>PDF     a type, its description, its suffixes
//   !.pdf<TAB>Content Type<TAB>text/x-mine               a value the store holds before
//
// The preferred type of a suffix is the first type that lists it in any letter case, none for
// an empty name or the default type, as the database answers a file name.
//
// What holds: the seed's values name only keys the store can hold, one extension key per suffix
// in lower case with the type as both its values and the type's class key with its
// description; seeding never fails and leaves every value that was there and not empty, writes
// the first non-empty value of each place otherwise, sets the marker, and the root then lists
// every seeded extension key.
#include "ClassesRootSeed.h"
#include "Registry.h"

#include "FuzzSettingsStore.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr TRegRoot kRoot = TRegRoot::ClassesRoot;

struct TFuzzType {
    TMimeSeedType type;
    QStringList suffixes;
};

struct TFuzzDatabase {
    std::vector<TFuzzType> types;
    std::vector<TClassesRootSeedValue> before;  // values the store holds before the seed
    QStringList suffixes;                       // every type's suffixes, in order
};

TFuzzDatabase ReadDatabase(const QString& text)
{
    TFuzzDatabase database;
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (line.startsWith(u'!')) {
            database.before.push_back({fields.value(0).mid(1), fields.value(1), fields.value(2)});
            continue;
        }
        database.types.push_back({{fields.value(0), fields.value(1)}, fields.mid(2)});
        database.suffixes += fields.mid(2);
    }
    return database;
}

std::optional<TMimeSeedType> PreferredType(const TFuzzDatabase& database, const QString& suffix)
{
    for (const TFuzzType& type : database.types) {
        for (const QString& claimed : type.suffixes) {
            if (claimed.compare(suffix, Qt::CaseInsensitive) != 0)
                continue;
            if (type.type.name.isEmpty() || type.type.name == QLatin1String("application/octet-stream"))
                return std::nullopt;
            return type.type;
        }
    }
    return std::nullopt;
}

// A place of the store: its key and value name as the store compares them.
QString Place(const QString& key, const QString& name)
{
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\').toCaseFolded() + u'\n' + name.toCaseFolded();
}

void CheckValues(const TFuzzDatabase& database, const std::vector<TClassesRootSeedValue>& values)
{
    QSet<QString> expectedKeys;
    for (const QString& suffix : database.suffixes) {
        const QString lower = suffix.toLower();
        if (!lower.isEmpty() && RegIsValidKeyName(QStringLiteral(".") + lower)) {
            const std::optional<TMimeSeedType> type = PreferredType(database, lower);
            if (type && RegIsValidKeyName(type->name))
                expectedKeys.insert(QStringLiteral(".") + lower);
        }
    }
    QSet<QString> extensionKeys;
    if (values.size() % 3 != 0)
        std::abort();
    for (std::size_t i = 0; i < values.size(); i += 3) {
        const TClassesRootSeedValue& unnamed = values[i];
        const TClassesRootSeedValue& contentType = values[i + 1];
        const TClassesRootSeedValue& classKey = values[i + 2];
        const std::optional<TMimeSeedType> type = PreferredType(database, unnamed.key.mid(1));
        if (!type || !unnamed.key.startsWith(u'.') || !RegIsValidKeyName(unnamed.key) ||
            unnamed.key != unnamed.key.toLower() || extensionKeys.contains(unnamed.key))
            std::abort();
        extensionKeys.insert(unnamed.key);
        if (unnamed != TClassesRootSeedValue{unnamed.key, QString(), type->name} ||
            contentType != TClassesRootSeedValue{unnamed.key, QStringLiteral("Content Type"), type->name} ||
            classKey != TClassesRootSeedValue{type->name, QString(), type->comment} || !RegIsValidKeyName(type->name))
            std::abort();
    }
    if (extensionKeys != expectedKeys)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzSettingsStore store;
    store.Empty();
    const TFuzzDatabase database =
        ReadDatabase(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const std::vector<TClassesRootSeedValue> values = ClassesRootSeedValues(
        database.suffixes, [&](const QString& suffix) { return PreferredType(database, suffix); });
    CheckValues(database, values);

    // The store before: values the user has (a place that cannot be a key is not there).
    QHash<QString, QString> held;
    RegBatch([&] {
        for (const TClassesRootSeedValue& value : database.before) {
            try {
                RegWriteValue(kRoot, value.key, value.name, value.data);
                held.insert(Place(value.key, value.name), value.data);
            } catch (const ERegistryError&) {}
        }
    });
    if (RegReadValue(kRoot, QString(), kClassesRootSeedMarker))
        return 0;  // a marker the input wrote: the seed leaves the store alone
    try {
        SeedClassesRootWith(values);
    } catch (const ERegistryError&) {
        std::abort();
    }
    if (!RegReadValue(kRoot, QString(), kClassesRootSeedMarker))
        std::abort();
    // Each place: the value held when it was not empty, else the first non-empty seed value
    // (an empty one is overwritten by a later one), else empty.
    QHash<QString, QString> expected = held;
    for (const TClassesRootSeedValue& value : values) {
        const QString place = Place(value.key, value.name);
        if (expected.value(place).isEmpty())
            expected.insert(place, value.data);
    }
    for (const TClassesRootSeedValue& value : values)
        if (RegReadValue(kRoot, value.key, value.name) != expected.value(Place(value.key, value.name)))
            std::abort();
    for (const TClassesRootSeedValue& value : database.before)
        if (const auto it = held.constFind(Place(value.key, value.name)); it != held.constEnd() && !it->isEmpty())
            if (RegReadValue(kRoot, value.key, value.name) != *it)
                std::abort();
    // Every seeded extension is listed among the root's keys.
    const QStringList keys = RegSubKeyNames(kRoot, QString());
    for (std::size_t i = 0; i < values.size(); i += 3)
        if (!keys.contains(values[i].key, Qt::CaseInsensitive))
            std::abort();
    return 0;
}
