/*
 * Turns text into 32-bit integers with one strict parser, TryStrToInt, and wraps it for callers
 * that prefer a fallback value or an exception. A sign is taken first, then a hexadecimal prefix,
 * and after that each remaining character must be a digit. The out value is written only on
 * success.
 */
#include "SysUtils.h"

bool TryStrToInt(const QString& text, std::int32_t& value)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        ++i;
    const bool hex = text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0;
    if (hex)
        i += 2;
    if (i >= text.size())
        return false;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (hex && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (hex && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Checked at each digit so a long run of digits cannot overflow the 64-bit sum.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    std::int64_t result;
    if (hex) {
        // Hexadecimal digits are a bit pattern, so 0x80000008 becomes -2147483640. Negating in 64
        // bits keeps -0x80000000 from overflowing; its low 32 bits are INT32_MIN again.
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        if (negative)
            result = -result;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
        return true;
    }
    result = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // The sign is applied before the range test because the negative side reaches one further:
    // -2147483648 passes, 2147483648 does not.
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue)
{
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::int32_t StrToInt(const QString& text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
