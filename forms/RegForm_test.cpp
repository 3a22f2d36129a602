/*
 * Drives the form with mouse events, buttons and menu actions on seeded registry keys, then checks
 * both the widgets and the stored keys. Two hooks take the user's part: one records each question
 * and replies with answer_, the other fills a modal dialog's edits and presses a button. The seed
 * covers a complete extension, one without a type name and one whose type has no class key.
 */
#include "RegForm.h"

#include "ClassesRootSeed.h"
#include "MessageBox.h"
#include "RegFormActionEdit.h"
#include "RegFormAddAction.h"
#include "Registry.h"
#include "ScopedConfigHome.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr TRegRoot kRoot = TRegRoot::ClassesRoot;

// Without a name the data goes into the key's unnamed value, where an extension holds its type
// name and an action's command key its command line.
void Put(const QString& key, const QString& data, const QString& name = QString())
{
    RegWriteValue(kRoot, key, name, data);
}

std::optional<QString> Get(const QString& key)
{
    return RegReadValue(kRoot, key, QString());
}

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The placeholder keeps "nothing selected" apart from an entry with an empty text.
QString Selected(const QListWidget* list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? QStringLiteral("<none>") : items.first()->text();
}

class TRegFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // own configuration home.
        ASSERT_TRUE(config_.IsValid());
        Put(QString(), QStringLiteral("1"), kClassesRootSeedMarker);
        Put(QStringLiteral(".txt"), QStringLiteral("txtfile"));
        // A direct action, below the extension's own key; the txtfile keys further down hold the
        // defined ones.
        Put(QStringLiteral(".txt\\shell\\print\\command"), QStringLiteral("lp %1"));
        Put(QStringLiteral("txtfile"), QStringLiteral("Text Document"));
        Put(QStringLiteral("txtfile\\shell\\open\\command"), QStringLiteral("edit \"%1\""));
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec"), QStringLiteral("[open(\"%1\")]"));
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec\\application"), QStringLiteral("Edit"));
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec\\topic"), QStringLiteral("System"));
        // A value that no field of the form shows. It is here to prove that emptying the DDE
        // fields removes the whole ddeexec key.
        Put(QStringLiteral("txtfile\\shell\\open\\ddeexec\\ifexec"), QStringLiteral("[ifexec]"));
        // An action with neither a command nor DDE values.
        RegCreateKey(kRoot, QStringLiteral("txtfile\\shell\\view"));
        // Creates .Bare only as a parent key, so it has no unnamed value and therefore no type
        // name.
        RegCreateKey(kRoot, QStringLiteral(".Bare\\shell\\run"));
        Put(QStringLiteral(".lost"), QStringLiteral("nosuchclass"));
        // Has no leading dot, so it must not turn up among the extensions.
        RegCreateKey(kRoot, QStringLiteral("notanextension"));
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            questions_ << request.text;
            return answer_;
        });
        // Comes after the seeding because the first show builds the list, and later shows do not
        // read the keys again.
        form_.show();
    }
    void TearDown() override
    {
        // Both hooks capture the fixture, so they must not outlive it.
        SetMessageBoxHook({});
        SetModalDialogHook({});
    }

    template <class T>
    T* Child(const char* name) const
    {
        T* child = form_.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QListWidget* List(const char* name) const { return Child<QListWidget>(name); }
    QString Text(const char* name) const { return Child<QLineEdit>(name)->text(); }
    QAction* Action(const char* name) const { return Child<QAction>(name); }
    void Choose(const char* list, const QString& text) const
    {
        QListWidget* widget = List(list);
        // Exactly one entry must match. A failure here ends Choose but not the test that called
        // it.
        const auto found = widget->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // A real click, so the choice passes through the list's own signals as it does for a user.
        // Clicking an entry that is already selected changes no selection and so starts no
        // handler.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(found.first()).center());
    }
    // A right-button press at a point of the list, then its menu closed again.
    void RightClick(const char* list, QPoint point) const
    {
        QListWidget* widget = List(list);
        // Sent to the viewport, where the form's event filter listens.
        QTest::mousePress(widget->viewport(), Qt::RightButton, {}, point);
        // popup returns while the menu is still open, and an open menu would catch the clicks that
        // follow.
        for (QMenu* menu : form_.findChildren<QMenu*>())
            menu->hide();
    }
    void RightClickOn(const char* list, const QString& text) const
    {
        QListWidget* widget = List(list);
        RightClick(list, widget->visualItemRect(widget->findItems(text, Qt::MatchExactly).first()).center());
    }
    // Answers the next modal dialog: fills its edits by name, then presses the button named.
    void AnswerDialog(std::vector<std::pair<const char*, QString>> edits, const char* button)
    {
        // Captures copies, because the arguments are gone by the time the dialog opens. The hook
        // stays in place and answers each later dialog too, until another call or TearDown
        // replaces it.
        SetModalDialogHook([this, edits, button](QDialog& dialog) {
            dialogs_ << dialog.windowTitle();
            // Taken before the button is pressed, so these are the texts that Prepare set. Entries
            // of earlier dialogs stay in the map until a label of the same name overwrites them.
            for (QLabel* label : dialog.findChildren<QLabel*>())
                labels_[label->objectName()] = label->text();
            for (const auto& [name, text] : edits)
                dialog.findChild<QLineEdit*>(QLatin1String(name))->setText(text);
            // click runs the connected slots before it returns, so the values are written and the
            // result is set when the next line reads it.
            dialog.findChild<QPushButton*>(QLatin1String(button))->click();
            return dialog.result();
        });
    }

    // Declared first, so it is built before the dialogs and the form and destroyed after them.
    TScopedConfigHome config_;
    TfrmAddAction add_;
    TfrmFileActionEdit edit_;
    // Takes the addresses of add_ and edit_, which are therefore declared above it.
    TRegForm form_{&add_, &edit_};
    TMsgResult answer_ = TMsgResult::Yes;
    QStringList questions_;
    QStringList dialogs_;
    std::map<QString, QString> labels_;
};

}  // namespace

