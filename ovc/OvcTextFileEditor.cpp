/*
 * Edits Windows-1252 text kept as a list of paragraphs and shown as screen lines, each a slice of
 * one paragraph. An edit changes the paragraphs first, then rebuilds the affected screen lines,
 * and only then moves the caret, because finding the caret's line and column reads those lines.
 * Caret and anchor are paragraph positions; the text between them is the selection, and equal
 * positions mean there is none. Caret movement by key, mouse or search ends in MoveTo, which
 * scrolls the caret into view and repaints. Painting, hit testing and caret placement share one
 * fixed character width, so a column turns into pixels by multiplication.
 */
#include "OvcTextFileEditor.h"

#include "CodePages.h"
#include "OvcCaret.h"
#include "OvcStrings.h"
#include "WholeFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kMargin = 4;

// Each byte gives exactly one QChar, so an index into the result equals the byte index in the
// paragraph.
QString FromCp1252(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes)
        out += QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

// Going through UCS-4 makes a surrogate pair one character, so it yields one byte and not two.
std::string ToCp1252(const QString& text)
{
    std::string out;
    for (char32_t c : text.toUcs4()) {
        std::uint8_t b;
        UnicodeToCp1252(c, b);
        out += static_cast<char>(b);
    }
    return out;
}

// Every byte from 0x80 up counts as part of a word, so accented letters do not break one. The
// unsigned cast comes first because isalnum is undefined for negative values.
bool IsWordChar(char c)
{
    const auto b = static_cast<std::uint8_t>(c);
    return b >= 0x80 || std::isalnum(b) || c == '_';
}

}  // namespace

// The area the text is painted in; the editor does the work, the caret lives in its pixels.
class TEditorClient : public QWidget {
public:
    explicit TEditorClient(TOvcTextFileEditor* editor) : QWidget(editor), editor_(editor)
    {
        // Qt does not clear the background before painting with this attribute; PaintClient has to
        // fill the clip rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::IBeamCursor);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        editor_->PaintClient(painter, e->rect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The editor, not this child widget, handles the keys, so a click has to hand the focus to
        // it.
        editor_->setFocus(Qt::MouseFocusReason);
        editor_->MoveTo(editor_->HitTest(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A drag extends the selection: the anchor stays where the press put it and only the caret
        // follows the mouse.
        if (e->buttons() & Qt::LeftButton)
            editor_->MoveTo(editor_->HitTest(e->position().toPoint()), true);
    }

private:
    TOvcTextFileEditor* editor_;
};

TOvcTextFileEditor::TOvcTextFileEditor(QWidget* parent) : TOvcBase(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // The client, scroll bars and caret must exist before UpdateMetrics and Rewrap below, which
    // use them without a null check.
    client_ = new TEditorClient(this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    singleCaret_ = new TOvcSingleCaret(client_);
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v); });
    // The horizontal position is taken over directly. EnsureCaretVisible blocks this signal when
    // it changes leftCol_ itself.
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int v) {
        leftCol_ = v;
        UpdateCaret();
        client_->update();
    });
    fixedFont_.OnChange = [this] {
        UpdateMetrics();
        client_->update();
    };
    UpdateMetrics();
    Rewrap();
}

TOvcTextFileEditor::~TOvcTextFileEditor() = default;

void TOvcTextFileEditor::CreateWnd()
{
    TOvcBase::CreateWnd();
}

// Closing drops the text, unsaved changes included. When reading fails, the old text and the open
// state stay as they were, and the message is stored only if the caller passed a place for it.
bool TOvcTextFileEditor::SetIsOpen(bool value, QString* error)
{
    if (!value) {
        isOpen_ = false;
        SetText({});
        return true;
    }
    QByteArray bytes;
    QString message;
    if (!ViewReadWholeFile(fileName_, MaxFileSize, bytes, message)) {
        if (error)
            *error = message;
        return false;
    }
    SetText(bytes);
    isOpen_ = true;
    return true;
}

void TOvcTextFileEditor::SetWordWrap(bool value)
{
    if (wordWrap_ == value)
        return;
    wordWrap_ = value;
    Rewrap();
}

// The column is clamped to 1 to 65535 before the comparison, so 0 and 1 count as the same setting
// and do not wrap again.
void TOvcTextFileEditor::SetWrapColumn(int value)
{
    value = std::clamp(value, 1, 65535);
    if (wrapColumn_ == value)
        return;
    wrapColumn_ = value;
    Rewrap();
}

