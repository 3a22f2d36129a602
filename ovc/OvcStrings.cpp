#include "OvcStrings.h"

#include "CodePages.h"

#include <algorithm>
#include <cstring>

namespace {

int SafeTab(int tabSize)
{
    return tabSize > 0 ? tabSize : 1;
}

struct TSameByte {
    char operator()(char ch) const { return ch; }
};
struct TUpperByte {
    const std::uint8_t* map = CharUpper1252Table();
    char operator()(char ch) const { return static_cast<char>(map[static_cast<std::uint8_t>(ch)]); }
};

template <class TFold>
std::ptrdiff_t Search(const char* buf, std::size_t bufLen, const TBmhSkipTable& table, const char* pattern,
                      std::size_t patternLen, TFold fold)
{
    patternLen = std::min(patternLen, kMaxSearchPattern);
    if (patternLen == 0 || patternLen > bufLen)
        return patternLen == 0 ? 0 : -1;
    const std::size_t last = patternLen - 1;
    const char lastChar = pattern[last];
    std::size_t pos = 0;
    // pos + last < bufLen is the invariant; written as a subtraction so a huge buffer cannot wrap.
    while (pos <= bufLen - patternLen) {
        const char ch = fold(buf[pos + last]);
        if (ch == lastChar) {
            std::size_t i = 0;
            while (i < last && fold(buf[pos + i]) == pattern[i])
                ++i;
            if (i == last)
                return static_cast<std::ptrdiff_t>(pos);
        }
        pos += table.Skip[static_cast<std::uint8_t>(ch)];
    }
    return -1;
}

}  // namespace

bool HasTab(const char* s, std::ptrdiff_t len)
{
    return len > 0 && std::memchr(s, kTab, static_cast<std::size_t>(len)) != nullptr;
}

std::int64_t CharIndexToScreenCol(const char* s, std::ptrdiff_t index, int tabSize)
{
    const int tab = SafeTab(tabSize);
    std::int64_t col = 0;
    for (std::ptrdiff_t i = 0; i < index && s[i] != 0; ++i) {
        if (s[i] == kTab)
            col += tab - col % tab;
        else
            ++col;
    }
    return col;
}

std::ptrdiff_t ScreenColToCharIndex(const char* s, std::int64_t screenCol, int tabSize)
{
    const int tab = SafeTab(tabSize);
    std::int64_t col = 0;
    std::ptrdiff_t i = 0;
    while (col < screenCol && s[i] != 0) {
        const std::int64_t next = s[i] == kTab ? col + (tab - col % tab) : col + 1;
        if (next > screenCol)
            return i;  // inside the expansion of this TAB
        col = next;
        ++i;
    }
    return i;
}

void FilterUnprintable(char* buf, std::ptrdiff_t len, std::uint8_t first, std::uint8_t last, char defaultChar)
{
    for (std::ptrdiff_t i = 0; i < len && buf[i] != 0; ++i) {
        const auto b = static_cast<std::uint8_t>(buf[i]);
        if (b < first || b > last)
            buf[i] = defaultChar;
    }
}

std::size_t ExpandTabText(char* dest, std::size_t destSize, const char* s, std::ptrdiff_t len, int tabSize)
{
    if (destSize == 0)
        return 0;
    const int tab = SafeTab(tabSize);
    const std::size_t room = destSize - 1;
    std::size_t out = 0;
    for (std::ptrdiff_t i = 0; i < len && out < room; ++i) {
        if (s[i] == kTab) {
            std::size_t blanks = static_cast<std::size_t>(tab) - out % static_cast<std::size_t>(tab);
            blanks = std::min(blanks, room - out);
            std::memset(dest + out, ' ', blanks);
            out += blanks;
        } else {
            dest[out++] = s[i];
        }
    }
    dest[out] = 0;
    return out;
}

void BmhMakeSkipTable(const char* pattern, std::size_t len, TBmhSkipTable& table)
{
    len = std::min(len, kMaxSearchPattern);
    std::memset(table.Skip, static_cast<int>(len), sizeof table.Skip);
    for (std::size_t i = 0; i + 1 < len; ++i)
        table.Skip[static_cast<std::uint8_t>(pattern[i])] = static_cast<std::uint8_t>(len - 1 - i);
}

std::ptrdiff_t BmhSearch(const char* buf, std::size_t bufLen, const TBmhSkipTable& table, const char* pattern,
                         std::size_t patternLen)
{
    return Search(buf, bufLen, table, pattern, patternLen, TSameByte{});
}

std::ptrdiff_t BmhSearchUpper(const char* buf, std::size_t bufLen, const TBmhSkipTable& table, const char* pattern,
                              std::size_t patternLen)
{
    return Search(buf, bufLen, table, pattern, patternLen, TUpperByte{});
}
