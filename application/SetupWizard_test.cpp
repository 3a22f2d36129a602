/*
 * Drives the setup wizard through its real buttons and checks what each way of leaving it stores:
 * settings, the conversation with the shell, the uninstall batch file, and menu and autostart
 * files. The fixture points the XDG folders at a temporary root and collects message boxes instead
 * of showing them. Most tests record the conversation in log_; the ones that open the wizard
 * without a recorder let it write real files and have outside tools validate them.
 */
#include "SetupWizard.h"

#include "MainForm.h"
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

namespace {

// Stands in for the shell: records the conversation, or refuses to connect.
class TRecordingConversation : public TProgmanConversation {
public:
    // The log belongs to the test, so the record can still be read after the wizard and its
    // conversation are gone.
    TRecordingConversation(QStringList* log, bool refuse) : log_(log), refuse_(refuse) {}
    void OpenLink() override
    {
        *log_ << QStringLiteral("open");
        if (refuse_)
            throw EDdeError(kDdeConnectError);
    }
    // Closing leaves no entry, so the log holds just one "open" for each connection and the macros
    // sent after it.
    void CloseLink() override {}
    bool ExecuteMacro(const QString& text) override
    {
        *log_ << text;
        return true;
    }

private:
    QStringList* log_;
    bool refuse_;
};

// Gives each test its own settings, data folder and program path. program_ is handed over when
// Open is called, so a test that wants another path must set it first.
class TSetupWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // An unset variable is read as empty and later written back as empty, which the XDG base
        // directory rules treat like unset.
        saved_ = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
        qputenv("XDG_CONFIG_HOME", root_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", root_.filePath(QStringLiteral("data")).toUtf8());
        ASSERT_TRUE(QDir().mkpath(root_.filePath(QStringLiteral("program"))));
        program_ = root_.filePath(QStringLiteral("program/orbelane"));
        // Answers each box with Ok at once, so no test waits for a user, and keeps the text to
        // compare.
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            return TMsgResult::Ok;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must not outlive it.
        SetMessageBoxHook({});
        qputenv("XDG_CONFIG_HOME", saved_.first);
        qputenv("XDG_DATA_HOME", saved_.second);
    }

    // A wizard shown as the main window shows it, over a recording conversation or the real one.
    std::unique_ptr<TWizardForm> Open(bool recording = true, bool refuse = false)
    {
        std::unique_ptr<TProgmanConversation> conversation;
        // Without a recorder the wizard receives a null conversation, and its menu files then
        // appear under the temporary root.
        if (recording)
            conversation = std::make_unique<TRecordingConversation>(&log_, refuse);
        auto wizard = std::make_unique<TWizardForm>(nullptr, std::move(conversation), program_);
        wizard->show();
        return wizard;
    }
    template <class T>
    static T* Child(const TWizardForm& wizard, const char* name)
    {
        T* child = wizard.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Click(const TWizardForm& wizard, const char* name) { Child<QAbstractButton>(wizard, name)->click(); }
    static QString Shown(const TWizardForm& wizard)
    {
        // Pages are told apart by object name, since their numbers do not follow from the panel
        // names: the order is Panel3, 6, 8, 5, 4, 10.
        return Child<QStackedWidget>(wizard, "Pages")->currentWidget()->objectName();
    }
    // From page 1 to page 6 as a first-time user goes: Continue, then Next.
    static void GoToFinishPage(const TWizardForm& wizard)
    {
        Click(wizard, "OkButton");
        for (int i = 0; i < 4; ++i)
            Click(wizard, "NextButton");
    }
    static QStringList ConfigValues() { return RegValueNames(TRegRoot::CurrentUser, SettingsKey() + "\\Config"); }
    static QString Config(const char* name)
    {
        // The marker keeps a value that was never written apart from one stored as an empty
        // string.
        return RegReadValue(TRegRoot::CurrentUser, SettingsKey() + "\\Config", QLatin1String(name)).value_or("<none>");
    }
    QByteArray Batch() const
    {
        QFile file(UninstallBatchPath(program_));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Every file below the data and config folders, relative to the temporary root.
    QStringList MenuFiles() const
    {
        QStringList files;
        for (const char* folder : {"config", "data"}) {
            QDirIterator it(root_.filePath(QLatin1String(folder)), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = QDir(root_.path()).relativeFilePath(it.next());
                // The settings live below the same root, so files ending in .reg or with
                // "registry" in their path are left out of the list.
                if (!file.endsWith(QStringLiteral(".reg")) && !file.contains(QStringLiteral("registry")))
                    files << file;
            }
        }
        // QDirIterator promises no order, and the tests compare whole lists.
        files.sort();
        return files;
    }
    // pyxdg reads each menu file; desktop-file-validate accepts each desktop entry.
    void ExpectMenuFilesValid() const
    {
        for (const QString& file : MenuFiles()) {
            QProcess check;
            // Error output joins the normal output, so a failed check shows the tool's own
            // complaint.
            check.setProcessChannelMode(QProcess::MergedChannels);
            if (file.endsWith(QStringLiteral(".menu")))
                check.start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QStringLiteral("import sys, xdg.Menu; xdg.Menu.parse(sys.argv[1])"),
                             root_.filePath(file)});
            else
                check.start(QStringLiteral("desktop-file-validate"), {root_.filePath(file)});
            // This is also false when the tool cannot be started, so a machine without python3 or
            // desktop-file-validate fails here and not at the exit code.
            ASSERT_TRUE(check.waitForFinished(60000));
            EXPECT_EQ(check.exitCode(), 0) << file.toStdString() << ": " << check.readAll().toStdString();
        }
    }

