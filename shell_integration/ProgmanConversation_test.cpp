/*
 * Runs the conversation against real files in a temporary folder and checks the result with
 * outside readers. The fixture points the XDG variables at that folder, Run sends a list of texts
 * over one link, and the helpers then list the files, validate the entries and read the merged
 * menu back. The menu check needs the folders that OpenLink makes, so it comes after a Run.
 * desktop-file-validate and a Python with pyxdg and GLib must be installed.
 */
#include "ProgmanConversation.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Lists every submenu of the merged menus and its items as JSON: pyxdg builds the menu, and
// GLib's key-file reader, which undoes the string escapes as the desktop-entry rules say,
// reads each value: [{"menu": name, "items": [[name, exec], ...]}, ...].
const char* const kMenuDump = R"(
import json, sys
import xdg.Menu
import gi
gi.require_version('GLib', '2.0')
from gi.repository import GLib
def value(path, key):
    keys = GLib.KeyFile()
    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    return keys.get_string('Desktop Entry', key)
menu = xdg.Menu.parse(sys.argv[1])
out = []
for sub in menu.getEntries():
    if isinstance(sub, xdg.Menu.Menu):
        items = [[value(e.DesktopEntry.filename, 'Name'), value(e.DesktopEntry.filename, 'Exec')]
                 for e in sub.getEntries() if isinstance(e, xdg.Menu.MenuEntry)]
        out.append({"menu": value(sub.Directory.DesktopEntry.filename, 'Name'), "items": sorted(items)})
print(json.dumps(out))
)";

const QString kProgram = QStringLiteral("/opt/orbelane/orbelane");

// The texts the setup wizard sends for one group.
QStringList WizardTexts(const QString& group, bool withUninstall)
{
    // Both versions are replaced before the new item is added, so an old entry goes away and a
    // repeated run starts afresh. The group has to come first because the other texts act on it.
    QStringList texts{QStringLiteral("[CreateGroup(") + group + QStringLiteral(",)]"),
                      QStringLiteral("[Replaceitem(Orbelane 95/NT v1.10)]"),
                      QStringLiteral("[Replaceitem(Orbelane 95/NT v1.20)]"),
                      QStringLiteral("[Additem(\"") + kProgram + QStringLiteral("\",Orbelane 95/NT v1.20,,,)]")};
    if (withUninstall)
        texts << QStringLiteral("[Additem(\"") + kProgram +
                     QStringLiteral("\" /uninstall,Orbelane 95/NT Uninstall,,,)]");
    texts << QStringLiteral("[ShowGroup(nonexist,1)]");
    return texts;
}

// Gives each test its own empty data and config folders and puts the environment back afterwards.
// The conversation reads the variables in OpenLink, so they must be set before that call.
class TProgmanConversationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // These two folders are only named here, not created; OpenLink has to make them.
        data_ = root_.filePath(QStringLiteral("data"));
        config_ = root_.filePath(QStringLiteral("config"));
        savedData_ = qgetenv("XDG_DATA_HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", data_.toUtf8());
        qputenv("XDG_CONFIG_HOME", config_.toUtf8());
    }
    void TearDown() override
    {
        // A variable that was unset comes back as an empty one, which the XDG base directory rules
        // treat like an unset one.
        qputenv("XDG_DATA_HOME", savedData_);
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    void Run(const QStringList& texts)
    {
        TProgmanConversation conversation;
        conversation.OpenLink();
        // Each text must succeed, so a list for Run cannot hold a command that is meant to be
        // refused. The check does not stop the loop, and later texts are still sent.
        for (const QString& text : texts)
            EXPECT_TRUE(conversation.ExecuteMacro(text)) << text.toStdString();
        conversation.CloseLink();
    }

    // Every file written below the temporary root, relative to it, sorted.
    QStringList WrittenFiles() const
    {
        QStringList files;
        // Hidden files are included so that a leftover probe file, whose name begins with a dot,
        // would show up in the comparisons.
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root_.path()).relativeFilePath(it.next());
        // The iterator promises no order, and the tests compare whole lists.
        files.sort();
        return files;
    }

    // desktop-file-validate must accept each .desktop and .directory file written.
    void ExpectEntriesValidate() const
    {
        for (const QString& file : WrittenFiles()) {
            if (!file.endsWith(QStringLiteral(".desktop")) && !file.endsWith(QStringLiteral(".directory")))
                continue;
            QProcess validate;
            // Messages from both channels are joined so that a failure prints whatever the
            // validator said.
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start(QStringLiteral("desktop-file-validate"), {root_.filePath(file)});
            // The limit is one minute. A validator that is not installed fails here too.
            ASSERT_TRUE(validate.waitForFinished(60000));
            const QByteArray output = validate.readAll();
            EXPECT_EQ(validate.exitCode(), 0) << file.toStdString() << ": " << output.toStdString();
            // Warnings and hints are let through; the word "error" in the output fails the test
            // even with exit code 0.
            EXPECT_FALSE(output.contains("error")) << file.toStdString() << ": " << output.toStdString();
        }
    }

    // The merged menus as pyxdg reads them below a root menu that merges applications-merged.
    QJsonArray MenuTree() const
    {
        // The merge folder's name follows from this file's name: for applications.menu,
        // DefaultMergeDirs looks in applications-merged. The menus folder already exists, since
        // OpenLink made applications-merged inside it.
        const QString rootMenu = config_ + QStringLiteral("/menus/applications.menu");
        QFile file(rootMenu);
        // EXPECT is used here because ASSERT needs a function that returns nothing. If Python
        // fails, the result is an empty array and the caller's size check stops the test.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                   "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
                   "<DefaultMergeDirs/></Menu>\n");
        // Closing writes out the buffered text before Python opens the file.
        file.close();
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The system-wide folders are pointed at a path that does not exist, so menus installed on
        // the machine cannot add entries. The two home variables are inherited from SetUp.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), root_.filePath(QStringLiteral("none")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root_.filePath(QStringLiteral("none")));
        python.setProcessEnvironment(environment);
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kMenuDump), rootMenu});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // The root menu belongs to the check, not to the conversation, and must not appear in a
        // later WrittenFiles.
        QFile::remove(rootMenu);
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }

    QTemporaryDir root_;
    QString data_;
    QString config_;
    QByteArray savedData_;
    QByteArray savedConfig_;
};

