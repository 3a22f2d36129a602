#include "SetupWizard_test.h"

#include "MessageBox.h"
#include "ProgmanConversation.h"
#include "RegIniFile.h"
#include "Registry.h"
#include "Settings.h"
#include "SetupWizardItems.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Goes through all six pages without changing an answer, so the results are those of a user who
// just keeps clicking.
TEST_F(TSetupWizardTest, FirstStartFinishesWithTheDefaults)
{
    auto wizard = Open();
    EXPECT_EQ(Child<QLabel>(*wizard, "Label4")->text(), QStringLiteral("Orbelane v1.20"));
    EXPECT_EQ(Shown(*wizard), QStringLiteral("Panel3"));
    EXPECT_FALSE(Child<QPushButton>(*wizard, "NextButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*wizard, "PrevButton")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*wizard, "RadioButton7")->isChecked());

    // On the first page Next is disabled and OkButton leads on; from page 2 the roles are swapped.
    Click(*wizard, "OkButton");
    EXPECT_EQ(Shown(*wizard), QStringLiteral("Panel6"));
    EXPECT_EQ(WizardPage, wpMail);
    EXPECT_FALSE(Child<QPushButton>(*wizard, "OkButton")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*wizard, "NextButton")->isEnabled());
    // The panels of pages 3 to 6, in the order in which the pages come.
    for (const char* panel : {"Panel8", "Panel5", "Panel4", "Panel10"}) {
        Click(*wizard, "NextButton");
        EXPECT_EQ(Shown(*wizard), QLatin1String(panel));
    }
    QPushButton* ok = Child<QPushButton>(*wizard, "OkButton");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(ok->text(), QStringLiteral("&Finish"));
    EXPECT_FALSE(Child<QPushButton>(*wizard, "NextButton")->isEnabled());
    // Back from page 6 the button keeps its caption and moves one page forward.
    Click(*wizard, "PrevButton");
    EXPECT_EQ(ok->text(), QStringLiteral("&Finish"));
    Click(*wizard, "OkButton");
    EXPECT_EQ(WizardPage, wpFinish);

    // Set against the unchecked box, so that the check for false below proves that "&Finish"
    // changes the variable as well as the store.
    AllowMapi = true;
    Click(*wizard, "OkButton");
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(Config("InstalledVersion"), QStringLiteral("1.20"));
    // RadioButton7 is stored as these two values together: StartAs 1 alone would mean
    // RadioButton10.
    EXPECT_EQ(Config("StartAs"), QStringLiteral("1"));
    EXPECT_EQ(Config("IconType"), QStringLiteral("0"));
    EXPECT_EQ(Config("AllowMapi"), QStringLiteral("0"));
    EXPECT_EQ(Config("AllowInternet"), QStringLiteral("0"));
    EXPECT_FALSE(AllowMapi);
    EXPECT_EQ(Config("InstallGroup"), QStringLiteral("Orbelane"));
    EXPECT_EQ(Config("InStartUpGroup"), QStringLiteral("<none>"));
    EXPECT_EQ(log_, QStringList{QStringLiteral("open")} + ProgmanItemTexts("Orbelane", program_, "1.20", true));
    // Index 0 is "open", so index 4 is the fourth macro text, the one that adds the program
    // itself.
    EXPECT_EQ(log_.at(4), QStringLiteral("[Additem(\"") + program_ + QStringLiteral("\",Orbelane 95/NT v1.20,,,)]"));
    // Every file the install puts beside the program is deleted before the batch file itself.
    const QString folder = ProgramFolder(program_);
    EXPECT_EQ(Batch(), UninstallBatchText(program_, {QStringLiteral("liborbelane_mapi.so")}));
    // Spelled out as bytes besides the comparison with UninstallBatchText, so the order of the Del
    // lines and their CR LF ends are fixed here independently of that function.
    EXPECT_TRUE(Batch().contains("Del \"" + QFile::encodeName(folder) + "liborbelane_mapi.so\" > nul\r\nDel \"" +
                                 QFile::encodeName(folder) + "UNINSTAL.BAT\" > nul\r\n"))
        << Batch().toStdString();
    // Autostart is not among the defaults, so no entry may appear.
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
}

TEST_F(TSetupWizardTest, AppearanceChoicesAndStoredValues)
{
    struct TRow {
        const char* button;
        const char* startAs;
        const char* iconType;
    };
    // Two values tell three choices apart; no pair occurs twice.
    const TRow rows[] = {{"RadioButton9", "0", "1"}, {"RadioButton10", "1", "1"}, {"RadioButton7", "1", "0"}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.button);
        // A click toggles CheckBox4. If the previous row's AllowInternet were still stored, the
        // box would open checked and the click would clear it.
        RegDeleteKey(TRegRoot::CurrentUser, SettingsKey());
        auto wizard = Open();
        GoToFinishPage(*wizard);
        Click(*wizard, row.button);
        Click(*wizard, "CheckBox4");
        Click(*wizard, "OkButton");
        EXPECT_EQ(Config("StartAs"), QLatin1String(row.startAs));
        EXPECT_EQ(Config("IconType"), QLatin1String(row.iconType));
        EXPECT_EQ(Config("AllowInternet"), QStringLiteral("1"));
        EXPECT_TRUE(AllowInternet);
    }
    // The stored values come back at the next run.
    TRegIniFile ini(SettingsKey());
    ini.WriteInteger("Config", "StartAs", 1);
    // IconType must be 1 here: 0, or no value at all, would move the choice from RadioButton10 to
    // RadioButton7.
    ini.WriteInteger("Config", "IconType", 1);
    ini.WriteBool("Config", "AllowMapi", true);
    auto wizard = Open();
    EXPECT_TRUE(Child<QRadioButton>(*wizard, "RadioButton10")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*wizard, "CheckBox3")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*wizard, "CheckBox4")->isChecked());
}

