/*
 * Splits text into paragraphs and a paragraph into screen lines, and measures columns with TABs
 * expanded. The work is done by templates over the character type, and the public overloads for
 * UTF-16 and single-byte text only forward to them, so both follow the same rules. Wrapping and
 * ColumnOf share NextColumn, so a line is measured the same way when it is broken and when its
 * columns are asked for later. Nothing is kept between calls.
 */
#include "RecordWrap.h"

#include <algorithm>

namespace {

// A TAB at column 3 with size 8 goes to 8, and one already at 8 goes to 16. tabSize must be at
// least 1 because it divides; both callers clamp it first.
template <class TChar>
int NextColumn(int column, TChar c, int tabSize)
{
    return c == TChar('\t') ? (column / tabSize + 1) * tabSize : column + 1;
}

template <class TChar>
bool IsBlank(TChar c)
{
    return c == TChar(' ') || c == TChar('\t');
}

template <class TChar>
int ColumnOf(std::basic_string_view<TChar> text, int count, int tabSize)
{
    tabSize = std::max(tabSize, 1);
    int column = 0;
    // A count below 0 or past the end is held to the text's bounds.
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), text.size()));
    for (int i = 0; i < n; ++i)
        column = NextColumn(column, text[static_cast<std::size_t>(i)], tabSize);
    return column;
}

template <class TChar>
std::vector<TRecordLine> WrapParagraph(std::basic_string_view<TChar> text, int wrapColumn, int tabSize)
{
    wrapColumn = std::max(wrapColumn, 1);
    tabSize = std::max(tabSize, 1);
    const int size = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
    std::vector<TRecordLine> lines;
    int start = 0;
    // The test comes last so that an empty paragraph still yields its one empty line.
    do {
        // fit: the characters [start, fit) end at or before the column.
        int column = 0;
        int fit = start;
        while (fit < size) {
            const int after = NextColumn(column, text[static_cast<std::size_t>(fit)], tabSize);
            if (after > wrapColumn)
                break;
            column = after;
            ++fit;
        }
        // The rest fits, so it is kept whole with its trailing blanks. Past this point fit is
        // below size and text[fit] can be read.
        if (fit == size) {
            lines.push_back({start, size - start, size});
            break;
        }
        int end = -1;
        // A blank just past the column breaks there; otherwise the last blank, TAB or hyphen
        // inside the line ends it.
        if (IsBlank(text[static_cast<std::size_t>(fit)])) {
            end = fit;
        } else {
            // The break falls after the character found, which stays on this line: "well-known
            // words" at 8 stops at fit 8, finds the hyphen at 4 and shows "well-".
            for (int i = fit - 1; i >= start; --i) {
                const TChar c = text[static_cast<std::size_t>(i)];
                if (IsBlank(c) || c == TChar('-')) {
                    end = i + 1;
                    break;
                }
            }
        }
        if (end < 0)
            end = fit;                   // no break inside: cut hard at the column
        // Only a TAB can fail to fit at the line's start, since the column is at least 1. Without
        // this the line would have length 0.
        end = std::max(end, start + 1);  // a TAB wider than the column still takes a line
        int next = end;
        // If the blanks run to the end of the text, next equals size and no empty line follows.
        while (next < size && IsBlank(text[static_cast<std::size_t>(next)]))
            ++next;
        lines.push_back({start, end - start, next});
        start = next;
    } while (start < size);
    return lines;
}

template <class TChar>
std::vector<std::basic_string<TChar>> SplitParagraphs(std::basic_string_view<TChar> text)
{
    std::vector<std::basic_string<TChar>> out;
    std::basic_string<TChar> current;
    auto finish = [&out, &current] {
        out.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before reuse.
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const TChar c = text[i];
        if (c == TChar('\r') || c == TChar('\n')) {
            if (c == TChar('\r') && i + 1 < text.size() && text[i + 1] == TChar('\n'))
                ++i;
            finish();
            continue;
        }
        // Tested before adding, so a line of exactly the longest length followed by a break gives
        // no empty extra piece.
        if (current.size() >= static_cast<std::size_t>(RecordMaxParagraph))
            finish();
        current += c;
    }
    if (!current.empty() || out.empty())
        finish();
    return out;
}

}  // namespace

int RecordColumnOf(std::u16string_view text, int count, int tabSize)
{
    return ColumnOf(text, count, tabSize);
}
int RecordColumnOf(std::string_view text, int count, int tabSize)
{
    return ColumnOf(text, count, tabSize);
}

std::vector<TRecordLine> RecordWrapParagraph(std::u16string_view text, int wrapColumn, int tabSize)
{
    return WrapParagraph(text, wrapColumn, tabSize);
}

// Characters are only compared for equality, so bytes above 127, negative where char is signed,
// count as ordinary single columns.
std::vector<TRecordLine> RecordWrapParagraph(std::string_view text, int wrapColumn, int tabSize)
{
    return WrapParagraph(text, wrapColumn, tabSize);
}

std::vector<std::u16string> RecordSplitParagraphs(std::u16string_view text)
{
    return SplitParagraphs(text);
}
std::vector<std::string> RecordSplitParagraphs(std::string_view text)
{
    return SplitParagraphs(text);
}
