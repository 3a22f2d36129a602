#pragma once
// The file viewer's cache of 4096-byte pages. A slot never exposes bytes past its BytesRead,
// and every buffer is made once (at construction or when the slot count changes), never per
// read. No Qt here: the fuzz target drives this directly.

#include "ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TPageNumber = std::uint16_t;

constexpr int kViewerPageSize = 4096;
// 65535 marks an empty slot, so pages 0 to 65534 are addressable.
constexpr TPageNumber kEmptyPage = 65535;
constexpr std::int64_t kViewerMaxFileSize = std::int64_t{65535} * kViewerPageSize;
constexpr int kMinPageSlots = 2;
constexpr int kMaxPageSlots = 512;
constexpr int kDefaultPageSlots = 16;

struct TViewerPageRec {
    TPageNumber PageNumber = kEmptyPage;
    std::int32_t BytesRead = 0;
    std::uint16_t UseStamp = 0;
    std::unique_ptr<std::uint8_t[]> Buffer;
};

class TPageCache {
public:
    explicit TPageCache(int slotCount = kDefaultPageSlots);

    void SetReader(TByteReader reader) { reader_ = std::move(reader); }

    int SlotCount() const { return static_cast<int>(slots_.size()); }
    // Brings value into 2..512. When slots are dropped and one of them holds keepPage, that
    // record moves into slot 0 (trading buffers with it) so the page stays cached. On
    // std::bad_alloc the cache keeps its old slots.
    void SetSlotCount(int value, TPageNumber keepPage);

    // Every slot empty and the use counter at 0, as after opening a file. Buffers stay.
    void Clear();

    // The slot holding page, reading it when no slot does. Returns the slot index, or -1 after
    // a failed read (osError set; the slot used for it is left empty).
    int Lookup(TPageNumber page, int& osError);

    const TViewerPageRec& Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }
    std::uint16_t UseCounter() const { return useCounter_; }

    // Reads issued since construction; the tests count them.
    std::uint64_t ReadCount() const { return readCount_; }

private:
    std::vector<TViewerPageRec> slots_;
    std::uint16_t useCounter_ = 0;
    std::uint64_t readCount_ = 0;
    TByteReader reader_;
};
