/*
 * Drives the source and its input buffer directly through the global gLoad, without an image
 * reader. Open resets that state, opens the given bytes and then allocates the buffers; the tests
 * pull bytes and watch the counters, and TearDown releases what was opened.
 */
#include "ImageLoader_p.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ImageInputTest : public testing::Test {
protected:
    void Open(const std::vector<std::uint8_t>& bytes)
    {
        gLoad = TImageLoadState{};
        // AllocIoBuffers returns false while an earlier error code is still set.
        ImageError = ieNone;
        gLoad.FromGivenBytes = true;
        // Only the pointer is kept, so the vector must outlive the reads.
        gLoad.GivenBytes = bytes.data();
        gLoad.GivenSize = bytes.size();
        ASSERT_TRUE(OpenSource(true));
        ASSERT_TRUE(AllocIoBuffers());
    }
    void TearDown() override
    {
        FinishLoad(ieNone);
        ImageProgress = nullptr;
    }
};

std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes bytes 0 and 256 differ (0 and 1).
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return v;
}

TEST_F(ImageInputTest, HandsOutEveryByteThenZeroWithEndOfInput)
{
    const auto bytes = Pattern(40000);
    Open(bytes);
    EXPECT_EQ(gLoad.InBufSize, kMinIoBufferSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(ReadSourceByte(), bytes[i]) << i;
        ASSERT_EQ(gLoad.EndOfInput, 0);
    }
    EXPECT_EQ(gLoad.Consumed, 40000);
    EXPECT_EQ(ReadSourceByte(), 0);
    EXPECT_EQ(gLoad.EndOfInput, 1);
}

TEST_F(ImageInputTest, ContinuesWhereAStraightHeaderReadStopped)
{
    const auto bytes = Pattern(100);
    Open(bytes);
    std::uint8_t header[10];
    ASSERT_EQ(SourceRead(header, 10), 10);
    // SourceRead does not advance Consumed; with it at 10, the refill asks for the remaining 90.
    gLoad.Consumed += 10;
    EXPECT_EQ(gLoad.LastRead, 10);
    EXPECT_EQ(ReadSourceByte(), bytes[10]);
    EXPECT_EQ(gLoad.InValid, 90u);
}

TEST_F(ImageInputTest, EmptySourceEndsAtOnce)
{
    Open({});
    EXPECT_EQ(ReadSourceByte(), 0);
    EXPECT_EQ(gLoad.EndOfInput, 1);
}

std::vector<int> gPercents;

TEST_F(ImageInputTest, RefillsReportReadingProgress)
{
    const auto bytes = Pattern(3 * 16384);
    gPercents.clear();
    ImageProgress = [](std::int32_t phase, std::int32_t percent) -> std::int32_t {
        EXPECT_EQ(phase, 0);
        gPercents.push_back(percent);
        return 0;
    };
    Open(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ReadSourceByte();
    // Each refill takes 16384 of 49152 bytes: 33.3, 66.7 and 100 percent, rounded.
    EXPECT_EQ(gPercents, (std::vector<int>{33, 67, 100}));
}

}  // namespace
