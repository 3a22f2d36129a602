/*
 * Shows file associations in three linked lists and a row of fields. Choosing an extension fills
 * both action lists; choosing an action fills the command line and DDE fields and clears the other
 * list's selection, so that one action at most is chosen. Changes go to the registry through the
 * association functions, and the selection handlers then run again to read back what is stored.
 * Where the code itself changes a list it blocks that list's signals and calls the handler
 * outright, so a handler does not run on a half-filled list.
 */
#include "RegForm.h"

#include "Application.h"
#include "Associations.h"
#include "MessageBox.h"
#include "RegFormActionEdit.h"
#include "RegFormAddAction.h"
#include "ui_RegForm.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Goes by the selection, not by the current row, and gives no value when nothing is selected.
// Callers use that to tell "none" from an entry.
std::optional<QString> SelectedText(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->text();
}

// Selects a row, or none with -1, without the list's click event.
void SelectRow(QListWidget* list, int row)
{
    // Without the blocker the selection change would start the connected handler, and callers that
    // run the handler themselves would run it twice.
    const QSignalBlocker blocker(list);
    list->clearSelection();
    list->setCurrentRow(row);
}

// The sorted list box's place for a new entry: letter case is not looked at.
int SortedRow(const QListWidget* list, const QString& text)
{
    // Binary search for the first row whose text is greater, so an equal text lands after its
    // twin. For "new" in Bare, lost, txt: the middle is 1 and lost is not greater, so low becomes
    // 2; the middle is 2 and txt is greater, so high becomes 2; the result is row 2. The list must
    // already be sorted this way.
    int low = 0;
    int high = list->count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (QString::compare(list->item(middle)->text(), text, Qt::CaseInsensitive) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

TRegForm::TRegForm(TfrmAddAction* addAction, TfrmFileActionEdit* actionEdit, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TRegForm>()), frmAddAction_(addAction), frmFileActionEdit_(actionEdit)
{
    ui->setupUi(this);
    // The program ends when its main window closes, even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->Delete1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(ui->Edit1);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(ui->Add2);
    PopupMenu2->addAction(ui->Delete3);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(ui->Edit2);
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(ui->Add1);
    PopupMenu3->addAction(ui->Delete2);

    // Wraps a handler into a slot without parameters that runs it through RunGuarded. The signal's
    // own arguments, such as the checked flag of clicked, are dropped. body is copied into the
    // slot, as the slot outlives this constructor.
    const auto guarded = [this](auto body) { return [this, body] { RunGuarded([this, body] { body(this); }); }; };
    connect(ui->BitBtn2, &QPushButton::clicked, this, guarded(std::mem_fn(&TRegForm::BitBtn2Click)));
    connect(ui->BitBtn1, &QPushButton::clicked, this, guarded(std::mem_fn(&TRegForm::BitBtn1Click)));
    connect(ui->lstExtensions, &QListWidget::itemSelectionChanged, this,
            guarded(std::mem_fn(&TRegForm::lstExtensionsClick)));
    connect(ui->lstAppActions, &QListWidget::itemSelectionChanged, this,
            guarded([](TRegForm* form) { form->lstAppActionsClick(form->ui->lstAppActions); }));
    connect(ui->lstDirActions, &QListWidget::itemSelectionChanged, this,
            guarded([](TRegForm* form) { form->lstAppActionsClick(form->ui->lstDirActions); }));
    connect(ui->Delete1, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Delete1Click)));
    connect(ui->Delete2, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Delete2Click)));
    connect(ui->Delete3, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Delete3Click)));
    connect(ui->Add1, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Add1Click)));
    connect(ui->Add2, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Add2Click)));
    connect(ui->Edit1, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Edit1Click)));
    connect(ui->Edit2, &QAction::triggered, this, guarded(std::mem_fn(&TRegForm::Edit2Click)));
    // Mouse presses reach an item view's viewport, not the list widget itself, so the filter has
    // to sit there.
    for (QListWidget* list : {ui->lstExtensions, ui->lstAppActions, ui->lstDirActions})
        list->viewport()->installEventFilter(this);
    FormCreate();
}

TRegForm::~TRegForm() = default;

void TRegForm::FormCreate()
{
    Refreshed = false;
}

void TRegForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they are not a new opening.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TRegForm::FormShow()
{
    // Built once, at the first show; later shows keep the list until "&Refresh".
    if (Refreshed)
        return;
    // The flag is set only after the list was built, so if building it throws, the next show tries
    // again.
    BitBtn2Click();
    Refreshed = true;
}

// Reads the extensions anew and chooses the first one. The details are emptied beforehand, so with
// no extensions the window stays blank instead of showing a stale entry.
void TRegForm::BitBtn2Click()
{
    ClearFields();
    {
        const QSignalBlocker blocker(ui->lstExtensions);
        ui->lstExtensions->clear();
        for (const QString& extension : AssociationExtensions())
            ui->lstExtensions->insertItem(SortedRow(ui->lstExtensions, extension), extension);
    }
    if (ui->lstExtensions->count() > 0) {
        SelectRow(ui->lstExtensions, 0);
        // SelectRow is silent, so the details have to be loaded by this call.
        lstExtensionsClick();
    }
}

