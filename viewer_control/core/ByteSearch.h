#pragma once
// Byte scans of the file viewer over one buffer: counting a byte, and finding a pattern whose
// bytes are compared through a folding table (identity, or upper case for a search that
// ignores case). No Qt here.

#include <array>
#include <cstddef>
#include <cstdint>

// How many of the n bytes at p equal b.
std::int64_t CountByte(const std::uint8_t* p, std::size_t n, std::uint8_t b);

class TByteSearch {
public:
    // pat holds len (1..255) bytes already folded; fold maps every byte of the text.
    TByteSearch(const std::uint8_t* pat, int len, const std::uint8_t* fold);

    int Length() const { return len_; }
    // The first start s in [0, n - len] where the pattern matches text, or -1.
    std::int64_t FindFirst(const std::uint8_t* text, std::int64_t n) const;
    // The last such start, or -1.
    std::int64_t FindLast(const std::uint8_t* text, std::int64_t n) const;

private:
    bool MatchesAt(const std::uint8_t* text) const;
    template <int N>
    std::int64_t WideFirst(const std::uint8_t* text, std::int64_t n) const;
    template <int N>
    std::int64_t WideLast(const std::uint8_t* text, std::int64_t n) const;

    const std::uint8_t* pat_;
    int len_;
    const std::uint8_t* fold_;
    // The raw bytes that fold to the pattern's first and last byte. When each set is small
    // (as it is for letters: a byte and its other case) sixteen starts are tested at once.
    std::array<std::uint8_t, 4> firstSet_{};
    std::array<std::uint8_t, 4> lastSet_{};
    int firstCount_ = 0;
    int lastCount_ = 0;
    bool wide_ = false;
    std::array<int, 256> skip_{};      // Horspool shifts towards the end
    std::array<int, 256> skipBack_{};  // and towards the start
};
