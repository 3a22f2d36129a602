#pragma once
// The association editor: the extensions under HKEY_CLASSES_ROOT and, read-only, the selected
// extension's file type, its direct and defined actions and the selected action's command line
// and DDE values. The pop-up menus of the three lists delete extensions and add, edit and
// delete actions through the two dialogs it is given. Not modal: the main window stays usable.

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QListWidget;
class QMenu;
class TfrmAddAction;
class TfrmFileActionEdit;

namespace Ui {
class TRegForm;
}

class TRegForm : public QDialog {
    Q_OBJECT
public:
    // The dialogs live as long as the program, as this window does.
    TRegForm(TfrmAddAction* addAction, TfrmFileActionEdit* actionEdit, QWidget* parent = nullptr);
    ~TRegForm() override;

public:  // events
    void FormCreate();
    void FormShow();
    void BitBtn2Click();
    void BitBtn1Click();
    void lstExtensionsClick();
    void lstAppActionsClick(QListWidget* sender);
    void Delete1Click();
    void Delete2Click();
    void Delete3Click();
    void Add1Click();
    void Add2Click();
    void butEditClick();
    void Edit1Click() { butEditClick(); }
    void Edit2Click() { butEditClick(); }

public:  // steps
    void ShowExtension();
    void ClearFields();
    void ListActions(QListWidget* list, const QString& base);
    void ShowAction(QListWidget* list);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> SelectedExtension() const;
    // A right-button press selects the entry under the pointer as a left click would, then
    // opens the list's menu.
    void ListMouseDown(QListWidget* list, const QPoint& position);

    std::unique_ptr<Ui::TRegForm> ui;
    QMenu* PopupMenu1 = nullptr;  // lstExtensions
    QMenu* PopupMenu2 = nullptr;  // lstAppActions
    QMenu* PopupMenu3 = nullptr;  // lstDirActions
    TfrmAddAction* frmAddAction_;
    TfrmFileActionEdit* frmFileActionEdit_;
    bool Refreshed = false;
};
