/*
 * Builds the list of break-byte items and judges a text by its first three characters.
 * CheckBreakByteText cuts off that head, parses it and tests the range. BreakByteCheckMessage cuts
 * the same head again, so its message quotes just the part that was judged. Because an item starts
 * with three digits, a whole item such as "013 CR" passes as 13.
 */
#include "BreakByteText.h"

#include <cstdint>

namespace {

// Indexed by the byte value, so the order matters: entry 13 is "CR".
constexpr const char* kControlNames[32] = {"Nul", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Parses the whole of s as the platform's StrToInt does for decimal text: optional leading
// blanks, an optional sign, then digits only.
bool ParseInteger(std::string_view s, long& value)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Nothing is left after the blanks and the sign, as in "" or "-": no number, and value stays
    // as it was.
    if (i == s.size())
        return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');  // at most three digits: cannot overflow
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

std::vector<std::string> BreakByteItems()
{
    std::vector<std::string> items;
    for (int value = 0; value <= 126; ++value) {
        std::string item(3, '0');
        // 126 gives 126 / 100 = 1, 126 / 10 % 10 = 2 and 126 % 10 = 6.
        item[0] = static_cast<char>('0' + value / 100);
        item[1] = static_cast<char>('0' + value / 10 % 10);
        item[2] = static_cast<char>('0' + value % 10);
        item += ' ';
        if (value < 32)
            item += kControlNames[value];
        else if (value == 32)
            item += "Space";
        else
            item += static_cast<char>(value);
        items.push_back(std::move(item));
    }
    return items;
}

std::string BreakByteHead(std::string_view text)
{
    // Three characters, not bytes: a UTF-8 sequence is kept whole.
    std::size_t i = 0;
    for (int chars = 0; chars < 3 && i < text.size(); ++chars) {
        ++i;
        // UTF-8 continuation bytes have the form 10xxxxxx and belong to the character before them,
        // so C3 A9 counts once.
        while (i < text.size() && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(text.substr(0, i));
}

TBreakByteCheck CheckBreakByteText(std::string_view text, int& value)
{
    long parsed = 0;
    if (!ParseInteger(BreakByteHead(text), parsed))
        return TBreakByteCheck::NotANumber;
    // Three characters can spell anything from -99 to 999, so both bounds need the test.
    if (parsed < 0 || parsed > 255)
        return TBreakByteCheck::OutOfRange;
    value = static_cast<int>(parsed);
    return TBreakByteCheck::Ok;
}

std::string BreakByteCheckMessage(TBreakByteCheck check, std::string_view text)
{
    const std::string head = BreakByteHead(text);
    switch (check) {
    case TBreakByteCheck::NotANumber: return "'" + head + "' is not a valid integer value";
    case TBreakByteCheck::OutOfRange: {
        long parsed = 0;
        // The result needs no test: OutOfRange is given only for a head that has parsed.
        ParseInteger(head, parsed);
        return std::to_string(parsed) + " is not a valid break byte (0 to 255)";
    }
    case TBreakByteCheck::Ok: break;
    }
    return {};
}
