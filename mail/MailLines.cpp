#include "MailLines.h"

#include "Memory.h"

#include <algorithm>
#include <new>
#include <utility>

TMailLines::~TMailLines()
{
    FreeZeroedBlock(data_, capacity_);
}

TMailLines::TMailLines(const TMailLines& other)
    : uniformLength_(other.uniformLength_), uniformCount_(other.uniformCount_), tailCount_(other.tailCount_),
      marks_(other.marks_)
{
    if (other.size_ > 0) {
        Resize(other.size_);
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
      capacity_(std::exchange(other.capacity_, 0)), blocksTaken_(std::exchange(other.blocksTaken_, 0)),
      uniformLength_(std::exchange(other.uniformLength_, 0)), uniformCount_(std::exchange(other.uniformCount_, 0)),
      tailCount_(std::exchange(other.tailCount_, 0)), marks_(std::move(other.marks_))
{
    other.marks_.clear();
}

TMailLines& TMailLines::operator=(TMailLines&& other) noexcept
{
    if (this != &other) {
        FreeZeroedBlock(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        blocksTaken_ = std::exchange(other.blocksTaken_, 0);
        uniformLength_ = std::exchange(other.uniformLength_, 0);
        uniformCount_ = std::exchange(other.uniformCount_, 0);
        tailCount_ = std::exchange(other.tailCount_, 0);
        marks_ = std::move(other.marks_);
        other.marks_.clear();
    }
    return *this;
}

void TMailLines::Grow(std::size_t capacity)
{
    Resize(std::max({capacity, capacity_ * 2, std::size_t{4096}}));
}

void TMailLines::Resize(std::size_t capacity)
{
    auto* block = static_cast<char*>(AllocZeroedBlock(capacity));
    if (block == nullptr)
        throw std::bad_alloc();
    if (size_ > 0)
        std::memcpy(block, data_, size_);
    FreeZeroedBlock(data_, capacity_);
    data_ = block;
    capacity_ = capacity;
    ++blocksTaken_;
}
