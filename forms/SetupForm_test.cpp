/*
 * Drives the settings dialog through its widgets, which are found by object name, and compares
 * what they show and what the store holds. Showing the form loads the fields, so a test that needs
 * stored values in them writes the store first and then shows the form. After a click on OK or
 * Cancel the store is read back through a separate TRegIniFile, independent of the form. The
 * fixture holds one form; tests that loop over cases build a new one per case on the same store.
 * Messages are collected in support_.messages, so an empty list there means that nothing was
 * refused.
 */
#include "SetupForm.h"

#include "DialogTestSupport.h"
#include "History.h"
#include "MessageBox.h"
#include "RegIniFile.h"
#include "Settings.h"
#include "SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>

namespace {

// The section names are also the prefixes of the keys that Stored() builds, as in
// "Config/StartAs".
const QString kConfig = QStringLiteral("Config");
const QString kEmail = QStringLiteral("Email");

// The member order matters: support_ is built before form_ and destroyed after it. Both exist
// before SetUp runs, so the values set there reach the form when it is shown, not when it is
// constructed.
class SetupFormTest : public testing::Test {
protected:
    // The four variables belong to the whole program and outlast a test; OK overwrites them.
    // Setting them here keeps one test's choices out of the next.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes settings
        // when the support's configuration is not valid.
        ASSERT_TRUE(support_.config.IsValid());
        ViewFontName = QStringLiteral("Courier New");
        ViewFontSize = 10;
        AllowMapi = false;
        AllowInternet = false;
    }

    // Finds a widget of the fixture's form by type and object name. ASSERT_NE cannot be used in a
    // function that returns a value, so a wrong name is reported here and the null pointer still
    // goes back to the caller.
    template <class T>
    T* Child(const char* name)
    {
        T* child = form_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Check(const char* radio) { Child<QRadioButton>(radio)->setChecked(true); }
    bool Checked(const char* radio) { return Child<QRadioButton>(radio)->isChecked(); }
    void SetText(const char* edit, const QString& text) { Child<QLineEdit>(edit)->setText(text); }
    QString Text(const char* edit) { return Child<QLineEdit>(edit)->text(); }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }
    // Every value of both sections that the store holds.
    std::map<QString, QString> Stored() const
    {
        // Opened anew at each call, so the map shows the store as it is now.
        const TRegIniFile ini(SettingsKey());
        std::map<QString, QString> values;
        // Joining section and name gives one flat map. Comparing it as a whole finds a surplus
        // value as well as a missing or wrong one.
        for (const QString& section : {kConfig, kEmail})
            for (const QString& name : ini.ReadSection(section))
                values[section + QLatin1Char('/') + name] = ini.ReadString(section, name, QString());
        return values;
    }

    TDialogTestSupport support_;
    TSetupForm form_;
};

// The form is not shown here, so the title, the tabs and both lists must be in place from
// construction, before any show loads the store.
TEST_F(SetupFormTest, IsTheSettingsDialogWithItsTwoTabs)
{
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Orbelane Setup"));
    auto* tabs = Child<QTabWidget>("PageControl1");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("&General"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("&Email"));
    EXPECT_TRUE(Child<QPushButton>("BitBtn1")->isDefault());
    // The font list is the installed families, sorted; the break list the 127 entries.
    auto* fonts = Child<QComboBox>("FontName");
    ASSERT_GT(fonts->count(), 0);
    // Compares neighbours, starting at the second entry; equal names may follow each other.
    for (int i = 1; i < fonts->count(); ++i)
        EXPECT_LE(fonts->itemText(i - 1), fonts->itemText(i));
    auto* breaks = Child<QComboBox>("ComboBox1");
    ASSERT_EQ(breaks->count(), 127);
    // Index 9 reads 009: here the position in the list is the code itself.
    EXPECT_EQ(breaks->itemText(9), QStringLiteral("009 TAB"));
    EXPECT_EQ(breaks->currentText(), QStringLiteral("013 CR"));
}