void TRegForm::BitBtn1Click()
{
    close();
}

std::optional<QString> TRegForm::SelectedExtension() const
{
    return SelectedText(ui->lstExtensions);
}

// Does nothing without a selection, which is why the details of a deleted extension stay on show.
void TRegForm::lstExtensionsClick()
{
    if (SelectedExtension())
        ShowExtension();
}

void TRegForm::ClearFields()
{
    ui->edtExtName->clear();
    ui->edtExplorerName->clear();
    for (QListWidget* list : {ui->lstAppActions, ui->lstDirActions}) {
        const QSignalBlocker blocker(list);
        list->clear();
    }
    ui->edtCmdLine->clear();
    ui->edtDDECommand->clear();
    ui->edtDDEApp->clear();
    ui->edtDDETopic->clear();
}

// Fills the details step by step and stops at the first lookup that gives no value, leaving the
// rest empty. An extension whose type has no class key thus shows its type name and direct
// actions, but no defined ones.
void TRegForm::ShowExtension()
{
    ClearFields();
    const std::optional<QString> extension = SelectedExtension();
    if (!extension)
        return;
    // An empty name is not a missing one: an extension key without a type name still gets its
    // direct actions listed.
    const std::optional<QString> extensionName = AssociationExtensionName(*extension);
    if (!extensionName)
        return;
    ui->edtExtName->setText(*extensionName);
    ListActions(ui->lstDirActions, ShellActionBase(TActionPlace::Direct, *extension, *extensionName));
    const std::optional<QString> desktopName = AssociationDesktopName(*extensionName);
    if (!desktopName)
        return;
    ui->edtExplorerName->setText(*desktopName);
    // Listed after the direct actions on purpose of order: each ListActions call chooses its first
    // action and clears the other list's choice, so where both have actions the first defined one
    // ends up shown.
    ListActions(ui->lstAppActions, ShellActionBase(TActionPlace::Defined, *extension, *extensionName));
}

// Appends to the list, so the caller must have emptied it; ShowExtension does this through
// ClearFields. A base without action names leaves it empty and the fields untouched.
void TRegForm::ListActions(QListWidget* list, const QString& base)
{
    const std::optional<QStringList> names = ShellActionNames(base);
    if (!names)
        return;
    {
        const QSignalBlocker blocker(list);
        list->addItems(*names);
    }
    if (list->count() > 0) {
        SelectRow(list, 0);
        lstAppActionsClick(list);
    }
}

// Serves both action lists; sender tells which one was used. butEditClick relies on the other list
// being cleared here, since it takes the first list that has a selection.
void TRegForm::lstAppActionsClick(QListWidget* sender)
{
    SelectRow(sender == ui->lstAppActions ? ui->lstDirActions : ui->lstAppActions, -1);
    if (SelectedText(sender))
        ShowAction(sender);
}

void TRegForm::ShowAction(QListWidget* list)
{
    // Emptied before any early return, so no values of the previous action remain beside a new
    // choice.
    ui->edtCmdLine->clear();
    ui->edtDDECommand->clear();
    ui->edtDDEApp->clear();
    ui->edtDDETopic->clear();
    const std::optional<QString> name = SelectedText(list);
    if (!name)
        return;
    QString base;
    if (list == ui->lstDirActions) {
        // After its extension was deleted a direct action has no base.
        const std::optional<QString> extension = SelectedExtension();
        if (!extension)
            return;
        // A direct action's place depends on the extension alone and a defined one's on the type
        // name alone, so the part not needed is passed empty.
        base = ShellActionBase(TActionPlace::Direct, *extension, QString());
    } else {
        // The type name comes from the field, not from the extension list. Defined actions can
        // therefore still be shown after their extension was deleted and nothing is selected
        // there.
        base = ShellActionBase(TActionPlace::Defined, QString(), ui->edtExtName->text());
    }
    const TShellAction action = ReadShellAction(base, *name);
    ui->edtCmdLine->setText(action.CommandLine);
    ui->edtDDECommand->setText(action.DDECommand);
    ui->edtDDEApp->setText(action.DDEApplication);
    ui->edtDDETopic->setText(action.DDETopic);
}

