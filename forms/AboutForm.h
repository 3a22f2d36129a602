#pragma once
// The about box: the product name and the version text.

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutForm;
}

// "Version: 1.20 6/01/97".
QString AboutVersionText();

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    void FormShow();
    void BitBtn1Click();  // "&Ok"

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutForm> ui;
};
