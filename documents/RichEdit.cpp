#include "RichEdit.h"

#include "CodePages.h"
#include "RtfReader.h"
#include "RtfTextDocument.h"
#include "TextViewLayout.h"
#include "WholeFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// Bytes a load decodes and puts in at a time; each piece takes a few tens of milliseconds. The
// first piece is smaller: the view shows it at once, and the rest comes in below it. Pieces after
// the second are larger: each turn of the event loop between pieces (a repaint of the view that
// follows the end, the status bar) costs a few milliseconds, and a user who jumped to the end
// waits for the last piece.
constexpr qsizetype kLoadPieceBytes = qsizetype{1} << 20;
constexpr qsizetype kLaterPieceBytes = qsizetype{2} << 20;
// RTF is read and built a piece at a time the same way: the reader takes about 20 ms a MiB, the
// building of the text a few hundred nanoseconds a character.
constexpr std::size_t kRtfReadPieceBytes = std::size_t{1} << 19;
constexpr std::size_t kRtfBuildPieceChars = std::size_t{1} << 15;
// The start of a long RTF shown while the rest is built: a few screens.
constexpr std::size_t kRtfPreviewChars = std::size_t{1} << 15;
constexpr qsizetype kFirstPieceBytes = qsizetype{64} << 10;
// A loaded paragraph ends after this many lines or characters, whichever comes first: few enough
// that an edit or a click lays out little again.
constexpr int kLinesPerParagraph = 64;
constexpr int kParagraphChars = 16384;
// A line longer than this is cut into paragraphs of this length: the layout of a paragraph with
// no place to break it takes time growing with the square of its length. The paragraphs after a
// cut have the user state kContinuesLine, so that the cut counts as no line break. A user state,
// unlike a format, stays with its paragraph: one split off by a typed break starts a line.
constexpr int kLongLineChars = 16384;
constexpr int kContinuesLine = 1;

bool IsLineBreak(QChar c)
{
    // The document also turns its frame marks into paragraph ends.
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// A character that ends a line of a plain text: CR, LF or one of the above.
bool IsLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x0E ? u == u'\r' || u == u'\n' : u >= 0x2028 && IsLineBreak(c);
}

// A plain-text file's bytes decoded a piece at a time, as DecodePlainText decodes them at once.
// Every line break (CR LF, lone CR, LF, and the Unicode line and paragraph separators) is written
// as one mark; the mark is a paragraph end when breakParagraphs is on, else a line separator
// inside the paragraph with a paragraph end only every so often. The positions just past each
// mark are the line starts; a line too long for one paragraph gets paragraph ends inside it too,
// whose following positions are the paragraphs that continue a line.
class TPlainTextPieces {
public:
    TPlainTextPieces(const QByteArray& bytes, bool breakParagraphs)
        : bytes_(bytes), breakParagraphs_(breakParagraphs),
          utf8_(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom)
    {
        // The file may end inside a character (it was cut, or is still being written): that part
        // is left out rather than turning the whole file into Windows-1252.
        const std::string_view raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const std::size_t whole = Utf8WholeLength(raw);
        isUtf8_ = whole != std::string_view::npos;
        end_ = isUtf8_ ? static_cast<qsizetype>(whole) : bytes.size();
        // Only the first byte-order mark is dropped; the decoder must not drop a second one.
        constexpr std::string_view kBom = "\xEF\xBB\xBF";
        offset_ = isUtf8_ && raw.starts_with(kBom) ? static_cast<qsizetype>(kBom.size()) : 0;
    }

    bool AtEnd() const { return offset_ >= end_; }
    // Characters written so far: the positions Next gives count from the start of the text.
    qsizetype Written() const { return written_; }

