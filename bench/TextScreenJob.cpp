// The text view's screens in the real main window, on a real X server with a window manager
// (bench/jobs/text.sh runs it on Xvfb with openbox):
//   text_screen_job FILE
// makes the main window as the program's main block does, with FILE as its command-line file,
// and watches the paints. It prints the line count of the text view (the answer), then
//   "window SECONDS": from the start of the program to the end of the main window's first paint;
//   "first_screen SECONDS": from the first paint of the main window to the end of the first
//     paint of the text view with text in it;
//   "end_loading SECONDS": Ctrl+End pressed just after that first screen, while the file is still
//     coming in, until a paint shows the end of the text, the caret on its last line;
//   "end_of_file SECONDS": from the same Ctrl+End until a paint shows the file's own last line
//     (the caret follows the end of the text as the rest comes in);
//   "end_idle SECONDS": once all is in and the program idle, Ctrl+Home and then Ctrl+End, until
//     a paint shows the last line.
// The settings live in a scratch folder given by XDG_CONFIG_HOME (the job writes them).

#include "Application.h"
#include "MainForm.h"
#include "OrbelaneResources.h"
#include "RichEdit.h"
#include "TextIdle.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

void WriteSettings()
{
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/orbelane");
    QDir().mkpath(dir);
    QFile store(dir + QStringLiteral("/registry.reg"));
    if (store.open(QIODevice::WriteOnly | QIODevice::Truncate))
        store.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"
                    "\"InstalledVersion\"=\"1.20\"\n\"WinLeft\"=\"20\"\n\"WinTop\"=\"20\"\n"
                    "\"WinWidth\"=\"900\"\n\"WinHeight\"=\"700\"\n");
}

// Whether the view shows the end of its text: the caret at the end, its line inside the view.
bool ShowsEnd(TRichEdit& edit)
{
    return edit.textCursor().atEnd() && edit.viewport()->rect().contains(edit.cursorRect());
}

void Press(TRichEdit& edit, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(&edit, &press);
    QCoreApplication::sendEvent(&edit, &release);
}

// Calls back just after each paint of a watched widget has ended.
class TPaintWatch : public QObject {
public:
    std::function<void(QWidget*)> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [this, widget] {
                if (painted)
                    painted(widget);
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    WriteSettings();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QElapsedTimer clock;
    clock.start();
    TApplication app(qtArgc, qtArgv);
    InitOrbelaneResources();

    TMainForm mainForm;
    mainForm.SetCommandLineFiles({QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]))});
    TPaintWatch watch;
    app.installEventFilter(&watch);
    qint64 windowAt = -1, firstScreen = -1, endPressed = -1, endLoading = -1, endOfFile = -1;
    TRichEdit* edit = nullptr;
    QEventLoop loop;
    watch.painted = [&](QWidget* widget) {
        const qint64 now = clock.nsecsElapsed();
        if (windowAt < 0 && widget == &mainForm)
            windowAt = now;
        if (!edit)
            edit = qobject_cast<TRichEdit*>(widget->parentWidget());
        if (!edit || widget != edit->viewport())
            return;
        if (firstScreen < 0 && edit->document()->characterCount() > 1) {
            firstScreen = now;
            endPressed = clock.nsecsElapsed();
            Press(*edit, Qt::Key_End);
            return;
        }
        if (endPressed >= 0 && endLoading < 0 && ShowsEnd(*edit))
            endLoading = now;
        if (endLoading >= 0 && endOfFile < 0 && !edit->IsLoading() && ShowsEnd(*edit)) {
            endOfFile = now;
            loop.quit();
        }
    };
    mainForm.show();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!edit || endOfFile < 0 || windowAt < 0) {
        std::fprintf(stderr, "the text view showed no end (window %lld, view %d, first screen %lld)\n",
                     static_cast<long long>(windowAt), edit != nullptr, static_cast<long long>(firstScreen));
        return 1;
    }
    RunUntilIdle(clock);

    Press(*edit, Qt::Key_Home);
    RunUntilIdle(clock);
    qint64 endIdle = -1;
    const qint64 pressed = clock.nsecsElapsed();
    watch.painted = [&](QWidget* widget) {
        if (widget == edit->viewport() && endIdle < 0 && ShowsEnd(*edit)) {
            endIdle = clock.nsecsElapsed();
            loop.quit();
        }
    };
    Press(*edit, Qt::Key_End);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();

    const int lastLine = edit->LineFromChar(edit->GetTextLen());
    const bool endsInBreak = lastLine > 0 && edit->LineIndex(lastLine) == edit->GetTextLen();
    std::printf("%d\n", lastLine + (endsInBreak ? 0 : 1));
    std::printf("window %.6f\nfirst_screen %.6f\nend_loading %.6f\nend_of_file %.6f\nend_idle %.6f\n",
                static_cast<double>(windowAt) / 1e9, static_cast<double>(firstScreen - windowAt) / 1e9,
                static_cast<double>(endLoading - endPressed) / 1e9, static_cast<double>(endOfFile - endPressed) / 1e9,
                static_cast<double>(endIdle - pressed) / 1e9);
    std::fflush(stdout);
    // The windows' teardown is no part of the job.
    std::_Exit(endIdle < 0 ? 1 : 0);
}
