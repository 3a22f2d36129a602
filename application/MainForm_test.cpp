/*
 * Drives a TMainForm through its public calls, its named child widgets and real Qt events, and
 * checks its layout, start-up, tray handling, commands and shutdown. The fixture gives a test its
 * own settings store and hooks the form's way out to message boxes, modal dialogs, the tray, file
 * opening and page state, so what the form asks for ends up in members to compare. Settings go
 * into the store before the form is made, because the window's position is already read by then.
 * Start-up work follows the first activation or showing, closing writes the history, and
 * destruction writes the window rectangle. The last tests watch the store's folder to count how
 * often its file is replaced, or make the store unwritable.
 */
#include "MainForm.h"

#include "ui_MainForm.h"

#include "CaptureForm.h"
#include "ExplorerButton.h"
#include "History.h"
#include "MessageBox.h"
#include "RegIniFile.h"
#include "ScopedConfigHome.h"
#include "Settings.h"
#include "TrayIcon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

// One call of the form's open step, with its arguments in the order they arrive. The defaulted
// equality lets a test compare whole vectors, which checks the number and the order of the
// openings along with their values.
struct TOpened {
    QString name;
    std::uint16_t kind, recordLength, breakByte;
    bool operator==(const TOpened&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints a failed comparison
// with names and numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const TOpened& o)
{
    return out << "{" << o.name.toStdString() << ", " << o.kind << ", " << o.recordLength << ", " << o.breakByte << "}";
}

// Holds what the hooks record during one test. GoogleTest makes a new fixture object for each
// test, so the recorded lists start empty, but a test that loops over cases has to clear them
// itself.
class MainFormTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on without a valid
    // config home. TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(config_.IsValid());
        // Answers Ok at once, so a box never blocks the run, and keeps the texts in the order they
        // were raised.
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            return TMsgResult::Ok;
        });
        // Reads the member at each call instead of copying it, so a test may change the answer
        // after SetUp, as long as it does so before the form asks.
        SetTrayAvailableHook([this] { return trayAvailable_; });
    }
    // The hooks are set through free functions and would outlive this fixture. Their lambdas refer
    // to it, or to locals of a test body that has already ended, so they are emptied before
    // another test can call them.
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetModalDialogHook({});
        SetTrayAvailableHook({});
    }

    TRegIniFile Ini() const { return TRegIniFile(SettingsKey()); }
    void Config(const char* name, const QString& value)
    {
        Ini().WriteString(QStringLiteral("Config"), QString::fromUtf8(name), value);
    }
    void History(const char* name, const QString& value)
    {
        Ini().WriteString(QStringLiteral("History"), QString::fromUtf8(name), value);
    }
    QString ReadConfig(const char* name) const
    {
        return Ini().ReadString(QStringLiteral("Config"), QString::fromUtf8(name), QStringLiteral("<none>"));
    }
    QString ReadHistory(const char* name) const
    {
        return Ini().ReadString(QStringLiteral("History"), QString::fromUtf8(name), QStringLiteral("<none>"));
    }

    // A main window whose open step records what it is asked to open, and whose pages carry
    // their state in their object name (the file pages arrive with their own code).
    std::unique_ptr<TMainForm> MakeForm(const QStringList& commandLine = {})
    {
        auto form = std::make_unique<TMainForm>();
        // The command line and both steps are handed over after construction. That is early enough
        // because files are opened at the first activation or showing, not in the constructor.
        form->SetCommandLineFiles(commandLine);
        form->SetOpenFileStep([this](const QString& name, std::uint16_t kind, std::uint16_t rl, std::uint16_t bb) {
            opened_.push_back({name, kind, rl, bb});
        });
        // A page that did not come from AddPage, such as the search page, gets an empty state and
        // so has no file name. Asking count first keeps the lookup from adding an entry for such a
        // page.
        form->SetPageStateStep(
            [this](QWidget* page) { return pageStates_.count(page) ? pageStates_[page] : TMainForm::TPageState{}; });
        return form;
    }
    // The form starts with the search page at index 0, so the first page added here has index 1,
    // the next index 2, and so on.
    QWidget* AddPage(TMainForm& form, const TMainForm::TPageState& state)
    {
        auto* page = new QWidget;
        // The caption is cut to 15 characters. A short path such as /d/C.txt fits whole, which a
        // later check of the tab text relies on.
        form.findChild<TPageControl*>(QStringLiteral("PageControl1"))->AddPage(page, state.fileName.left(15));
        // Entries are not removed when a page is destroyed. A later page that happens to get the
        // same address overwrites the old state here.
        pageStates_[page] = state;
        return page;
    }
    // A missing child is reported by name but does not end the test. The caller gets nullptr, so
    // the loops over many names can skip it and still check the others.
    template <class T>
    static T* Find(const QObject& form, const char* name)
    {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The forms are locals of the test bodies, so they are destroyed while this still exists, and
    // the rectangle a form writes in its destructor still goes to this test's store.
    TScopedConfigHome config_;
    QStringList messages_;
    std::vector<TOpened> opened_;
    // Keyed by the page's address, since the form hands the page state step nothing but the
    // widget.
    std::map<QWidget*, TMainForm::TPageState> pageStates_;
    bool trayAvailable_ = true;
};

// Separators come out as "-", so one list comparison covers the texts, their order and their
// grouping. A submenu appears in its parent as a single entry with the submenu's title.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

