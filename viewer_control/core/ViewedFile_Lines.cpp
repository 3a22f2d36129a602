// Text mode: finding line starts from the nearest remembered one, and building a line's text.

#include "ByteSearch.h"
#include "ViewedFile.h"

#include <algorithm>
#include <cstring>
#include <string.h>  // memrchr

namespace {

const char kEmptyText[] = "";

std::int64_t Distance(std::int64_t a, std::int64_t b)
{
    return a > b ? a - b : b - a;
}

}  // namespace

void TViewedFile::LocateLine(TLineIndex target)
{
    if (lastLine_ >= 0 && target > lastLine_)
        target = lastLine_;
    if (fileSize_ == 0) {
        curLinePos_ = {0, 0};
        RestoreLineStart();
        return;
    }
    const TLinePos previous = curLinePos_;
    // Later candidates win ties, so the current line wins every tie and the file start wins
    // over the first three. Distances are 64-bit: target may be MaxLongInt and a line -1.
    TLinePos start{0, 0};
    std::int64_t best = -1;
    auto consider = [&](TLinePos candidate) {
        if (candidate.Line < 0)
            return;
        const std::int64_t d = Distance(target, candidate.Line);
        if (best < 0 || d <= best) {
            best = d;
            start = candidate;
        }
    };
    consider(caretLinePos_);
    if (lastLine_ >= 0)
        consider({lastLine_, lastLineOfs_});
    consider(highLinePos_);
    consider({0, 0});
    consider(curLinePos_);
    curLinePos_ = start;

    const bool busy = BeginBusy(best > 100);
    RestoreLineStart();
    std::int64_t counter = start.Line;
    bool ok = true;
    if (target > counter)
        ok = ScanForward(target, counter);
    else if (target < counter)
        ok = ScanBackward(target, counter);
    if (ok) {
        curLinePos_ = {static_cast<TLineIndex>(counter), curOfs_};
        if (CaretLine() == curLinePos_.Line)
            caretLinePos_ = curLinePos_;
        if (lastLine_ < 0 && curLinePos_.Line > highLinePos_.Line)
            highLinePos_ = curLinePos_;
        if (lastLine_ >= 0 && curLinePos_.Line != previous.Line && previous.Offset <= fileSize_)
            highLinePos_ = previous;
    } else if (curLinePos_.Offset > fileSize_) {
        curLinePos_ = {0, 0};
    }
    // Restored on every path, a failed read included.
    EndBusy(busy);
    RestoreLineStart();
}

bool TViewedFile::SkipLfOfBreak(std::int64_t& next)
{
    // With CR breaks a LF right after the CR belongs to the break, also when it is the first
    // byte of the next page.
    int byte = 0;
    if (theByte_ != 13 || next >= fileSize_)
        return true;
    if (ByteAt(next, byte)) {
        if (byte == 10)
            ++next;
        return true;
    }
    return ioError_ == 0;
}

bool TViewedFile::ScanForward(TLineIndex target, std::int64_t& counter)
{
    const std::uint8_t tb = theByte_;
    std::int64_t lineStart = curOfs_;
    for (;;) {
        if (!EnsurePage()) {
            if (ioError_ != 0)
                return false;
            break;
        }
        const std::uint8_t* data = pageData_;
        const std::int64_t at = curOfs_ - pageBase_;
        const std::int64_t pageEnd = pageBase_ + pageLen_;
        // Far from the target and not on the file's last page (whose last byte may be a break
        // that does not count): count the page's breaks at once.
        if (target - counter > pageLen_ - at && pageEnd < fileSize_) {
            const std::int64_t n = CountByte(data + at, static_cast<std::size_t>(pageLen_ - at), tb);
            curOfs_ = pageEnd;
            if (n == 0)
                continue;
            counter += n;
            const auto* hit =
                static_cast<const std::uint8_t*>(::memrchr(data + at, tb, static_cast<std::size_t>(pageLen_ - at)));
            lineStart = pageBase_ + (hit - data) + 1;
            if (!SkipLfOfBreak(lineStart))
                return false;
            curOfs_ = std::max(pageEnd, lineStart);
            continue;
        }
        const auto* hit =
            static_cast<const std::uint8_t*>(std::memchr(data + at, tb, static_cast<std::size_t>(pageLen_ - at)));
        if (!hit) {
            curOfs_ = pageEnd;
            continue;
        }
        const std::int64_t q = pageBase_ + (hit - data);
        std::int64_t next = q + 1;
        if (!SkipLfOfBreak(next))
            return false;
        // A break that is the file's last byte ends the last line; no line follows it.
        if (q + 1 >= fileSize_)
            break;
        ++counter;
        lineStart = next;
        curOfs_ = next;
        if (counter == target)
            return true;
    }
    // The end of the file: the counter is the last line.
    curOfs_ = std::min(lineStart, fileSize_);
    if (lastLine_ < 0) {
        lastLine_ = static_cast<TLineIndex>(counter);
        lastLineOfs_ = curOfs_;
        ReportLineCount();
    }
    return true;
}