    QTemporaryDir root_;
    std::pair<QByteArray, QByteArray> saved_;
    QString program_;
    QStringList log_;
    QStringList messages_;
};

}  // namespace

// Walks every page and changes no choice, so the values checked at the end are the wizard's
// defaults. It also covers the button states on the way and the changed caption of OkButton.
TEST_F(TSetupWizardTest, FirstStartFinishesWithTheDefaults)
{
    auto wizard = Open();
    EXPECT_EQ(Child<QLabel>(*wizard, "Label4")->text(), QStringLiteral("Orbelane v1.20"));
    EXPECT_EQ(Shown(*wizard), QStringLiteral("Panel3"));
    EXPECT_FALSE(Child<QPushButton>(*wizard, "NextButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*wizard, "PrevButton")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*wizard, "RadioButton7")->isChecked());

    Click(*wizard, "OkButton");
    EXPECT_EQ(Shown(*wizard), QStringLiteral("Panel6"));
    EXPECT_EQ(WizardPage, wpMail);
    EXPECT_FALSE(Child<QPushButton>(*wizard, "OkButton")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*wizard, "NextButton")->isEnabled());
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
    // The caption alone does not tell what a click does: here "&Finish" leads from Panel4 back to
    // the last page, and only the click after that finishes.
    EXPECT_EQ(ok->text(), QStringLiteral("&Finish"));
    Click(*wizard, "OkButton");
    EXPECT_EQ(WizardPage, wpFinish);

    // Set against the unticked box, so that the false expected below can only come from Finish
    // copying the choice into the global.
    AllowMapi = true;
    Click(*wizard, "OkButton");
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(Config("InstalledVersion"), QStringLiteral("1.20"));
    EXPECT_EQ(Config("StartAs"), QStringLiteral("1"));
    EXPECT_EQ(Config("IconType"), QStringLiteral("0"));
    EXPECT_EQ(Config("AllowMapi"), QStringLiteral("0"));
    EXPECT_EQ(Config("AllowInternet"), QStringLiteral("0"));
    EXPECT_FALSE(AllowMapi);
    EXPECT_EQ(Config("InstallGroup"), QStringLiteral("Orbelane"));
    EXPECT_EQ(Config("InStartUpGroup"), QStringLiteral("<none>"));
    // Comparing the whole log also shows that a single connection was made.
    EXPECT_EQ(log_, QStringList{QStringLiteral("open")} + ProgmanItemTexts("Orbelane", program_, "1.20", true));
    // Entry 0 is "open", so entry 4 is the fourth macro.
    EXPECT_EQ(log_.at(4), QStringLiteral("[Additem(\"") + program_ + QStringLiteral("\",Orbelane 95/NT v1.20,,,)]"));
    EXPECT_EQ(Batch(), UninstallBatchText(program_));
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
}

// Each radio button stands for a pair of stored numbers, such as StartAs 0 and IconType 1 for
// RadioButton9. The second half goes the other way and checks that stored numbers select the
// matching button.
TEST_F(TSetupWizardTest, AppearanceChoicesAndStoredValues)
{
    struct TRow {
        const char* button;
        const char* startAs;
        const char* iconType;
    };
    const TRow rows[] = {{"RadioButton9", "0", "1"}, {"RadioButton10", "1", "1"}, {"RadioButton7", "1", "0"}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.button);
        // Removes what the row before stored, so each wizard starts from the defaults.
        RegDeleteKey(TRegRoot::CurrentUser, SettingsKey());
        auto wizard = Open();
        GoToFinishPage(*wizard);
        // click() needs an enabled button but not a visible one, so a choice can be made from the
        // finish page whichever page holds it.
        Click(*wizard, row.button);
        // A click toggles the box, so the "1" expected in each row needs it to start unticked,
        // although the row before left AllowInternet true.
        Click(*wizard, "CheckBox4");
        Click(*wizard, "OkButton");
        EXPECT_EQ(Config("StartAs"), QLatin1String(row.startAs));
        EXPECT_EQ(Config("IconType"), QLatin1String(row.iconType));
        EXPECT_EQ(Config("AllowInternet"), QStringLiteral("1"));
        EXPECT_TRUE(AllowInternet);
    }
    // The stored values come back at the next run.
    TRegIniFile ini(SettingsKey());
    // StartAs 1 with IconType 1 is the pair of RadioButton10, while the last row stored that of
    // RadioButton7, so the button checked below must come from these writes.
    ini.WriteInteger("Config", "StartAs", 1);
    ini.WriteInteger("Config", "IconType", 1);
    ini.WriteBool("Config", "AllowMapi", true);
    auto wizard = Open();
    EXPECT_TRUE(Child<QRadioButton>(*wizard, "RadioButton10")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*wizard, "CheckBox3")->isChecked());
    // AllowInternet is not written above; the tick comes from the value the last row stored.
    EXPECT_TRUE(Child<QCheckBox>(*wizard, "CheckBox4")->isChecked());
}

