#pragma once
// The read-only, line-oriented viewer control: numbered lines of single-byte (Windows-1252)
// text in one fixed-pitch font, a 16-pixel margin with ten numbered markers, a caret, a
// selection, two scroll bars, the keys of the form's controller, text search, clipboard copy
// and printable lines. It does not know where its lines come from: a descendant supplies them
// through GetLineText, ClampLine and SearchText.
//
// The text is painted in a child widget (the client area, object name "Client") between the
// border and the scroll bars; all pixel positions below are in its coordinates.

#include "ViewerTypes.h"

#include "FileIo.h"
#include "OvcBase.h"
#include "OvcCaret.h"
#include "OvcColors.h"
#include "OvcController.h"
#include "OvcFixedFont.h"

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QPainter;
class QPaintEvent;
class QScrollBar;
class QTimer;
class TOvcBaseViewer;
class TOvcViewerClient;

using TShowStatusEvent = std::function<void(TOvcBaseViewer* sender, TLineIndex lineNum, int colNum)>;
using TTopLineChangedEvent = std::function<void(TOvcBaseViewer* sender, TLineIndex line)>;
using TUserCommandEvent = std::function<void(TOvcBaseViewer* sender, TOvcCommand command)>;

class TOvcBaseViewer : public TOvcBase {
    Q_OBJECT
    friend class TOvcViewerClient;

public:
    explicit TOvcBaseViewer(QWidget* parent = nullptr);
    ~TOvcBaseViewer() override;

public:  // properties
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The caret's shape object; nullptr returns to the caret's own shape.
    TOvcCaret* Caret() const;
    void SetCaret(TOvcCaret* value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ExpandTabs() const { return FExpandTabs; }
    void SetExpandTabs(bool value);
    const TOvcFixedFont& FixedFont() const { return FFixedFont; }
    void SetFixedFont(const TOvcFixedFont& value);
    void SetFixedFont(const QFont& value);
    const TOvcColors& HighlightColors() const { return FHighlightColors; }
    void SetHighlightColors(const TOvcColors& value);
    TColor MarginColor() const { return FMarginColor; }
    void SetMarginColor(TColor value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool ShowBookmarks() const { return FShowBookmarks; }
    void SetShowBookmarks(bool value);
    bool ShowCaret() const { return FShowCaret; }
    void SetShowCaret(bool value);
    std::uint8_t TabSize() const { return FTabSize; }
    void SetTabSize(std::uint8_t value);

    // Read-only state for callers (printing reads the line count, the status bar the top line).
    TLineIndex GetLineCount() const { return LineCount; }
    TLineIndex GetTopLine() const { return TopLine; }
    TColIndex GetLeftCol() const { return LeftCol; }
    // Marker n (0 to 9); line -1 when unset or when n names no marker.
    TViewerPos GetMarker(int n) const
    {
        return n >= 0 && n <= 9 ? Markers[static_cast<std::size_t>(n)] : TViewerPos{-1, -1};
    }
    int GetVisibleRows() const { return VisibleRows; }
    int GetVisibleCols() const { return VisibleCols; }
    int GetRowHeight() const { return RowHeight; }
    int GetCharWidth() const { return CharWidth; }
    TLineIndex GetScrollDivisor() const { return ScrollDivisor; }
    TLineIndex GetScrollRange() const { return ScrollRange; }
    TLineIndex GetMaxTop() const { return MaxTop; }
    bool GetHasFocus() const { return HasFocus; }
    // The widget the text is painted in, and the two scroll bars (nullptr when hidden).
    QWidget* ClientWidget() const;
    QScrollBar* VertScrollBar() const { return FVertBar; }
    QScrollBar* HorzScrollBar() const { return FHorzBar; }

public:  // events
    TShowStatusEvent OnShowStatus;
    TTopLineChangedEvent OnTopLineChanged;
    TUserCommandEvent OnUserCommand;

signals:
    // Emitted alongside the three events, for connections made in forms.
    void ShowStatus(TLineIndex lineNum, int colNum);
    void TopLineChanged(TLineIndex line);
    void UserCommand(int command);

public:  // services for descendants and callers
    void SetLineCount(TLineIndex count);
    void ResetLineCount(TLineIndex count);
    void SetBusyCursor(bool busy);
    void ScrollBy(int colDelta, TLineIndex lineDelta);
    void ScrollHorz(int delta) { ScrollBy(delta, 0); }
    void ScrollVert(TLineIndex delta) { ScrollBy(0, delta); }
    void SetTopLine(TLineIndex line);
    void InvalidateLine(TLineIndex line);
    void InvalidateLines(const TViewerPos& a, const TViewerPos& b);
    // Raises EInOutError with the viewer's message for the code (2, 3, 4, 5 or any other).
    [[noreturn]] static void RaiseViewerIOError(int code);
    // Two upper-case hexadecimal digits, high nibble first.
    static void ByteToHex(char* dest, std::uint8_t b);

public:  // caret, selection and markers
    void GetCaretPosition(TViewerPos& pos) const { pos = CaretPos; }
    void SetCaretPosition(TLineIndex line, TColIndex col, bool extend);
    void SetSelection(TLineIndex line1, TColIndex col1, TLineIndex line2, TColIndex col2, bool caretAtEnd);
    void ClearSelection(bool redraw);
    void ExtendSelection(bool redraw);
    void SetMarker(int n, TLineIndex line, TColIndex col);
    void GotoMarker(int n);
    // Client pixel to line and column (one beyond the view above, below or beside the text).
    void MousePosToLineCol(TViewerPos& pos, int x, int y);

public:  // search, copy and printing
    // True when a match was found and selected. Options: soBackward, soMatchCase, soWholeText.
    virtual bool SearchText(std::string_view text, TViewerSearchOptions options);
    // Copies the selection as text; raises ERegionTooLarge over 65520 bytes (counted with CR LF
    // line ends) and EOutOfMemory when the block cannot be had.
    void CopyToClipboard();
    // The selection's ends; true when it is not empty.
    bool GetSelection(TLineIndex& startLine, TColIndex& startCol, TLineIndex& endLine, TColIndex& endCol) const;
    // Line with TABs expanded into dest, which holds destLen + 1 characters; returns the length.
    int GetPrintableLine(TLineIndex line, char* dest, int destLen);
    // ClampLine for the print of all lines, which settles LineCount before it walks them.
    TLineIndex ClampLineForPrint(TLineIndex line) { return ClampLine(line); }

    // The largest selection CopyToClipboard takes, in bytes with CR LF line ends.
    static constexpr std::int64_t kMaxCopySize = 65520;
    static constexpr int kMarginWidth = 16;
    static constexpr TColIndex kMaxLeftCol = 512;

protected:  // the descendant's contract
    // The characters of line, NUL after them and none among them; valid until the next call.
    // A line outside 0..LineCount - 1 gives an empty text (len 0).
    virtual const char* GetLineText(TLineIndex line, TColIndex& len) = 0;
    // line when it exists, else the last line. A descendant that learns its count here reports it
    // through SetLineCount before it returns.
    virtual TLineIndex ClampLine(TLineIndex line);

    virtual void DoShowStatus(TLineIndex lineNum, int colNum);
    virtual void DoTopLineChanged(TLineIndex line);
    virtual void DoUserCommand(TOvcCommand command);

protected:  // window
    void CreateWnd() override;
    void DestroyWnd() override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

protected:  // metrics and painting
    void CalcMetrics();
    void CheckColors();
    void LayoutChildren();
    void Paint(QPainter& painter, const QRect& clip);
    void PaintMarginRow(QPainter& painter, int row, TLineIndex line);
    void PaintLine(QPainter& painter, const QRect& clip, int row, TLineIndex line);
    void DrawRun(QPainter& painter, const QRect& rect, int top, const char* text, int len, const QColor& back,
                 const QColor& fore);
    void LoadMarkerBitmap();
    int ClientWidth() const;
    int ClientHeight() const;
    int TextRight() const { return kMarginWidth + VisibleCols * CharWidth; }

protected:  // scrolling
    void UpdateVertRange();
    void UpdateVertPos();
    void UpdateHorzRange();
    void UpdateHorzPos();
    void VertScrollAction(int action);
    void HorzScrollAction(int action);
    void VertThumbReleased(int position);
    void HorzThumbReleased(int position);

protected:  // caret, keys and mouse
    // The one routine that moves the caret: by lineDelta lines, to column col (absoluteCol) or by
    // col columns; keepRow moves the view with the caret.
    void MoveCaret(std::int64_t lineDelta, bool absoluteCol, int col, bool keepRow, bool extend);
    void UpdateCaret();
    bool CaretInView() const;
    // Runs one command of the controller; false when the command takes the ordinary key handling.
    bool ProcessCommand(TOvcCommand command);
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveWordLeft(bool extend);
    void MoveWordRight(bool extend);
    void MoveTopOfPage(bool extend);
    void MoveBotOfPage(bool extend);
    void MoveFirstPage(bool extend);
    void MoveLastPage(bool extend);
    void MouseDown(QPoint pos, Qt::KeyboardModifiers modifiers);
    void MouseMoved(QPoint pos);
    void MouseUp();
    void MouseDoubleClick(QPoint pos);
    void UpdateMarginState(QPoint pos);
    // One pass of the drag: the last pointer position is handled again, so a pointer held past
    // an edge keeps scrolling.
    void DragStep();

protected:  // settings (the properties above)
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    bool FExpandTabs = true;
    TOvcFixedFont FFixedFont;
    TOvcColors FHighlightColors{clHighlight(), clHighlightText()};
    TColor FMarginColor = clWindow();
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;
    bool FShowBookmarks = true;
    bool FShowCaret = true;
    std::uint8_t FTabSize = 8;
    TColor FColor = clWindow();

protected:  // state
    TColIndex CaretScreenCol = 0;
    TViewerPos CaretPos;
    TLineIndex LineCount = 0;
    std::array<TViewerPos, 10> Markers{};
    TLineIndex TopLine = 0;
    bool HasFocus = false;
    TViewerPos Anchor;
    QPixmap MarkerBitmap;  // null when not loaded
    TOvcSingleCaret* SingleCaret = nullptr;
    int VisibleCols = 1;
    int CharWidth = 12;
    char DefaultChar = '.';
    bool RepaintScrolls = true;
    TLineIndex ScrollDivisor = 1;
    TReadOnlyFile FFileHandle;  // the open file; only a descendant that reads a file uses it
    char FirstChar = 32;
    TViewerPos SelStart;
    TViewerPos SelEnd;
    TColIndex LeftCol = 0;
    bool HasHorzBar = true;
    TColIndex MaxLeftCol = kMaxLeftCol;
    char LastChar = static_cast<char>(255);
    QCursor MarginCursor;
    bool InMargin = false;
    int RowHeight = 12;
    int VisibleRows = 1;
    bool HasVertBar = true;
    TLineIndex MaxTop = 0;
    TLineIndex ScrollRange = 0;
    bool IsBusy = false;

private:
    void InitViewer();
    void ReportPaintError(std::exception_ptr error);
    TOvcViewerClient* FClient = nullptr;
    QScrollBar* FVertBar = nullptr;
    QScrollBar* FHorzBar = nullptr;
    QTimer* FDragTimer = nullptr;
    QRawFont FRawFont;
    std::array<quint32, 256> FGlyphs{};  // glyph of each Windows-1252 byte in FRawFont
    int FAscent = 10;
    bool FClicked = false;    // the left button went down in the client and is still down
    QPoint FLastMousePos;     // client position of the last mouse event of a drag
    int FWheelRemainder = 0;  // eighths of a degree not yet turned into lines
    int FHorzWheelRemainder = 0;
    bool FInScrollBarUpdate = false;
    bool FPaintErrorShown = false;
    std::vector<char> FPaintBuf;  // display text of the row being painted
};
