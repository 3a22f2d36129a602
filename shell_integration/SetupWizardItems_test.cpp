#include "SetupWizardItems.h"

#include "ProgmanCommands.h"
#include "ScopedConfigHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SetupWizardItems, ExecuteTextsInTheirOrder)
{
    const QString program = QStringLiteral("/opt/orbelane/orbelane");
    EXPECT_EQ(ProgmanItemTexts(QStringLiteral("My, (Group)"), program, QStringLiteral("1.20"), true),
              (QStringList{"[CreateGroup(My, (Group),)]", "[Replaceitem(Orbelane 95/NT v1.10)]",
                           "[Replaceitem(Orbelane 95/NT v1.20)]",
                           "[Additem(\"/opt/orbelane/orbelane\",Orbelane 95/NT v1.20,,,)]",
                           "[Additem(\"/opt/orbelane/orbelane\" /uninstall,Orbelane 95/NT Uninstall,,,)]",
                           "[ShowGroup(nonexist,1)]"}));
    // Without the uninstall item one of the six texts above drops out.
    EXPECT_EQ(ProgmanItemTexts(QStringLiteral("StartUp"), program, QStringLiteral("1.20"), false).size(), 5);
}

// The group names contain the syntax's own delimiters. "a,)]b" gives "[CreateGroup(a,)]b,)]",
// where a parser stopping at the first ",)]" would return just "a".
TEST(SetupWizardItems, EveryTextParsesBackWithItsWholeName)
{
    const QString program = QStringLiteral("/opt/orbelane/orbelane");
    for (const QString& group :
         {QStringLiteral("Orbelane"), QStringLiteral("a,)]b"), QStringLiteral("[CreateGroup(x,)]"),
          QStringLiteral("../../etc"), QString(5000, u'g')}) {
        // Cuts the 5000-character group so that a failure message stays readable.
        SCOPED_TRACE(group.left(40).toStdString());
        const QStringList texts = ProgmanItemTexts(group, program, QStringLiteral("1.20"), true);
        const TProgmanVerb verbs[] = {TProgmanVerb::CreateGroup, TProgmanVerb::ReplaceItem, TProgmanVerb::ReplaceItem,
                                      TProgmanVerb::AddItem,     TProgmanVerb::AddItem,     TProgmanVerb::ShowGroup};
        // An ASSERT, because the loop and the checks after it index the list up to 5.
        ASSERT_EQ(texts.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const auto command = ParseProgmanCommand(texts[i]);
            // Ends the test before an empty result is dereferenced on the next line.
            ASSERT_TRUE(command) << texts[i].left(60).toStdString();
            EXPECT_EQ(command->verb, verbs[i]);
        }
        EXPECT_EQ(ParseProgmanCommand(texts[0])->name, group);
        // Index 4 is the uninstall item: its quotes and argument must come back as part of the
        // command line.
        EXPECT_EQ(ParseProgmanCommand(texts[4])->commandLine, u'"' + program + QStringLiteral("\" /uninstall"));
    }
}

TEST(SetupWizardItems, OnlyTheUninstallArgumentAloneIsAnUninstallStart)
{
    EXPECT_TRUE(IsUninstallStart({"/uninstall"}));
    EXPECT_FALSE(IsUninstallStart({}));
    EXPECT_FALSE(IsUninstallStart({"/uninstall", "/uninstall"}));
    // The comparison is case-sensitive, and in the next case a path that merely ends in the word
    // does not count.
    EXPECT_FALSE(IsUninstallStart({"/UNINSTALL"}));
    EXPECT_FALSE(IsUninstallStart({"/tmp/uninstall"}));
}

