#pragma once
// The rows of an LZH archive's members in a list: the header walk of zip_reader/LzhHeaders.h
// with the member mask applied.

class QString;
class TExtlistView;
struct TByteSource;

// Adds one row per member whose file name passes the mask: caption the member's path,
// then packed size, unpacked size and date-time (empty when the stamp is invalid); mode 1
// adds the archive's name as a fourth sub-item. Only a regular file is read. Returns false
// with the text "Cannot open file <name>" in error when the archive cannot be opened; the
// rows added stay.
bool ListLzhArchive(int mode, const QString& archiveName, TExtlistView* listView, const QString& mask,
                    QString* error = nullptr);

// The same over the archive's bytes as a source already open (a read that fails or comes short
// ends the walk); archiveName only fills the fourth sub-item.
void ListLzhArchive(int mode, const QString& archiveName, const TByteSource& source, TExtlistView* listView,
                    const QString& mask);
