#pragma once
// The association editor's dialog that rewrites one action's command line and DDE values.

#include "Associations.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmFileActionEdit;
}

class TfrmFileActionEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFileActionEdit(QWidget* parent = nullptr);
    ~TfrmFileActionEdit() override;

    // Sets the fields for one showing; a direct action's place reads "Direct assigned action"
    // in place of an ExtensionName, but the place itself says where the values are written.
    void Prepare(TActionPlace place, const QString& extension, const QString& extensionName,
                 const TShellAction& action);

    void Button1Click();

private:
    std::unique_ptr<Ui::TfrmFileActionEdit> ui;
    TActionPlace place_ = TActionPlace::Direct;
};
