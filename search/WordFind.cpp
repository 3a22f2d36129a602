#include "WordFind.h"

#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

unsigned char FoldByte(unsigned char byte)
{
    return static_cast<unsigned char>(byte - (static_cast<unsigned char>(byte - 'a') < 26u ? 0x20 : 0));
}

void FoldAscii(std::string& text)
{
    for (char& ch : text)
        ch = static_cast<char>(FoldByte(static_cast<unsigned char>(ch)));
}

// Several blocks per read keep the system calls few; the blocks are still searched one by one
// at their fixed offsets.
constexpr std::size_t kWordFindReadSize = 16 * kWordFindBlockSize;

}  // namespace

TWordFindScanner::TWordFindScanner(std::string_view text, bool caseSensitive)
    : text_(text), caseSensitive_(caseSensitive)
{
    if (caseSensitive_)
        return;
    FoldAscii(text_);
    // Horspool's shifts over folded bytes: how far the window may move when its last byte is b.
    skip_.fill(text_.size());
    for (std::size_t i = 0; i + 1 < text_.size(); ++i)
        skip_[static_cast<unsigned char>(text_[i])] = text_.size() - 1 - i;
    for (unsigned byte = 'a'; byte <= 'z'; ++byte)
        skip_[byte] = skip_[byte - 0x20];
    // The same shifts with none for the text's last byte (either case), where a window may hit.
    if (text_.empty())
        return;
    scan_ = skip_;
    const auto last = static_cast<unsigned char>(text_.back());
    scan_[last] = 0;
    if (last >= 'A' && last <= 'Z')
        scan_[last + 0x20] = 0;
}

std::size_t TWordFindScanner::Find(std::string_view haystack) const
{
    if (caseSensitive_)
        return haystack.find(text_);
    const std::size_t length = text_.size();
    if (haystack.size() < length)
        return std::string_view::npos;
    const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* pattern = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t lastStart = haystack.size() - length;
    std::size_t at = 0;
    for (;;) {
        // The tight loop only looks the shift up: it stops where the window's last byte is the
        // text's, the only windows worth comparing.
        while (at <= lastStart) {
            const std::size_t shift = scan_[bytes[at + length - 1]];
            if (shift == 0)
                break;
            at += shift;
        }
        if (at > lastStart)
            return std::string_view::npos;
        std::size_t i = 0;
        while (i + 1 < length && FoldByte(bytes[at + i]) == pattern[i])
            ++i;
        if (i + 1 >= length)
            return at;
        at += skip_[bytes[at + length - 1]];
    }
}

bool TWordFindScanner::ContentsReadable(int fd, std::uint64_t device)
{
    if (readableDeviceKnown_ && device == readableDevice_)
        return true;
    if (IsOnPseudoFileSystem(fd))
        return false;
    readableDevice_ = device;
    readableDeviceKnown_ = true;
    return true;
}

void TWordFindScanner::Reset()
{
    tail_.clear();
    base_ = 0;
}

std::uint64_t TWordFindScanner::Feed(std::span<const std::uint8_t> block)
{
    if (text_.empty() || block.empty())
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(block.data());
    const void* zero = std::memchr(bytes, 0, block.size());
    const std::size_t textLength =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : block.size();
    std::string_view blockText(bytes, textLength);

    // A hit that starts in the tail comes before any hit inside the block, so it wins.
    std::uint64_t hit = 0;
    if (!tail_.empty()) {
        joined_ = tail_;
        joined_.append(blockText.substr(0, text_.size() - 1));
        const auto at = Find(joined_);
        if (at != std::string_view::npos)
            hit = base_ - tail_.size() + at + 1;
    }
    if (hit == 0) {
        const auto at = Find(blockText);
        if (at != std::string_view::npos)
            hit = base_ + at + 1;
    }

    // The tail needs at most one byte less than the text: a longer run would hold a whole hit.
    const std::size_t keep = text_.size() - 1;
    if (zero) {
        tail_.clear();
    } else if (blockText.size() >= keep) {
        tail_.assign(blockText.substr(blockText.size() - keep));
    } else {
        tail_.append(blockText);
        if (tail_.size() > keep)
            tail_.erase(0, tail_.size() - keep);
    }
    base_ += block.size();
    return hit;
}