TEST(SetupWizardItems, UninstallBatchByteForByte)
{
    // Each companion beside the program gets its line, between the program's and the batch's; a
    // companion name holding a control character gets none.
    const QStringList kCompanions{QStringLiteral("libone.so"), QStringLiteral("two words.dat"),
                                  QStringLiteral("bad\nname")};
    struct TRow {
        const char* program;
        const char* expected;
    };
    const TRow rows[] = {
        {"/opt/orbelane/orbelane",
         "Echo Off\r\necho Orbelane 95/NT Uninstalled.. \r\necho All that remains is to remove the Uninstall "
         "routines...\r\npause\r\nEcho Off\r\nDel \"/opt/orbelane/orbelane\" > nul\r\n"
         "Del \"/opt/orbelane/libone.so\" > nul\r\nDel \"/opt/orbelane/two words.dat\" > nul\r\n"
         "Del \"/opt/orbelane/UNINSTAL.BAT\" > nul\r\nCD\\\r\nRD \"/opt/orbelane\" > nul\r\n"},
        // A program in the root folder: the RD line names the root without its "/".
        {"/orbelane",
         "Echo Off\r\necho Orbelane 95/NT Uninstalled.. \r\necho All that remains is to remove the Uninstall "
         "routines...\r\npause\r\nEcho Off\r\nDel \"/orbelane\" > nul\r\nDel \"/libone.so\" > nul\r\n"
         "Del \"/two words.dat\" > nul\r\nDel \"/UNINSTAL.BAT\" > nul\r\nCD\\\r\nRD \"\" > nul\r\n"},
        // A target holding a control character is named on no line: a line break in it would
        // start a command of its own, and a name without it would be another file's.
        {"/opt/new\nline/orbelane",
         "Echo Off\r\necho Orbelane 95/NT Uninstalled.. \r\necho All that remains is to remove the Uninstall "
         "routines...\r\npause\r\nEcho Off\r\nCD\\\r\n"},
        {"/opt/orbelane/orb\x01"
         "elane",
         "Echo Off\r\necho Orbelane 95/NT Uninstalled.. \r\necho All that remains is to remove the Uninstall "
         "routines...\r\npause\r\nEcho Off\r\nDel \"/opt/orbelane/libone.so\" > nul\r\n"
         "Del \"/opt/orbelane/two words.dat\" > nul\r\nDel \"/opt/orbelane/UNINSTAL.BAT\" > nul\r\nCD\\\r\n"
         "RD \"/opt/orbelane\" > nul\r\n"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_EQ(UninstallBatchText(QString::fromUtf8(row.program), kCompanions), QByteArray(row.expected));
    }
    EXPECT_EQ(UninstallBatchPath(QStringLiteral("/opt/orbelane/orbelane")),
              QStringLiteral("/opt/orbelane/UNINSTAL.BAT"));
}

TEST(SetupWizardItems, WritesTheBatchOrReportsTheFileError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("orbelane"));
    WriteUninstallBatch(program, {QStringLiteral("liborbelane_mapi.so")});
    QFile batch(dir.filePath(QStringLiteral("UNINSTAL.BAT")));
    ASSERT_TRUE(batch.open(QIODevice::ReadOnly));
    EXPECT_EQ(batch.readAll(), UninstallBatchText(program, {QStringLiteral("liborbelane_mapi.so")}));

    // A "folder" that is a plain file takes no file, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(WriteUninstallBatch(dir.filePath(QStringLiteral("blocked/orbelane")), {}), std::runtime_error);
}

TEST(SetupWizardItems, AutostartEntryIsWrittenValidAndRemoved)
{
    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    const QString path = config.Path() + QStringLiteral("/autostart/Orbelane.desktop");
    EXPECT_EQ(AutostartEntryPath(), path);
    // The space in the path makes the Exec quoting visible. The configuration folder starts empty,
    // so this call also has to make "autostart".
    SetAutostartEntry(true, QStringLiteral("/opt/my programs/orbelane"));
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(),
              QByteArray("[Desktop Entry]\nType=Application\nName=Orbelane\nExec=\"/opt/my programs/orbelane\"\n"));
    entry.close();
    QProcess validate;
    // Puts both output streams of the validator into the failure message below.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the validator cannot be started, so a machine without it fails here. The
    // limit is in milliseconds: one minute.
    ASSERT_TRUE(validate.waitForFinished(60000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    SetAutostartEntry(false, QString());
    EXPECT_FALSE(QFile::exists(path));
    // Where the folder cannot be made, nothing happens and nothing is thrown.
    config.MakeUnwritable();
    // The configuration home is now a plain file, so mkpath fails and the call returns early. The
    // check is that no exception reaches the test.
    SetAutostartEntry(true, QStringLiteral("/opt/orbelane/orbelane"));
}
