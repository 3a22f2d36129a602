#pragma once
// The encoders' output: a list of text lines kept in one buffer, each line followed by LF, so
// that a large attachment costs one block (on huge pages once it is large) instead of an
// allocation per line. An encoder that knows its output's size from its input's reserves the
// block once, exactly. Lines are read as string views into it, valid until the list changes.
//
// Where each line ends costs nothing for a run of lines of one length at the front (all but the
// last of a base64 or uuencode attachment): their places follow from their index. Only the
// lines after that run keep their end offsets. No Qt here.

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class TMailLines {
public:
    TMailLines() = default;
    TMailLines(std::initializer_list<std::string_view> lines)
    {
        for (std::string_view line : lines)
            push_back(line);
    }
    ~TMailLines();
    TMailLines(const TMailLines& other);
    TMailLines& operator=(const TMailLines& other);
    TMailLines(TMailLines&& other) noexcept;
    TMailLines& operator=(TMailLines&& other) noexcept;

    std::size_t size() const { return uniformCount_ + ends_.size(); }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const
    {
        if (index < uniformCount_)
            return std::string_view(data_ + index * (uniformLength_ + 1), uniformLength_);
        index -= uniformCount_;
        const std::size_t start = index == 0 ? uniformCount_ * (uniformLength_ + 1) : ends_[index - 1] + 1;
        return std::string_view(data_ + start, ends_[index] - start);
    }
    std::string_view back() const { return (*this)[size() - 1]; }

    void push_back(std::string_view line)
    {
        char* out = BeginLine(line.size());
        if (!line.empty())
            std::memcpy(out, line.data(), line.size());
        CommitLine(line.size());
    }
    // Room for a line of at most capacity bytes: fill it, then CommitLine with its length.
    char* BeginLine(std::size_t capacity)
    {
        if (capacity_ - size_ < capacity + 1)
            Grow(size_ + capacity + 1);
        return data_ + size_;
    }
    void CommitLine(std::size_t length)
    {
        if (ends_.empty() && (uniformCount_ == 0 || length == uniformLength_)) {
            uniformLength_ = length;
            ++uniformCount_;
        } else {
            ends_.push_back(size_ + length);
        }
        size_ += length;
        data_[size_++] = '\n';
    }
    void pop_back()
    {
        if (!ends_.empty())
            ends_.pop_back();
        else
            --uniformCount_;
        size_ = !ends_.empty() ? ends_.back() + 1 : uniformCount_ * (uniformLength_ + 1);
    }
    void clear()
    {
        size_ = 0;
        uniformCount_ = 0;
        uniformLength_ = 0;
        ends_.clear();
    }
    void Append(const TMailLines& other)
    {
        for (std::size_t i = 0; i < other.size(); ++i)
            push_back(other[i]);
    }
    // Room for bytes in all (the lines with their LFs), in one block of exactly that size when
    // the list has less; lines: how many lines past a run of one length to expect.
    void Reserve(std::size_t bytes, std::size_t lines = 0)
    {
        if (bytes > capacity_)
            Resize(bytes);
        ends_.reserve(lines);
    }
    // All lines, each followed by LF.
    std::string_view Text() const { return {data_, size_}; }
    // The bytes the block holds, and how many blocks this list has taken so far.
    std::size_t Capacity() const { return capacity_; }
    std::size_t BlocksTaken() const { return blocksTaken_; }

    class TIterator {
    public:
        TIterator(const TMailLines* lines, std::size_t index) : lines_(lines), index_(index) {}
        std::string_view operator*() const { return (*lines_)[index_]; }
        TIterator& operator++()
        {
            ++index_;
            return *this;
        }
        bool operator!=(const TIterator& other) const { return index_ != other.index_; }
        bool operator==(const TIterator& other) const { return index_ == other.index_; }

    private:
        const TMailLines* lines_;
        std::size_t index_;
    };
    TIterator begin() const { return {this, 0}; }
    TIterator end() const { return {this, size()}; }

    friend bool operator==(const TMailLines& a, const TMailLines& b)
    {
        if (a.size() != b.size() || a.Text() != b.Text())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].size() != b[i].size())
                return false;
        return true;
    }

private:
    // At least capacity bytes, keeping what is there: doubling, so that lines added one by one
    // cost copies of about the list's final size.
    void Grow(std::size_t capacity);
    // A block of exactly capacity bytes, keeping what is there.
    void Resize(std::size_t capacity);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t blocksTaken_ = 0;
    std::size_t uniformLength_ = 0;  // the lines of the run at the front
    std::size_t uniformCount_ = 0;
    std::vector<std::size_t> ends_;  // the offset of the LF of each line after that run
};

// For test failure messages.
inline void PrintTo(const TMailLines& lines, std::ostream* out)
{
    *out << "{";
    for (std::size_t i = 0; i < lines.size(); ++i)
        *out << (i == 0 ? "\"" : ", \"") << lines[i] << "\"";
    *out << "}";
}
