/*
 * Converts between character indexes and screen columns, expands TABs, filters bytes and searches
 * single-byte text. Searching has two routes: a skip-table scan that handles every pattern length,
 * and a faster scan over a prepared pattern that tests both ends of many places at once.
 * SearchPattern chooses between them and falls back to the skip table whenever the prepared form
 * does not apply. Both routes take a fold functor, so exact and upper-cased matching share one
 * body; only the buffer is folded, never the pattern.
 */
#include "OvcStrings.h"

#include "CodePages.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int SafeTab(int tabSize)
{
    return tabSize > 0 ? tabSize : 1;
}

struct TSameByte {
    char operator()(char ch) const { return ch; }
};
// The cast to unsigned matters: where char is signed, bytes from 0x80 up would otherwise index
// before the table.
struct TUpperByte {
    const std::uint8_t* map = CharUpper1252Table();
    char operator()(char ch) const { return static_cast<char>(map[static_cast<std::uint8_t>(ch)]); }
};

template <class TFold>
std::ptrdiff_t Search(const char* buf, std::size_t bufLen, const TBmhSkipTable& table, const char* pattern,
                      std::size_t patternLen, TFold fold)
{
    // The same cut as in BmhMakeSkipTable, so the table and the comparison agree on which
    // character is the last one.
    patternLen = std::min(patternLen, kMaxSearchPattern);
    // An empty pattern matches at offset 0, even in an empty buffer. This test also keeps bufLen -
    // patternLen below from wrapping.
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
        // The skip depends on the folded character under the pattern's last position, whether or
        // not it matched. It is at least 1, because the table leaves out the pattern's last
        // character, so the loop always advances.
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
        // With a tab of 8, a TAB at column 3 adds 5 and one at column 8 adds a full 8.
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
        // With a tab of 8, "a\tb" and screenCol 5: 'a' brings col to 1, the TAB would bring it to
        // 8, so the result is 1, the TAB's own index.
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
    // One place is held back for the closing NUL. Unlike the routines above, this one does not
    // stop at a NUL in s, so len must not exceed what s holds.
    const std::size_t room = destSize - 1;
    std::size_t out = 0;
    for (std::ptrdiff_t i = 0; i < len && out < room; ++i) {
        if (s[i] == kTab) {
            std::size_t blanks = static_cast<std::size_t>(tab) - out % static_cast<std::size_t>(tab);
            // A TAB at the end of dest is cut to the blanks that still fit.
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
    // For "abcab" the entries are a = 1, b = 3 and c = 2, and 5 for all others. The final b is
    // left out, since its skip would be 0.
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

void PrepareSearchPattern(const char* pattern, std::size_t patternLen, bool matchCase, TSearchPattern& out)
{
    out.pattern = pattern;
    out.patternLen = std::min(patternLen, kMaxSearchPattern);
    out.matchCase = matchCase;
    BmhMakeSkipTable(pattern, out.patternLen, out.table);
    // Stays false for an empty pattern, which sends SearchPattern to the skip-table route.
    out.twoBytesEach = false;
    if (out.patternLen == 0)
        return;
    const std::uint8_t first = static_cast<std::uint8_t>(pattern[0]);
    const std::uint8_t last = static_cast<std::uint8_t>(pattern[out.patternLen - 1]);
    if (matchCase) {
        out.firstBytes[0] = out.firstBytes[1] = first;
        out.lastBytes[0] = out.lastBytes[1] = last;
        out.twoBytesEach = true;
        return;
    }
    const std::uint8_t* map = CharUpper1252Table();
    // The bytes that map to each end: the character itself and its lower case, if any.
    const auto cases = [map](std::uint8_t upper, std::uint8_t(&found)[2]) {
        int count = 0;
        for (int b = 0; b < 256; ++b) {
            if (map[b] != upper)
                continue;
            if (count == 2)
                return false;
            found[count++] = static_cast<std::uint8_t>(b);
        }
        if (count == 1)
            found[1] = found[0];
        return count > 0;
    };
    out.twoBytesEach = cases(first, out.firstBytes) && cases(last, out.lastBytes);
}

namespace {

template <class TFold>
std::ptrdiff_t SearchPrepared(const char* buf, std::size_t bufLen, const TSearchPattern& p, TFold fold)
{
    const std::size_t len = p.patternLen;
    // Compares only the characters between the ends, which the caller has already matched; for
    // lengths 1 and 2 there are none.
    const auto rest = [&](std::size_t at) {
        for (std::size_t i = 1; i + 1 < len; ++i)
            if (fold(buf[at + i]) != p.pattern[i])
                return false;
        return true;
    };
    // Needs 1 <= len <= bufLen, which SearchPattern checks first; a longer pattern would wrap the
    // subtraction.
    const std::size_t places = bufLen - len + 1;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i first0 = _mm_set1_epi8(static_cast<char>(p.firstBytes[0]));
    const __m128i first1 = _mm_set1_epi8(static_cast<char>(p.firstBytes[1]));
    const __m128i last0 = _mm_set1_epi8(static_cast<char>(p.lastBytes[0]));
    const __m128i last1 = _mm_set1_epi8(static_cast<char>(p.lastBytes[1]));
    const auto block = [&](std::size_t from, unsigned mask) -> std::ptrdiff_t {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + from + len - 1));
        const __m128i ends = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, first0), _mm_cmpeq_epi8(a, first1)),
                                           _mm_or_si128(_mm_cmpeq_epi8(b, last0), _mm_cmpeq_epi8(b, last1)));
        // Bit k stands for place from + k. Taking the lowest set bit first and then clearing it
        // returns the earliest match.
        for (mask &= static_cast<unsigned>(_mm_movemask_epi8(ends)); mask != 0; mask &= mask - 1) {
            const std::size_t place = from + static_cast<std::size_t>(__builtin_ctz(mask));
            if (rest(place))
                return static_cast<std::ptrdiff_t>(place);
        }
        return -1;
    };
    // Sixteen places at a time, while their last characters lie inside the buffer; the last
    // sixteen places overlap the ones already tested, which are masked out.
    if (places >= 16) {
        for (; at + 16 <= places; at += 16)
            if (const std::ptrdiff_t found = block(at, 0xFFFF); found >= 0)
                return found;
        // With 20 places the loop covers 0 to 15 and at is 16. The last block starts at 4, and the
        // mask 0xF000 keeps only places 16 to 19.
        if (at < places)
            return block(places - 16, (0xFFFFu << (at - (places - 16))) & 0xFFFF);
        return -1;
    }
#endif
    const char first = p.pattern[0];
    const char last = p.pattern[len - 1];
    // Takes all places when there are fewer than sixteen or no SSE2.
    for (; at < places; ++at)
        if (fold(buf[at]) == first && fold(buf[at + len - 1]) == last && rest(at))
            return static_cast<std::ptrdiff_t>(at);
    return -1;
}

}  // namespace

std::ptrdiff_t SearchPattern(const char* buf, std::size_t bufLen, const TSearchPattern& p)
{
    const std::size_t len = p.patternLen;
    if (!p.twoBytesEach || len == 0 || len > bufLen) {
        return p.matchCase ? BmhSearch(buf, bufLen, p.table, p.pattern, len)
                           : BmhSearchUpper(buf, bufLen, p.table, p.pattern, len);
    }
    return p.matchCase ? SearchPrepared(buf, bufLen, p, TSameByte{}) : SearchPrepared(buf, bufLen, p, TUpperByte{});
}