    // The next piece, from about maxBytes bytes; lineStarts gets the starts of the lines begun in
    // it, counted from the start of the text.
    QString Next(qsizetype maxBytes, std::vector<int>& lineStarts, std::vector<int>& continuations)
    {
        const qsizetype count = std::min(maxBytes, end_ - offset_);
        const QByteArrayView bytes(bytes_.constData() + offset_, count);
        offset_ += count;
        QString decoded;
        if (isUtf8_) {
            decoded = utf8_.decode(bytes);
        } else {
            decoded.resize(count);
            QChar* out = decoded.data();
            for (char c : bytes)
                *out++ = QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
        }
        // On top of the decoded characters comes at most one cut a kLongLineChars characters.
        QString piece(decoded.size() + decoded.size() / kLongLineChars + 1, Qt::Uninitialized);
        QChar* const begin = piece.data();
        QChar* out = begin;
        const auto at = [&] { return static_cast<int>(written_ + (out - begin)); };
        const QChar* next = decoded.constData();
        const QChar* const end = next + decoded.size();
        while (next < end) {
            // A run of characters that break no line goes in at once while its line stays short
            // of a cut; most of a text is such runs.
            const QChar* const run = next;
            while (next < end && !IsLineEnd(*next))
                ++next;
            const qsizetype length = next - run;
            if (length > 0) {
                afterCr_ = false;
                if (breakParagraphs_ || lineChars_ + length <= kLongLineChars) {
                    std::copy(run, next, out);
                    out += length;
                    lineChars_ += static_cast<int>(length);
                    paragraphChars_ += static_cast<int>(length);
                } else {
                    for (const QChar* c = run; c < next; ++c) {
                        if (++lineChars_ > kLongLineChars && !c->isLowSurrogate()) {
                            lineChars_ = 1;
                            paragraphLines_ = paragraphChars_ = 0;
                            *out++ = u'\n';
                            continuations.push_back(at());
                        }
                        *out++ = *c;
                        ++paragraphChars_;
                    }
                }
            }
            if (next == end)
                break;
            const QChar c = *next++;
            const bool lfOfCrLf = afterCr_ && c == u'\n';
            afterCr_ = c == u'\r';
            if (lfOfCrLf)
                continue;
            lineChars_ = 0;
            // A paragraph is ended only between lines, so its lines stay whole.
            const bool endParagraph =
                breakParagraphs_ || ++paragraphLines_ >= kLinesPerParagraph || paragraphChars_ >= kParagraphChars;
            if (endParagraph)
                paragraphLines_ = paragraphChars_ = 0;
            else
                ++paragraphChars_;
            *out++ = endParagraph ? QChar(u'\n') : QChar(QChar::LineSeparator);
            lineStarts.push_back(at());
        }
        piece.truncate(out - begin);
        written_ += piece.size();
        return piece;
    }

private:
    const QByteArray& bytes_;
    const bool breakParagraphs_;
    QStringDecoder utf8_;
    bool isUtf8_ = false;
    qsizetype offset_ = 0;
    qsizetype end_ = 0;
    qsizetype written_ = 0;
    bool afterCr_ = false;
    int paragraphLines_ = 0;
    int paragraphChars_ = 0;
    int lineChars_ = 0;
};

QString TooLargeMessage(const QString& fileName)
{
    return QStringLiteral("Cannot open file \"%1\". The file is too large for this view; open it in Hex View or View "
                          "by Break Character, which page through large files.")
        .arg(fileName);
}

// The busy cursor while a file loads in pieces: the window answers meanwhile, but its text is
// not in yet.
class TBusyWhileLoading {
public:
    TBusyWhileLoading() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyWhileLoading() { QGuiApplication::restoreOverrideCursor(); }
    TBusyWhileLoading(const TBusyWhileLoading&) = delete;
    TBusyWhileLoading& operator=(const TBusyWhileLoading&) = delete;
};

}  // namespace

// A plain-text load under way: what is still to come and where it goes.
struct TRichEdit::TLoading {
    TPlainTextPieces pieces;
    QTextCursor end;
    int appended = 0;  // pieces put in after the first
};

QString DecodePlainText(const QByteArray& bytes)
{
    TPlainTextPieces pieces(bytes, true);
    std::vector<int> lineStarts, continuations;
    QString text;
    while (!pieces.AtEnd())
        text += pieces.Next(kLoadPieceBytes, lineStarts, continuations);
    return text;
}

TRichEdit::~TRichEdit() = default;

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptRichText(true);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TRichEdit::CheckSelection);
    connect(this, &QTextEdit::selectionChanged, this, &TRichEdit::CheckSelection);
    setLineWrapColumnOrWidth(RtfMinLayoutWidth);
    KeepMinimumWrapWidth();
    document()->setDocumentLayout(new TTextViewLayout(document()));
}

void TRichEdit::KeepMinimumWrapWidth()
{
    setLineWrapMode(viewport()->width() < RtfMinLayoutWidth ? FixedPixelWidth : WidgetWidth);
}

