// Targa: true-colour images, raw (type 2) or run-length (type 10), of 15, 16, 24 or 32 bits,
// decoded to blue, green, red triples straight into the rows of a 24-bit bitmap.
#include "ImageLoader_p.h"

#include "ByteCursor.h"

#include <algorithm>
#include <array>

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

// Decodes straight into the bitmap's rows, packet by packet: a raw stretch is copied from the
// input buffer a row piece at a time, a run is filled, and no pixel passes through a buffer of
// its own. Packets may run across row ends; pixels past the image are dropped, and the rows a
// short file never reaches stay as the block came, zero.
class TTgaDecoder {
public:
    TTgaDecoder(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel, bool bottomUp)
        : width_(width), height_(height), bytesPerPixel_(bytesPerPixel), bottomUp_(bottomUp)
    {
        StartRow();
    }

    bool Full() const { return row_ >= height_; }

    // Count pixels of stored data; false when the input ends inside them (a pixel cut off by
    // the end of the file is not stored).
    bool Raw(std::uint64_t count)
    {
        // A refill may have asked the progress hook, whose answer can stop the load.
        while (count > 0 && !Full() && !gLoad.AbortFlag) {
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, width_ - x_));
            if (!CopyPixels(n))
                return false;
            count -= n;
        }
        return true;
    }

    // One stored pixel repeated count times; false when the input ends inside it.
    bool Run(std::uint32_t count)
    {
        std::uint8_t bgr[3];
        if (!ReadPixel(bgr))
            return false;
        while (count > 0 && !Full()) {
            const std::uint32_t n = std::min(count, width_ - x_);
            std::uint8_t* out = out_;
            for (std::uint32_t i = 0; i < n; ++i, out += 3) {
                out[0] = bgr[0];
                out[1] = bgr[1];
                out[2] = bgr[2];
            }
            Advance(n);
            count -= n;
        }
        return true;
    }

private:
    void StartRow()
    {
        if (Full())
            return;
        const TImageLoadState& s = gLoad;
        const std::size_t fromBottom = bottomUp_ ? row_ : height_ - 1 - row_;
        out_ = s.Dib + s.HeaderBytes + fromBottom * s.Stride;
        x_ = 0;
    }

    void Advance(std::uint32_t pixels)
    {
        out_ += 3 * std::size_t{pixels};
        x_ += pixels;
        if (x_ == width_) {
            ++row_;
            StartRow();
        }
    }

    void Convert(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels) const
    {
        switch (bytesPerPixel_) {
        case 2:
            for (std::uint32_t i = 0; i < pixels; ++i, in += 2, out += 3) {
                const std::uint32_t v = in[0] | (std::uint32_t{in[1]} << 8);
                out[0] = kExpand5[v & 31];
                out[1] = kExpand5[(v >> 5) & 31];
                out[2] = kExpand5[(v >> 10) & 31];
            }
            break;
        case 3: std::memcpy(out, in, 3 * std::size_t{pixels}); break;
        default:  // the fourth byte, alpha, is dropped
            for (std::uint32_t i = 0; i < pixels; ++i, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            break;
        }
    }

    bool ReadPixel(std::uint8_t* bgr)
    {
        std::uint8_t b[4];
        for (std::uint32_t i = 0; i < bytesPerPixel_; ++i)
            b[i] = ReadSourceByte();
        if (gLoad.EndOfInput)
            return false;
        Convert(b, bgr, 1);
        return true;
    }

    // Whole pixels straight from the input buffer; one that a refill splits goes byte by byte.
    bool CopyPixels(std::uint32_t pixels)
    {
        TImageLoadState& s = gLoad;
        while (pixels > 0) {
            // Before the first refill InPos stands past InValid.
            const std::size_t inBuffer = s.InPos < s.InValid ? (s.InValid - s.InPos) / bytesPerPixel_ : 0;
            if (inBuffer == 0) {
                if (!ReadPixel(out_))
                    return false;
                Advance(1);
                --pixels;
                continue;
            }
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(pixels, inBuffer));
            Convert(s.InBuf + s.InPos, out_, n);
            s.InPos += std::size_t{n} * bytesPerPixel_;
            Advance(n);
            pixels -= n;
        }
        return true;
    }

    static constexpr std::array<std::uint8_t, 32> kExpand5 = [] {
        std::array<std::uint8_t, 32> t{};
        for (std::uint32_t i = 0; i < 32; ++i)
            t[i] = Expand5(i);
        return t;
    }();

    const std::uint32_t width_, height_, bytesPerPixel_;
    const bool bottomUp_;
    std::uint32_t row_ = 0, x_ = 0;
    std::uint8_t* out_ = nullptr;
};

// Until the image is full, the input ends or the progress hook stops the load.
bool ReadTgaPixels(const TTgaHeader& h, bool runLength, bool bottomUp)
{
    TImageLoadState& s = gLoad;
    TTgaDecoder decoder(h.Width, h.Height, h.Depth / 8, bottomUp);
    if (!runLength) {
        decoder.Raw(std::uint64_t{h.Width} * h.Height);
    } else {
        while (!decoder.Full() && !s.AbortFlag) {
            const std::uint8_t packet = ReadSourceByte();
            if (s.EndOfInput)
                break;
            const std::uint32_t count = (packet & 0x7Fu) + 1;
            if (!((packet & 0x80) ? decoder.Run(count) : decoder.Raw(count)))
                break;
        }
    }
    if (s.AbortFlag) {
        ImageError = ieCancelled;
        return false;
    }
    return true;
}

// The rows are in place already; what is left of storing them is the progress of each.
void ReportTgaRows(std::uint32_t height)
{
    ProgressScale = 100.0f / static_cast<float>(height);
    for (std::uint32_t i = 1; i <= height && !gLoad.AbortFlag; ++i)
        ReportProgress(1, i);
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
    const std::uint64_t imageBytes = DibImageSize(h.Width, h.Height, 24);
    if (!ImageWithinSizeCap(h.Width, h.Height) || !SizeWithinCap(imageBytes + 40)) {
        FinishLoad(ieNoMemory);
        return false;
    }
    s.ImageBytes = static_cast<std::size_t>(imageBytes);
    s.Stride = s.ImageBytes / h.Height;
    s.HeaderBytes = 40;
    const bool bottomUp = (h.Descriptor & 0x20) == 0;
    const bool runLength = h.ImageType > 8;
    s.InBufSize = s.Stride;
    if (!AllocIoBuffers()) {
        FinishLoad(ImageError);
        return false;
    }
    for (std::uint32_t i = 0; i < h.IdLength; ++i)
        ReadSourceByte();
    if (s.EndOfInput) {
        FinishLoad(ieRead);
        return false;
    }
    // The pixels are decoded into the bitmap itself, so it is made before them.
    s.Dib = CreateDib(s.Palette, h.Width, h.Height, s.ImageBytes, 40, 24);
    if (!s.Dib) {
        FinishLoad(ieNoMemory);
        return false;
    }
    if (!ReadTgaPixels(h, runLength, bottomUp)) {
        FinishLoad(ImageError);
        return false;
    }
    CloseSource();
    ReportTgaRows(h.Height);
    if (s.AbortFlag) {
        FinishLoad(ieCancelled);
        return false;
    }
    FinishLoad(ieNone);
    return true;
}
