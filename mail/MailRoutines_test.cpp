#include "MailRoutines.h"

#include "Registry.h"
#include "ScopedConfigHome.h"

#include <gtest/gtest.h>

namespace {

TEST(MailRoutines, SplitAddressAtTheFirstBar)
{
    struct TCase {
        const char* text;
        const char* address;
        const char* name;
    };
    // A second bar stays in the name, and a leading bar gives an empty address rather than no
    // split.
    const TCase cases[] = {
        {"abc|def", "abc", "def"}, {"x|y|z", "x", "y|z"}, {"|x", "", "x"}, {"abc", "abc", ""}, {"", "", ""}};
    for (const TCase& row : cases) {
        // Names the failing row, since all rows share the same two expectations.
        SCOPED_TRACE(row.text);
        const auto [address, name] = SplitAddress(QString::fromUtf8(row.text));
        EXPECT_EQ(address, QString::fromUtf8(row.address));
        EXPECT_EQ(name, QString::fromUtf8(row.name));
    }
}

TEST(MailRoutines, BoundaryIsEightDigitsWithoutNine)
{
    QString all;
    for (int i = 0; i < 200; ++i) {
        const QString boundary = MakeBoundary();
        // ASSERT stops at the first bad boundary; the comparisons after the loop rely on pieces of
        // eight digits.
        ASSERT_EQ(boundary.size(), 8);
        for (QChar c : boundary)
            ASSERT_TRUE(c >= u'0' && c <= u'8') << boundary.toStdString();
        all += boundary;
    }
    // One generator for the run: draws in the same instant still differ.
    EXPECT_NE(all.left(8), all.mid(8, 8));
    // With 1600 digits drawn from nine values, a missing one means a wrong range, not bad luck.
    for (QChar digit = u'0'; digit <= u'8'; digit = QChar(digit.unicode() + 1))
        EXPECT_TRUE(all.contains(digit));
}

TEST(MailRoutines, MimeTypeFromTheClassesRoot)
{
    // Seeded from the desktop's database on the first use of a new store; the user's own
    // values win.
    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    EXPECT_EQ(GetMimeType(QStringLiteral("/tmp/a.dir/notes.txt")), QStringLiteral("text/plain"));
    EXPECT_EQ(GetMimeType(QStringLiteral("report.PDF")), QStringLiteral("application/pdf"));
    EXPECT_EQ(GetMimeType(QStringLiteral("/tmp/a.dir/noextension")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(GetMimeType(QStringLiteral("x.no-such-extension")), QStringLiteral("application/octet-stream"));
    RegWriteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("Content Type"),
                  QStringLiteral("text/x-mine"));
    EXPECT_EQ(GetMimeType(QStringLiteral("notes.txt")), QStringLiteral("text/x-mine"));
    const QString longest = QStringLiteral("text/") + QString(250, QLatin1Char('x'));
    RegWriteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("Content Type"), longest);
    EXPECT_EQ(GetMimeType(QStringLiteral("notes.txt")), longest);
    RegWriteValue(TRegRoot::ClassesRoot, QString(), QStringLiteral("Content Type"), QStringLiteral("text/x-root"));
    EXPECT_EQ(GetMimeType(QStringLiteral("noextension")), QStringLiteral("text/x-root"));
    RegDeleteValue(TRegRoot::ClassesRoot, QString(), QStringLiteral("Content Type"));
    // A value that would break the part's header line, or pass any line's length, is no type.
    for (const QString& broken : {QStringLiteral("text/plain\r\nX-Extra: 1"), QStringLiteral("text/plain\n"),
                                  QStringLiteral("text/pl") + QChar(u'\0') + QStringLiteral("ain"),
                                  QStringLiteral("text/") + QString(251, QLatin1Char('x'))}) {
        RegWriteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("Content Type"), broken);
        EXPECT_EQ(GetMimeType(QStringLiteral("notes.txt")), QStringLiteral("application/octet-stream"));
    }
    RegDeleteValue(TRegRoot::ClassesRoot, QStringLiteral(".txt"), QStringLiteral("Content Type"));
}

TEST(MailRoutines, FileNameAfterTheLastSlash)
{
    EXPECT_EQ(MailFileName(QStringLiteral("/a/b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(MailFileName(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
    // A backslash is an ordinary character in a name here, not a separator.
    EXPECT_EQ(MailFileName(QStringLiteral("a\\b.txt")), QStringLiteral("a\\b.txt"));
}

}  // namespace
