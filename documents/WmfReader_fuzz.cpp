// Fuzz target of the metafile reader and player: any bytes read, decode their bitmaps and play
// onto a small image without fault, in bounded time and memory.
#include "WmfPlayer.h"
#include "WmfReader.h"

#include "FuzzApplication.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

// Text playback loads the system's font configuration once, which keeps its caches to the end
// of the process; those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApplication();
    const std::span<const std::uint8_t> bytes(data, size);
    TWmfFile file;
    ReadWmf(bytes, file);
    // Every record's tail is also tried as a bitmap, so the DIB decoder sees all it could meet,
    // up to a quarter of the pixels the player allows itself: a few bytes of run-length data
    // claim tens of millions of pixels, so the tails alone could keep one input busy for minutes.
    std::int64_t pixelsLeft = std::int64_t{64} << 20;
    for (const TWmfRecord& r : file.records) {
        TDibImage dib;
        DecodeDib(r.params, r.function & 1, dib);
        pixelsLeft -= static_cast<std::int64_t>(dib.width) * dib.height;
        if (pixelsLeft < 0)
            break;
    }
    TDibImage dib;
    DecodeDib(bytes, false, dib);
    const QImage image = WmfRenderImage(file, QSize(32, 32));
    (void)image;
    (void)WmfNaturalSize(file);
    return 0;
}