TEST_F(TProgmanConversationTest, WizardGroupBecomesAMenuWithItsItems)
{
    Run(WizardTexts(QStringLiteral("Orbelane"), true));
    // The whole list is compared, which also shows that the Replaceitem texts and the folder
    // probes left nothing behind. The group's id appears twice in a row because the fixed prefix
    // is the same word.
    EXPECT_EQ(WrittenFiles(),
              (QStringList{QStringLiteral("config/menus/applications-merged/orbelane-orbelane.menu"),
                           QStringLiteral("data/applications/orbelane-orbelane-orbelane-95-nt-uninstall.desktop"),
                           QStringLiteral("data/applications/orbelane-orbelane-orbelane-95-nt-v1-20.desktop"),
                           QStringLiteral("data/desktop-directories/orbelane-orbelane.directory")}));
    ExpectEntriesValidate();
    const QJsonArray tree = MenuTree();
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].toObject()[QStringLiteral("menu")].toString(), QStringLiteral("Orbelane"));
    const QJsonArray items = tree[0].toObject()[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 2);
    // The script sorts the items by name, so Uninstall comes before v1.20.
    EXPECT_EQ(items[0].toArray()[0].toString(), QStringLiteral("Orbelane 95/NT Uninstall"));
    EXPECT_EQ(items[0].toArray()[1].toString(), kProgram + QStringLiteral(" /uninstall"));
    EXPECT_EQ(items[1].toArray()[0].toString(), QStringLiteral("Orbelane 95/NT v1.20"));
    EXPECT_EQ(items[1].toArray()[1].toString(), kProgram);
}

TEST_F(TProgmanConversationTest, ReplaceitemRemovesOnlyThatItemAndCreateGroupKeepsTheRest)
{
    // The same item name is put into two groups, giving two files that differ in the group part.
    // Notes is an item that the wizard's texts do not mention.
    Run({QStringLiteral("[CreateGroup(Orbelane,)]"),
         QStringLiteral("[Additem(\"/old/orbelane\",Orbelane 95/NT v1.10,,,)]"),
         QStringLiteral("[Additem(\"/usr/bin/true\",Notes,,,)]"), QStringLiteral("[CreateGroup(Other,)]"),
         QStringLiteral("[Additem(\"/old/orbelane\",Orbelane 95/NT v1.10,,,)]")});
    // A second link creates the group Orbelane again and replaces v1.10 there. Notes must survive
    // the new CreateGroup, and the v1.10 item of Other must survive the Replaceitem.
    Run(WizardTexts(QStringLiteral("Orbelane"), false));
    const QStringList files = WrittenFiles();
    EXPECT_FALSE(files.contains(QStringLiteral("data/applications/orbelane-orbelane-orbelane-95-nt-v1-10.desktop")));
    EXPECT_TRUE(files.contains(QStringLiteral("data/applications/orbelane-orbelane-notes.desktop")));
    EXPECT_TRUE(files.contains(QStringLiteral("data/applications/orbelane-other-orbelane-95-nt-v1-10.desktop")));
    EXPECT_TRUE(files.contains(QStringLiteral("data/applications/orbelane-orbelane-orbelane-95-nt-v1-20.desktop")));
    ExpectEntriesValidate();
    const QJsonArray tree = MenuTree();
    // Orbelane and Other each still have their submenu.
    ASSERT_EQ(tree.size(), 2);
}

