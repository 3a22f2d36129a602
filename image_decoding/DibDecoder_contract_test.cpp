// The DIB decoder under the readers' contract with each caller's rules: the loader's packed
// blocks, and the bitmaps metafiles and RTF pictures embed (with either kind of table).
#include "DibDecoder.h"

#include "ReaderContract.h"
#include "TestFiles.h"

#include <string>

namespace {

std::vector<std::uint8_t> CorpusFile(const std::string& name)
{
    return ReadFileBytes(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/images/corpus/dib/" + name);
}

// An 8 x 3 bitmap of 4 bits, bottom-up, run-length coded, with a 3-entry table (of colours, or
// of palette indexes): runs, an absolute stretch, a delta and the end of the bitmap.
std::vector<std::uint8_t> EmbeddedRle4(bool paletteIndices)
{
    std::vector<std::uint8_t> v;
    const auto put = [&v](std::uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i)
            v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    };
    put(40, 4);
    put(8, 4);
    put(3, 4);
    put(1, 2);
    put(4, 2);
    put(2, 4);  // RLE4
    for (int i = 0; i < 3; ++i)
        put(0, 4);  // image size, resolution
    put(3, 4);      // biClrUsed
    put(0, 4);
    for (std::uint32_t i = 0; i < 3; ++i)
        put(paletteIndices ? i : 0x102030 * (i + 1), paletteIndices ? 2 : 4);
    for (const std::uint8_t b : {4, 0x12, 0, 4, 0x21, 0x20, 0, 0, 0, 2, 1, 1, 3, 0x11, 0, 1})
        v.push_back(b);
    return v;
}

TReaderOutcome DecodeUnder(std::span<const std::uint8_t> bytes, const TDibOptions& options)
{
    TDibDescription d;
    TDibCode code = ParseDib(bytes, options, d);
    if (code == TDibCode::Ok) {
        const auto pixels = static_cast<std::size_t>(d.width * d.height);
        std::vector<std::uint32_t> colours(pixels, 0);
        code = DecodeDibRows(d, options, {reinterpret_cast<std::uint8_t*>(colours.data()), d.width * 4, false});
        if (code == TDibCode::Ok && d.bitCount <= 8) {
            std::vector<std::uint8_t> indexes(pixels, 0);
            code = DecodeDibRows(d, options, {indexes.data(), d.width, true});
        }
    }
    return code == TDibCode::Ok ? TReaderOutcome::Result() : TReaderOutcome::Error(static_cast<int>(code));
}

bool IsDibError(int code)
{
    switch (static_cast<TDibCode>(code)) {
    case TDibCode::Truncated:
    case TDibCode::BadHeader:
    case TDibCode::Unsupported:
    case TDibCode::TooLarge: return true;
    default: return false;
    }
}

struct TPackedDibContract {
    static std::vector<std::uint8_t> ValidInput() { return CorpusFile("rle8.dib"); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes) { return DecodeUnder(bytes, PackedDibOptions()); }
    static bool IsOwnError(int code) { return IsDibError(code); }
};

struct TPackedPlainDibContract : TPackedDibContract {
    static std::vector<std::uint8_t> ValidInput() { return CorpusFile("pal8.dib"); }
};

struct TEmbeddedDibContract {
    static std::vector<std::uint8_t> ValidInput() { return EmbeddedRle4(false); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        return DecodeUnder(bytes, EmbeddedDibOptions(false));
    }
    static bool IsOwnError(int code) { return IsDibError(code); }
};

struct TPaletteIndexDibContract : TEmbeddedDibContract {
    static std::vector<std::uint8_t> ValidInput() { return EmbeddedRle4(true); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        return DecodeUnder(bytes, EmbeddedDibOptions(true));
    }
};

// DecodeDib itself, as the metafile player and the RTF document call it.
struct TDecodeDibContract : TEmbeddedDibContract {
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        TDibImage image;
        const TDibCode code = DecodeDib(bytes, false, image);
        return code == TDibCode::Ok ? TReaderOutcome::Result() : TReaderOutcome::Error(static_cast<int>(code));
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(PackedDib, ReaderContract, TPackedDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(PackedPlainDib, ReaderContract, TPackedPlainDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(EmbeddedDib, ReaderContract, TEmbeddedDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(PaletteIndexDib, ReaderContract, TPaletteIndexDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(DecodeDib, ReaderContract, TDecodeDibContract);

}  // namespace
