// Windows bitmaps (.bmp, .dib, .rle): the file's info header, colour table and bits are copied
// into the block as stored, so run-length bits stay compressed until they are shown.
#include "ImageLoader_p.h"

#include <cstdlib>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

bool FailBmp(TImageError code)
{
    CloseSource();
    if (gLoad.Dib) {
        FreeImageDib(gLoad.Dib);
        gLoad.Dib = nullptr;
    }
    ImageError = code;
    return false;
}

// The bytes an uncompressed bitmap of this header needs, by the rule the display side uses.
std::uint64_t UncompressedBitsNeeded(const std::uint8_t* info)
{
    const std::int64_t width = GetI32(info + 4);
    const std::int64_t height = GetI32(info + 8);
    const std::uint64_t bits = std::uint64_t{GetU16(info + 14)} * GetU16(info + 12);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return stride * static_cast<std::uint64_t>(height < 0 ? -height : height);
}

}  // namespace

bool IsBmpHeader(const std::uint8_t* fileHeader, const std::uint8_t* infoHeader)
{
    return GetU16(fileHeader) == 0x4D42 && GetU32(infoHeader) == kInfoHeaderSize;
}

bool ReadBmpFile()
{
    // Always read straight from the file: the bits are copied once, so a memory copy of the
    // whole file would only double the work.
    if (!OpenSource(false))
        return FailBmp(ImageError);
    std::uint8_t fileHeader[kFileHeaderSize];
    std::uint8_t info[kInfoHeaderSize];
    if (SourceRead(fileHeader, kFileHeaderSize) < static_cast<std::int64_t>(kFileHeaderSize))
        return FailBmp(ieRead);
    if (SourceRead(info, kInfoHeaderSize) < static_cast<std::int64_t>(kInfoHeaderSize))
        return FailBmp(ieRead);
    if (!IsBmpHeader(fileHeader, info))
        return FailBmp(ieNotWindowsBitmap);

    const std::uint32_t colorBytes = DibPaletteSize(info);
    gLoad.Colors = colorBytes;
    const std::int64_t bfSize = GetU32(fileHeader + 2);
    const std::int64_t bfOffBits = GetU32(fileHeader + 10);
    const std::uint32_t sizeImage = GetU32(info + 20);
    const std::int64_t imageBytes = sizeImage != 0 ? std::int64_t{sizeImage} : bfSize - bfOffBits;

    // A block must never announce more pixels than it holds: refuse an empty or undersized
    // image here rather than hand it to the display side.
    const std::int64_t width = GetI32(info + 4);
    const std::int64_t height = GetI32(info + 8);
    if (imageBytes <= 0 || width <= 0 || height == 0)
        return FailBmp(ieBadFormat);
    if (GetU32(info + 16) == 0 && static_cast<std::uint64_t>(imageBytes) < UncompressedBitsNeeded(info))
        return FailBmp(ieBadFormat);

    // Checked against the file before anything is allocated, so a lying header costs nothing.
    const std::int64_t fileSize = gLoad.SourceSize;
    if (std::int64_t{colorBytes} > fileSize - static_cast<std::int64_t>(kFileHeaderSize + kInfoHeaderSize) ||
        bfOffBits > fileSize || imageBytes > fileSize - bfOffBits)
        return FailBmp(ieRead);
    const std::uint64_t blockSize = kInfoHeaderSize + colorBytes + static_cast<std::uint64_t>(imageBytes);
    if (!SizeWithinCap(blockSize))
        return FailBmp(ieNoMemory);
    gLoad.ImageBytes = static_cast<std::size_t>(imageBytes);
    gLoad.Dib = AllocDibBlock(static_cast<std::size_t>(blockSize));
    if (!gLoad.Dib)
        return FailBmp(ieNoMemory);
    std::memcpy(gLoad.Dib, info, kInfoHeaderSize);
    if (colorBytes > 0 && SourceRead(gLoad.Dib + kInfoHeaderSize, colorBytes) < std::int64_t{colorBytes})
        return FailBmp(ieRead);
    if (!SourceSeek(bfOffBits) || SourceRead(gLoad.Dib + kInfoHeaderSize + colorBytes, imageBytes) < imageBytes)
        return FailBmp(ieRead);
    CloseSource();
    ImageError = ieNone;
    return true;
}