TEST_F(MainFormTest, LayoutHasEveryMenuItemInItsPlace)
{
    auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbelane for Windows 95\\NT"));
    auto* bar = Find<QMenuBar>(*form, "MainMenu1");
    ASSERT_TRUE(bar);
    QStringList tops;
    for (const QAction* action : bar->actions())
        tops << action->text();
    EXPECT_EQ(tops, (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));

    // Whole lists are compared, so an item that is added, dropped or moved fails the test.
    // "Capture a &Screen Image" under Edit1 is only the entry of a submenu, whose own items are
    // checked under CaptureaScreenImage1. PopupMenu1 is the menu that a right click on the tray
    // icon opens.
    const std::pair<const char*, QStringList> menus[] = {
        {"File1",
         {"&Setup", "-", "&Open a file", "S&ave an Image as Bitmap", "-", "Print &Setup", "&Print", "-", "&Exit"}},
        {"Edit1",
         {"Capture a &Screen Image", "&View File Extensions in Registry", "-", "Send File(s) by Email", "-",
          "&Copy to Clipboard", "&Paste from Clipboard", "-", "&Find", "Find &Next"}},
        {"View1", {"&Default View", "&Hex View", "View by &Record Length", "View by &Break Character"}},
        {"Window1", {"&ReOpen a file", "Re&fresh Visible File", "-", "&Close visible file", "Close &All viewed files"}},
        {"Help1", {"&About", "&Index"}},
        {"CaptureaScreenImage1",
         {"Capture &Entire Screen", "Capture a &Specific Window", "Capture a &Portion of the Screen"}},
        {"PopupMenu1",
         {"Capture &Entire Desktop", "Capture a &Specific Window", "Capture a &Portion of the Screen", "-",
          "Edit the &File Extension Registry"}},
    };
    for (const auto& [name, texts] : menus) {
        SCOPED_TRACE(name);
        if (const auto* menu = Find<QMenu>(*form, name)) {
            EXPECT_EQ(MenuTexts(menu), texts);
        }
    }

    // The state an action must have straight after construction, before the window is shown or
    // activated.
    struct TActionCase {
        const char* name;
        const char* text;
        const char* shortcut;
        bool enabled, checkable, checked;
    };
    // Only FindNext1 starts disabled. Only the four view commands are checkable, and DefaultView1
    // is the one that starts checked.
    const TActionCase actions[] = {
        {"Setup1", "&Setup", "", true, false, false},
        {"New1", "&Open a file", "", true, false, false},
        {"SaveanImageasBitmap1", "S&ave an Image as Bitmap", "", true, false, false},
        {"PrintSetup1", "Print &Setup", "", true, false, false},
        {"Print1", "&Print", "", true, false, false},
        {"Exit1", "&Exit", "", true, false, false},
        {"CaptureEntireScreen1", "Capture &Entire Screen", "", true, false, false},
        {"CaptureaSpecificWindow1", "Capture a &Specific Window", "", true, false, false},
        {"CaptureaPortionoftheScreen1", "Capture a &Portion of the Screen", "", true, false, false},
        {"EditFileExtensionsinRegistry1", "&View File Extensions in Registry", "", true, false, false},
        {"SendFilebyEmail1", "Send File(s) by Email", "", true, false, false},
        {"CopytoClipboard1", "&Copy to Clipboard", "", true, false, false},
        {"PastefromClipboard1", "&Paste from Clipboard", "", true, false, false},
        {"Find1", "&Find", "F2", true, false, false},
        {"FindNext1", "Find &Next", "F3", false, false, false},
        {"DefaultView1", "&Default View", "", true, true, true},
        {"HexView1", "&Hex View", "", true, true, false},
        {"ViewbyRecordLength1", "View by &Record Length", "", true, true, false},
        {"ViewbyBreakCharacter1", "View by &Break Character", "", true, true, false},
        {"ReOpen1", "&ReOpen a file", "", true, false, false},
        {"RefreshVisibleFile1", "Re&fresh Visible File", "", true, false, false},
        {"Close1", "&Close visible file", "", true, false, false},
        {"CloseAll1", "Close &All viewed files", "", true, false, false},
        {"About1", "&About", "", true, false, false},
        {"Index1", "&Index", "", true, false, false},
        {"CaptureEntireDesktop1", "Capture &Entire Desktop", "", true, false, false},
        {"CaptureaSpecificWindow2", "Capture a &Specific Window", "", true, false, false},
        {"CaptureaPortionoftheScreen2", "Capture a &Portion of the Screen", "", true, false, false},
        {"EdittheFileExtensionRegistry1", "Edit the &File Extension Registry", "", true, false, false},
    };
    for (const TActionCase& c : actions) {
        SCOPED_TRACE(c.name);
        const auto* action = Find<QAction>(*form, c.name);
        // Find has already reported the missing action, so the loop goes on and the remaining
        // actions still get checked.
        if (!action)
            continue;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
        // An empty text gives an empty QKeySequence, so the rows with "" also prove that the
        // action has no shortcut.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
        EXPECT_EQ(action->isEnabled(), c.enabled);
        EXPECT_EQ(action->isCheckable(), c.checkable);
        EXPECT_EQ(action->isChecked(), c.checked);
    }
}

TEST_F(MainFormTest, LayoutHasTheToolbarPagesAndStatusBar)
{
    auto form = MakeForm();
    EXPECT_EQ(form->size(), QSize(597, 477));
    // Listed in toolbar order: entry i must be item i of the toolbar's layout, so moving a button
    // means moving its row here.
    const std::pair<const char*, const char*> buttons[] = {
        {"BitBtn1", "Exit Nolvane"},
        {"SpeedButton13", "Load the Nolvane Embedded Help Index"},
        {"SpeedButton1", "Open a new file"},
        {"SpeedButton12", "ReOpen a Previously Viewed File"},
        {"SpeedButton2", "Close the file on the active page"},
        {"SpeedButton11", "Reread the Visible File"},
        {"SpeedButton3", "Copy to Clipboard"},
        {"SpeedButton4", "Paste from clipboard"},
        {"SpeedButton5", "Print the visible document"},
        {"ExplorerButton1", "Invoke the Orbelane email option to send files"},
        {"SpeedButton8", "Default View of the File"},
        {"SpeedButton9", "Show file in HEX mode"},
        {"SpeedButton10", "Show File using a Fixed Record Length"},
        {"SpeedButton14", "Show file delimited by a break character"},
        {"SpeedButton6", "View the registry file extensions"},
        {"SpeedButton7", "Capture a screen image"},
    };
    auto* toolbar = Find<QWidget>(*form, "ToolbarPanel");
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->maximumHeight(), 33);
    QLayout* row = toolbar->layout();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(buttons[i].first);
        // A spacer in the layout has no widget, and another kind of widget fails the cast. Either
        // way the result is null, so the first 16 items must all be buttons with nothing between
        // them.
        auto* button = qobject_cast<TExplorerButton*>(row->itemAt(i)->widget());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->objectName(), QString::fromLatin1(buttons[i].first));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(buttons[i].second));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->autoRaise());
    }
    // The window has not been shown yet, so its children would report isVisible() as false in any
    // case. isHidden() tells whether the panel itself is hidden.
    EXPECT_TRUE(Find<QWidget>(*form, "Panel12")->isHidden());
    EXPECT_TRUE(Find<QWidget>(*form, "Panel13")->isHidden());
    const auto* spin = Find<QSpinBox>(*form, "SpinEdit1");
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 65535);
    EXPECT_EQ(spin->value(), 80);
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBox1")->currentText(), QStringLiteral("013 CR"));
    EXPECT_TRUE(Find<QComboBox>(*form, "ComboBox1")->isEditable());

    const auto* pages = Find<TPageControl>(*form, "PageControl1");
    // The search page is there from the start and is the only page. The page counts and indexes in
    // the other tests build on this.
    ASSERT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("&Search"));
    EXPECT_EQ(pages->Page(0)->objectName(), QStringLiteral("TabSheet1"));

    const auto* status = Find<TStatusBar>(*form, "StatusBar1");
    ASSERT_EQ(status->PanelCount(), 3);
    EXPECT_EQ(status->PanelWidth(0), 100);
    EXPECT_EQ(status->PanelWidth(1), 70);
    EXPECT_EQ(status->PanelWidth(2), 50);
    // The bar must also be the one the main window itself uses, not just a child with the right
    // name.
    EXPECT_EQ(form->statusBar(), status);

    // Both timers exist with their one-second interval but stand still. Other tests call
    // Timer1Timer and Timer2Timer directly, so they need not wait out the second.
    for (const char* name : {"Timer1", "Timer2"}) {
        SCOPED_TRACE(name);
        const auto* timer = Find<QTimer>(*form, name);
        EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(timer->interval(), 1000);
    }
}

