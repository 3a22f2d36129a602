/*
 * Gives random access to an archive through a byte source, either a file it opens itself or one
 * handed in. Small reads go through a window that Fill loads at the requested position, while
 * large ones and the backward search for the end record go straight to the source. Both paths use
 * ReadSource, which notes a failing source in readFailed_; that mark stays until the next Attach
 * or Close.
 */
#include "ZipInput_p.h"

#include "CodePages.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace zip_reader {

int TZipInput::Open(const std::string& path)
{
    // Closing first means that a failed open leaves no earlier source behind.
    Close();
    const int code = file_.Open(path);
    if (code != 0)
        return code;
    Attach(FileByteSource(file_));
    return 0;
}

void TZipInput::Open(TByteSource source)
{
    Close();
    Attach(std::move(source));
}

void TZipInput::Attach(TByteSource source)
{
    source_ = std::move(source);
    readFailed_ = false;
    size_ = source_.size > 0 ? static_cast<std::uint64_t>(source_.size) : 0;
    windowPos_ = 0;
    windowLength_ = 0;
}

void TZipInput::Close()
{
    source_ = {};
    file_.Close();
    readFailed_ = false;
    size_ = 0;
    windowPos_ = 0;
    windowLength_ = 0;
}

std::int64_t TZipInput::ReadSource(std::uint64_t pos, void* out, std::size_t count)
{
    int osError = 0;
    const std::int64_t got = source_.read(static_cast<std::int64_t>(pos), out, count, osError);
    // A source that claims more than it was asked for is as broken as one that fails.
    if (got < 0 || static_cast<std::uint64_t>(got) > count) {
        readFailed_ = true;
        return -1;
    }
    return got;
}

bool TZipInput::Fill(std::uint64_t pos)
{
    if (window_.size() != kWindow)
        window_.resize(kWindow);
    // ReadAt has checked pos <= size_, so the subtraction cannot wrap.
    const std::uint64_t wanted = std::min<std::uint64_t>(kWindow, size_ - pos);
    const std::int64_t got = ReadSource(pos, window_.data(), static_cast<std::size_t>(wanted));
    if (got < 0) {
        windowLength_ = 0;
        return false;
    }
    windowPos_ = pos;
    windowLength_ = static_cast<std::size_t>(got);
    return true;
}

bool TZipInput::ReadAt(std::uint64_t pos, void* out, std::size_t count)
{
    // Comparing count with size_ - pos avoids the overflow that pos + count could have. A request
    // past the end is refused here without marking the source as failed.
    if (!IsOpen() || pos > size_ || count > size_ - pos)
        return false;
    if (count == 0)
        return true;
    if (count > kWindow / 2)
        return ReadSource(pos, out, count) == static_cast<std::int64_t>(count);
    const bool inside = windowLength_ != 0 && pos >= windowPos_ && pos - windowPos_ <= windowLength_ &&
                        count <= windowLength_ - (pos - windowPos_);
    if (!inside) {
        // A short read is kept in the window, but the request fails if it got fewer than count
        // bytes.
        if (!Fill(pos) || windowLength_ < count)
            return false;
    }
    std::memcpy(out, window_.data() + (pos - windowPos_), count);
    return true;
}

bool TZipInput::FindLastEndRecord(std::uint64_t& found)
{
    if (!IsOpen() || size_ < 4)
        return false;
    static constexpr std::uint8_t kSignature[4] = {0x50, 0x4B, 0x05, 0x06};
    // Candidates are the starts size-5 down to 0 (or 0 alone for a file of 4 bytes).
    const std::uint64_t highest = size_ >= 5 ? size_ - 5 : 0;
    const std::size_t blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(1024 * 1024, highest + 1));
    // The 3 extra bytes let a signature that starts at the block's last candidate be compared
    // whole, even where it reaches into the block searched before.
    std::vector<std::uint8_t> block(blockSize + 3);
    // Each block holds the candidate starts [first, last] and the 3 bytes after the last one.
    std::uint64_t last = highest;
    for (;;) {
        const std::uint64_t first = last >= blockSize - 1 ? last - (blockSize - 1) : 0;
        const std::size_t length = static_cast<std::size_t>(last - first + 4);
        const std::int64_t got = ReadSource(first, block.data(), length);
        if (got != static_cast<std::int64_t>(length))
            return false;
        std::size_t i = length - 3;  // one past the last candidate
        while (i > 0) {
            const void* hit = ::memrchr(block.data(), kSignature[0], i);
            if (hit == nullptr)
                break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - block.data());
            if (std::memcmp(block.data() + at, kSignature, 4) == 0) {
                found = first + at;
                return true;
            }
            // Searches on below a 'P' that began no signature; i shrinks with each miss, so the
            // loop ends.
            i = at;
        }
        if (first == 0)
            return false;
        last = first - 1;
    }
}

std::string DecodeEntryName(const std::uint8_t* bytes, std::size_t count, bool utf8, bool cut)
{
    const std::string_view raw(reinterpret_cast<const char*>(bytes), count);
    return utf8 ? CleanUtf8(raw, cut) : UndeclaredTextToUtf8(raw, TSingleByteCodePage::Cp437, cut);
}

}  // namespace zip_reader
