// Any bytes as a bitmap under each caller's rules (the loader's packed block, and the embedded
// bitmaps of metafiles with either kind of table), into both kinds of raster where they apply.
#include "DibDecoder.h"
#include "ImageLoader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A few bytes of run-length data may claim millions of pixels; a megapixel is enough to reach
// every path.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 20;

void DecodeBoth(std::span<const std::uint8_t> bytes, const TDibOptions& options)
{
    TDibDescription d;
    if (ParseDib(bytes, options, d) != TDibCode::Ok || d.width * d.height > kMaxFuzzPixels)
        return;
    const auto pixels = static_cast<std::size_t>(d.width * d.height);
    std::vector<std::uint32_t> colours(pixels, 0);
    (void)DecodeDibRows(d, options, {reinterpret_cast<std::uint8_t*>(colours.data()), d.width * 4, false});
    if (d.bitCount <= 8) {
        std::vector<std::uint8_t> indexes(pixels, 0);
        (void)DecodeDibRows(d, options, {indexes.data(), d.width, true});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = (SetImageSizeCap(std::uint64_t{1} << 22), true);
    (void)once;
    const std::span<const std::uint8_t> bytes(data, size);
    DecodeBoth(bytes, PackedDibOptions());
    DecodeBoth(bytes, EmbeddedDibOptions(false));
    DecodeBoth(bytes, EmbeddedDibOptions(true));
    return 0;
}
