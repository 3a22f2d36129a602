/*
 * Lays out hex lines in a buffer the caller owns, and supplies the two tables through which a byte
 * search compares text. HexFormatLine leaves the look of the character column to HexDisplayChar.
 */
#include "HexLine.h"

#include "CodePages.h"

#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

char HexDisplayChar(std::uint8_t byte, bool filterChars, bool expandTabs)
{
    // With filterChars set a TAB is a full stop even when expandTabs is off, since 9 is below 32.
    if (byte == 0 || (byte == 9 && expandTabs) || (filterChars && (byte < 32 || byte > 127)))
        return '.';
    return static_cast<char>(byte);
}

void HexFormatLine(std::int64_t offset, const std::uint8_t* bytes, int count, bool filterChars, bool expandTabs,
                   char* dest)
{
    // The blanks written here are the separators and the columns of missing bytes; the loops below
    // fill in only digits and characters.
    std::memset(dest, ' ', kHexLineLength);
    dest[kHexLineLength] = '\0';
    auto ofs = static_cast<std::uint32_t>(offset);
    for (int i = 7; i >= 0; --i) {
        dest[i] = kHexDigits[ofs & 15];
        ofs >>= 4;
    }
    if (count > kHexLineBytes)
        count = kHexLineBytes;
    // The sixteenth byte (k = 15) puts its digits at 55 and 56 and its character at 74, the last
    // place before the NUL.
    for (int k = 0; k < count; ++k) {
        const std::uint8_t b = bytes[k];
        dest[10 + 3 * k] = kHexDigits[b >> 4];
        dest[11 + 3 * k] = kHexDigits[b & 15];
        dest[kHexCharColumn + k] = HexDisplayChar(b, filterChars, expandTabs);
    }
}

const THexFoldTable& HexFoldTable()
{
    static const THexFoldTable table = [] {
        THexFoldTable t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] =
                b <= 32 ? static_cast<std::uint8_t>(b) : CharUpper1252(static_cast<std::uint8_t>(b));
        return t;
    }();
    return table;
}

const THexFoldTable& HexIdentityTable()
{
    static const THexFoldTable table = [] {
        THexFoldTable t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
        return t;
    }();
    return table;
}
