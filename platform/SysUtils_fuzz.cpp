// The number texts of the settings and the history: any text (the input as UTF-8, and its
// bytes as UTF-16 code units) parsed by TryStrToInt, StrToIntDef and StrToInt, which agree with
// each other and with a plain reading of the rule in SysUtils.h: an optional "-", then decimal
// digits whose value fits in 32 bits, or "0x"/"0X" and hexadecimal digits whose value fits in
// 32 bits, taken as the bit pattern. Every number read writes back as text that reads the same.
#include "SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

int DigitValue(char16_t ch, bool hex)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (hex && ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (hex && ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

std::optional<std::int32_t> Reference(const QString& text)
{
    const std::u16string_view s(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == u'-';
    i += negative ? 1 : 0;
    const bool hex = s.size() >= i + 2 && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X');
    i += hex ? 2 : 0;
    if (i == s.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const int digit = DigitValue(s[i], hex);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        const auto pattern = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void Check(const QString& text)
{
    std::int32_t value = 0;
    const bool ok = TryStrToInt(text, value);
    const std::optional<std::int32_t> expected = Reference(text);
    if (ok != expected.has_value() || (ok && value != *expected))
        std::abort();
    if (StrToIntDef(text, 17) != (ok ? value : 17) || StrToIntDef(text, -3) != (ok ? value : -3))
        std::abort();
    bool threw = false;
    try {
        if (StrToInt(text) != value)
            std::abort();
    } catch (const EConvertError&) {
        threw = true;
    }
    if (threw == ok)
        std::abort();
    if (ok) {
        std::int32_t again = 0;
        if (!TryStrToInt(QString::number(value), again) || again != value)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QString units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    Check(units);
    return 0;
}
