#include "ImageLoader_p.h"

#include "ByteCursor.h"
#include "DibDecoder.h"
#include "Memory.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>

TImageError ImageError = ieNone;
bool LoadIntoMemory = false;
TImageProgress ImageProgress = nullptr;
float ProgressScale = 0.0f;
bool JpegTo8Bit = false;
bool ForceGrayscale = false;
std::uint8_t DitherMode = 0;
bool TwoPassQuantize = false;

TImageLoadState gLoad;

namespace {

// The block's size is kept in front of it, so that a reader of the block never has to trust
// its header for where the block ends. 16 bytes keep the header as aligned as malloc's.
constexpr std::size_t kBlockPrefix = 16;

std::uint64_t gSizeCap = static_cast<std::uint64_t>(DibMaxPixels) * kDisplayBytesPerPixel;

// Beside an image's pixels, a block or a file holds headers, a colour table of up to 1 KiB, the
// bit-field masks, a Targa footer: an image at the cap still loads.
constexpr std::uint64_t kRoomBesidePixels = 64 * 1024;

// Set while a load runs. The JPEG warning box runs an event loop, and a repaint from there may
// ask for another load; that one fails instead of clearing the state of the waiting one.
bool gLoadBusy = false;

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != b[i])
            return false;
    return true;
}

std::string_view ExtensionOfName(std::string_view name)
{
    const auto slash = name.find_last_of('/');
    const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const auto dot = leaf.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : leaf.substr(dot);
}

TPackedDib RunReader(TImageKind kind)
{
    bool ok = false;
    // The callers sit in Qt's event loop, which no exception may reach.
    try {
        switch (kind) {
        case ikBmp: ok = ReadBmpFile(); break;
        case ikJpeg: ok = ReadJpegFile(); break;
        case ikTga: ok = ReadTgaFile(); break;
        case ikPcx: ok = ReadPcxFile(); break;
        case ikGif: ok = ReadGifFile(); break;
        case ikUnknown: ImageError = ieUnsupported; break;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        ImageError = ieNoMemory;
    }
    TPackedDib result = ok ? gLoad.Dib : nullptr;
    if (!ok && gLoad.Dib)
        FreeImageDib(gLoad.Dib);
    gLoad.Dib = nullptr;
    // Every reader releases what it took; this only guards the contract.
    CloseSource();
    FreePixelBuffer();
    FreeIoBuffers();
    if (ok)
        ImageError = ieNone;
    return result;
}

void ClearLoadState()
{
    CloseSource();
    FreePixelBuffer();
    FreeIoBuffers();
    gLoad = TImageLoadState{};
}

}  // namespace

TImageKind ImageKindOfExtension(std::string_view ext)
{
    if (EqualsAsciiNoCase(ext, ".bmp") || EqualsAsciiNoCase(ext, ".dib") || EqualsAsciiNoCase(ext, ".rle"))
        return ikBmp;
    if (EqualsAsciiNoCase(ext, ".jpg"))
        return ikJpeg;
    if (EqualsAsciiNoCase(ext, ".tga"))
        return ikTga;
    if (EqualsAsciiNoCase(ext, ".pcx"))
        return ikPcx;
    if (EqualsAsciiNoCase(ext, ".gif"))
        return ikGif;
    return ikUnknown;
}

bool IsImageExtension(std::string_view ext)
{
    return ImageKindOfExtension(ext) != ikUnknown;
}

namespace {

// The start every load shares. A load asked for while another one waits in the warning box
// fails (128) and leaves that one alone; otherwise the code starts at 0.
bool RefusedWhileBusy()
{
    if (gLoadBusy) {
        ImageError = ieCancelled;
        return true;
    }
    ImageError = ieNone;
    return false;
}

// The reader for an extension; ikUnknown with 138 when there is none.
TImageKind ReaderKindOf(std::string_view extension)
{
    const TImageKind kind = ImageKindOfExtension(extension);
    if (kind == ikUnknown)
        ImageError = ieUnsupported;
    return kind;
}

// One load after the shared start: the state cleared, the input named by prepare, the reader
// run, and the input the caller lent forgotten again.
template <class TPrepare>
TPackedDib RunLoad(TImageKind kind, bool intoMemory, TPrepare&& prepare)
{
    gLoadBusy = true;
    ClearLoadState();
    prepare();
    LoadIntoMemory = intoMemory;
    TPackedDib result = RunReader(kind);
    gLoad.GivenBytes = nullptr;
    gLoad.GivenSize = 0;
    gLoad.GivenSource = nullptr;
    gLoadBusy = false;
    return result;
}

}  // namespace

