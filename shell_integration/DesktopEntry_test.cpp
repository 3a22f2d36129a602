#include "DesktopEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntry, ValuesEscapeWhatWouldEndOrChangeThem)
{
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("Orbelane 95/NT v1.20")), QStringLiteral("Orbelane 95/NT v1.20"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("a\\b\nc\td\re")), QStringLiteral("a\\\\b\\nc\\td\\re"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral(" lead; = [x]")), QStringLiteral("\\slead; = [x]"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("  both  ")), QStringLiteral("\\s both \\s"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral(" ")), QStringLiteral("\\s"));
}

TEST(DesktopEntry, ControlCharactersLeaveNamesAndOnlyTheEscapedOnesStayInPaths)
{
    struct TCase {
        QString text;
        QString cleaned;
        bool unwritable;
    };
    const TCase cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain"), false},
        {QString::fromUtf8("a\0b", 3), QStringLiteral("ab"), true},
        {QStringLiteral("t\tn\nr\r"), QStringLiteral("tnr"), false},
        {QStringLiteral("\x01\x1f\x7f"), QString(), true},
        {QStringLiteral("c1\u0080\u009f"), QStringLiteral("c1"), true},
        {QStringLiteral("Grüße \u00a0\u2028"), QStringLiteral("Grüße \u00a0\u2028"), false},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.cleaned.toStdString());
        EXPECT_EQ(WithoutControlCharacters(row.text), row.cleaned);
        EXPECT_EQ(HoldsUnwritableControl(row.text), row.unwritable);
    }
}

TEST(DesktopEntry, CommandLinesSplitAtBlanksOutsideQuotes)
{
    EXPECT_EQ(SplitProgmanCommandLine(QStringLiteral("\"/opt/my app/orbelane\" /uninstall")),
              (QStringList{QStringLiteral("/opt/my app/orbelane"), QStringLiteral("/uninstall")}));
    EXPECT_EQ(SplitProgmanCommandLine(QStringLiteral("\"/p\"")), QStringList{QStringLiteral("/p")});
    // An empty pair of quotes is still one argument, an empty one, while blanks alone give no
    // argument.
    EXPECT_EQ(SplitProgmanCommandLine(QStringLiteral("\"\"")), QStringList{QString()});
    EXPECT_TRUE(SplitProgmanCommandLine(QStringLiteral("  ")).isEmpty());
}

TEST(DesktopEntry, AQuotedArgumentSplitsBackWhole)
{
    struct TCase {
        QString argument;
        QString quoted;
    };
    const TCase cases[] = {
        {QStringLiteral("/opt/my app/orbelane"), QStringLiteral("\"/opt/my app/orbelane\"")},
        {QStringLiteral("/opt/a\\b/o"), QStringLiteral("\"/opt/a\\b/o\"")},
        {QStringLiteral("/opt/say \"hi\"/o"), QStringLiteral("\"/opt/say \\\"hi\\\"/o\"")},
        {QStringLiteral("/opt/a\", b/o"), QStringLiteral("\"/opt/a\\\", b/o\"")},
        {QStringLiteral("/opt/a\\\"b/o"), QStringLiteral("\"/opt/a\\\\\\\"b/o\"")},
        {QStringLiteral("/opt/end\\"), QStringLiteral("\"/opt/end\\\\\"")},
        {QStringLiteral("\""), QStringLiteral("\"\\\"\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.argument.toStdString());
        EXPECT_EQ(ProgmanQuotedArgument(row.argument), row.quoted);
        EXPECT_EQ(SplitProgmanCommandLine(row.quoted), QStringList{row.argument});
        EXPECT_EQ(SplitProgmanCommandLine(row.quoted + QStringLiteral(" /uninstall")),
                  (QStringList{row.argument, QStringLiteral("/uninstall")}));
    }
}

TEST(DesktopEntry, ExecQuotesReservedArgumentsAndDoublesPercent)
{
    struct TCase {
        QStringList arguments;
        QString exec;
    };
    // Quotes appear when an argument holds a blank or a reserved character, and inside them a
    // backslash goes before ", `, $ and \. A percent sign is doubled without quoting. An empty
    // argument is written as "" so that it keeps its place.
    const TCase cases[] = {
        {{QStringLiteral("/opt/orbelane/orbelane")}, QStringLiteral("/opt/orbelane/orbelane")},
        {{QStringLiteral("/opt/orbelane/orbelane"), QStringLiteral("/uninstall")},
         QStringLiteral("/opt/orbelane/orbelane /uninstall")},
        {{QStringLiteral("/opt/my app/o")}, QStringLiteral("\"/opt/my app/o\"")},
        {{QStringLiteral("/a\"b`c$d\\e")}, QStringLiteral("\"/a\\\"b\\`c\\$d\\\\e\"")},
        {{QStringLiteral("/100%/o")}, QStringLiteral("/100%%/o")},
        {{QStringLiteral("/x"), QString()}, QStringLiteral("/x \"\"")},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.exec.toStdString());
        EXPECT_EQ(DesktopExecLine(row.arguments), row.exec);
    }
}

}  // namespace