TEST_F(TRegFormTest, FirstShowListsTheExtensionsAndShowsTheFirst)
{
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("System Registry File Extensions"));
    // The names are listed without their dot, and the key that has none is left out.
    EXPECT_EQ(Texts(List("lstExtensions")), (QStringList{"Bare", "lost", "txt"}));
    // No unnamed value: no ExtensionName, the direct actions only.
    EXPECT_EQ(Selected(List("lstExtensions")), QStringLiteral("Bare"));
    EXPECT_EQ(Text("edtExtName"), QString());
    EXPECT_EQ(Texts(List("lstDirActions")), QStringList{"run"});
    EXPECT_EQ(Texts(List("lstAppActions")), QStringList());

    Choose("lstExtensions", "lost");
    // The type name is shown although no such class key exists; the name on the desktop stays
    // empty.
    EXPECT_EQ(Text("edtExtName"), QStringLiteral("nosuchclass"));
    EXPECT_EQ(Text("edtExplorerName"), QString());
    EXPECT_EQ(Texts(List("lstDirActions")), QStringList());

    Choose("lstExtensions", "txt");
    EXPECT_EQ(Text("edtExtName"), QStringLiteral("txtfile"));
    EXPECT_EQ(Text("edtExplorerName"), QStringLiteral("Text Document"));
    EXPECT_EQ(Texts(List("lstDirActions")), QStringList{"print"});
    EXPECT_EQ(Texts(List("lstAppActions")), (QStringList{"open", "view"}));
    // The first defined action is the one shown.
    EXPECT_EQ(Selected(List("lstAppActions")), QStringLiteral("open"));
    // The direct action was chosen first and lost its selection when the defined ones were listed.
    EXPECT_EQ(Selected(List("lstDirActions")), QStringLiteral("<none>"));
    EXPECT_EQ(Text("edtCmdLine"), QStringLiteral("edit \"%1\""));
    EXPECT_EQ(Text("edtDDECommand"), QStringLiteral("[open(\"%1\")]"));
    EXPECT_EQ(Text("edtDDEApp"), QStringLiteral("Edit"));
    EXPECT_EQ(Text("edtDDETopic"), QStringLiteral("System"));

    Choose("lstDirActions", "print");
    EXPECT_EQ(Selected(List("lstAppActions")), QStringLiteral("<none>"));
    EXPECT_EQ(Text("edtCmdLine"), QStringLiteral("lp %1"));
    // Has no DDE values of its own, so this also shows that those of "open" were wiped.
    EXPECT_EQ(Text("edtDDECommand"), QString());

    // A second show keeps the list as it was; "&Refresh" reads the store again.
    form_.hide();
    RegCreateKey(kRoot, QStringLiteral(".new"));
    form_.show();
    EXPECT_EQ(Texts(List("lstExtensions")), (QStringList{"Bare", "lost", "txt"}));
    Child<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(Texts(List("lstExtensions")), (QStringList{"Bare", "lost", "new", "txt"}));
    Child<QPushButton>("BitBtn1")->click();
    // Closing only hides the form; the object lives on in the fixture.
    EXPECT_FALSE(form_.isVisible());
}

