/*
 * Builds the program's message boxes and turns exceptions escaping event handlers into error
 * boxes. Each box function fills a request with the shared title and hands it to ShowMessageBox
 * over the active window. The TApplication constructor routes registry notices to ShowMessage, and
 * notify passes what it catches to ShowException or ShowUnknownException.
 */
#include "Application.h"

#include "MessageBox.h"
#include "Registry.h"

#include <QWidget>

namespace {

// Gives null when no window is active or the active one is hidden, so a box is never tied to an
// invisible parent.
QWidget* BoxParent()
{
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

}  // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Orbelane for Windows 95\\NT");
}

void ShowMessage(const QString& text)
{
    ShowMessageBox(BoxParent(), {ApplicationTitle(), text, TMsgIcon::None, TMsgButtons::Ok});
}

bool ConfirmYesNo(const QString& text)
{
    return ShowMessageBox(BoxParent(), {ApplicationTitle(), text, TMsgIcon::Question, TMsgButtons::YesNo}) ==
           TMsgResult::Yes;
}

void ShowException(const std::exception& error)
{
    // The box itself must not throw out of a catch handler; a failure to show it is dropped.
    try {
        ShowMessageBox(BoxParent(),
                       {ApplicationTitle(), QString::fromUtf8(error.what()), TMsgIcon::Stop, TMsgButtons::Ok});
    } catch (...) {}
}

void ShowUnknownException()
{
    try {
        ShowMessageBox(BoxParent(), {ApplicationTitle(), QStringLiteral("An unexpected error occurred."),
                                     TMsgIcon::Stop, TMsgButtons::Ok});
    } catch (...) {}
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Orbelane"));
    SetRegistryNoticeHook([](const QString& message) { ShowMessage(message); });
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowUnknownException();
    }
    // Reached only after a catch; the sender sees the event as not handled.
    return false;
}
