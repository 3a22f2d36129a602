/*
 * Drives the rich text widget through its own methods and checks the resulting document,
 * selection, signals and error texts. Input comes from fixture files, from byte strings built in
 * place or from a small temporary file. Loading picks between RTF and plain text by content,
 * unless plain text mode was set beforehand. Many checks rest on positions in the plain text,
 * which match cursor positions in the document. The widgets and the clipboard need a running
 * QApplication.
 */
#include "RichEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The build supplies ORBELANE_SOURCE_DIR as a string literal, which the compiler joins with the
// rest. An empty name gives the fixture folder itself, which the test of load errors uses.
QString Fixture(const char* name)
{
    return QStringLiteral(ORBELANE_SOURCE_DIR "/tests/fixtures/views/") + QLatin1String(name);
}

// An existing file of the same name is overwritten. The file is closed when the local QFile goes
// at the end, so the caller finds the bytes on disk.
QString TempFile(const char* name, const QByteArray& bytes)
{
    const QString dir = qEnvironmentVariable("ORBELANE_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

QTextCharFormat FormatAt(TRichEdit& edit, const QString& text)
{
    const int at = edit.toPlainText().indexOf(text);
    EXPECT_GE(at, 0) << text.toStdString();
    QTextCursor c(edit.document());
    // charFormat describes the character before the cursor, so the cursor goes one past the start
    // of the match to get its first character. If the text is not found, the position becomes 0
    // and the test goes on after a recorded failure.
    c.setPosition(at + 1);
    return c.charFormat();
}

TEST(DecodePlainText, Utf8ElseWindows1252)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Valid UTF-8 wins and a leading byte order mark is dropped. In the broken case C3 announces a
    // two-byte character but 28 cannot continue it, so the whole text is read as Windows-1252,
    // where C3 is Ã and 28 is an opening bracket. All three kinds of line end become a single \n.
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"utf8", "caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("café €")},
        {"utf8_bom", "\xEF\xBB\xBFx", "x"},
        {"cp1252", "caf\xE9 \x80", QString::fromUtf8("café €")},
        {"broken_utf8_is_1252", "\xC3\x28", QString::fromUtf8("Ã(")},
        {"crlf", "a\r\nb\rc\nd", "a\nb\nc\nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodePlainText(c.bytes).toStdString(), c.text.toStdString());
    }
}

TEST(TRichEdit, LoadsRtfFormatted)
{
    TRichEdit edit;
    QString error;
    ASSERT_TRUE(edit.LoadFromFile(Fixture("wordpad_like.rtf"), &error)) << error.toStdString();
    EXPECT_EQ(edit.FileName(), Fixture("wordpad_like.rtf"));
    EXPECT_TRUE(edit.toPlainText().startsWith("Plain Arial text.\nBold, italic"));
    // No control word of the source may leak into the visible text.
    EXPECT_FALSE(edit.toPlainText().contains("rtf1"));
    EXPECT_EQ(FormatAt(edit, "Bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(edit, "italic").fontItalic());
    EXPECT_TRUE(FormatAt(edit, "underlined").fontUnderline());
    EXPECT_TRUE(FormatAt(edit, "struck").fontStrikeOut());
    EXPECT_EQ(FormatAt(edit, "Red text").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(edit, "big blue").fontPointSize(), 16);
    EXPECT_EQ(FormatAt(edit, "Centred").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    // Blocks count from 0, so this is the fourth paragraph. The mask removes vertical alignment
    // bits, which would otherwise spoil the comparison.
    EXPECT_EQ(edit.document()->findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(edit.document()->findBlockByNumber(4).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(edit.document()->findBlockByNumber(5).blockFormat().tabPositions().size(), 2);
}

TEST(TRichEdit, PlainTextModeShowsTheSource)
{
    TRichEdit edit;
    // The mode takes effect at load time, so it is set first; the same file loads formatted in the
    // test above.
    edit.SetPlainTextMode(true);
    ASSERT_TRUE(edit.LoadFromFile(Fixture("wordpad_like.rtf")));
    EXPECT_TRUE(edit.toPlainText().startsWith("{\\rtf1\\ansi"));
    // Switching the mode alone does not reload.
    edit.SetPlainTextMode(false);
    EXPECT_TRUE(edit.toPlainText().startsWith("{\\rtf1\\ansi"));
}

TEST(TRichEdit, RtfPictureIsShown)
{
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // The goal sizes are in twips, 1440 to the inch. At 96 pixels per inch 15 twips make a pixel,
    // so 600 by 300 becomes 40 by 20, whatever the bitmap's own 4 by 4 pixels.
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picwgoal600\\pichgoal300 " + bytes.toHex() + "}b}";
    TRichEdit edit;
    edit.LoadFromBytes(rtf);
    int images = 0;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                ++images;
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                EXPECT_EQ(f.width(), 40);
                EXPECT_EQ(f.height(), 20);
            }
    EXPECT_EQ(images, 1);
    // The picture takes up one character in the text, the object replacement character U+FFFC, so
    // positions after it shift by one.
    EXPECT_EQ(edit.toPlainText(), QString("a") + QChar(0xFFFC) + "b");
}

TEST(TRichEdit, BrokenRtfShowsWhatItCan)
{
    TRichEdit edit;
    // Neither group is closed at the end and the text still appears. The space before \b is text,
    // while the one after it merely ends the control word, so a single space remains.
    edit.LoadFromBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 cut here \\b bold");
    EXPECT_EQ(edit.toPlainText(), "cut here bold");
    // With 100,000 open groups the reader must neither fail nor use up the stack, and the text
    // before them must survive.
    edit.LoadFromBytes(QByteArray(100000, '{').prepend("{\\rtf1 x"));
    EXPECT_EQ(edit.toPlainText(), "x");
}

TEST(TRichEdit, LoadErrorsKeepTheText)
{
    TRichEdit edit;
    edit.LoadFromBytes("kept");
    const QString missing = Fixture("no_such_file.txt");
    const QString dir = Fixture("");
    // A missing file, a missing folder and a folder given as a file each have their own message,
    // so callers can show the reason as it is.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {missing, "Cannot open file \"" + missing + "\". The system cannot find the file specified."},
        {Fixture("no_dir/x.txt"), "Cannot open file \"" + Fixture("no_dir/x.txt") + "\". The system cannot find the path specified."},
        {dir, "Cannot open file \"" + dir + "\". Access is denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_FALSE(edit.LoadFromFile(c.file, &error));
        EXPECT_EQ(error.toStdString(), c.message.toStdString());
        // The document is replaced only after a successful read, so each failure leaves the
        // earlier text standing.
        EXPECT_EQ(edit.toPlainText(), "kept");
    }
}

TEST(TRichEdit, PendingFileLoadsAtFirstShow)
{
    const QString path = TempFile("pending.txt", "later");
    TRichEdit edit;
    edit.SetPendingFile(path);
    EXPECT_TRUE(edit.HasPendingFile());
    EXPECT_EQ(edit.toPlainText(), "");
    // Showing the widget triggers the load; until then only the file name is held.
    edit.show();
    EXPECT_FALSE(edit.HasPendingFile());
    EXPECT_EQ(edit.toPlainText(), "later");

    TRichEdit failing;
    // A load started by show has no caller to return an error to, so the failure is reported
    // through this signal with the message as its first argument.
    QSignalSpy failed(&failing, &TRichEdit::LoadFailed);
    failing.SetPendingFile(Fixture("no_such_file.txt"));
    failing.show();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed[0][0].toString().startsWith("Cannot open file"));

    TRichEdit direct;
    direct.SetPendingFile(path);
    QString error;
    // A pending file can also be loaded without showing the widget, and the result then comes back
    // directly.
    EXPECT_TRUE(direct.LoadPendingFile(&error));
    EXPECT_EQ(direct.toPlainText(), "later");
}

TEST(TRichEdit, SelectionChangeAndLines)
{
    TRichEdit edit;
    QSignalSpy changes(&edit, &TRichEdit::SelectionChange);
    QByteArray text;
    for (int i = 0; i < 1300; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    edit.LoadFromBytes(text);
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.CaretPos(), QPoint(0, 0));
    // Counting starts here so that signals sent while loading do not matter.
    const int before = changes.count();
    const int line1233 = edit.LineIndex(1233);
    edit.SetSelStart(line1233 + 4);   // a program change fires the event too
    EXPECT_EQ(changes.count(), before + 1);
    EXPECT_EQ(changes.last()[0].value<TRichEdit*>(), &edit);
    EXPECT_EQ(edit.LineFromChar(edit.SelStart()), 1233);
    EXPECT_EQ(edit.SelStart() - edit.LineIndex(edit.LineFromChar(edit.SelStart())), 4);
    EXPECT_EQ(edit.CaretPos(), QPoint(4, 1233));
    edit.SetSelLength(3);
    EXPECT_EQ(edit.SelLength(), 3);
    EXPECT_EQ(edit.SelText(), " 12");
    EXPECT_EQ(changes.count(), before + 2);
    edit.SetSelStart(edit.SelStart());   // no change, no event
    EXPECT_EQ(changes.count(), before + 3);   // the length dropped to 0: that is a change
    // This time start and length both stay as they are, so no signal is sent.
    edit.SetSelStart(edit.SelStart());
    EXPECT_EQ(changes.count(), before + 3);
}

TEST(TRichEdit, FindText)
{
    TRichEdit edit;
    edit.LoadFromBytes("Alpha beta alphabet ALPHA");
    const int len = edit.GetTextLen();
    EXPECT_EQ(len, 25);
    struct Case {
        const char* text;
        int start, length, types, expected;
    };
    // The words start at 0, 6, 11 and 20. "beta" covers 6 to 9, so a range of 9 characters from 0
    // cuts off its last letter and a range of 10 holds it. "alphabet" satisfies a case-sensitive
    // search but not one for whole words, and an empty search text finds nothing.
    const Case cases[] = {
        {"alpha", 0, len, 0, 0},
        {"alpha", 1, len - 1, 0, 11},
        {"alpha", 0, len, RichEditFind::MatchCase, 11},
        {"alpha", 1, len - 1, RichEditFind::WholeWord, 20},
        {"alpha", 1, len - 1, RichEditFind::WholeWord | RichEditFind::MatchCase, -1},
        {"beta", 0, 9, 0, -1},   // the match must end inside the range
        {"beta", 0, 10, 0, 6},
        {"gamma", 0, -1, 0, -1},
        {"", 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(edit.FindText(c.text, c.start, c.length, c.types), c.expected);
    }
}

TEST(TRichEdit, CopyPastePlainMode)
{
    TRichEdit edit;
    edit.SetPlainTextMode(true);
    edit.LoadFromBytes("hello world");
    // The start is set before the length, because setting the start drops the selection to length
    // 0.
    edit.SetSelStart(6);
    edit.SetSelLength(5);
    edit.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    edit.SetSelStart(0);
    edit.SetSelLength(5);
    // Pasting replaces the selected "hello" instead of inserting in front of it.
    edit.PasteFromClipboard();
    EXPECT_EQ(edit.toPlainText(), "world world");
}

TEST(TRichEdit, PrintsToPagedDevice)
{
    TRichEdit edit;
    edit.LoadFromFile(Fixture("pandoc_styled.rtf"));
    const QString dir = qEnvironmentVariable("ORBELANE_TEST_TMP", QDir::tempPath());
    const QString path = dir + "/print.pdf";
    {
        // The inner scope ends the writer before the file is read, so the PDF is complete by then.
        QPdfWriter pdf(path);
        edit.Print(pdf, "pandoc_styled.rtf");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // PDF allows a space between the two names or none, so both spellings count.
    EXPECT_TRUE(pdf.contains("/Type /Page") || pdf.contains("/Type/Page"));
}

} // namespace
