#pragma once
// Shared by the file viewer's tests and fuzz target: a plain splitter that says what each text
// line must show, and a host that records what the file reports. The in-memory byte source
// that can shrink or fail is tests/support/MemoryByteSource.h.

#include "ViewedFile.h"

#include "MemoryByteSource.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The lines of bytes broken at theByte, as the viewer shows them: up to the first theByte or
// the end (at most 4095 characters), NUL shown as a blank, the break appended unless it is 13
// or 0 or the line was cut. A break that is the last byte starts no line; with 13 a following
// 10 belongs to the break.
inline std::vector<std::string> ReferenceTextLines(const std::vector<std::uint8_t>& bytes, std::uint8_t theByte)
{
    std::vector<std::string> lines;
    const std::size_t n = bytes.size();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < n && bytes[end] != theByte)
            ++end;
        std::string text;
        for (std::size_t i = start; i < end && text.size() < 4095; ++i)
            text.push_back(bytes[i] == 0 ? ' ' : static_cast<char>(bytes[i]));
        if (end < n && end - start < 4095 && theByte != 13 && theByte != 0)
            text.push_back(static_cast<char>(theByte));
        lines.push_back(text);
        if (end + 1 >= n)  // no break, or a break that is the last byte
            break;
        start = end + 1;
        if (theByte == 13 && bytes[start] == 10)
            ++start;
    }
    return lines;
}

inline std::string LineText(TViewedFile& file, TLineIndex line);

struct TRecordingHost : TViewedFileHost {
    // When set, taking in a new count asks that file for lines, as a viewer whose scroll range
    // changes does.
    TViewedFile* reenter = nullptr;
    TLineIndex lineCount = -1;
    int lineCountCalls = 0;
    bool busy = false;
    int busyOn = 0;
    TLineIndex caretLine = 0;
    bool expandTabs = true;

    void ViewerSetLineCount(TLineIndex count) override
    {
        lineCount = count;
        ++lineCountCalls;
        if (reenter) {
            LineText(*reenter, 0);
            reenter->ClampLine(caretLine);
            LineText(*reenter, caretLine);
        }
    }
    void ViewerSetBusyCursor(bool value) override
    {
        if (value)
            ++busyOn;
        busy = value;
    }
    bool ViewerBusy() const override { return busy; }
    TLineIndex ViewerCaretLine() const override { return caretLine; }
    bool ViewerExpandTabs() const override { return expandTabs; }
};

inline std::string LineText(TViewedFile& file, TLineIndex line)
{
    TColIndex len = -1;
    const char* text = file.GetLineText(line, len);
    return std::string(text, static_cast<std::size_t>(len < 0 ? 0 : len));
}
