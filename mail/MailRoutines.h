#pragma once
// The small routines the SMTP client uses beside the encoders: the content type of a file, the
// MIME boundary and the split of an "address|name" text.

#include <QString>

#include <utility>

// The "Content Type" value of the file's extension key (".txt") under HKEY_CLASSES_ROOT, which
// is seeded from the desktop's MIME database first; "application/octet-stream" when there is
// none. A name without an extension reads the root's own value.
QString GetMimeType(const QString& fileName);

// Eight digits, each 0 to 8, from a generator seeded from the clock once per run, so that two
// boundaries drawn in one second still differ.
QString MakeBoundary();

// "address|name" into the address and the name; without "|" the whole text is the address.
std::pair<QString, QString> SplitAddress(const QString& text);

// The file name in headers: the part after the last "/".
QString MailFileName(const QString& path);
