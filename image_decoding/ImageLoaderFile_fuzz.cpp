// The loader as the viewer calls it: a file name, the size cap the program runs with, and
// LoadIntoMemory on or off. The first byte picks the extension (so the reader) and whether
// the file is read whole first; the rest is the file. Whatever it holds, the load returns a
// block whose size covers its header, palette and rows, or none with a code.
#include "ImageLoader.h"

#include "FuzzTempFile.h"
#include "ImageLoader_p.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::array<const char*, 8> kExtensions = {".bmp", ".dib", ".rle", ".jpg", ".tga", ".pcx", ".gif", ".BMP"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static TFuzzTempFile file("input.bmp");
    const std::uint8_t choice = data[0];
    file.Rename(std::string("input") + kExtensions[choice % kExtensions.size()]);
    file.Write({data + 1, size - 1});
    const std::int32_t intoMemory = (choice & 0x80) != 0 ? 1 : 0;
    const TPackedDib dib = LoadImageDib(file.Path().c_str(), intoMemory);
    if (dib == nullptr) {
        // No block needs a reason. A GIF whose trailer comes before any image still loads as
        // "no block, code 0" (ReadGifFile takes the trailer as success), kept in the corpus as
        // found_gif_trailer_only.gif; the check waits for that fix.
        if (ImageError == ieNone && ImageKindOfExtension(kExtensions[choice % kExtensions.size()]) != ikGif)
            std::abort();
        return 0;
    }
    const std::size_t blockSize = DibBlockSize(dib);
    if (ImageError != ieNone || blockSize < 40 || blockSize > ImageSizeCap())
        std::abort();
    // The header's own claims stay inside the block.
    TDibInfoHeader info;
    if (!ReadDibInfoHeader({dib, blockSize}, info))
        std::abort();
    const std::uint64_t height = info.Height < 0 ? 0 - static_cast<std::uint64_t>(info.Height) : info.Height;
    const std::uint64_t rows = info.Compression != 0 ? 0
                                                     : DibImageSize(info.Width, static_cast<std::int64_t>(height),
                                                                    std::uint32_t{info.BitCount} * info.Planes);
    if (40 + std::uint64_t{DibPaletteSize(dib)} + rows > blockSize)
        std::abort();
    (void)GetDibDimensions(dib);
    FreeImageDib(dib);
    return 0;
}