TEST_F(TSetupWizardTest, CancelStoresOnlyTheVersionAndTheCloseBoxNothing)
{
    {
        auto wizard = Open();
        // close() goes past the Cancel button's handler, so not even the version is stored.
        wizard->close();
        EXPECT_EQ(ConfigValues(), QStringList());
    }
    {
        auto wizard = Open();
        Click(*wizard, "CancelButton");
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(ConfigValues(), QStringList{QStringLiteral("InstalledVersion")});
    }
    // Removes the version stored by the Cancel click, so that Escape has to write it itself.
    RegDeleteKey(TRegRoot::CurrentUser, SettingsKey());
    auto wizard = Open();
    GoToFinishPage(*wizard);
    // Pressed on the last page, where "&Finish" would be possible: Escape still cancels, with no
    // conversation and no batch file.
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_EQ(ConfigValues(), QStringList{QStringLiteral("InstalledVersion")});
    EXPECT_TRUE(log_.isEmpty());
    EXPECT_EQ(Batch(), QByteArray("<none>"));
}

TEST_F(TSetupWizardTest, FinishRefusesAnEmptyGroupNameAndBothStartChoices)
{
    auto wizard = Open();
    GoToFinishPage(*wizard);
    Child<QLineEdit>(*wizard, "Edit2")->clear();
    Click(*wizard, "OkButton");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Please enter a Group Name for Orbelane 95/NT")});
    EXPECT_EQ(WizardPage, wpFinish);
    EXPECT_TRUE(wizard->isVisible());
    // Both refusals come before SaveWizardSettings, so nothing at all is stored, not even the
    // version.
    EXPECT_EQ(ConfigValues(), QStringList());

    messages_.clear();
    Child<QLineEdit>(*wizard, "Edit2")->setText(QStringLiteral("Tools"));
    // RadioButton4 asks for the startup group and RadioButton5 for the autostart entry. Either
    // would start the program, so both together are refused.
    Click(*wizard, "RadioButton4");
    Click(*wizard, "RadioButton5");
    Click(*wizard, "OkButton");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("You can not add Orbelane to the Startup group and have it "
                                                    "autostart from the registry. Choose one option...")});
    // Panel4 is page 5, the page of the two choices, so the user lands where the conflict can be
    // solved.
    EXPECT_EQ(Shown(*wizard), QStringLiteral("Panel4"));
    EXPECT_EQ(ConfigValues(), QStringList());

    // With one of them "&No" the next "&Finish" goes through; the StartUp conversation adds no
    // uninstall item.
    Click(*wizard, "RadioButton6");
    // The first click moves from page 5 to page 6, the second one finishes.
    Click(*wizard, "OkButton");
    EXPECT_EQ(WizardPage, wpFinish);
    Click(*wizard, "OkButton");
    EXPECT_EQ(Config("InstallGroup"), QStringLiteral("Tools"));
    EXPECT_EQ(Config("InStartUpGroup"), QStringLiteral("1"));
    // The link is opened once per group, hence the second "open" in the middle of the log.
    EXPECT_EQ(log_, QStringList{QStringLiteral("open")} + ProgmanItemTexts("Tools", program_, "1.20", true) +
                        QStringList{QStringLiteral("open")} + ProgmanItemTexts("StartUp", program_, "1.20", false));
}

