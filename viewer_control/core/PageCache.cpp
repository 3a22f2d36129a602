#include "PageCache.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<std::uint8_t[]> NewPageBuffer()
{
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kViewerPageSize]());
}

}  // namespace

TPageCache::TPageCache(int slotCount)
{
    const int n = std::clamp(slotCount, kMinPageSlots, kMaxPageSlots);
    slots_.resize(static_cast<std::size_t>(n));
    for (auto& slot : slots_)
        slot.Buffer = NewPageBuffer();
}

void TPageCache::SetSlotCount(int value, TPageNumber keepPage)
{
    const auto n = static_cast<std::size_t>(std::clamp(value, kMinPageSlots, kMaxPageSlots));
    if (n == slots_.size())
        return;
    if (n > slots_.size()) {
        // Build the new slots aside first, so running out of memory leaves the cache as it was.
        std::vector<TViewerPageRec> grown;
        grown.reserve(n);
        std::vector<TViewerPageRec> added(n - slots_.size());
        for (auto& slot : added)
            slot.Buffer = NewPageBuffer();
        for (auto& slot : slots_)
            grown.push_back(std::move(slot));
        for (auto& slot : added)
            grown.push_back(std::move(slot));
        slots_ = std::move(grown);
        return;
    }
    // The page last looked up may sit in a slot about to go; slot 0 takes it over so that
    // the view goes on without a read.
    for (std::size_t i = n; i < slots_.size(); ++i) {
        if (slots_[i].PageNumber == keepPage && keepPage != kEmptyPage) {
            std::swap(slots_[0], slots_[i]);
            break;
        }
    }
    slots_.resize(n);
}

void TPageCache::Clear()
{
    for (auto& slot : slots_) {
        slot.PageNumber = kEmptyPage;
        slot.BytesRead = 0;
        slot.UseStamp = 0;
    }
    useCounter_ = 0;
}

int TPageCache::Lookup(TPageNumber page, int& osError)
{
    int found = -1;
    int oldest = 0;
    for (int i = 0; i < SlotCount(); ++i) {
        const auto& slot = slots_[static_cast<std::size_t>(i)];
        if (slot.PageNumber == page) {
            found = i;
            break;
        }
        // A later slot replaces the remembered one only with a strictly lower stamp.
        if (slot.UseStamp < slots_[static_cast<std::size_t>(oldest)].UseStamp)
            oldest = i;
    }
    if (found < 0) {
        auto& slot = slots_[static_cast<std::size_t>(oldest)];
        // Until the read succeeds the slot holds no page, so its zeroed buffer is never
        // taken for one.
        slot.PageNumber = kEmptyPage;
        slot.BytesRead = 0;
        ++readCount_;
        int error = 0;
        const std::int64_t got =
            reader_ ? reader_(std::int64_t{page} * kViewerPageSize, slot.Buffer.get(), kViewerPageSize, error) : 0;
        if (got < 0) {
            osError = error;
            return -1;
        }
        slot.BytesRead = static_cast<std::int32_t>(std::min<std::int64_t>(got, kViewerPageSize));
        // The bytes after a short read are zeros, as if the buffer had been cleared first
        // (clearing only the tail spares a pass over every full page).
        std::memset(slot.Buffer.get() + slot.BytesRead, 0, static_cast<std::size_t>(kViewerPageSize - slot.BytesRead));
        found = oldest;
    }
    ++useCounter_;
    if (useCounter_ == 65535) {
        useCounter_ = 1;
        for (auto& slot : slots_)
            slot.UseStamp = 0;
    }
    auto& slot = slots_[static_cast<std::size_t>(found)];
    slot.PageNumber = page;
    slot.UseStamp = useCounter_;
    return found;
}
