#include "LzhHeaders.h"

#include "CodePages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// LZH names carry no code page: archives made on Unix hold UTF-8, the rest are read in the
// program's single-byte code page. Path separators ("\" of DOS, 0xFF of the extended
// headers) become "/".
std::string MemberText(std::string raw)
{
    for (char& ch : raw)
        if (ch == '\\' || static_cast<std::uint8_t>(ch) == 0xFF)
            ch = '/';
    return IsUtf8(raw) ? raw : Cp1252ToUtf8(raw);
}

std::string UpToNul(const std::uint8_t* p, std::size_t n)
{
    const auto* end = std::find(p, p + n, 0);
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}

// The extended headers of levels 1 and 2: each is a type byte, its data, and the size of the
// next one (0 ends the chain); a size counts the type, the data and that 2-byte field. They
// lie in a region of the given length that read reaches; used is how much of it they take.
// False when the chain leaves the region or a read fails.
enum class TChainEnd { Ok, OutsideRegion, ReadFailed };
template <typename TRead>
TChainEnd ReadExtendedHeaders(const TRead& read, std::uint64_t length, std::uint16_t firstSize, std::string& name,
                              std::string& folder, std::uint64_t& used)
{
    std::uint64_t at = 0;
    std::uint16_t size = firstSize;
    std::vector<std::uint8_t> bytes;
    while (size != 0) {
        if (size < 3 || size > length - at)
            return TChainEnd::OutsideRegion;
        bytes.resize(size);
        if (!read(at, bytes.data(), bytes.size()))
            return TChainEnd::ReadFailed;
        const std::size_t dataLength = size - 3u;
        if (bytes[0] == 0x01)
            name = UpToNul(bytes.data() + 1, dataLength);
        else if (bytes[0] == 0x02)
            folder = UpToNul(bytes.data() + 1, dataLength);
        at += size;  // at least 3: the chain moves forward
        size = U16(bytes.data() + bytes.size() - 2);
    }
    used = at;
    return TChainEnd::Ok;
}

std::string JoinPath(std::string folder, const std::string& name)
{
    folder = MemberText(std::move(folder));
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + MemberText(name);
}

}  // namespace

TLzhWalkEnd WalkLzhHeaders(std::uint64_t size, const TLzhReadAt& readAt, const TLzhOnMember& onMember)
{
    std::uint64_t pos = 0;
    std::vector<std::uint8_t> header;
    // The whole header, once its length is known: false when the file cuts it off.
    const auto readHeader = [&](std::uint64_t length) {
        if (size - pos < length)
            return false;
        header.resize(static_cast<std::size_t>(length));
        return readAt(pos, header.data(), header.size());
    };
    for (;;) {
        if (pos >= size)
            return TLzhWalkEnd::EndOfFile;
        std::uint8_t first = 0;
        if (!readAt(pos, &first, 1))
            return TLzhWalkEnd::Truncated;
        if (first == 0)
            return TLzhWalkEnd::EndMarker;
        std::uint8_t fixed[22];
        if (size - pos < sizeof fixed || !readAt(pos, fixed, sizeof fixed))
            return TLzhWalkEnd::Truncated;
        TLzhMember member;
        member.Level = fixed[20];
        member.PackedSize = U32(fixed + 7);
        member.UnpackedSize = U32(fixed + 11);
        std::uint64_t headerLength = 0;
        std::uint64_t dataLength = member.PackedSize;
        if (member.Level == 0 || member.Level == 1) {
            // The first byte counts the header after its first two bytes.
            headerLength = static_cast<std::uint64_t>(fixed[0]) + 2;
            const std::size_t nameLength = fixed[21];
            const std::size_t minimum = 22 + nameLength + 2 + (member.Level == 1 ? 3 : 0);
            if (headerLength < minimum)
                return TLzhWalkEnd::Damaged;
            if (!readHeader(headerLength))
                return TLzhWalkEnd::Truncated;
            member.DosDateTime = (static_cast<std::uint32_t>(U16(header.data() + 17)) << 16) | U16(header.data() + 15);
            std::string name = UpToNul(header.data() + 22, nameLength);
            std::string folder;
            if (member.Level == 1) {
                // The extended headers follow the basic one and count into the packed size;
                // they are read one by one, the member's data is never touched.
                const std::uint64_t start = pos + headerLength;
                const auto readExtended = [&](std::uint64_t at, void* out, std::size_t count) {
                    return readAt(start + at, out, count);
                };
                std::uint64_t used = 0;
                const TChainEnd chain = ReadExtendedHeaders(readExtended, member.PackedSize,
                                                            U16(header.data() + headerLength - 2), name, folder, used);
                if (chain == TChainEnd::ReadFailed)
                    return TLzhWalkEnd::Truncated;
                if (chain == TChainEnd::OutsideRegion)
                    return TLzhWalkEnd::Damaged;
                member.PackedSize -= used;
            }
            member.Name = JoinPath(folder, name);
        } else if (member.Level == 2) {
            // The first two bytes count the whole header, extended headers included.
            headerLength = U16(fixed);
            if (headerLength < 26)
                return TLzhWalkEnd::Damaged;
            if (!readHeader(headerLength))
                return TLzhWalkEnd::Truncated;
            member.HasDosTime = false;
            member.UnixTime = static_cast<std::int64_t>(U32(header.data() + 15));
            std::string name;
            std::string folder;
            const auto readExtended = [&header](std::uint64_t at, void* out, std::size_t count) {
                std::memcpy(out, header.data() + 26 + at, count);  // the chain check keeps it inside
                return true;
            };
            std::uint64_t used = 0;
            if (ReadExtendedHeaders(readExtended, header.size() - 26, U16(header.data() + 24), name, folder, used) !=
                TChainEnd::Ok)
                return TLzhWalkEnd::Damaged;
            member.Name = JoinPath(folder, name);
        } else {
            return TLzhWalkEnd::UnknownLevel;
        }
        if (onMember)
            onMember(member);
        if (dataLength > size - pos - headerLength)
            return TLzhWalkEnd::EndOfFile;
        pos += headerLength + dataLength;
    }
}