void TRichEdit::resizeEvent(QResizeEvent* event)
{
    KeepMinimumWrapWidth();
    QTextEdit::resizeEvent(event);
    TellLayoutViewHeight();
}

void TRichEdit::SetViewFont(const QString& name, int pointSize)
{
    QFont f = font();
    f.setFamily(name);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    setFont(f);
    document()->setDefaultFont(f);
}

bool TRichEdit::LoadFromFile(const QString& fileName, QString* error)
{
    QByteArray bytes;
    QString message;
    const bool tooLarge = QFileInfo(fileName).size() > MaxFileSize;
    if (tooLarge || !ViewReadWholeFile(fileName, MaxFileSize, bytes, message)) {
        if (error)
            *error = tooLarge ? TooLargeMessage(fileName) : message;
        return false;
    }
    switch (LoadBytes(bytes)) {
    case TLoadEnd::Shown: break;
    case TLoadEnd::Hidden: pendingFile_ = fileName; return false;
    case TLoadEnd::Superseded:
    case TLoadEnd::Deleted: return false;  // members may be gone: touch none
    }
    fileName_ = fileName;
    pendingFile_.clear();
    return true;
}

void TRichEdit::LoadFromBytes(const QByteArray& bytes)
{
    LoadBytes(bytes);
}

std::unique_ptr<QTextDocument> TRichEdit::NewDocument() const
{
    // The text is built in a document of its own with the view's settings; its layout lays out
    // only what is shown, so that a document of any length shows at once.
    const QTextDocument& old = *document();
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentLayout(new TTextViewLayout(doc.get()));
    doc->setDefaultFont(old.defaultFont());
    doc->setDefaultTextOption(old.defaultTextOption());
    doc->setDocumentMargin(old.documentMargin());
    doc->setDefaultStyleSheet(old.defaultStyleSheet());
    doc->setUseDesignMetrics(old.useDesignMetrics());
    doc->setIndentWidth(old.indentWidth());
    // Undo would keep a second copy of everything put in.
    doc->setUndoRedoEnabled(false);
    return doc;
}

