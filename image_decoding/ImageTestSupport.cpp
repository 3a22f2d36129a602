/*
 * Turns loaded blocks, PNM reference files and QImages into one plain form, RGB bytes from the top
 * row down, so that tests can compare them with MaxChannelDifference. ReadPnm, DibPixels and
 * ImagePixels each give an empty image for input they do not handle. The remaining helpers read
 * single header fields or the raw bytes behind the palette, and they need a block that is not
 * null.
 */
#include "ImageTestSupport.h"

#include "ImageLoader_p.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// The span claims 40 bytes whatever the block holds, so the block must have at least that many.
// The result can be ignored because ReadDibInfoHeader fails only on fewer.
TDibInfoHeader InfoHeader(TPackedDib dib)
{
    TDibInfoHeader info;
    ReadDibInfoHeader({dib, 40}, info);
    return info;
}

}  // namespace

std::string FixturePath(const std::string& name)
{
    return std::string(IMAGE_FIXTURE_DIR) + "/" + name;
}

// Reads binary grey (P5) and colour (P6) files; another type or too few samples gives an empty
// image. A header field that is not a number makes std::stoi throw.
TRgbImage ReadPnm(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    std::size_t pos = 0;
    // Gives the next header word, skipping white space and # comments. It stops at the white space
    // after the word without consuming it, which is why one more step is needed before the
    // samples.
    const auto token = [&]() {
        std::string t;
        while (pos < bytes.size()) {
            const char c = static_cast<char>(bytes[pos]);
            if (c == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                if (!t.empty())
                    break;
                ++pos;
            } else {
                t += c;
                ++pos;
            }
        }
        return t;
    };
    TRgbImage image;
    const std::string magic = token();
    if (magic != "P5" && magic != "P6")
        return image;
    const int width = std::stoi(token());
    const int height = std::stoi(token());
    const int maxval = std::stoi(token());
    ++pos;  // the single white space before the samples
    const int channels = magic == "P6" ? 3 : 1;
    const std::size_t bytesPerSample = maxval > 255 ? 2 : 1;
    const std::size_t need = std::size_t(width) * height * channels * bytesPerSample;
    if (bytes.size() < pos + need)
        return image;
    image.Width = width;
    image.Height = height;
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            // A grey file has one sample a pixel, and it is read three times to fill red, green
            // and blue.
            const std::size_t s = (i * channels + (channels == 3 ? c : 0)) * bytesPerSample;
            // Samples of two bytes are stored with the high byte first.
            int v = bytesPerSample == 2 ? (bytes[pos + s] << 8 | bytes[pos + s + 1]) : bytes[pos + s];
            // Scales to 0..255 and rounds to nearest: 12 of 31 gives (3060 + 15) / 31 = 99, where
            // plain division would give 98.
            v = (v * 255 + maxval / 2) / maxval;
            image.Rgb.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return image;
}

// Decodes uncompressed bottom-up blocks of 1, 4, 8 or 24 bits; others give an empty image.
TRgbImage DibPixels(TPackedDib dib)
{
    TRgbImage image;
    if (!dib || DibCompression(dib) != 0 || DibHeight(dib) <= 0)
        return image;
    const int width = DibWidth(dib);
    const int height = DibHeight(dib);
    const int bits = DibBits(dib);
    // Assumes a full colour table for the depth, whatever ClrUsed says.
    const std::size_t table = bits <= 8 ? (std::size_t{1} << bits) : 0;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::uint8_t* pixels = dib + 40 + 4 * table;
    if (40 + 4 * table + stride * height > DibBlockSize(dib))
        return image;
    image.Width = width;
    image.Height = height;
    for (int y = 0; y < height; ++y) {
        // The bottom row is stored first, so with a height of 3 the top row is stored row 2.
        const std::uint8_t* row = pixels + std::size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t index = 0;
            switch (bits) {
            case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4; break;
            case 8: index = row[x]; break;
            case 24:
                image.Rgb.push_back(row[3 * x + 2]);
                image.Rgb.push_back(row[3 * x + 1]);
                image.Rgb.push_back(row[3 * x]);
                // Continues the pixel loop, skipping the palette lookup below, as these pixels
                // hold their own colour in blue, green, red order.
                continue;
            default: return TRgbImage{};
            }
            const std::uint8_t* e = dib + 40 + 4 * index;
            image.Rgb.push_back(e[2]);
            image.Rgb.push_back(e[1]);
            image.Rgb.push_back(e[0]);
        }
    }
    return image;
}

TRgbImage ImagePixels(const QImage& source)
{
    TRgbImage image;
    if (source.isNull())
        return image;
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    image.Width = rgb.width();
    image.Height = rgb.height();
    // QImage pads its lines to 4 bytes, so each is copied separately without the padding: 9 of 12
    // bytes for a width of 3.
    for (int y = 0; y < rgb.height(); ++y) {
        const std::uint8_t* line = rgb.constScanLine(y);
        image.Rgb.insert(image.Rgb.end(), line, line + 3 * rgb.width());
    }
    return image;
}

// Gives -1 when the sizes differ, which is below any real difference, so a test against an upper
// limit alone does not catch it. Two empty images give 0.
int MaxChannelDifference(const TRgbImage& a, const TRgbImage& b)
{
    if (a.Width != b.Width || a.Height != b.Height || a.Rgb.size() != b.Rgb.size())
        return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.Rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(a.Rgb[i]) - int(b.Rgb[i])));
    return worst;
}

std::int32_t DibWidth(TPackedDib dib)
{
    return InfoHeader(dib).Width;
}
std::int32_t DibHeight(TPackedDib dib)
{
    return InfoHeader(dib).Height;
}
std::uint16_t DibBits(TPackedDib dib)
{
    return InfoHeader(dib).BitCount;
}
std::uint32_t DibCompression(TPackedDib dib)
{
    return InfoHeader(dib).Compression;
}
std::uint32_t DibClrUsed(TPackedDib dib)
{
    return InfoHeader(dib).ClrUsed;
}

// When nothing follows the palette, count is 0 and the returned pointer must not be read.
const std::uint8_t* DibPixelBytes(TPackedDib dib, std::size_t& count)
{
    const std::size_t start = 40 + DibPaletteSize(dib);
    const std::size_t size = DibBlockSize(dib);
    count = size > start ? size - start : 0;
    return dib + start;
}

// Row padding is counted too. Since undecoded rows stay zero, the result hints at how much of a
// cut image was filled.
std::size_t CountNonZeroPixelBytes(TPackedDib dib)
{
    std::size_t count = 0;
    const std::uint8_t* bits = DibPixelBytes(dib, count);
    return count - static_cast<std::size_t>(std::count(bits, bits + count, std::uint8_t{0}));
}
