/*
 * Two tables turn the high bytes of Windows-1252 and code page 437 into Unicode, and a third
 * table, built at compile time, folds case for the upper-case functions. Whole texts go byte by
 * byte through such a lookup and are then encoded as UTF-8. For text that may already be UTF-8,
 * one decoder step judges the sequence at a position and reports its length; the check and the
 * cleaning both loop over that step, so they agree on what is valid. Text of undeclared encoding
 * is checked first and goes through a code page only when the check rejects it. The tables are
 * constant, so calls share no changing state.
 */
#include "CodePages.h"

namespace {

// 0x80-0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 0x80-0xFF of code page 437.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Stops at three bytes, so ch must be below 0x10000. Both callers pass a char16_t from the tables,
// whose highest entry is 0x25A0. Example: 0x20AC gives 0xE0|2, 0x80|2, 0x80|0x2C, that is E2 82
// AC.
void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

enum class TUtf8Step { Char, Invalid, Cut };

// The sequence at the start of bytes (not empty). Char: a whole character of length bytes.
// Invalid: length bytes that make no character. Cut: a sequence well formed so far that the end
// of bytes breaks off; length is what is left of it.
TUtf8Step Utf8Step(std::string_view bytes, std::size_t& length)
{
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) {
        length = 1;
        return TUtf8Step::Char;
    }
    std::size_t needed = 0;
    char32_t ch = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 are left out because two bytes led by them could only spell values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 2, ch = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 3, ch = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 4, ch = lead & 0x07, minimum = 0x10000;
    } else {
        length = 1;  // a continuation byte, or a lead no shortest form starts with
        return TUtf8Step::Invalid;
    }
    // Stops in front of the first byte that is not a continuation, so that byte is judged afresh
    // by the next step. E2 82 'z' gives length 2, and the 'z' survives cleaning.
    std::size_t k = 1;
    for (; k < needed && k < bytes.size() && (static_cast<std::uint8_t>(bytes[k]) & 0xC0) == 0x80; ++k)
        ch = (ch << 6) | (static_cast<std::uint8_t>(bytes[k]) & 0x3F);
    length = k;
    // Running out of bytes is a cut; meeting a wrong byte earlier is an error. The value is not
    // yet checked here, so E0 80 at the end counts as cut although no third byte could complete
    // it.
    if (k < needed)
        return k == bytes.size() ? TUtf8Step::Cut : TUtf8Step::Invalid;
    // The value can be judged only once the sequence is complete. E0 80 AF decodes to 0x2F, below
    // the minimum 0x800, and ED A0 80 to the surrogate 0xD800. length already covers the sequence,
    // so it is rejected as one unit.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return TUtf8Step::Invalid;
    return TUtf8Step::Char;
}

struct TUpperTable {
    std::uint8_t map[256];
    constexpr TUpperTable() : map()
    {
        // Starts as the identity, so bytes without an upper case in this code page, such as 0xDF
        // and 0xB5, map to themselves.
        for (int i = 0; i < 256; ++i)
            map[i] = static_cast<std::uint8_t>(i);
        for (int c = 'a'; c <= 'z'; ++c)
            map[c] = static_cast<std::uint8_t>(c - 0x20);
        // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign
        // 0xD7.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7)
                map[c] = static_cast<std::uint8_t>(c - 0x20);
        // These pairs do not lie 0x20 apart, so the loops above cannot produce them.
        map[0x9A] = 0x8A;
        map[0x9C] = 0x8C;
        map[0x9E] = 0x8E;
        map[0xFF] = 0x9F;
    }
};

constexpr TUpperTable kUpper;

}  // namespace

char16_t Cp1252ToUnicode(std::uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80];
    return byte;
}

bool UnicodeToCp1252(char32_t ch, std::uint8_t& byte)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<std::uint8_t>(ch);
        return true;
    }
    // Only 0x80-0x9F and values above 0xFF get here. The undefined bytes stand in the table as
    // themselves, so U+0081 is found at index 1 and gives 0x81, while U+0080 is not found and
    // gives '?'.
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == ch) {
            byte = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    }
    byte = '?';
    return false;
}

char16_t Cp437ToUnicode(std::uint8_t byte)
{
    return byte < 0x80 ? byte : kCp437High[byte - 0x80];
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // A lower bound only: a high byte grows to two or three bytes.
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string Cp437ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::uint8_t CharUpper1252(std::uint8_t byte)
{
    return kUpper.map[byte];
}

// Points into static storage, so the caller does not free it and may keep it. Index it with an
// unsigned byte.
const std::uint8_t* CharUpper1252Table()
{
    return kUpper.map;
}

char CharUpperA(char ch)
{
    // Where char is signed, 0xE9 arrives as a negative number; without the cast to unsigned it
    // would index before the table.
    return static_cast<char>(kUpper.map[static_cast<std::uint8_t>(ch)]);
}

// Works in place on exactly length chars and does not stop at a NUL, which maps to itself.
void CharUpperBuffA(char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(kUpper.map[static_cast<std::uint8_t>(text[i])]);
}

bool IsUtf8(std::string_view bytes)
{
    // npos never equals the size, and empty input passes as 0 == 0.
    return Utf8WholeLength(bytes) == bytes.size();
}

std::size_t Utf8WholeLength(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length = 0;
        const TUtf8Step step = Utf8Step(bytes.substr(i), length);
        // A cut can only be the last sequence, so everything before i has already been accepted.
        // An earlier error returns npos first, even when the end is cut too.
        if (step == TUtf8Step::Cut)
            return i;
        if (step == TUtf8Step::Invalid)
            return std::string_view::npos;
        i += length;
    }
    return i;
}

std::string CleanUtf8(std::string_view bytes, bool cutAtEnd)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length = 0;
        const TUtf8Step step = Utf8Step(bytes.substr(i), length);
        // When the end is kept, a cut sequence falls through to the replacement below and becomes
        // a single U+FFFD, however many of its bytes are left.
        if (step == TUtf8Step::Cut && cutAtEnd)
            break;
        if (step == TUtf8Step::Char)
            out.append(bytes.substr(i, length));
        else
            out += kReplacement;
        // length is at least 1 for each outcome, which keeps the loop moving.
        i += length;
    }
    return out;
}

std::string UndeclaredTextToUtf8(std::string_view bytes, TSingleByteCodePage fallback, bool cutAtEnd)
{
    // Valid UTF-8 up to a cut character needs no cleaning: the text is the bytes before the cut.
    const std::size_t whole = Utf8WholeLength(bytes);
    if (whole != std::string_view::npos && (cutAtEnd || whole == bytes.size()))
        return std::string(bytes.substr(0, whole));
    // The fallback converts all the bytes, including parts that were well-formed UTF-8, so one
    // text is never read in two encodings.
    return fallback == TSingleByteCodePage::Cp437 ? Cp437ToUtf8(bytes) : Cp1252ToUtf8(bytes);
}
