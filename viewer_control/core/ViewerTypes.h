#pragma once
// Types the viewer control and its descendants share.

#include <cstdint>

using TLineIndex = std::int32_t;  // a line number, from 0
using TColIndex = std::int16_t;   // a column: an index into a line's characters, from 0

constexpr TLineIndex MaxLongInt = 2147483647;

// A place in the text. Line -1 (and column -1) marks an unset marker.
struct TViewerPos {
    TLineIndex Line = 0;
    TColIndex Column = 0;
    friend bool operator==(const TViewerPos& a, const TViewerPos& b)
    {
        return a.Line == b.Line && a.Column == b.Column;
    }
};

// a lies before b: by line, then by column.
inline bool PosBefore(const TViewerPos& a, const TViewerPos& b)
{
    return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

// Option bits of SearchText; other bits carry no meaning (the main window passes 129).
using TViewerSearchOptions = std::uint8_t;
constexpr TViewerSearchOptions soBackward = 2;   // towards the start
constexpr TViewerSearchOptions soMatchCase = 4;  // compare bytes as they are
constexpr TViewerSearchOptions soWholeText = 8;  // from the first line (or the end of the last)

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };
enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
