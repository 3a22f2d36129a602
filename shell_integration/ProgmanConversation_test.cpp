/*
 * Drives real conversations against a temporary XDG root and checks what they leave on disk: the
 * file names, the raw bytes, and what desktop-file-validate, GLib and pyxdg make of them. The
 * fixture points the XDG variables at the root before a link is opened, because OpenLink settles
 * its folders at that moment. Execute texts then go through ExecuteMacro, and the helpers read the
 * files back instead of asking the conversation, whose state is private. Two tables push difficult
 * names and program paths along the same route, using the wizard's own texts. The tests need
 * /usr/bin/python3 with pyxdg and the GLib bindings, and desktop-file-validate on the path.
 */
#include "ProgmanConversation.h"

#include "SetupWizardItems.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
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

// The Exec value of one entry split into its arguments, as JSON.
const char* const kExecDump = R"(
import json, sys
import gi
gi.require_version('GLib', '2.0')
from gi.repository import GLib
keys = GLib.KeyFile()
keys.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
ok, argv = GLib.shell_parse_argv(keys.get_string('Desktop Entry', 'Exec'))
print(json.dumps(argv))
)";

// Nothing here starts this program, so it need not exist. The path holds no blank or reserved
// character, so its Exec form is the path itself and can be compared as plain text.
const QString kProgram = QStringLiteral("/opt/orbelane/orbelane");

// The texts the setup wizard sends for one group.
QStringList WizardTexts(const QString& group, bool withUninstall)
{
    // The old items are removed before the new one is added. On a fresh root there is nothing to
    // remove, and ReplaceItem still returns true for a missing file, so these texts also pass
    // where every result must be true.
    QStringList texts{QStringLiteral("[CreateGroup(") + group + QStringLiteral(",)]"),
                      QStringLiteral("[Replaceitem(Orbelane 95/NT v1.10)]"),
                      QStringLiteral("[Replaceitem(Orbelane 95/NT v1.20)]"),
                      QStringLiteral("[Additem(\"") + kProgram + QStringLiteral("\",Orbelane 95/NT v1.20,,,)]")};
    // The closing quote stands before /uninstall, so the command line splits into the program and
    // one argument.
    if (withUninstall)
        texts << QStringLiteral("[Additem(\"") + kProgram +
                     QStringLiteral("\" /uninstall,Orbelane 95/NT Uninstall,,,)]");
    // The group named here was never created. ExecuteMacro returns true for ShowGroup without
    // looking at the name, and the current group stays as it was.
    texts << QStringLiteral("[ShowGroup(nonexist,1)]");
    return texts;
}

