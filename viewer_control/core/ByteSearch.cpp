/*
 * Counts a byte in a buffer and finds the first or last place where a pattern matches under a
 * folding table. The constructor collects the bytes that fold to the pattern's first and last byte
 * and builds two skip tables. If both sets are small and SSE2 is present, a search tests 16 starts
 * at a time by those two bytes; otherwise it steps by the tables. Either way MatchesAt confirms a
 * hit, so both routes give the same offset, or -1 when there is none.
 */
#include "ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::int64_t CountByte(const std::uint8_t* p, std::size_t n, std::uint8_t b)
{
    std::int64_t count = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(static_cast<char>(b));
    while (n >= 16) {
        // An equal byte compares as -1, so subtracting counts it; each lane holds up to 255.
        __m128i acc = _mm_setzero_si128();
        for (int i = 0; i < 255 && n >= 16; ++i, p += 16, n -= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(block, needle));
        }
        // Adds up the lanes of each 8-byte half; a half reaches at most 8 * 255 = 2040, so the low
        // 32 bits of each sum are enough.
        const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; n > 0; --n, ++p)
        count += *p == b;
    return count;
}

// The pattern needs at least one byte and must already be folded, since folded text is compared
// with it as it stands.
TByteSearch::TByteSearch(const std::uint8_t* pat, int len, const std::uint8_t* fold) : pat_(pat), len_(len), fold_(fold)
{
    bool small = true;
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t folded = fold[b];
        if (folded == pat[0]) {
            if (firstCount_ < 4)
                firstSet_[static_cast<std::size_t>(firstCount_)] = static_cast<std::uint8_t>(b);
            // A fifth member ends the wide route; counting then stops, and the sets are not used.
            small = small && ++firstCount_ <= 4;
        }
        if (folded == pat[len - 1]) {
            if (lastCount_ < 4)
                lastSet_[static_cast<std::size_t>(lastCount_)] = static_cast<std::uint8_t>(b);
            small = small && ++lastCount_ <= 4;
        }
    }
#if defined(__SSE2__)
    wide_ = small;
#else
    (void)small;
#endif
    // A byte that is not in the pattern lets the search move by the whole length. The last
    // position is left out, as its step would be 0. For "abcab" the steps are a 1, b 3, c 2,
    // others 5.
    skip_.fill(len);
    for (int i = 0; i < len - 1; ++i)
        skip_[pat[i]] = len - 1 - i;
    // The mirror image for backward searches, with position 0 left out; going downwards keeps the
    // smallest step. "abcab" gives a 3, b 1, c 2.
    skipBack_.fill(len);
    for (int j = len - 1; j >= 1; --j)
        skipBack_[pat[j]] = j;
}

bool TByteSearch::MatchesAt(const std::uint8_t* text) const
{
    for (int j = 0; j < len_; ++j)
        if (fold_[text[j]] != pat_[j])
            return false;
    return true;
}

#if defined(__SSE2__)
namespace {

// The sets padded by repeating a member, N compares a side; prepared once per scan.
template <int N>
struct TWideSets {
    __m128i first[N];
    __m128i last[N];
    TWideSets(const std::array<std::uint8_t, 4>& f, int nf, const std::array<std::uint8_t, 4>& l, int nl)
    {
        // A set with fewer than N members repeats its first one, so the extra compares admit no
        // new candidates.
        for (int i = 0; i < N; ++i) {
            first[i] = _mm_set1_epi8(static_cast<char>(f[static_cast<std::size_t>(i < nf ? i : 0)]));
            last[i] = _mm_set1_epi8(static_cast<char>(l[static_cast<std::size_t>(i < nl ? i : 0)]));
        }
    }
    // Bit k: text[k] may start a match (its first and last byte fit). Reads text[0 .. 15 + len - 1].
    std::uint32_t Candidates(const std::uint8_t* text, int len) const
    {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + len - 1));
        __m128i a = _mm_cmpeq_epi8(head, first[0]);
        __m128i b = _mm_cmpeq_epi8(tail, last[0]);
        for (int i = 1; i < N; ++i) {
            a = _mm_or_si128(a, _mm_cmpeq_epi8(head, first[i]));
            b = _mm_or_si128(b, _mm_cmpeq_epi8(tail, last[i]));
        }
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(a, b)));
    }
};

}  // namespace

template <int N>
std::int64_t TByteSearch::WideFirst(const std::uint8_t* text, std::int64_t n) const
{
    const TWideSets<N> sets(firstSet_, firstCount_, lastSet_, lastCount_);
    std::int64_t s = 0;
    // The block reads up to text[s + 15 + len_ - 1], which must lie inside the n bytes. With n =
    // 40 and len_ = 4, blocks start at 0 and 16, and the loop below tries 32 to 36.
    for (; s + 15 + len_ <= n; s += 16) {
        for (std::uint32_t mask = sets.Candidates(text + s, len_); mask != 0; mask &= mask - 1) {
            // The lowest set bit is the earliest start, so the first confirmed candidate is the
            // first match.
            const int k = __builtin_ctz(mask);
            if (MatchesAt(text + s + k))
                return s + k;
        }
    }
    for (; s + len_ <= n; ++s)
        if (MatchesAt(text + s))
            return s;
    return -1;
}

template <int N>
std::int64_t TByteSearch::WideLast(const std::uint8_t* text, std::int64_t n) const
{
    const TWideSets<N> sets(firstSet_, firstCount_, lastSet_, lastCount_);
    std::int64_t s = n - len_;
    // Here s is the highest start of the block. With n = 40 and len_ = 4 the blocks cover starts
    // 21 to 36 and 5 to 20, leaving 4 to 0 for the single steps.
    for (; s - 15 >= 0; s -= 16) {
        const std::int64_t base = s - 15;
        for (std::uint32_t mask = sets.Candidates(text + base, len_); mask != 0;) {
            // Takes the highest bit first, so the latest start wins.
            const int k = 31 - __builtin_clz(mask);
            if (MatchesAt(text + base + k))
                return base + k;
            mask &= ~(1u << k);
        }
    }
    for (; s >= 0; --s)
        if (MatchesAt(text + s))
            return s;
    return -1;
}
#endif

std::int64_t TByteSearch::FindFirst(const std::uint8_t* text, std::int64_t n) const
{
#if defined(__SSE2__)
    // Two compares a side are enough when, for example, a letter's two cases are the only bytes
    // that fold to it.
    if (wide_)
        return firstCount_ <= 2 && lastCount_ <= 2 ? WideFirst<2>(text, n) : WideFirst<4>(text, n);
#endif
    std::int64_t s = 0;
    const std::uint8_t lastChar = pat_[len_ - 1];
    while (s + len_ <= n) {
        const std::uint8_t c = fold_[text[s + len_ - 1]];
        if (c == lastChar && MatchesAt(text + s))
            return s;
        // The step comes from the byte under the pattern's last position and is at least 1, so the
        // loop ends and passes over no match.
        s += skip_[c];
    }
    return -1;
}

std::int64_t TByteSearch::FindLast(const std::uint8_t* text, std::int64_t n) const
{
#if defined(__SSE2__)
    if (wide_)
        return firstCount_ <= 2 && lastCount_ <= 2 ? WideLast<2>(text, n) : WideLast<4>(text, n);
#endif
    // Negative when the text is shorter than the pattern, which skips the loop and returns -1.
    std::int64_t s = n - len_;
    const std::uint8_t firstChar = pat_[0];
    while (s >= 0) {
        const std::uint8_t c = fold_[text[s]];
        if (c == firstChar && MatchesAt(text + s))
            return s;
        s -= skipBack_[c];
    }
    return -1;
}
