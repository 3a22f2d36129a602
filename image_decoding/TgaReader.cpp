// Targa: true-colour images, raw (type 2) or run-length (type 10), of 15, 16, 24 or 32 bits,
// decoded to blue, green, red triples in PixBuf and stored as a 24-bit bitmap.
#include "ImageLoader_p.h"

#include "ByteCursor.h"

namespace {

constexpr std::size_t kTgaHeaderSize = 18;

// Holds only the header fields the reader uses. Depth is the stored size of a pixel in bits, so 15
// is kept as 16.
struct TTgaHeader {
    std::uint8_t IdLength = 0;
    std::uint8_t ImageType = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t Depth = 0;
    std::uint8_t Descriptor = 0;
};

// Five-bit channel to eight bits: floor(i × 255 / 31).
constexpr std::uint8_t Expand5(std::uint32_t i)
{
    return static_cast<std::uint8_t>(i * 255 / 31);
}

// Leaves the reason for a refusal in ImageError and does not finish the load; ReadTgaFile does
// that with the same code.
bool ReadTgaHeader(TTgaHeader& h)
{
    TImageLoadState& s = gLoad;
    std::uint8_t raw[kTgaHeaderSize];
    if (SourceRead(raw, kTgaHeaderSize) < static_cast<std::int64_t>(kTgaHeaderSize)) {
        s.EndOfInput = 1;
        ImageError = ieRead;
        return false;
    }
    s.Consumed = kTgaHeaderSize;
    h.IdLength = raw[0];
    h.ImageType = raw[2];
    TByteCursor c(raw, kTgaHeaderSize);
    std::uint16_t mapLength = 0, width = 0, height = 0;
    // The 16-bit fields are read through the cursor. Reading the width at 12 moves it on to the
    // height at 14.
    c.Seek(5);
    c.ReadU16(mapLength);
    c.Seek(12);
    c.ReadU16(width);
    c.ReadU16(height);
    h.Width = width;
    h.Height = height;
    // A 15-bit pixel takes two bytes. Left at 15, the division below would give one byte and the
    // file would be refused.
    h.Depth = raw[16] == 15 ? 16 : raw[16];
    h.Descriptor = raw[17];
    const std::uint32_t bytes = h.Depth / 8;
    // The remainder test catches depths that the division hides: 20 / 8 gives 2 bytes, but 20 % 8
    // is 4. After this check a pixel has 2 to 4 bytes, which fits the buffer in ReadPixel.
    if (mapLength != 0 || bytes < 2 || bytes > 4 || h.Depth % 8 != 0 || h.Descriptor / 64 != 0 ||
        (h.ImageType != 2 && h.ImageType != 10)) {
        ImageError = ieBadFormat;
        return false;
    }
    return true;
}

// Yields one pixel per Next call in Bgr. The counters live across calls and know nothing of rows,
// so a packet may run on from one row into the next.
struct TTgaPixelReader {
    std::uint32_t BytesPerPixel = 0;
    bool RunLength = false;
    // RunCount is how many more times Bgr is to be repeated, RawCount how many literal pixels
    // remain in the packet. Both start at zero, so the first Next reads a packet header.
    std::int32_t RunCount = 0;
    std::int32_t RawCount = 0;
    std::uint8_t Bgr[3] = {};

    // Two-byte pixels hold blue in the low five bits, then green, then red, and the top bit is
    // ignored. For four-byte pixels the last byte is read, to keep the position right, and
    // dropped.
    void ReadPixel()
    {
        std::uint8_t b[4];
        for (std::uint32_t i = 0; i < BytesPerPixel; ++i)
            b[i] = ReadSourceByte();
        if (BytesPerPixel == 2) {
            std::uint16_t v = 0;
            TByteCursor(b, 2).ReadU16(v);
            Bgr[0] = Expand5(v & 31);
            Bgr[1] = Expand5((v >> 5) & 31);
            Bgr[2] = Expand5((v >> 10) & 31);
        } else {
            Bgr[0] = b[0];
            Bgr[1] = b[1];
            Bgr[2] = b[2];
        }
    }

