#pragma once
// A run of bytes of a known size that a reader takes piece by piece at positions it names: an
// open file, or in tests a stand-in that shrinks or fails. Readers that page through a file or
// read it in chunks take one of these, so that a failing read reaches them as it would from
// the disk. No Qt here.

#include <cstddef>
#include <cstdint>
#include <functional>

class TReadOnlyFile;

// Reads count bytes at offset into buffer: the bytes read (fewer at the end, 0 past it), or -1
// with the system's error number in osError.
using TByteReader = std::function<std::int64_t(std::int64_t offset, void* buffer, std::size_t count, int& osError)>;

struct TByteSource {
    std::int64_t size = 0;  // as it was when the source was opened; the reads may find less
    TByteReader read;
};

// One positioned read of the file per call.
TByteReader FileByteReader(TReadOnlyFile& file);
// The file as a source, with its size now.
TByteSource FileByteSource(TReadOnlyFile& file);
