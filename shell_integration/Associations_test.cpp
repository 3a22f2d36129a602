#include "Associations.h"

#include "ClassesRootSeed.h"
#include "Registry.h"
#include "ScopedConfigHome.h"

#include <gtest/gtest.h>

namespace {

constexpr TRegRoot kRoot = TRegRoot::ClassesRoot;

// With no name given, the data goes into the key's unnamed value, which is where the association
// functions look for names and commands.
void Put(const QString& key, const QString& data, const QString& name = QString())
{
    RegWriteValue(kRoot, key, name, data);
}

// Unlike the association readers, this keeps a missing value (nothing) apart from an empty one.
std::optional<QString> Get(const QString& key, const QString& name = QString())
{
    return RegReadValue(kRoot, key, name);
}

// A small classes root: the marker keeps the MIME database out.
class TAssociationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends the setup before anything is written, and the test body is
        // then not run.
        ASSERT_TRUE(config_.IsValid());
        Put(QString(), QStringLiteral("1"), kClassesRootSeedMarker);
        Put(QStringLiteral(".txt"), QStringLiteral("txtfile"));
        // A named value beside the unnamed one, which must not be taken for the ExtensionName.
        Put(QStringLiteral(".txt"), QStringLiteral("text/plain"), QStringLiteral("Content Type"));
        Put(QStringLiteral(".txt\\shell\\print\\command"), QStringLiteral("lp %1"));
        Put(QStringLiteral("txtfile"), QStringLiteral("Text Document"));
        Put(QStringLiteral("txtfile\\shell\\open\\command"), QStringLiteral("edit \"%1\""));
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec"), QStringLiteral("[open(\"%1\")]"));
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec\\application"), QStringLiteral("Edit"));
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec\\topic"), QStringLiteral("System"));
        // WriteShellAction does not handle this key, so it shows whether an edit spares what it
        // does not know.
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec\\ifexec"), QStringLiteral("[ifexec]"));
        Put(QStringLiteral("txtfile\\shell\\view"), QString());
        // Creates .bare on the way without giving it an unnamed value, so the extension exists but
        // its ExtensionName is empty.
        RegCreateKey(kRoot, QStringLiteral(".bare\\shell\\run"));
        Put(QStringLiteral(".lost"), QStringLiteral("nosuchclass"));
        // Has no leading dot, so it must stay out of the extension list, as must txtfile.
        RegCreateKey(kRoot, QStringLiteral("notanextension"));
    }

    // Built with the fixture before SetUp runs and destroyed after the test, so edits made by one
    // test do not reach the next.
    TScopedConfigHome config_;
};

}  // namespace

TEST_F(TAssociationsTest, ReadsExtensionsTypesAndActions)
{
    // The order is the one in which SetUp created the keys, not the alphabetical one.
    EXPECT_EQ(AssociationExtensions(),
              (QStringList{QStringLiteral("txt"), QStringLiteral("bare"), QStringLiteral("lost")}));
    EXPECT_EQ(AssociationExtensionName(QStringLiteral("txt")), QStringLiteral("txtfile"));
    EXPECT_EQ(AssociationDesktopName(QStringLiteral("txtfile")), QStringLiteral("Text Document"));
    EXPECT_EQ(ShellActionNames(QStringLiteral(".txt")), QStringList{QStringLiteral("print")});
    EXPECT_EQ(ShellActionNames(QStringLiteral("txtfile")),
              (QStringList{QStringLiteral("open"), QStringLiteral("view")}));

    const TShellAction open = ReadShellAction(QStringLiteral("txtfile"), QStringLiteral("open"));
    EXPECT_EQ(open.CommandLine, QStringLiteral("edit \"%1\""));
    EXPECT_EQ(open.DDECommand, QStringLiteral("[open(\"%1\")]"));
    EXPECT_EQ(open.DDEApplication, QStringLiteral("Edit"));
    EXPECT_EQ(open.DDETopic, QStringLiteral("System"));

    // No unnamed value: an empty ExtensionName, and so no class key and no defined actions.
    EXPECT_EQ(AssociationExtensionName(QStringLiteral("bare")), QString());
    EXPECT_EQ(AssociationDesktopName(QString()), std::nullopt);
    EXPECT_EQ(ShellActionNames(QStringLiteral(".bare")), QStringList{QStringLiteral("run")});
    // A class key that does not exist.
    EXPECT_EQ(AssociationDesktopName(QStringLiteral("nosuchclass")), std::nullopt);
    EXPECT_EQ(ShellActionNames(QStringLiteral("nosuchclass")), std::nullopt);
    EXPECT_EQ(AssociationExtensionName(QStringLiteral("gone")), std::nullopt);
}