// The window makes what its first showing needs: the region-capture window and the archive
// listing's row store come with their first use. The toolbar's glyphs are its pictures, one
// for each button, none of them alike.
TEST_F(MainFormTest, TheWindowMakesWhatItsFirstShowingNeeds)
{
    auto form = MakeForm();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->findChild<TCaptureForm*>(), nullptr);
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ListView3")), nullptr);
    TCaptureForm* capture = form->CaptureForm();
    ASSERT_NE(capture, nullptr);
    // The first call makes the window and later calls return that same one. The child count below
    // would show a second one even if its pointer were not returned.
    EXPECT_EQ(form->CaptureForm(), capture);
    EXPECT_EQ(form->findChildren<TCaptureForm*>().size(), 1);

    // Equal pictures give equal hashes and fall together in the set, so 16 buttons with 16 entries
    // means that no two glyphs are alike.
    QSet<qint64> glyphs;
    const auto buttons = form->findChild<QWidget*>(QStringLiteral("ToolbarPanel"))->findChildren<TExplorerButton*>();
    for (const TExplorerButton* button : buttons) {
        const QImage glyph = button->icon().pixmap(20, 20).toImage();
        // QIcon does not scale a picture up, so a glyph drawn smaller than 20 by 20 would come
        // back smaller and fail here.
        EXPECT_EQ(glyph.size(), QSize(20, 20)) << button->objectName().toStdString();
        glyphs.insert(static_cast<qint64>(qHashBits(glyph.constBits(), static_cast<size_t>(glyph.sizeInBytes()))));
    }
    EXPECT_EQ(buttons.size(), 16);
    EXPECT_EQ(glyphs.size(), 16);
}

TEST_F(MainFormTest, NoSettingsOpensInTheLayoutAndAsksForTheWizard)
{
    auto form = MakeForm();
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->y(), 100);
    EXPECT_EQ(form->size(), QSize(597, 477));
    // The flag is global, not a member of the form. It is true again for each new form and turns
    // false once the start-up work has run, so tests in the same process do not disturb each
    // other.
    EXPECT_TRUE(FirstActivation);
    form->FormActivate();
    EXPECT_FALSE(FirstActivation);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_TRUE(form->Timer2()->isActive());
    EXPECT_FALSE(form->Timer1()->isActive());

    // The wizard runs one second later, owned by the main window, and only once.
    QWidget* owner = nullptr;
    int runs = 0;
    form->SetSetupWizardFactory([&](QWidget* parent) {
        owner = parent;
        return std::make_unique<QDialog>(parent);
    });
    // Counts the run and returns 1 as the dialog's result without showing anything.
    SetModalDialogHook([&](QDialog&) { return ++runs, 1; });
    // Calls the timer's handler directly. The handler has to stop Timer2, or the wizard would come
    // back every second.
    form->Timer2Timer();
    EXPECT_EQ(owner, form.get());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(form->Timer2()->isActive());

    // A later activation does no start-up work again.
    form->FormActivate();
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(form->Timer2()->isActive());
    EXPECT_TRUE(form->Timer1()->isActive());
}

TEST_F(MainFormTest, InstalledVersionSkipsTheWizard)
{
    // The stored value alone decides: with it present, the first activation leaves Timer2
    // standing.
    Config("InstalledVersion", QStringLiteral("1.20"));
    auto form = MakeForm();
    form->FormActivate();
    EXPECT_FALSE(form->Timer2()->isActive());
}