// Compares three ways out: closing the window stores nothing, while Cancel and Escape store the
// version alone. None of the choices made on the pages is kept in any of them.
TEST_F(TSetupWizardTest, CancelStoresOnlyTheVersionAndTheCloseBoxNothing)
{
    {
        auto wizard = Open();
        wizard->close();
        EXPECT_EQ(ConfigValues(), QStringList());
    }
    {
        auto wizard = Open();
        Click(*wizard, "CancelButton");
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(ConfigValues(), QStringList{QStringLiteral("InstalledVersion")});
    }
    // Cancel has just stored the version, so the key is removed to show that Escape writes it by
    // itself.
    RegDeleteKey(TRegRoot::CurrentUser, SettingsKey());
    auto wizard = Open();
    GoToFinishPage(*wizard);
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_EQ(ConfigValues(), QStringList{QStringLiteral("InstalledVersion")});
    // Cancelling from the finish page must not reach the shell or leave a batch file either.
    EXPECT_TRUE(log_.isEmpty());
    EXPECT_EQ(Batch(), QByteArray("<none>"));
}

// Finish checks its input before it stores anything, so both refusals leave the settings empty.
// The first stays on the finish page; the second goes back to Panel4.
TEST_F(TSetupWizardTest, FinishRefusesAnEmptyGroupNameAndBothStartChoices)
{
    auto wizard = Open();
    GoToFinishPage(*wizard);
    Child<QLineEdit>(*wizard, "Edit2")->clear();
    Click(*wizard, "OkButton");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Please enter a Group Name for Orbelane 95/NT")});
    EXPECT_EQ(WizardPage, wpFinish);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(ConfigValues(), QStringList());

    messages_.clear();
    Child<QLineEdit>(*wizard, "Edit2")->setText(QStringLiteral("Tools"));
    // RadioButton4 asks for the Startup group and RadioButton5 for autostart; each is allowed
    // alone.
    Click(*wizard, "RadioButton4");
    Click(*wizard, "RadioButton5");
    Click(*wizard, "OkButton");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("You can not add Orbelane to the Startup group and have it "
                                                    "autostart from the registry. Choose one option...")});
    EXPECT_EQ(Shown(*wizard), QStringLiteral("Panel4"));
    EXPECT_EQ(ConfigValues(), QStringList());

    // With one of them "&No" the next "&Finish" goes through; the StartUp conversation adds no
    // uninstall item.
    Click(*wizard, "RadioButton6");
    // Two clicks are needed: from Panel4 the first only moves on to the finish page.
    Click(*wizard, "OkButton");
    EXPECT_EQ(WizardPage, wpFinish);
    Click(*wizard, "OkButton");
    EXPECT_EQ(Config("InstallGroup"), QStringLiteral("Tools"));
    EXPECT_EQ(Config("InStartUpGroup"), QStringLiteral("1"));
    // The full log proves that the two refused attempts opened no connection. The accepted one
    // opens two, first for the chosen group and then for StartUp.
    EXPECT_EQ(log_, QStringList{QStringLiteral("open")} + ProgmanItemTexts("Tools", program_, "1.20", true) +
                        QStringList{QStringLiteral("open")} + ProgmanItemTexts("StartUp", program_, "1.20", false));
}

