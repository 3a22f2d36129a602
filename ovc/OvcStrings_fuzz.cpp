// Feeds arbitrary line bytes to the TAB and search routines and checks them against plain scans:
// no read or write outside the buffers, whatever the TAB size or the bytes.
#include "OvcStrings.h"

#include "CodePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first three bytes are parameters and the rest is the line, so a shorter input has
    // nothing to test.
    if (size < 3)
        return 0;
    // Ranges over 0 to 255, so a TAB size of 0 is exercised too.
    const int tabSize = data[0];
    const std::size_t patternLen = 1 + data[1] % 16;
    const std::size_t destSize = data[2];
    data += 3;
    size -= 3;
    // A line as the viewer's descendants give it: NUL-terminated, without NULs inside.
    std::string line(reinterpret_cast<const char*>(data), size);
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    const auto len = static_cast<std::ptrdiff_t>(line.size());

    const std::int64_t width = CharIndexToScreenCol(line.c_str(), len, tabSize);
    // One byte more than the routine is told about: the '#' at dest[destSize] must survive, and
    // data() has a byte to point at even when destSize is 0.
    std::vector<char> dest(destSize + 1, '#');
    const std::size_t written = ExpandTabText(dest.data(), destSize, line.c_str(), len, tabSize);
    // The result leaves out the NUL, hence written + 1; cutting at the buffer may make it smaller
    // than width but never larger.
    if (destSize > 0 && (written + 1 > destSize || written > static_cast<std::uint64_t>(width) || dest[written] != 0))
        std::abort();
    if (dest[destSize] != '#')
        std::abort();
    // Steps of 7 up to column 4095 keep this to 586 probes at most, however wide the TABs make the
    // line.
    for (std::int64_t col = 0; col <= width && col < 4096; col += 7) {
        const std::ptrdiff_t index = ScreenColToCharIndex(line.c_str(), col, tabSize);
        if (index < 0 || index > len || CharIndexToScreenCol(line.c_str(), index, tabSize) > col)
            std::abort();
    }
    if (line.size() >= patternLen) {
        // The pattern is the line's own tail, so a match must exist, though perhaps an earlier
        // one: in "abab" the tail "ab" is found at 0, not 2.
        const std::string pattern = line.substr(line.size() - patternLen);
        TBmhSkipTable table;
        BmhMakeSkipTable(pattern.data(), pattern.size(), table);
        const std::ptrdiff_t found = BmhSearch(line.data(), line.size(), table, pattern.data(), pattern.size());
        if (found != static_cast<std::ptrdiff_t>(line.find(pattern)))
            std::abort();
        std::string up = pattern;
        CharUpperBuffA(up.data(), up.size());
        // The skip table depends on the pattern's bytes, so the upper-cased pattern needs its own.
        BmhMakeSkipTable(up.data(), up.size(), table);
        const std::ptrdiff_t upper = BmhSearchUpper(line.data(), line.size(), table, up.data(), up.size());
        if (upper < 0)
            std::abort();
        TSearchPattern prepared;
        PrepareSearchPattern(up.data(), up.size(), false, prepared);
        if (SearchPattern(line.data(), line.size(), prepared) != upper)
            std::abort();
        PrepareSearchPattern(pattern.data(), pattern.size(), true, prepared);
        if (SearchPattern(line.data(), line.size(), prepared) != found)
            std::abort();
    }
    return 0;
}