// Each test gets its own fixture object and with it an empty root. The environment is shared by
// the whole process, so two of these tests must not run at once in one process.
class TProgmanConversationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // The two folders are only named here, not made. OpenLink has to create them with
        // everything below, and a test can put something else in their place first.
        data_ = root_.filePath(QStringLiteral("data"));
        config_ = root_.filePath(QStringLiteral("config"));
        savedData_ = qgetenv("XDG_DATA_HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", data_.toUtf8());
        qputenv("XDG_CONFIG_HOME", config_.toUtf8());
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable too, so such a variable ends up set
        // but empty, which the XDG base directory rules treat like unset.
        qputenv("XDG_DATA_HOME", savedData_);
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    // Each call uses a new conversation, so no current group carries over from one call to the
    // next; only the files do. Every text must succeed, so a test that expects a refusal has to
    // drive a conversation of its own.
    void Run(const QStringList& texts)
    {
        TProgmanConversation conversation;
        conversation.OpenLink();
        for (const QString& text : texts)
            EXPECT_TRUE(conversation.ExecuteMacro(text)) << text.toStdString();
        conversation.CloseLink();
    }

    // Every file written below the temporary root, relative to it, sorted.
    QStringList WrittenFiles() const
    {
        QStringList files;
        // Hidden files count as well: a probe file that OpenLink left behind, whose name starts
        // with a dot, would show up in the list. Folders are left out, so the four that OpenLink
        // makes do not disturb a test that expects no files.
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root_.path()).relativeFilePath(it.next());
        // The order in which a directory is read is not fixed; sorting lets tests compare the
        // whole list.
        files.sort();
        return files;
    }

    // desktop-file-validate must accept each .desktop and .directory file written.
    void ExpectEntriesValidate() const
    {
        for (const QString& file : WrittenFiles()) {
            // The .menu files are XML and no desktop entries, so the validator cannot judge them.
            // MenuTree covers them by having pyxdg build the menu.
            if (!file.endsWith(QStringLiteral(".desktop")) && !file.endsWith(QStringLiteral(".directory")))
                continue;
            QProcess validate;
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start(QStringLiteral("desktop-file-validate"), {root_.filePath(file)});
            // This is also false when the tool could not be started, so a missing
            // desktop-file-validate fails the test instead of passing unnoticed. The limit is
            // 60000 ms, one minute.
            ASSERT_TRUE(validate.waitForFinished(60000));
            const QByteArray output = validate.readAll();
            EXPECT_EQ(validate.exitCode(), 0) << file.toStdString() << ": " << output.toStdString();
            EXPECT_FALSE(output.contains("error")) << file.toStdString() << ": " << output.toStdString();
        }
    }

    // Each file written is UTF-8 and holds no control character but its line ends.
    void ExpectCleanText() const
    {
        for (const QString& file : WrittenFiles()) {
            QFile written(root_.filePath(file));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            const QString text = QString::fromUtf8(bytes);
            // Decoding replaces malformed bytes with U+FFFD, which encodes differently from what
            // was read. A lone byte FF, for example, comes back as EF BF BD, and the comparison
            // fails.
            EXPECT_EQ(text.toUtf8(), bytes) << file.toStdString() << " is not UTF-8";
            for (const QChar c : text)
                EXPECT_TRUE(c == u'\n' || c.category() != QChar::Other_Control)
                    << file.toStdString() << " holds U+" << std::hex << static_cast<unsigned>(c.unicode());
        }
    }

    // The arguments of the entry's Exec line as GLib reads the value and splits it (a doubled %
    // stays doubled: the launcher undoes it with the field codes).
    QStringList ExecArguments(const QString& file) const
    {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kExecDump), root_.filePath(file)});
        // The function returns a value, so the fatal ASSERT forms cannot be used here. After a
        // failure the output does not parse as JSON, the array is empty and the caller gets an
        // empty list.
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QStringList arguments;
        for (const QJsonValue& argument : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
            arguments << argument.toString();
        return arguments;
    }

    // The entry's Exec line as written, after "Exec=".
    QString ExecLine(const QString& file) const
    {
        // No escape is undone here, unlike in ExecArguments, so two entries can be compared by
        // their exact text. Splitting at line ends is enough because a newline inside a path is
        // written as an escape. An entry without an Exec line gives a null string.
        QFile entry(root_.filePath(file));
        EXPECT_TRUE(entry.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("Exec=")))
                return line.mid(5);
        }
        return QString();
    }

    // Lets one test go through many rows with the same root: the files of one row must not count
    // for the next. The root itself stays, and the next OpenLink creates the folders again. On the
    // first row there is nothing to remove yet.
    void ClearWrittenFiles() const
    {
        QDir(data_).removeRecursively();
        QDir(config_).removeRecursively();
    }

    // The merged menus as pyxdg reads them below a root menu that merges applications-merged.
    QJsonArray MenuTree() const
    {
        // The menus folder must exist already, so a link has to have been opened before this is
        // called. The file name matters: the default merge folder for applications.menu is
        // applications-merged, where CreateGroup writes its menus.
        const QString rootMenu = config_ + QStringLiteral("/menus/applications.menu");
        QFile file(rootMenu);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                   "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
                   "<DefaultMergeDirs/></Menu>\n");
        // Closing flushes the buffered text; Python would otherwise read an empty or partial menu.
        file.close();
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both search paths lead to a folder that does not exist, so the menus and applications
        // installed on the machine stay out of the result. XDG_DATA_HOME and XDG_CONFIG_HOME are
        // inherited as SetUp left them.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), root_.filePath(QStringLiteral("none")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root_.filePath(QStringLiteral("none")));
        python.setProcessEnvironment(environment);
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kMenuDump), rootMenu});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // The root menu is the helper's own file. Left in place, it would appear in a later
        // WrittenFiles.
        QFile::remove(rootMenu);
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }

    // The folder and all below it are deleted when the fixture object is destroyed, which is after
    // TearDown.
    QTemporaryDir root_;
    QString data_;
    QString config_;
    QByteArray savedData_;
    QByteArray savedConfig_;
};

