#pragma once
// The settings dialog: the General and Email settings of the store on two tab pages. Showing
// it reads the store; OK checks every field first and writes only when all of them are valid,
// so that whatever it writes reads back without error; Cancel writes nothing.

#include <QDialog>

#include <memory>

class QFileDialog;

namespace Ui {
class TSetupForm;
}

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);
    ~TSetupForm() override;

public:  // events
    void FormCreate();
    void FormShow();
    void BitBtn1Click();  // "&Ok"
    void BitBtn2Click();  // "&Cancel"
    void BitBtn3Click();  // "&Browse"

public:  // for tests
    QFileDialog* OpenDialog1() const { return openDialog1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillFontList();
    // The first field OK must refuse: shows its message, focuses it and returns false.
    bool ValidateFields();
    void WriteSettings();
    QString StartFileEntry() const;

    std::unique_ptr<Ui::TSetupForm> ui;
    QFileDialog* openDialog1_ = nullptr;
};
