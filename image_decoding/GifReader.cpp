// GIF: the block structure, the first image's LZW data into PixBuf (one byte a pixel), then the
// rows packed into a 1-, 4- or 8-bit bitmap, in interlace order when the image is interlaced.
#include "ImageLoader_p.h"

#include "ByteCursor.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kMaxCodeSize = 12;
constexpr int kTableSize = 4097;

struct TLzwState {
    int MinCodeSize = 0;
    int CodeSize = 0;
    int ClearCode = 0;
    int EndCode = 0;
    int Slot = 0;
    int TopSlot = 0;
    int OldCode = 0;
    int FirstChar = 0;
    std::uint16_t Prefix[kTableSize] = {};
    std::uint8_t Suffix[kTableSize] = {};
    std::uint8_t Stack[kTableSize + 1] = {};
    int StackCount = 0;
    // Two bytes carried over, up to 255 new ones, and room for the three-byte fetch of a code.
    std::uint8_t Block[264] = {};
    int ByteCount = 2;
    int BitPos = 0;
    int BitCount = 0;
    bool Done = false;
    bool First = true;
};

bool ReadGifSubBlock()
{
    const std::uint32_t n = ReadSourceByte();
    if (gLoad.EndOfInput || n == 0)
        return false;
    for (std::uint32_t i = 0; i < n; ++i)
        ReadSourceByte();
    return !gLoad.EndOfInput;
}

bool SkipGifExtension()
{
    ReadSourceByte();  // label
    while (ReadGifSubBlock()) {}
    if (gLoad.EndOfInput) {
        ImageError = ieRead;
        return false;
    }
    return true;
}

void InitLzwTable(TLzwState& z)
{
    z.CodeSize = z.MinCodeSize + 1;
    z.TopSlot = 2 * z.ClearCode;
    z.Slot = z.ClearCode + 2;
    z.StackCount = 0;
}

// Codes run least significant bit first across sub-blocks. A code may straddle several short
// sub-blocks, so blocks are fetched until the whole code is there.
int GetLzwCode(TLzwState& z)
{
    while (z.BitPos + z.CodeSize > z.BitCount) {
        if (z.Done)
            return z.EndCode;
        z.Block[0] = z.Block[z.ByteCount - 2];
        z.Block[1] = z.Block[z.ByteCount - 1];
        const int n = ReadSourceByte();
        if (gLoad.EndOfInput || n == 0) {
            z.Done = true;
            return z.EndCode;
        }
        for (int i = 0; i < n; ++i)
            z.Block[2 + i] = ReadSourceByte();
        if (gLoad.EndOfInput) {
            z.Done = true;
            return z.EndCode;
        }
        z.BitPos = z.BitPos - z.BitCount + 16;
        z.ByteCount = n + 2;
        z.BitCount = 8 * (n + 2);
    }
    const int k = z.BitPos / 8;
    const std::uint32_t v = z.Block[k] | (z.Block[k + 1] << 8) | (z.Block[k + 2] << 16);
    const int code = static_cast<int>((v >> (z.BitPos % 8)) & ((1u << z.CodeSize) - 1));
    z.BitPos += z.CodeSize;
    return code;
}

int NextLzwPixel(TLzwState& z)
{
    int code;
    if (z.First) {
        z.First = false;
        code = z.ClearCode;
    } else if (z.StackCount > 0) {
        return z.Stack[--z.StackCount];
    } else {
        code = GetLzwCode(z);
    }
    if (code == z.ClearCode) {
        InitLzwTable(z);
        do
            code = GetLzwCode(z);
        while (code == z.ClearCode && !gLoad.EndOfInput);
        if (code > z.ClearCode || gLoad.EndOfInput)
            code = 0;
        z.FirstChar = z.OldCode = code;
        return code;
    }
    if (code == z.EndCode) {
        if (!z.Done)
            ReadGifSubBlock();
        z.Done = true;
        return 0;
    }
    int inCode = code;
    if (code >= z.Slot) {
        if (code > z.Slot)
            inCode = 0;
        z.Stack[z.StackCount++] = static_cast<std::uint8_t>(z.FirstChar);
        code = z.OldCode;
    }
    // Every table entry points to an older one, so this chain ends within the table's size.
    while (code >= z.ClearCode && z.StackCount < kTableSize) {
        z.Stack[z.StackCount++] = z.Suffix[code];
        code = z.Prefix[code];
    }
    z.FirstChar = code;
    if (z.Slot < 4096) {
        z.Prefix[z.Slot] = static_cast<std::uint16_t>(z.OldCode);
        z.Suffix[z.Slot] = static_cast<std::uint8_t>(z.FirstChar);
        ++z.Slot;
        if (z.Slot >= z.TopSlot && z.CodeSize < kMaxCodeSize) {
            ++z.CodeSize;
            z.TopSlot *= 2;
        }
    }
    z.OldCode = inCode;
    return z.FirstChar;
}