TRichEdit::TLoadEnd TRichEdit::LoadBytes(const QByteArray& bytes)
{
    const QPointer<TRichEdit> self(this);
    const std::uint64_t load = ++loadCount_;
    // A load still under way (its LoadBytes further down the stack) is given up for this one.
    loading_ = nullptr;
    // A control not shown yet counts as hidden away only once something hides it on purpose.
    const auto hiddenOnPurpose = [this] { return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide); };
    const bool wasHidden = hiddenOnPurpose();
    const bool wasVisible = isVisible();
    const QPointer<QWidget> frame(window());
    const bool frameWasVisible = frame->isVisible();
    const bool undo = document()->isUndoRedoEnabled();
    std::unique_ptr<QTextDocument> doc = NewDocument();
    QTextDocument& built = *doc;
    const auto finish = [&built, undo] {
        built.setUndoRedoEnabled(undo);
        built.setModified(false);
    };

    // What was shown before the load's first screen is kept until the load ends, to be shown
    // again should the load be given up because the view was hidden.
    struct {
        QPointer<QTextDocument> doc;
        std::vector<int> lineStarts;
        bool indexed = false, cutsLines = false;
    } before;
    const auto showFirst = [&](QTextDocument* first, std::vector<int> lineStarts, bool indexed, bool cutsLines) {
        before.lineStarts = std::move(lineStarts_);
        before.indexed = lineIndexed_;
        before.cutsLines = cutsLines_;
        cutsLines_ = cutsLines;
        before.doc = InstallDocument(first, std::move(lineStarts), indexed);
    };
    const auto showBefore = [&] {
        QTextDocument* const shown = before.doc ? before.doc.data() : NewDocument().release();
        const QPointer<QTextDocument> partial = InstallDocument(shown, std::move(before.lineStarts), before.indexed);
        cutsLines_ = before.cutsLines;
        DropDocument(partial);
    };
    // Runs the event loop between two pieces; how the load ends when it must end there (the text
    // shown before is then back when the view was hidden, and gone otherwise).
    std::optional<TBusyWhileLoading> busy;
    const auto betweenPieces = [&]() -> std::optional<TLoadEnd> {
        if (!busy)
            busy.emplace();
        QCoreApplication::processEvents();
        if (!self)
            return TLoadEnd::Deleted;
        if (loadCount_ != load) {
            EndPreview();
            DropDocument(before.doc);
            return TLoadEnd::Superseded;
        }
        if ((!wasHidden && hiddenOnPurpose()) || (wasVisible && !isVisible()) || !frame ||
            (frameWasVisible && !frame->isVisible())) {
            loading_ = nullptr;
            EndPreview();
            showBefore();
            return TLoadEnd::Hidden;
        }
        return std::nullopt;
    };

    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size()));
    if (!plainTextMode_ && SniffRtf(data)) {
        // An RTF is read and built a piece at a time, the event loop running between pieces.
        // While the rest is built, the view shows the start of it, built apart and read-only (an
        // edit there would be lost); the whole text then takes its place at the same caret and
        // scroll position. A damaged file shows what could be read. The reader keeps at most a
        // piece ahead of what is built.
        TRtfDocument rtfDoc;
        TRtfReader reader(data, rtfDoc, RtfDecodeCodePageByte);
        TRtfTextDocumentBuilder builder(rtfDoc, built);
        bool read = false, caughtUp = true, previewing = false;
        for (;;) {
            if (caughtUp && !read)
                read = reader.Read(kRtfReadPieceBytes);
            caughtUp = builder.Build(reader.FinishedParagraphs(), kRtfBuildPieceChars);
            // Estimated a piece at a time, the whole text costs only its last piece when its
            // layout is turned on.
            if (auto* layout = qobject_cast<TTextViewLayout*>(built.documentLayout()))
                layout->EstimateChangedSoFar();
            if (read && caughtUp)
                break;
            if (!previewing) {
                std::unique_ptr<QTextDocument> preview = NewDocument();
                TRtfTextDocumentBuilder previewBuilder(rtfDoc, *preview);
                previewBuilder.Build(reader.FinishedParagraphs(), kRtfPreviewChars);
                previewBuilder.Stop();
                showFirst(preview.release(), {}, false, false);
                BeginPreview();
                previewing = true;
                emit FirstScreenReady();
                if (!self)
                    return TLoadEnd::Deleted;
            }
            if (const std::optional<TLoadEnd> given = betweenPieces())
                return *given;
        }
        builder.Finish();
        finish();
        if (!previewing) {
            showFirst(doc.release(), {}, false, false);
            DropDocument(before.doc);
            return TLoadEnd::Shown;
        }
        // Where the user is in the preview, the same in the whole text.
        const QTextCursor caret = textCursor();
        const int anchor = caret.anchor(), position = caret.position();
        const int scroll = verticalScrollBar()->value();
        DropDocument(InstallDocument(doc.release(), {}, false));
        const int last = document()->characterCount() - 1;
        QTextCursor cursor(document());
        cursor.setPosition(std::min(anchor, last));
        cursor.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        verticalScrollBar()->setValue(scroll);
        EndPreview();
        DropDocument(before.doc);
        return TLoadEnd::Shown;
    }

    // A plain text is shown from its first piece on, and the rest goes in at its end, the event
    // loop running between pieces.
    TLoading loading{TPlainTextPieces(bytes, false), QTextCursor(&built), 0};
    std::vector<int> starts{0}, continuations;
    loading.end.insertText(loading.pieces.Next(kFirstPieceBytes, starts, continuations));
    MarkContinuations(built, continuations, 0);
    showFirst(doc.release(), std::move(starts), true, !continuations.empty());
    if (loading.pieces.AtEnd()) {
        finish();
        DropDocument(before.doc);
        return TLoadEnd::Shown;
    }

    loading_ = &loading;
    emit FirstScreenReady();
    if (!self)
        return TLoadEnd::Deleted;
    while (!loading.pieces.AtEnd()) {
        if (const std::optional<TLoadEnd> given = betweenPieces())
            return *given;
        AppendPiece(loading);
    }
    loading_ = nullptr;
    finish();
    DropDocument(before.doc);
    return TLoadEnd::Shown;
}

void TRichEdit::BeginPreview()
{
    if (!readOnlyBeforePreview_)
        readOnlyBeforePreview_ = isReadOnly();
    setReadOnly(true);
}

void TRichEdit::EndPreview()
{
    if (readOnlyBeforePreview_)
        setReadOnly(*readOnlyBeforePreview_);
    readOnlyBeforePreview_.reset();
}

