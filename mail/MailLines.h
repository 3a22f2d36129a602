#pragma once
// The encoders' output: a list of text lines kept in one buffer, each line followed by LF, so
// that a large attachment costs one growing block (on huge pages once it is large) instead of
// an allocation per line. Lines are read as string views into it, valid until the list
// changes. No Qt here.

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

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : ends_[index - 1] + 1;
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
        size_ += length;
        ends_.push_back(size_);
        data_[size_++] = '\n';
    }
    void pop_back()
    {
        ends_.pop_back();
        size_ = ends_.empty() ? 0 : ends_.back() + 1;
    }
    void clear()
    {
        size_ = 0;
        ends_.clear();
    }
    void Append(const TMailLines& other)
    {
        for (std::size_t i = 0; i < other.size(); ++i)
            push_back(other[i]);
    }
    void Reserve(std::size_t bytes, std::size_t lines)
    {
        if (bytes > capacity_)
            Grow(bytes);
        ends_.reserve(lines);
    }
    // All lines, each followed by LF.
    std::string_view Text() const { return {data_, size_}; }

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
        return a.ends_ == b.ends_ && a.Text() == b.Text();
    }

private:
    // At least capacity bytes, keeping what is there.
    void Grow(std::size_t capacity);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::size_t> ends_;  // the offset of each line's LF
};

// For test failure messages.
inline void PrintTo(const TMailLines& lines, std::ostream* out)
{
    *out << "{";
    for (std::size_t i = 0; i < lines.size(); ++i)
        *out << (i == 0 ? "\"" : ", \"") << lines[i] << "\"";
    *out << "}";
}
