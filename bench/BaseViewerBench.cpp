// The base viewer's text search and painting over lines held in memory.
//   baseviewer_bench search FILE PATTERN [i]   searches the whole text; prints the matches (0 or 1)
//   baseviewer_bench paint FILE ROWS COLS      paints one screen; prints the rows painted
//   baseviewer_bench pairs FILE PATTERN RUNS [i]   "answers OURS PEER", then RUNS lines
//                                              "OURS PEER" in seconds: the viewer's search and
//                                              the C library's over the same lines, in turn
//   baseviewer_bench bench FILE [benchmark flags]  both, in-process, through Google Benchmark
// The file's lines (LF ends) become the viewer's lines, as the file viewer would show them.
// search and paint end with "time SECONDS": the search or the painting alone, without starting
// Qt, reading the file or building the window, which no peer has to do.
#include "MemoryViewer_test.h"

#include "OvcController.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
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

// The peer of the viewer's search: glibc's memmem (strcasestr when case is ignored) on each of
// the same lines, stopping at the first that holds the pattern, as the viewer does. The
// generated lines hold no NUL, so strcasestr sees each line whole.
int LibcSearch(const std::vector<std::string>& lines, const std::string& pattern, bool ignoreCase)
{
    for (const std::string& line : lines) {
        const bool found = ignoreCase ? strcasestr(line.c_str(), pattern.c_str()) != nullptr
                                      : memmem(line.data(), line.size(), pattern.data(), pattern.size()) != nullptr;
        if (found)
            return 1;
    }
    return 0;
}

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// The warm-up gives the answers; every pair then runs ours first and the peer second, and the
// times are printed after the last pair so that no writing falls inside a timed part.
int TimePairs(const char* path, const std::string& pattern, int runs, bool ignoreCase)
{
    std::vector<std::string> lines = ReadLines(path);
    TBench b(lines);
    std::printf("answers %d %d\n", b.Search(pattern, ignoreCase), LibcSearch(lines, pattern, ignoreCase));
    std::vector<std::pair<double, double>> times;
    for (int i = 0; i < runs; ++i) {
        auto start = TClock::now();
        benchmark::DoNotOptimize(b.Search(pattern, ignoreCase));
        const double ours = SecondsSince(start);
        start = TClock::now();
        benchmark::DoNotOptimize(LibcSearch(lines, pattern, ignoreCase));
        times.emplace_back(ours, SecondsSince(start));
    }
    for (const auto& [ours, peer] : times)
        std::printf("%.9f %.9f\n", ours, peer);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s search|paint|pairs|bench FILE ...\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "search" && argc >= 4) {
        TBench b(ReadLines(argv[2]));
        const auto start = TClock::now();
        const int found = b.Search(argv[3], argc >= 5);
        const double seconds = SecondsSince(start);
        std::printf("%d\ntime %.9f\n", found, seconds);
        return 0;
    }
    if (mode == "paint" && argc >= 5) {
        TBench b(ReadLines(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
        const auto start = TClock::now();
        const int rows = b.Paint();
        const double seconds = SecondsSince(start);
        std::printf("%d\ntime %.9f\n", rows, seconds);
        return 0;
    }
    if (mode == "pairs" && argc >= 5) {
        const int runs = std::atoi(argv[4]);
        return runs > 0 ? TimePairs(argv[2], argv[3], runs, argc >= 6) : 2;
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