TEST_F(TProgmanConversationTest, WizardGroupBecomesAMenuWithItsItems)
{
    Run(WizardTexts(QStringLiteral("Orbelane"), true));
    // The names show how ids are formed: "Orbelane 95/NT v1.20" becomes orbelane-95-nt-v1-20, in
    // lower case with a hyphen for the blank, the slash and the dot. An item's file name has the
    // group's id before its own. Removing v1.10 leaves no trace.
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
    // The dump script sorts the items by name, and a capital U comes before a small v, so the
    // uninstall item is first although it was added last.
    EXPECT_EQ(items[0].toArray()[0].toString(), QStringLiteral("Orbelane 95/NT Uninstall"));
    EXPECT_EQ(items[0].toArray()[1].toString(), kProgram + QStringLiteral(" /uninstall"));
    EXPECT_EQ(items[1].toArray()[0].toString(), QStringLiteral("Orbelane 95/NT v1.20"));
    EXPECT_EQ(items[1].toArray()[1].toString(), kProgram);
}

TEST_F(TProgmanConversationTest, ReplaceitemRemovesOnlyThatItemAndCreateGroupKeepsTheRest)
{
    // The same item name goes into two groups, next to an unrelated item. The second CreateGroup
    // makes Other the current group, so the last Additem lands there.
    Run({QStringLiteral("[CreateGroup(Orbelane,)]"),
         QStringLiteral("[Additem(\"/old/orbelane\",Orbelane 95/NT v1.10,,,)]"),
         QStringLiteral("[Additem(\"/usr/bin/true\",Notes,,,)]"), QStringLiteral("[CreateGroup(Other,)]"),
         QStringLiteral("[Additem(\"/old/orbelane\",Orbelane 95/NT v1.10,,,)]")});
    Run(WizardTexts(QStringLiteral("Orbelane"), false));
    const QStringList files = WrittenFiles();
    EXPECT_FALSE(files.contains(QStringLiteral("data/applications/orbelane-orbelane-orbelane-95-nt-v1-10.desktop")));
    EXPECT_TRUE(files.contains(QStringLiteral("data/applications/orbelane-orbelane-notes.desktop")));
    // The group id is part of the path, so removing v1.10 from Orbelane cannot reach the item of
    // the same name in Other.
    EXPECT_TRUE(files.contains(QStringLiteral("data/applications/orbelane-other-orbelane-95-nt-v1-10.desktop")));
    EXPECT_TRUE(files.contains(QStringLiteral("data/applications/orbelane-orbelane-orbelane-95-nt-v1-20.desktop")));
    ExpectEntriesValidate();
    const QJsonArray tree = MenuTree();
    ASSERT_EQ(tree.size(), 2);
}