TEST_F(MainFormTest, RestoresTheStoredRectangle)
{
    // A nullptr means that the value is not stored at all. A null rectangle in expected means that
    // only an upper bound is checked, since the result depends on the desktop's size.
    struct TCase {
        const char* name;
        const char *left, *top, *width, *height;
        QRect expected;
    };
    // WinLeft decides whether the stored rectangle counts. With 0 or unreadable text, all four
    // values fall back to the layout's 100, 100, 597 and 477, even if the others are good. Width
    // and height fall back one by one: 300 with a height of 0 gives 300 by 477.
    const TCase cases[] = {
        {"all stored", "40", "50", "300", "200", QRect(40, 50, 300, 200)},
        {"left 0 is none", "0", "50", "300", "200", QRect(100, 100, 597, 477)},
        {"zero size keeps the layout", "40", "50", "0", "-5", QRect(40, 50, 597, 477)},
        {"only the bad height", "40", "50", "300", "0", QRect(40, 50, 300, 477)},
        {"top defaults to 100", "40", nullptr, nullptr, nullptr, QRect(40, 100, 597, 477)},
        {"no number is the default", "x", "50", "300", "200", QRect(100, 100, 597, 477)},
        {"huge size fits the desktop", "40", "50", "100000000", "100000000", QRect()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The form of the round before wrote its own rectangle when it was destroyed. Without the
        // deletion, a case with missing values would read those left-overs instead of the
        // defaults.
        for (const char* name : {"WinLeft", "WinTop", "WinWidth", "WinHeight"})
            Ini().DeleteKey(QStringLiteral("Config"), QString::fromLatin1(name));
        const std::pair<const char*, const char*> values[] = {
            {"WinLeft", c.left}, {"WinTop", c.top}, {"WinWidth", c.width}, {"WinHeight", c.height}};
        for (const auto& [name, value] : values)
            if (value)
                Config(name, QString::fromLatin1(value));
        auto form = MakeForm();
        if (c.expected.isNull()) {
            EXPECT_LT(form->width(), 100000);
            EXPECT_LT(form->height(), 100000);
        } else {
            // Left() is compared instead of x(), because the form keeps its own left value, which
            // can differ from the widget's real position while it is minimised.
            EXPECT_EQ(QRect(form->Left(), form->y(), form->width(), form->height()), c.expected);
        }
    }
}

TEST_F(MainFormTest, DestroyingWritesTheRectangle)
{
    {
        // The inner scope ends the form's life before the checks, as the rectangle is written by
        // its destruction and no close is needed.
        auto form = MakeForm();
        form->move(33, 44);
        form->resize(420, 310);
    }
    EXPECT_EQ(ReadConfig("WinLeft"), QStringLiteral("33"));
    EXPECT_EQ(ReadConfig("WinTop"), QStringLiteral("44"));
    EXPECT_EQ(ReadConfig("WinWidth"), QStringLiteral("420"));
    EXPECT_EQ(ReadConfig("WinHeight"), QStringLiteral("310"));
}

TEST_F(MainFormTest, StartedHiddenParksMinimisesAndWaitsForTheRestore)
{
    Config("StartAs", QStringLiteral("1"));
    Config("StartWith", QStringLiteral("1"));
    // Keeps the tray out of this test, so minimising leaves an ordinary minimised window without
    // an icon.
    Config("IconType", QStringLiteral("0"));
    History("File1", MakeHistoryEntry(5, 0, 0, QStringLiteral("/tmp/a.bin")));
    auto form = MakeForm({QStringLiteral("/tmp/cmd.txt")});
    EXPECT_EQ(form->Left(), TMainForm::kParkedLeft);
    form->show();
    // An activation of the parked window must not use up the start-up work. Nothing is opened and
    // FirstActivation stays true, so the activation after the restore can still do it.
    form->FormActivate();
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(FirstActivation);
    EXPECT_TRUE(form->Timer1()->isActive());

    form->Timer1Timer();
    EXPECT_FALSE(form->Timer1()->isActive());
    EXPECT_TRUE(form->isMinimized());
    EXPECT_EQ(form->Left(), 0);
    EXPECT_FALSE(form->TrayIconShown());
    EXPECT_TRUE(messages_.isEmpty());

    // The user restores it: now the start-up work runs.
    form->showNormal();
    form->FormActivate();
    // The command line comes first, and its names carry no stored view, so kind, record length and
    // break byte are all 0. The history entry, opened because StartWith is 1, brings its own kind
    // 5.
    EXPECT_EQ(opened_, (std::vector<TOpened>{{QStringLiteral("/tmp/cmd.txt"), 0, 0, 0},
                                             {QStringLiteral("/tmp/a.bin"), 5, 0, 0}}));
}

// A hidden start ends minimised and waits there, whether or not the window manager ever
// activates the parked window; the window is not moved while minimised (a window manager may
// take that for a request to show it), and once it is back on the screen, restored by the user
// or by the window manager itself, the start-up work runs, activation or none.
TEST_F(MainFormTest, AHiddenStartEndsMinimisedAndWorksOnceRestored)
{
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "restored from the tray" : "restored by the window manager");
        // The list belongs to the fixture and still holds the first round's file. If it were kept,
        // the wait further down would end at once.
        opened_.clear();
        Config("StartAs", QStringLiteral("1"));
        Config("IconType", tray ? QStringLiteral("1") : QStringLiteral("0"));
        auto form = MakeForm({QStringLiteral("/tmp/cmd.txt")});
        form->show();
        // No activation: the show alone starts the minimise.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Timer1()->isActive(); }));
        // The widget's real position, taken before the minimise so that the test can show that it
        // stays the same.
        const int parkedX = form->x();
        form->Timer1Timer();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isMinimized());
        EXPECT_EQ(form->TrayIconShown(), tray);
        EXPECT_EQ(form->Left(), 0);
        // The form already counts its left as 0 while the real window still sits at the parked
        // place. The move to 0 comes with the restore, as the checks at the end of the round show.
        EXPECT_EQ(form->x(), parkedX);
        EXPECT_TRUE(opened_.empty());

        if (tray)
            form->RestoreFromTray();
        else
            form->setWindowState(Qt::WindowNoState);  // as the window manager reports a restore
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened_.empty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened_, (std::vector<TOpened>{{QStringLiteral("/tmp/cmd.txt"), 0, 0, 0}}));
        EXPECT_EQ(form->x(), 0);
        EXPECT_EQ(form->Left(), 0);
        EXPECT_FALSE(FirstActivation);
    }
}

TEST_F(MainFormTest, ClosedWhileParkedParksAgain)
{
    Config("StartAs", QStringLiteral("1"));
    // The form is destroyed as soon as it is made, so it is still parked when it writes its
    // rectangle.
    MakeForm().reset();
    EXPECT_EQ(ReadConfig("WinLeft"), QStringLiteral("-3000"));
    Config("StartAs", QStringLiteral("0"));
    auto form = MakeForm();
    // The parked left is stored like any other value. It is a number and not 0, so the next start
    // takes it, although StartAs no longer asks for a hidden start.
    EXPECT_EQ(form->Left(), TMainForm::kParkedLeft);
}

