#pragma once
// Fills HKEY_CLASSES_ROOT of the settings store from the desktop's MIME database, once for the
// store's life: every extension key (".pdf") gets the type as its unnamed value and as
// "Content Type" ("application/pdf"), and a class key named by the type gets the type's
// description as its unnamed value. Values already there are never changed. A marker value on
// the root records the seeding, so that keys the user deletes do not come back; a store that
// has the marker already (a test's fixture, say) is left as it is.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The marker's value name on the root of HKEY_CLASSES_ROOT.
inline const QString kClassesRootSeedMarker = QStringLiteral("Seeded from the MIME database");

// Seeds when the store has no marker yet; every user of HKEY_CLASSES_ROOT calls it first. Only
// the first call of a run for each store file looks at the store.
void SeedClassesRoot();
// The same, looking at the store at every call.
void SeedUnmarkedClassesRoot();

// What the seed takes from the database: a type's name and its description.
struct TMimeSeedType {
    QString name;
    QString comment;
};

// One value the seed writes when the key holds no such value or an empty one.
struct TClassesRootSeedValue {
    QString key;
    QString name;
    QString data;
    bool operator==(const TClassesRootSeedValue&) const = default;
};

// The database's preferred type for a file named "x." + suffix; nothing when it knows none
// (or only the default type).
using TMimeSeedPreferredType = std::function<std::optional<TMimeSeedType>(const QString& suffix)>;

// The seed's values, in the order written: for each suffix in the order given (made lower-case,
// once each), its key's two values and its type's class key. A suffix or a type name that names
// no key the store can hold (a separator or a control character in it) is left out, so the
// database cannot make the seeding fail.
std::vector<TClassesRootSeedValue> ClassesRootSeedValues(const QStringList& suffixes,
                                                         const TMimeSeedPreferredType& preferredType);

// Writes the values where absent and the marker, in one change of the store, unless the marker
// is there already (another copy of the program may have seeded meanwhile).
void SeedClassesRootWith(const std::vector<TClassesRootSeedValue>& values);
