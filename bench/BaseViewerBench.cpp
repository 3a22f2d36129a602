// The base viewer's text search and painting over lines held in memory.
//   baseviewer_bench search FILE PATTERN [i]   searches the whole text; prints the matches (0 or 1)
//   baseviewer_bench paint FILE ROWS COLS      paints one screen; prints the rows painted
//   baseviewer_bench bench FILE [benchmark flags]  both, in-process, through Google Benchmark
// The file's lines (LF ends) become the viewer's lines, as the file viewer would show them.
#include "MemoryViewer_test.h"

#include "OvcController.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line.substr(0, 4095));
    return lines;
}

struct TBench {
    QWidget form;
    TMemoryViewer* viewer;
    explicit TBench(std::vector<std::string> lines, int rows = 40, int cols = 80)
    {
        new TOvcController(&form);
        viewer = new TMemoryViewer(&form);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        viewer->SetFixedFont(font);
        viewer->SetBorderStyle(TBorderStyle::bsNone);
        form.resize(2000, 1500);
        form.show();
        QApplication::processEvents();
        viewer->SetLines(std::move(lines));
        QApplication::processEvents();
        QWidget* client = viewer->ClientWidget();
        viewer->resize(viewer->width() - client->width() + 16 + cols * viewer->GetCharWidth(),
                       viewer->height() - client->height() + rows * viewer->GetRowHeight());
        QApplication::processEvents();
    }
    int Search(const std::string& pattern, bool ignoreCase)
    {
        const TViewerSearchOptions options = soWholeText | (ignoreCase ? 0 : soMatchCase);
        return viewer->SearchText(pattern, options) ? 1 : 0;
    }
    int Paint()
    {
        viewer->getLineTextCalls = 0;
        viewer->ClientWidget()->repaint();
        return viewer->GetVisibleRows();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s search|paint|bench FILE ...\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "search" && argc >= 4) {
        TBench b(ReadLines(argv[2]));
        std::printf("%d\n", b.Search(argv[3], argc >= 5));
        return 0;
    }
    if (mode == "paint" && argc >= 5) {
        TBench b(ReadLines(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
        std::printf("%d\n", b.Paint());
        return 0;
    }
    if (mode == "bench") {
        static TBench* b = new TBench(ReadLines(argv[2]), 50, 160);
        benchmark::RegisterBenchmark("BM_SearchNoMatch", [](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(b->Search("needle-not-here", false));
        });
        benchmark::RegisterBenchmark("BM_SearchNoMatchIgnoreCase", [](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(b->Search("needle-not-here", true));
        });
        benchmark::RegisterBenchmark("BM_PaintScreen50x160", [](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(b->Paint());
        });
        int benchArgc = argc - 2;
        std::vector<char*> benchArgv{argv[0]};
        for (int i = 3; i < argc; ++i)
            benchArgv.push_back(argv[i]);
        benchArgc = static_cast<int>(benchArgv.size());
        benchmark::Initialize(&benchArgc, benchArgv.data());
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
