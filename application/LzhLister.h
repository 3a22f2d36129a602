#pragma once
// The member list of an LZH archive, read from its headers alone (the data is stepped over),
// and the member mask both archive listers apply. The walk uses no Qt; ListLzhArchive turns
// its members into the rows of a list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QString;
class TExtlistView;

struct TLzhMember {
    std::string Name;  // UTF-8, folders separated by "/"
    std::uint64_t PackedSize = 0;  // the member's data, without extended headers
    std::uint64_t UnpackedSize = 0;
    std::uint8_t Level = 0;
    // Levels 0 and 1 stamp members with a DOS date-time (date in the high half),
    // level 2 with a Unix time.
    bool HasDosTime = true;
    std::uint32_t DosDateTime = 0;
    std::int64_t UnixTime = 0;
};

enum class TLzhWalkEnd {
    EndMarker,     // the header-size byte 0 that closes an archive
    EndOfFile,     // the last member's data reaches the end of the file
    Truncated,     // a header cut off by the end of the file (it gives no member)
    UnknownLevel,  // a header level other than 0, 1 and 2
    Damaged,       // a header whose sizes contradict each other
};

// Reads count bytes at pos; false when the file does not hold them all.
using TLzhReadAt = std::function<bool(std::uint64_t pos, void* out, std::size_t count)>;
using TLzhOnMember = std::function<void(const TLzhMember& member)>;

// Walks the headers of an archive of the given size from its start. Each header is read by
// its own level's layout, and each step moves past the header and the member's data, so the
// walk ends within the file whatever the headers say.
TLzhWalkEnd WalkLzhHeaders(std::uint64_t size, const TLzhReadAt& readAt, const TLzhOnMember& onMember);

// The member mask: a text's base is its part before its first "." (empty without a "."), its
// extension the part from its last "." on within its last path component (empty without).
// Bases agree when equal ignoring the case of a-z or when the mask's base is "*"; extensions
// likewise with ".*". There are no other wildcards.
bool MatchesMemberMask(std::string_view mask, std::string_view name);

// Adds one row per member whose file name passes the mask: caption the member's path,
// then packed size, unpacked size and date-time (empty when the stamp is invalid); mode 1
// adds the archive's name as a fourth sub-item. Only a regular file is read. Returns false
// with the text "Cannot open file <name>" in error when the archive cannot be opened; the
// rows added stay.
bool ListLzhArchive(int mode, const QString& archiveName, TExtlistView* listView, const QString& mask,
                    QString* error = nullptr);
