/*
 * Drives TPageCache with readers made in memory, so slot choice, use stamps and read counts can be
 * checked exactly. TCountingFile supplies recognisable pages and logs the offset of each read;
 * Look performs a lookup and SlotOf finds a page without one, leaving the stamps alone. Other
 * tests use their own readers to imitate a failed or a short read. Expected slot numbers depend on
 * the order of the earlier lookups, so adding or moving a lookup changes the results after it.
 */
#include "PageCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pages of a file of pageCount full pages whose bytes are their page number; records reads.
struct TCountingFile {
    int pageCount = 100;
    std::vector<std::int64_t> reads;
    TByteReader Reader()
    {
        // The reader captures this, so the file object must outlive the lookups of the cache that
        // uses it; the tests declare it before the cache.
        return [this](std::int64_t offset, void* buffer, std::size_t count, int&) -> std::int64_t {
            reads.push_back(offset);
            if (offset >= std::int64_t{pageCount} * kViewerPageSize)
                return 0;
            std::memset(buffer, static_cast<int>(offset / kViewerPageSize), count);
            return static_cast<std::int64_t>(count);
        };
    }
};

int SlotOf(const TPageCache& cache, TPageNumber page)
{
    for (int i = 0; i < cache.SlotCount(); ++i)
        if (cache.Slot(i).PageNumber == page)
            return i;
    return -1;
}

// Drops the error code; a failed read still shows as -1.
int Look(TPageCache& cache, TPageNumber page)
{
    int error = 0;
    return cache.Lookup(page, error);
}

TEST(PageCache, EmptySlotsFillFirstThenTheLeastRecentlyLookedUpGoes)
{
    TCountingFile file;
    TPageCache cache(2);
    cache.SetReader(file.Reader());
    // The stamps run as follows: pages 0 and 1 get 1 and 2, the hit raises page 0 to 3, so page 2
    // replaces stamp 2 in slot 1 and takes 4. Page 1 then replaces stamp 3 in slot 0.
    EXPECT_EQ(Look(cache, 0), 0);
    EXPECT_EQ(Look(cache, 1), 1);
    EXPECT_EQ(Look(cache, 0), 0);  // a hit refreshes page 0's stamp
    EXPECT_EQ(Look(cache, 2), 1);  // so page 1 goes
    EXPECT_EQ(SlotOf(cache, 0), 0);
    EXPECT_EQ(SlotOf(cache, 1), -1);
    EXPECT_EQ(Look(cache, 1), 0);  // now page 0 is the oldest
    EXPECT_EQ(file.reads, (std::vector<std::int64_t>{0, 4096, 8192, 4096}));
    EXPECT_EQ(cache.ReadCount(), 4u);
    EXPECT_EQ(cache.Slot(0).BytesRead, 4096);
    EXPECT_EQ(cache.Slot(0).Buffer[0], 1);
}

TEST(PageCache, UseCounterWrapsToOne)
{
    TCountingFile file;
    TPageCache cache(4);
    cache.SetReader(file.Reader());
    Look(cache, 0);
    Look(cache, 1);
    Look(cache, 2);
    Look(cache, 3);
    // Lookups 5 to 65534 all hit page 3.
    for (int i = 5; i < 65535; ++i)
        Look(cache, 3);
    // Four lookups before the loop and 65530 in it make 65534, one short of the value at which the
    // counter starts over.
    EXPECT_EQ(cache.UseCounter(), 65534);
    // The 65,535th lookup: the counter becomes 1, every other stamp 0.
    Look(cache, 2);
    EXPECT_EQ(cache.UseCounter(), 1);
    EXPECT_EQ(cache.Slot(2).UseStamp, 1);
    EXPECT_EQ(cache.Slot(0).UseStamp, 0);
    EXPECT_EQ(cache.Slot(3).UseStamp, 0);
    // The next replacement takes the lowest-numbered slot other than page 2's.
    EXPECT_EQ(Look(cache, 9), 0);
    EXPECT_EQ(cache.ReadCount(), 5u);
}

