// Text search, clipboard copy and the lines that printing asks for.
#include "OvcBaseViewer_p.h"

#include "CodePages.h"
#include "OvcExceptions.h"
#include "OvcStrings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// Restores the hourglass whichever way the search leaves.
class TBusyGuard {
public:
    explicit TBusyGuard(TOvcBaseViewer& viewer) : viewer_(viewer) { viewer_.SetBusyCursor(true); }
    ~TBusyGuard() { viewer_.SetBusyCursor(false); }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    TOvcBaseViewer& viewer_;
};

}  // namespace

bool TOvcBaseViewer::SearchText(std::string_view text, TViewerSearchOptions options)
{
    const std::size_t nul = text.find('\0');
    std::string pattern(text.substr(0, std::min({nul, text.size(), kMaxSearchPattern})));
    if (pattern.empty())
        return false;
    TBusyGuard busy(*this);
    const bool backward = options & soBackward;
    const bool matchCase = options & soMatchCase;
    TLineIndex line;
    int col;
    TColIndex len = 0;
    const char* s;
    if ((options & soWholeText) && backward) {
        line = ClampLine(LineCount > 0 ? LineCount - 1 : 0);
        s = GetLineText(line, len);
        col = len;
    } else if (options & soWholeText) {
        line = 0;
        s = GetLineText(line, len);
        col = 0;
    } else {
        line = CaretPos.Line;
        s = GetLineText(line, len);
        col = CaretPos.Column;
    }
    if (!matchCase)
        CharUpperBuffA(pattern.data(), pattern.size());
    TSearchPattern prepared;
    PrepareSearchPattern(pattern.data(), pattern.size(), matchCase, prepared);
    const auto find = [&](const char* buf, std::size_t n) { return SearchPattern(buf, n, prepared); };
    const int patLen = static_cast<int>(pattern.size());

    if (!backward) {
        for (;;) {
            // A caret beyond the line (content that changed underneath) starts at its end.
            col = std::clamp(col, 0, std::max<int>(len, 0));
            if (len - col >= patLen) {
                const std::ptrdiff_t k = find(s + col, static_cast<std::size_t>(len - col));
                if (k >= 0) {
                    const int start = col + static_cast<int>(k);
                    SetSelection(line, static_cast<TColIndex>(start), line, static_cast<TColIndex>(start + patLen),
                                 true);
                    return true;
                }
            }
            if (line >= MaxLongInt - 1 && line >= LineCount - 1)
                return false;
            const TLineIndex next = ClampLine(line + 1);
            // Also stops a descendant that never lowers an unknown count at the last known line.
            if (next == line || next < line || next >= LineCount)
                return false;
            line = next;
            s = GetLineText(line, len);
            col = 0;
        }
    }
    for (;;) {
        col = std::clamp(col, 0, std::max<int>(len, 0));
        if (len != 0 && col >= patLen) {
            std::ptrdiff_t k = find(s, static_cast<std::size_t>(col));
            if (k >= 0) {
                // The rightmost match ending at or before col, overlaps included.
                for (;;) {
                    const std::size_t from = static_cast<std::size_t>(k) + 1;
                    const std::ptrdiff_t again = find(s + from, static_cast<std::size_t>(col) - from);
                    if (again < 0)
                        break;
                    k = static_cast<std::ptrdiff_t>(from) + again;
                }
                SetSelection(line, static_cast<TColIndex>(k), line, static_cast<TColIndex>(k + patLen), false);
                return true;
            }
        }
        if (line <= 0)
            return false;
        --line;
        s = GetLineText(line, len);
        col = len;
    }
}

bool TOvcBaseViewer::GetSelection(TLineIndex& startLine, TColIndex& startCol, TLineIndex& endLine,
                                  TColIndex& endCol) const
{
    startLine = SelStart.Line;
    startCol = SelStart.Column;
    endLine = SelEnd.Line;
    endCol = SelEnd.Column;
    return !(SelStart == SelEnd);
}

void TOvcBaseViewer::CopyToClipboard()
{
    if (SelStart == SelEnd)
        return;
    // Size as the block with CR LF line ends would hold it. Each line's share is clamped to the
    // text it has now, and the count stops as soon as it passes the limit, so neither a selection
    // over millions of lines nor content that changed since the selection was made can make the
    // sum wrap or the copy overrun.
    std::int64_t size = 0;
    for (TLineIndex line = SelStart.Line; line < SelEnd.Line; ++line) {
        TColIndex len = 0;
        GetLineText(line, len);
        const int from = line == SelStart.Line ? SelStart.Column : 0;
        size += std::max(len - from, 0) + 2;
        if (size > kMaxCopySize)
            throw ERegionTooLarge();
    }
    {
        TColIndex len = 0;
        GetLineText(SelEnd.Line, len);
        const int from = SelEnd.Line == SelStart.Line ? SelStart.Column : 0;
        size += std::max(std::min<int>(SelEnd.Column, len) - from, 0);
    }
    if (size > kMaxCopySize)
        throw ERegionTooLarge();

    std::string block;
    try {
        block.assign(static_cast<std::size_t>(size) + 1, '\0');
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Could not allocate memory for clipboard copy");
    }
    std::size_t used = 0;
    const auto put = [&](const char* p, std::size_t n) {
        n = std::min(n, static_cast<std::size_t>(size) - used);
        std::memcpy(block.data() + used, p, n);
        used += n;
    };
    for (TLineIndex line = SelStart.Line; line <= SelEnd.Line; ++line) {
        TColIndex len = 0;
        const char* s = GetLineText(line, len);
        const int from = line == SelStart.Line ? SelStart.Column : 0;
        const int to = line == SelEnd.Line ? std::min<int>(SelEnd.Column, len) : len;
        if (to > from)
            put(s + from, static_cast<std::size_t>(to - from));
        if (line != SelEnd.Line)
            put("\r\n", 2);
    }
    block.resize(used);
    // The desktop's clipboard carries text with LF line ends.
    std::string text;
    text.reserve(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n')
            continue;
        text.push_back(block[i]);
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(Cp1252ToUtf8(text)), QClipboard::Clipboard);
}

int TOvcBaseViewer::GetPrintableLine(TLineIndex line, char* dest, int destLen)
{
    destLen = std::max(destLen, 0);
    TColIndex len = 0;
    const char* s = GetLineText(line, len);
    if (len <= 0) {
        dest[0] = 0;
        return 0;
    }
    std::size_t n;
    if (!HasTab(s, len)) {
        n = static_cast<std::size_t>(std::min<int>(len, destLen));
        std::memcpy(dest, s, n);
        dest[n] = 0;
    } else {
        // Expanded straight into dest, cut at destLen: wide TABs cannot overrun the buffer.
        n = ExpandTabText(dest, static_cast<std::size_t>(destLen) + 1, s, len, FTabSize);
    }
    FilterUnprintable(dest, destLen, static_cast<std::uint8_t>(FirstChar), static_cast<std::uint8_t>(LastChar),
                      DefaultChar);
    return static_cast<int>(n);
}
