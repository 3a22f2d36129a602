#pragma once
// The application object: its title, its plain message boxes, and its default error box.
//
// Qt does not let an exception cross its event loop. Every handler boundary of the program
// therefore runs its body through RunGuarded, and TApplication::notify catches whatever still
// escapes an event handler: the exception's message is shown in the default error box, the
// rest of that handler is skipped and the window stays open. No exception ends the process.

#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

class QWidget;

// "Orbelane for Windows 95\NT": the caption of every message box and of the main window.
QString ApplicationTitle();

// A plain box with the application's title and an OK button.
void ShowMessage(const QString& text);

// Yes and No; only Yes gives true (closing the box counts as No).
bool ConfirmYesNo(const QString& text);

// The default error box: the exception's message, the application's title, OK.
void ShowException(const std::exception& error);
void ShowUnknownException();

// Runs one handler's body; an exception ends the body and is shown in the default error box.
template <class TBody>
void RunGuarded(TBody&& body) noexcept
{
    try {
        std::forward<TBody>(body)();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowUnknownException();
    }
}

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