// After the end code, or the end of the data, with no whole code left in the block, every
// further pixel is 0, which the zero-filled buffer holds already: decoding stops there instead
// of writing the rest of a declared area one pixel at a time.
bool LzwOnlyZerosLeft(const TLzwState& z)
{
    return z.Done && z.StackCount == 0 && z.BitPos + z.CodeSize > z.BitCount;
}

// The rest of a string, as the next calls of NextLzwPixel would hand it out, written in runs
// straight into the stage. Only reads change EndOfInput and AbortFlag, so checking them per
// string instead of per pixel stops at the same place.
void DrainLzwStack(TLzwState& z)
{
    TImageLoadState& s = gLoad;
    int k = z.StackCount;
    while (k > 0 && !s.OutputFull) {
        const std::size_t room = s.StageLimit - s.StageFill;
        if (room == 0) {
            WriteDecodedByte(z.Stack[--k]);
            continue;
        }
        const int n = static_cast<int>(std::min<std::size_t>(room, static_cast<std::size_t>(k)));
        std::uint8_t* dst = s.Stage + s.StageFill;
        const std::uint8_t* src = z.Stack + k;
        for (int i = 0; i < n; ++i)
            dst[i] = *--src;
        k -= n;
        s.StageFill += static_cast<std::size_t>(n);
    }
    z.StackCount = k;
}

bool DecodeGifLzw()
{
    std::unique_ptr<TLzwState> z(new (std::nothrow) TLzwState);
    if (!z) {
        ImageError = ieNoMemory;
        return false;
    }
    z->MinCodeSize = ReadSourceByte();
    if (z->MinCodeSize < 2 || z->MinCodeSize > 11) {
        WriteDecodedByte(kFinalFlush);
        ImageError = ieRead;
        return false;
    }
    z->ClearCode = 1 << z->MinCodeSize;
    z->EndCode = z->ClearCode + 1;
    InitLzwTable(*z);
    // Masked to a byte: a code size above 8 yields values past 255, and none may reach the
    // writer as its flush value.
    while (!gLoad.OutputFull && !gLoad.EndOfInput && !gLoad.AbortFlag) {
        WriteDecodedByte(static_cast<std::uint32_t>(NextLzwPixel(*z)) & 0xFFu);
        if (z->StackCount > 0)
            DrainLzwStack(*z);
        else if (LzwOnlyZerosLeft(*z))
            break;
    }
    WriteDecodedByte(kFinalFlush);
    if (gLoad.AbortFlag)
        ImageError = ieCancelled;
    return ImageError == ieNone;
}

// The image row each decoded row goes to.
std::vector<std::uint32_t> GifRowOrder(std::uint32_t height, bool interlaced)
{
    std::vector<std::uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (std::uint32_t r = 0; r < height; ++r)
            rows.push_back(r);
        return rows;
    }
    static constexpr std::uint32_t kStart[4] = {0, 4, 2, 1};
    static constexpr std::uint32_t kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::uint32_t r = kStart[pass]; r < height; r += kStep[pass])
            rows.push_back(r);
    return rows;
}

void StoreGifRows(bool interlaced)
{
    TImageLoadState& s = gLoad;
    TDibInfoHeader info;
    ReadDibInfoHeader({s.Dib, 40}, info);
    const auto height = static_cast<std::uint32_t>(info.Height);
    const std::vector<std::uint32_t> order = GifRowOrder(height, interlaced);
    std::uint8_t* top = s.Dib + s.ImageBytes + s.HeaderBytes - s.Stride;
    ProgressScale = height > 1 ? 100.0f / static_cast<float>(height - 1) : 100.0f;
    const std::size_t written = s.PixPos;
    s.PixPos = 0;
    for (std::uint32_t i = 0; i < height && !s.AbortFlag; ++i) {
        const std::uint8_t* src = s.PixBuf + s.PixPos;
        std::uint8_t* row = top - std::size_t{order[i]} * s.Stride;
        const bool decoded = s.PixPos < written;
        s.PixPos += s.LineLength;
        switch (decoded ? s.BitsPerPixel : 0) {
        case 8: std::memcpy(row, src, s.LineLength); break;
        case 4:
            for (std::size_t x = 0; x < s.LineLength; ++x)
                row[x / 2] |= static_cast<std::uint8_t>((src[x] & 0x0F) << (x % 2 ? 0 : 4));
            break;
        case 1:
            for (std::size_t x = 0; x < s.LineLength; ++x)
                row[x / 8] |= static_cast<std::uint8_t>((src[x] & 1) << (7 - x % 8));
            break;
        default: break;
        }
        ReportProgress(1, i);
    }
}

