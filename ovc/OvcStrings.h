#pragma once
// String routines of the control layer: screen columns of text with TAB characters, TAB
// expansion, filtering of characters a font cannot show, and Boyer-Moore-Horspool search over
// single-byte text. No Qt here. A text is a pointer and a length; a NUL ends it early where
// the routine says so. A TabSize of 0 is taken as 1 so that no routine divides by zero.

#include <cstddef>
#include <cstdint>

constexpr char kTab = 9;

inline bool IsBlankOrTab(char ch)
{
    return ch == ' ' || ch == kTab;
}

// A TAB occurs among the first len characters of s.
bool HasTab(const char* s, std::ptrdiff_t len);

// Screen column of character index of s: a TAB moves to the next multiple of tabSize, any other
// character adds one; stops early at a NUL. Computed in 64 bits, so it never wraps.
std::int64_t CharIndexToScreenCol(const char* s, std::ptrdiff_t index, int tabSize);

// The number of characters that fill screen columns 0 to screenCol - 1, stopping at the NUL that
// ends s; when screenCol falls inside a TAB's expansion, the index of that TAB.
std::ptrdiff_t ScreenColToCharIndex(const char* s, std::int64_t screenCol, int tabSize);

// Replaces each of the first len characters of buf (stopping at a NUL) that lies below first or
// above last, compared as unsigned bytes, by defaultChar.
void FilterUnprintable(char* buf, std::ptrdiff_t len, std::uint8_t first, std::uint8_t last, char defaultChar);

// Copies the first len characters of s into dest with each TAB replaced by blanks up to the
// next multiple of tabSize, and ends the copy with a NUL. dest holds destSize characters, its
// NUL included: the copy is cut at destSize - 1 characters, so it never writes past the buffer.
// Returns the length written (without the NUL). destSize 0 writes nothing.
std::size_t ExpandTabText(char* dest, std::size_t destSize, const char* s, std::ptrdiff_t len, int tabSize);

// Boyer-Moore-Horspool. Patterns are at most 255 characters, so one byte holds every skip.
constexpr std::size_t kMaxSearchPattern = 255;

struct TBmhSkipTable {
    std::uint8_t Skip[256];
};

// Every entry is the pattern's length; then, for each character but the last at index i, its
// entry becomes length - 1 - i (later occurrences win). len is cut to kMaxSearchPattern.
void BmhMakeSkipTable(const char* pattern, std::size_t len, TBmhSkipTable& table);

// Offset of the first occurrence of pattern in buf[0, bufLen), or -1. The bytes compare as
// they are. The table must have been made from the same pattern.
std::ptrdiff_t BmhSearch(const char* buf, std::size_t bufLen, const TBmhSkipTable& table, const char* pattern,
                         std::size_t patternLen);

// As BmhSearch, but each buffer character is upper-cased (CharUpperA, Windows-1252) before it
// is compared; the pattern and its table must already be upper-cased.
std::ptrdiff_t BmhSearchUpper(const char* buf, std::size_t bufLen, const TBmhSkipTable& table, const char* pattern,
                              std::size_t patternLen);

// A pattern made ready once for many searches (a viewer's lines one by one), with case or
// without it (then upper-cased, CharUpperA, Windows-1252): with the bytes that match its first
// and its last character. A search then tests sixteen places at a time for both ends, and
// compares the rest of a place only where both ends match; it finds what BmhSearch (or
// BmhSearchUpper) finds.
struct TSearchPattern {
    const char* pattern = nullptr;  // patternLen characters, kept by the caller
    std::size_t patternLen = 0;
    bool matchCase = true;
    TBmhSkipTable table{};
    std::uint8_t firstBytes[2] = {0, 0};
    std::uint8_t lastBytes[2] = {0, 0};
    bool twoBytesEach = false;  // each end has at most two bytes that match it
};
// Without matchCase, pattern must already be upper-cased. It must stay in place while the
// result is used.
void PrepareSearchPattern(const char* pattern, std::size_t patternLen, bool matchCase, TSearchPattern& out);
std::ptrdiff_t SearchPattern(const char* buf, std::size_t bufLen, const TSearchPattern& pattern);