TEST_F(TRegFormTest, RightButtonSelectsAndEnablesTheMenu)
{
    // Below the last entry of an empty list: nothing to edit or delete.
    RightClick("lstAppActions", QPoint(5, 5));
    // The first show chose "Bare", which has no defined actions, so the list is empty here.
    EXPECT_FALSE(Action("Edit1")->isEnabled());
    EXPECT_FALSE(Action("Delete3")->isEnabled());
    EXPECT_TRUE(Action("Add2")->isEnabled());

    RightClickOn("lstExtensions", "txt");
    EXPECT_EQ(Selected(List("lstExtensions")), QStringLiteral("txt"));
    // A right click has to load the details too, not only move the selection.
    EXPECT_EQ(Text("edtExtName"), QStringLiteral("txtfile"));
    RightClickOn("lstDirActions", "print");
    EXPECT_EQ(Selected(List("lstDirActions")), QStringLiteral("print"));
    // Until this click "open" was the chosen action, so the right button clears the other list
    // just as the left one does.
    EXPECT_EQ(Selected(List("lstAppActions")), QStringLiteral("<none>"));
    EXPECT_EQ(Text("edtCmdLine"), QStringLiteral("lp %1"));
    EXPECT_TRUE(Action("Edit2")->isEnabled());
    EXPECT_TRUE(Action("Delete2")->isEnabled());
    RightClickOn("lstAppActions", "view");
    EXPECT_TRUE(Action("Edit1")->isEnabled());
    EXPECT_EQ(Selected(List("lstDirActions")), QStringLiteral("<none>"));
}

