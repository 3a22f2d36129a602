/*
 * Builds a callback that skips most of its calls cheaply and otherwise lets Qt handle waiting
 * events.
 */
#include "MailPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kCallsBetweenClockReads = 4096;  // a few hundred microseconds of encoding
constexpr qint64 kMillisecondsBetweenPasses = 5;

}  // namespace

TMailPump MakeEncoderPump()
{
    // Held by shared pointer, so copies of the callback measure against the same clock.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return TMailPump(
        [clock] {
            if (clock->elapsed() < kMillisecondsBetweenPasses)
                return;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Restarted after the events, so their own handling time does not count.
            clock->restart();
        },
        kCallsBetweenClockReads);
}