bool ReadGifImage()
{
    TImageLoadState& s = gLoad;
    // Taken byte by byte from the buffered stream, which marks EndOfInput if it runs dry.
    std::uint8_t descriptor[9];
    for (std::uint8_t& b : descriptor)
        b = ReadSourceByte();
    TByteCursor c(descriptor, sizeof descriptor);
    std::uint16_t left = 0, top = 0, imageWidth = 0, imageHeight = 0;
    std::uint8_t flags = 0;
    c.ReadU16(left);
    c.ReadU16(top);
    c.ReadU16(imageWidth);
    c.ReadU16(imageHeight);
    c.ReadU8(flags);
    const std::uint32_t width = imageWidth;
    const std::uint32_t height = imageHeight;
    if (flags & 0x80) {
        s.BitsPerPixel = (flags & 7u) + 1;
        s.Colors = 1u << s.BitsPerPixel;
        for (std::uint32_t i = 0; i < s.Colors; ++i)
            for (int c = 0; c < 3; ++c)
                s.Palette[i][c] = ReadSourceByte();
    }
    if (s.EndOfInput) {
        FinishLoad(ieRead);
        return false;
    }
    const bool interlaced = (flags & 0x40) != 0;
    if (width == 0 || height == 0) {
        FinishLoad(ieBadFormat);
        return false;
    }
    if (!ImageWithinSizeCap(width, height)) {
        FinishLoad(ieNoMemory);
        return false;
    }
    s.Capacity = std::size_t{width} * height;
    s.LineLength = width;
    if (!AllocPixelBuffer()) {
        FinishLoad(ImageError);
        return false;
    }
    if (!DecodeGifLzw()) {
        FinishLoad(ImageError);
        return false;
    }
    CloseSource();

    // Entries past the table in force are black, whatever an earlier table left there.
    for (std::uint32_t i = s.Colors; i < 256; ++i)
        s.Palette[i][0] = s.Palette[i][1] = s.Palette[i][2] = 0;
    // 2 and 3 bits have no bitmap rows of their own: they are widened to 4 and 8 bits.
    if (s.BitsPerPixel == 2)
        s.BitsPerPixel = 4;
    else if (s.BitsPerPixel == 3 || (s.BitsPerPixel >= 5 && s.BitsPerPixel <= 7))
        s.BitsPerPixel = 8;
    s.Colors = 1u << s.BitsPerPixel;

    s.HeaderBytes = 40 + 4 * std::size_t{s.Colors};
    const std::uint64_t imageBytes = DibImageSize(width, height, s.BitsPerPixel);
    if (!SizeWithinCap(imageBytes + s.HeaderBytes)) {
        FinishLoad(ieNoMemory);
        return false;
    }
    s.ImageBytes = static_cast<std::size_t>(imageBytes);
    s.Stride = s.ImageBytes / height;
    s.Dib = CreateDib(s.Palette, width, height, s.ImageBytes, s.HeaderBytes, s.BitsPerPixel);
    if (!s.Dib) {
        FinishLoad(ieNoMemory);
        return false;
    }
    StoreGifRows(interlaced);
    if (s.AbortFlag) {
        FinishLoad(ieCancelled);
        return false;
    }
    FreePixelBuffer();
    return true;
}

}  // namespace

bool ReadGifFile()
{
    TImageLoadState& s = gLoad;
    if (!OpenSource(LoadIntoMemory)) {
        FinishLoad(ImageError);
        return false;
    }
    s.InBufSize = 16384;
    s.StageSize = 16384;
    if (!AllocIoBuffers()) {
        FinishLoad(ImageError);
        return false;
    }
    std::uint8_t signature[6];
    if (SourceRead(signature, 6) < 6) {
        FinishLoad(ieRead);
        return false;
    }
    if (std::memcmp(signature, "GIF", 3) != 0) {
        FinishLoad(ieBadFormat);
        return false;
    }
    s.Consumed += 6;
    std::uint8_t screen[7];
    if (SourceRead(screen, 7) < 7) {
        FinishLoad(ieRead);
        return false;
    }
    s.Consumed += 7;
    s.BitsPerPixel = (screen[4] & 7u) + 1;
    s.Colors = 1u << s.BitsPerPixel;
    if (screen[4] & 0x80) {
        const std::int64_t tableBytes = 3 * std::int64_t{s.Colors};
        if (SourceRead(s.Palette, tableBytes) < tableBytes) {
            FinishLoad(ieRead);
            return false;
        }
        s.Consumed += tableBytes;
    }
    for (;;) {
        const std::uint8_t b = ReadSourceByte();
        if (s.EndOfInput) {
            FinishLoad(ieRead);
            return false;
        }
        if (s.AbortFlag) {
            FinishLoad(ieCancelled);
            return false;
        }
        if (b == 0x21) {
            if (!SkipGifExtension()) {
                FinishLoad(ImageError);
                return false;
            }
        } else if (b == 0x2C) {
            if (!ReadGifImage())
                return false;
            break;
        } else if (b == 0x3B) {
            break;
        }
    }
    FinishLoad(ieNone);
    return true;
}