TEST_F(MainFormTest, StartUpOrders)
{
    const QString a = MakeHistoryEntry(1, 0, 0, QStringLiteral("/h/a.txt"));
    // The file name holds the character that separates an entry's fields. The name is the last
    // field, so everything after the final separator belongs to it and "b|b.dat" must come back
    // whole.
    const QString b = MakeHistoryEntry(6, 132, 0, QStringLiteral("/h/b|b.dat"));
    const QString c = MakeHistoryEntry(7, 0, 9, QStringLiteral("/h/c.log"));
    // A nullptr or an empty startFile means that the value is not stored, so the form's own
    // default applies. The number of messages is part of the expected result.
    struct TCase {
        const char* name;
        const char* startWith;
        std::vector<std::pair<const char*, QString>> history;  // History values
        QString startFile;
        const char* filesToRemember;
        std::vector<TOpened> expected;
        int messages;
    };
    const TOpened cmd1{QStringLiteral("/cwd/one.txt"), 0, 0, 0}, cmd2{QStringLiteral("/cwd/two.gif"), 0, 0, 0};
    const TOpened oa{QStringLiteral("/h/a.txt"), 1, 0, 0}, ob{QStringLiteral("/h/b|b.dat"), 6, 132, 0},
        oc{QStringLiteral("/h/c.log"), 7, 0, 9};
    // The two command-line files open first in every case, whatever StartWith says. With 3,
    // entries File1 up to LastFiles follow, but no more than FilesToRemember: LastFiles 5 with a
    // limit of 2 opens only File1 and File2. A missing entry is passed over without a message,
    // while a damaged one gives one message, and in both cases File3 still opens.
    const TCase cases[] = {
        {"none", nullptr, {{"File1", a}}, {}, nullptr, {cmd1, cmd2}, 0},
        {"newest entry after the command line", "1", {{"File1", a}, {"File2", b}}, {}, nullptr, {cmd1, cmd2, oa}, 0},
        {"empty history opens nothing", "1", {}, {}, nullptr, {cmd1, cmd2}, 0},
        {"start file", "2", {{"File1", a}}, c, nullptr, {cmd1, cmd2, oc}, 0},
        {"empty start file", "2", {{"File1", a}}, {}, nullptr, {cmd1, cmd2}, 0},
        {"last pages in order",
         "3",
         {{"LastFiles", "3"}, {"File1", c}, {"File2", b}, {"File3", a}, {"File4", a}},
         {},
         nullptr,
         {cmd1, cmd2, oc, ob, oa},
         0},
        {"at most FilesToRemember",
         "3",
         {{"LastFiles", "5"}, {"File1", c}, {"File2", b}, {"File3", a}},
         {},
         "2",
         {cmd1, cmd2, oc, ob},
         0},
        {"empty entry skipped",
         "3",
         {{"LastFiles", "3"}, {"File1", c}, {"File3", a}},
         {},
         nullptr,
         {cmd1, cmd2, oc, oa},
         0},
        {"bad entry shown, the next opens",
         "3",
         {{"LastFiles", "3"}, {"File1", c}, {"File2", QStringLiteral("|x||0|||0||||/h/bad")}, {"File3", a}},
         {},
         nullptr,
         {cmd1, cmd2, oc, oa},
         1},
        {"other values open nothing", "4", {{"LastFiles", "1"}, {"File1", a}}, c, nullptr, {cmd1, cmd2}, 0},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        // Both sections are emptied, because the cases store different values and because the form
        // of the round before wrote its rectangle into Config.
        TRegIniFile ini = Ini();
        ini.EraseSection(QStringLiteral("History"));
        ini.EraseSection(QStringLiteral("Config"));
        if (t.startWith)
            Config("StartWith", QString::fromLatin1(t.startWith));
        if (!t.startFile.isEmpty())
            Config("StartFile", t.startFile);
        if (t.filesToRemember)
            Config("FilesToRemember", QString::fromLatin1(t.filesToRemember));
        for (const auto& [name, value] : t.history)
            History(name, value);
        opened_.clear();
        messages_.clear();
        auto form = MakeForm({cmd1.name, cmd2.name});
        form->FormActivate();
        EXPECT_EQ(opened_, t.expected);
        EXPECT_EQ(messages_.size(), t.messages);
        if (t.messages) {
            EXPECT_EQ(messages_[0], QStringLiteral("'x' is not a valid integer value"));
        }
    }
}

TEST_F(MainFormTest, ClosingWritesThePagesToTheHistoryInPageOrder)
{
    {
        auto form = MakeForm();
        AddPage(*form, {QStringLiteral("/d/A.txt"), 1, 0, 0});
        AddPage(*form, {QString(), vkCapture, 0, 0});  // a capture page has no file name
        AddPage(*form, {QStringLiteral("/d/B.bin"), 5, 0, 0});
        AddPage(*form, {QStringLiteral("/d/C.dat"), 6, 40, 0});
        auto* pages = form->findChild<TPageControl*>(QStringLiteral("PageControl1"));
        // Makes a page in the middle the active one, so that the return to the search page during
        // the close is a real change of page.
        pages->SetActivePageIndex(2);
        int changes = 0;
        QObject::connect(pages, &TPageControl::Change, [&] { ++changes; });
        EXPECT_TRUE(form->close());
        // The close ends on the search page without raising Change, so no change handler runs for
        // pages that are on their way out.
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(pages->ActivePageIndex(), 0);
    }
    // The capture page writes no entry, and LastFiles counts only the entries written.
    EXPECT_EQ(ReadHistory("LastFiles"), QStringLiteral("3"));
    // The last page ends up as the newest entry. For C.dat the fields are kind 6, record length 40
    // and break byte 0, followed by the name.
    EXPECT_EQ(ReadHistory("File1"), QStringLiteral("|6||40|||0||||/d/C.dat"));
    EXPECT_EQ(ReadHistory("File2"), QStringLiteral("|5||0|||0||||/d/B.bin"));
    EXPECT_EQ(ReadHistory("File3"), QStringLiteral("|1||0|||0||||/d/A.txt"));
    EXPECT_EQ(ReadHistory("File4"), QStringLiteral("<none>"));

    // The next start with StartWith 3 reopens them last page first.
    Config("StartWith", QStringLiteral("3"));
    auto form = MakeForm();
    form->FormActivate();
    // Stops the test here if fewer files were opened, since the lines below index into the vector.
    ASSERT_GE(opened_.size(), 3u);
    EXPECT_EQ(opened_[0].name, QStringLiteral("/d/C.dat"));
    EXPECT_EQ(opened_[1].name, QStringLiteral("/d/B.bin"));
    EXPECT_EQ(opened_[2].name, QStringLiteral("/d/A.txt"));
}

TEST_F(MainFormTest, TwoCloseRequestsCloseOnce)
{
    {
        auto form = MakeForm();
        AddPage(*form, {QStringLiteral("/d/A.txt"), 1, 0, 0});
        AddPage(*form, {QStringLiteral("/d/B.txt"), 1, 0, 0});
        form->show();
        // The window manager's request and the Exit command's, one right after the other.
        QCloseEvent first;
        QCoreApplication::sendEvent(form.get(), &first);
        QCloseEvent second;
        // Sent directly, with no event loop in between, so the second request reaches a window
        // that has just handled the first. It is accepted too, but must not write the pages again.
        QCoreApplication::sendEvent(form.get(), &second);
        EXPECT_TRUE(first.isAccepted());
        EXPECT_TRUE(second.isAccepted());
    }
    EXPECT_EQ(ReadHistory("File1"), QStringLiteral("|1||0|||0||||/d/B.txt"));
    EXPECT_EQ(ReadHistory("File2"), QStringLiteral("|1||0|||0||||/d/A.txt"));
    // With two pages, a third entry could only come from a page that was written twice.
    EXPECT_EQ(ReadHistory("File3"), QStringLiteral("<none>"));
}