    // The low seven bits of a packet header are the pixel count less one, because this call
    // delivers the first pixel itself. Header 0x83 reads one pixel and leaves RunCount at 3, four
    // pixels in all; 0x02 leaves RawCount at 2 for two more reads.
    void Next()
    {
        if (!RunLength) {
            ReadPixel();
            return;
        }
        if (RunCount > 0) {
            --RunCount;
            return;
        }
        if (--RawCount < 0) {
            const std::uint8_t h = ReadSourceByte();
            if (h & 0x80) {
                RunCount = h & 0x7F;
                // The test above has just taken RawCount to -1. Resetting it keeps a long series
                // of run packets from driving it ever lower.
                RawCount = 0;
            } else {
                RawCount = h & 0x7F;
            }
        }
        ReadPixel();
    }
};

// Only cancelling is a failure here. Input that ends early still returns true, and the rows it
// never reached are left to StoreTgaRows.
bool ReadTgaPixels(std::uint32_t bytesPerPixel, bool runLength)
{
    TImageLoadState& s = gLoad;
    TTgaPixelReader reader;
    reader.BytesPerPixel = bytesPerPixel;
    reader.RunLength = runLength;
    while (!s.OutputFull && !s.EndOfInput && !s.AbortFlag) {
        reader.Next();
        if (s.EndOfInput)
            break;  // a pixel cut off by the end of the file is not stored
        WriteDecodedByte(reader.Bgr[0]);
        WriteDecodedByte(reader.Bgr[1]);
        WriteDecodedByte(reader.Bgr[2]);
    }
    WriteDecodedByte(kFinalFlush);
    if (s.AbortFlag) {
        ImageError = ieCancelled;
        return false;
    }
    return true;
}

// PixPos comes in as the number of bytes decoded and is then reused as the read position. Rows
// that start at or past that number are not copied, so they keep what the new bitmap held.
void StoreTgaRows(std::uint32_t height, bool bottomUp)
{
    TImageLoadState& s = gLoad;
    ProgressScale = 100.0f / static_cast<float>(height);
    std::uint8_t* pixels = s.Dib + s.HeaderBytes;
    const std::size_t written = s.PixPos;
    s.PixPos = 0;
    for (std::uint32_t i = 1; i <= height && !s.AbortFlag; ++i) {
        // The bitmap's first row is the bottom one. With height 4, the first row of a top-down
        // file goes to index 3, that of a bottom-up file to index 0.
        const std::size_t fromBottom = bottomUp ? i - 1 : height - i;
        if (s.PixPos < written)
            std::memcpy(pixels + fromBottom * s.Stride, s.PixBuf + s.PixPos, s.LineLength);
        s.PixPos += s.LineLength;
        ReportProgress(1, i);
    }
}

}  // namespace

bool ReadTgaFile()
{
    TImageLoadState& s = gLoad;
    TTgaHeader h;
    if (!OpenSource(LoadIntoMemory) || !ReadTgaHeader(h)) {
        FinishLoad(ImageError);
        return false;
    }
    if (h.Width == 0 || h.Height == 0) {
        FinishLoad(ieBadFormat);
        return false;
    }
    s.BitsPerPixel = 24;
    s.Colors = 0;
    // Sizes are worked out in 64 bits and checked against the caps before they are narrowed to
    // size_t. The bitmap size includes row padding, the capacity does not: a width of 61 decodes
    // to 183 bytes a row but is stored in 184.
    const std::uint64_t imageBytes = DibImageSize(h.Width, h.Height, 24);
    const std::uint64_t capacity = std::uint64_t{h.Height} * 3 * h.Width;
    if (!ImageWithinSizeCap(h.Width, h.Height) || !SizeWithinCap(imageBytes + 40) || !SizeWithinCap(capacity)) {
        FinishLoad(ieNoMemory);
        return false;
    }
    s.ImageBytes = static_cast<std::size_t>(imageBytes);
    s.Stride = s.ImageBytes / h.Height;
    s.HeaderBytes = 40;
    const bool bottomUp = (h.Descriptor & 0x20) == 0;
    // The header check let only 2 and 10 through, so above 8 means 10.
    const bool runLength = h.ImageType > 8;
    s.LineLength = 3 * std::size_t{h.Width};
    s.Capacity = static_cast<std::size_t>(capacity);
    s.InBufSize = s.Stride;
    s.StageSize = 3 * s.LineLength;
    if (!AllocIoBuffers()) {
        FinishLoad(ImageError);
        return false;
    }
    // The identification bytes stand between header and pixels and must be skipped first. A file
    // ending inside them is an error, unlike one ending among the pixels.
    for (std::uint32_t i = 0; i < h.IdLength; ++i)
        ReadSourceByte();
    if (s.EndOfInput) {
        FinishLoad(ieRead);
        return false;
    }
    if (!AllocPixelBuffer() || !ReadTgaPixels(h.Depth / 8, runLength)) {
        FinishLoad(ImageError);
        return false;
    }
    CloseSource();
    s.Dib = CreateDib(s.Palette, h.Width, h.Height, s.ImageBytes, 40, 24);
    if (!s.Dib) {
        FinishLoad(ieNoMemory);
        return false;
    }
    StoreTgaRows(h.Height, bottomUp);
    // StoreTgaRows returns nothing and just stops on a cancel, so the flag is what tells a partial
    // copy from a complete one.
    if (s.AbortFlag) {
        FinishLoad(ieCancelled);
        return false;
    }
    FreePixelBuffer();
    FinishLoad(ieNone);
    return true;
}
