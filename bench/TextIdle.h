#pragma once
// When a text program has done its work: its process uses (almost) no processor time for
// kQuietNs on end. Shared by the text view job and its peer so that both stop the clock at the
// same point, whatever work each leaves to the event loop (a layout run a step at a time from a
// timer counts as work until it ends).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>

inline constexpr qint64 kQuietNs = 300'000'000;
inline constexpr int kTickMs = 10;
// Less processor time than this in one tick is the harness's own ticking, not work.
inline constexpr qint64 kWorkNsPerTick = 1'000'000;

inline qint64 ProcessCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Runs the event loop until the process is idle; the nanoseconds of clock at which the last
// work ended (to a tick).
inline qint64 RunUntilIdle(const QElapsedTimer& clock)
{
    qint64 lastCpu = ProcessCpuNs();
    qint64 lastWorkEnd = clock.nsecsElapsed();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = ProcessCpuNs();
        if (cpu - lastCpu >= kWorkNsPerTick)
            lastWorkEnd = now;
        lastCpu = cpu;
        if (now - lastWorkEnd >= kQuietNs)
            loop.quit();
    });
    tick.start();
    loop.exec();
    return lastWorkEnd;
}
