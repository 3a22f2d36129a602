/*
 * Drives the staged writer one byte at a time and looks at gLoad directly to see when bytes reach
 * PixBuf. Bytes wait in Stage until one arrives that no longer fits or kFinalFlush is written, so
 * PixPos lags behind the bytes handed in.
 */
#include "ImageLoader_p.h"

#include <gtest/gtest.h>

namespace {

class DibWriterTest : public testing::Test {
protected:
    void Start(std::size_t capacity)
    {
        // The state is global, so each test starts from a fresh one. Capacity must be set before
        // AllocPixelBuffer, which sizes PixBuf and trims StageLimit by it.
        gLoad = TImageLoadState{};
        ImageError = ieNone;
        gLoad.StageSize = 0;
        ASSERT_TRUE(AllocIoBuffers());
        gLoad.Capacity = capacity;
        ASSERT_TRUE(AllocPixelBuffer());
    }
    void TearDown() override { FinishLoad(ieNone); }
};

TEST_F(DibWriterTest, SmallImageFillsExactlyItsCapacityAndItsLastByteArrives)
{
    Start(10);
    for (std::uint32_t i = 0; i < 10; ++i)
        WriteDecodedByte(i + 1);
    EXPECT_EQ(gLoad.OutputFull, 0) << "exactly full is not yet full";
    WriteDecodedByte(kFinalFlush);
    EXPECT_EQ(gLoad.PixPos, 10u);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(gLoad.PixBuf[i], i + 1);
}

TEST_F(DibWriterTest, FirstByteAfterFullSetsOutputFullAndIsDropped)
{
    Start(10);
    for (std::uint32_t i = 0; i < 11; ++i)
        WriteDecodedByte(7);
    // The eleventh byte triggers the move of the ten staged ones, finds no room and is dropped.
    EXPECT_EQ(gLoad.OutputFull, 1);
    WriteDecodedByte(kFinalFlush);
    EXPECT_EQ(gLoad.PixPos, 10u);
}

TEST_F(DibWriterTest, LargeImageMovesInStageSizedChunks)
{
    const std::size_t n = 3 * kMinIoBufferSize + 123;
    Start(n);
    for (std::size_t i = 0; i < n; ++i)
        WriteDecodedByte(static_cast<std::uint32_t>(i % 251));
    EXPECT_EQ(gLoad.OutputFull, 0);
    // The last 123 bytes are still in Stage.
    EXPECT_EQ(gLoad.PixPos, 3 * kMinIoBufferSize);
    WriteDecodedByte(kFinalFlush);
    ASSERT_EQ(gLoad.PixPos, n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(gLoad.PixBuf[i], i % 251) << i;
    // The flush left StageLimit at 0, so this byte finds no room.
    WriteDecodedByte(1);
    EXPECT_EQ(gLoad.OutputFull, 1);
}

TEST_F(DibWriterTest, FlushOfAnEmptyStageMovesNothingAndUnwrittenBytesAreZero)
{
    Start(100);
    WriteDecodedByte(kFinalFlush);
    EXPECT_EQ(gLoad.PixPos, 0u);
    WriteDecodedByte(9);
    WriteDecodedByte(kFinalFlush);
    EXPECT_EQ(gLoad.PixPos, 1u);
    EXPECT_EQ(gLoad.PixBuf[0], 9);
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(gLoad.PixBuf[i], 0);
}

}  // namespace
