// One load of an RTF file into the text view per run, for bench/jobs/rtf.sh:
//   rtf_view_job FILE
// shows an off-screen rich edit, loads FILE into it and runs the event loop until the process is
// idle again (TextIdle.h; the view lays out only what it shows). It prints the paragraph count
// (the answer, checked against the count the generator wrote), then "first SECONDS" (from the
// start of the load to the first paint of the view that shows the file's text), "time SECONDS"
// (until the whole text is in and the process is idle) and "gap
// SECONDS" (the longest the event loop went without running a timer: how long the window could
// not answer the user at worst).

#include "RichEdit.h"
#include "TextIdle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Notes the first paint of the view that has text of the file to show.
class TFirstPaint : public QObject {
public:
    TFirstPaint(const TRichEdit& edit, const QElapsedTimer& clock) : edit_(edit), clock_(clock) {}
    qint64 At() const { return at_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && at_ < 0 && !edit_.document()->isEmpty())
            at_ = clock_.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const TRichEdit& edit_;
    const QElapsedTimer& clock_;
    qint64 at_ = -1;
};

// The longest time the event loop went without running a timer of 1 ms, from Start on.
class TStallWatch {
public:
    explicit TStallWatch(const QElapsedTimer& clock) : clock_(clock)
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() { ticker_.start(); }
    // Notes the time since the last tick; true while the wait goes on.
    void Tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        if (done_ && done_())
            wait_.quit();
    }
    // Runs the event loop until done holds.
    void WaitUntil(std::function<bool()> done)
    {
        done_ = std::move(done);
        if (!done_())
            wait_.exec();
        Tick();
    }
    qint64 Longest() const { return longest_; }

private:
    const QElapsedTimer& clock_;
    QTimer ticker_;
    QEventLoop wait_;
    std::function<bool()> done_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.rtf\n", argv[0]);
        return 2;
    }
    TRichEdit edit;
    edit.resize(800, 600);
    edit.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    TFirstPaint firstPaint(edit, clock);
    edit.viewport()->installEventFilter(&firstPaint);
    TStallWatch stalls(clock);
    clock.start();
    stalls.Start();
    QString error;
    if (!edit.LoadFromFile(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    stalls.WaitUntil([&] { return firstPaint.At() >= 0; });
    const qint64 elapsed = RunUntilIdle(clock);

    std::printf("%d\n", edit.document()->blockCount());
    std::printf("first %.6f\ntime %.6f\ngap %.6f\n", static_cast<double>(firstPaint.At()) / 1e9,
                static_cast<double>(elapsed) / 1e9, static_cast<double>(stalls.Longest()) / 1e9);
    return 0;
}
