// The record view's wrap over any text: the first byte is the wrap column, the second the tab
// size, the rest the text, wrapped both as Windows-1252 bytes and as UTF-16 code units. The
// paragraphs hold every character but the line breaks, none longer than the editor keeps; the
// screen lines of a paragraph tile it in order, each fits the column (or is one character
// wider than it), and what a line skips is blanks.
#include "RecordWrap.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

template <class TChar>
void CheckParagraph(std::basic_string_view<TChar> text, int wrapColumn, int tabSize)
{
    const auto lines = RecordWrapParagraph(text, wrapColumn, tabSize);
    const int size = static_cast<int>(text.size());
    if (lines.empty() || lines.front().start != 0 || lines.back().next != size)
        std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TRecordLine& line = lines[i];
        if (line.length < 0 || line.start + line.length > line.next || line.next > size)
            std::abort();
        if (i + 1 < lines.size() && (lines[i + 1].start != line.next || line.length < 1))
            std::abort();
        const auto shown = text.substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.length));
        if (line.length > 1 && RecordColumnOf(shown, line.length, tabSize) > std::max(wrapColumn, 1))
            std::abort();
        for (int k = line.start + line.length; k < line.next; ++k)
            if (text[static_cast<std::size_t>(k)] != TChar(' ') && text[static_cast<std::size_t>(k)] != TChar('\t'))
                std::abort();
    }
}

template <class TChar>
void Check(std::basic_string_view<TChar> text, int wrapColumn, int tabSize)
{
    std::basic_string<TChar> joined;
    std::basic_string<TChar> unbroken;
    for (const TChar c : text)
        if (c != TChar('\r') && c != TChar('\n'))
            unbroken += c;
    for (const auto& paragraph : RecordSplitParagraphs(text)) {
        if (paragraph.size() > static_cast<std::size_t>(RecordMaxParagraph))
            std::abort();
        joined += paragraph;
        CheckParagraph(std::basic_string_view<TChar>(paragraph), wrapColumn, tabSize);
    }
    if (joined != unbroken)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int wrapColumn = data[0] - 8;  // a few columns below 1 too
    const int tabSize = data[1] % 20 - 2;
    Check(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), wrapColumn, tabSize);
    std::u16string units;
    for (std::size_t i = 2; i + 1 < size; i += 2)
        units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    Check(std::u16string_view(units), wrapColumn, tabSize);
    return 0;
}
