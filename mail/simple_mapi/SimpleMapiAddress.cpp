/*
 * Strips one bracket pair, tests the text as a whole and then byte by byte, and gives nothing at
 * the first failed test.
 */
#include "SimpleMapiAddress.h"

#include <algorithm>
#include <cctype>

namespace {

bool ContainsMailtoScheme(std::string_view text)
{
    constexpr std::string_view scheme = "mailto:";
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const auto found = std::search(text.begin(), text.end(), scheme.begin(), scheme.end(),
                                   [&](char a, char b) { return lower(a) == b; });
    return found != text.end();
}

}  // namespace

std::optional<std::string> SimpleMapiBareAddress(std::string_view text)
{
    // Only one pair comes off: "<<a@b>>" becomes "<a@b>", which the loop refuses, and "<>" becomes
    // empty, which the next test refuses.
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>')
        text = text.substr(1, text.size() - 2);
    if (text.empty() || text.front() == '-' || ContainsMailtoScheme(text))
        return std::nullopt;
    int ats = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 letters, pass.
        if (byte <= 0x20 || byte == 0x7f || c == '<' || c == '>')
            return std::nullopt;
        if (c == '@')
            ++ats;
    }
    if (ats != 1)
        return std::nullopt;
    return std::string(text);
}
