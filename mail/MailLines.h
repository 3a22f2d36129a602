#pragma once
// The encoders' output: a list of text lines kept in one buffer, each line followed by LF, so
// that a large attachment costs one block (on huge pages once it is large) instead of an
// allocation per line. An encoder that knows its output's size from its input's reserves the
// block once, exactly. Lines are read as string views into it, valid until the list changes.
// A line holds no LF: the LF after it is where it ends.
//
// So the list keeps almost nothing besides the block: a run of lines of one length at the front
// (all but the last of a base64 or uuencode attachment) is found from the index alone, and of
// the lines after it only where every 64th begins, the lines between found by their LFs. Going
// through the lines in order costs a scan of each once; a line by its index, at most a scan of
// the 63 before it. No Qt here.

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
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

    std::size_t size() const { return uniformCount_ + tailCount_; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const
    {
        if (index < uniformCount_)
            return std::string_view(data_ + index * (uniformLength_ + 1), uniformLength_);
        index -= uniformCount_;
        std::size_t start = marks_[index / kMarkEvery];
        for (std::size_t skip = index % kMarkEvery; skip > 0; --skip)
            start = LineEnd(start) + 1;
        return std::string_view(data_ + start, LineEnd(start) - start);
    }
    std::string_view back() const { return (*this)[size() - 1]; }

    // Throws std::invalid_argument for a line that holds an LF.
    void push_back(std::string_view line)
    {
        if (line.find('\n') != std::string_view::npos)
            throw std::invalid_argument("a mail line holds no line feed");
        char* out = BeginLine(line.size());
        if (!line.empty())
            std::memcpy(out, line.data(), line.size());
        CommitLine(line.size());
    }
    // Room for a line of at most capacity bytes: fill it (without an LF), then CommitLine with
    // its length.
    char* BeginLine(std::size_t capacity)
    {
        if (capacity_ - size_ < capacity + 1)
            Grow(size_ + capacity + 1);
        return data_ + size_;
    }
    void CommitLine(std::size_t length)
    {
        if (tailCount_ == 0 && (uniformCount_ == 0 || length == uniformLength_)) {
            uniformLength_ = length;
            ++uniformCount_;
        } else {
            if (tailCount_ % kMarkEvery == 0)
                marks_.push_back(size_);
            ++tailCount_;
        }
        size_ += length;
        data_[size_++] = '\n';
    }
    void pop_back()
    {
        if (tailCount_ > 0) {
            size_ = static_cast<std::size_t>(back().data() - data_);
            --tailCount_;
            if (tailCount_ % kMarkEvery == 0)
                marks_.pop_back();
        } else {
            --uniformCount_;
            size_ = uniformCount_ * (uniformLength_ + 1);
        }
    }
    void clear()
    {
        size_ = 0;
        uniformCount_ = 0;
        uniformLength_ = 0;
        tailCount_ = 0;
        marks_.clear();
    }
    void Append(const TMailLines& other)
    {
        for (std::string_view line : other)
            push_back(line);
    }
    // Room for bytes in all (the lines with their LFs), in one block of exactly that size when
    // the list has less; lines: how many lines to expect past a run of one length.
    void Reserve(std::size_t bytes, std::size_t lines = 0)
    {
        if (bytes > capacity_)
            Resize(bytes);
        marks_.reserve(lines / kMarkEvery + 1);
    }
    // All lines, each followed by LF.
    std::string_view Text() const { return {data_, size_}; }
    // The bytes the block holds, and how many blocks this list has taken so far.
    std::size_t Capacity() const { return capacity_; }
    std::size_t BlocksTaken() const { return blocksTaken_; }

    // The lines in order, each found from the end of the one before.
    class TIterator {
    public:
        TIterator(const TMailLines* lines, std::size_t index) : lines_(lines), index_(index) { Find(); }
        std::string_view operator*() const { return line_; }
        TIterator& operator++()
        {
            start_ += line_.size() + 1;
            ++index_;
            Find();
            return *this;
        }
        bool operator!=(const TIterator& other) const { return index_ != other.index_; }
        bool operator==(const TIterator& other) const { return index_ == other.index_; }

    private:
        void Find()
        {
            if (index_ >= lines_->size())
                line_ = {};
            else if (index_ < lines_->uniformCount_)
                line_ = std::string_view(lines_->data_ + start_, lines_->uniformLength_);
            else
                line_ = std::string_view(lines_->data_ + start_, lines_->LineEnd(start_) - start_);
        }

        const TMailLines* lines_;
        std::size_t index_;
        std::size_t start_ = 0;
        std::string_view line_;
    };
    TIterator begin() const { return {this, 0}; }
    TIterator end() const { return {this, size()}; }

    // The same lines: with no LF inside a line, the text and the count say it all.
    friend bool operator==(const TMailLines& a, const TMailLines& b)
    {
        return a.size() == b.size() && a.Text() == b.Text();
    }

private:
    static constexpr std::size_t kMarkEvery = 64;

    // The offset of the LF that ends the line starting at start.
    std::size_t LineEnd(std::size_t start) const
    {
        return static_cast<std::size_t>(static_cast<const char*>(std::memchr(data_ + start, '\n', size_ - start)) -
                                        data_);
    }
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
    std::size_t tailCount_ = 0;       // the lines after it
    std::vector<std::size_t> marks_;  // where each 64th of those begins, from the first
};

// For test failure messages.
inline void PrintTo(const TMailLines& lines, std::ostream* out)
{
    *out << "{";
    for (std::size_t i = 0; i < lines.size(); ++i)
        *out << (i == 0 ? "\"" : ", \"") << lines[i] << "\"";
    *out << "}";
}
