// PCX: the run-length (or raw) plane rows into PixBuf, then joined into bitmap rows: one plane
// of 1, 4 or 8 bits copied, two or four 1-bit planes joined into 4-bit pixels, three 8-bit
// planes interleaved into blue, green, red.
#include "ImageLoader_p.h"

#include "ByteCursor.h"

#include <algorithm>

namespace {

// The picture data starts right behind the header, at this offset.
constexpr std::size_t kPcxHeaderSize = 128;

// Values as the file gives them, widened to 32 bits where they enter size calculations.
// ReadPcxHeader does not judge them; ReadPcxFile checks size, layout and row length before using
// them.
struct TPcxHeader {
    std::uint8_t Version = 0;
    std::uint8_t Encoding = 0;
    std::uint32_t BitsPerPlane = 0;
    std::uint32_t Planes = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    // Bytes in one row of one plane, padding included; a full picture row takes this times Planes.
    std::uint32_t BytesPerLine = 0;
};

// Selects which of the three Store functions builds the bitmap rows.
enum class TPcxLayout { Rows, Planes, Rgb };

// Fills h as well as the depth, colour count and palette in gLoad, and leaves the source at the
// first data byte. On failure it only sets ImageError; the caller ends the load.
bool ReadPcxHeader(TPcxHeader& h)
{
    TImageLoadState& s = gLoad;
    std::uint8_t raw[kPcxHeaderSize];
    if (SourceRead(raw, kPcxHeaderSize) < static_cast<std::int64_t>(kPcxHeaderSize)) {
        s.EndOfInput = 1;
        ImageError = ieRead;
        return false;
    }
    if (raw[0] != 10) {
        ImageError = ieBadFormat;
        return false;
    }
    h.Version = raw[1];
    h.Encoding = raw[2];
    h.BitsPerPlane = raw[3];
    h.Planes = raw[65];
    // 16-bit arithmetic as the format has it: xmax one below xmin gives a width of 0.
    TByteCursor c(raw, kPcxHeaderSize);
    std::uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, bytesPerLine = 0;
    c.Seek(4);
    c.ReadU16(xMin);
    c.ReadU16(yMin);
    c.ReadU16(xMax);
    c.ReadU16(yMax);
    c.Seek(66);
    c.ReadU16(bytesPerLine);
    h.BytesPerLine = bytesPerLine;
    // Corners 0 and 639 give 640. Corners 0 and 65535 wrap to 0, which ReadPcxFile refuses.
    h.Width = static_cast<std::uint16_t>(xMax - xMin + 1);
    h.Height = static_cast<std::uint16_t>(yMax - yMin + 1);
    s.BitsPerPixel = h.BitsPerPlane * h.Planes;
    // Four 1-bit planes give 16 colours; 24 bits give 0, meaning no table. The test also keeps the
    // shift small whatever the header claims.
    s.Colors = s.BitsPerPixel <= 8 ? 1u << s.BitsPerPixel : 0;

    // Version 3 files carry no palette, so this comes before the 8-bit case, which would look for
    // one at the end of the file.
    if (h.Version == 3) {
        SystemPaletteEntries(s.Palette, s.Colors);
    } else if (s.BitsPerPixel == 8) {
        std::uint8_t marker = 0;
        // The last 769 bytes are a marker and 256 colours of three bytes; in a 10000-byte file the
        // marker is at 9231. The size test keeps the offset from going below zero.
        if (s.SourceSize < 769 || !SourceSeek(s.SourceSize - 769) || SourceRead(&marker, 1) < 1) {
            s.EndOfInput = 1;
            ImageError = ieRead;
            return false;
        }
        if (marker != 12) {
            ImageError = ieBadFormat;
            return false;
        }
        if (SourceRead(s.Palette, 768) < 768) {
            ImageError = ieRead;
            return false;
        }
    } else {
        // The header holds 16 colours of three bytes from byte 16 on, hence the limit. With a
        // colour count of 0 nothing is copied.
        const std::uint32_t n = std::min<std::uint32_t>(s.Colors, 16);
        std::memcpy(s.Palette, raw + 16, 3 * std::size_t{n});
    }
    s.Consumed = kPcxHeaderSize;
    // Reading a palette moved the source to the end of the file, so it has to go back to the data.
    SourceSeek(kPcxHeaderSize);
    return true;
}

// Decodes without regard to row ends until the output is full, the input ends or the load is
// aborted. Data that ends early is no error: the row builders skip the rows that were never
// reached.
void ReadPcxData(std::uint8_t encoding)
{
    TImageLoadState& s = gLoad;
    if (encoding == 1) {
        while (!s.OutputFull && !s.EndOfInput && !s.AbortFlag) {
            const std::uint8_t b = ReadSourceByte();
            // The end shows only after a read has failed, so the byte just returned must be
            // dropped.
            if (s.EndOfInput)
                break;
            // Two set top bits mark a run with its length in the low six: 0xC5 0x41 gives five
            // bytes of 0x41. A single byte of 0xC0 or above must therefore be stored as a run of
            // one. A length of 0 still uses up its value byte.
            if ((b & 0xC0) == 0xC0) {
                const std::uint32_t n = b & 0x3Fu;
                const std::uint8_t v = ReadSourceByte();
                if (s.EndOfInput)
                    break;
                for (std::uint32_t i = 0; i < n; ++i)
                    WriteDecodedByte(v);
            } else {
                WriteDecodedByte(b);
            }
        }
    } else {
        while (!s.OutputFull && !s.EndOfInput && !s.AbortFlag) {
            const std::uint8_t b = ReadSourceByte();
            if (s.EndOfInput)
                break;
            WriteDecodedByte(b);
        }
    }
    // Called however the loop ended, and before the builders take PixPos as the number of bytes
    // decoded.
    WriteDecodedByte(kFinalFlush);
}

// Row i from the top of the bitmap.
std::uint8_t* PcxBitmapRow(std::uint32_t i)
{
    // Rows are stored bottom-up. With three rows of 8 bytes, row 0 starts at byte 16 of the pixels
    // and row 2 at byte 0.
    return gLoad.Dib + gLoad.HeaderBytes + gLoad.ImageBytes - std::size_t{i + 1} * gLoad.Stride;
}

void StorePcxRows(const TPcxHeader& h)
{
    TImageLoadState& s = gLoad;
    // File rows and bitmap rows are padded differently. For ten 8-bit pixels the stride is 12: a
    // file row of 10 is copied whole, one of 14 is cut to 12.
    const std::size_t n = std::min(s.LineLength, s.Stride);
    ProgressScale = 100.0f / static_cast<float>(h.Height);
    // PixPos holds the decoded length at this point; from here on it serves as the read position.
    const std::size_t written = s.PixPos;
    s.PixPos = 0;
    for (std::uint32_t i = 1; i <= h.Height && !s.AbortFlag; ++i) {
        // Rows beyond the decoded data keep what CreateDib put there.
        if (s.PixPos < written)
            std::memcpy(PcxBitmapRow(i - 1), s.PixBuf + s.PixPos, n);
        s.PixPos += s.LineLength;
        ReportProgress(1, i);
    }
}

void StorePcxPlanes(const TPcxHeader& h)
{
    TImageLoadState& s = gLoad;
    const std::size_t bpl = h.BytesPerLine;
    ProgressScale = 100.0f / static_cast<float>(h.Height);
    const std::size_t written = s.PixPos;
    s.PixPos = 0;
    for (std::uint32_t i = 0; i < h.Height && !s.AbortFlag; ++i) {
        const std::uint8_t* planes = s.PixBuf + s.PixPos;
        // A width of 0 skips the pixels of a row that was never decoded, while position and
        // progress still advance.
        const std::uint32_t width = s.PixPos < written ? h.Width : 0;
        s.PixPos += bpl * h.Planes;
        std::uint8_t* row = PcxBitmapRow(i);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
            std::uint32_t value = 0;
            // Runs from the last plane to the first, so plane 0 ends up as the lowest bit: set
            // bits in planes 0 and 2 give 5. Pixel 10 is in byte 1 of each plane under mask 0x20.
            for (std::uint32_t p = h.Planes; p-- > 0;)
                value = (value << 1) | ((planes[p * bpl + x / 8] & mask) ? 1u : 0u);
            // The even pixel takes the high half of the byte. OR keeps the neighbour's half, so
            // the row must start out as zeros.
            row[x / 2] |= static_cast<std::uint8_t>(value << (x % 2 ? 0 : 4));
        }
        ReportProgress(1, i);
    }
}

