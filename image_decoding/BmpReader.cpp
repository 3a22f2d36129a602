// Windows bitmaps (.bmp, .dib, .rle): the file's info header, colour table and bits are copied
// into the block as stored, so run-length bits stay compressed until they are shown.
#include "ImageLoader_p.h"

#include "ByteCursor.h"

#include <cstdlib>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBitFields = 3;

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

struct TBmpFileHeader {
    std::uint16_t Type = 0;
    std::uint32_t Size = 0;
    std::uint16_t Reserved1 = 0;
    std::uint16_t Reserved2 = 0;
    std::uint32_t OffBits = 0;
};

TBmpFileHeader ReadBmpFileHeader(const std::uint8_t* bytes)
{
    TByteCursor c(bytes, kFileHeaderSize);
    TBmpFileHeader h;
    c.ReadU16(h.Type);
    c.ReadU32(h.Size);
    c.ReadU16(h.Reserved1);
    c.ReadU16(h.Reserved2);
    c.ReadU32(h.OffBits);
    return h;
}

// The bytes an uncompressed bitmap of this header needs, by the rule the display side uses.
std::uint64_t UncompressedBitsNeeded(const TDibInfoHeader& info)
{
    const std::int64_t width = info.Width;
    const std::int64_t height = info.Height;
    const std::uint64_t bits = std::uint64_t{info.BitCount} * info.Planes;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return stride * static_cast<std::uint64_t>(height < 0 ? -height : height);
}

}  // namespace

bool IsBmpHeader(const std::uint8_t* fileHeader, const std::uint8_t* infoHeader)
{
    TDibInfoHeader info;
    ReadDibInfoHeader({infoHeader, kInfoHeaderSize}, info);
    return ReadBmpFileHeader(fileHeader).Type == 0x4D42 && info.Size == kInfoHeaderSize;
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
    const TBmpFileHeader file = ReadBmpFileHeader(fileHeader);
    TDibInfoHeader header;
    ReadDibInfoHeader({info, kInfoHeaderSize}, header);
    const std::int64_t bfSize = file.Size;
    const std::int64_t bfOffBits = file.OffBits;
    const std::uint32_t sizeImage = header.SizeImage;
    const std::int64_t imageBytes = sizeImage != 0 ? std::int64_t{sizeImage} : bfSize - bfOffBits;

    // A block must never announce more pixels than it holds: refuse an empty or undersized
    // image here rather than hand it to the display side.
    if (imageBytes <= 0 || header.Width <= 0 || header.Height == 0)
        return FailBmp(ieBadFormat);
    if (!ImageWithinSizeCap(header.Width, header.Height < 0 ? -std::int64_t{header.Height} : header.Height))
        return FailBmp(ieNoMemory);
    const bool bitFields = header.Compression == kBitFields && (header.BitCount == 16 || header.BitCount == 32);
    if ((header.Compression == 0 || bitFields) &&
        static_cast<std::uint64_t>(imageBytes) < UncompressedBitsNeeded(header))
        return FailBmp(ieBadFormat);
    const std::size_t maskBytes = bitFields ? kBitFieldMaskBytes : 0;

    // Checked against the file before anything is allocated, so a lying header costs nothing.
    const std::int64_t fileSize = gLoad.SourceSize;
    if (std::int64_t{colorBytes} + static_cast<std::int64_t>(maskBytes) >
            fileSize - static_cast<std::int64_t>(kFileHeaderSize + kInfoHeaderSize) ||
        bfOffBits > fileSize || imageBytes > fileSize - bfOffBits)
        return FailBmp(ieRead);
    const std::uint64_t blockSize = kInfoHeaderSize + colorBytes + static_cast<std::uint64_t>(imageBytes) + maskBytes;
    if (!SizeWithinCap(blockSize))
        return FailBmp(ieNoMemory);
    gLoad.ImageBytes = static_cast<std::size_t>(imageBytes);
    gLoad.Dib = AllocDibBlock(static_cast<std::size_t>(blockSize));
    if (!gLoad.Dib)
        return FailBmp(ieNoMemory);
    std::memcpy(gLoad.Dib, info, kInfoHeaderSize);
    if (colorBytes > 0 && SourceRead(gLoad.Dib + kInfoHeaderSize, colorBytes) < std::int64_t{colorBytes})
        return FailBmp(ieRead);
    // The masks follow the info header, where the table slot of 16 and 32 bits is empty; the
    // block keeps them after its pixel data, so the pixels stay where every reader finds them.
    std::uint8_t* maskSlot = gLoad.Dib + blockSize - maskBytes;
    if (maskBytes > 0 && SourceRead(maskSlot, static_cast<std::int64_t>(maskBytes)) < std::int64_t{kBitFieldMaskBytes})
        return FailBmp(ieRead);
    if (!SourceSeek(bfOffBits) || SourceRead(gLoad.Dib + kInfoHeaderSize + colorBytes, imageBytes) < imageBytes)
        return FailBmp(ieRead);
    CloseSource();
    ImageError = ieNone;
    return true;
}
