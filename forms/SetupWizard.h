#pragma once
// The first-run setup wizard: six pages of questions, then "&Finish" stores the answers in the
// settings, creates the program's menu items through the Program Manager conversation, sets or
// removes the autostart entry and writes UNINSTAL.BAT. "&Cancel" (or Escape) stores only the
// version, so the wizard comes once per version; the title bar's close box stores nothing.

#include "ProgmanConversation.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class TWizardForm;
}

enum TWizardPage : std::uint16_t { wpWelcome = 1, wpMail, wpAppearance, wpGroup, wpStartup, wpFinish };

// The page shown.
extern std::uint16_t WizardPage;

class TWizardForm : public QDialog {
    Q_OBJECT
public:
    // The conversation and the program's path are the real ones when not given (tests give a
    // recording conversation and a program in a temporary folder).
    explicit TWizardForm(QWidget* owner, std::unique_ptr<TProgmanConversation> conversation = nullptr,
                         QString programPath = QString());
    ~TWizardForm() override;

public:  // events
    void FormShow();
    void OkButtonClick();
    void CancelButtonClick();
    void NextButtonClick();
    void PrevButtonClick();
    void RadioButton1Click();
    void RadioButton2Click();

public:  // steps
    void ShowPage();
    void SaveWizardSettings(bool finish);
    void AddProgmanItems(const QString& groupName, bool isStartup);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TWizardForm> ui;
    std::unique_ptr<TProgmanConversation> DdeClientConv1_;
    QString programPath_;
};