TEST_F(TRegFormTest, EditWritesWhereTheActionLivesAndEmptiedDdeRemovesDdeexec)
{
    Choose("lstExtensions", "txt");
    Choose("lstDirActions", "print");
    // Only the named edits are changed; the DDE command and application keep the empty texts that
    // Prepare gave them.
    AnswerDialog({{"edtCmdLine", "lpr %1"}, {"edtDDETopic", "Print"}}, "Button1");
    Action("Edit2")->trigger();
    EXPECT_EQ(dialogs_, QStringList{"Change DDE parameters for an Extension"});
    EXPECT_EQ(labels_["labFileExt"], QStringLiteral("txt"));
    EXPECT_EQ(labels_["labExtName"], QStringLiteral("Direct assigned action"));
    EXPECT_EQ(labels_["labAction"], QStringLiteral("print"));
    EXPECT_EQ(Get(".txt\\shell\\print\\command"), QStringLiteral("lpr %1"));
    // Present but empty: the ddeexec key came into being as the parent of topic, while no DDE
    // command was given. A missing key would give no value at all and fail here.
    EXPECT_EQ(Get(".txt\\shell\\print\\ddeexec"), QString());
    EXPECT_EQ(Get(".txt\\shell\\print\\ddeexec\\topic"), QStringLiteral("Print"));
    // An empty field creates no key.
    EXPECT_FALSE(RegKeyExists(kRoot, ".txt\\shell\\print\\ddeexec\\application"));
    // Nothing went to the file type, although its name is known to the form: a direct action is
    // written below the extension only.
    EXPECT_FALSE(RegKeyExists(kRoot, "txtfile\\shell\\print"));
    // The edited action is shown again.
    EXPECT_EQ(Text("edtCmdLine"), QStringLiteral("lpr %1"));
    EXPECT_EQ(Text("edtDDETopic"), QStringLiteral("Print"));

    // A defined action emptied: command and DDE values go, and ddeexec with everything below it,
    // ddeexec\ifexec too.
    Choose("lstAppActions", "open");
    // The dialog calls its edit edtDDEApplication, whereas the form's own is edtDDEApp.
    AnswerDialog({{"edtCmdLine", ""}, {"edtDDECommand", ""}, {"edtDDEApplication", ""}, {"edtDDETopic", ""}},
                 "Button1");
    Action("Edit1")->trigger();
    EXPECT_EQ(labels_["labExtName"], QStringLiteral("txtfile"));
    EXPECT_FALSE(RegKeyExists(kRoot, "txtfile\\shell\\open\\command"));
    EXPECT_FALSE(RegKeyExists(kRoot, "txtfile\\shell\\open\\ddeexec\\topic"));
    EXPECT_FALSE(RegKeyExists(kRoot, "txtfile\\shell\\open\\ddeexec"));
    // Emptying an action does not delete it; its key stays and it remains in the list.
    EXPECT_TRUE(RegKeyExists(kRoot, "txtfile\\shell\\open"));
    EXPECT_EQ(Text("edtCmdLine"), QString());

    // "&Cancel" writes nothing.
    AnswerDialog({{"edtCmdLine", "nothing"}}, "Button2");
    Action("Edit1")->trigger();
    // The previous step removed this key, so its absence proves that the typed text was not
    // written.
    EXPECT_FALSE(RegKeyExists(kRoot, "txtfile\\shell\\open\\command"));
}

TEST_F(TRegFormTest, AddCreatesAnEmptyActionInTheRightPlace)
{
    // Without an ExtensionName the defined-actions "&Add" does nothing.
    AnswerDialog({{"edtAction", "never"}}, "Button2");
    Action("Add2")->trigger();
    // The same hook would have recorded a dialog, so the empty list proves that none was opened.
    EXPECT_TRUE(dialogs_.isEmpty());
    Action("Add1")->trigger();
    EXPECT_EQ(labels_["labExtName"], QStringLiteral("Direct assigned"));
    EXPECT_TRUE(RegKeyExists(kRoot, ".Bare\\shell\\never"));
    // Actions keep the order of the store: sorted by name, "never" would come before "run".
    EXPECT_EQ(Texts(List("lstDirActions")), (QStringList{"run", "never"}));

    Choose("lstExtensions", "txt");
    AnswerDialog({{"edtAction", "edit"}}, "Button2");
    Action("Add2")->trigger();
    EXPECT_EQ(dialogs_.last(), QStringLiteral("Add Custom Action for an extention"));
    EXPECT_EQ(labels_["labExtension"], QStringLiteral("txt"));
    EXPECT_EQ(labels_["labExtName"], QStringLiteral("txtfile"));
    EXPECT_TRUE(RegKeyExists(kRoot, "txtfile\\shell\\edit"));
    // No keys below it: a new action starts without a command and without DDE values.
    EXPECT_EQ(RegSubKeyNames(kRoot, "txtfile\\shell\\edit"), QStringList());
    EXPECT_EQ(Texts(List("lstAppActions")), (QStringList{"open", "view", "edit"}));
    // An action that exists keeps what it has; an empty name and "Cancel" write nothing.
    for (const auto& [name, button] : {std::pair{"open", "Button2"}, {"", "Button2"}, {"other", "Button1"}}) {
        AnswerDialog({{"edtAction", name}}, button);
        // Three rounds: a name that exists, an empty name with the confirming button, and a new
        // name with the cancelling one. None may change the list.
        Action("Add2")->trigger();
    }
    EXPECT_EQ(Get("txtfile\\shell\\open\\command"), QStringLiteral("edit \"%1\""));
    EXPECT_EQ(Texts(List("lstAppActions")), (QStringList{"open", "view", "edit"}));
}

