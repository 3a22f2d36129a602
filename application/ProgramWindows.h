#pragma once
// The program's windows besides the main window, as the main block wires them to it: the
// settings, reopen and about dialogs, the help window and the association editor with its two
// dialogs live from their first use until the program ends; the setup wizard and the send-files
// dialogs are made for one run each. None of them is made at start-up: the first window needs
// only the main window, and the others cost start-up time and memory for windows most runs
// never open.

#include <memory>

class TMainForm;
class TSetupForm;
class TReopenForm;
class TAboutForm;
class THelpForm;
class TRegForm;
class TfrmAddAction;
class TfrmFileActionEdit;

class TProgramWindows {
public:
    // Gives the main window the means to make each window. The windows made go with this
    // object, which must not outlive the main window.
    explicit TProgramWindows(TMainForm& mainForm);
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

private:
    TMainForm& mainForm_;
    std::unique_ptr<TSetupForm> setupForm_;
    std::unique_ptr<TReopenForm> reopenForm_;
    std::unique_ptr<TAboutForm> aboutForm_;
    std::unique_ptr<THelpForm> helpForm_;
    // The editor's dialogs outlive the editor that uses them.
    std::unique_ptr<TfrmAddAction> frmAddAction_;
    std::unique_ptr<TfrmFileActionEdit> frmFileActionEdit_;
    std::unique_ptr<TRegForm> regForm_;
};
