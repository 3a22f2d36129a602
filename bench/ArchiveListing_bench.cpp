// Lists ZIP archives the way the viewer does:
//   archive_listing_bench --list FILE   one line per entry, like "unzip -l", then the count
//   archive_listing_bench --rows FILE   the rows of an archive page in a list view, then the count;
//                                       then "time SECONDS" of the listing alone, past Qt's start
//   archive_listing_bench --pairs FILE RUNS   "answers ENTRIES BYTES", then RUNS lines
//                                       "LISTING READ" in seconds: the listing, and a plain read
//                                       of the whole file, timed one after the other
//   archive_listing_bench --page FILE EMPTY   the archive page in the main window, then "time SECONDS"
//                                       from the open until the list is shown (pumping included),
//                                       and "memory RETAINED PEAK" in bytes above the empty page
//   archive_listing_bench --sort FILE COLUMN   a header click on the page's list, then "time SECONDS"
//   archive_listing_bench [benchmark options]   with ORBELANE_BENCH_ZIP naming the archive
#include "ExtListView.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "PageControl.h"
#include "ViewKinds.h"
#include "ZipFileReader.h"
#include "ZipMemberRows.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

std::size_t CountEntries(const std::string& path)
{
    TZipFileReader reader;
    std::size_t count = 0;
    reader.OnReadFile = [&count](const ZipFile&) { ++count; };
    reader.SetFileName(path);
    return count;
}

// The floor under any listing: every byte of the file read once, in the same process, into a
// buffer made before the clock starts, so only the reading is timed. Returns the bytes read.
std::uint64_t ReadWholeFile(const std::string& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        total += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    return total;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The warm-up gives the answers; every pair then lists first and reads second.
int TimePairs(const std::string& path, int runs)
{
    std::vector<char> buffer(1 << 20);
    std::printf("answers %zu %llu\n", CountEntries(path), static_cast<unsigned long long>(ReadWholeFile(path, buffer)));
    std::vector<std::pair<double, double>> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CountEntries(path));
        const double listing = SecondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadWholeFile(path, buffer));
        times.emplace_back(listing, SecondsSince(start));
    }
    // Printed after the last pair, so that no writing falls inside a timed part.
    for (const auto& [listing, read] : times)
        std::printf("%.9f %.9f\n", listing, read);
    return 0;
}

const char* BenchArchive()
{
    const char* path = std::getenv("ORBELANE_BENCH_ZIP");
    return path != nullptr ? path : "";
}

void BM_ZipReader(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CountEntries(BenchArchive()));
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

// The resident set and its peak, from the kernel's own counters, in bytes.
std::uint64_t StatusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

// Writing 5 to clear_refs restarts the peak at the current resident set.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The main window as a user has it: shown, with settings of its own and message boxes answered.
struct TBenchWindow {
    QTemporaryDir config;
    std::unique_ptr<TMainForm> form;

    TBenchWindow()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        SetMessageBoxHook([](const TMessageBoxRequest&) { return TMsgResult::Ok; });
        form = std::make_unique<TMainForm>();
        form->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    TPageControl& Pages() { return *form->findChild<TPageControl*>(QStringLiteral("PageControl1")); }
    TExtlistView* ShownList()
    {
        QWidget* page = Pages().ActivePage();
        for (TExtlistView* list : page != nullptr ? page->findChildren<TExtlistView*>() : QList<TExtlistView*>()) {
            if (list->isVisible())
                return list;
        }
        return nullptr;
    }
    // Opens the archive as a page and waits until the window has painted it.
    int Open(const QString& file)
    {
        form->OpenFilePage(vkArchive, file, 0, 0);
        QApplication::processEvents();
        TExtlistView* list = ShownList();
        return list != nullptr ? list->RowCount() : -1;
    }
};

// The baseline is the window after a page of an empty archive was opened and closed, so that
// fonts, caches and the page machinery are in it already.
int TimePage(const QString& file, const QString& emptyArchive)
{
    TBenchWindow window;
    window.Open(emptyArchive);
    delete window.Pages().ActivePage();
    QApplication::processEvents();
    const std::uint64_t before = StatusBytes("VmRSS");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const int rows = window.Open(file);
    const double seconds = SecondsSince(start);
    const std::uint64_t after = StatusBytes("VmRSS");
    const std::uint64_t peak = StatusBytes("VmHWM");
    std::printf("%d rows\ntime %.9f\nmemory %lld %lld\n", rows, seconds,
                static_cast<long long>(after) - static_cast<long long>(before),
                static_cast<long long>(peak) - static_cast<long long>(before));
    return rows >= 0 ? 0 : 1;
}

int TimeSort(const QString& file, int column)
{
    TBenchWindow window;
    window.Open(file);
    TExtlistView* list = window.ShownList();
    if (list == nullptr)
        return 1;
    const auto start = std::chrono::steady_clock::now();
    list->ColClick(column);
    const double seconds = SecondsSince(start);
    std::printf("%d rows\nfirst %s\ntime %.9f\n", list->RowCount(), qPrintable(list->Caption(0)), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
        ListToStdout(argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--pairs") == 0) {
        const int runs = std::atoi(argv[3]);
        return runs > 0 ? TimePairs(argv[2], runs) : 2;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--rows") == 0) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t rows = ListToRows(argv[2]);
        const double seconds = SecondsSince(start);
        std::printf("%zu rows\ntime %.9f\n", rows, seconds);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--page") == 0)
        return TimePage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--sort") == 0)
        return TimeSort(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
