#pragma once
// Fills HKEY_CLASSES_ROOT of the settings store from the desktop's MIME database, once for the
// store's life: every extension key (".pdf") gets the type as its unnamed value and as
// "Content Type" ("application/pdf"), and a class key named by the type gets the type's
// description as its unnamed value. Values already there are never changed. A marker value on
// the root records the seeding, so that keys the user deletes do not come back; a store that
// has the marker already (a test's fixture, say) is left as it is.

#include <QString>

// The marker's value name on the root of HKEY_CLASSES_ROOT.
inline const QString kClassesRootSeedMarker = QStringLiteral("Seeded from the MIME database");

// Seeds when the store has no marker yet; every user of HKEY_CLASSES_ROOT calls it first. Only
// the first call of a run for each store file looks at the store.
void SeedClassesRoot();
// The same, looking at the store at every call.
void SeedUnmarkedClassesRoot();
