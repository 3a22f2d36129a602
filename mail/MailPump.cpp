#include "MailPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kCallsBetweenClockReads = 64;
constexpr qint64 kMillisecondsBetweenPasses = 5;

}  // namespace

TMailPump MakeEncoderPump()
{
    struct TState {
        int calls = 0;
        QElapsedTimer clock;
    };
    auto state = std::make_shared<TState>();
    state->clock.start();
    return [state] {
        if (++state->calls < kCallsBetweenClockReads)
            return;
        state->calls = 0;
        if (state->clock.elapsed() < kMillisecondsBetweenPasses)
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state->clock.restart();
    };
}