TEST_F(TProgmanConversationTest, StartUpItemsGoToAutostartWithoutMenuFiles)
{
    Run(WizardTexts(QStringLiteral("StartUp"), false));
    // One file is the complete result: no directory file, no menu file and nothing under
    // applications.
    EXPECT_EQ(WrittenFiles(),
              QStringList{QStringLiteral("config/autostart/orbelane-startup-orbelane-95-nt-v1-20.desktop")});
    ExpectEntriesValidate();
    QFile entry(config_ + QStringLiteral("/autostart/orbelane-startup-orbelane-95-nt-v1-20.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The entry ends after Exec. A Categories line would serve no purpose, as no submenu collects
    // these items.
    EXPECT_EQ(entry.readAll(), QByteArray("[Desktop Entry]\nType=Application\nName=Orbelane 95/NT v1.20\nExec=") +
                                   kProgram.toUtf8() + "\n");
}

TEST_F(TProgmanConversationTest, HostileNamesStayInTheirFoldersAndReadBackWhole)
{
    // The name holds path steps, syntax characters, quotes, a line end and a variable. Its )] does
    // not end the command, because the closing text is matched at the end of the text. The id
    // becomes -x-y-u-q-home, with no slash or dot left to form a path.
    const QString group = QStringLiteral("../../x, [y)] \\ %u \"q\"\n$HOME");
    Run({QStringLiteral("[CreateGroup(") + group + QStringLiteral(",)]"),
         QStringLiteral("[Additem(\"/opt/my apps/o$1\" /a%b,/../../i\\tem\",,,)]")});
    // The folder is compared exactly, so a file in a subfolder would fail as well as one outside.
    for (const QString& file : WrittenFiles()) {
        const QString folder = QFileInfo(file).path();
        EXPECT_TRUE(folder == QStringLiteral("data/applications") ||
                    folder == QStringLiteral("data/desktop-directories") ||
                    folder == QStringLiteral("config/menus/applications-merged"))
            << file.toStdString();
    }
    ExpectEntriesValidate();
    const QJsonArray tree = MenuTree();
    ASSERT_EQ(tree.size(), 1);
    // The readable name comes back with its line end and backslash, although the file name has
    // lost them.
    EXPECT_EQ(tree[0].toObject()[QStringLiteral("menu")].toString(), group);
    const QJsonArray items = tree[0].toObject()[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 1);
    // The backslash before the t is doubled in the file. Left single, it would be read back as a
    // tab.
    EXPECT_EQ(items[0].toArray()[0].toString(), QStringLiteral("/../../i\\tem\""));
    // The string escapes are undone; the Exec quoting stays for the launcher.
    EXPECT_EQ(items[0].toArray()[1].toString(), QStringLiteral("\"/opt/my apps/o\\$1\" /a%%b"));
}

TEST_F(TProgmanConversationTest, RefusesToConnectWhenAFolderCannotBeMade)
{
    // A plain file where the data folder should be: nothing below it can be created, even by root.
    QFile blocker(data_);
    // Opening for writing creates the file. SetUp has only named this path, so it is still free.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TProgmanConversation conversation;
    try {
        conversation.OpenLink();
        // Reached only when nothing was thrown. FAIL also leaves the test, so the checks below run
        // just after a refusal.
        FAIL() << "OpenLink did not refuse";
    } catch (const EDdeError& error) {
        EXPECT_STREQ(error.what(), "Unable to connect DDE conversation");
    }
    EXPECT_FALSE(conversation.IsOpen());
    // With the link closed the text is turned away before it is parsed, so even a well-formed
    // CreateGroup writes nothing.
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[CreateGroup(Orbelane,)]")));
    EXPECT_FALSE(QFileInfo::exists(config_ + QStringLiteral("/menus/applications-merged/orbelane-orbelane.menu")));
}

TEST_F(TProgmanConversationTest, AnItemWithoutANameIsNamedAfterItsProgram)
{
    // The first of the four commas ends the command line and the other three belong to the closing
    // text, which leaves an empty name. The item is then called true, after the last part of the
    // path.
    Run({QStringLiteral("[CreateGroup(Tools,)]"), QStringLiteral("[Additem(\"/usr/bin/true\",,,,)]")});
    QFile entry(data_ + QStringLiteral("/applications/orbelane-tools-true.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The bytes are compared in full to fix the order of the lines and the semicolon that ends the
    // category list.
    EXPECT_EQ(entry.readAll(), QByteArray("[Desktop Entry]\nType=Application\nName=true\nExec=/usr/bin/true\n"
                                          "Categories=X-Orbelane-tools;\n"));
    ExpectEntriesValidate();
}

TEST_F(TProgmanConversationTest, CommandsWithoutAGroupOrOfNoKindWriteNothing)
{
    TProgmanConversation conversation;
    conversation.OpenLink();
    // The link is open but no group has been created on it, so well-formed item commands are
    // refused.
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[Additem(\"/p\",x,,,)]")));
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[Replaceitem(x)]")));
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[DeleteGroup(x)]")));
    // ShowGroup succeeds without a current group, since it has nothing to do on a menu.
    EXPECT_TRUE(conversation.ExecuteMacro(QStringLiteral("[ShowGroup(nonexist,1)]")));
    // Folders are not listed, only files, so the four that OpenLink made do not count. An empty
    // list also means that its probe files are gone.
    EXPECT_TRUE(WrittenFiles().isEmpty());
}

}  // namespace
