#include "Memory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// From here up the system's own mapping pays: each small page costs a fault (microseconds on a
// virtual machine), and a megabyte is 256 of them. Below it the rounding to a whole huge page
// would waste too large a share, and the heap serves small blocks from pages it already has.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

// Under AddressSanitizer every block stays on the heap, where overruns are caught exactly.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif
#else
constexpr bool kHeapOnly = false;
#endif

bool IsMapped(std::size_t size)
{
    return !kHeapOnly && size >= kMappedFrom;
}

// Whole huge pages, so the tail of the block is as cheap as the rest; 0 when it cannot round.
std::size_t MappedLength(std::size_t size)
{
    if (size > SIZE_MAX - kHugePage)
        return 0;
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocZeroedBlock(std::size_t size)
{
    if (!IsMapped(size))
        return std::calloc(1, size == 0 ? 1 : size);
    const std::size_t length = MappedLength(size);
    if (length == 0 || length > SIZE_MAX - kHugePage)
        return nullptr;
    // One huge page more than needed, so that an aligned run of the length lies inside; the
    // ends outside it go back at once.
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = kHugePage - (aligned - start);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Only a hint: without transparent huge pages the block is simply made of small pages.
    (void)madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void FreeZeroedBlock(void* block, std::size_t size)
{
    if (!block)
        return;
    if (!IsMapped(size)) {
        std::free(block);
        return;
    }
    munmap(block, MappedLength(size));
}
