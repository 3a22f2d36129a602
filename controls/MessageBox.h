#pragma once
// Every message box and modal dialog of the program goes through here, so that a test can read
// what would be shown and answer it instead of a person.

#include <QString>

#include <functional>

class QDialog;
class QWidget;

enum class TMsgIcon { None, Information, Warning, Stop, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class TMsgResult { Ok, Cancel, Yes, No, Retry };

struct TMessageBoxRequest {
    QString title;
    QString text;
    TMsgIcon icon = TMsgIcon::None;
    TMsgButtons buttons = TMsgButtons::Ok;
};

// Shows a modal message box and returns the button chosen; closing the box counts as Cancel
// (No where the box has no Cancel, Ok where it has only Ok).
TMsgResult ShowMessageBox(QWidget* parent, const TMessageBoxRequest& request);

// Runs a dialog modally (QDialog::exec) and returns its result code.
int ExecModal(QDialog& dialog);

// Test seams: while a hook is set, it answers in place of the user and nothing is shown.
// Setting an empty function restores the real boxes.
using TMessageBoxHook = std::function<TMsgResult(const TMessageBoxRequest&)>;
using TModalDialogHook = std::function<int(QDialog&)>;
void SetMessageBoxHook(TMessageBoxHook hook);
void SetModalDialogHook(TModalDialogHook hook);
