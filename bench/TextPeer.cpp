// The text view's peer: a minimal Qt program that shows a file the way Qt's own plain-text
// editor is meant to take a large text,
//   text_peer FILE
// reads FILE, decodes it as UTF-8, gives it to a shown QPlainTextEdit with setPlainText and runs
// the event loop until it is idle. It prints the line count (the editor's blocks, which is what
// awk counts), then "time SECONDS" from the read until idle.

#include "TextIdle.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QPlainTextEdit edit;
    edit.setFont(QFont(QStringLiteral("Monospace"), 10));
    edit.resize(800, 600);
    edit.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    edit.setPlainText(QString::fromUtf8(file.readAll()));
    const qint64 done = RunUntilIdle(clock);
    std::printf("%d\ntime %.6f\n", edit.blockCount(), static_cast<double>(done) / 1e9);
    return 0;
}
