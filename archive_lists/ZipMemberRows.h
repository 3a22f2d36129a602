#pragma once
// Rows of archive members in a TExtlistView: the ZIP reader's entries for an archive page or
// for the archive search, and the date texts both archive listers show. Also the message
// boxes the ZIP reader's diskette prompts become.

#include "ZipFileReader.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class QWidget;
class TExtlistView;

// Where an entry's row goes: the hidden row store of an archive page (the last column holds
// the member's folder), or the archive search's results (rows that pass the member mask,
// with the archive's path in the last column).
enum class TZipRowTarget { ArchivePage, ArchiveSearch };

// Adds the row for one entry: caption the part of the name after its last "/", then the
// compressed size, the uncompressed size, the date-time ("" when the DOS stamp is invalid)
// and, for an archive page, a blank followed by the entry's folder with its final "/" (a
// blank alone at the root), for the search the archive's path. A folder entry (its name ends
// in "/") adds no row. Returns whether a row was added.
bool AddZipMemberRow(TExtlistView& list, const ZipFile& entry, TZipRowTarget target, const QString& mask = {},
                     const QString& archivePath = {});

// A DOS date-time (date in the high half) as the locale's short date, a blank and its short
// time, or its long time (with seconds) when longTime is set; empty when the date or time is
// not a real one (all zero, month 13, hour 24, ...).
QString DosDateTimeText(std::uint32_t dosDateTime, bool longTime);
QString DateTimeText(const QDateTime& when, bool longTime);

// The message boxes of the ZIP reader's prompts ("Multi Volume Backup Detected", with OK and
// Cancel): the hook the application gives its reader. True for OK.
bool ZipDiskPromptByMessageBox(QWidget* parent, const TZipDiskPrompt& prompt);
