#pragma once
// The walk of the search page: one directory's files, then its subdirectories, depth first.
// No Qt here; the page supplies the host that pumps messages, reads its controls afresh and
// tests each file.
//
// Linux rules of the walk: paths use "/" and a directory's path ends in one; a symbolic link to a
// regular file is that file (the target's size, date and file system), any other link is no
// entry; links to directories are never followed; the walk stays on the file system it starts on
// and never enters a directory twice; a directory's names are read and the directory closed
// before the walk descends, so a deep tree holds one descriptor at a time; stat runs only for the
// entries that pass the mask, for subdirectories, and where the directory gives no type, and for
// a plain file only when the host needs its size and date before it opens the file. A directory
// stays open while its files are handed over and is closed before the walk descends. Hidden files
// (names starting with ".") are searched, hidden directories are not entered.

#include "ByteSource.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct TWalkEntry {
    const std::string* directory = nullptr;  // ends in "/"
    std::string_view name;
    std::int64_t size = 0;
    std::time_t lastWrite = 0;
    // False where the file lies on proc, sysfs, debugfs or tracefs, whose files must not be
    // read: the walk's own file system decides, and for a link the file system of its target.
    // A reader checks again on the file it opens (WordFindInFileAt, OpenFileContents), since a
    // link may change in between.
    bool contentsReadable = true;
    // The open directory while the entry is handed over (for lookups relative to it), or -1.
    int directoryFd = -1;
    // False for a plain file handed over without a stat (the host needed no size and date; see
    // NeedsFileInfo): size and lastWrite are then 0, and the host learns them from the open file.
    bool infoKnown = true;

    std::string FullName() const { return *directory + std::string(name); }
};

class TSearchWalkHost {
public:
    virtual ~TSearchWalkHost() = default;
    // The walk reached a directory (its path ends in "/").
    virtual void EnterDirectory(const std::string& directory) = 0;
    // Runs once for every file that passes the mask and once for every subdirectory entry; true
    // stops the walk.
    virtual bool Pump() = 0;
    // A regular file whose name passed the mask.
    virtual void FileEntry(const TWalkEntry& entry) = 0;
    // False spares the walk its stat of plain files (not links) whose names pass the mask, when
    // the host reads each file anyway and takes the size and date from the open file. Asked as
    // a directory is listed, and again after the pump for each file listed without a stat.
    virtual bool NeedsFileInfo() { return true; }
    // Asked after a directory's files: whether its subdirectories are searched too.
    virtual bool DescendIntoSubdirectories() = 0;
};

// S followed by "/" unless it already ends in one. Callers pass a non-empty text.
std::string AppendBackslash(std::string_view s);

// The subdirectories a drive tree shows under a folder, in the listing's order: no links, no
// hidden folders, no "." and "..". Empty when the folder cannot be listed.
std::vector<std::string> SubdirectoryNames(const std::string& path);
// Whether the folder has at least one of them; stops at the first.
bool HasSubdirectories(const std::string& path);

// Opens the file of a walk's entry for a reader of its contents (Image Search's decoder, Zip
// Search's archive readers): a regular file, opened without blocking, whose contents lie on no
// pseudo file system (see contentsReadable), wherever a link led. A source without a read
// function when the file does not open or must not be read. The copies of the source hold the
// file open; it closes with the last of them.
TByteSource OpenFileContents(const std::string& path);

// Walks from dir (ending in "/"). An exception the host throws ends the work of the directory
// it came from; the walk goes on with the next subdirectory of its parent.
void SearchDirectory(const std::string& dir, std::string_view mask, TSearchWalkHost& host);
