/*
 * Checks the byte scans against results worked out in a simpler way. NaiveFirst and NaiveLast try
 * one start after another through NaiveMatchAt, and on random text FindFirst and FindLast must
 * return the same starts. Only the text byte goes through the fold table in the comparison, so a
 * pattern has to be folded before either side gets it. The random generator has a fixed seed, so a
 * failing round can be repeated.
 */
#include "ByteSearch.h"
#include "HexLine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Does not check the range: the caller must keep s + pat.size() within text.size(), as both loops
// below do.
bool NaiveMatchAt(const std::vector<std::uint8_t>& text, std::size_t s, const std::vector<std::uint8_t>& pat,
                  const std::uint8_t* fold)
{
    for (std::size_t j = 0; j < pat.size(); ++j)
        if (fold[text[s + j]] != pat[j])
            return false;
    return true;
}

std::int64_t NaiveFirst(const std::vector<std::uint8_t>& text, const std::vector<std::uint8_t>& pat,
                        const std::uint8_t* fold)
{
    for (std::size_t s = 0; s + pat.size() <= text.size(); ++s)
        if (NaiveMatchAt(text, s, pat, fold))
            return static_cast<std::int64_t>(s);
    return -1;
}

std::int64_t NaiveLast(const std::vector<std::uint8_t>& text, const std::vector<std::uint8_t>& pat,
                       const std::uint8_t* fold)
{
    // The start is signed so that a pattern longer than the text ends the loop at once: 3 bytes of
    // text and a pattern of 5 give -2, hence -1.
    for (auto s = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(pat.size()); s >= 0; --s)
        if (NaiveMatchAt(text, static_cast<std::size_t>(s), pat, fold))
            return s;
    return -1;
}

TEST(ByteSearch, CountByte)
{
    std::vector<std::uint8_t> bytes(5000, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 3)
        bytes[i] = '\n';
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 4079u, 4080u, 4096u, 5000u}) {
        SCOPED_TRACE(n);
        // Line feeds sit at 0, 3, 6 and so on, so the count is n / 3 rounded up: 17 bytes hold
        // them at 0, 3, 6, 9, 12 and 15, and (17 + 2) / 3 is 6.
        EXPECT_EQ(CountByte(bytes.data(), n, '\n'), static_cast<std::int64_t>((n + 2) / 3));
    }
    // Every byte equal: more than 255 blocks of 16, so the lane sums are flushed.
    const std::vector<std::uint8_t> same(4096 * 3 + 5, 13);
    EXPECT_EQ(CountByte(same.data(), same.size(), 13), static_cast<std::int64_t>(same.size()));
}

// Both scans, with and without case, against the plain search on random text of few letters,
// so matches are frequent and every block and tail position is tried.
TEST(ByteSearch, AgreesWithAPlainSearch)
{
    std::mt19937 rng(3);
    const std::string alphabet = "abAB\xe9\xc9\x8a\x9a-";
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> text(rng() % 90);
        for (auto& b : text)
            b = static_cast<std::uint8_t>(alphabet[rng() % alphabet.size()]);
        // The text may be empty or shorter than these 1 to 6 bytes, which covers patterns that
        // cannot fit.
        std::vector<std::uint8_t> pat(1 + rng() % 6);
        for (auto& b : pat)
            b = static_cast<std::uint8_t>(alphabet[rng() % alphabet.size()]);
        const bool ignoreCase = round % 2 == 0;
        const std::uint8_t* fold = ignoreCase ? HexFoldTable().data() : HexIdentityTable().data();
        for (auto& b : pat)
            b = fold[b];
        const TByteSearch search(pat.data(), static_cast<int>(pat.size()), fold);
        const auto n = static_cast<std::int64_t>(text.size());
        ASSERT_EQ(search.FindFirst(text.data(), n), NaiveFirst(text, pat, fold)) << round;
        ASSERT_EQ(search.FindLast(text.data(), n), NaiveLast(text, pat, fold)) << round;
    }
}

TEST(ByteSearch, ByteWithManyFoldsUsesTheSkipSearch)
{
    // Every byte folds to itself here but 0..32 all count as one: a set too big for the wide scan.
    std::array<std::uint8_t, 256> fold{};
    for (int b = 0; b < 256; ++b)
        fold[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b <= 32 ? 0 : b);
    const std::vector<std::uint8_t> text = {'a', 'b', 9, 'c', 'a', 'b', 32, 'c'};
    const std::uint8_t pat[] = {'b', 0, 'c'};
    const TByteSearch search(pat, 3, fold.data());
    // Start 1 matches because 9 folds to 0, start 5 because 32 does; 5 is also the last start
    // possible, 8 - 3.
    EXPECT_EQ(search.FindFirst(text.data(), 8), 1);
    EXPECT_EQ(search.FindLast(text.data(), 8), 5);
}

}  // namespace
