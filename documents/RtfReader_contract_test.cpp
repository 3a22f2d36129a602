// The RTF reader under the readers' contract: any cut of a file reads to a document or to one
// of its codes.
#include "RtfReader.h"

#include "ReaderContract.h"
#include "TestFiles.h"

#include <string>

namespace {

std::vector<std::uint8_t> ViewsFixture(const std::string& name)
{
    return ReadFileBytes(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/views/" + name);
}

template <const char* kFile>
struct TRtfContract {
    static std::vector<std::uint8_t> ValidInput() { return ViewsFixture(kFile); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        TRtfDocument doc;
        const TRtfCode code = ReadRtf(bytes, doc);
        return code == TRtfCode::Ok ? TReaderOutcome::Result() : TReaderOutcome::Error(static_cast<int>(code));
    }
    static bool IsOwnError(int code)
    {
        switch (static_cast<TRtfCode>(code)) {
        case TRtfCode::NotRtf:
        case TRtfCode::Unbalanced:
        case TRtfCode::TooDeep:
        case TRtfCode::TooLarge: return true;
        default: return false;
        }
    }
};

constexpr char kOfficeLike[] = "office_like.rtf";
constexpr char kTablesPictures[] = "rtf_corpus/tables_pictures_fields.rtf";

using TOfficeLikeContract = TRtfContract<kOfficeLike>;
using TTablesPicturesContract = TRtfContract<kTablesPictures>;

INSTANTIATE_TYPED_TEST_SUITE_P(RtfOfficeLike, ReaderContract, TOfficeLikeContract);
INSTANTIATE_TYPED_TEST_SUITE_P(RtfTablesPictures, ReaderContract, TTablesPicturesContract);

// The reader takes its bytes whole; it has no byte source to fail.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ByteSourceReaderContract);

}  // namespace