// RadioButton11 disables the group fields and itself along with them, so the way back is through
// another choice, here RadioButton5.
TEST_F(TSetupWizardTest, UninstallNoDisablesTheGroupFieldsUntilAYesIsChosen)
{
    auto wizard = Open();
    Click(*wizard, "RadioButton11");
    for (const char* name : {"Label7", "Label3", "Edit2", "RadioButton11", "RadioButton8"})
        EXPECT_FALSE(Child<QWidget>(*wizard, name)->isEnabled()) << name;
    Click(*wizard, "RadioButton5");
    for (const char* name : {"Label7", "Label3", "Edit2", "RadioButton11", "RadioButton8"})
        EXPECT_TRUE(Child<QWidget>(*wizard, name)->isEnabled()) << name;
    // A disabled group name is still used; without the uninstall item the group has one item.
    Click(*wizard, "RadioButton6");
    Click(*wizard, "RadioButton2");
    EXPECT_FALSE(Child<QWidget>(*wizard, "Edit2")->isEnabled());
    Click(*wizard, "RadioButton1");
    Click(*wizard, "RadioButton11");
    GoToFinishPage(*wizard);
    Click(*wizard, "OkButton");
    // The group is still named Orbelane although Edit2 was disabled, and the last argument, false,
    // stands for the item list without the uninstall entry.
    EXPECT_EQ(log_, QStringList{QStringLiteral("open")} + ProgmanItemTexts("Orbelane", program_, "1.20", false));
}

// Pins the order inside Finish: the settings are written before the shell is asked, the batch file
// after it. A refused connection therefore leaves the first without the second, and the wizard
// stays open on its last page.
TEST_F(TSetupWizardTest, RefusedConversationLeavesFinishUndone)
{
    auto wizard = Open(true, true);
    GoToFinishPage(*wizard);
    Click(*wizard, "OkButton");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Unable to connect DDE conversation")});
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(WizardPage, wpFinish);
    EXPECT_EQ(Config("InstalledVersion"), QStringLiteral("1.20"));
    EXPECT_EQ(Config("InstallGroup"), QStringLiteral("Orbelane"));
    EXPECT_EQ(Batch(), QByteArray("<none>"));
}

TEST_F(TSetupWizardTest, BatchFileErrorComesAfterEverythingElse)
{
    // The program's "folder" is a plain file, so the batch file cannot be made.
    QFile blocker(root_.filePath(QStringLiteral("blocked")));
    // The file only has to exist; its content does not matter.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    program_ = root_.filePath(QStringLiteral("blocked/orbelane"));
    auto wizard = Open();
    GoToFinishPage(*wizard);
    // Adds the autostart entry to the work, so the test can see that it was done before the batch
    // file failed.
    Click(*wizard, "RadioButton5");
    Click(*wizard, "OkButton");
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.first().startsWith(QStringLiteral("Cannot create file"))) << messages_.first().toStdString();
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(QFile::exists(AutostartEntryPath()));
    // One "open" and the six macros of a group with its uninstall item: the conversation was
    // complete when the error came.
    EXPECT_EQ(log_.size(), 7);
}

