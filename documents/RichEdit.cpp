#include "RichEdit.h"

#include "CodePages.h"
#include "RtfReader.h"
#include "RtfTextDocument.h"
#include "WholeFile.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <string_view>

QString DecodePlainText(const QByteArray& bytes)
{
    // The file may end inside a character (it was cut, or is still being written): that part
    // is left out rather than turning the whole file into Windows-1252.
    const std::string_view raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::size_t whole = Utf8WholeLength(raw);
    QString text;
    if (whole != std::string_view::npos) {
        constexpr std::string_view kBom = "\xEF\xBB\xBF";
        const std::size_t start = raw.starts_with(kBom) ? kBom.size() : 0;
        // Only the first byte-order mark is dropped; the decoder must not drop a second one.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text = utf8.decode(QByteArrayView(bytes.constData() + start, static_cast<qsizetype>(whole - start)));
    } else {
        text.reserve(bytes.size());
        for (char c : bytes)
            text += QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptRichText(true);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TRichEdit::CheckSelection);
    connect(this, &QTextEdit::selectionChanged, this, &TRichEdit::CheckSelection);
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
    if (!ViewReadWholeFile(fileName, MaxFileSize, bytes, message)) {
        if (error)
            *error = message;
        return false;
    }
    LoadFromBytes(bytes);
    fileName_ = fileName;
    pendingFile_.clear();
    return true;
}

void TRichEdit::LoadFromBytes(const QByteArray& bytes)
{
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size()));
    if (!plainTextMode_ && SniffRtf(data)) {
        TRtfDocument doc;
        ReadRtf(data, doc, RtfDecodeCodePageByte);  // a damaged file shows what could be read
        BuildRtfTextDocument(doc, *document());
    } else {
        document()->setPlainText(DecodePlainText(bytes));
    }
    setTextCursor(QTextCursor(document()));
    CheckSelection();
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
    if (HasPendingFile()) {
        QString error;
        if (!LoadPendingFile(&error))
            emit LoadFailed(error);
    }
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

QString TRichEdit::SelText() const
{
    // Paragraph ends come back as U+2029 from the cursor; the program wants line breaks.
    QString text = textCursor().selectedText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text;
}

int TRichEdit::GetTextLen() const
{
    return std::max(0, document()->characterCount() - 1);
}

int TRichEdit::LineFromChar(int position) const
{
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, GetTextLen()));
    return block.isValid() ? block.blockNumber() : 0;
}

int TRichEdit::LineIndex(int line) const
{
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

void TRichEdit::Print(QPagedPaintDevice& device, const QString& title) const
{
    if (auto* pdf = dynamic_cast<QPdfWriter*>(&device))
        pdf->setTitle(title);
    document()->print(&device);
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