void TOvcTextFileEditor::SetFixedFont(const QFont& font)
{
    fixedFont_.SetFont(font);
}

// Caret, anchor and scroll position go back to the start before Rewrap, which looks up the caret
// in the new lines; old positions could point past the new text. Changed is not emitted here, only
// by the editing methods.
void TOvcTextFileEditor::SetText(const QByteArray& bytes)
{
    paras_ = RecordSplitParagraphs(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    caret_ = anchor_ = {};
    wantedColumn_ = 0;
    topLine_ = leftCol_ = 0;
    modified_ = false;
    Rewrap();
}

QString TOvcTextFileEditor::Paragraph(int index) const
{
    if (index < 0 || index >= ParagraphCount())
        return {};
    return FromCp1252(paras_[static_cast<std::size_t>(index)]);
}

// Lines count from 1 here and in GetPrintableLine, while lines_ and the private helpers count from
// 0. A line out of range gives an empty string.
QString TOvcTextFileEditor::LineText(int line) const
{
    if (line < 1 || line > LineCount())
        return {};
    const TScreenLine& l = lines_[static_cast<std::size_t>(line - 1)];
    return FromCp1252(std::string_view(paras_[static_cast<std::size_t>(l.para)])
                          .substr(static_cast<std::size_t>(l.line.start), static_cast<std::size_t>(l.line.length)));
}

int TOvcTextFileEditor::GetPrintableLine(int line, char* dest, int destLen) const
{
    if (destLen <= 0)
        return 0;
    // The NUL goes in before the line is checked, so a line out of range leaves an empty string in
    // dest. destLen counts the NUL.
    dest[0] = 0;
    if (line < 1 || line > LineCount())
        return 0;
    const TScreenLine& l = lines_[static_cast<std::size_t>(line - 1)];
    const std::string& p = paras_[static_cast<std::size_t>(l.para)];
    return static_cast<int>(
        ExpandTabText(dest, static_cast<std::size_t>(destLen), p.data() + l.line.start, l.line.length, RecordTabSize));
}

// Rebuilds the screen lines of all paragraphs in order, so lines_ stays sorted by paragraph and
// then by start, which the binary search in LineOf relies on. Needed whenever the number of
// paragraphs changes, as each line stores its paragraph's index.
void TOvcTextFileEditor::Rewrap()
{
    lines_.clear();
    for (int i = 0; i < ParagraphCount(); ++i) {
        const std::string& p = paras_[static_cast<std::size_t>(i)];
        if (wordWrap_) {
            for (const TRecordLine& l : RecordWrapParagraph(std::string_view(p), wrapColumn_))
                lines_.push_back({i, l});
        } else {
            const int n = static_cast<int>(p.size());
            // Without word wrap a paragraph is one line from 0, its next equal to its length. An
            // empty paragraph still gets a line, so the caret has somewhere to stand.
            lines_.push_back({i, {0, n, n}});
        }
    }
    UpdateScrollBars();
    EnsureCaretVisible();
    UpdateCaret();
    client_->update();
}

// Replaces just the lines of one paragraph, which lie next to each other in lines_. The other
// lines keep their paragraph indexes, so this is valid only while the paragraph count is
// unchanged. Unlike Rewrap it neither places the caret nor repaints; a caller has to follow it
// with MoveTo.
void TOvcTextFileEditor::RewrapParagraph(int para)
{
    auto first = std::find_if(lines_.begin(), lines_.end(), [para](const TScreenLine& l) { return l.para == para; });
    auto last = std::find_if(first, lines_.end(), [para](const TScreenLine& l) { return l.para != para; });
    const std::string& p = paras_[static_cast<std::size_t>(para)];
    std::vector<TScreenLine> fresh;
    if (wordWrap_) {
        for (const TRecordLine& l : RecordWrapParagraph(std::string_view(p), wrapColumn_))
            fresh.push_back({para, l});
    } else {
        fresh.push_back({para, {0, static_cast<int>(p.size()), static_cast<int>(p.size())}});
    }
    const auto at = lines_.erase(first, last);
    lines_.insert(at, fresh.begin(), fresh.end());
    UpdateScrollBars();
}

// Finds the first line that starts after pos and steps back one. With lines starting at 0 and 10
// in a paragraph, offset 9 belongs to the first and offset 10 to the second, so a wrap point
// counts as the start of the later line.
int TOvcTextFileEditor::LineOf(TEditorPos pos) const
{
    // The last screen line of the paragraph that starts at or before the offset.
    auto it = std::upper_bound(lines_.begin(), lines_.end(), pos, [](const TEditorPos& p, const TScreenLine& l) {
        return p.para < l.para || (p.para == l.para && p.offset < l.line.start);
    });
    if (it == lines_.begin())
        return 0;
    return static_cast<int>(it - lines_.begin()) - 1;
}

int TOvcTextFileEditor::ColumnIn(int line, int offset) const
{
    const TScreenLine& l = lines_[static_cast<std::size_t>(line)];
    const std::string& p = paras_[static_cast<std::size_t>(l.para)];
    // Blanks skipped at a wrap lie past the line's length, so an offset among them is clamped to
    // the line's end. Columns and TAB stops count from the start of the screen line, not of the
    // paragraph.
    const int count = std::clamp(offset - l.line.start, 0, l.line.length);
    return RecordColumnOf(std::string_view(p).substr(static_cast<std::size_t>(l.line.start)), count);
}

// Turns a 0-based line and a screen column into a position, the reverse of ColumnIn. A column
// inside a TAB gives the TAB itself, and one beyond the text gives the line's end. It needs at
// least one line, since the clamp has no valid range otherwise.
TEditorPos TOvcTextFileEditor::PosAt(int line, int column) const
{
    line = std::clamp(line, 0, LineCount() - 1);
    const TScreenLine& l = lines_[static_cast<std::size_t>(line)];
    const std::string_view p =
        std::string_view(paras_[static_cast<std::size_t>(l.para)]).substr(static_cast<std::size_t>(l.line.start));
    int col = 0, i = 0;
    while (i < l.line.length) {
        const int next = p[static_cast<std::size_t>(i)] == kTab ? (col / RecordTabSize + 1) * RecordTabSize : col + 1;
        if (next > column)
            break;
        col = next;
        ++i;
    }
    // The end of a wrapped line that is not its paragraph's last is the start of the next one;
    // stay before it so that the caret keeps to the line it was put on.
    const bool lastOfPara = l.line.next >= static_cast<int>(paras_[static_cast<std::size_t>(l.para)].size());
    // For a line with start 0, length 10 and next 10 in a paragraph of 15, i = 10 becomes 9,
    // because LineOf would put offset 10 on the following line. If a blank was skipped, next is 11
    // and offset 10 still belongs here.
    if (i == l.line.length && !lastOfPara && i > 0 && l.line.next == l.line.start + l.line.length)
        --i;
    return {l.para, l.line.start + i};
}

int TOvcTextFileEditor::CaretLine() const
{
    return LineOf(caret_);
}

int TOvcTextFileEditor::CaretColumn() const
{
    return ColumnIn(CaretLine(), caret_.offset);
}

void TOvcTextFileEditor::SetCaretPosition(TEditorPos pos, bool extend)
{
    MoveTo(pos, extend);
}

// Clamps pos to the text, so callers may pass positions out of range. Without extend the anchor
// follows and the selection ends. The lines must already match the paragraphs when this runs,
// because CaretColumn reads them.
void TOvcTextFileEditor::MoveTo(TEditorPos pos, bool extend, bool keepColumn)
{
    pos.para = std::clamp(pos.para, 0, ParagraphCount() - 1);
    pos.offset = std::clamp(pos.offset, 0, static_cast<int>(paras_[static_cast<std::size_t>(pos.para)].size()));
    caret_ = pos;
    if (!extend)
        anchor_ = pos;
    // Vertical moves keep the wanted column: from column 20 through a line of 5 characters the
    // caret stands at 5, yet returns to 20 on the next long line.
    if (!keepColumn)
        wantedColumn_ = CaretColumn();
    EnsureCaretVisible();
    UpdateCaret();
    client_->update();
}

void TOvcTextFileEditor::MoveLines(int delta, bool extend)
{
    const int line = std::clamp(CaretLine() + delta, 0, LineCount() - 1);
    MoveTo(PosAt(line, wantedColumn_), extend, true);
}

// Lines count from 1, but the columns are 0-based character offsets within the screen line, so a
// TAB counts as one. Start always comes before end, whichever way the selection was made. Without
// a selection the arguments are left untouched.
bool TOvcTextFileEditor::GetSelection(int& startLine, int& startCol, int& endLine, int& endCol) const
{
    if (caret_ == anchor_)
        return false;
    const TEditorPos a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    startLine = LineOf(a) + 1;
    endLine = LineOf(b) + 1;
    startCol = a.offset - lines_[static_cast<std::size_t>(startLine - 1)].line.start;
    endCol = b.offset - lines_[static_cast<std::size_t>(endLine - 1)].line.start;
    return true;
}

QString TOvcTextFileEditor::SelectedText() const
{
    const TEditorPos a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::string out;
    for (int p = a.para; p <= b.para; ++p) {
        const std::string& text = paras_[static_cast<std::size_t>(p)];
        // Only the first and last paragraphs are cut; those between are copied whole. If the
        // selection lies in one paragraph, both limits apply to it.
        const int from = p == a.para ? a.offset : 0;
        const int to = p == b.para ? b.offset : static_cast<int>(text.size());
        out.append(text, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        if (p != b.para)
            out += '\n';
    }
    return FromCp1252(out);
}

void TOvcTextFileEditor::CopyToClipboard() const
{
    // Copying without a selection leaves the clipboard's content alone.
    if (caret_ != anchor_)
        QApplication::clipboard()->setText(SelectedText());
}

// Searches forward without regard to case, one paragraph at a time, so a match cannot span a
// paragraph break. It does not start again at the top; when nothing is found, caret and selection
// stay as they were.
bool TOvcTextFileEditor::Search(const QString& text)
{
    std::string pattern = ToCp1252(text);
    // A longer pattern is refused because BmhMakeSkipTable cuts the length and the table would no
    // longer fit the pattern.
    if (pattern.empty() || pattern.size() > kMaxSearchPattern)
        return false;
    CharUpperBuffA(pattern.data(), pattern.size());
    TBmhSkipTable table;
    BmhMakeSkipTable(pattern.data(), pattern.size(), table);
    // From the end of the selection, so that find next moves past the match it shows.
    const TEditorPos from = std::max(caret_, anchor_);
    for (int p = from.para; p < ParagraphCount(); ++p) {
        const std::string& s = paras_[static_cast<std::size_t>(p)];
        const int start = p == from.para ? from.offset : 0;
        if (start > static_cast<int>(s.size()))
            continue;
        const std::ptrdiff_t hit = BmhSearchUpper(s.data() + start, s.size() - static_cast<std::size_t>(start), table,
                                                  pattern.data(), pattern.size());
        if (hit >= 0) {
            // The first move sets the anchor at the start of the match and the second extends to
            // its end. A 3-character hit at offset 4 selects 4 to 7, and the next search starts at
            // 7.
            MoveTo({p, start + static_cast<int>(hit)}, false);
            MoveTo({p, start + static_cast<int>(hit) + static_cast<int>(pattern.size())}, true);
            return true;
        }
    }
    return false;
}

// Joins the text before the selection with the text after it, and leaves the caret at the join. It
// sets modified_ but does not emit Changed; that is left to the calling methods.
void TOvcTextFileEditor::DeleteSelection()
{
    if (caret_ == anchor_)
        return;
    const TEditorPos a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::string& first = paras_[static_cast<std::size_t>(a.para)];
    // The tail is copied before the erase because both ends may lie in the same paragraph. In
    // abcdef with 2 to 4 selected, the tail is ef, the erase leaves ab, and the result is abef.
    const std::string tail = paras_[static_cast<std::size_t>(b.para)].substr(static_cast<std::size_t>(b.offset));
    first.erase(static_cast<std::size_t>(a.offset));
    first += tail;
    paras_.erase(paras_.begin() + a.para + 1, paras_.begin() + b.para + 1);
    // Both positions are set before the lines are rebuilt, since Rewrap looks up the caret and b
    // may no longer exist.
    caret_ = anchor_ = a;
    modified_ = true;
    if (a.para == b.para)
        RewrapParagraph(a.para);
    else
        Rewrap();
}

void TOvcTextFileEditor::InsertText(const std::string& bytes)
{
    DeleteSelection();
    // The reference is taken only after the selection is gone, because deleting it can move the
    // caret to another paragraph and erase elements of paras_.
    std::string& p = paras_[static_cast<std::size_t>(caret_.para)];
    const std::size_t room =
        static_cast<std::size_t>(RecordMaxParagraph) - std::min(p.size(), static_cast<std::size_t>(RecordMaxParagraph));
    const std::string piece = bytes.substr(0, room);  // a paragraph never grows past its limit
    if (piece.empty())
        return;
    p.insert(static_cast<std::size_t>(caret_.offset), piece);
    modified_ = true;
    RewrapParagraph(caret_.para);
    MoveTo({caret_.para, caret_.offset + static_cast<int>(piece.size())}, false);
    emit Changed();
}

void TOvcTextFileEditor::Backspace()
{
    if (caret_ != anchor_) {
        DeleteSelection();
    } else if (caret_.offset > 0) {
        paras_[static_cast<std::size_t>(caret_.para)].erase(static_cast<std::size_t>(caret_.offset - 1), 1);
        --caret_.offset;
        modified_ = true;
        RewrapParagraph(caret_.para);
    } else if (caret_.para > 0) {
        const int offset = static_cast<int>(paras_[static_cast<std::size_t>(caret_.para - 1)].size());
        MoveTo({caret_.para, 0}, false);
        // Selecting just the break between the two paragraphs lets DeleteSelection do the join.
        // With ab and cd, the anchor {0, 2} and caret {1, 0} give abcd with the caret at offset 2.
        anchor_ = {caret_.para - 1, offset};
        DeleteSelection();
    } else {
        return;
    }
    MoveTo(caret_, false);
    emit Changed();
}

void TOvcTextFileEditor::DeleteForward()
{
    if (caret_ == anchor_) {
        const std::string& p = paras_[static_cast<std::size_t>(caret_.para)];
        // With nothing selected, the anchor moves past the next character, or past the paragraph
        // break at the end, and DeleteSelection removes that range. At the end of the text nothing
        // happens and Changed is not emitted.
        if (caret_.offset < static_cast<int>(p.size()))
            anchor_ = {caret_.para, caret_.offset + 1};
        else if (caret_.para + 1 < ParagraphCount())
            anchor_ = {caret_.para + 1, 0};
        else
            return;
    }
    DeleteSelection();
    MoveTo(caret_, false);
    emit Changed();
}

void TOvcTextFileEditor::SplitParagraph()
{
    DeleteSelection();
    std::string& p = paras_[static_cast<std::size_t>(caret_.para)];
    std::string tail = p.substr(static_cast<std::size_t>(caret_.offset));
    p.erase(static_cast<std::size_t>(caret_.offset));
    // The insert may reallocate paras_, so the reference p must not be used after this.
    paras_.insert(paras_.begin() + caret_.para + 1, std::move(tail));
    modified_ = true;
    // The paragraph count has changed, so all lines are rebuilt, and that before MoveTo looks up
    // the new paragraph.
    Rewrap();
    MoveTo({caret_.para + 1, 0}, false);
    emit Changed();
}

// Runs a command and returns whether it is one handled here. A move that is blocked at either end
// of the text still returns true, so its key does not go on to the base class.
bool TOvcTextFileEditor::ProcessCommand(TOvcCommand command)
{
    const int rows = std::max(1, VisibleRows());
    const auto& para = [this](int i) -> const std::string& { return paras_[static_cast<std::size_t>(i)]; };
    auto left = [&](bool extend) {
        if (caret_.offset > 0)
            MoveTo({caret_.para, caret_.offset - 1}, extend);
        else if (caret_.para > 0)
            MoveTo({caret_.para - 1, static_cast<int>(para(caret_.para - 1).size())}, extend);
        else
            MoveTo(caret_, extend);
    };
    auto right = [&](bool extend) {
        if (caret_.offset < static_cast<int>(para(caret_.para).size()))
            MoveTo({caret_.para, caret_.offset + 1}, extend);
        else if (caret_.para + 1 < ParagraphCount())
            MoveTo({caret_.para + 1, 0}, extend);
        else
            MoveTo(caret_, extend);
    };
    // Home and End work on the screen line, not on the paragraph.
    auto home = [&](bool extend) {
        MoveTo({caret_.para, lines_[static_cast<std::size_t>(CaretLine())].line.start}, extend);
    };
    // No column exceeds this limit, so PosAt runs to the end of the line and applies its rule for
    // wrapped lines.
    auto end = [&](bool extend) { MoveTo(PosAt(CaretLine(), 0x7FFFFFFF), extend); };
    // Skips back over separators and then over the word before them: in "foo  bar", offset 5 goes
    // to 3 and then to 0. It stays within the paragraph, except that from offset 0 it steps to the
    // end of the previous one.
    auto wordLeft = [&](bool extend) {
        TEditorPos p = caret_;
        const std::string& s = para(p.para);
        if (p.offset == 0) {
            left(extend);
            return;
        }
        int i = p.offset;
        while (i > 0 && !IsWordChar(s[static_cast<std::size_t>(i - 1)]))
            --i;
        while (i > 0 && IsWordChar(s[static_cast<std::size_t>(i - 1)]))
            --i;
        MoveTo({p.para, i}, extend);
    };
    // Skips the rest of the word and then the separators, so offset 0 of "foo  bar" goes to 5, the
    // start of the next word.
    auto wordRight = [&](bool extend) {
        const std::string& s = para(caret_.para);
        const int n = static_cast<int>(s.size());
        if (caret_.offset >= n) {
            right(extend);
            return;
        }
        int i = caret_.offset;
        while (i < n && IsWordChar(s[static_cast<std::size_t>(i)]))
            ++i;
        while (i < n && !IsWordChar(s[static_cast<std::size_t>(i)]))
            ++i;
        MoveTo({caret_.para, i}, extend);
    };
    const TEditorPos docEnd{ParagraphCount() - 1, static_cast<int>(paras_.back().size())};
    switch (command) {
    case ccLeft: left(false); return true;
    case ccExtendLeft: left(true); return true;
    case ccRight: right(false); return true;
    case ccExtendRight: right(true); return true;
    case ccUp: MoveLines(-1, false); return true;
    case ccExtendUp: MoveLines(-1, true); return true;
    case ccDown: MoveLines(1, false); return true;
    case ccExtendDown: MoveLines(1, true); return true;
    case ccHome: home(false); return true;
    case ccExtendHome: home(true); return true;
    case ccEnd: end(false); return true;
    case ccExtendEnd: end(true); return true;
    case ccNextPage:
        // View and caret move by the same number of rows, so the caret keeps its row on the
        // screen. Near the end the view stops at its last position while the caret can go on to
        // the last line.
        ScrollTo(topLine_ + rows);
        MoveLines(rows, false);
        return true;
    case ccExtendPgDn:
        ScrollTo(topLine_ + rows);
        MoveLines(rows, true);
        return true;
    case ccPrevPage:
        ScrollTo(topLine_ - rows);
        MoveLines(-rows, false);
        return true;
    case ccExtendPgUp:
        ScrollTo(topLine_ - rows);
        MoveLines(-rows, true);
        return true;
    case ccFirstPage: MoveTo({0, 0}, false); return true;
    case ccExtFirstPage: MoveTo({0, 0}, true); return true;
    case ccLastPage: MoveTo(docEnd, false); return true;
    case ccExtLastPage: MoveTo(docEnd, true); return true;
    case ccTopOfPage: MoveTo(PosAt(topLine_, wantedColumn_), false, true); return true;
    case ccExtTopOfPage: MoveTo(PosAt(topLine_, wantedColumn_), true, true); return true;
    case ccBotOfPage: MoveTo(PosAt(topLine_ + rows - 1, wantedColumn_), false, true); return true;
    case ccExtBotOfPage: MoveTo(PosAt(topLine_ + rows - 1, wantedColumn_), true, true); return true;
    case ccWordLeft: wordLeft(false); return true;
    case ccExtWordLeft: wordLeft(true); return true;
    case ccWordRight: wordRight(false); return true;
    case ccExtWordRight: wordRight(true); return true;
    // Scrolling leaves the caret where it is, even out of view; the next MoveTo brings it back.
    case ccScrollUp: ScrollTo(topLine_ - 1); return true;
    case ccScrollDown: ScrollTo(topLine_ + 1); return true;
    case ccCopy: CopyToClipboard(); return true;
    default: return false;
    }
}

bool TOvcTextFileEditor::event(QEvent* e)
{
    // The controller's keys come before the window's shortcuts, as in the file viewer.
    if (e->type() == QEvent::ShortcutOverride && HandleAllocated() && Controller()) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (Controller()->EntryCommands.Translate(*key) != ccNone) {
            // Accepting a ShortcutOverride makes Qt send the key as an ordinary key press, which
            // then reaches keyPressEvent.
            e->accept();
            return true;
        }
    }
    return TOvcBase::event(e);
}

void TOvcTextFileEditor::keyPressEvent(QKeyEvent* e)
{
    if (HandleAllocated() && Controller()) {
        const TOvcCommand command = Controller()->EntryCommands.Translate(*e);
        // This stays false for a command ProcessCommand does not know, so the key can still act as
        // an editing key below.
        bool handled = false;
        if (command != ccNone && command < ccUserFirst)
            RunGuarded([&] { handled = ProcessCommand(command); });
        if (handled) {
            e->accept();
            return;
        }
    }
    switch (e->key()) {
    case Qt::Key_Backspace: Backspace(); return;
    case Qt::Key_Delete: DeleteForward(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (wantEnter_) {
            SplitParagraph();
            return;
        }
        break;  // the form's default button takes it
    case Qt::Key_Tab:
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            InsertText(std::string(1, kTab));
            return;
        }
        break;
    default: {
        const QString text = e->text();
        // Keys such as Escape carry a control character as their text; isPrint rejects it and the
        // key goes to the base class.
        if (!text.isEmpty() && text[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            InsertText(ToCp1252(text));
            return;
        }
        break;
    }
    }
    TOvcBase::keyPressEvent(e);
}

void TOvcTextFileEditor::wheelEvent(QWheelEvent* e)
{
    const int steps = e->angleDelta().y() / 40;  // three lines per notch
    // A positive angle means the wheel turned away from the user, which moves the view towards the
    // start.
    ScrollTo(topLine_ - steps);
    e->accept();
}

void TOvcTextFileEditor::focusInEvent(QFocusEvent* e)
{
    singleCaret_->SetLinked(true);
    UpdateCaret();
    TOvcBase::focusInEvent(e);
}

void TOvcTextFileEditor::focusOutEvent(QFocusEvent* e)
{
    singleCaret_->SetLinked(false);
    TOvcBase::focusOutEvent(e);
}

void TOvcTextFileEditor::resizeEvent(QResizeEvent* e)
{
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The client is resized before UpdateScrollBars, which works out the visible rows and columns
    // from its size. The limits at 0 keep sizes from going negative in a window smaller than a
    // scroll bar.
    client_->setGeometry(0, 0, std::max(0, width() - sb), std::max(0, height() - sb));
    vertical_->setGeometry(width() - sb, 0, sb, std::max(0, height() - sb));
    horizontal_->setGeometry(0, height() - sb, std::max(0, width() - sb), sb);
    UpdateScrollBars();
    TOvcBase::resizeEvent(e);
}

void TOvcTextFileEditor::UpdateMetrics()
{
    const QFontMetrics m(fixedFont_.Font());
    // The width of one letter stands for all columns, which holds for a fixed-pitch font. Width
    // and row height are at least 1 because other methods divide by them.
    charWidth_ = std::max(1, m.horizontalAdvance(QLatin1Char('M')));
    rowHeight_ = std::max(1, m.height());
    ascent_ = m.ascent();
    singleCaret_->SetHeight(rowHeight_);
    singleCaret_->SetWidthBasis(charWidth_);
    UpdateScrollBars();
    UpdateCaret();
}

// Counts whole rows only, and at least one, so that paging always moves even in a tiny window.
int TOvcTextFileEditor::VisibleRows() const
{
    return std::max(1, client_->height() / rowHeight_);
}

int TOvcTextFileEditor::VisibleCols() const
{
    return std::max(1, (client_->width() - kMargin) / charWidth_);
}

void TOvcTextFileEditor::UpdateScrollBars()
{
    // Changing the range can make a scroll bar clamp its value and emit valueChanged, which would
    // change the scroll position from within this update.
    const QSignalBlocker blockV(vertical_), blockH(horizontal_);
    vertical_->setRange(0, std::max(0, LineCount() - VisibleRows()));
    vertical_->setPageStep(VisibleRows());
    vertical_->setValue(topLine_);
    // With word wrap no line is wider than the wrap column plus one TAB's expansion.
    const int widest = wordWrap_ ? wrapColumn_ + RecordTabSize : 32767 * RecordTabSize;
    horizontal_->setRange(0, std::max(0, widest - VisibleCols()));
    horizontal_->setPageStep(VisibleCols());
    horizontal_->setValue(leftCol_);
}

// Limits the top line so that the last page stays full, then updates the bar with its signal
// blocked, so that the call does not come back through valueChanged.
void TOvcTextFileEditor::ScrollTo(int top)
{
    top = std::clamp(top, 0, std::max(0, LineCount() - VisibleRows()));
    if (top == topLine_)
        return;
    topLine_ = top;
    {
        const QSignalBlocker block(vertical_);
        vertical_->setValue(topLine_);
    }
    UpdateCaret();
    client_->update();
}

void TOvcTextFileEditor::EnsureCaretVisible()
{
    if (lines_.empty())
        return;
    const int line = CaretLine(), rows = VisibleRows();
    if (line < topLine_)
        ScrollTo(line);
    else if (line >= topLine_ + rows)
        ScrollTo(line - rows + 1);
    const int col = CaretColumn(), cols = VisibleCols();
    int left = leftCol_;
    if (col < left)
        left = col;
    else if (col >= left + cols)
        left = col - cols + 1;
    if (left != leftCol_) {
        leftCol_ = left;
        const QSignalBlocker block(horizontal_);
        horizontal_->setValue(leftCol_);
        client_->update();
    }
}

void TOvcTextFileEditor::UpdateCaret()
{
    if (lines_.empty())
        return;
    const int line = CaretLine();
    // The extra row is the partly visible one at the bottom, which VisibleRows does not count.
    // Outside these rows the caret is placed far beyond the client area instead of being hidden.
    if (line < topLine_ || line >= topLine_ + VisibleRows() + 1)
        singleCaret_->SetPos(QPoint(32767, 32767));
    else
        singleCaret_->SetPos(QPoint(kMargin + (CaretColumn() - leftCol_) * charWidth_, (line - topLine_) * rowHeight_));
}

TEditorPos TOvcTextFileEditor::HitTest(QPoint pixel) const
{
    const int line = topLine_ + std::max(0, pixel.y()) / rowHeight_;
    // Half a character is added so that a click goes to the nearer gap between characters. With
    // width 10 and margin 4, x = 18 gives 19 / 10 = 1 and x = 19 gives 20 / 10 = 2.
    const int column = leftCol_ + std::max(0, pixel.x() - kMargin + charWidth_ / 2) / charWidth_;
    return PosAt(line, column);
}

void TOvcTextFileEditor::PaintClient(QPainter& painter, const QRect& clip)
{
    const QPalette& pal = palette();
    painter.fillRect(clip, pal.color(QPalette::Base));
    painter.setFont(fixedFont_.Font());
    const TEditorPos selA = std::min(caret_, anchor_), selB = std::max(caret_, anchor_);
    const bool hasSelection = selA != selB;
    const int first = topLine_ + clip.top() / rowHeight_;
    const int last = std::min(LineCount() - 1, topLine_ + clip.bottom() / rowHeight_);
    std::vector<char> buffer;
    for (int line = first; line <= last; ++line) {
        const TScreenLine& l = lines_[static_cast<std::size_t>(line)];
        const std::string& p = paras_[static_cast<std::size_t>(l.para)];
        // The worst case is a line of TABs that each fill a whole tab width; the extra byte is for
        // the NUL, so nothing is cut.
        buffer.resize(static_cast<std::size_t>(l.line.length) * RecordTabSize + 1);
        const std::size_t n =
            ExpandTabText(buffer.data(), buffer.size(), p.data() + l.line.start, l.line.length, RecordTabSize);
        const QString shown = FromCp1252(std::string_view(buffer.data(), n));
        const int y = (line - topLine_) * rowHeight_;
        const int x = kMargin - leftCol_ * charWidth_;
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(x, y + ascent_, shown);
        if (!hasSelection)
            continue;
        const TEditorPos lineStart{l.para, l.line.start}, lineEnd{l.para, l.line.next};
        // A line that the selection ends before or starts after has no highlight.
        if (selB <= lineStart || selA >= lineEnd)
            continue;
        const int fromCol = ColumnIn(line, std::max(selA, lineStart).offset);
        int toCol = ColumnIn(line, std::min(selB, lineEnd).offset);
        // For a paragraph hello selected into the next one, the columns run from 0 to 5 and the
        // band becomes 6 wide.
        if (selB > lineEnd || (selB.para > l.para))
            toCol += 1;  // the line break (or the skipped blanks) is part of the selection
        const QRect band(x + fromCol * charWidth_, y, std::max(0, toCol - fromCol) * charWidth_, rowHeight_);
        painter.fillRect(band, pal.color(QPalette::Highlight));
        painter.save();
        painter.setClipRect(band);
        painter.setPen(pal.color(QPalette::HighlightedText));
        // The whole line is drawn again in the highlight colour from the same x, with the clip
        // limiting it to the band, so the selected letters fall exactly on the ones below.
        painter.drawText(x, y + ascent_, shown);
        painter.restore();
    }
    // The caret comes last, because the text and highlight of the lines would otherwise paint over
    // it.
    singleCaret_->Paint(painter);
}