TEST_F(TAssociationsTest, EditingRewritesWhatTheDialogShowsAndKeepsTheRest)
{
    struct TRow {
        const char* name;
        TShellAction action;
        bool command;      // command key there afterwards
        bool ddeexec;      // ddeexec key there afterwards
        bool application;  // ddeexec\application there afterwards
        bool topic;        // ddeexec\topic there afterwards
    };
    // The ddeexec key is expected as soon as one of the three DDE texts is set. "Only a topic"
    // therefore keeps it although the DDE command is empty, because the topic key lies below it.
    const TRow rows[] = {
        {"all four", {"view", "run %1", "[go]", "App", "Top"}, true, true, true, true},
        {"empty command line", {"view", "", "[go]", "App", "Top"}, false, true, true, true},
        {"no dde", {"view", "run %1", "", "", ""}, true, false, false, false},
        {"only a topic", {"view", "", "", "", "Top"}, false, true, false, true},
        {"only an application", {"view", "x", "", "App", ""}, true, true, true, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = QStringLiteral("txtfile\\shell\\view");
        // Clears what the previous row left, so that each row starts from the same full action and
        // its missing keys are ones this edit removed.
        RegDeleteKey(kRoot, path);
        // A first edit with everything, then the row's edit over it.
        WriteShellAction(QStringLiteral("txtfile"), {"view", "old", "[old]", "OldApp", "OldTopic"});
        WriteShellAction(QStringLiteral("txtfile"), row.action);
        EXPECT_EQ(RegKeyExists(kRoot, path + QStringLiteral("\\command")), row.command);
        EXPECT_EQ(RegKeyExists(kRoot, path + QStringLiteral("\\ddeexec")), row.ddeexec);
        EXPECT_EQ(RegKeyExists(kRoot, path + QStringLiteral("\\ddeexec\\application")), row.application);
        EXPECT_EQ(RegKeyExists(kRoot, path + QStringLiteral("\\ddeexec\\topic")), row.topic);
        // Removed keys come back as empty texts, so these comparisons hold for every row; only the
        // key checks above tell removed from empty.
        const TShellAction read = ReadShellAction(QStringLiteral("txtfile"), QStringLiteral("view"));
        EXPECT_EQ(read.CommandLine, row.action.CommandLine);
        EXPECT_EQ(read.DDECommand, row.action.DDECommand);
        EXPECT_EQ(read.DDEApplication, row.action.DDEApplication);
        EXPECT_EQ(read.DDETopic, row.action.DDETopic);
        // A kept ddeexec key must hold an unnamed value even when the command is empty: "only a
        // topic" gives an empty text here, not nothing.
        if (row.ddeexec) {
            EXPECT_EQ(Get(path + QStringLiteral("\\ddeexec")), row.action.DDECommand);
        }
    }
}

TEST_F(TAssociationsTest, EditingKeepsKeysTheDialogNeverShowsWhileADdeValueStays)
{
    const QString open = QStringLiteral("txtfile\\shell\\open");
    WriteShellAction(QStringLiteral("txtfile"), {"open", "", "", "", "System"});
    EXPECT_EQ(Get(open + QStringLiteral("\\ddeexec\\ifexec")), QStringLiteral("[ifexec]"));
    EXPECT_FALSE(RegKeyExists(kRoot, open + QStringLiteral("\\ddeexec\\application")));
    EXPECT_EQ(Get(open + QStringLiteral("\\ddeexec\\topic")), QStringLiteral("System"));
    EXPECT_EQ(Get(open + QStringLiteral("\\ddeexec")), QString());
}

TEST_F(TAssociationsTest, EmptyingEveryDdeFieldRemovesDdeexecWithAllItsSubkeys)
{
    // ddeexec\ifexec is never shown by the dialog, but it belongs to the DDE command that goes.
    const QString open = QStringLiteral("txtfile\\shell\\open");
    ASSERT_TRUE(RegKeyExists(kRoot, open + QStringLiteral("\\ddeexec\\ifexec")));
    WriteShellAction(QStringLiteral("txtfile"), {"open", "", "", "", ""});
    EXPECT_FALSE(RegKeyExists(kRoot, open + QStringLiteral("\\command")));
    EXPECT_FALSE(RegKeyExists(kRoot, open + QStringLiteral("\\ddeexec")));
    EXPECT_TRUE(RegKeyExists(kRoot, open));
    // A direct action is written under the extension's key, never under the class key.
    WriteShellAction(QStringLiteral(".txt"), {"open", "view %1", "", "", ""});
    EXPECT_EQ(Get(QStringLiteral(".txt\\shell\\open\\command")), QStringLiteral("view %1"));
    EXPECT_FALSE(RegKeyExists(kRoot, open + QStringLiteral("\\command")));
}

TEST_F(TAssociationsTest, AddingAndDeleting)
{
    // An action that exists keeps what it has.
    EXPECT_FALSE(AddShellAction(QStringLiteral("txtfile"), QStringLiteral("open")));
    EXPECT_EQ(ReadShellAction(QStringLiteral("txtfile"), QStringLiteral("open")).CommandLine,
              QStringLiteral("edit \"%1\""));
    // The extension had no shell key yet, so adding the action has to create that level as well.
    EXPECT_TRUE(AddShellAction(QStringLiteral(".lost"), QStringLiteral("edit")));
    EXPECT_TRUE(RegKeyExists(kRoot, QStringLiteral(".lost\\shell\\edit")));
    EXPECT_EQ(RegSubKeyNames(kRoot, QStringLiteral(".lost\\shell\\edit")), QStringList());
    // An empty name would otherwise address the shell key itself instead of an action below it.
    EXPECT_FALSE(AddShellAction(QStringLiteral(".lost"), QString()));
    // A name holding the separator names no single key.
    EXPECT_FALSE(AddShellAction(QStringLiteral(".lost"), QStringLiteral("a\\b")));
    // The refusal has to come before any write: not even the first part of the split name may be
    // left behind.
    EXPECT_FALSE(RegKeyExists(kRoot, QStringLiteral(".lost\\shell\\a")));

    EXPECT_TRUE(DeleteShellAction(QStringLiteral("txtfile"), QStringLiteral("open")));
    EXPECT_FALSE(RegKeyExists(kRoot, QStringLiteral("txtfile\\shell\\open")));
    // Deleting again reports false, since the key is already gone.
    EXPECT_FALSE(DeleteShellAction(QStringLiteral("txtfile"), QStringLiteral("open")));

    EXPECT_TRUE(DeleteAssociationExtension(QStringLiteral("txt")));
    EXPECT_FALSE(RegKeyExists(kRoot, QStringLiteral(".txt")));
    // Deleting the extension takes its direct actions along, but the class key it named survives,
    // as other extensions may name it too.
    EXPECT_TRUE(RegKeyExists(kRoot, QStringLiteral("txtfile")));
    EXPECT_FALSE(DeleteAssociationExtension(QStringLiteral("txt")));
}

TEST_F(TAssociationsTest, AKeyOfOnlyADotIsTheEmptyExtension)
{
    Put(QStringLiteral("."), QStringLiteral("dotfile"));
    Put(QStringLiteral(".\\shell\\open\\command"), QStringLiteral("dot %1"));
    ASSERT_TRUE(AssociationExtensions().contains(QString()));
    EXPECT_EQ(AssociationExtensionName(QString()), QStringLiteral("dotfile"));
    const QString base = ShellActionBase(TActionPlace::Direct, QString(), QStringLiteral("dotfile"));
    EXPECT_EQ(ShellActionNames(base), QStringList{QStringLiteral("open")});
    EXPECT_EQ(ReadShellAction(base, QStringLiteral("open")).CommandLine, QStringLiteral("dot %1"));
    EXPECT_TRUE(DeleteAssociationExtension(QString()));
    EXPECT_FALSE(RegKeyExists(kRoot, QStringLiteral(".")));
}

TEST_F(TAssociationsTest, AFileTypeNameNoKeyCanHaveIsSkippedWithoutAnError)
{
    // An ExtensionName is any text; one with a control character names no key the store can
    // make, so adding or editing its actions writes nothing and raises nothing.
    const QString name = QStringLiteral("bad\tname");
    Put(QStringLiteral(".ctl"), name);
    EXPECT_EQ(AssociationExtensionName(QStringLiteral("ctl")), name);
    EXPECT_EQ(AssociationDesktopName(name), std::nullopt);
    bool added = true;
    EXPECT_NO_THROW(added = AddShellAction(name, QStringLiteral("open")));
    EXPECT_FALSE(added);
    EXPECT_NO_THROW(WriteShellAction(name, {"open", "run %1", "[go]", "App", "Top"}));
    EXPECT_NO_THROW(AddShellAction(QStringLiteral(".ctl"), QStringLiteral("new\nline")));
    EXPECT_EQ(ShellActionNames(QStringLiteral(".ctl")), std::nullopt);
    EXPECT_EQ(RegSubKeyNames(kRoot, QString()).filter(QStringLiteral("bad")), QStringList());
}