TEST(PageCache, ShrinkingKeepsTheCurrentPageInSlotZero)
{
    TCountingFile file;
    TPageCache cache(16);
    cache.SetReader(file.Reader());
    for (TPageNumber p = 0; p < 10; ++p)
        Look(cache, p);
    ASSERT_EQ(SlotOf(cache, 9), 9);
    // Swapping records moves the owning pointer, not the bytes, so the same address must turn up
    // in slot 0 later.
    const std::uint8_t* buffer = cache.Slot(9).Buffer.get();
    cache.SetSlotCount(2, 9);
    EXPECT_EQ(cache.SlotCount(), 2);
    EXPECT_EQ(cache.Slot(0).PageNumber, 9);
    EXPECT_EQ(cache.Slot(0).Buffer.get(), buffer);
    // Page 0 went to slot 9 in the swap and was dropped with it, while slot 1 was not touched.
    EXPECT_EQ(cache.Slot(1).PageNumber, 1);
    const auto reads = cache.ReadCount();
    EXPECT_EQ(Look(cache, 9), 0);
    EXPECT_EQ(cache.ReadCount(), reads);
}

TEST(PageCache, GrowingAddsEmptySlotsAndKeepsPages)
{
    TCountingFile file;
    TPageCache cache(2);
    cache.SetReader(file.Reader());
    Look(cache, 5);
    Look(cache, 6);
    cache.SetSlotCount(1000, 6);
    // 1000 is brought down to the upper limit, and -3 further on is raised to the lower one.
    EXPECT_EQ(cache.SlotCount(), 512);
    EXPECT_EQ(SlotOf(cache, 5), 0);
    EXPECT_EQ(SlotOf(cache, 6), 1);
    EXPECT_EQ(cache.Slot(2).PageNumber, kEmptyPage);
    EXPECT_EQ(Look(cache, 7), 2);  // new slots have stamp 0 and fill first
    cache.SetSlotCount(-3, 7);
    EXPECT_EQ(cache.SlotCount(), 2);
    // Page 7 sat in slot 2, which is dropped, so it trades places with page 5 in slot 0.
    EXPECT_EQ(cache.Slot(0).PageNumber, 7);
}

TEST(PageCache, FailedReadLeavesTheSlotEmpty)
{
    int calls = 0;
    TPageCache cache(2);
    // The second call fails and the others report 100 bytes, so page 0 loads, page 1 fails once
    // and then loads.
    cache.SetReader([&](std::int64_t, void* buffer, std::size_t, int& osError) -> std::int64_t {
        std::memset(buffer, 0x55, 10);  // whatever a failing read left behind
        if (++calls == 2) {
            osError = 5;
            return -1;
        }
        return 100;
    });
    int error = 0;
    EXPECT_EQ(cache.Lookup(0, error), 0);
    EXPECT_EQ(cache.Slot(0).BytesRead, 100);
    EXPECT_EQ(cache.Lookup(1, error), -1);
    EXPECT_EQ(error, 5);
    EXPECT_EQ(cache.Slot(1).PageNumber, kEmptyPage);
    EXPECT_EQ(cache.Slot(1).BytesRead, 0);
    // A failed lookup returns before a stamp is given, so slot 1 still has stamp 0 against 1 in
    // slot 0 and is chosen again. The failed attempt counts as a read, hence 3.
    EXPECT_EQ(cache.Lookup(1, error), 1);  // tried again at the next access
    EXPECT_EQ(cache.ReadCount(), 3u);
}

TEST(PageCache, ShortReadLeavesZerosAfterBytesRead)
{
    TPageCache cache(2);
    cache.SetReader([](std::int64_t, void* buffer, std::size_t count, int&) -> std::int64_t {
        std::memset(buffer, 0x77, count);  // a reader that scribbles past what it reports
        return 100;
    });
    int error = 0;
    const int slot = cache.Lookup(3, error);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(cache.Slot(slot).BytesRead, 100);
    EXPECT_EQ(cache.Slot(slot).Buffer[99], 0x77);
    // Lookup clears the tail by the reported count, so the 0x77 bytes written from 100 on must be
    // gone.
    for (int i = 100; i < kViewerPageSize; ++i)
        ASSERT_EQ(cache.Slot(slot).Buffer[static_cast<std::size_t>(i)], 0) << i;
}

TEST(PageCache, ClearEmptiesEverySlot)
{
    TCountingFile file;
    TPageCache cache(3);
    cache.SetReader(file.Reader());
    Look(cache, 0);
    Look(cache, 1);
    cache.Clear();
    EXPECT_EQ(cache.UseCounter(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.Slot(i).PageNumber, kEmptyPage);
        EXPECT_EQ(cache.Slot(i).BytesRead, 0);
        EXPECT_EQ(cache.Slot(i).UseStamp, 0);
    }
    // Page 1 was in slot 1 before; with all stamps equal at 0 the first slot wins, so it now lands
    // in slot 0.
    EXPECT_EQ(Look(cache, 1), 0);
}

}  // namespace