TEST_F(TSetupWizardTest, UninstallNoDisablesTheGroupFieldsUntilAYesIsChosen)
{
    auto wizard = Open();
    // The button clicked is itself among the controls that get disabled, together with its "&Yes".
    Click(*wizard, "RadioButton11");
    for (const char* name : {"Label7", "Label3", "Edit2", "RadioButton11", "RadioButton8"})
        EXPECT_FALSE(Child<QWidget>(*wizard, name)->isEnabled()) << name;
    // RadioButton5 belongs to the autostart question, yet choosing it enables the group fields,
    // since it shares the handler of the other "&Yes" buttons.
    Click(*wizard, "RadioButton5");
    for (const char* name : {"Label7", "Label3", "Edit2", "RadioButton11", "RadioButton8"})
        EXPECT_TRUE(Child<QWidget>(*wizard, name)->isEnabled()) << name;
    // A disabled group name is still used; without the uninstall item the group has one item.
    Click(*wizard, "RadioButton6");
    Click(*wizard, "RadioButton2");
    EXPECT_FALSE(Child<QWidget>(*wizard, "Edit2")->isEnabled());
    // Enables RadioButton11 again, which the "&No" before had disabled; without this step the next
    // click would have no effect.
    Click(*wizard, "RadioButton1");
    Click(*wizard, "RadioButton11");
    GoToFinishPage(*wizard);
    Click(*wizard, "OkButton");
    EXPECT_EQ(log_, QStringList{QStringLiteral("open")} + ProgmanItemTexts("Orbelane", program_, "1.20", false));
}

TEST_F(TSetupWizardTest, RefusedConversationLeavesFinishUndone)
{
    auto wizard = Open(true, true);
    GoToFinishPage(*wizard);
    Click(*wizard, "OkButton");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Unable to connect DDE conversation")});
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(WizardPage, wpFinish);
    // The settings are written before the conversation is opened, so they are stored although it
    // is refused. The version is among them.
    EXPECT_EQ(Config("InstalledVersion"), QStringLiteral("1.20"));
    EXPECT_EQ(Config("InstallGroup"), QStringLiteral("Orbelane"));
    // The batch file comes after the menu items and is not reached.
    EXPECT_EQ(Batch(), QByteArray("<none>"));
}

TEST_F(TSetupWizardTest, BatchFileErrorComesAfterEverythingElse)
{
    // The program's "folder" is a plain file, so the batch file cannot be made.
    QFile blocker(root_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Changed before Open(), because the wizard takes the program's path when it is constructed.
    program_ = root_.filePath(QStringLiteral("blocked/orbelane"));
    auto wizard = Open();
    GoToFinishPage(*wizard);
    Click(*wizard, "RadioButton5");
    Click(*wizard, "OkButton");
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.first().startsWith(QStringLiteral("Cannot create file"))) << messages_.first().toStdString();
    // The error is thrown after the autostart step and before accept(), so the entry exists while
    // the wizard is still open.
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(QFile::exists(AutostartEntryPath()));
    // One "open" and the six macro texts of a group with an uninstall item; the startup group was
    // not chosen.
    EXPECT_EQ(log_.size(), 7);
}