bool TViewedFile::ScanBackward(TLineIndex target, std::int64_t& counter)
{
    const std::uint8_t tb = theByte_;
    // Step back over the break that ends the previous line.
    std::int64_t p = curOfs_ - 1;
    int byte = 0;
    if (p >= 0 && ByteAt(p, byte)) {
        if (tb == 13 && byte == 10 && p > 0) {
            --p;
            if (!ByteAt(p, byte))
                byte = -1;
        }
        if (byte == tb)
            --p;
    }
    while (ioError_ == 0) {
        // Only line 0 lies before the file's start. The start-point choice never sends a
        // backward scan there, but a file changed on disk can.
        if (p < 0) {
            counter = 0;
            curOfs_ = 0;
            return true;
        }
        curOfs_ = p;
        if (!EnsurePage()) {
            if (ioError_ != 0)
                break;
            counter = 0;  // the file has shrunk below the start point
            curOfs_ = 0;
            return true;
        }
        const std::uint8_t* data = pageData_;
        const std::int64_t at = p - pageBase_;
        if (counter - target > at + 1) {
            counter -= CountByte(data, static_cast<std::size_t>(at + 1), tb);
            p = pageBase_ - 1;
            continue;
        }
        const auto* hit = static_cast<const std::uint8_t*>(::memrchr(data, tb, static_cast<std::size_t>(at + 1)));
        if (!hit) {
            p = pageBase_ - 1;
            continue;
        }
        const std::int64_t q = pageBase_ + (hit - data);
        --counter;
        if (counter == target) {
            std::int64_t lineStart = q + 1;
            if (!SkipLfOfBreak(lineStart))
                break;
            curOfs_ = lineStart;
            return true;
        }
        p = q - 1;
    }
    return false;
}

const char* TViewedFile::BuildTextLine(TLineIndex line, TColIndex& len)
{
    len = 0;
    LocateLine(line);
    if (ioError_ != 0) {
        bufLine_ = -1;
        return kEmptyText;
    }
    bufLine_ = line;
    bufLen_ = 0;
    lineBuf_[0] = '\0';
    if (curOfs_ >= fileSize_ || curLinePos_.Line != line)
        return lineBuf_.data();
    const std::uint8_t tb = theByte_;
    int n = 0;
    bool atBreak = false;
    while (n < kMaxLineText) {
        if (!EnsurePage()) {
            if (ioError_ != 0) {
                bufLine_ = -1;
                lineBuf_[0] = '\0';
                return kEmptyText;
            }
            break;
        }
        const std::uint8_t* from = pageData_ + (curOfs_ - pageBase_);
        const auto avail =
            static_cast<std::size_t>(std::min<std::int64_t>(pageBase_ + pageLen_ - curOfs_, kMaxLineText - n));
        const auto* hit = static_cast<const std::uint8_t*>(std::memchr(from, tb, avail));
        const std::size_t take = hit ? static_cast<std::size_t>(hit - from) : avail;
        for (std::size_t i = 0; i < take; ++i)
            lineBuf_[static_cast<std::size_t>(n) + i] = from[i] == 0 ? ' ' : static_cast<char>(from[i]);
        n += static_cast<int>(take);
        curOfs_ += static_cast<std::int64_t>(take);
        if (hit) {
            atBreak = true;
            break;
        }
    }
    // A break-byte view shows each line's break at its end; a CR break never shows.
    if (atBreak && tb != 13 && tb != 0)
        lineBuf_[static_cast<std::size_t>(n++)] = static_cast<char>(tb);
    lineBuf_[static_cast<std::size_t>(n)] = '\0';
    bufLen_ = static_cast<TColIndex>(n);
    len = bufLen_;
    RestoreLineStart();
    return lineBuf_.data();
}

const char* TViewedFile::GetLineText(TLineIndex line, TColIndex& len)
{
    const char* text = LineTextOnce(line, len);
    // Taking in the count, the viewer may ask for other lines (a new scroll range moves the
    // view); the line is then built again, from a start point that is now near.
    for (int pass = 0; pass < 3 && lineCountPending_; ++pass) {
        FlushLineCount();
        text = LineTextOnce(line, len);
    }
    FlushLineCount();
    return text;
}

const char* TViewedFile::LineTextOnce(TLineIndex line, TColIndex& len)
{
    len = 0;
    if (fileSize_ == 0 || line < 0)
        return kEmptyText;
    if (lastLine_ >= 0 && line > lastLine_)
        return kEmptyText;
    if (line == bufLine_ && (!inHexMode_ || bufExpandTabs_ == ExpandTabs())) {
        len = bufLen_;
        return lineBuf_.data();
    }
    return inHexMode_ ? BuildHexLine(line, len) : BuildTextLine(line, len);
}

TLineIndex TViewedFile::ClampLine(TLineIndex line)
{
    const TLineIndex result = ClampLineOnce(line);
    FlushLineCount();
    return result;
}

TLineIndex TViewedFile::ClampLineOnce(TLineIndex line)
{
    if (fileSize_ == 0)
        return 0;
    if (!inHexMode_ && lastLine_ < 0) {
        if (line <= highLinePos_.Line)
            return line;
        LocateLine(line);
        if (lastLine_ < 0)
            return line;
        ReportLineCount();
    }
    return std::min(line, lastLine_);
}