namespace {

// Searches the file block by block through read (ReadAt's contract: short only at the end).
template <class TRead>
TWordFindResult ScanFile(TRead&& read, TWordFindScanner& scanner, std::uint64_t& position,
                         const std::function<bool()>& betweenBlocks)
{
    std::vector<std::uint8_t>& buffer = scanner.ReadBuffer();
    if (buffer.size() != kWordFindReadSize)
        buffer.resize(kWordFindReadSize);
    std::int64_t offset = 0;
    bool first = true;
    for (;;) {
        const std::int64_t got = read(offset, buffer.data(), buffer.size());
        if (got < 0)
            return TWordFindResult::Unreadable;
        if (got == 0)
            return TWordFindResult::NotFound;
        const auto count = static_cast<std::size_t>(got);
        for (std::size_t at = 0; at < count; at += kWordFindBlockSize) {
            if (!first && betweenBlocks && betweenBlocks())
                return TWordFindResult::Stopped;
            first = false;
            const std::size_t length = std::min(kWordFindBlockSize, count - at);
            position = scanner.Feed(std::span<const std::uint8_t>(buffer.data() + at, length));
            if (position != 0)
                return TWordFindResult::Found;
        }
        // A short read is the end of the file: no further read is needed to see it.
        if (count < buffer.size())
            return TWordFindResult::NotFound;
        offset += got;
    }
}

// A descriptor of a regular file opened relative to a directory, never blocking, whose contents
// may be read.
class TFileAt {
public:
    TFileAt(int directoryFd, const char* name, TWordFindScanner& scanner)
    {
        fd_ = openat(directoryFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info {};
        if (fd_ >= 0 && (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
                         !scanner.ContentsReadable(fd_, static_cast<std::uint64_t>(info.st_dev)))) {
            close(fd_);
            fd_ = -1;
            return;
        }
        info_.size = static_cast<std::int64_t>(info.st_size);
        info_.lastWrite = info.st_mtime;
    }
    ~TFileAt()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TFileAt(const TFileAt&) = delete;
    TFileAt& operator=(const TFileAt&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    const TWordFindFileInfo& Info() const { return info_; }
    std::int64_t ReadAt(std::int64_t offset, std::uint8_t* buffer, std::size_t count) const
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
            // A short read that reaches the size the file had when it opened is its end: most
            // files fit one read, and asking again only to hear "nothing more" would cost a
            // system call a file. A short read before that size reads on, and so does a file
            // that claims no size (some pseudo files have contents all the same).
            if (done < count && info_.size > 0 && offset + static_cast<std::int64_t>(done) >= info_.size)
                break;
        }
        return static_cast<std::int64_t>(done);
    }

private:
    int fd_ = -1;
    TWordFindFileInfo info_;
};

}  // namespace

TWordFindResult WordFindInFile(const std::string& path, TWordFindScanner& scanner, std::uint64_t& position,
                               const std::function<bool()>& betweenBlocks)
{
    position = 0;
    scanner.Reset();
    TReadOnlyFile file;
    if (file.Open(path) != 0 || IsOnPseudoFileSystem(file.Handle()))
        return TWordFindResult::Unreadable;
    return ScanFile([&](std::int64_t offset, std::uint8_t* buffer,
                        std::size_t count) { return file.ReadAt(offset, buffer, count); },
                    scanner, position, betweenBlocks);
}

TWordFindResult WordFindInFileAt(int directoryFd, const std::string& name, TWordFindScanner& scanner,
                                 std::uint64_t& position, const std::function<bool()>& betweenBlocks,
                                 TWordFindFileInfo* info)
{
    position = 0;
    scanner.Reset();
    const TFileAt file(directoryFd, name.c_str(), scanner);
    if (!file.IsOpen())
        return TWordFindResult::Unreadable;
    if (info)
        *info = file.Info();
    return ScanFile([&](std::int64_t offset, std::uint8_t* buffer,
                        std::size_t count) { return file.ReadAt(offset, buffer, count); },
                    scanner, position, betweenBlocks);
}