TPackedDib LoadImageDib(const char* fileName, std::int32_t loadIntoMemory)
{
    if (RefusedWhileBusy())
        return nullptr;
    const std::string name = fileName ? fileName : "";
    std::error_code ec;
    if (name.empty() || !std::filesystem::exists(std::filesystem::path(name), ec)) {
        ImageError = ieFileNotFound;
        return nullptr;
    }
    const TImageKind kind = ReaderKindOf(ExtensionOfName(name));
    if (kind == ikUnknown)
        return nullptr;
    return RunLoad(kind, loadIntoMemory != 0, [&] { gLoad.FileName = name; });
}

TPackedDib LoadImageDibFromBytes(std::span<const std::uint8_t> bytes, std::string_view extension)
{
    if (RefusedWhileBusy())
        return nullptr;
    const TImageKind kind = ReaderKindOf(extension);
    if (kind == ikUnknown)
        return nullptr;
    return RunLoad(kind, true, [&] {
        gLoad.FileName = std::string("memory") + std::string(extension);
        gLoad.FromGivenBytes = true;
        gLoad.GivenBytes = bytes.data();
        gLoad.GivenSize = bytes.size();
    });
}

TPackedDib LoadImageDibFromSource(const TByteSource& source, std::string_view extension, bool wholeSourceFirst)
{
    if (RefusedWhileBusy())
        return nullptr;
    const TImageKind kind = ReaderKindOf(extension);
    if (kind == ikUnknown)
        return nullptr;
    return RunLoad(kind, wholeSourceFirst, [&] {
        gLoad.FileName = std::string("source") + std::string(extension);
        gLoad.GivenSource = &source;
    });
}

void FreeImageDib(TPackedDib dib)
{
    if (dib)
        FreeZeroedBlock(dib - kBlockPrefix, DibBlockSize(dib) + kBlockPrefix);
}

std::size_t DibBlockSize(TPackedDib dib)
{
    if (!dib)
        return 0;
    std::size_t size = 0;
    std::memcpy(&size, dib - kBlockPrefix, sizeof size);
    return size;
}

std::uint32_t GetDibDimensions(TPackedDib dib)
{
    if (!dib || DibBlockSize(dib) < 40)
        return 0;
    TDibInfoHeader info;
    ReadDibInfoHeader({dib, 40}, info);
    const std::uint32_t width = static_cast<std::uint32_t>(info.Width) & 0xFFFFu;
    const std::uint32_t height = static_cast<std::uint32_t>(info.Height) & 0xFFFFu;
    return (height << 16) | width;
}

void SetImageSizeCap(std::uint64_t bytes)
{
    gSizeCap = bytes;
}

std::uint64_t ImageSizeCap()
{
    return gSizeCap;
}

bool SizeWithinCap(std::uint64_t bytes)
{
    return bytes <= gSizeCap + kRoomBesidePixels && bytes <= std::numeric_limits<std::size_t>::max() - kBlockPrefix;
}

bool ImageWithinSizeCap(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0)
        return false;
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    // Divided rather than multiplied, so that no size can wrap.
    const std::uint64_t pixels = gSizeCap / kDisplayBytesPerPixel;
    return w == 0 || h <= pixels / w;
}

bool ReadDibInfoHeader(std::span<const std::uint8_t> bytes, TDibInfoHeader& info)
{
    TByteCursor c(bytes);
    return c.ReadU32(info.Size) && c.ReadI32(info.Width) && c.ReadI32(info.Height) && c.ReadU16(info.Planes) &&
           c.ReadU16(info.BitCount) && c.ReadU32(info.Compression) && c.ReadU32(info.SizeImage) &&
           c.ReadI32(info.XPelsPerMeter) && c.ReadI32(info.YPelsPerMeter) && c.ReadU32(info.ClrUsed) &&
           c.ReadU32(info.ClrImportant);
}

