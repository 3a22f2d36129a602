// The metafile reader under the readers' contract: any cut of a file reads to records or to one
// of its codes, and whatever records it keeps play onto a small image without fault.
#include "WmfPlayer.h"
#include "WmfReader.h"

#include "ReaderContract.h"
#include "TestFiles.h"

#include <QImage>

#include <string>

namespace {

std::vector<std::uint8_t> ViewsFixture(const std::string& name)
{
    return ReadFileBytes(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/views/" + name);
}

template <const char* kFile>
struct TWmfContract {
    static std::vector<std::uint8_t> ValidInput() { return ViewsFixture(kFile); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        TWmfFile file;
        const TWmfCode code = ReadWmf(bytes, file);
        // A cut file keeps the records before the cut: those are played as the viewer would.
        if (code != TWmfCode::BadHeader)
            (void)WmfRenderImage(file, QSize(16, 16));
        return code == TWmfCode::Ok ? TReaderOutcome::Result() : TReaderOutcome::Error(static_cast<int>(code));
    }
    static bool IsOwnError(int code)
    {
        switch (static_cast<TWmfCode>(code)) {
        case TWmfCode::BadHeader:
        case TWmfCode::Truncated:
        case TWmfCode::TooLarge: return true;
        default: return false;
        }
    }
};

constexpr char kShapes[] = "shapes.wmf";
constexpr char kLinesText[] = "lines_text.wmf";
constexpr char kStretchDib[] = "stretchdib.wmf";
constexpr char kRle8[] = "rle8.wmf";

using TShapesContract = TWmfContract<kShapes>;
using TLinesTextContract = TWmfContract<kLinesText>;
using TStretchDibContract = TWmfContract<kStretchDib>;
using TRle8Contract = TWmfContract<kRle8>;

INSTANTIATE_TYPED_TEST_SUITE_P(WmfShapes, ReaderContract, TShapesContract);
INSTANTIATE_TYPED_TEST_SUITE_P(WmfLinesText, ReaderContract, TLinesTextContract);
INSTANTIATE_TYPED_TEST_SUITE_P(WmfStretchDib, ReaderContract, TStretchDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(WmfRle8, ReaderContract, TRle8Contract);

// The reader takes its bytes whole; it has no byte source to fail.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ByteSourceReaderContract);

}  // namespace
