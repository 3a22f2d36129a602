/*
 * Helpers that open a file in a TViewedFile and read a screen of lines, count lines, search or
 * write out hex rows. The break byte or hex mode is set before OpenOrDie, and each job here keeps
 * that order. FirstScreen works on a viewer its caller has opened, while the other jobs build
 * their own from a path. A failed open ends the process with code 2, so the jobs have no error
 * path.
 */
#pragma once
// The jobs the file viewer's benchmarks time: each opens the file afresh, as the viewer does.

#include "ViewedFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fvbench {

constexpr int kScreenRows = 40;

inline int OpenOrDie(TViewedFile& file, const std::string& path)
{
    const int code = file.Open(path);
    if (code != 0) {
        std::fprintf(stderr, "cannot open %s: code %d\n", path.c_str(), code);
        std::exit(2);
    }
    return 0;
}

inline std::size_t FirstScreen(TViewedFile& file)
{
    std::size_t total = 0;
    for (TLineIndex line = 0; line < kScreenRows; ++line) {
        TColIndex len = 0;
        file.GetLineText(line, len);
        total += static_cast<std::size_t>(len);
    }
    return total;
}

inline TLineIndex CountLines(const std::string& path)
{
    TViewedFile file;
    file.StoreTheByte(10);
    OpenOrDie(file, path);
    // Clamping the largest index gives the last line's zero-based index: 9 means 10 lines.
    return file.ClampLine(MaxLongInt) + 1;
}

inline bool Search(const std::string& path, const std::string& text, bool ignoreCase)
{
    TViewedFile file;
    file.SetInHexMode(true);
    OpenOrDie(file, path);
    std::int64_t first = 0, last = 0;
    return file.HexSearch(text, static_cast<TViewerSearchOptions>(soWholeText | (ignoreCase ? 0 : soMatchCase)), 0,
                          first, last);
}

inline void Jump(const std::string& path, std::int64_t offset, std::FILE* out)
{
    TViewedFile file;
    file.SetInHexMode(true);
    OpenOrDie(file, path);
    // A hex row holds 16 bytes, so offset 100 starts at row 6, bytes 96 to 111.
    const auto from = static_cast<TLineIndex>(offset / 16);
    for (TLineIndex line = from; line < from + kScreenRows; ++line) {
        TColIndex len = 0;
        const char* text = file.GetLineText(line, len);
        if (len == 0)
            break;
        if (out) {
            std::fwrite(text, 1, static_cast<std::size_t>(len), out);
            std::fputc('\n', out);
        }
    }
}

}  // namespace fvbench
