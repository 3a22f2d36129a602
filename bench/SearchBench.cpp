// The search engine's inner tests on their own, for bench/jobs/search.sh:
//   --mask MASK NAMES   counts the lines of NAMES (one file name a line) that the name mask matches
//   --word TEXT FILE    prints the 1-based offset of TEXT's first occurrence in FILE (0: none)
//   --iword TEXT FILE   the same without case sensitivity
#include "NameMask.h"
#include "WordFind.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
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
