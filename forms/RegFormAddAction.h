#pragma once
// The association editor's dialog that adds an empty action to the selected extension, either
// directly under the extension's key or under its file type's class key.

#include "Associations.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmAddAction;
}

class TfrmAddAction : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddAction(QWidget* parent = nullptr);
    ~TfrmAddAction() override;

    // Sets the fields for one showing; a direct action's place reads "Direct assigned" in
    // place of an ExtensionName, but the place itself, not that caption, says where it goes.
    void Prepare(TActionPlace place, const QString& extension, const QString& extensionName);

    void FormShow();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmAddAction> ui;
    TActionPlace place_ = TActionPlace::Direct;
};
