/*
 * Runs a table of accepted and refused number texts through TryStrToInt and StrToIntDef, then
 * checks the value and the error message of StrToInt separately. Each row states whether the text
 * parses and, if so, to what.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct TNumberCase {
    const char* text;
    bool ok;
    // Counts only for rows with ok set; the refused rows carry 0 as filler.
    std::int32_t value;
};

}  // namespace

TEST(SysUtils, NumberTexts)
{
    const TNumberCase cases[] = {
        {"0", true, 0},
        {"100", true, 100},
        {"-3000", true, -3000},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"-0x10", true, -16},
        {"0x80000008", true, static_cast<std::int32_t>(0x80000008u)},
        {"0xFFFFFFFF", true, -1},
        {"2147483648", false, 0},
        {"0x100000000", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"abc", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+1", false, 0},
        {"1.5", false, 0},
        {"$1F", false, 0},
        {"0x1G", false, 0},
        {"\xd9\xa3", false, 0},  // an Arabic-Indic digit is no decimal digit here
    };
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects 12345, so a parse that reports success without writing the value fails;
        // -77 below likewise cannot pass for a parsed number.
        std::int32_t value = 12345;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -77), c.ok ? c.value : -77);
    }
}

TEST(SysUtils, StrToIntRaisesTheConversionError)
{
    EXPECT_EQ(StrToInt(QStringLiteral("42")), 42);
    try {
        // The leading 4 is valid, so this also shows that trailing characters are not ignored.
        StrToInt(QStringLiteral("4x"));
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'4x' is not a valid integer value");
    }
}
