/*
 * Shows a one-button notice through the message box and registers it as the mail library's hook;
 * with OK alone there is no answer to return.
 */
#include "MailInformationBox.h"

#include "MessageBox.h"
#include "Smtp.h"

void ShowMailInformationBox(const QString& caption, const QString& text)
{
    TMessageBoxRequest request;
    request.title = caption;
    request.text = text;
    request.icon = TMsgIcon::Information;
    request.buttons = TMsgButtons::Ok;
    ShowMessageBox(nullptr, request);
}

void InstallMailInformationBox()
{
    SetMailInformationHook(ShowMailInformationBox);
}
