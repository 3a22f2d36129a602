// Walks any bytes as an LZH archive and checks that every member lies inside them.
#include "LzhHeaders.h"
#include "MemberMask.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TLzhReadAt readAt = [data, size](std::uint64_t pos, void* out, std::size_t count) {
        if (pos > size || count > size - pos)
            return false;
        if (count > 0)
            std::memcpy(out, data + pos, count);
        return true;
    };
    std::size_t members = 0;
    WalkLzhHeaders(size, readAt, [&](const TLzhMember& member) {
        ++members;
        if (member.Name.size() > 3 * 65536 || member.Level > 2)
            std::abort();
        MatchesMemberMask("*.*", member.Name);
        MatchesMemberMask("te*.d*", member.Name);
    });
    // Every member's header takes at least 22 bytes of the input.
    if (members * 22 > size)
        std::abort();
    return 0;
}
