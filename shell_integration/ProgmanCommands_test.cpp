#include "ProgmanCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgmanCommands, ParsesTheWizardsTextsWithNamesWhole)
{
    struct TCase {
        const char* text;
        TProgmanVerb verb;
        const char* name;
        const char* commandLine;
    };
    const TCase cases[] = {
        {"[CreateGroup(Orbelane,)]", TProgmanVerb::CreateGroup, "Orbelane", ""},
        // Commas, brackets and quotes inside a name stay in the name.
        {"[CreateGroup(A,)] [B(,)]", TProgmanVerb::CreateGroup, "A,)] [B(", ""},
        {"[CreateGroup(,)]", TProgmanVerb::CreateGroup, "", ""},
        {"[Replaceitem(Orbelane 95/NT v1.10)]", TProgmanVerb::ReplaceItem, "Orbelane 95/NT v1.10", ""},
        {"[Replaceitem(x)])]", TProgmanVerb::ReplaceItem, "x)]", ""},
        {"[replaceitem(lower)]", TProgmanVerb::ReplaceItem, "lower", ""},
        {"[Additem(\"/opt/orbelane/orbelane\",Orbelane 95/NT v1.20,,,)]", TProgmanVerb::AddItem, "Orbelane 95/NT v1.20",
         "\"/opt/orbelane/orbelane\""},
        {"[Additem(\"/opt/orbelane/orbelane\" /uninstall,Orbelane 95/NT Uninstall,,,)]", TProgmanVerb::AddItem,
         "Orbelane 95/NT Uninstall", "\"/opt/orbelane/orbelane\" /uninstall"},
        {"[Additem(\"/a,b/c\",n,,,)]", TProgmanVerb::AddItem, "n", "\"/a,b/c\""},
        {"[Additem(\"/p\",a,,,)],,,)]", TProgmanVerb::AddItem, "a,,,)]", "\"/p\""},
        // A quote of the path's own, after an odd run of backslashes, does not end it.
        {"[Additem(\"/a\\\", b\\\",c/o\" /uninstall,n,,,)]", TProgmanVerb::AddItem, "n",
         "\"/a\\\", b\\\",c/o\" /uninstall"},
        {"[Additem(\"/a\\\\\",n,,,)]", TProgmanVerb::AddItem, "n", "\"/a\\\\\""},
        {"[ShowGroup(nonexist,1)]", TProgmanVerb::ShowGroup, "nonexist", ""},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.text);
        const auto command = ParseProgmanCommand(QString::fromUtf8(row.text));
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->verb, row.verb);
        EXPECT_EQ(command->name, QString::fromUtf8(row.name));
        EXPECT_EQ(command->commandLine, QString::fromUtf8(row.commandLine));
    }
}

TEST(ProgmanCommands, VeryLongNamesAndPathsComeThroughWhole)
{
    // No length limit may cut a name or a path: each is about 100000 characters here, and both are
    // compared whole.
    const QString name(100000, u'n');
    const QString path = QStringLiteral("/") + QString(100000, u'p');
    const auto group = ParseProgmanCommand(QStringLiteral("[CreateGroup(") + name + QStringLiteral(",)]"));
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->name, name);
    const auto item = ParseProgmanCommand(QStringLiteral("[Additem(\"") + path + QStringLiteral("\",") + name +
                                          QStringLiteral(",,,)]"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->name, name);
    EXPECT_EQ(item->commandLine, QStringLiteral("\"") + path + QStringLiteral("\""));
}

TEST(ProgmanCommands, RefusesTextsOfNoCommand)
{
    // The Additem rows fail for different reasons. /p has no opening quote. In "/p",,,)] the
    // closing text takes all three commas, so no comma or blank is left after the closing quote.
    // In "/p"n the quote is followed by a letter. "[CreateGroup(x)]" lacks the comma that its
    // closing text needs.
    for (const char* text :
         {"", "[", "[CreateGroup(", "[CreateGroup(x)]", "[Replaceitem(x)", "CreateGroup(x,)]", "[Additem(/p,n,,,)]",
          "[Additem(\"/p\",,,)]", "[Additem(\"/p\"n,,,)]", "[DeleteGroup(x)]", "[ShowGroup(x,2)]"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseProgmanCommand(QString::fromUtf8(text)).has_value());
    }
}

TEST(ProgmanCommands, IdsKeepAsciiLettersAndDigitsOnly)
{
    struct TCase {
        const char* name;
        const char* id;
    };
    const TCase cases[] = {
        {"Orbelane", "orbelane"},
        {"Orbelane 95/NT v1.20", "orbelane-95-nt-v1-20"},
        {"Orbelane 95/NT Uninstall", "orbelane-95-nt-uninstall"},
        {"../../etc/passwd", "-etc-passwd"},
        {"a\\..\\b", "a-b"},
        {"  x  ", "-x-"},
        {"Ünïcödé Grüppe", "-n-c-d-gr-ppe"},
        {"emoji \xF0\x9F\x98\x80 end", "emoji-end"},
        {"", ""},
        {"StartUp", "startup"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProgmanMenuId(QString::fromUtf8(row.name)), QString::fromUtf8(row.id));
    }
    // A long id keeps its start and a hash of the whole, so long names differing at their end
    // stay apart within a file name's length.
    const QString longA = ProgmanMenuId(QString(500, u'g') + u'a');
    const QString longB = ProgmanMenuId(QString(500, u'g') + u'b');
    EXPECT_EQ(longA.size(), kProgmanMenuIdLimit);
    EXPECT_TRUE(longA.startsWith(QString(kProgmanMenuIdLimit - 9, u'g') + u'-')) << longA.toStdString();
    EXPECT_NE(longA, longB);
    EXPECT_EQ(ProgmanMenuId(QString(kProgmanMenuIdLimit, u'g')), QString(kProgmanMenuIdLimit, u'g'));
    // A cut just after a run joins the hash with that run's one "-".
    const QString cutAtRun =
        ProgmanMenuId(QString(kProgmanMenuIdLimit - 10, u'g') + QStringLiteral(" tail").repeated(9));
    EXPECT_EQ(cutAtRun.size(), kProgmanMenuIdLimit - 1);
    EXPECT_FALSE(cutAtRun.contains(QStringLiteral("--"))) << cutAtRun.toStdString();
    EXPECT_TRUE(IsProgmanStartupGroup(QStringLiteral("StartUp")));
    EXPECT_TRUE(IsProgmanStartupGroup(QStringLiteral("startup")));
    EXPECT_FALSE(IsProgmanStartupGroup(QStringLiteral("Start Up")));
}

}  // namespace