TEST_F(TRegFormTest, DeletingActionsAndExtensions)
{
    Choose("lstExtensions", "txt");
    answer_ = TMsgResult::No;
    // "open" is the action chosen when the extension was clicked, so the question has to name it.
    Action("Delete3")->trigger();
    EXPECT_EQ(questions_, QStringList{"Do you want to delete action \"open\""});
    EXPECT_TRUE(RegKeyExists(kRoot, "txtfile\\shell\\open"));
    answer_ = TMsgResult::Yes;
    Action("Delete3")->trigger();
    EXPECT_FALSE(RegKeyExists(kRoot, "txtfile\\shell\\open"));
    // The list was read again after the deletion, and "view" is now the first defined action.
    EXPECT_EQ(Texts(List("lstAppActions")), QStringList{"view"});
    Choose("lstDirActions", "print");
    Action("Delete2")->trigger();
    EXPECT_FALSE(RegKeyExists(kRoot, ".txt\\shell\\print"));
    EXPECT_EQ(Texts(List("lstDirActions")), QStringList());

    // Drops the questions about the actions, so the next comparison sees only the one about the
    // extension.
    questions_.clear();
    Action("Delete1")->trigger();
    EXPECT_EQ(questions_, QStringList{"Are you sure you want do delete extension \"txt\""});
    EXPECT_FALSE(RegKeyExists(kRoot, ".txt"));
    // Only the extension's key goes. The class key stays, since other extensions may name the same
    // type.
    EXPECT_TRUE(RegKeyExists(kRoot, "txtfile"));
    EXPECT_EQ(Texts(List("lstExtensions")), (QStringList{"Bare", "lost"}));
    // The details keep showing the deleted extension until another is chosen.
    EXPECT_EQ(Text("edtExtName"), QStringLiteral("txtfile"));
    EXPECT_EQ(Texts(List("lstAppActions")), QStringList{"view"});

    // An entry whose key is gone already stays in the list: nothing was deleted.
    Choose("lstExtensions", "lost");
    // Removes the key behind the form's back, so the list still offers an entry with nothing left
    // to delete.
    RegDeleteKey(kRoot, ".lost");
    Action("Delete1")->trigger();
    EXPECT_EQ(Texts(List("lstExtensions")), (QStringList{"Bare", "lost"}));
}

TEST_F(TRegFormTest, TheActionsPlaceIsAFlagNotTheCaption)
{
    // File types whose names read like the dialogs' markers for a direct action.
    Put(QStringLiteral(".odd"), QStringLiteral("Direct assigned action"));
    Put(QStringLiteral("Direct assigned action"), QStringLiteral("Odd"));
    RegCreateKey(kRoot, QStringLiteral("Direct assigned action\\shell\\open"));
    Put(QStringLiteral(".odder"), QStringLiteral("Direct assigned"));
    Put(QStringLiteral("Direct assigned"), QStringLiteral("Odder"));
    // The list was built in SetUp, before these keys existed, so it has to be refreshed.
    Child<QPushButton>("BitBtn2")->click();

    Choose("lstExtensions", "odd");
    Choose("lstAppActions", "open");
    AnswerDialog({{"edtCmdLine", "odd %1"}}, "Button1");
    Action("Edit1")->trigger();
    // The label reads just as it would for a direct action, so the text alone cannot tell where to
    // write.
    EXPECT_EQ(labels_["labExtName"], QStringLiteral("Direct assigned action"));
    EXPECT_EQ(Get("Direct assigned action\\shell\\open\\command"), QStringLiteral("odd %1"));
    // A mix-up of caption and type name would have created a shell key here, below the extension.
    EXPECT_FALSE(RegKeyExists(kRoot, ".odd\\shell"));

    Choose("lstExtensions", "odder");
    AnswerDialog({{"edtAction", "print"}}, "Button2");
    Action("Add2")->trigger();
    EXPECT_EQ(labels_["labExtName"], QStringLiteral("Direct assigned"));
    // The same proof for the add dialog: the action lands below the class key, and the extension
    // gets none.
    EXPECT_TRUE(RegKeyExists(kRoot, "Direct assigned\\shell\\print"));
    EXPECT_FALSE(RegKeyExists(kRoot, ".odder\\shell"));
}
