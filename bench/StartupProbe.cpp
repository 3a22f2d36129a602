// Preloaded into a Qt Widgets program (LD_PRELOAD) to time its start-up from outside, so that
// the program measured is the one a user runs. When the first window has been shown and
// painted and the event loop next runs out of work, it prints the seconds since
// ORBELANE_BENCH_T0 (the launcher's clock in seconds since the epoch, read just before the
// program was started) as "time S" and the peak resident memory so far as "rss KB", then
// quits the program. Both sides of the start-up job carry the same probe.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long PeakRssKb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kb;
}

class TStartupProbe : public QObject {
public:
    using QObject::QObject;

    void ConnectTo(QAbstractEventDispatcher* dispatcher)
    {
        connected_ = true;
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TStartupProbe::AboutToBlock);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!connected_)
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
                ConnectTo(dispatcher);
        // A paint of a visible top-level window or of one of its children: the first window
        // is on the screen.
        if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                painted_ = true;
        }
        return false;
    }

    void AboutToBlock()
    {
        if (!painted_ || done_)
            return;
        done_ = true;
        const double end = Now();
        const char* start = std::getenv("ORBELANE_BENCH_T0");
        if (start)
            std::printf("time %.6f\n", end - std::strtod(start, nullptr));
        std::printf("rss %ld\n", PeakRssKb());
        std::fflush(stdout);
        QCoreApplication::quit();
    }

private:
    bool connected_ = false;
    bool painted_ = false;
    bool done_ = false;
};

void InstallProbe()
{
    auto* probe = new TStartupProbe(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
    // The event dispatcher may not exist yet while the application object is being made; it
    // does by the first event the application itself receives.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        probe->ConnectTo(dispatcher);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