void TRichEdit::AppendPiece(TLoading& loading)
{
    // A caret left at the end (Ctrl+End) stays at the end as the text grows, in view.
    const QTextCursor caret = textCursor();
    const bool following = caret.atEnd() && !caret.hasSelection();
    std::vector<int> starts, continuations;
    const qsizetype written = loading.pieces.Written();
    const qsizetype pieceBytes = loading.appended++ == 0 ? kLoadPieceBytes : kLaterPieceBytes;
    const QString piece = loading.pieces.Next(pieceBytes, starts, continuations);
    QTextCursor& end = loading.end;
    end.movePosition(QTextCursor::End);
    // The user may have edited the text meanwhile: the piece's positions count from its own start.
    const int delta = end.position() - static_cast<int>(written);
    appending_ = true;
    end.insertText(piece);
    appending_ = false;
    MarkContinuations(*end.document(), continuations, delta);
    cutsLines_ = cutsLines_ || !continuations.empty();
    for (const int start : starts)
        lineStarts_.push_back(start + delta);
    if (following) {
        QTextCursor atEnd = textCursor();
        atEnd.movePosition(QTextCursor::End);
        setTextCursor(atEnd);
        ensureCursorVisible();
    }
}

bool TRichEdit::IsLoading() const
{
    return loading_ && !loading_->pieces.AtEnd();
}

void TRichEdit::CompleteLoad()
{
    while (loading_ && !loading_->pieces.AtEnd())
        AppendPiece(*loading_);
}

void TRichEdit::MarkContinuations(QTextDocument& doc, const std::vector<int>& continuations, int delta)
{
    for (const int start : continuations)
        doc.findBlock(start + delta).setUserState(kContinuesLine);
}

QPointer<QTextDocument> TRichEdit::InstallDocument(QTextDocument* doc, std::vector<int> lineStarts, bool indexed)
{
    QTextDocument* const old = document();
    disconnect(old, &QTextDocument::contentsChange, this, &TRichEdit::IndexContentsChange);
    lineStarts_ = std::move(lineStarts);
    lineIndexed_ = indexed;
    // A document that is the editor's child is deleted when the editor takes another.
    doc->setParent(this);
    const QPointer<QTextDocument> previous(old);
    KeepMinimumWrapWidth();
    setDocument(doc);
    connect(doc, &QTextDocument::contentsChange, this, &TRichEdit::IndexContentsChange);
    TellLayoutViewHeight();
    // A cursor at the start lays out only the first screen.
    setTextCursor(QTextCursor(doc));
    CheckSelection();
    return previous;
}

void TRichEdit::DropDocument(QTextDocument* doc)
{
    if (doc && doc != document() && doc->parent() == this)
        delete doc;
}

void TRichEdit::TellLayoutViewHeight()
{
    if (auto* layout = qobject_cast<TTextViewLayout*>(document()->documentLayout()))
        layout->SetViewHeight(viewport()->height());
}

void TRichEdit::IndexContentsChange(int position, int removed, int added)
{
    // A load's own pieces bring their line starts with them.
    if (!lineIndexed_ || appending_)
        return;
    // A line start lies just past its break: the starts of removed breaks go, later ones move.
    const auto first = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    const auto last = std::upper_bound(first, lineStarts_.end(), position + removed);
    const auto at = lineStarts_.erase(first, last);
    for (auto it = at; it != lineStarts_.end(); ++it)
        *it += added - removed;
    const int end = std::min(position + added, GetTextLen());
    if (end <= position)
        return;
    QTextCursor c(document());
    c.setPosition(std::min(position, end));
    c.setPosition(end, QTextCursor::KeepAnchor);
    const QString text = c.selectedText();
    std::vector<int> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int next = position + static_cast<int>(i) + 1;
        if (IsLineBreak(text[i]) && !ContinuesLine(next))
            starts.push_back(next);
    }
    lineStarts_.insert(at, starts.begin(), starts.end());
}

void TRichEdit::SetPendingFile(const QString& fileName)
{
    pendingFile_ = fileName;
}

bool TRichEdit::LoadPendingFile(QString* error)
{
    if (pendingFile_.isEmpty())
        return true;
    const QString name = pendingFile_;
    pendingFile_.clear();
    return LoadFromFile(name, error);
}

