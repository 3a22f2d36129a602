// Every image reader under the readers' contract, over bytes and over a byte source read in
// the chunks a file is read in: a cut file or a failing read gives one of the loader's codes.
#include "DibToBitmap.h"
#include "ImageLoader.h"

#include "ReaderContract.h"
#include "TestFiles.h"

#include <string>

namespace {

std::vector<std::uint8_t> CorpusFile(const std::string& name)
{
    return ReadFileBytes(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/images/corpus/" + name);
}

bool IsImageError(int code)
{
    switch (code) {
    case ieCancelled:
    case ieNoMemory:
    case ieBadFormat:
    case ieOpenRead:
    case ieRead:
    case ieWrite:
    case ieFileNotFound:
    case ieNotWindowsBitmap:
    case ieUnsupported:
    case iePrematureEnd:
    case ieJpegOther: return true;
    default: return false;
    }
}

// A block that loads is also shown, as the viewer would.
TReaderOutcome Outcome(TPackedDib dib)
{
    if (!dib)
        return TReaderOutcome::Error(ImageError);
    (void)DibToImage({dib, DibBlockSize(dib)});
    FreeImageDib(dib);
    return TReaderOutcome::Result();
}

// One traits class per reader: the corpus file it starts from and the extension that picks it.
// The file name and extension are template arguments so that each reader is its own type.
template <const char* kFile, const char* kExtension, bool kWholeSourceFirst = false>
struct TImageReaderContract {
    static std::vector<std::uint8_t> ValidInput() { return CorpusFile(kFile); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        return Outcome(LoadImageDibFromBytes(bytes, kExtension));
    }
    static TReaderOutcome ReadSource(const TByteSource& source)
    {
        return Outcome(LoadImageDibFromSource(source, kExtension, kWholeSourceFirst));
    }
    static bool IsOwnError(int code) { return IsImageError(code); }
};

constexpr char kBmpFile[] = "bmp/pal8.bmp", kBmp[] = ".bmp";
constexpr char kRleFile[] = "bmp/rle4.bmp", kRle[] = ".rle";
constexpr char kDibFile[] = "bmp/rgb16.bmp", kDib[] = ".dib";
constexpr char kGifFile[] = "gif/small_blocks.gif", kGif[] = ".gif";
constexpr char kInterlacedGifFile[] = "gif/interlaced.gif";
constexpr char kJpegFile[] = "jpeg/color.jpg", kJpeg[] = ".jpg";
constexpr char kPcxFile[] = "pcx/raw8.pcx", kPcx[] = ".pcx";
constexpr char kPlanesPcxFile[] = "pcx/planes4.pcx";
constexpr char kTgaFile[] = "tga/rle16.tga", kTga[] = ".tga";

using TBmpContract = TImageReaderContract<kBmpFile, kBmp>;
using TRleContract = TImageReaderContract<kRleFile, kRle>;
using TDibContract = TImageReaderContract<kDibFile, kDib>;
using TGifContract = TImageReaderContract<kGifFile, kGif>;
// Read whole first, as the viewer asks: the failing reads then come before any decoding.
using TInterlacedGifContract = TImageReaderContract<kInterlacedGifFile, kGif, true>;
using TJpegContract = TImageReaderContract<kJpegFile, kJpeg>;
using TWholeJpegContract = TImageReaderContract<kJpegFile, kJpeg, true>;
using TPcxContract = TImageReaderContract<kPcxFile, kPcx>;
using TPlanesPcxContract = TImageReaderContract<kPlanesPcxFile, kPcx>;
using TTgaContract = TImageReaderContract<kTgaFile, kTga>;

INSTANTIATE_TYPED_TEST_SUITE_P(Bmp, ReaderContract, TBmpContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Bmp, ByteSourceReaderContract, TBmpContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Rle, ReaderContract, TRleContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Rle, ByteSourceReaderContract, TRleContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Dib, ReaderContract, TDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Dib, ByteSourceReaderContract, TDibContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Gif, ReaderContract, TGifContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Gif, ByteSourceReaderContract, TGifContract);
INSTANTIATE_TYPED_TEST_SUITE_P(InterlacedGif, ByteSourceReaderContract, TInterlacedGifContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Jpeg, ReaderContract, TJpegContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Jpeg, ByteSourceReaderContract, TJpegContract);
INSTANTIATE_TYPED_TEST_SUITE_P(WholeJpeg, ByteSourceReaderContract, TWholeJpegContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Pcx, ReaderContract, TPcxContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Pcx, ByteSourceReaderContract, TPcxContract);
INSTANTIATE_TYPED_TEST_SUITE_P(PlanesPcx, ByteSourceReaderContract, TPlanesPcxContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Tga, ReaderContract, TTgaContract);
INSTANTIATE_TYPED_TEST_SUITE_P(Tga, ByteSourceReaderContract, TTgaContract);

}  // namespace
