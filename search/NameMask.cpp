#include "NameMask.h"

#include <cstddef>

namespace {

char FoldAscii(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool IsUtf8Continuation(char ch)
{
    return (static_cast<unsigned char>(ch) & 0xC0u) == 0x80u;
}

// The end of the character that starts at pos: a lead byte and its continuation bytes. A stray
// continuation byte counts as one character, so every step moves forward.
std::size_t NextCharacter(std::string_view text, std::size_t pos)
{
    ++pos;
    while (pos < text.size() && IsUtf8Continuation(text[pos]))
        ++pos;
    return pos;
}

// After a "*" followed by a plain character, the star's run can only end where the name has that
// character: skip straight there.
std::size_t SkipToLiteral(std::string_view mask, std::size_t m, std::string_view name, std::size_t n)
{
    if (m >= mask.size() || mask[m] == '*' || mask[m] == '?')
        return n;
    const char wanted = FoldAscii(mask[m]);
    while (n < name.size() && FoldAscii(name[n]) != wanted)
        ++n;
    return n;
}

}  // namespace

bool MatchesNameMask(std::string_view mask, std::string_view name)
{
    if (mask.empty())
        return false;
    if (mask == "*.*")
        return true;
    // Greedy match that, on a mismatch, lets the last "*" swallow one more character: linear in
    // the name for each star, with no recursion.
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            n = SkipToLiteral(mask, m, name, n);
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n = NextCharacter(name, n);
        } else if (m < mask.size() && FoldAscii(mask[m]) == FoldAscii(name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName = SkipToLiteral(mask, m, name, NextCharacter(name, starName));
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}