void StorePcxRgb(const TPcxHeader& h)
{
    TImageLoadState& s = gLoad;
    const std::size_t bpl = h.BytesPerLine;
    ProgressScale = 100.0f / static_cast<float>(h.Height);
    const std::size_t written = s.PixPos;
    s.PixPos = 0;
    for (std::uint32_t i = 1; i <= h.Height && !s.AbortFlag; ++i) {
        // The three planes of a row follow each other, each BytesPerLine long; padding behind the
        // width is never copied.
        const std::uint8_t* red = s.PixBuf + s.PixPos;
        const std::uint8_t* green = red + bpl;
        const std::uint8_t* blue = green + bpl;
        const std::uint32_t width = s.PixPos < written ? h.Width : 0;
        s.PixPos += 3 * bpl;
        std::uint8_t* row = PcxBitmapRow(i - 1);
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = blue[x];
            row[3 * x + 1] = green[x];
            row[3 * x + 2] = red[x];
        }
        ReportProgress(1, i);
    }
}

}  // namespace

// Checks everything the header claims before allocating, decodes the whole picture into PixBuf,
// then builds the bitmap from it. Each return passes through FinishLoad with the code of the load.
bool ReadPcxFile()
{
    TImageLoadState& s = gLoad;
    TPcxHeader h;
    if (!OpenSource(LoadIntoMemory) || !ReadPcxHeader(h)) {
        FinishLoad(ImageError);
        return false;
    }
    // The height divides below, for the stride and for the progress scale.
    if (h.Width == 0 || h.Height == 0) {
        FinishLoad(ieBadFormat);
        return false;
    }
    // Only the layouts with a row builder load; the others would leave the bitmap empty or
    // take more data than was decoded.
    TPcxLayout layout;
    if ((h.BitsPerPlane == 1 && h.Planes == 1) || (h.BitsPerPlane == 8 && h.Planes == 1) ||
        (h.BitsPerPlane == 4 && h.Planes == 1))
        layout = TPcxLayout::Rows;
    else if (h.BitsPerPlane == 1 && (h.Planes == 2 || h.Planes == 4))
        layout = TPcxLayout::Planes;
    else if (h.BitsPerPlane == 8 && h.Planes == 3)
        layout = TPcxLayout::Rgb;
    else {
        FinishLoad(ieUnsupported);
        return false;
    }
    // A plane row must hold the width: shorter rows would make the builders read past them.
    if (std::uint64_t{h.BytesPerLine} * 8 < std::uint64_t{h.Width} * h.BitsPerPlane) {
        FinishLoad(ieBadFormat);
        return false;
    }
    // Two planes are widened to 4-bit pixels, the format StorePcxPlanes writes. This must precede
    // the size calculations; the pixels still use only colours 0 to 3.
    if (s.BitsPerPixel == 2) {
        s.BitsPerPixel = 4;
        s.Colors = 16;
    }
    const std::uint64_t imageBytes = DibImageSize(h.Width, h.Height, s.BitsPerPixel);
    // Gives 1064 bytes for 256 colours, 104 for 16 and 40 for true colour.
    s.HeaderBytes = 40 + (s.BitsPerPixel < 9 ? 4 * std::size_t{s.Colors} : 0);
    // Computed in 64 bits, since four planes of 65535 by 65535 bytes would overflow 32. The cap is
    // checked before the value is narrowed.
    const std::uint64_t capacity = std::uint64_t{h.Height} * h.BytesPerLine * h.Planes;
    if (!ImageWithinSizeCap(h.Width, h.Height) || !SizeWithinCap(imageBytes + s.HeaderBytes) ||
        !SizeWithinCap(capacity)) {
        FinishLoad(ieNoMemory);
        return false;
    }
    s.ImageBytes = static_cast<std::size_t>(imageBytes);
    s.Stride = s.ImageBytes / h.Height;
    s.LineLength = h.BytesPerLine;
    s.Capacity = static_cast<std::size_t>(capacity);
    s.InBufSize = s.Stride;
    s.StageSize = 3 * std::size_t{h.BytesPerLine};
    // The sizes set above must be in place before these calls.
    if (!AllocIoBuffers() || !AllocPixelBuffer()) {
        FinishLoad(ImageError);
        return false;
    }
    ReadPcxData(h.Encoding);
    if (s.AbortFlag) {
        FinishLoad(ieCancelled);
        return false;
    }
    CloseSource();
    s.Dib = CreateDib(s.Palette, h.Width, h.Height, s.ImageBytes, s.HeaderBytes, s.BitsPerPixel);
    if (!s.Dib) {
        FinishLoad(ieNoMemory);
        return false;
    }
    switch (layout) {
    case TPcxLayout::Rows: StorePcxRows(h); break;
    case TPcxLayout::Planes: StorePcxPlanes(h); break;
    case TPcxLayout::Rgb: StorePcxRgb(h); break;
    }
    // A builder also stops on an abort, which would leave a bitmap with rows missing.
    if (s.AbortFlag) {
        FinishLoad(ieCancelled);
        return false;
    }
    FreePixelBuffer();
    FinishLoad(ieNone);
    return true;
}

void SystemPaletteEntries(std::uint8_t (*palette)[3], std::uint32_t count)
{
    // The twenty static colours a palette display reserves: ten at the bottom, ten at the top.
    static constexpr std::uint8_t kLow[10][3] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                                 {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                                 {192, 220, 192}, {166, 202, 240}};
    static constexpr std::uint8_t kHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                                  {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                                  {0, 255, 255},   {255, 255, 255}};
    // Entries 10 to 245 stay black.
    std::uint8_t system[256][3] = {};
    std::memcpy(system, kLow, sizeof kLow);
    std::memcpy(system + 246, kHigh, sizeof kHigh);
    // Copies from the bottom, so a count of 16 gives the ten low colours and six black ones, and
    // only counts above 246 reach the high ones.
    std::memcpy(palette, system, 3 * std::size_t{std::min<std::uint32_t>(count, 256)});
}