TEST_F(SetupFormTest, ShowsTheDefaultsOfAnEmptyStore)
{
    form_.show();
    EXPECT_TRUE(Checked("RadioButton1"));
    EXPECT_TRUE(Checked("RadioButton8"));
    EXPECT_TRUE(Checked("RadioButton3"));
    EXPECT_TRUE(Checked("RadioButton9"));
    EXPECT_EQ(Child<TSpinEdit>("SpinEdit1")->Value(), 10);
    EXPECT_EQ(Child<TSpinEdit>("SpinEdit2")->Value(), 80);
    // The font name and size come from ViewFontName and ViewFontSize, set in SetUp. Nothing is
    // stored at this point.
    EXPECT_EQ(Child<QComboBox>("FontName")->currentText(), QStringLiteral("Courier New"));
    EXPECT_EQ(Child<TSpinEdit>("FontSize")->Value(), 10);
    EXPECT_FALSE(Child<QCheckBox>("CheckBox15")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBox16")->isChecked());
    EXPECT_EQ(Text("DefaultRecip"), QString());
    EXPECT_EQ(Text("DefaultSubject"), QStringLiteral("Orbelane Email File Transfer"));
    EXPECT_EQ(Text("ServerEdit"), QString());
    EXPECT_EQ(Text("PortEdit"), QStringLiteral("80"));
    EXPECT_TRUE(Checked("RadioButton17"));
    EXPECT_TRUE(Checked("RadioButton19"));
    EXPECT_TRUE(support_.messages.isEmpty());
}

// Moves the fields off the defaults that ShowsTheDefaultsOfAnEmptyStore checks, all but
// CheckBox16, so that a value written from a default instead of from its field fails the
// comparison.
TEST_F(SetupFormTest, OkStoresEveryValueAndTheStartFileInItsView)
{
    form_.show();
    Check("RadioButton2");
    Check("RadioButton7");
    Check("RadioButton5");
    SetText("Edit1", QStringLiteral("/data/orders list.dat"));
    Check("RadioButton11");
    Child<TSpinEdit>("SpinEdit2")->SetValue(132);
    Child<TSpinEdit>("SpinEdit1")->SetValue(25);
    // A family name that is typed and need not be in the list is stored as it stands.
    Child<QComboBox>("FontName")->setEditText(QStringLiteral("Typed Font Name"));
    Child<TSpinEdit>("FontSize")->SetValue(12);
    Child<QCheckBox>("CheckBox15")->setChecked(true);
    SetText("DefaultRecip", QStringLiteral("anna@example.org"));
    SetText("DefaultSubject", QStringLiteral("Files"));
    SetText("ServerEdit", QStringLiteral("mail.example.org"));
    SetText("PortEdit", QStringLiteral("25"));
    SetText("UserAddressEdit", QStringLiteral("me@example.org"));
    Check("RadioButton18");
    Check("RadioButton20");
    Click("BitBtn1");

    EXPECT_TRUE(support_.messages.isEmpty());
    EXPECT_FALSE(form_.isVisible());
    // Numbers and flags are compared as the text the store gives back. In StartFile, 6 stands for
    // the view of RadioButton11, 132 is the record length from SpinEdit2 and 0 the unused break
    // byte; the file name comes last, so its blank needs no quoting.
    const std::map<QString, QString> expected = {
        {"Config/StartAs", "1"},
        {"Config/StartWith", "2"},
        {"Config/StartFile", "|6||132|||0||||/data/orders list.dat"},
        {"Config/IconType", "0"},
        {"Config/FilesToRemember", "25"},
        {"Config/ViewFontName", "Typed Font Name"},
        {"Config/ViewFontSize", "12"},
        {"Config/AllowMapi", "1"},
        {"Config/AllowInternet", "0"},
        {"Email/SMTPServer", "mail.example.org"},
        {"Email/SMTPPort", "25"},
        {"Email/SMTPUserAddress", "me@example.org"},
        {"Email/DefaultRecip", "anna@example.org"},
        {"Email/DefaultSubject", "Files"},
        {"Email/Encoding", "Mime"},
        {"Email/CharSet", "ISO"},
    };
    EXPECT_EQ(Stored(), expected);
    // The program-wide values change with the store.
    EXPECT_EQ(ViewFontName, QStringLiteral("Typed Font Name"));
    EXPECT_EQ(ViewFontSize, 12);
    EXPECT_TRUE(AllowMapi);
    EXPECT_FALSE(AllowInternet);
}

// Stores a start file with one dialog and reads it with another, once for each row.
TEST_F(SetupFormTest, StartFileOfEachViewReadsBackAtTheNextShow)
{
    struct TCase {
        const char* name;
        const char* radio;
        // Empty means that the break list is left as the form shows it.
        QString breakText;
        QString stored;
        const char* shownRadio;
        // The break byte is shown only for the view that uses it: "|7||0|||0||||/f" gives "0",
        // while "|5||0|||0||||/f" leaves the list at "013 CR". The entry "009 TAB" is stored as
        // 009, read as the number 9 and shown as "9", not as the entry.
        QString shownBreak;
    } cases[] = {
        {"default", "RadioButton9", {}, "|0||0|||0||||/f", "RadioButton9", "013 CR"},
        {"hex", "RadioButton10", {}, "|5||0|||0||||/f", "RadioButton10", "013 CR"},
        {"break entry", "RadioButton12", "009 TAB", "|7||0|||009||||/f", "RadioButton12", "9"},
        {"break typed", "RadioButton12", "255", "|7||0|||255||||/f", "RadioButton12", "255"},
        {"break zero", "RadioButton12", "0", "|7||0|||0||||/f", "RadioButton12", "0"},
    };
    // The rows share one store. A later form therefore opens with the previous row's choices, and
    // OK replaces the StartFile they came from.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSetupForm form;
        form.show();
        // RadioButton5 is the choice that starts with a file; it makes OK demand a name in Edit1.
        form.findChild<QRadioButton*>("RadioButton5")->setChecked(true);
        form.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("/f"));
        form.findChild<QRadioButton*>(c.radio)->setChecked(true);
        if (!c.breakText.isEmpty())
            form.findChild<QComboBox*>("ComboBox1")->setEditText(c.breakText);
        form.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(support_.messages.isEmpty());
        const QString stored = TRegIniFile(SettingsKey()).ReadString(kConfig, QStringLiteral("StartFile"), {});
        EXPECT_EQ(stored, c.stored);
        // The parsed values are not compared here. The point is that whatever OK writes is
        // accepted by ParseHistoryEntry without an exception.
        std::uint16_t recordLength = 0, breakByte = 0;
        QString name;
        EXPECT_NO_THROW(ParseHistoryEntry(stored, recordLength, breakByte, name));

        // A new form has nothing left over from the first one, so what it shows must come from the
        // store.
        TSetupForm again;
        again.show();
        EXPECT_TRUE(again.findChild<QRadioButton*>(c.shownRadio)->isChecked());
        EXPECT_TRUE(again.findChild<QRadioButton*>("RadioButton5")->isChecked());
        EXPECT_EQ(again.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("/f"));
        EXPECT_EQ(again.findChild<QComboBox*>("ComboBox1")->currentText(), c.shownBreak);
    }
}