TEST_F(MainFormTest, ToolPanelsNeverChangeTheWindowsGeometry)
{
    auto form = MakeForm();
    form->show();
    QCoreApplication::processEvents();
    // Taken after the pending events have run, so that the layout of the first showing is settled
    // and does not count as a change.
    const QRect before = form->geometry();
    QWidget* toolbar = Find<QWidget>(*form, "ToolbarPanel");
    for (const char* name : {"Panel12", "Panel13"}) {
        SCOPED_TRACE(name);
        QWidget* panel = Find<QWidget>(*form, name);
        panel->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->geometry(), before);
        // If the minimum width grew beyond the current one, the layout would have to widen the
        // window.
        EXPECT_LE(form->minimumSizeHint().width(), before.width());
        // At the toolbar's right end, whole and inside it.
        const QRect inToolbar(panel->mapTo(toolbar, QPoint(0, 0)), panel->size());
        // The panel's place is mapped into the toolbar's own coordinates, so the two rectangles
        // can be compared even if the panel sits inside another widget.
        EXPECT_TRUE(toolbar->rect().contains(inToolbar)) << inToolbar.x() << "+" << inToolbar.width();
        // Getting less than its size hint would mean that the panel was squeezed to make room.
        EXPECT_GE(panel->width(), panel->sizeHint().width());
        // Allows a small margin: in a toolbar 597 pixels wide, the panel's right edge must lie
        // between 587 and 596.
        EXPECT_GE(inToolbar.right(), toolbar->width() - 10);
        panel->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->geometry(), before);
    }
}

TEST_F(MainFormTest, ViewCommandsOnTheSearchPageChangeNoCheckMark)
{
    auto form = MakeForm();
    const char* const names[] = {"DefaultView1", "HexView1", "ViewbyRecordLength1", "ViewbyBreakCharacter1"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Triggering a checkable action changes its check mark before the handler runs, so the
        // form has to put the marks back itself. On the search page that leaves DefaultView1 as
        // the only checked one.
        Find<QAction>(*form, name)->trigger();
        for (const char* other : names)
            EXPECT_EQ(Find<QAction>(*form, other)->isChecked(), std::string(other) == "DefaultView1") << other;
    }
}

TEST_F(MainFormTest, ClosingWithOnlyTheSearchPage)
{
    History("File1", QStringLiteral("kept"));
    MakeForm()->close();
    // LastFiles counts the pages of this close and drops to 0, while the older entries stay in the
    // history untouched.
    EXPECT_EQ(ReadHistory("LastFiles"), QStringLiteral("0"));
    EXPECT_EQ(ReadHistory("File1"), QStringLiteral("kept"));
}

TEST_F(MainFormTest, MinimisingGoesToTheTrayAndComesBack)
{
    auto form = MakeForm();
    form->show();
    form->WMSysCommand(TMainForm::kScMinimize);
    EXPECT_TRUE(form->TrayIconShown());
    // The form's own flag and the icon object are checked separately, because they have to agree
    // after each step.
    EXPECT_TRUE(form->TrayIcon()->IsShown());
    EXPECT_EQ(form->TrayIcon()->Tip(), QStringLiteral("Orbelane File Viewer"));
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(messages_.isEmpty());

    // Right click: the capture popup 100 pixels above the cursor, its last item disabled.
    QCursor::setPos(400, 350);
    // The position is read back instead of assumed, since the platform may not put the cursor
    // exactly where it was asked to.
    const QPoint cursor = QCursor::pos();
    form->WMTrayNotify(TTrayIcon::kRightButtonDown);
    QMenu* popup = form->PopupMenu1();
    EXPECT_TRUE(popup->isVisible());
    // With the cursor at 400, 350 the popup's corner is at 400, 250.
    EXPECT_EQ(popup->pos(), cursor - QPoint(0, 100));
    EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("EdittheFileExtensionRegistry1"))->isEnabled());
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("CaptureEntireDesktop1"))->isEnabled());
    popup->hide();

    // Other mouse messages change nothing.
    form->WMTrayNotify(514);
    EXPECT_TRUE(form->isHidden());

    // Left click: the window is back and the icon gone.
    form->WMTrayNotify(TTrayIcon::kLeftButtonDown);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(form->TrayIconShown());
    EXPECT_FALSE(form->TrayIcon()->IsShown());
}

TEST_F(MainFormTest, WithoutATrayTheWindowMinimisesNormally)
{
    trayAvailable_ = false;
    auto form = MakeForm();
    form->show();
    form->WMSysCommand(TMainForm::kScMinimize);
    QCoreApplication::processEvents();  // the state change must not try the tray a second time
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Error handling the system tray!")});
    EXPECT_FALSE(form->TrayIconShown());
    EXPECT_TRUE(form->isMinimized());
    // Hiding the window is only for the case where an icon can bring it back. Here there is none,
    // so a hidden window could not be reached.
    EXPECT_FALSE(form->isHidden());  // still reachable from the task bar
}

