// The file viewer's reader in-process under Google Benchmark, without process start-up:
//   fileviewer_bench FILE [benchmark flags]
// bench/jobs/fileviewer.sh times fileviewer_job beside the standard tools and runs this after.

#include "FileViewerJobs.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace fvbench;

namespace {

// Set by main from the command line before any benchmark runs, since the benchmark functions take
// no path of their own.
std::string gFile;

void BM_OpenFirstScreen(benchmark::State& state)
{
    // The viewer is built inside the loop, so each pass times construction, opening and the first
    // 40 lines together.
    for (auto _ : state) {
        TViewedFile file;
        file.StoreTheByte(10);
        OpenOrDie(file, gFile);
        benchmark::DoNotOptimize(FirstScreen(file));
    }
}

void BM_CountLines(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CountLines(gFile));
}

void BM_HexSearchNoMatch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Search(gFile, "ZZZZqqqqZZZZ", state.range(0) != 0));
}

void BM_RandomJumpScreen(benchmark::State& state)
{
    TViewedFile file;
    file.SetInHexMode(true);
    // Opened once ahead of the timed loop, so the passes measure only the jumps. The fixed seed
    // repeats the same sequence of start lines in each run.
    OpenOrDie(file, gFile);
    std::mt19937_64 rng(7);
    const TLineIndex lines = file.ModeLineCount();
    for (auto _ : state) {
        const auto from = static_cast<TLineIndex>(rng() % static_cast<std::uint64_t>(lines));
        for (TLineIndex line = from; line < from + kScreenRows; ++line) {
            TColIndex len = 0;
            benchmark::DoNotOptimize(file.GetLineText(line, len));
        }
    }
}

}  // namespace

BENCHMARK(BM_OpenFirstScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond);
// The argument arrives as state.range(0): 0 runs the case-sensitive search, 1 the one that ignores
// case.
BENCHMARK(BM_HexSearchNoMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomJumpScreen)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [benchmark flags]\n", argv[0]);
        return 2;
    }
    gFile = argv[1];
    // Drops FILE from what the library parses: for "bench FILE --x", argc 3 becomes bargc 2 and
    // argv + 1 reads "bench --x".
    argv[1] = argv[0];
    int bargc = argc - 1;
    benchmark::Initialize(&bargc, argv + 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
