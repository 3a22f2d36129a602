// One load of a file into the text view per run, so bench/jobs/text.sh can time it beside the
// standard tool doing the nearest work (iconv decoding the same bytes to UTF-16):
//   text_view_job FILE [plain]
// shows an off-screen rich edit, loads FILE into it and runs the event loop until it is idle (the
// load and whatever it leaves to the event loop are done; TextIdle.h). It prints the text's line
// count (the answer, checked against awk), then "time SECONDS" (load until idle), "peak BYTES"
// (how far the load raised the process's peak
// resident memory above what it used before) and "gap SECONDS" (the longest the event loop went
// without running a timer, which is how long the window could not answer the user).

#include "RichEdit.h"
#include "TextIdle.h"

#include <QApplication>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

std::int64_t ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

std::int64_t PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::int64_t{usage.ru_maxrss} * 1024;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [plain]\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    TRichEdit edit;
    edit.SetPlainTextMode(argc >= 3 && std::strcmp(argv[2], "plain") == 0);
    edit.SetViewFont(QStringLiteral("Monospace"), 10);
    edit.resize(800, 600);
    edit.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    const std::int64_t before = ResidentBytes();
    clock.start();
    ticker.start();
    QString error;
    if (!edit.LoadFromFile(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 elapsed = RunUntilIdle(clock);
    longestGap = std::max(longestGap, elapsed - lastTick);
    const std::int64_t peak = PeakResidentBytes() - before;

    // Lines as wc -l counts them, plus a last line without a break.
    const int lastLine = edit.LineFromChar(edit.GetTextLen());
    const bool endsInBreak = lastLine > 0 && edit.LineIndex(lastLine) == edit.GetTextLen();
    std::printf("%d\n", lastLine + (endsInBreak ? 0 : 1));
    std::printf("time %.6f\npeak %lld\ngap %.6f\n", static_cast<double>(elapsed) / 1e9, static_cast<long long>(peak),
                static_cast<double>(longestGap) / 1e9);
    return 0;
}
