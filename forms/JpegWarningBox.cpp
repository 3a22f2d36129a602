/*
 * Connects the image loader's warning hook to the message box and hands the user's answer back as
 * a bool.
 */
#include "JpegWarningBox.h"

#include "ImageLoader.h"
#include "MessageBox.h"

#include <QString>

bool ShowJpegWarningBox(const std::string& text, const std::string& caption)
{
    TMessageBoxRequest request;
    request.title = QString::fromStdString(caption);
    // The length goes along and every byte maps to one Latin-1 character, so decoding cannot fail.
    request.text = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    request.icon = TMsgIcon::Stop;
    request.buttons = TMsgButtons::OkCancel;
    // Any answer other than Ok counts as a refusal.
    return ShowMessageBox(nullptr, request) == TMsgResult::Ok;
}

void InstallJpegWarningBox()
{
    SetJpegWarningHook(ShowJpegWarningBox);
}
