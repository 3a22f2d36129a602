#pragma once
// A file in memory for the tests and fuzz targets of readers that take a byte source
// (ByteSource.h). Its visible size can be lowered, as when another program shortens the file;
// reads can fail from the Nth one on, or once a number of bytes has been handed out; and it
// keeps count of what was asked of it.

#include "ByteSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

struct TMemoryByteSource {
    std::vector<std::uint8_t> bytes;
    std::size_t visible = 0;
    int failFromRead = -1;             // the index of the first read that fails; -1 never
    std::int64_t failAfterBytes = -1;  // reads fail once this many bytes were handed out
    int failError = 5;
    int reads = 0;
    std::int64_t delivered = 0;
    std::int64_t furthestEnd = 0;  // the largest offset + count asked for
    bool askedNegative = false;    // whether a read named a position before the start

    TMemoryByteSource() = default;
    explicit TMemoryByteSource(std::vector<std::uint8_t> data) : bytes(std::move(data)), visible(bytes.size()) {}

    TByteReader Reader()
    {
        return [this](std::int64_t offset, void* buffer, std::size_t count, int& osError) -> std::int64_t {
            const int index = reads++;
            furthestEnd = std::max(furthestEnd, offset + static_cast<std::int64_t>(count));
            askedNegative = askedNegative || offset < 0;
            if ((failFromRead >= 0 && index >= failFromRead) || (failAfterBytes >= 0 && delivered >= failAfterBytes)) {
                osError = failError;
                return -1;
            }
            if (offset < 0 || static_cast<std::uint64_t>(offset) >= visible)
                return 0;
            std::size_t got = std::min(count, visible - static_cast<std::size_t>(offset));
            if (failAfterBytes >= 0)
                got = std::min<std::size_t>(got, static_cast<std::size_t>(failAfterBytes - delivered));
            std::memcpy(buffer, bytes.data() + offset, got);
            delivered += static_cast<std::int64_t>(got);
            return static_cast<std::int64_t>(got);
        };
    }
    TByteSource Source() { return {static_cast<std::int64_t>(visible), Reader()}; }
};
