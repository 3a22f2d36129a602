#pragma once
// The record-length view's editor: the text of a file as paragraphs (one per file line, of up to
// 32767 characters), word-wrapped at a column by the rule of RecordWrap.h, shown in the control
// layer's fixed font with its self-painted caret and driven by the form's controller. The text
// can be edited, but nothing ever writes it back: the file on disk is never changed.
//
// Text is kept in Windows-1252, one byte a character, like the rest of the viewer's fixed-font
// views; typed characters the code page lacks become "?".

#include "OvcBase.h"
#include "OvcController.h"
#include "OvcFixedFont.h"
#include "RecordWrap.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QScrollBar;
class TOvcSingleCaret;

// A place in the text: a paragraph (from 0) and a character offset inside it (from 0).
struct TEditorPos {
    int para = 0;
    int offset = 0;
    friend bool operator==(const TEditorPos&, const TEditorPos&) = default;
    friend auto operator<=>(const TEditorPos&, const TEditorPos&) = default;
};

class TOvcTextFileEditor : public TOvcBase {
    Q_OBJECT

public:
    explicit TOvcTextFileEditor(QWidget* parent = nullptr);
    ~TOvcTextFileEditor() override;

    static constexpr std::int64_t MaxFileSize = std::int64_t{64} << 20;

public:  // properties
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    bool IsOpen() const { return isOpen_; }
    // Opening reads FileName; on failure the editor stays closed and error says why (the open
    // error of the file, "Cannot open file "name". reason"). Closing empties the text.
    bool SetIsOpen(bool value, QString* error = nullptr);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    int WrapColumn() const { return wrapColumn_; }
    void SetWrapColumn(int value);  // clamped to 1..65535
    bool WantEnter() const { return wantEnter_; }
    void SetWantEnter(bool value) { wantEnter_ = value; }
    int TabSize() const { return RecordTabSize; }
    const TOvcFixedFont& FixedFont() const { return fixedFont_; }
    void SetFixedFont(const QFont& font);
    bool Modified() const { return modified_; }

public:  // text
    // Replaces the text (as the file would give it) without a file; the caret goes to the start.
    void SetText(const QByteArray& bytes);
    int ParagraphCount() const { return static_cast<int>(paras_.size()); }
    QString Paragraph(int index) const;
    // Screen lines, numbered from 1 as the print and find commands count them.
    int LineCount() const { return static_cast<int>(lines_.size()); }
    QString LineText(int line) const;
    // The line with TABs expanded into dest (destLen bytes, NUL included), as printed; the length.
    int GetPrintableLine(int line, char* dest, int destLen) const;

public:  // caret and selection
    TEditorPos CaretPosition() const { return caret_; }
    void SetCaretPosition(TEditorPos pos, bool extend = false);
    // The selection as screen lines (from 1) and character indexes inside them (from 0); false
    // when nothing is selected.
    bool GetSelection(int& startLine, int& startCol, int& endLine, int& endCol) const;
    QString SelectedText() const;
    void CopyToClipboard() const;
    // Finds text forward from the caret, ignoring case, and selects the match; false when none.
    bool Search(const QString& text);
    // Screen line (from 0) and column of the caret, and the first line shown.
    int CaretLine() const;
    int CaretColumn() const;
    int TopLine() const { return topLine_; }

    // Commands of the controller's tables this editor carries out.
    bool ProcessCommand(TOvcCommand command);

    QSize sizeHint() const override { return {320, 240}; }

signals:
    void Changed();

protected:
    void CreateWnd() override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    friend class TEditorClient;
    struct TScreenLine {
        int para;
        TRecordLine line;
    };

    void Rewrap();
    void RewrapParagraph(int para);
    int LineOf(TEditorPos pos) const;
    int ColumnIn(int line, int offset) const;
    TEditorPos PosAt(int line, int column) const;
    void MoveTo(TEditorPos pos, bool extend, bool keepColumn = false);
    void MoveLines(int delta, bool extend);
    void InsertText(const std::string& bytes);
    void DeleteSelection();
    void Backspace();
    void DeleteForward();
    void SplitParagraph();
    void ScrollTo(int top);
    void EnsureCaretVisible();
    void UpdateMetrics();
    void UpdateScrollBars();
    void UpdateCaret();
    int VisibleRows() const;
    int VisibleCols() const;
    void PaintClient(QPainter& painter, const QRect& clip);
    TEditorPos HitTest(QPoint pixel) const;

    std::vector<std::string> paras_{std::string()};
    std::vector<TScreenLine> lines_;
    TEditorPos caret_, anchor_;
    int wantedColumn_ = 0;
    int topLine_ = 0, leftCol_ = 0;
    int charWidth_ = 8, rowHeight_ = 16, ascent_ = 12;
    QString fileName_;
    bool isOpen_ = false;
    bool wordWrap_ = true;
    int wrapColumn_ = 80;
    bool wantEnter_ = false;
    bool modified_ = false;
    TOvcFixedFont fixedFont_;
    QWidget* client_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    TOvcSingleCaret* singleCaret_ = nullptr;
};