std::uint32_t DibColorCount(const std::uint8_t* header)
{
    TDibInfoHeader info;
    ReadDibInfoHeader({header, 40}, info);
    const std::uint32_t bits = std::uint32_t{info.BitCount} * info.Planes;
    return bits <= 8 ? (1u << bits) : 0;
}

std::uint32_t DibPaletteSize(const std::uint8_t* header)
{
    return 4 * DibColorCount(header);
}

std::uint64_t DibStride(std::int64_t width, std::uint32_t bitsPerPixel)
{
    if (width < 0)
        return 0;
    const auto w = static_cast<std::uint64_t>(width);
    switch (bitsPerPixel) {
    case 1: return (w + 31) / 32 * 4;
    case 2:
    case 4: return (w + 7) / 8 * 4;
    case 8: return (w + 3) / 4 * 4;
    case 15:
    case 16:
    case 24: return (3 * w + 3) / 4 * 4;
    default: return 0;
    }
}

std::uint64_t DibImageSize(std::int64_t width, std::int64_t height, std::uint32_t bitsPerPixel)
{
    if (height < 0)
        return 0;
    const std::uint64_t stride = DibStride(width, bitsPerPixel);
    const auto h = static_cast<std::uint64_t>(height);
    if (stride != 0 && h > std::numeric_limits<std::uint64_t>::max() / stride)
        return std::numeric_limits<std::uint64_t>::max();
    return stride * h;
}

TPackedDib AllocDibBlock(std::size_t size)
{
    if (!SizeWithinCap(size))
        return nullptr;
    // Fresh zeroed memory: the rows a truncated file never supplies come out black without a
    // pass that clears them, and a whole picture's block is mapped on huge pages.
    auto* raw = static_cast<std::uint8_t*>(AllocZeroedBlock(size + kBlockPrefix));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    return raw + kBlockPrefix;
}

TPackedDib CreateDib(const std::uint8_t (*palette)[3], std::int64_t width, std::int64_t height, std::size_t imageSize,
                     std::size_t headerSize, std::uint32_t bitsPerPixel)
{
    if (imageSize > std::numeric_limits<std::size_t>::max() - headerSize) {
        ImageError = ieNoMemory;
        return nullptr;
    }
    TPackedDib dib = AllocDibBlock(headerSize + imageSize);
    if (!dib) {
        ImageError = ieNoMemory;
        return nullptr;
    }
    PutU32(dib + 0, 40);
    PutU32(dib + 4, static_cast<std::uint32_t>(width));
    PutU32(dib + 8, static_cast<std::uint32_t>(height));
    PutU16(dib + 12, 1);
    PutU16(dib + 14, static_cast<std::uint16_t>(bitsPerPixel));
    PutU32(dib + 20, static_cast<std::uint32_t>(imageSize));
    if (bitsPerPixel <= 8) {
        const std::uint32_t entries = 1u << bitsPerPixel;
        PutU32(dib + 32, entries);
        // Only as many entries as the header slot holds.
        if (palette && headerSize >= 40 + 4 * std::size_t{entries}) {
            for (std::uint32_t i = 0; i < entries; ++i) {
                std::uint8_t* entry = dib + 40 + 4 * i;
                entry[0] = palette[i][2];
                entry[1] = palette[i][1];
                entry[2] = palette[i][0];
                entry[3] = 0;
            }
        }
    }
    return dib;
}

void FinishLoad(TImageError code)
{
    CloseSource();
    FreePixelBuffer();
    FreeIoBuffers();
    if (code != ieNone && gLoad.Dib) {
        FreeImageDib(gLoad.Dib);
        gLoad.Dib = nullptr;
    }
    ImageError = code;
}

void ReportProgress(std::int32_t phase, double count)
{
    if (!ImageProgress)
        return;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    double percent = std::nearbyint(count * static_cast<double>(ProgressScale));
    if (!(percent >= -2147483648.0))
        percent = -2147483648.0;
    if (percent > 2147483647.0)
        percent = 2147483647.0;
    gLoad.AbortFlag = ImageProgress(phase, static_cast<std::int32_t>(percent)) & 0x7F;
}
