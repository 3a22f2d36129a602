#pragma once
// A viewer whose lines are in memory, for the tests and the benchmark. It can hide its line
// count until a caller asks for a line past the end, as a file viewer does, and can be told to
// fail reading a line.

#include "OvcBaseViewer.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class TMemoryViewer : public TOvcBaseViewer {
public:
    explicit TMemoryViewer(QWidget* parent = nullptr) : TOvcBaseViewer(parent) {}

    // New content. With countKnown false the count shows as MaxLongInt until ClampLine or
    // GetLineText reaches past the last line.
    void SetLines(std::vector<std::string> lines, bool countKnown = true)
    {
        lines_ = std::move(lines);
        countKnown_ = countKnown;
        ResetLineCount(lines_.empty() && countKnown ? 0 : countKnown ? Count() : MaxLongInt);
    }
    TLineIndex Count() const { return static_cast<TLineIndex>(lines_.size()); }

    // Lines at or after failFrom throw from GetLineText (-1: none).
    TLineIndex failFrom = -1;
    // False: ClampLine answers like the base (every line exists), for counts past the content.
    bool clampToCount = true;
    int getLineTextCalls = 0;
    int clampLineCalls = 0;
    // Called at every ClampLine, to look at the control from inside its work.
    std::function<void()> onClampLine;

    // The protected state and operations, for the tests.
    using TOvcBaseViewer::Anchor;
    using TOvcBaseViewer::CaretPos;
    using TOvcBaseViewer::CaretScreenCol;
    using TOvcBaseViewer::ClampLine;
    using TOvcBaseViewer::DefaultChar;
    using TOvcBaseViewer::DragStep;
    using TOvcBaseViewer::FirstChar;
    using TOvcBaseViewer::GetLineText;
    using TOvcBaseViewer::HorzThumbReleased;
    using TOvcBaseViewer::InMargin;
    using TOvcBaseViewer::IsBusy;
    using TOvcBaseViewer::LastChar;
    using TOvcBaseViewer::Markers;
    using TOvcBaseViewer::MoveCaret;
    using TOvcBaseViewer::ProcessCommand;
    using TOvcBaseViewer::RepaintScrolls;
    using TOvcBaseViewer::SelEnd;
    using TOvcBaseViewer::SelStart;
    using TOvcBaseViewer::SingleCaret;
    using TOvcBaseViewer::VertThumbReleased;

protected:
    const char* GetLineText(TLineIndex line, TColIndex& len) override
    {
        ++getLineTextCalls;
        len = 0;
        if (failFrom >= 0 && line >= failFrom)
            throw std::runtime_error("line cannot be read");
        if (line < 0 || line >= Count()) {
            if (line >= Count())
                LearnCount();
            return "";
        }
        const std::string& s = lines_[static_cast<std::size_t>(line)];
        len = static_cast<TColIndex>(std::min<std::size_t>(s.size(), 32767));
        return s.c_str();
    }

    TLineIndex ClampLine(TLineIndex line) override
    {
        ++clampLineCalls;
        if (onClampLine)
            onClampLine();
        if (!clampToCount || line < Count())
            return line;
        LearnCount();
        return Count() > 0 ? Count() - 1 : 0;
    }

private:
    void LearnCount()
    {
        if (!countKnown_) {
            countKnown_ = true;
            SetLineCount(Count());
        }
    }
    std::vector<std::string> lines_;
    bool countKnown_ = true;
};
