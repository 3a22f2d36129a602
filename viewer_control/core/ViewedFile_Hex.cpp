// Hex mode: 16-byte lines and the byte search over the whole file.

#include "ByteSearch.h"
#include "HexLine.h"
#include "ViewedFile.h"

#include "CodePages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Formats a file as lines of 16 bytes and finds byte patterns in it, working on one loaded page at
// a time. Both jobs set curOfs_ and call EnsurePage, after which pageData_, pageBase_ and pageLen_
// describe the page holding that offset; anything still needed from the previous page must be
// copied first. A search turns the caret line into a start offset and hands over to a forward or a
// backward scan, which joins the bytes on both sides of a page edge in edgeBuf_.
const char kEmptyText[] = "";

std::int64_t Distance64(std::int64_t a, std::int64_t b)
{
    return a > b ? a - b : b - a;
}

}  // namespace

void TViewedFile::SeekHexLine(TLineIndex line)
{
    const std::int64_t lastStart = fileSize_ > 0 ? (fileSize_ - 1) / 16 * 16 : 0;
    const std::int64_t ofs = std::min<std::int64_t>(std::int64_t{line} * 16, lastStart);
    curOfs_ = ofs;
    if (pageData_ && ofs / kViewerPageSize != curPage_)
        NoPage();
}

const char* TViewedFile::BuildHexLine(TLineIndex line, TColIndex& len)
{
    len = 0;
    SeekHexLine(line);
    if (!EnsurePage()) {
        // A failed read, or a file that shrank below this line.
        bufLine_ = -1;
        return kEmptyText;
    }
    const std::uint8_t* bytes = pageData_ + (curOfs_ - pageBase_);
    // A hex line never spans two pages: 4096 is a multiple of 16.
    const int n = static_cast<int>(std::min<std::int64_t>(16, pageBase_ + pageLen_ - curOfs_));
    // Kept with the line so that LineTextOnce can tell when the host's tab setting has changed and
    // the buffered text is stale.
    bufExpandTabs_ = ExpandTabs();
    HexFormatLine(curOfs_, bytes, n, filterChars_, bufExpandTabs_, lineBuf_.data());
    curOfs_ += n;
    bufLine_ = line;
    bufLen_ = kHexLineLength;
    len = bufLen_;
    return lineBuf_.data();
}

bool TViewedFile::HexSearch(std::string_view text, TViewerSearchOptions options, TLineIndex caretLine,
                            std::int64_t& first, std::int64_t& last)
{
    // The pattern ends at its first NUL and holds at most 255 characters.
    std::array<std::uint8_t, kMaxSearchPattern> pat{};
    int len = 0;
    while (len < kMaxSearchPattern && len < static_cast<int>(text.size()) &&
           text[static_cast<std::size_t>(len)] != '\0') {
        pat[static_cast<std::size_t>(len)] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(len)]);
        ++len;
    }
    if (len == 0 || fileSize_ == 0)
        return false;
    const bool backward = options & soBackward;
    const std::uint8_t* fold = HexIdentityTable().data();
    // Both sides must be folded: the pattern once here, the file's bytes through the table during
    // the scan.
    if (!(options & soMatchCase)) {
        fold = HexFoldTable().data();
        for (int i = 0; i < len; ++i)
            pat[static_cast<std::size_t>(i)] = CharUpper1252(pat[static_cast<std::size_t>(i)]);
    }
    std::int64_t start;
    if (options & soWholeText)
        start = backward ? fileSize_ - 1 : 0;
    else
        start = backward ? std::int64_t{caretLine} * 16 - 1 : std::int64_t{caretLine} * 16 + 16;

    std::int64_t found = -1;
    bool hit;
    bool busy;
    if (!backward) {
        // Negative when the pattern is longer than the file, which makes the range test below fail
        // before any scan.
        const std::int64_t lastStart = fileSize_ - len;
        busy = BeginBusy(Distance64(start, lastStart) > 1000);
        hit = start >= 0 && start <= lastStart && SearchForward(start, TByteSearch(pat.data(), len, fold), found);
    } else {
        busy = BeginBusy(Distance64(start, len - 1) > 1000);
        hit = start >= len - 1 &&
              SearchBackward(std::min(start, fileSize_ - 1), TByteSearch(pat.data(), len, fold), found);
    }
    EndBusy(busy);
    FlushLineCount();
    if (!hit)
        return false;
    first = found;
    last = found + len - 1;
    return true;
}

