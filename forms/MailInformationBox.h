#pragma once
// The box the SMTP client shows once a message has gone out. The mail library has no widgets,
// so the program's main block installs this one.

#include <QString>

// The standard information box with one OK button; it waits for the user.
void ShowMailInformationBox(const QString& caption, const QString& text);
void InstallMailInformationBox();
