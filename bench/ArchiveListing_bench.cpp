// Lists ZIP archives the way the viewer does. Two uses:
//   archive_listing_bench --list FILE   one line per entry, like "unzip -l", then the count
//   archive_listing_bench --rows FILE   the rows of an archive page in a list view, then the count
//   archive_listing_bench [benchmark options]   with ORBELANE_BENCH_ZIP naming the archive
#include "ExtListView.h"
#include "ZipFileReader.h"
#include "ZipMemberRows.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::size_t ListToStdout(const std::string& path)
{
    TZipFileReader reader;
    std::uint64_t total = 0;
    std::size_t count = 0;
    reader.OnReadFile = [&](const ZipFile& e) {
        std::printf("%9llu  %04u-%02u-%02u %02u:%02u   %s\n", static_cast<unsigned long long>(e.UncompressedSize),
                    1980u + (e.FileDate >> 9), (e.FileDate >> 5) & 15u, e.FileDate & 31u, e.FileTime >> 11u,
                    (e.FileTime >> 5) & 63u, e.FileName.c_str());
        total += e.UncompressedSize;
        ++count;
    };
    reader.SetFileName(path);
    std::printf("%9llu                     %zu files\n", static_cast<unsigned long long>(total), count);
    return count;
}

std::size_t ListToRows(const std::string& path)
{
    TExtlistView list;
    TZipFileReader reader;
    reader.OnReadFile = [&list](const ZipFile& e) { AddZipMemberRow(list, e, TZipRowTarget::ArchivePage); };
    reader.SetFileName(path);
    return static_cast<std::size_t>(list.RowCount());
}

const char* BenchArchive()
{
    const char* path = std::getenv("ORBELANE_BENCH_ZIP");
    return path != nullptr ? path : "";
}

void BM_ZipReader(benchmark::State& state)
{
    for (auto _ : state) {
        TZipFileReader reader;
        std::size_t count = 0;
        reader.OnReadFile = [&count](const ZipFile&) { ++count; };
        reader.SetFileName(BenchArchive());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ZipReader)->Unit(benchmark::kMillisecond);

void BM_ZipRows(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ListToRows(BenchArchive()));
}
BENCHMARK(BM_ZipRows)->Unit(benchmark::kMillisecond);

// A header click on an archive page of 100,000 rows: by name (text) and by size (numbers).
void BM_SortRows(benchmark::State& state)
{
    TExtlistView list;
    TZipFileReader reader;
    reader.OnReadFile = [&list](const ZipFile& e) { AddZipMemberRow(list, e, TZipRowTarget::ArchivePage); };
    reader.SetFileName(BenchArchive());
    list.SetAutoSort(true);
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state)
        list.ColClick(column);
    state.counters["rows"] = list.RowCount();
}
BENCHMARK(BM_SortRows)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
        ListToStdout(argv[2]);
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--rows") == 0) {
        std::printf("%zu rows\n", ListToRows(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
