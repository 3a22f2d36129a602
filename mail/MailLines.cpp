/*
 * Manages the one buffer behind the line list: copying, moving, growing and releasing it. Each
 * list owns its block alone, and the block is freed with its capacity, so data_ and capacity_ must
 * change together. Line ends are offsets, so they stay right when the text moves to another block.
 */
#include "MailLines.h"

#include "Memory.h"

#include <algorithm>
#include <new>
#include <utility>

TMailLines::~TMailLines()
{
    FreeZeroedBlock(data_, capacity_);
}

TMailLines::TMailLines(const TMailLines& other) : ends_(other.ends_)
{
    if (other.size_ > 0) {
        Grow(other.size_);
        std::memcpy(data_, other.data_, other.size_);
        size_ = other.size_;
    }
}

TMailLines& TMailLines::operator=(const TMailLines& other)
{
    if (this != &other) {
        // The copy is built first, so a failed allocation leaves this list as it was.
        TMailLines copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TMailLines::TMailLines(TMailLines&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), ends_(std::move(other.ends_))
{
    // The standard does not promise that a moved-from vector is empty, so clearing keeps size() in
    // step with the null buffer.
    other.ends_.clear();
}

TMailLines& TMailLines::operator=(TMailLines&& other) noexcept
{
    if (this != &other) {
        FreeZeroedBlock(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        ends_ = std::move(other.ends_);
        other.ends_.clear();
    }
    return *this;
}

void TMailLines::Grow(std::size_t capacity)
{
    // Doubling keeps the copies of a growing list to about its final size.
    const std::size_t next = std::max({capacity, capacity_ * 2, std::size_t{4096}});
    auto* block = static_cast<char*>(AllocZeroedBlock(next));
    if (block == nullptr)
        throw std::bad_alloc();
    if (size_ > 0)
        std::memcpy(block, data_, size_);
    FreeZeroedBlock(data_, capacity_);
    data_ = block;
    capacity_ = next;
}
