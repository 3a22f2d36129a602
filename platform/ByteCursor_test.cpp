/*
 * Checks the cursor over one nine-byte array: numbers are put together low byte first, a read that
 * does not fit changes neither its output nor the position, and the end is a valid place to stand.
 * Each test builds its own cursors over the constant bytes, so no position carries over from one
 * test to the next.
 */
#include "ByteCursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// One byte more than the widest read, so ReadU64 fits at positions 0 and 1 only. The last byte has
// its top bit set, which makes a signed read that ends there negative.
constexpr std::array<std::uint8_t, 9> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF};

TEST(TByteCursor, ReadsLittleEndianAndMovesOn)
{
    TByteCursor c(kBytes);
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    ASSERT_TRUE(c.ReadU8(u8));
    ASSERT_TRUE(c.ReadU16(u16));
    ASSERT_TRUE(c.ReadU32(u32));
    EXPECT_EQ(u8, 0x01);
    EXPECT_EQ(u16, 0x0302);
    EXPECT_EQ(u32, 0x07060504u);
    EXPECT_EQ(c.Position(), 7u);
    EXPECT_EQ(c.Remaining(), 2u);

    TByteCursor s(kBytes);
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::uint64_t u64 = 0;
    ASSERT_TRUE(s.Seek(7));
    ASSERT_TRUE(s.ReadI16(i16));
    // Bytes 7 and 8 are 08 FF, which is -248 when signed.
    EXPECT_EQ(i16, static_cast<std::int16_t>(0xFF08));
    ASSERT_TRUE(s.Seek(6));
    EXPECT_FALSE(s.ReadI32(i32));
    ASSERT_TRUE(s.Seek(0));
    ASSERT_TRUE(s.ReadU64(u64));
    EXPECT_EQ(u64, 0x0807060504030201u);
    ASSERT_TRUE(s.Seek(5));
    ASSERT_TRUE(s.ReadI32(i32));
    EXPECT_EQ(i32, static_cast<std::int32_t>(0xFF080706));
    EXPECT_TRUE(s.AtEnd());
}

// A read that does not fit fails, leaves its output alone and keeps the position, at every
// position of the data and for every width.
TEST(TByteCursor, AShortReadTakesNothing)
{
    for (std::size_t start = 0; start <= kBytes.size(); ++start) {
        SCOPED_TRACE(start);
        const std::size_t left = kBytes.size() - start;
        TByteCursor c(kBytes);
        ASSERT_TRUE(c.Seek(start));
        std::uint8_t u8 = 0xAA;
        std::uint16_t u16 = 0xAAAA;
        std::uint32_t u32 = 0xAAAAAAAA;
        std::uint64_t u64 = 0xAAAAAAAAAAAAAAAA;
        std::span<const std::uint8_t> bytes;
        if (left < 8) {
            EXPECT_FALSE(c.ReadU64(u64));
            EXPECT_EQ(u64, 0xAAAAAAAAAAAAAAAAu);
        }
        if (left < 4) {
            EXPECT_FALSE(c.ReadU32(u32));
            EXPECT_EQ(u32, 0xAAAAAAAAu);
        }
        if (left < 2) {
            EXPECT_FALSE(c.ReadU16(u16));
            EXPECT_EQ(u16, 0xAAAA);
        }
        if (left < 1) {
            EXPECT_FALSE(c.ReadU8(u8));
            EXPECT_EQ(u8, 0xAA);
        }
        // One byte too many must fail even at the end, where left is 0 and the request is 1.
        EXPECT_FALSE(c.ReadBytes(left + 1, bytes));
        EXPECT_FALSE(c.Skip(left + 1));
        EXPECT_EQ(c.Position(), start);
        EXPECT_TRUE(c.ReadBytes(left, bytes));
        EXPECT_EQ(bytes.size(), left);
        EXPECT_TRUE(c.AtEnd());
    }
}

TEST(TByteCursor, SeekStopsAtTheEndAndRestIsWhatIsLeft)
{
    TByteCursor c(kBytes);
    EXPECT_TRUE(c.Seek(kBytes.size()));
    EXPECT_TRUE(c.Rest().empty());
    EXPECT_FALSE(c.Seek(kBytes.size() + 1));
    EXPECT_EQ(c.Position(), kBytes.size());
    ASSERT_TRUE(c.Seek(6));
    ASSERT_EQ(c.Rest().size(), 3u);
    EXPECT_EQ(c.Rest()[0], 0x07);

    TByteCursor empty;
    std::uint8_t u8 = 0;
    EXPECT_FALSE(empty.ReadU8(u8));
    EXPECT_TRUE(empty.AtEnd());
    // Skipping nothing needs nothing, so it succeeds even with no data.
    EXPECT_TRUE(empty.Skip(0));
}

}  // namespace
