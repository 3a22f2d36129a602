#pragma once
// Fills HKEY_CLASSES_ROOT of the settings store with the content types the desktop's MIME
// database knows: an extension key (".pdf") gets the value "Content Type" ("application/pdf")
// when it has none. Values already there, the user's or another program's, are never changed.

// Seeds once per run; later calls return at once. The first reader of content types calls it.
void SeedClassesRoot();