TEST_F(TProgmanConversationTest, StartUpItemsGoToAutostartWithoutMenuFiles)
{
    Run(WizardTexts(QStringLiteral("StartUp"), false));
    // CreateGroup returns before it writes anything for the StartUp group, so the item is the only
    // file. Its name carries the fixed word startup in place of a group id.
    EXPECT_EQ(WrittenFiles(),
              QStringList{QStringLiteral("config/autostart/orbelane-startup-orbelane-95-nt-v1-20.desktop")});
    ExpectEntriesValidate();
    QFile entry(config_ + QStringLiteral("/autostart/orbelane-startup-orbelane-95-nt-v1-20.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The whole content is compared, which also shows that there is no Categories line: no submenu
    // collects these items.
    EXPECT_EQ(entry.readAll(), QByteArray("[Desktop Entry]\nType=Application\nName=Orbelane 95/NT v1.20\nExec=") +
                                   kProgram.toUtf8() + "\n");
}

TEST_F(TProgmanConversationTest, HostileNamesStayInTheirFoldersAndReadBackWhole)
{
    // The name holds a comma and the pair )] that ends an execute text, so it reads back whole
    // only if parsing does not stop at the first of them. The leading ../../ would climb out of
    // the folder if it reached a path unchanged.
    const QString group = QStringLiteral("../../x, [y)] \\ %u \"q\"\n$HOME");
    // The item name holds a backslash followed by t, which a key-file reader would turn into a tab
    // unless the backslash is escaped in the file. In the command line, the blank and the $ call
    // for quoting and the % has to be doubled.
    Run({QStringLiteral("[CreateGroup(") + group + QStringLiteral(",)]"),
         QStringLiteral("[Additem(\"/opt/my apps/o$1\" /a%b,/../../i\\tem\",,,)]")});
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
    // All but the line break, a control character that no menu shows.
    EXPECT_EQ(tree[0].toObject()[QStringLiteral("menu")].toString(), QString(group).remove(u'\n'));
    const QJsonArray items = tree[0].toObject()[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toArray()[0].toString(), QStringLiteral("/../../i\\tem\""));
    // The string escapes are undone; the Exec quoting stays for the launcher.
    EXPECT_EQ(items[0].toArray()[1].toString(), QStringLiteral("\"/opt/my apps/o\\$1\" /a%%b"));
}

TEST_F(TProgmanConversationTest, EveryEntryValidatesAndStaysInItsFolderWhateverTheName)
{
    // Each name is the wizard's group, the name of one more item in it and of an item of the
    // StartUp group. Control characters leave the names; what is left is shown whole.
    struct TRow {
        const char* label;
        QString name;
        // The name expected in the menu. When it is empty, no group can be made from the name, and
        // the checks below take another course.
        QString shown;
    };
    // Ten characters repeated 150 times make 1500, far more than the 255 bytes that common Linux
    // file systems allow in a file name. The id must be shortened for the files to be written,
    // while the displayed name keeps its full length.
    const QString longName = QStringLiteral("long name ").repeated(150);
    // The NUL row passes its length of 5, since the conversion would otherwise stop at the NUL and
    // lose the x. In the C0 row only the escape character itself goes, so [31m remains. The blanks
    // row needs its first blank escaped, because key-file readers skip blanks after the equals
    // sign.
    const TRow rows[] = {
        {"NUL", QString::fromUtf8("nul\0x", 5), QStringLiteral("nulx")},
        {"C0", QStringLiteral("tab\tnew\nline\rcr\x01\x1b[31m"), QStringLiteral("tabnewlinecr[31m")},
        {"controls alone", QStringLiteral("\x01\x1f\x7f"), QString()},
        {"C1", QStringLiteral("C1\u0085\u009fhere"), QStringLiteral("C1here")},
        {"up", QStringLiteral("../"), QStringLiteral("../")},
        {"root", QStringLiteral("/"), QStringLiteral("/")},
        {"folders", QStringLiteral("a/b"), QStringLiteral("a/b")},
        {"escape", QStringLiteral("../../etc/passwd"), QStringLiteral("../../etc/passwd")},
        {"blanks", QStringLiteral("  blanks  "), QStringLiteral("  blanks  ")},
        {"long", longName, longName},
        {"key-file syntax", QStringLiteral("key=value [Section] list;item"),
         QStringLiteral("key=value [Section] list;item")},
        {"shell syntax", QStringLiteral("\"q\" \\ %u $HOME `x`"), QStringLiteral("\"q\" \\ %u $HOME `x`")},
        {"non-ASCII", QStringLiteral("Grüße 日本 ✓"), QStringLiteral("Grüße 日本 ✓")},
        // Half a character is no text: it shows as Qt writes it in UTF-8.
        {"lone surrogate", QString(QChar(0xD800)) + u'x', QString::fromUtf8((QString(QChar(0xD800)) + u'x').toUtf8())},
        {"empty", QString(), QString()},
    };
    const QStringList folders{QStringLiteral("data/applications"), QStringLiteral("data/desktop-directories"),
                              QStringLiteral("config/menus/applications-merged"), QStringLiteral("config/autostart")};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        ClearWrittenFiles();
        TProgmanConversation conversation;
        conversation.OpenLink();
        QStringList texts = ProgmanItemTexts(row.name, kProgram, QStringLiteral("1.20"), true);
        // Order decides where these land: the wizard's texts leave the row's group current, so the
        // first Additem joins it. The second follows CreateGroup(StartUp) and goes to autostart.
        texts << QStringLiteral("[Additem(\"") + kProgram + QStringLiteral("\",") + row.name + QStringLiteral(",,,)]")
              << QStringLiteral("[CreateGroup(StartUp,)]")
              << QStringLiteral("[Additem(\"") + kProgram + QStringLiteral("\",") + row.name + QStringLiteral(",,,)]");
        // The results are not checked, because they differ by row: a name of nothing but control
        // characters makes CreateGroup fail and leaves no current group, so the items after it are
        // refused until StartUp is created.
        for (const QString& text : texts)
            conversation.ExecuteMacro(text);
        conversation.CloseLink();

        const QStringList files = WrittenFiles();
        // The group's menu, its name, its three items and the StartUp item; a name that is
        // nothing without its control characters makes no group, and the StartUp item is
        // named after its program.
        EXPECT_EQ(files.size(), row.shown.isEmpty() ? 1 : 6) << files.join(u' ').toStdString();
        for (const QString& file : files)
            EXPECT_TRUE(folders.contains(QFileInfo(file).path())) << file.toStdString();
        ExpectEntriesValidate();
        ExpectCleanText();
        // Without a group there is no .menu file, so there is no submenu to compare.
        if (row.shown.isEmpty())
            continue;
        const QJsonArray tree = MenuTree();
        ASSERT_EQ(tree.size(), 1);
        EXPECT_EQ(tree[0].toObject()[QStringLiteral("menu")].toString(), row.shown);
        QStringList names;
        for (const QJsonValue& item : tree[0].toObject()[QStringLiteral("items")].toArray())
            names << item.toArray()[0].toString();
        // Python sorts by code point and QString by UTF-16 unit. Sorting both lists here puts them
        // in one order, wherever the row's name falls.
        names.sort();
        QStringList expected{row.shown, QStringLiteral("Orbelane 95/NT Uninstall"),
                             QStringLiteral("Orbelane 95/NT v1.20")};
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

TEST_F(TProgmanConversationTest, ExecNamesTheProgramExactlyOrNoEntryIsWritten)
{
    // The program's path in an item's command line and in the autostart entry. Tab, newline
    // and carriage return have escapes; no other control character can be written, and a path
    // cut short would start another program or none.
    struct TRow {
        const char* label;
        QString program;
        // Whether the path can be carried by an Exec line. It decides for all three entries alike:
        // the item, the uninstall item and the autostart entry.
        bool written;
    };
    // In the row with quote, comma and blank, the path itself contains what looks like the end of
    // the quoted program and the start of the item name. The row with every reserved character
    // combines quoting, key-file escapes and the doubled percent sign in one path.
    const TRow rows[] = {
        {"blank", QStringLiteral("/opt/my programs/orbelane"), true},
        {"shell syntax", QStringLiteral("/opt/a;b $HOME `x` 'q' \\ (y) #z/orbelane"), true},
        {"percent", QStringLiteral("/opt/100%/orbelane"), true},
        {"key-file syntax", QStringLiteral("/opt/k=v [s]/orbelane"), true},
        {"non-ASCII", QStringLiteral("/opt/Grüße/orbelane"), true},
        {"quotes", QStringLiteral("/opt/say \"hi\"/orbelane"), true},
        {"quote, comma and blank", QStringLiteral("/opt/a\", b/orbelane"), true},
        {"backslash before a quote", QStringLiteral("/opt/a\\\"b\\/orbelane"), true},
        {"every reserved character", QStringLiteral("/opt/ \t\"'\\><~|&;$*?#()`%/orbelane"), true},
        {"tab", QStringLiteral("/opt/tab\there/orbelane"), true},
        {"newline", QStringLiteral("/opt/new\nline/orbelane"), true},
        {"carriage return", QStringLiteral("/opt/cr\rhere/orbelane"), true},
        {"C0", QStringLiteral("/opt/ctl\x01/orbelane"), false},
        {"escape", QStringLiteral("/opt/esc\x1b[31m/orbelane"), false},
        {"DEL", QStringLiteral("/opt/del\x7f/orbelane"), false},
        {"C1", QStringLiteral("/opt/c1\u0085/orbelane"), false},
    };
    const QString item = QStringLiteral("data/applications/orbelane-tools-orbelane-95-nt-v1-20.desktop");
    const QString uninstall = QStringLiteral("data/applications/orbelane-tools-orbelane-95-nt-uninstall.desktop");
    const QString autostart = QStringLiteral("config/autostart/Orbelane.desktop");
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        ClearWrittenFiles();
        // The texts the setup wizard sends for a group, with the program's two items.
        TProgmanConversation conversation;
        conversation.OpenLink();
        const QStringList texts = ProgmanItemTexts(QStringLiteral("Tools"), row.program, QStringLiteral("1.20"), true);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const bool isItem = texts[i].startsWith(QStringLiteral("[Additem("));
            // Only the Additem texts carry the program, so the others must succeed on every row.
            // For the DEL row, CreateGroup gives true and both Additem texts give false.
            EXPECT_EQ(conversation.ExecuteMacro(texts[i]), !isItem || row.written) << texts[i].toStdString();
        }
        conversation.CloseLink();
        // This entry is written without the conversation, so the closed link does not matter. Its
        // file name, Orbelane.desktop, lacks the orbelane-startup- prefix of StartUp items.
        SetAutostartEntry(true, row.program);
        EXPECT_EQ(QFileInfo::exists(root_.filePath(item)), row.written);
        EXPECT_EQ(QFileInfo::exists(root_.filePath(uninstall)), row.written);
        EXPECT_EQ(QFileInfo::exists(root_.filePath(autostart)), row.written);
        ExpectEntriesValidate();
        ExpectCleanText();
        if (!row.written)
            continue;
        // GLib undoes the quoting but not the field codes, so /opt/100%/orbelane is expected back
        // as /opt/100%%/orbelane. Paths without a percent sign are expected unchanged.
        QString program = row.program;
        program.replace(u'%', QStringLiteral("%%"));
        EXPECT_EQ(ExecArguments(item), QStringList{program});
        EXPECT_EQ(ExecArguments(uninstall), (QStringList{program, QStringLiteral("/uninstall")}));
        EXPECT_EQ(ExecArguments(autostart), QStringList{program});
        // The menu item and the autostart entry name the program with the same Exec text.
        EXPECT_EQ(ExecLine(item), ExecLine(autostart));
        // The argument /uninstall needs no quoting, so it follows the program's Exec text after a
        // single blank.
        EXPECT_EQ(ExecLine(uninstall), ExecLine(autostart) + QStringLiteral(" /uninstall"));
    }
}

TEST_F(TProgmanConversationTest, RefusesToConnectWhenAFolderCannotBeMade)
{
    // A plain file where the data folder should be: nothing below it can be created, even by root.
    QFile blocker(data_);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TProgmanConversation conversation;
    try {
        conversation.OpenLink();
        FAIL() << "OpenLink did not refuse";
    } catch (const EDdeError& error) {
        // The text is spelled out instead of taken from kDdeConnectError, so a change to the
        // constant is noticed here.
        EXPECT_STREQ(error.what(), "Unable to connect DDE conversation");
    }
    // The link counts as open only after all four folders have passed, so a throw leaves it closed
    // and ExecuteMacro returns false before it parses the text.
    EXPECT_FALSE(conversation.IsOpen());
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[CreateGroup(Orbelane,)]")));
    EXPECT_FALSE(QFileInfo::exists(config_ + QStringLiteral("/menus/applications-merged/orbelane-orbelane.menu")));
}

TEST_F(TProgmanConversationTest, AnItemWithoutANameIsNamedAfterItsProgram)
{
    // The name field between the first two commas is empty, so AddItem takes the last part of the
    // program's path, true, for both the Name line and the file name.
    Run({QStringLiteral("[CreateGroup(Tools,)]"), QStringLiteral("[Additem(\"/usr/bin/true\",,,,)]")});
    QFile entry(data_ + QStringLiteral("/applications/orbelane-tools-true.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The category is built from the group's id, tools, not from its name. It must equal the
    // Category in the group's .menu file, or the submenu would not pick the item up.
    EXPECT_EQ(entry.readAll(), QByteArray("[Desktop Entry]\nType=Application\nName=true\nExec=/usr/bin/true\n"
                                          "Categories=X-Orbelane-tools;\n"));
    ExpectEntriesValidate();
}

TEST_F(TProgmanConversationTest, CommandsWithoutAGroupOrOfNoKindWriteNothing)
{
    TProgmanConversation conversation;
    conversation.OpenLink();
    // The command line is valid, so the missing group alone causes the refusal. ReplaceItem tests
    // for the group in the same way before it builds a path.
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[Additem(\"/p\",x,,,)]")));
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[Replaceitem(x)]")));
    EXPECT_FALSE(conversation.ExecuteMacro(QStringLiteral("[DeleteGroup(x)]")));
    EXPECT_TRUE(conversation.ExecuteMacro(QStringLiteral("[ShowGroup(nonexist,1)]")));
    // OpenLink has made the folders and tried each with a probe file by now; none of the probes
    // may remain.
    EXPECT_TRUE(WrittenFiles().isEmpty());
}

}  // namespace