TEST_F(TSetupWizardTest, RealMenusAndAutostartFilesValidate)
{
    {
        auto wizard = Open(false);
        GoToFinishPage(*wizard);
        // The name tries to climb out of the folder and holds characters that do not belong in a
        // file name. In the names below letters are in lower case and each run of other characters
        // is one hyphen: "../" and ", (" become "-" each, which gives "-my-tools-new-" after the
        // prefix "orbelane-".
        Child<QLineEdit>(*wizard, "Edit2")->setText(QStringLiteral("../My Tools, (new)"));
        Click(*wizard, "RadioButton4");
        Click(*wizard, "OkButton");
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    }
    // The startup item goes to config/autostart, the other four files make up the menu of the
    // group.
    EXPECT_EQ(MenuFiles(), (QStringList{"config/autostart/orbelane-startup-orbelane-95-nt-v1-20.desktop",
                                        "config/menus/applications-merged/orbelane--my-tools-new-.menu",
                                        "data/applications/orbelane--my-tools-new--orbelane-95-nt-uninstall.desktop",
                                        "data/applications/orbelane--my-tools-new--orbelane-95-nt-v1-20.desktop",
                                        "data/desktop-directories/orbelane--my-tools-new-.directory"}));
    ExpectMenuFilesValid();
    QFile uninstall(root_.filePath("data/applications/orbelane--my-tools-new--orbelane-95-nt-uninstall.desktop"));
    ASSERT_TRUE(uninstall.open(QIODevice::ReadOnly));
    // The uninstall item starts the program itself with /uninstall; the line end in the text makes
    // sure that nothing follows it.
    EXPECT_TRUE(uninstall.readAll().contains("Exec=" + program_.toUtf8() + " /uninstall\n"));

    // The autostart choice writes Orbelane.desktop; "&No" at a later run removes it again.
    for (const bool autostart : {true, false}) {
        // Both rounds use the same folders, so the second one meets the entry the first one wrote.
        // In the opposite order the removal would not be tested.
        auto wizard = Open(false);
        GoToFinishPage(*wizard);
        Click(*wizard, autostart ? "RadioButton5" : "RadioButton6");
        Click(*wizard, "OkButton");
        EXPECT_EQ(QFile::exists(root_.filePath("config/autostart/Orbelane.desktop")), autostart);
    }
}

TEST_F(TSetupWizardTest, AGroupNameWithControlCharactersWritesThemIntoNoFile)
{
    auto wizard = Open(false);
    GoToFinishPage(*wizard);
    // The length is needed because the text contains a zero character, at which a plain literal
    // would end. The six characters are n, u, l, zero, x and escape; \0 ends before the x, which
    // is an ordinary letter.
    Child<QLineEdit>(*wizard, "Edit2")->setText(QString::fromUtf8("nul\0x\x1b", 6));
    Click(*wizard, "OkButton");
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    QFile directory(root_.filePath(QStringLiteral("data/desktop-directories/orbelane-nulx.directory")));
    ASSERT_TRUE(directory.open(QIODevice::ReadOnly));
    // The two control characters are dropped and not replaced, so name and file name both read
    // "nulx". Comparing the whole file shows that neither is left anywhere in it.
    EXPECT_EQ(directory.readAll(), QByteArray("[Desktop Entry]\nType=Directory\nName=nulx\n"));
    // One file fewer than in the test with the startup group, which is not chosen here.
    EXPECT_EQ(MenuFiles().size(), 4) << MenuFiles().join(u' ').toStdString();
    ExpectMenuFilesValid();
}
