#pragma once
// The file behind a file viewer: the open file, its page cache, the line index of text mode,
// and the lines of both modes. Text lines end at TheByte (a LF right after a CR belongs to a CR
// break); hex lines hold 16 bytes. The text line count is unknown (MaxLongInt) until a scan
// reaches the end of the file. No Qt here: TOvcFileViewer wraps this, the tests and the fuzz
// target drive it directly.
//
// Reads never throw: a failed read stops the operation, leaves the index on a known line start
// and keeps its code for TakeIoError(), which the viewer turns into its I/O error.

#include "FileIo.h"
#include "PageCache.h"
#include "ViewerTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line index paired with the file offset of its first byte.
struct TLinePos {
    TLineIndex Line = 0;
    std::int64_t Offset = 0;
};

constexpr int kMaxLineText = 4095;
constexpr int kMaxSearchPattern = 255;

// What the file needs of the viewer that shows it.
class TByteSearch;

class TViewedFileHost {
public:
    virtual void ViewerSetLineCount(TLineIndex count) = 0;
    virtual void ViewerSetBusyCursor(bool busy) = 0;
    virtual bool ViewerBusy() const = 0;
    virtual TLineIndex ViewerCaretLine() const = 0;
    virtual bool ViewerExpandTabs() const = 0;

protected:
    ~TViewedFileHost() = default;
};

class TViewedFile {
public:
    explicit TViewedFile(TViewedFileHost* host = nullptr);
    TViewedFile(const TViewedFile&) = delete;
    TViewedFile& operator=(const TViewedFile&) = delete;

    // properties
    int BufferPageCount() const { return cache_.SlotCount(); }
    void SetBufferPageCount(int value);
    bool FilterChars() const { return filterChars_; }
    bool SetFilterChars(bool value);  // true when it changed (the view repaints)
    bool InHexMode() const { return inHexMode_; }
    bool SetInHexMode(bool value);  // true when it changed (the line count is reset)
    std::uint8_t TheByte() const { return theByte_; }
    void StoreTheByte(std::uint8_t value) { theByte_ = value; }  // takes effect at the next open

    // open and close
    // Opens path exactly as given: 0, or the code of FileIo.h (2, 3, 4, 5, 1117 or the system's error).
    int Open(const std::string& path);
    // Opens any byte source of the given size (the fuzz target and the tests of failing reads).
    int OpenSource(TByteReader reader, std::int64_t size);
    void Close();
    bool IsOpen() const { return isOpen_; }
    // The bytes shown: the file's size at opening, at most kViewerMaxFileSize, lowered when a
    // read finds that the file has shrunk. 0 while closed.
    std::int64_t FileSize() const { return fileSize_; }
    // The count the viewer starts with after an open or a mode change: 0 closed, MaxLongInt
    // while the text line count is unknown.
    TLineIndex ModeLineCount() const;

    // lines
    // The characters of a line and their number; NUL-terminated; valid until the next call.
    const char* GetLineText(TLineIndex line, TColIndex& len);
    // The line when it exists, else the last line (may scan to the end of a text file).
    TLineIndex ClampLine(TLineIndex line);
    // Hex mode's byte search; on a match sets the offsets of its first and last byte.
    bool HexSearch(std::string_view pattern, TViewerSearchOptions options, TLineIndex caretLine, std::int64_t& first,
                   std::int64_t& last);

    // The code of the read that failed last (0 if none), cleared by reading it.
    int TakeIoError();

    // for tests
    const TPageCache& Cache() const { return cache_; }
    TLinePos CurLinePos() const { return curLinePos_; }
    TLinePos CaretLinePos() const { return caretLinePos_; }
    TLinePos HighLinePos() const { return highLinePos_; }
    TLineIndex LastLine() const { return lastLine_; }
    TLineIndex OtherLastLine() const { return otherLastLine_; }
    TLineIndex BufLine() const { return bufLine_; }
    bool EnsurePageAt(std::int64_t offset);

private:
    // cache
    bool EnsurePage();
    bool LoadPage();
    void NoPage() { pageData_ = nullptr; }
    bool ByteAt(std::int64_t offset, int& byte);
    void FileShrank(std::int64_t newSize);
    void SetIoError(int osError);

    // line index
    int Start(std::int64_t size);
    void ResetLineIndex();
    void RestoreLineStart();
    TLineIndex& TextLastLine() { return inHexMode_ ? otherLastLine_ : lastLine_; }
    void LocateLine(TLineIndex target);
    bool ScanForward(TLineIndex target, std::int64_t& counter);
    bool ScanBackward(TLineIndex target, std::int64_t& counter);
    bool SkipLfOfBreak(std::int64_t& next);
    void ForgetPositionsPast(std::int64_t size);
    const char* BuildTextLine(TLineIndex line, TColIndex& len);

    // hex
    const char* BuildHexLine(TLineIndex line, TColIndex& len);
    void SeekHexLine(TLineIndex line);
    bool SearchForward(std::int64_t start, const TByteSearch& search, std::int64_t& found);
    bool SearchBackward(std::int64_t start, const TByteSearch& search, std::int64_t& found);

    // host
    bool BeginBusy(bool longWork);
    void EndBusy(bool shown);
    void ReportLineCount() { lineCountPending_ = true; }
    void FlushLineCount();
    const char* LineTextOnce(TLineIndex line, TColIndex& len);
    TLineIndex ClampLineOnce(TLineIndex line);
    TLineIndex CaretLine() const;
    bool ExpandTabs() const;

    TViewedFileHost* host_;
    TReadOnlyFile file_;
    TPageCache cache_;
    std::int64_t fileSize_ = 0;
    bool isOpen_ = false;
    bool filterChars_ = true;
    bool inHexMode_ = false;
    std::uint8_t theByte_ = 13;

    TLinePos caretLinePos_{-1, 0};
    // Until the last line is found the highest line located so far; afterwards the line that
    // was current before the latest move.
    TLinePos highLinePos_;
    TLinePos curLinePos_;
    TLineIndex lastLine_ = -1;       // of the current mode
    TLineIndex otherLastLine_ = -1;  // of the other mode
    std::int64_t lastLineOfs_ = 0;   // start of the last text line

    std::array<char, kMaxLineText + 1> lineBuf_{};
    TLineIndex bufLine_ = -1;
    TColIndex bufLen_ = 0;
    bool bufExpandTabs_ = false;

    // The addressable page: pageData_ is null when none, which forces a lookup at the next
    // access. pageLen_ never exceeds the slot's BytesRead nor the bytes left before fileSize_.
    TPageNumber curPage_ = 0;
    const std::uint8_t* pageData_ = nullptr;
    std::int64_t pageBase_ = 0;
    std::int32_t pageLen_ = 0;
    std::int64_t curOfs_ = 0;

    int ioError_ = 0;
    // A new line count waits until the index is whole again: the viewer may ask for other
    // lines while it takes the count in.
    bool lineCountPending_ = false;
    std::vector<std::uint8_t> edgeBuf_;  // a search's bytes across a page edge
};