// Lets the wizard write real files and checks their names, their validity and the uninstall
// command. The group name is full of characters that mean something in a path, so it also shows
// that the files stay in their folders.
TEST_F(TSetupWizardTest, RealMenusAndAutostartFilesValidate)
{
    {
        auto wizard = Open(false);
        GoToFinishPage(*wizard);
        // In file names the text is lowercased and each run of other characters becomes one
        // hyphen, so this turns into "-my-tools-new-". After the prefix "orbelane-" that gives the
        // double hyphen in the names below.
        Child<QLineEdit>(*wizard, "Edit2")->setText(QStringLiteral("../My Tools, (new)"));
        Click(*wizard, "RadioButton4");
        Click(*wizard, "OkButton");
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    }
    // The Startup choice adds just the autostart entry; no menu or directory file is made for that
    // group.
    EXPECT_EQ(MenuFiles(), (QStringList{"config/autostart/orbelane-startup-orbelane-95-nt-v1-20.desktop",
                                        "config/menus/applications-merged/orbelane--my-tools-new-.menu",
                                        "data/applications/orbelane--my-tools-new--orbelane-95-nt-uninstall.desktop",
                                        "data/applications/orbelane--my-tools-new--orbelane-95-nt-v1-20.desktop",
                                        "data/desktop-directories/orbelane--my-tools-new-.directory"}));
    ExpectMenuFilesValid();
    QFile uninstall(root_.filePath("data/applications/orbelane--my-tools-new--orbelane-95-nt-uninstall.desktop"));
    ASSERT_TRUE(uninstall.open(QIODevice::ReadOnly));
    EXPECT_TRUE(uninstall.readAll().contains("Exec=" + program_.toUtf8() + " /uninstall\n"));

    // The autostart choice writes Orbelane.desktop; "&No" at a later run removes it again.
    for (const bool autostart : {true, false}) {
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
    // The length of 6 is needed because the text contains a NUL; without it the name would end
    // after "nul" and the other characters would go untested.
    Child<QLineEdit>(*wizard, "Edit2")->setText(QString::fromUtf8("nul\0x\x1b", 6));
    Click(*wizard, "OkButton");
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    QFile directory(root_.filePath(QStringLiteral("data/desktop-directories/orbelane-nulx.directory")));
    ASSERT_TRUE(directory.open(QIODevice::ReadOnly));
    // NUL and escape are dropped and not replaced, so the six characters become "nulx" here and in
    // the file name.
    EXPECT_EQ(directory.readAll(), QByteArray("[Desktop Entry]\nType=Directory\nName=nulx\n"));
    // Four files are one menu, one directory and two desktop entries; no autostart entry was asked
    // for.
    EXPECT_EQ(MenuFiles().size(), 4) << MenuFiles().join(u' ').toStdString();
    ExpectMenuFilesValid();
}

// Checks the path from the main window to the wizard: the timer handler makes it through the
// factory, with the main window as owner, and runs it as a modal dialog. The stored version shows
// that the click on Cancel took its normal course.
TEST_F(TSetupWizardTest, MainWindowRunsTheWizardOwnedByItself)
{
    TMainForm form;
    form.SetSetupWizardFactory([this](QWidget* owner) {
        return std::make_unique<TWizardForm>(owner, std::make_unique<TRecordingConversation>(&log_, false), program_);
    });
    QWidget* parent = nullptr;
    // Takes the place of the modal loop, which would wait for a user: it notes the owner, presses
    // Cancel and hands back the dialog's own result.
    SetModalDialogHook([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        return dialog.result();
    });
    // Called directly, so the test depends neither on the timer's interval nor on the window being
    // shown.
    form.Timer2Timer();
    // The hook refers to local variables and must be gone before they are.
    SetModalDialogHook({});
    EXPECT_EQ(parent, &form);
    EXPECT_EQ(ConfigValues(), QStringList{QStringLiteral("InstalledVersion")});
}
