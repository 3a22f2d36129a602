#pragma once
// The rich-edit control of the text pages: a QTextEdit that loads a file either as rich text
// (RTF, read by our own reader) or as plain text, and offers what the rich-edit control of the
// original platform offered the program: selection start and length, the line of a character,
// find, copy, paste, print, and a selection-change event that also fires for changes the
// program makes.

#include <QPointer>
#include <QTextEdit>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// Search types of FindText; the values are the ones the find command computes.
namespace RichEditFind {
inline constexpr int WholeWord = 1;
inline constexpr int MatchCase = 2;
}  // namespace RichEditFind

// Bytes of a plain-text file as text: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is
// dropped), else Windows-1252. CR LF, lone CR, the Unicode line and paragraph separators and
// the two marks the text document takes for frame ends (U+FDD0, U+FDD1) each become one LF.
QString DecodePlainText(const QByteArray& bytes);

// What of the text a print takes, as the print dialog chose: all of it, the selection, or the
// pages from firstPage to lastPage (counted from 1).
struct TRichEditPrintRange {
    enum class TKind { All, Selection, Pages };
    TKind kind = TKind::All;
    int firstPage = 1;
    int lastPage = 1;
};

class TRichEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

public:  // properties
    // Plain-text mode decides how the next load reads the file: off, a file that starts like RTF
    // shows formatted; on, every file shows as its text. Changing it does not reload.
    bool PlainTextMode() const { return plainTextMode_; }
    void SetPlainTextMode(bool on) { plainTextMode_ = on; }
    // The font of text the file does not format itself (all of a plain-text file).
    void SetViewFont(const QString& name, int pointSize);
    QString FileName() const { return fileName_; }

    // Files larger than this are refused rather than read whole into memory; the hex and
    // break-byte views page through them instead. A plain-text file costs about four times its
    // size once shown.
    static constexpr std::int64_t MaxFileSize = std::int64_t{64} << 20;

public:  // loading
    // Reads the file now. On failure the text stays as it was, and error (when given) says why,
    // in the form "Cannot open file "name". reason".
    // A large plain text or RTF is put in piece by piece, running the event loop between pieces,
    // so the window keeps answering; it is shown from its first piece on, and positions, find, copy
    // and paste work on the text that is in so far. The load is given up (the text shown before
    // comes back), returning false with error left empty, when
    // the control is deleted meanwhile (the caller must then touch it no more: hold a QPointer),
    // when another load of this control starts, or when the control or its window is hidden; in
    // that last case the file becomes the pending file, read when the control is shown again.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    // Shows bytes as the file loader would (and may run the event loop the same way).
    void LoadFromBytes(const QByteArray& bytes);
    // Remembers a file to be read only when the control is first shown, so that a page opened
    // straight into another view never reads a huge file whole. LoadPendingFile reads it at once
    // (the caller then sees the error); a pending file still unread at the first show is read
    // there, and a failure is reported through LoadFailed.
    void SetPendingFile(const QString& fileName);
    bool HasPendingFile() const { return !pendingFile_.isEmpty(); }
    bool LoadPendingFile(QString* error = nullptr);
    // A plain text still coming in (its load runs the event loop between pieces).
    bool IsLoading() const;
    // Puts the rest of a text still coming in into the view at once, without running the event
    // loop. Find and print call it, so that they see all of the file.
    void CompleteLoad();

public:  // selection and lines (character positions count from 0)
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int position);
    void SetSelLength(int length);
    QString SelText() const;
    int GetTextLen() const;
    // The line (from 0) that holds a character, and the position of a line's first character.
    // Lines are the text's own lines (paragraphs), whatever the width wraps.
    int LineFromChar(int position) const;
    int LineIndex(int line) const;
    // The caret as column (x) and line (y), both from 0.
    QPoint CaretPos() const;

public:  // commands
    void CopyToClipboard();
    void PasteFromClipboard();
    // The first match of text that lies wholly inside [start, start + length) (length -1: to the
    // end), with the search types above; its position, or -1.
    int FindText(const QString& text, int start, int length, int searchTypes) const;
    // Prints the range on canvas, which must be painting on a paged device (a printer, a PDF
    // writer); a page after the first is begun with the device's newPage. The text wraps at the
    // page's width, at the device's resolution. Returns the number of pages printed: 0 when the
    // range holds none (an empty selection, pages past the end) or the device refused a page.
    int Print(QPainter& canvas, const TRichEditPrintRange& range = {}) const;
    // The same as one job on device; title names the job.
    int Print(QPagedPaintDevice& device, const QString& title, const TRichEditPrintRange& range = {}) const;

signals:
    // The caret moved or the selection changed, by the user or the program.
    void SelectionChange(TRichEdit* sender);
    void LoadFailed(const QString& message);
    // A load that goes on from the event loop has put its first screen of text in: the view may
    // be shown now, the rest coming in below.
    void FirstScreenReady();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    enum class TLoadEnd { Shown, Superseded, Hidden, Deleted };
    struct TLoading;
    TLoadEnd LoadBytes(const QByteArray& bytes);
    void AppendPiece(TLoading& loading);
    std::unique_ptr<QTextDocument> NewDocument() const;
    static void MarkContinuations(QTextDocument& doc, const std::vector<int>& continuations, int delta);
    // Shows doc; the document shown before is returned, not deleted (DropDocument does that).
    QPointer<QTextDocument> InstallDocument(QTextDocument* doc, std::vector<int> lineStarts, bool indexed);
    void DropDocument(QTextDocument* doc);
    // The start of a long RTF is shown read-only while the rest is built; EndPreview gives the
    // view back the read-only state it had before.
    void BeginPreview();
    void EndPreview();
    void TellLayoutViewHeight();
    // The text wraps at the view's width, but never narrower than RtfMinLayoutWidth: narrower,
    // a line would hold a character or two.
    void KeepMinimumWrapWidth();
    void LoadPendingFileShown();
    void IndexContentsChange(int position, int removed, int added);
    // Whether a paragraph starts at position that goes on with the line of the one before.
    bool ContinuesLine(int position) const;
    void CheckSelection();

    bool plainTextMode_ = false;
    QString fileName_;
    QString pendingFile_;
    int lastStart_ = -1;
    int lastLength_ = -1;
    // Counts loads, so that a load running the event loop notices a later one started meanwhile.
    std::uint64_t loadCount_ = 0;
    // A loaded plain text keeps many lines in one paragraph (apart by line separators): a
    // paragraph costs the layout a few hundred bytes, a line in it a few dozen. Its lines are
    // then found through lineStarts_ (the position of each line's first character, kept up to
    // date as the text changes) rather than through the paragraphs.
    bool lineIndexed_ = false;
    std::vector<int> lineStarts_;
    // The loaded text had lines too long for one paragraph, cut into several.
    bool cutsLines_ = false;
    // A load is putting a piece of its text in (which brings its own line starts).
    bool appending_ = false;
    // The load under way, held by the LoadBytes that runs it.
    TLoading* loading_ = nullptr;
    // Read-only as it was before the preview of a long RTF, while one is shown.
    std::optional<bool> readOnlyBeforePreview_;
};
