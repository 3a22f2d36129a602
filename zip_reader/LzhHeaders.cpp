#include "LzhHeaders.h"

#include "ByteCursor.h"
#include "CodePages.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// LZH names carry no code page: archives made on Unix hold UTF-8, the rest are read in the
// program's single-byte code page. Path separators ("\" of DOS, 0xFF of the extended
// headers) become "/".
std::string MemberText(std::string raw)
{
    for (char& ch : raw)
        if (ch == '\\' || static_cast<std::uint8_t>(ch) == 0xFF)
            ch = '/';
    return UndeclaredTextToUtf8(raw, TSingleByteCodePage::Cp1252);
}

std::string UpToNul(std::span<const std::uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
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
        TByteCursor fields(bytes);
        std::uint8_t type = 0;
        std::span<const std::uint8_t> data;
        std::uint16_t nextSize = 0;
        if (!fields.ReadU8(type) || !fields.ReadBytes(size - 3u, data) || !fields.ReadU16(nextSize))
            return TChainEnd::OutsideRegion;
        if (type == 0x01)
            name = UpToNul(data);
        else if (type == 0x02)
            folder = UpToNul(data);
        at += size;  // at least 3: the chain moves forward
        size = nextSize;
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
        // The fields every level keeps in place. The header's size is byte 0 in levels 0 and 1,
        // bytes 0-1 in level 2.
        TByteCursor fixedFields(fixed, sizeof fixed);
        TLzhMember member;
        std::uint8_t sizeByte = 0;
        std::uint16_t sizeWord = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t unpackedSize = 0;
        std::uint8_t nameLength = 0;
        if (!fixedFields.ReadU8(sizeByte) || !fixedFields.Seek(0) || !fixedFields.ReadU16(sizeWord) ||
            !fixedFields.Seek(7) || !fixedFields.ReadU32(packedSize) || !fixedFields.ReadU32(unpackedSize) ||
            !fixedFields.Seek(20) || !fixedFields.ReadU8(member.Level) || !fixedFields.ReadU8(nameLength))
            return TLzhWalkEnd::Truncated;
        member.PackedSize = packedSize;
        member.UnpackedSize = unpackedSize;
        std::uint64_t headerLength = 0;
        std::uint64_t dataLength = member.PackedSize;
        if (member.Level == 0 || member.Level == 1) {
            // The first byte counts the header after its first two bytes.
            headerLength = static_cast<std::uint64_t>(sizeByte) + 2;
            const std::size_t minimum = 22 + std::size_t{nameLength} + 2 + (member.Level == 1 ? 3 : 0);
            if (headerLength < minimum)
                return TLzhWalkEnd::Damaged;
            if (!readHeader(headerLength))
                return TLzhWalkEnd::Truncated;
            TByteCursor fields(header);
            std::uint16_t time = 0;
            std::uint16_t date = 0;
            std::span<const std::uint8_t> nameBytes;
            std::uint16_t firstExtended = 0;
            if (!fields.Seek(15) || !fields.ReadU16(time) || !fields.ReadU16(date) || !fields.Seek(22) ||
                !fields.ReadBytes(nameLength, nameBytes) || !fields.Seek(header.size() - 2) ||
                !fields.ReadU16(firstExtended))
                return TLzhWalkEnd::Damaged;
            member.DosDateTime = (static_cast<std::uint32_t>(date) << 16) | time;
            std::string name = UpToNul(nameBytes);
            std::string folder;
            if (member.Level == 1) {
                // The extended headers follow the basic one and count into the packed size;
                // they are read one by one, the member's data is never touched.
                const std::uint64_t start = pos + headerLength;
                const auto readExtended = [&](std::uint64_t at, void* out, std::size_t count) {
                    // The packed size may promise more than the file holds: a header it cuts
                    // off is not asked for.
                    if (at > size - start || count > size - start - at)
                        return false;
                    return readAt(start + at, out, count);
                };
                std::uint64_t used = 0;
                const TChainEnd chain =
                    ReadExtendedHeaders(readExtended, member.PackedSize, firstExtended, name, folder, used);
                if (chain == TChainEnd::ReadFailed)
                    return TLzhWalkEnd::Truncated;
                if (chain == TChainEnd::OutsideRegion)
                    return TLzhWalkEnd::Damaged;
                member.PackedSize -= used;
            }
            member.Name = JoinPath(folder, name);
        } else if (member.Level == 2) {
            // The first two bytes count the whole header, extended headers included.
            headerLength = sizeWord;
            if (headerLength < 26)
                return TLzhWalkEnd::Damaged;
            if (!readHeader(headerLength))
                return TLzhWalkEnd::Truncated;
            TByteCursor fields(header);
            std::uint32_t unixTime = 0;
            std::uint16_t firstExtended = 0;
            if (!fields.Seek(15) || !fields.ReadU32(unixTime) || !fields.Seek(24) || !fields.ReadU16(firstExtended))
                return TLzhWalkEnd::Damaged;
            member.HasDosTime = false;
            member.UnixTime = static_cast<std::int64_t>(unixTime);
            std::string name;
            std::string folder;
            // The extended headers lie in the header just read.
            const std::span<const std::uint8_t> region = fields.Rest();
            const auto readExtended = [region](std::uint64_t at, void* out, std::size_t count) {
                TByteCursor extended(region);
                std::span<const std::uint8_t> bytes;
                if (!extended.Seek(static_cast<std::size_t>(at)) || !extended.ReadBytes(count, bytes))
                    return false;
                std::memcpy(out, bytes.data(), count);
                return true;
            };
            std::uint64_t used = 0;
            if (ReadExtendedHeaders(readExtended, region.size(), firstExtended, name, folder, used) != TChainEnd::Ok)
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
