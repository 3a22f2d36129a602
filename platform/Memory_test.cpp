/*
 * Checks zeroed, writable, aligned blocks on both the heap and the mapped path, and the sizes that
 * must fail.
 */
#include "Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(Memory, BlocksOfEverySizeAreZeroWritableAndAligned)
{
    // Without AddressSanitizer, 2^20 - 1 is the last size from the heap and 2^20 the first one
    // mapped; 36 MB and 17 bytes rounds up to 38 MB.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, (std::size_t{1} << 20) - 1,
                                   std::size_t{1} << 20, (std::size_t{36} << 20) + 17}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<std::uint8_t*>(AllocZeroedBlock(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        if (size > 0) {
            for (const std::size_t at : {std::size_t{0}, size / 2, size - 1})
                EXPECT_EQ(block[at], 0) << at;
            std::memset(block, 0xA5, size);
            EXPECT_EQ(block[size - 1], 0xA5);
        }
        FreeZeroedBlock(block, size);
    }
}

TEST(Memory, ReusedSizesComeBackZeroed)
{
    const std::size_t size = std::size_t{8} << 20;
    for (int round = 0; round < 3; ++round) {
        auto* block = static_cast<std::uint8_t*>(AllocZeroedBlock(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[size / 3], 0);
        EXPECT_EQ(block[size - 1], 0);
        // Leaves the block dirty, so that stale memory handed out again would fail the next
        // round's zero checks.
        std::memset(block, 0xFF, size);
        FreeZeroedBlock(block, size);
    }
}

TEST(Memory, ImpossibleSizesFailAndNullIsIgnored)
{
    // Both sizes lie within 2 MB of SIZE_MAX, where rounding up to a huge page would overflow.
    EXPECT_EQ(AllocZeroedBlock(SIZE_MAX), nullptr);
    EXPECT_EQ(AllocZeroedBlock(SIZE_MAX - 4096), nullptr);
    FreeZeroedBlock(nullptr, 0);
    FreeZeroedBlock(nullptr, std::size_t{64} << 20);
}
