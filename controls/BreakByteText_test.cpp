/*
 * Checks the item list at its edges and at the names that are easy to misplace, then runs a table
 * of texts through the check and its message. Each case goes through both functions, so the
 * verdict, the value and the wording are held together.
 */
#include "BreakByteText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BreakByteText, Items)
{
    const auto items = BreakByteItems();
    // Stops the test here on a wrong size, since the lines below index up to 126.
    ASSERT_EQ(items.size(), 127u);
    EXPECT_EQ(items[0], "000 Nul");
    EXPECT_EQ(items[9], "009 TAB");
    EXPECT_EQ(items[10], "010 LF");
    EXPECT_EQ(items[13], "013 CR");
    EXPECT_EQ(items[26], "026 SUB");
    EXPECT_EQ(items[27], "027 ESC");
    EXPECT_EQ(items[31], "031 US");
    EXPECT_EQ(items[32], "032 Space");
    EXPECT_EQ(items[33], "033 !");
    EXPECT_EQ(items[48], "048 0");
    EXPECT_EQ(items[65], "065 A");
    EXPECT_EQ(items[126], "126 ~");
}

TEST(BreakByteText, Check)
{
    struct Case {
        const char* text;
        TBreakByteCheck check;
        int value;
        const char* message;
    };
    // "0120" passes as 12 because its fourth character is cut off, while " 7x" fails on the x
    // inside the head. The last case has two-byte characters: its message must quote three whole
    // ones, six bytes.
    const Case cases[] = {
        {"013 CR", TBreakByteCheck::Ok, 13, ""},
        {"010 LF", TBreakByteCheck::Ok, 10, ""},
        {"9", TBreakByteCheck::Ok, 9, ""},
        {"255", TBreakByteCheck::Ok, 255, ""},
        {" 7x", TBreakByteCheck::NotANumber, -1, "' 7x' is not a valid integer value"},
        {"  7", TBreakByteCheck::Ok, 7, ""},
        {"0120", TBreakByteCheck::Ok, 12, ""},
        {"abc def", TBreakByteCheck::NotANumber, -1, "'abc' is not a valid integer value"},
        {"", TBreakByteCheck::NotANumber, -1, "'' is not a valid integer value"},
        {"-", TBreakByteCheck::NotANumber, -1, "'-' is not a valid integer value"},
        {"300", TBreakByteCheck::OutOfRange, -1, "300 is not a valid break byte (0 to 255)"},
        {"-12", TBreakByteCheck::OutOfRange, -1, "-12 is not a valid break byte (0 to 255)"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9x", TBreakByteCheck::NotANumber, -1,
         "'\xC3\xA9\xC3\xA9\xC3\xA9' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No text here reads as -1, so a value still at -1 shows that a failed check left it
        // alone.
        int value = -1;
        EXPECT_EQ(CheckBreakByteText(c.text, value), c.check);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(BreakByteCheckMessage(c.check, c.text), c.message);
    }
}

}  // namespace