// In each row one field is wrong and the others are acceptable, so the message and the focus can
// be traced to that field.
TEST_F(SetupFormTest, OkRefusesAFieldItCannotStoreAndWritesNothing)
{
    struct TCase {
        const char* name;
        const char* radio;  // the "Open as" choice
        QString fileName;
        QString breakText;
        QString port;
        QString message;
        // Looked up as a plain QWidget below, because it names a line edit in some rows and a
        // combo box in others.
        const char* focused;
    } cases[] = {
        {"no start file", "RadioButton9", "", "013 CR", "80", "Please enter a filename to Start Nolvane with..",
         "Edit1"},
        {"break text", "RadioButton12", "/f", "abc", "80", "'abc' is not a valid integer value", "ComboBox1"},
        {"break too large", "RadioButton12", "/f", "300", "80", "300 is not a valid break byte (0 to 255)",
         "ComboBox1"},
        {"break negative", "RadioButton12", "/f", "-1", "80", "-1 is not a valid break byte (0 to 255)", "ComboBox1"},
        {"break with a blank", "RadioButton12", "/f", " 9", "80", "' 9' is not a valid integer value", "ComboBox1"},
        {"break empty", "RadioButton12", "/f", "", "80", "'' is not a valid integer value", "ComboBox1"},
        {"port", "RadioButton9", "/f", "013 CR", "8o", "'8o' is not a valid integer value", "PortEdit"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The message list belongs to the fixture and would otherwise still hold the previous
        // row's message.
        support_.messages.clear();
        TSetupForm form;
        form.show();
        form.findChild<QRadioButton*>("RadioButton5")->setChecked(true);
        form.findChild<QLineEdit*>("Edit1")->setText(c.fileName);
        form.findChild<QRadioButton*>(c.radio)->setChecked(true);
        form.findChild<QComboBox*>("ComboBox1")->setEditText(c.breakText);
        form.findChild<QLineEdit*>("PortEdit")->setText(c.port);
        form.findChild<QPushButton*>("BitBtn1")->click();
        // Comparing the whole list also proves that the check stops at the first refused field and
        // shows one message.
        EXPECT_EQ(support_.messages, QStringList{c.message});
        EXPECT_TRUE(form.isVisible());
        QWidget* focused = form.findChild<QWidget*>(c.focused);
        ASSERT_NE(focused, nullptr);
        // The focus of an editable combo box can sit on the line edit inside it, so a descendant
        // of the named widget counts too. Asking the form for its focus widget works even when its
        // window is not the active one.
        EXPECT_TRUE(form.focusWidget() == focused || focused->isAncestorOf(form.focusWidget()));
        // A refusal comes before the first write, so the store stays empty through all rows.
        EXPECT_TRUE(Stored().empty());
    }
}

TEST_F(SetupFormTest, ABreakTextIsNotCheckedWhenAnotherViewIsChosen)
{
    form_.show();
    Check("RadioButton5");
    SetText("Edit1", QStringLiteral("/f"));
    Check("RadioButton10");
    Child<QComboBox>("ComboBox1")->setEditText(QStringLiteral("abc"));
    Click("BitBtn1");
    EXPECT_TRUE(support_.messages.isEmpty());
    // Stored() returns a map of its own, so the [] operator leaves the store alone; a missing key
    // would give an empty string and fail. The text "abc" is ignored for this view and the break
    // byte is written as 0.
    EXPECT_EQ(Stored()["Config/StartFile"], QStringLiteral("|5||0|||0||||/f"));
}

TEST_F(SetupFormTest, CancelWritesNothingAndTheNextShowReloads)
{
    {
        TRegIniFile ini(SettingsKey());
        ini.WriteString(kEmail, QStringLiteral("SMTPServer"), QStringLiteral("stored.example.org"));
        ini.WriteInteger(kConfig, QStringLiteral("FilesToRemember"), 7);
    }
    // Holds just the two values written above, so any value that Cancel added would show as a
    // difference.
    const std::map<QString, QString> before = Stored();
    form_.show();
    EXPECT_EQ(Text("ServerEdit"), QStringLiteral("stored.example.org"));
    SetText("ServerEdit", QStringLiteral("changed"));
    Child<TSpinEdit>("SpinEdit1")->SetValue(50);
    Check("RadioButton2");
    Click("BitBtn2");
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(Stored(), before);

    // The same form is shown a second time: the fields must be loaded at every show, not once, or
    // the abandoned edits would still be there.
    form_.show();
    EXPECT_EQ(Text("ServerEdit"), QStringLiteral("stored.example.org"));
    EXPECT_EQ(Child<TSpinEdit>("SpinEdit1")->Value(), 7);
    // StartAs is not stored, so the default has to be chosen again over the RadioButton2 checked
    // before Cancel.
    EXPECT_TRUE(Checked("RadioButton1"));
}

TEST_F(SetupFormTest, AStartFileThatCannotBeReadShowsAsNone)
{
    // "abc" stands where the break byte belongs, so the entry as a whole cannot be parsed.
    TRegIniFile(SettingsKey()).WriteString(kConfig, QStringLiteral("StartFile"), QStringLiteral("|7||0|||abc||||/f"));
    TRegIniFile(SettingsKey()).WriteInteger(kConfig, QStringLiteral("StartWith"), 2);
    form_.show();
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(support_.messages.isEmpty());
    // StartWith is a value of its own and still selects RadioButton5. The broken entry gives
    // neither its name /f nor its view 7, so the name is empty and the view is the default.
    EXPECT_TRUE(Checked("RadioButton5"));
    EXPECT_EQ(Text("Edit1"), QString());
    EXPECT_TRUE(Checked("RadioButton9"));
}

TEST_F(SetupFormTest, StoredValuesShowAsTheyWereWritten)
{
    {
        TRegIniFile ini(SettingsKey());
        ini.WriteInteger(kConfig, QStringLiteral("StartAs"), 1);
        ini.WriteInteger(kConfig, QStringLiteral("StartWith"), 3);
        ini.WriteInteger(kConfig, QStringLiteral("IconType"), 0);
        ini.WriteString(kConfig, QStringLiteral("StartFile"), QStringLiteral("|6||500|||0||||/x y"));
        ini.WriteBool(kConfig, QStringLiteral("AllowInternet"), true);
        ini.WriteInteger(kEmail, QStringLiteral("SMTPPort"), 2525);
        ini.WriteString(kEmail, QStringLiteral("Encoding"), QStringLiteral("uuencode"));  // not exactly "UUEncode"
        ini.WriteString(kEmail, QStringLiteral("CharSet"), QStringLiteral("ISO"));
    }
    // Set in the variables and not in the store, which shows where the dialog takes the font from.
    ViewFontName = QStringLiteral("DejaVu Sans Mono");
    ViewFontSize = 14;
    form_.show();
    EXPECT_TRUE(Checked("RadioButton2"));
    EXPECT_TRUE(Checked("RadioButton6"));
    EXPECT_TRUE(Checked("RadioButton7"));
    // StartWith is 3 here, not the choice that uses a file, yet the stored entry still fills the
    // view, the record length and the name.
    EXPECT_TRUE(Checked("RadioButton11"));
    EXPECT_EQ(Child<TSpinEdit>("SpinEdit2")->Value(), 500);
    EXPECT_EQ(Text("Edit1"), QStringLiteral("/x y"));
    EXPECT_TRUE(Child<QCheckBox>("CheckBox16")->isChecked());
    EXPECT_EQ(Text("PortEdit"), QStringLiteral("2525"));
    // RadioButton18 is the choice stored as "Mime"; a text that does not match exactly falls back
    // to it.
    EXPECT_TRUE(Checked("RadioButton18"));
    EXPECT_TRUE(Checked("RadioButton20"));
    EXPECT_EQ(Child<QComboBox>("FontName")->currentText(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(Child<TSpinEdit>("FontSize")->Value(), 14);
}

TEST_F(SetupFormTest, BrowseFillsTheStartFileFromTheOpenDialog)
{
    // The hook stands in for the user: it receives the dialog about to run and returns its result
    // code. The int() casts give all returns of the lambda one type.
    SetModalDialogHook([](QDialog& dialog) {
        auto* open = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_NE(open, nullptr);
        // EXPECT_NE goes on after a failure, so this return keeps a null pointer from being used
        // below.
        if (!open)
            return int(QDialog::Rejected);
        EXPECT_EQ(open->objectName(), QStringLiteral("OpenDialog1"));
        open->selectFile(QStringLiteral("/tmp/start here.txt"));
        return int(QDialog::Accepted);
    });
    form_.show();
    Click("BitBtn3");
    EXPECT_EQ(Text("Edit1"), QStringLiteral("/tmp/start here.txt"));
}

}  // namespace