TEST_F(MainFormTest, TheTitleBarsMinimiseAlsoGoesToTheTray)
{
    auto form = MakeForm();
    form->show();
    form->setWindowState(Qt::WindowMinimized);  // as the window manager reports it
    // Waits because the move to the tray may follow the reported state change in a later event
    // instead of inside the call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->TrayIconShown(); }));
    EXPECT_TRUE(form->isHidden());
    form->RestoreFromTray();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    // Handles whatever the restore has queued. A late state change must not send the window back
    // to the tray.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->TrayIconShown());
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(MainFormTest, IconTypeZeroMinimisesWithoutIcon)
{
    Config("IconType", QStringLiteral("0"));
    auto form = MakeForm();
    form->show();
    form->WMSysCommand(TMainForm::kScMinimize);
    EXPECT_FALSE(form->TrayIconShown());
    EXPECT_FALSE(form->TrayIcon()->IsShown());
    EXPECT_TRUE(form->isMinimized());
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(messages_.isEmpty());
    // Other system commands take only the usual handling.
    form->WMSysCommand(61488);  // SC_MAXIMIZE
    EXPECT_FALSE(form->TrayIconShown());
}

TEST_F(MainFormTest, ClosingRemovesTheTrayIcon)
{
    auto form = MakeForm();
    form->show();
    form->WMSysCommand(TMainForm::kScMinimize);
    ASSERT_TRUE(form->TrayIconShown());
    // The query is called directly, which shows that the icon goes away at that point and not only
    // when the window is destroyed.
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_FALSE(form->TrayIconShown());
    EXPECT_FALSE(form->TrayIcon()->IsShown());
}

TEST_F(MainFormTest, ReopenOpensWhatTheDialogChose)
{
    auto form = MakeForm();
    QDialog reopen;
    form->SetReopenForm(&reopen);
    QString choice;
    // Plays the dialog's part. The choice travels through the globals ReopenFileName, ReopenKind
    // and ReopenParam, and the result is 1 both times, so it is the empty name and not the result
    // that means nothing was chosen.
    SetModalDialogHook([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, &reopen);
        EXPECT_TRUE(ReopenFileName.isEmpty());  // emptied before the dialog runs
        ReopenFileName = choice;
        ReopenKind = 7;
        ReopenParam = 9;
        return 1;
    });
    // If the form did not empty the name first, closing the dialog without a choice would open
    // this old one.
    ReopenFileName = QStringLiteral("stale");
    choice = QString();  // closed with its close box
    form->findChild<QAction*>(QStringLiteral("ReOpen1"))->trigger();
    EXPECT_TRUE(opened_.empty());

    choice = QStringLiteral("/h/log.txt");
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("SpeedButton12")), Qt::LeftButton);
    // The dialog has a single parameter, and the form passes it on as both the record length and
    // the break byte, hence 9 twice. The button takes the same path as the menu item.
    EXPECT_EQ(opened_, (std::vector<TOpened>{{QStringLiteral("/h/log.txt"), 7, 9, 9}}));
}

TEST_F(MainFormTest, SendFileOffersTheVisibleFilePage)
{
    auto form = MakeForm();
    QStringList offered;
    // Records the name that the form offers and returns an empty dialog, which the modal hook then
    // answers without running it.
    form->SetEmailDialogFactory([&](const QString& initialFile) {
        offered << initialFile;
        return std::make_unique<QDialog>();
    });
    SetModalDialogHook([](QDialog& dialog) {
        EXPECT_EQ(dialog.parent(), nullptr);  // owned by the application, not the window
        return 0;
    });
    auto* pages = form->findChild<TPageControl*>(QStringLiteral("PageControl1"));
    AddPage(*form, {QStringLiteral("/d/A.txt"), 1, 0, 0});
    AddPage(*form, {QString(), vkCapture, 0, 0});
    auto* send = form->findChild<QAction*>(QStringLiteral("SendFilebyEmail1"));
    send->trigger();  // the search page
    pages->SetActivePageIndex(1);
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("ExplorerButton1")), Qt::LeftButton);
    pages->SetActivePageIndex(2);
    send->trigger();
    // One entry for each sending: the search page and the capture page have no file name and offer
    // an empty one, while the file page between them offers its path.
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("/d/A.txt"), QString()}));
}

TEST_F(MainFormTest, CommandsShowTheirWindows)
{
    auto form = MakeForm();
    QDialog setup, about;
    QWidget help, reg;
    form->SetSetupForm(&setup);
    form->SetAboutForm(&about);
    form->SetHelpForm(&help);
    form->SetRegForm(&reg);
    std::vector<QDialog*> modal;
    // Records which dialog was run and answers 1. Setup and About run as modal dialogs and come
    // through here in order, while the help and registry windows are only shown and are checked by
    // their visibility.
    SetModalDialogHook([&](QDialog& dialog) { return modal.push_back(&dialog), 1; });
    form->findChild<QAction*>(QStringLiteral("Setup1"))->trigger();
    form->findChild<QAction*>(QStringLiteral("About1"))->trigger();
    EXPECT_EQ(modal, (std::vector<QDialog*>{&setup, &about}));
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("SpeedButton13")), Qt::LeftButton);
    EXPECT_TRUE(help.isVisible());
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("SpeedButton6")), Qt::LeftButton);
    EXPECT_TRUE(reg.isVisible());

    // The window has to be visible first, or its being invisible after the click would prove
    // nothing about the exit button.
    form->show();
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadHistory("LastFiles"), QStringLiteral("0"));  // the close ran its query
}

TEST_F(MainFormTest, AnErrorInACommandIsShownAndTheWindowStays)
{
    auto form = MakeForm();
    QDialog setup;
    form->SetSetupForm(&setup);
    // The exception leaves the dialog in the middle of a command. The form has to catch it before
    // it returns to Qt, which does not support exceptions passing out of a slot, and show its text
    // instead.
    SetModalDialogHook([](QDialog&) -> int { throw std::runtime_error("Failed to set data for 'StartAs'"); });
    form->show();
    form->findChild<QAction*>(QStringLiteral("Setup1"))->trigger();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Failed to set data for 'StartAs'")});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTest, ShownWithoutActivationStillDoesTheStartUpWork)
{
    auto form = MakeForm({QStringLiteral("/cwd/a.txt")});
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened_.empty(); }));
    // Lets any activation that is still pending arrive, so the comparison also shows that the file
    // is not opened a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened_, (std::vector<TOpened>{{QStringLiteral("/cwd/a.txt"), 0, 0, 0}}));
}

TEST_F(MainFormTest, AStoreThatCannotBeWrittenNeverStopsTheProgram)
{
    // Done before the form is made, so its construction, its activation and its close all meet a
    // store that refuses writes.
    config_.MakeUnwritable();
    auto form = MakeForm({QStringLiteral("/cwd/a.txt")});
    EXPECT_EQ(form->Left(), 100);
    form->FormActivate();
    EXPECT_EQ(opened_, (std::vector<TOpened>{{QStringLiteral("/cwd/a.txt"), 0, 0, 0}}));
    // Start-up raises no message here; the first one comes with the close, which has a history to
    // write.
    EXPECT_TRUE(messages_.isEmpty());
    AddPage(*form, {QStringLiteral("/d/A.txt"), 1, 0, 0});
    form->show();
    // The history cannot be written: the user is told, and the window closes all the same.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Failed to create key")));
    // The rectangle is written inside the destructor, where an exception that got out would end
    // the program, so the failure has to turn into a message.
    form.reset();
    EXPECT_EQ(messages_.size(), 2);  // and the rectangle at destruction
}

