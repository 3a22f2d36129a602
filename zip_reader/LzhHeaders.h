#pragma once
// The member list of an LZH archive, read from its headers alone (the data is stepped over).
// No Qt here; archive_lists/LzhLister.h turns the members into the rows of a list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct TLzhMember {
    std::string Name;              // UTF-8, folders separated by "/"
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