bool TViewedFile::SearchForward(std::int64_t pos, const TByteSearch& search, std::int64_t& found)
{
    const int len = search.Length();
    while (pos < fileSize_) {
        curOfs_ = pos;
        if (!EnsurePage())
            return false;
        const std::uint8_t* data = pageData_;
        const std::int64_t at = pos - pageBase_;
        const std::int64_t end = pageLen_;
        // Starts whose match lies inside this page.
        const std::int64_t k = search.FindFirst(data + at, end - at);
        if (k >= 0) {
            found = pos + k;
            return true;
        }
        const std::int64_t pageEnd = pageBase_ + end;
        if (pageEnd >= fileSize_)
            return false;
        if (len == 1) {
            pos = pageEnd;
            continue;
        }
        // Starts whose match runs into the next page: the page's last len - 1 bytes (from pos
        // on) and the next page's first ones, side by side.
        const std::int64_t tailFrom = std::max(at, end - (len - 1));
        const auto tail = static_cast<int>(end - tailFrom);
        std::memcpy(edgeBuf_.data(), data + tailFrom, static_cast<std::size_t>(tail));
        curOfs_ = pageEnd;
        if (!EnsurePage())
            return false;
        const auto head = static_cast<int>(std::min<std::int64_t>(len - 1, pageLen_));
        std::memcpy(edgeBuf_.data() + tail, pageData_, static_cast<std::size_t>(head));
        const std::int64_t e = search.FindFirst(edgeBuf_.data(), tail + head);
        if (e >= 0 && e < tail) {
            // pageBase_ is already the next page's. A four-byte match at 4094 has tail 3 (bytes
            // 4093 to 4095) and e 1, giving 4096 - 3 + 1 = 4094.
            found = pageBase_ - tail + e;
            return true;
        }
        pos = pageEnd;
    }
    return false;
}

bool TViewedFile::SearchBackward(std::int64_t pos, const TByteSearch& search, std::int64_t& found)
{
    // pos is the last byte a match may end at.
    const int len = search.Length();
    while (pos >= len - 1) {
        curOfs_ = pos;
        if (!EnsurePage())
            return false;
        const std::uint8_t* data = pageData_;
        const std::int64_t at = pos - pageBase_;
        // Cutting the range after pos keeps matches from ending beyond it; k is the match's first
        // byte.
        const std::int64_t k = search.FindLast(data, at + 1);
        if (k >= 0) {
            found = pageBase_ + k;
            return true;
        }
        if (pageBase_ == 0)
            return false;
        if (len == 1) {
            pos = pageBase_ - 1;
            continue;
        }
        // Ends in this page whose match starts in the page before.
        const auto head = static_cast<int>(std::min<std::int64_t>(len - 1, at + 1));
        const auto tail = len - 1;
        std::memcpy(edgeBuf_.data() + tail, data, static_cast<std::size_t>(head));
        // Saved because loading the page before changes pageBase_, while the result and the next
        // pos are counted from this page.
        const std::int64_t base = pageBase_;
        curOfs_ = base - tail;
        // The page before may have been read short by now (the file shrank).
        if (!EnsurePage() || curOfs_ - pageBase_ + tail > pageLen_)
            return false;
        std::memcpy(edgeBuf_.data(), pageData_ + (curOfs_ - pageBase_), static_cast<std::size_t>(tail));
        const std::int64_t e = search.FindLast(edgeBuf_.data(), tail + head);
        // Both halves are shorter than the pattern, so a hit here must cross the edge.
        if (e >= 0) {
            found = base - tail + e;
            return true;
        }
        pos = base - 1;
    }
    return false;
}