namespace {

// Counts the times the store's file is replaced: every change of the store is written to a
// temporary file that is then renamed over registry.reg. Moves away are watched too, only so
// that the kernel never merges two renames onto the same name into one event.
class TStoreRewrites {
public:
    // Nonblocking, so that the read in Take returns at once when no events are left instead of
    // waiting for the next one.
    explicit TStoreRewrites(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folder is watched and not the file, because a rename puts a new file in place and a
        // watch on the old one would miss it. The folder must already exist, or no watch is made
        // and IsValid returns false.
        if (fd_ >= 0)
            watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~TStoreRewrites()
    {
        // Closing the descriptor also drops its watch, so the watch needs no removal of its own.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Two objects with the same descriptor would both close it.
    TStoreRewrites(const TStoreRewrites&) = delete;
    TStoreRewrites& operator=(const TStoreRewrites&) = delete;

    bool IsValid() const { return fd_ >= 0 && watch_ >= 0; }
    // The renames onto registry.reg since the last call.
    int Take()
    {
        int count = 0;
        // Events are read in place through a cast pointer, so the buffer needs their alignment. At
        // 4096 bytes it has ample room for an event with the longest file name, which a read needs
        // to succeed.
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        // Reads until the queue is empty. Events that have been read are gone, so each call counts
        // only what happened since the one before.
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // A rename shows up as a move away from the temporary name and a move to the final
                // one. Only the second, and only for the store's own file, is counted.
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::strcmp(event->name, "registry.reg") == 0)
                    ++count;
                // Events vary in length: len covers the name with its padding. For registry.reg,
                // 12 characters and the final zero are padded to 16, so the next event starts 16 +
                // 16 = 32 bytes further on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int fd_;
    // Stays -1 if there is no descriptor to add a watch to, and IsValid then returns false.
    int watch_ = -1;
};

}  // namespace

TEST_F(MainFormTest, TheHistoryOfACloseIsOneChangeOfTheStore)
{
    // An older history that the close replaces, and a folder to watch.
    History("LastFiles", QStringLiteral("1"));
    // Writing these values first also makes sure that the store's folder exists before the watch
    // is set on it.
    History("File1", QStringLiteral("|1||0|||0||||/d/Old.txt"));
    TStoreRewrites rewrites(config_.Path() + QStringLiteral("/orbelane"));
    ASSERT_TRUE(rewrites.IsValid());
    {
        auto form = MakeForm();
        AddPage(*form, {QStringLiteral("/d/A.txt"), 1, 0, 0});
        AddPage(*form, {QStringLiteral("/d/B.bin"), 5, 0, 0});
        AddPage(*form, {QStringLiteral("/d/C.dat"), 6, 40, 0});
        // Throws away what happened before the close. The count is then taken inside this scope,
        // because the form's destruction writes the rectangle as a separate change.
        rewrites.Take();
        EXPECT_TRUE(form->close());
        // A kill at any moment of the close leaves the old history or the whole new one.
        EXPECT_EQ(rewrites.Take(), 1);
    }
    // Three pages were closed, so LastFiles is 3 and they take File1 to File3. The old entry is
    // kept and moves down to File4, but does not count as a last page.
    EXPECT_EQ(ReadHistory("LastFiles"), QStringLiteral("3"));
    EXPECT_EQ(ReadHistory("File1"), QStringLiteral("|6||40|||0||||/d/C.dat"));
    EXPECT_EQ(ReadHistory("File2"), QStringLiteral("|5||0|||0||||/d/B.bin"));
    EXPECT_EQ(ReadHistory("File3"), QStringLiteral("|1||0|||0||||/d/A.txt"));
    EXPECT_EQ(ReadHistory("File4"), QStringLiteral("|1||0|||0||||/d/Old.txt"));

    // Close all, too, writes its pages' history at once.
    auto form = MakeForm();
    AddPage(*form, {QStringLiteral("/d/D.txt"), 1, 0, 0});
    AddPage(*form, {QStringLiteral("/d/E.txt"), 1, 0, 0});
    // Also drops the change made when the form above was destroyed and wrote its rectangle. The
    // two pages closed next must then account for exactly one.
    rewrites.Take();
    Find<QAction>(*form, "CloseAll1")->trigger();
    EXPECT_EQ(rewrites.Take(), 1);
    EXPECT_EQ(ReadHistory("File1"), QStringLiteral("|1||0|||0||||/d/E.txt"));
    EXPECT_EQ(ReadHistory("File2"), QStringLiteral("|1||0|||0||||/d/D.txt"));
}

TEST_F(MainFormTest, PagesCloseWhenTheStoreCannotBeWritten)
{
    // The pages left are counted without the search page. Closing the window only hides it, so its
    // three pages are still there.
    struct TCase {
        const char* what;
        const char* command;  // nullptr: the window itself closes
        int pagesLeft;
    };
    const TCase cases[] = {
        {"close the visible file", "Close1", 2},
        {"close all", "CloseAll1", 0},
        {"close the window", nullptr, 3},
    };
    config_.MakeUnwritable();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        auto form = MakeForm();
        AddPage(*form, {QStringLiteral("/d/A.txt"), 1, 0, 0});
        AddPage(*form, {QStringLiteral("/d/B.txt"), 1, 0, 0});
        AddPage(*form, {QStringLiteral("/d/C.txt"), 1, 0, 0});
        auto* pages = Find<TPageControl>(*form, "PageControl1");
        form->show();
        if (c.command) {
            // Index 2 is B.txt, since the search page is 0 and A.txt is 1. Closing everything does
            // not depend on which page is active.
            pages->SetActivePageIndex(2);
            Find<QAction>(*form, c.command)->trigger();
        } else {
            EXPECT_TRUE(form->close());
            EXPECT_FALSE(form->isVisible());
        }
        // Told once, whatever the number of pages, and every page asked for is gone.
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Failed to create key")));
        // One is taken off for the search page, which no command here closes.
        EXPECT_EQ(pages->PageCount() - 1, c.pagesLeft);
        if (c.command && std::strcmp(c.command, "Close1") == 0) {
            // With B.txt gone, C.txt moves from index 3 to index 2, which shows that the active
            // page was the one closed.
            EXPECT_EQ(pages->tabText(2), QStringLiteral("/d/C.txt"));
        }
        messages_.clear();
        // The message of the close was cleared just above, so the one counted next comes from the
        // destruction alone.
        form.reset();
        EXPECT_EQ(messages_.size(), 1);  // the rectangle at destruction
    }
}