// Takes over right-button presses on the three lists and passes everything else on.
bool TRegForm::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent holds only for mouse events.
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return QDialog::eventFilter(watched, event);
    const std::pair<QListWidget*, QMenu*> lists[] = {
        {ui->lstExtensions, PopupMenu1}, {ui->lstAppActions, PopupMenu2}, {ui->lstDirActions, PopupMenu3}};
    for (const auto& entry : lists) {
        QListWidget* list = entry.first;
        QMenu* menu = entry.second;
        if (watched != list->viewport())
            continue;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // position is relative to the viewport, as itemAt expects. This has to run before the menu
        // opens, since it sets which menu entries are enabled.
        RunGuarded([&] { ListMouseDown(list, mouse->position().toPoint()); });
        menu->popup(mouse->globalPosition().toPoint());
        // Consumes the press, so the list does not handle it a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRegForm::ListMouseDown(QListWidget* list, const QPoint& position)
{
    // As a left click: the entry under the pointer is selected and the list's click event runs
    // (also for the entry that was selected already). Below the last entry nothing changes.
    if (QListWidgetItem* item = list->itemAt(position)) {
        SelectRow(list, list->row(item));
        if (list == ui->lstExtensions)
            lstExtensionsClick();
        else
            lstAppActionsClick(list);
    }
    // Taken after the click handling, so it reflects the new selection. Edit and Delete need an
    // action; Add is left alone because it works on an empty list too.
    const bool selected = SelectedText(list).has_value();
    if (list == ui->lstAppActions) {
        ui->Edit1->setEnabled(selected);
        ui->Delete3->setEnabled(selected);
    } else if (list == ui->lstDirActions) {
        ui->Edit2->setEnabled(selected);
        ui->Delete2->setEnabled(selected);
    }
}

void TRegForm::Delete1Click()
{
    const std::optional<QString> extension = SelectedExtension();
    if (!extension)
        return;
    if (!ConfirmYesNo(QStringLiteral("Are you sure you want do delete extension \"") + *extension + u'"'))
        return;
    // The entry goes only with its key; the details keep showing it until another is chosen.
    if (!DeleteAssociationExtension(*extension))
        return;
    // Removing the row can move the selection to a neighbour, and the signal would then load that
    // neighbour's details.
    const QSignalBlocker blocker(ui->lstExtensions);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ui->lstExtensions->takeItem(ui->lstExtensions->currentRow());
    // With no extension chosen, the handlers that need one return early until the user picks
    // again.
    SelectRow(ui->lstExtensions, -1);
}

void TRegForm::Delete2Click()
{
    const std::optional<QString> action = SelectedText(ui->lstDirActions);
    const std::optional<QString> extension = SelectedExtension();
    if (!action || !extension)
        return;
    if (!ConfirmYesNo(QStringLiteral("Do you want to delete action \"") + *action + u'"'))
        return;
    DeleteShellAction(ShellActionBase(TActionPlace::Direct, *extension, QString()), *action);
    // Goes through the extension's handler, not the list's, so both action lists are read again
    // and the shown action is one that still exists.
    lstExtensionsClick();
}

void TRegForm::Delete3Click()
{
    const std::optional<QString> action = SelectedText(ui->lstAppActions);
    if (!action)
        return;
    if (!ConfirmYesNo(QStringLiteral("Do you want to delete action \"") + *action + u'"'))
        return;
    // The key belongs to the file type, so other extensions of that type lose the action too.
    DeleteShellAction(ShellActionBase(TActionPlace::Defined, QString(), ui->edtExtName->text()), *action);
    lstExtensionsClick();
}

void TRegForm::Add1Click()
{
    const std::optional<QString> extension = SelectedExtension();
    if (!extension || !frmAddAction_)
        return;
    // The dialog is reused, so its target has to be set before each showing.
    frmAddAction_->Prepare(TActionPlace::Direct, *extension, QString());
    ExecModal(*frmAddAction_);
    // Runs whatever the dialog's result was; after a cancel it reads the same actions again.
    lstExtensionsClick();
}

void TRegForm::Add2Click()
{
    const std::optional<QString> extension = SelectedExtension();
    // Without a type name there is no class key that could hold a defined action.
    if (!extension || ui->edtExtName->text().isEmpty() || !frmAddAction_)
        return;
    frmAddAction_->Prepare(TActionPlace::Defined, *extension, ui->edtExtName->text());
    ExecModal(*frmAddAction_);
    lstExtensionsClick();
}

// Shared by the edit entries of both action menus. The list that has a selection decides where the
// values will be written; with none there is nothing to edit.
void TRegForm::butEditClick()
{
    const std::optional<QString> extension = SelectedExtension();
    if (!extension || !frmFileActionEdit_)
        return;
    QListWidget* list = nullptr;
    TActionPlace place = TActionPlace::Defined;
    if (SelectedText(ui->lstAppActions)) {
        list = ui->lstAppActions;
    } else if (SelectedText(ui->lstDirActions)) {
        list = ui->lstDirActions;
        place = TActionPlace::Direct;
    } else {
        return;
    }
    // The current values come from the fields, not from the registry, so this depends on
    // ShowAction having filled them for the selected action.
    const TShellAction shown{*SelectedText(list), ui->edtCmdLine->text(), ui->edtDDECommand->text(),
                             ui->edtDDEApp->text(), ui->edtDDETopic->text()};
    frmFileActionEdit_->Prepare(place, *extension, ui->edtExtName->text(), shown);
    ExecModal(*frmFileActionEdit_);
    // Reads only the edited action again. lstExtensionsClick would refill the lists and jump back
    // to the first action.
    lstAppActionsClick(list);
}