void TRichEdit::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    if (!HasPendingFile())
        return;
    // A load that runs the event loop must not run inside the show, which goes on touching the
    // control afterwards: such a file is read just after.
    if (QFileInfo(pendingFile_).size() > kFirstPieceBytes) {
        QTimer::singleShot(0, this, &TRichEdit::LoadPendingFileShown);
        return;
    }
    LoadPendingFileShown();
}

void TRichEdit::LoadPendingFileShown()
{
    if (!HasPendingFile() || !isVisible())
        return;
    const QPointer<TRichEdit> self(this);
    QString error;
    if (!LoadPendingFile(&error) && self && !error.isEmpty())
        emit LoadFailed(error);
}

int TRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

int TRichEdit::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::SetSelStart(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(position, 0, GetTextLen()));
    setTextCursor(c);
}

void TRichEdit::SetSelLength(int length)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(length, 0), 0, GetTextLen()), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool TRichEdit::ContinuesLine(int position) const
{
    if (!cutsLines_)
        return false;
    const QTextBlock block = document()->findBlock(position);
    return block.isValid() && block.position() == position && block.userState() == kContinuesLine;
}

QString TRichEdit::SelText() const
{
    // Paragraph ends come back as U+2029 from the cursor; the program wants line breaks, and no
    // break where a long line was cut.
    const QTextCursor cursor = textCursor();
    QString text = cursor.selectedText();
    if (cutsLines_) {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QChar::ParagraphSeparator ||
                !ContinuesLine(cursor.selectionStart() + static_cast<int>(i) + 1))
                text[kept++] = text[i];
        }
        text.truncate(kept);
    }
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return text;
}

int TRichEdit::GetTextLen() const
{
    return std::max(0, document()->characterCount() - 1);
}

int TRichEdit::LineFromChar(int position) const
{
    if (lineIndexed_) {
        const auto after =
            std::upper_bound(lineStarts_.begin(), lineStarts_.end(), std::clamp(position, 0, GetTextLen()));
        return std::max(0, static_cast<int>(after - lineStarts_.begin()) - 1);
    }
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, GetTextLen()));
    return block.isValid() ? block.blockNumber() : 0;
}

int TRichEdit::LineIndex(int line) const
{
    if (lineIndexed_)
        return line >= 0 && static_cast<std::size_t>(line) < lineStarts_.size() ? lineStarts_[line] : -1;
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid() ? block.position() : -1;
}

QPoint TRichEdit::CaretPos() const
{
    const int position = textCursor().position();
    const int line = LineFromChar(position);
    return QPoint(position - LineIndex(line), line);
}

void TRichEdit::CopyToClipboard()
{
    copy();
}

void TRichEdit::PasteFromClipboard()
{
    paste();
}

QMimeData* TRichEdit::createMimeDataFromSelection() const
{
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    if (cutsLines_ && data) {
        // The editor's data fills in all its formats when first asked for one; ours then stays.
        data->text();
        data->setText(SelText());
    }
    return data;
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return plainTextMode_ ? source->hasText() : QTextEdit::canInsertFromMimeData(source);
}

void TRichEdit::insertFromMimeData(const QMimeData* source)
{
    if (plainTextMode_) {
        if (source->hasText())
            textCursor().insertText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

int TRichEdit::FindText(const QString& text, int start, int length, int searchTypes) const
{
    if (text.isEmpty())
        return -1;
    // A range that reaches the end of a text still coming in reaches the end of the file.
    if (IsLoading()) {
        if (length < 0 || start + length >= GetTextLen())
            length = -1;
        const_cast<TRichEdit*>(this)->CompleteLoad();
    }
    const int total = GetTextLen();
    start = std::clamp(start, 0, total);
    const int end = length < 0 ? total : std::min(total, start + length);
    QTextDocument::FindFlags flags;
    if (searchTypes & RichEditFind::MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (searchTypes & RichEditFind::WholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = document()->find(text, start, flags);
    if (found.isNull() || found.selectionEnd() > end)
        return -1;
    return found.selectionStart();
}

void TRichEdit::CheckSelection()
{
    const int start = SelStart(), length = SelLength();
    if (start == lastStart_ && length == lastLength_)
        return;
    lastStart_ = start;
    lastLength_ = length;
    emit SelectionChange(this);
}
