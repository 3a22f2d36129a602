// The search engine's inner tests on their own, for bench/jobs/search.sh:
//   --mask MASK NAMES   counts the lines of NAMES (one file name a line) that the name mask matches
//   --word TEXT FILE    prints the 1-based offset of TEXT's first occurrence in FILE (0: none)
//   --iword TEXT FILE   the same without case sensitivity
//   --find DIR MASK     File Find over a tree, headless: the walk, the criteria test, a message
//                       pump as the page runs it and a row a hit; prints the hit count
//   --grep DIR TEXT     Word Find over a tree the same way; prints the count of files hit
//   --igrep DIR TEXT    the same without case sensitivity
#include "DayNumbers.h"
#include "NameMask.h"
#include "SearchCriteria.h"
#include "SearchWalk.h"
#include "WordFind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// What the page's host does per file, without widgets: rows are kept as the cells' texts.
class TBenchHost : public TSearchWalkHost {
public:
    TBenchHost(const char* word, bool caseSensitive) : scanner_(word ? word : "", caseSensitive), word_(word != nullptr)
    {
        clock_.start();
    }
    void EnterDirectory(const std::string& directory) override { directory_ = QString::fromStdString(directory); }
    bool Pump() override
    {
        if (clock_.elapsed() - lastPump_ >= 10) {
            QCoreApplication::processEvents();
            lastPump_ = clock_.elapsed();
        }
        return false;
    }
    void FileEntry(const TWalkEntry& entry) override
    {
        if (!FileMatchesCriteria(criteria_, entry.size, 0, 0))
            return;
        std::uint64_t position = 0;
        TWordFindFileInfo opened{entry.size, entry.lastWrite};
        if (word_) {
            scanner_.Reset();
            if (WordFindInFileAt(entry.directoryFd, std::string(entry.name), scanner_, position, {},
                                 entry.infoKnown ? nullptr : &opened) != TWordFindResult::Found)
                return;
        }
        rows_.push_back(QStringList{QString::fromStdString(std::string(entry.name)), QString::number(position),
                                    QString::number(opened.size), directory_});
    }
    bool DescendIntoSubdirectories() override { return true; }
    // As the page does: Word Find learns the size from the file it opens.
    bool NeedsFileInfo() override { return !word_ || !CriteriaKeepEveryFile(criteria_); }
    std::size_t Hits() const { return rows_.size(); }

private:
    TSearchCriteria criteria_;
    TWordFindScanner scanner_;
    bool word_;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;
    QString directory_;
    std::vector<QStringList> rows_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--find") == 0 || std::strcmp(argv[1], "--grep") == 0 ||
                      std::strcmp(argv[1], "--igrep") == 0)) {
        QCoreApplication app(argc, argv);
        const bool grep = std::strcmp(argv[1], "--find") != 0;
        TBenchHost host(grep ? argv[3] : nullptr, std::strcmp(argv[1], "--igrep") != 0);
        SearchDirectory(AppendBackslash(argv[2]), grep ? "*.*" : argv[3], host);
        std::printf("%zu\n", host.Hits());
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: search_bench --mask MASK NAMES | --word|--iword TEXT FILE\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--mask") == 0) {
        // Read in large pieces and split at the line ends, as grep reads its input.
        FILE* names = std::fopen(argv[3], "rb");
        if (!names) {
            std::fprintf(stderr, "cannot read %s\n", argv[3]);
            return 1;
        }
        std::vector<char> buffer(1 << 20);
        std::size_t kept = 0;
        long long count = 0;
        for (;;) {
            const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, names);
            const std::size_t end = kept + got;
            std::size_t start = 0;
            while (const void* lineEnd = std::memchr(buffer.data() + start, '\n', end - start)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - buffer.data()) - start;
                count += MatchesNameMask(argv[2], std::string_view(buffer.data() + start, length)) ? 1 : 0;
                start += length + 1;
            }
            kept = end - start;
            std::memmove(buffer.data(), buffer.data() + start, kept);
            if (got == 0)
                break;
        }
        if (kept > 0)
            count += MatchesNameMask(argv[2], std::string_view(buffer.data(), kept)) ? 1 : 0;
        std::fclose(names);
        std::printf("%lld\n", count);
        return 0;
    }
    const bool caseSensitive = std::strcmp(argv[1], "--word") == 0;
    TWordFindScanner scanner(argv[2], caseSensitive);
    std::uint64_t position = 0;
    if (WordFindInFile(argv[3], scanner, position) == TWordFindResult::Unreadable) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(position));
    return 0;
}
