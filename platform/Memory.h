#pragma once
// Zero-filled blocks for whole pictures. A block of a megabyte or more comes straight from the
// system, on huge pages where the system offers them, so that a 36 MB bitmap costs a few dozen
// page faults instead of nine thousand and returning it is one unmap; a smaller one comes from
// the heap. The memory is zero because fresh pages are, so nothing clears it twice.
// No Qt here: the format readers use this.

#include <cstddef>

// A block of at least size bytes, all zero, aligned as malloc aligns; nullptr when there is no
// memory for it (or size is too large to round).
void* AllocZeroedBlock(std::size_t size);
// Releases a block of AllocZeroedBlock; size must be the one it was given. nullptr is ignored.
void FreeZeroedBlock(void* block, std::size_t size);
