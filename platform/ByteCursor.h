#pragma once
// The one bounded cursor every reader of outside bytes reads through. It walks a span it does
// not own; every read either takes all it needs and moves on, or fails, reads nothing and stays
// where it was. Numbers are little-endian, as in every format the program reads. No Qt here.
//
// A reader checks each read's result: a short file is an error to report, never a field of
// silent zeros.

#include <cstddef>
#include <cstdint>
#include <span>

class TByteCursor {
public:
    TByteCursor() = default;
    explicit TByteCursor(std::span<const std::uint8_t> data) : data_(data) {}
    TByteCursor(const std::uint8_t* data, std::size_t size) : data_(data, size) {}

    bool ReadU8(std::uint8_t& value)
    {
        if (Remaining() < 1)
            return false;
        value = data_[pos_++];
        return true;
    }
    bool ReadU16(std::uint16_t& value)
    {
        if (Remaining() < 2)
            return false;
        value = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool ReadI16(std::int16_t& value)
    {
        std::uint16_t u;
        if (!ReadU16(u))
            return false;
        value = static_cast<std::int16_t>(u);
        return true;
    }
    bool ReadU32(std::uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
                (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
                (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool ReadI32(std::int32_t& value)
    {
        std::uint32_t u;
        if (!ReadU32(u))
            return false;
        value = static_cast<std::int32_t>(u);
        return true;
    }
    bool ReadU64(std::uint64_t& value)
    {
        if (Remaining() < 8)
            return false;
        std::uint32_t low = 0, high = 0;  // set anyway: the compiler cannot see that both reads succeed
        ReadU32(low);
        ReadU32(high);
        value = static_cast<std::uint64_t>(low) | (static_cast<std::uint64_t>(high) << 32);
        return true;
    }
    // The next count bytes in place.
    bool ReadBytes(std::size_t count, std::span<const std::uint8_t>& bytes)
    {
        if (Remaining() < count)
            return false;
        bytes = data_.subspan(pos_, count);
        pos_ += count;
        return true;
    }
    bool Skip(std::size_t count)
    {
        if (Remaining() < count)
            return false;
        pos_ += count;
        return true;
    }
    // To an absolute position; the end itself is a position, past it is not.
    bool Seek(std::size_t position)
    {
        if (position > data_.size())
            return false;
        pos_ = position;
        return true;
    }

    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    std::span<const std::uint8_t> Rest() const { return data_.subspan(pos_); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};
