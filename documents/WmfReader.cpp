/*
 * Splits a metafile into its records without interpreting them. SniffWmf and ReadWmf share the
 * same two header checks, so they agree on where the metafile header starts: at byte 0, or at byte
 * 22 behind a placeable header. ReadWmf then walks the records from there and fills file as it
 * goes, so a failure part way leaves the earlier records in place.
 */
#include "WmfReader.h"

namespace {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t HeaderSize = 18;

bool HeaderAt(std::span<const std::uint8_t> data, std::size_t offset)
{
    if (data.size() < offset + HeaderSize)
        return false;
    TByteCursor p(data.subspan(offset));
    std::uint16_t type = 0, headerWords = 0;
    p.ReadU16(type);
    p.ReadU16(headerWords);
    return (type == 1 || type == 2) && headerWords == 9;
}

bool StartsPlaceable(std::span<const std::uint8_t> data)
{
    TByteCursor p(data);
    std::uint32_t key = 0;
    return p.ReadU32(key) && key == PlaceableKey;
}

}  // namespace

bool SniffWmf(std::span<const std::uint8_t> data)
{
    return StartsPlaceable(data) ? HeaderAt(data, PlaceableSize) : HeaderAt(data, 0);
}

TWmfCode ReadWmf(std::span<const std::uint8_t> data, TWmfFile& file)
{
    file = TWmfFile{};
    if (data.size() > WmfMaxInput)
        return TWmfCode::TooLarge;
    std::size_t offset = 0;
    if (StartsPlaceable(data)) {
        TByteCursor p(data);
        // The key was already matched; it is read again only to move the cursor to the bounds.
        std::uint32_t key;
        std::uint16_t handle;
        if (!p.ReadU32(key) || !p.ReadU16(handle) || !p.ReadI16(file.left) || !p.ReadI16(file.top) ||
            !p.ReadI16(file.right) || !p.ReadI16(file.bottom) || !p.ReadU16(file.inch))
            return TWmfCode::BadHeader;
        file.placeable = true;
        offset = PlaceableSize;
    }
    if (!HeaderAt(data, offset))
        return TWmfCode::BadHeader;
    {
        TByteCursor p(data.subspan(offset));
        std::uint16_t type, headerWords, version;
        std::uint32_t sizeWords;
        // The results can be ignored: HeaderAt has found 18 bytes here and these fields take 12.
        p.ReadU16(type);
        p.ReadU16(headerWords);
        p.ReadU16(version);
        p.ReadU32(sizeWords);
        p.ReadU16(file.objectCount);
    }
    offset += HeaderSize;
    // The header's own size field is often wrong; the records and the end record decide.
    while (true) {
        // The subtraction cannot wrap, because offset is never moved past the end of data.
        if (data.size() - offset < 6)
            return TWmfCode::Truncated;
        TByteCursor p(data.subspan(offset));
        std::uint32_t words = 0;
        std::uint16_t function = 0;
        p.ReadU32(words);
        p.ReadU16(function);
        if (function == WmfRecord::Eof)
            return TWmfCode::Ok;
        // Checked in words before doubling, so that a huge size cannot wrap.
        if (words < 3 || words > (data.size() - offset) / 2)
            return TWmfCode::Truncated;
        // Seven words make 14 bytes: 6 of size and function, then 8 of parameters. The minimum of
        // 3 words gives empty params and still moves offset forward.
        const std::size_t bytes = static_cast<std::size_t>(words) * 2;
        if (file.records.size() >= WmfMaxRecords)
            return TWmfCode::TooLarge;
        file.records.push_back({function, data.subspan(offset + 6, bytes - 6)});
        offset += bytes;
    }
}
