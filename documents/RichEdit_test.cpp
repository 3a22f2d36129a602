/*
 * Checks the text view from its callers' side: it loads bytes or files into a TRichEdit and
 * compares the resulting text, character formats, line numbers, selection, clipboard and error
 * messages with expected values. For large plain texts, LargeText builds the bytes,
 * DecodePlainText gives the expected text, and LineStarts with ExpectLinesOf compares the line
 * lookups with that text. Tests of what happens during a load start a zero-delay timer before
 * calling LoadFromFile, because the load itself runs the event loop and so fires the timer. The
 * clipboard and the override cursor belong to the whole application, so tests that use them set or
 * check them themselves.
 */
#include "RichEdit.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPdfWriter>
#include <QPointer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Finds the first occurrence of text and returns the format of its first character. A miss fails
// the test without ending it, and the format then comes from the start of the document.
QTextCharFormat FormatAt(TRichEdit& edit, const QString& text)
{
    const int at = edit.toPlainText().indexOf(text);
    EXPECT_GE(at, 0) << text.toStdString();
    QTextCursor c(edit.document());
    // A cursor reports the format of the character before it, so it has to stand one past the
    // start of the match.
    c.setPosition(at + 1);
    return c.charFormat();
}

// Input that is valid UTF-8 is read as such, with a leading byte order mark dropped; one bad
// sequence makes all of it Windows-1252. C3 opens a two-byte character but 28 can't continue it,
// so the pair comes out as two characters. CR LF and a lone CR both become LF.
TEST(DecodePlainText, Utf8ElseWindows1252)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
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

// Depends on the wording and paragraph order of the fixture: formats are looked up by words in it,
// paragraph formats by block number counted from 0.
TEST(TRichEdit, LoadsRtfFormatted)
{
    TRichEdit edit;
    QString error;
    ASSERT_TRUE(edit.LoadFromFile(ViewsFixture("wordpad_like.rtf"), &error)) << error.toStdString();
    EXPECT_EQ(edit.FileName(), ViewsFixture("wordpad_like.rtf"));
    EXPECT_TRUE(edit.toPlainText().startsWith("Plain Arial text.\nBold, italic"));
    EXPECT_FALSE(edit.toPlainText().contains("rtf1"));
    EXPECT_EQ(FormatAt(edit, "Bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(edit, "italic").fontItalic());
    EXPECT_TRUE(FormatAt(edit, "underlined").fontUnderline());
    EXPECT_TRUE(FormatAt(edit, "struck").fontStrikeOut());
    EXPECT_EQ(FormatAt(edit, "Red text").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(edit, "big blue").fontPointSize(), 16);
    EXPECT_EQ(FormatAt(edit, "Centred").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    // The mask leaves out the vertical flags, which share the same value with the horizontal ones.
    EXPECT_EQ(edit.document()->findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(edit.document()->findBlockByNumber(4).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(edit.document()->findBlockByNumber(5).blockFormat().tabPositions().size(), 2);
}

// The mode takes effect when a file is loaded, so it is set first; the RTF then appears as its raw
// source.
TEST(TRichEdit, PlainTextModeShowsTheSource)
{
    TRichEdit edit;
    edit.SetPlainTextMode(true);
    ASSERT_TRUE(edit.LoadFromFile(ViewsFixture("wordpad_like.rtf")));
    EXPECT_TRUE(edit.toPlainText().startsWith("{\\rtf1\\ansi"));
    // Switching the mode alone does not reload.
    edit.SetPlainTextMode(false);
    EXPECT_TRUE(edit.toPlainText().startsWith("{\\rtf1\\ansi"));
}

TEST(TRichEdit, RtfPictureIsShown)
{
    // The goal sizes are in twips, 1440 to the inch, and come out at 96 pixels per inch: 600 twips
    // give 40 pixels and 300 give 20. The picture itself is 4 by 4, so the size shown has to come
    // from the goals.
    const QByteArray rtf =
        "{\\rtf1 a{\\pict\\pngblip\\picwgoal600\\pichgoal300 " + ViewsPngBytes(4, 4, Qt::red).toHex() + "}b}";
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
    // A picture takes up one character of the text, the object replacement character, so positions
    // after it move by one.
    EXPECT_EQ(edit.toPlainText(), QString("a") + QChar(0xFFFC) + "b");
}

TEST(TRichEdit, RtfCodePagesBeyondWindows1252)
{
    TRichEdit edit;
    // The charset of the current font decides how an escaped byte is read, ahead of the document's
    // own \ansicpg: under \f1 the byte e1 is a Greek letter although the document declares 1251.
    edit.LoadFromBytes("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset161 Arial;}"
                       "{\\f2\\fcharset238 Arial;}{\\f3\\fcharset128 MS Gothic;}}"
                       "\\f0\\'cf\\'f0\\'e8 \\f1\\'e1 \\f2\\'b9 \\f3\\'e9}");
    // Cyrillic, Greek, Central European; a double-byte page falls back to Windows-1252.
    EXPECT_EQ(edit.toPlainText().toStdString(), "\xD0\x9F\xD1\x80\xD0\xB8 \xCE\xB1 \xC4\x85 \xC3\xA9");
}

TEST(TRichEdit, RtfMetafileAndBitmapPicturesAreShown)
{
    // A metafile without placeable header, as \\wmetafile8 holds it, and a bare DIB.
    QByteArray wmf = ViewsFileBytes(ViewsFixture("no_placeable.wmf"));
    const QByteArray dib =
        QByteArray::fromHex("2800000001000000010000000100180000000000000000000000000000000000000000000000000000"
                            "00ff00");
    const QByteArray rtf = "{\\rtf1{\\pict\\wmetafile8\\picwgoal900\\pichgoal450 " + wmf.toHex() +
                           "}{\\pict\\dibitmap0\\picwgoal150\\pichgoal150 " + dib.toHex() + "}}";
    TRichEdit edit;
    edit.LoadFromBytes(rtf);
    std::vector<QImage> images;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The format in the text holds just a name; the pixels are a resource the document
                // keeps under that name.
                const QString name = it.fragment().charFormat().toImageFormat().name();
                images.push_back(edit.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>());
            }
    // Count and sizes are asserted, not just expected, since the pixel reads after them would
    // otherwise run outside the images.
    ASSERT_EQ(images.size(), 2u);
    // The metafile is drawn at its goal size, 900 by 450 twips, which is 60 by 30 pixels. The
    // bitmap keeps its own single pixel, although its goal of 150 twips would be 10 pixels.
    ASSERT_EQ(images[0].size(), QSize(60, 30));
    EXPECT_EQ(images[0].pixel(30, 15), qRgb(0, 0, 0));
    ASSERT_EQ(images[1].size(), QSize(1, 1));
    EXPECT_EQ(images[1].pixel(0, 0), qRgb(255, 0, 0));
}

// Text read before the damage stays. The first input lacks its closing brace; the space after \b
// ends the control word and isn't text, so a single space remains between the words.
TEST(TRichEdit, BrokenRtfShowsWhatItCan)
{
    TRichEdit edit;
    edit.LoadFromBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 cut here \\b bold");
    EXPECT_EQ(edit.toPlainText(), "cut here bold");
    // The opening braces follow the x and are never closed, so the reader meets 100000 nested
    // groups before the input ends.
    edit.LoadFromBytes(QByteArray(100000, '{').prepend("{\\rtf1 x"));
    EXPECT_EQ(edit.toPlainText(), "x");
}

// A failed load returns false, fills in the message and leaves the earlier text alone. A missing
// file, a missing folder and a path that is itself a folder each have their own message.
TEST(TRichEdit, LoadErrorsKeepTheText)
{
    TRichEdit edit;
    edit.LoadFromBytes("kept");
    const QString missing = ViewsFixture("no_such_file.txt");
    const QString dir = ViewsFixture("");
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {missing, "Cannot open file \"" + missing + "\". The system cannot find the file specified."},
        {ViewsFixture("no_dir/x.txt"),
         "Cannot open file \"" + ViewsFixture("no_dir/x.txt") + "\". The system cannot find the path specified."},
        {dir, "Cannot open file \"" + dir + "\". Access is denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_FALSE(edit.LoadFromFile(c.file, &error));
        EXPECT_EQ(error.toStdString(), c.message.toStdString());
        EXPECT_EQ(edit.toPlainText(), "kept");
    }
}

// Setting a pending file reads nothing; the first show does, or LoadPendingFile for a control that
// isn't shown.
TEST(TRichEdit, PendingFileLoadsAtFirstShow)
{
    const QString path = ViewsTempFile("pending.txt", "later");
    TRichEdit edit;
    edit.SetPendingFile(path);
    EXPECT_TRUE(edit.HasPendingFile());
    EXPECT_EQ(edit.toPlainText(), "");
    edit.show();
    EXPECT_FALSE(edit.HasPendingFile());
    EXPECT_EQ(edit.toPlainText(), "later");

    TRichEdit failing;
    // A load started by a show has no caller to hand an error to, so the message arrives through
    // this signal. The spy is connected before the show because the signal comes during it.
    QSignalSpy failed(&failing, &TRichEdit::LoadFailed);
    failing.SetPendingFile(ViewsFixture("no_such_file.txt"));
    failing.show();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed[0][0].toString().startsWith("Cannot open file"));

    TRichEdit direct;
    direct.SetPendingFile(path);
    QString error;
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
    // Loading may have fired events of its own, so the counts below are taken relative to this
    // one.
    const int before = changes.count();
    const int line1233 = edit.LineIndex(1233);
    edit.SetSelStart(line1233 + 4);  // a program change fires the event too
    EXPECT_EQ(changes.count(), before + 1);
    EXPECT_EQ(changes.last()[0].value<TRichEdit*>(), &edit);
    EXPECT_EQ(edit.LineFromChar(edit.SelStart()), 1233);
    EXPECT_EQ(edit.SelStart() - edit.LineIndex(edit.LineFromChar(edit.SelStart())), 4);
    EXPECT_EQ(edit.CaretPos(), QPoint(4, 1233));
    edit.SetSelLength(3);
    EXPECT_EQ(edit.SelLength(), 3);
    EXPECT_EQ(edit.SelText(), " 12");
    EXPECT_EQ(changes.count(), before + 2);
    edit.SetSelStart(edit.SelStart());       // no change, no event
    EXPECT_EQ(changes.count(), before + 3);  // the length dropped to 0: that is a change
    // Setting the start also collapses the selection. The call before this one dropped a selection
    // of three characters and so counted as a change; this one finds the same start and no
    // selection, and fires nothing.
    edit.SetSelStart(edit.SelStart());
    EXPECT_EQ(changes.count(), before + 3);
}

// The range is a start and a length, while the result is a position in the whole text: searching
// from 1 returns 11, not 10. Without WholeWord the beginning of "alphabet" matches; with it the
// search goes on to "ALPHA" at 20, which MatchCase then rules out.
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
    const Case cases[] = {
        {"alpha", 0, len, 0, 0},
        {"alpha", 1, len - 1, 0, 11},
        {"alpha", 0, len, RichEditFind::MatchCase, 11},
        {"alpha", 1, len - 1, RichEditFind::WholeWord, 20},
        {"alpha", 1, len - 1, RichEditFind::WholeWord | RichEditFind::MatchCase, -1},
        {"beta", 0, 9, 0, -1},  // the match must end inside the range
        {"beta", 0, 10, 0, 6},
        {"gamma", 0, -1, 0, -1},
        {"", 0, -1, 0, -1},
    };
    // "beta" covers positions 6 to 9, so a range of 9 characters from 0 cuts off its last letter
    // and one of 10 just holds it.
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
    edit.SetSelStart(6);
    edit.SetSelLength(5);
    edit.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    // This collapses the old selection, so the next line selects "hello" and the paste replaces
    // it.
    edit.SetSelStart(0);
    edit.SetSelLength(5);
    edit.PasteFromClipboard();
    EXPECT_EQ(edit.toPlainText(), "world world");
}

TEST(TRichEdit, PrintsToPagedDevice)
{
    TRichEdit edit;
    edit.LoadFromFile(ViewsFixture("pandoc_styled.rtf"));
    const QString path = ViewsTempPath("print.pdf");
    {
        // The writer lives in a block of its own so that it is destroyed, and the PDF finished,
        // before the file is read back.
        QPdfWriter pdf(path);
        edit.Print(pdf, "pandoc_styled.rtf");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/Type /Page") || pdf.contains("/Type/Page"));
}

// A text longer than one load piece, so that loading it runs the event loop: lines of every
// break kind, a line that fills most of a loaded paragraph, a CR LF and a UTF-8 character cut by
// the piece boundaries, and a last line without a break.
QByteArray LargeText()
{
    QByteArray text;
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    // Runs until the text holds 1.5 MiB. Breaks repeat every 3 lines and the accented word every
    // 7, so over 21 lines the word comes before each kind of break.
    for (int i = 0; text.size() < (3 << 20) / 2; ++i) {
        text += "line " + QByteArray::number(i) + (i % 7 == 0 ? " caf\xC3\xA9" : "") + breaks[i % 3];
        if (i == 20000)
            text += QByteArray(12000, 'w') + "\n";
    }
    // The CR becomes the last byte of the first MiB and the LF the first byte of the next.
    text.insert((1 << 20) - 1, "\r\n");
    text.insert((1 << 20) * 3 / 2 - 1, "\xE2\x82\xAC");
    // The same across the ends of the first, smaller piece and of the piece after it.
    text.insert((64 << 10) + (1 << 20) - 3, "\xE2\x82\xAC");
    // Inserted last because it moves what follows by two bytes: the three-byte character put in
    // just above goes from 3 bytes before the end of its piece to 1 byte before it, so that end
    // cuts it. The CR here is byte 65535 and the LF byte 65536, on either side of the first
    // piece's end.
    text.insert((64 << 10) - 1, "\r\n");
    return text + "end";
}

// The starts of the lines of a text whose breaks are all LF.
std::vector<int> LineStarts(const QString& text)
{
    // Even an empty text has one line, starting at 0, and a text that ends in a break has an empty
    // last line: "a\nb\n" gives 0, 2 and 4.
    std::vector<int> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            starts.push_back(static_cast<int>(i) + 1);
    }
    return starts;
}

// Checks length, line starts and the lookup from character to line against text, which must have
// LF breaks. A failed assertion leaves this helper but not the test that called it.
void ExpectLinesOf(const TRichEdit& edit, const QString& text)
{
    const std::vector<int> starts = LineStarts(text);
    ASSERT_EQ(edit.GetTextLen(), text.size());
    ASSERT_EQ(edit.LineIndex(static_cast<int>(starts.size())), -1);
    for (std::size_t line = 0; line < starts.size(); line += line < 50 ? 1 : 97) {
        SCOPED_TRACE(line);
        ASSERT_EQ(edit.LineIndex(static_cast<int>(line)), starts[line]);
        ASSERT_EQ(edit.LineFromChar(starts[line]), static_cast<int>(line));
        if (starts[line] > 0) {
            // The character before a line's start is the break, which belongs to the line it ends.
            ASSERT_EQ(edit.LineFromChar(starts[line] - 1), static_cast<int>(line) - 1);
        }
    }
    EXPECT_EQ(edit.LineFromChar(edit.GetTextLen()), static_cast<int>(starts.size()) - 1);
}

TEST(TRichEdit, ALargePlainTextKeepsItsTextAndLines)
{
    const QByteArray bytes = LargeText();
    const QString path = ViewsTempFile("large.txt", bytes);
    // The expected text is decoded in one go, so a load in pieces has to give the same result
    // wherever its pieces end.
    const QString text = DecodePlainText(bytes);
    // Guards the test data: if the inserted bytes had broken the UTF-8, all of it would decode as
    // Windows-1252 and this character would be missing.
    ASSERT_TRUE(text.contains(QString::fromUtf8("\xE2\x82\xAC")));
    TRichEdit edit;
    edit.show();
    QString error;
    ASSERT_TRUE(edit.LoadFromFile(path, &error)) << error.toStdString();
    EXPECT_EQ(edit.toPlainText(), text);
    ExpectLinesOf(edit, text);
    // The caret and the selection count lines the same way.
    const std::vector<int> starts = LineStarts(text);
    edit.SetSelStart(starts[20001] + 3);
    EXPECT_EQ(edit.CaretPos(), QPoint(3, 20001));
    edit.SetSelStart(starts[5] + 2);
    edit.SetSelLength(starts[7] - starts[5]);
    EXPECT_EQ(edit.SelText(), text.mid(starts[5] + 2, starts[7] - starts[5]));
    edit.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), edit.SelText());
    EXPECT_EQ(edit.FindText("line 30000", 0, -1, RichEditFind::MatchCase), text.indexOf("line 30000"));
}

TEST(TRichEdit, ALoadInPiecesShowsTheBusyCursorUntilItsTextIsIn)
{
    const QString path = ViewsTempFile("large_busy.txt", LargeText());
    TRichEdit edit;
    edit.show();
    std::optional<Qt::CursorShape> meanwhile;
    // Fires once the load runs the event loop. If that didn't happen, or no override cursor was
    // set, meanwhile would stay empty and the comparison below would fail.
    QTimer::singleShot(0, &edit, [&] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            meanwhile = cursor->shape();
    });
    ASSERT_TRUE(edit.LoadFromFile(path));
    EXPECT_EQ(meanwhile, Qt::BusyCursor);
    // The override cursor applies to the whole application, so one left behind would outlast the
    // load.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A large text shows from its first piece on; what is in so far can be read, searched, copied
// and pasted into while the rest comes in, and the lines stay exact.
TEST(TRichEdit, ATextComingInCanBeUsedMeanwhile)
{
    const QByteArray bytes = LargeText();
    const QString text = DecodePlainText(bytes);
    const std::vector<int> starts = LineStarts(text);
    TRichEdit edit;
    edit.resize(400, 300);
    edit.show();
    struct {
        // The values start at -1 so that a callback that never ran shows up in the checks after
        // the load.
        int length = -1, line5 = -1, found = -1;
        QString copied;
    } seen;
    const QString pasted = "pasted\nabove\n";
    QTimer::singleShot(0, &edit, [&] {
        seen.length = edit.GetTextLen();
        seen.line5 = edit.LineIndex(5);
        seen.found = edit.FindText("line 100 ", 0, -1, RichEditFind::MatchCase);
        edit.SetSelStart(edit.LineIndex(2));
        edit.SetSelLength(edit.LineIndex(4) - edit.LineIndex(2));
        edit.CopyToClipboard();
        seen.copied = QApplication::clipboard()->text();
        // Pasting at the very start moves all the text loaded so far, while later pieces must
        // still go on at the end.
        edit.SetSelStart(0);
        QApplication::clipboard()->setText(pasted);
        edit.PasteFromClipboard();
        // The caret sent to the end stays at the end as the text grows.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(&edit, &end);
    });
    ASSERT_TRUE(edit.LoadFromFile(ViewsTempFile("large_meanwhile.txt", bytes)));
    EXPECT_GT(seen.length, 0);
    // Shorter than the whole text: the callback really ran in the middle of the load.
    EXPECT_LT(seen.length, text.size());
    EXPECT_EQ(seen.line5, starts[5]);
    EXPECT_EQ(seen.found, text.indexOf("line 100 "));
    EXPECT_EQ(seen.copied, text.mid(starts[2], starts[4] - starts[2]));
    EXPECT_EQ(edit.toPlainText(), pasted + text);
    // The pasted text has two breaks, so the file's own lines are now numbered two higher,
    // including those that came in after the paste.
    ExpectLinesOf(edit, pasted + text);
    EXPECT_TRUE(edit.textCursor().atEnd());
    // Still in view once the screen is painted (which lays out what it shows).
    edit.repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect())) << edit.cursorRect().bottom();
}

// A find while the text still comes in searches all of the file, also what is not in yet.
TEST(TRichEdit, AFindWhileATextComesInSearchesTheWholeFile)
{
    const QByteArray bytes = LargeText();
    const QString text = DecodePlainText(bytes);
    TRichEdit edit;
    edit.show();
    int lengthBefore = -1, found = -1;
    bool loadingAfter = true;
    QTimer::singleShot(0, &edit, [&] {
        // A failed assertion here leaves just the callback; found then stays -1 and fails the
        // check after the load.
        ASSERT_TRUE(edit.IsLoading());
        lengthBefore = edit.GetTextLen();
        // The range covers what is in at this moment, yet the word sought is the last three
        // characters of the file. A range reaching the present end is therefore carried on into
        // the rest, and the load is complete when the call returns.
        found = edit.FindText("end", 0, edit.GetTextLen(), RichEditFind::MatchCase | RichEditFind::WholeWord);
        loadingAfter = edit.IsLoading();
    });
    ASSERT_TRUE(edit.LoadFromFile(ViewsTempFile("large_find.txt", bytes)));
    EXPECT_LT(lengthBefore, text.size() / 2);
    EXPECT_EQ(found, text.size() - 3);
    EXPECT_FALSE(loadingAfter);
    EXPECT_EQ(edit.toPlainText(), text);
    ExpectLinesOf(edit, text);
}

TEST(TRichEdit, ALineTooLongForOneParagraphStaysOneLine)
{
    // No place to break the long line; a character outside the BMP sits across a cut.
    const QByteArray longLine = QByteArray(16383, 'w') + "\xF0\x9F\x98\x80" + QByteArray(70000, 'v');
    // In UTF-16 the character after the 16383 w's is a pair of units at 16383 and 16384 of the
    // line, so a cut at 16384 would part the two halves.
    const QByteArray bytes = "first\r\n" + longLine + "\r\nlast";
    const QString text = DecodePlainText(bytes);
    TRichEdit edit;
    edit.LoadFromFile(ViewsTempFile("long_line.txt", bytes));
    // The line is cut into paragraphs that the layout can take one at a time.
    EXPECT_GT(edit.document()->blockCount(), 3);
    EXPECT_EQ(edit.LineIndex(3), -1);
    EXPECT_EQ(edit.LineFromChar(edit.LineIndex(1) + 50000), 1);
    EXPECT_EQ(edit.LineFromChar(edit.GetTextLen()), 2);
    // Measured from the start of the last line, so the four letters of "last" are all that counts,
    // not the cuts before them.
    EXPECT_EQ(edit.GetTextLen() - edit.LineIndex(2), 4);
    // Text taken from the view has no break where the line was cut.
    edit.selectAll();
    EXPECT_EQ(edit.SelText(), text);
    edit.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // A break typed later still counts.
    QTextCursor c(edit.document());
    c.setPosition(edit.LineIndex(2));
    c.insertText("\n");
    EXPECT_EQ(edit.LineFromChar(edit.GetTextLen()), 3);
}

TEST(TRichEdit, LinesFollowEditsOfALoadedText)
{
    // The first ten rows are 6 characters long, so removing 40 from position 3 takes out seven
    // breaks, and replacing 25 from position 10 takes out four and adds one. A start of -1 stands
    // for the end of the text.
    const struct {
        const char* name;
        int from;  // a range of the text, replaced by text
        int length;
        QString text;
    } cases[] = {
        {"insert_breaks", 7, 0, "a\nb\n"}, {"remove_breaks", 3, 40, ""},     {"replace_across_lines", 10, 25, "x\ny"},
        {"at_the_end", -1, 0, "\nlast\n"}, {"paste_plain", 12, 3, "p\r\nq"},
    };
    QByteArray bytes;
    for (int i = 0; i < 200; ++i)
        bytes += "row " + QByteArray::number(i) + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRichEdit edit;
        edit.SetPlainTextMode(true);
        edit.LoadFromBytes(bytes);
        QTextCursor cursor(edit.document());
        const int from = c.from < 0 ? edit.GetTextLen() : c.from;
        cursor.setPosition(from);
        // Keeping the anchor selects the range, which the insertion or paste then replaces; a
        // length of 0 just inserts.
        cursor.setPosition(from + c.length, QTextCursor::KeepAnchor);
        if (QString(c.name) == "paste_plain") {
            edit.setTextCursor(cursor);
            QApplication::clipboard()->setText(c.text);
            edit.PasteFromClipboard();
        } else {
            cursor.insertText(c.text);
        }
        // The expected lines come from the edited view's own text, so this checks that line
        // lookups agree with the text, not what the edit produced.
        ExpectLinesOf(edit, edit.toPlainText());
    }
    // Text the program sets in place of the loaded one.
    TRichEdit edit;
    edit.LoadFromBytes(bytes);
    // The lines recorded for the loaded text must not outlive it: the new text has four lines,
    // starting at 0, 2, 4 and 5, and the cleared one has a single empty line.
    edit.setPlainText("x\ny\n\nz");
    ExpectLinesOf(edit, "x\ny\n\nz");
    edit.clear();
    ExpectLinesOf(edit, "");
}

TEST(TRichEdit, TooLargeFilesNameTheViewsThatPageThroughThem)
{
    const struct {
        const char* name;
        QByteArray start;
        std::int64_t size;
        bool plain;
    } cases[] = {
        {"text", "text", TRichEdit::MaxFileSize + 1, false},
        {"rtf", "{\\rtf1 x", TRichEdit::MaxFileSize + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = ViewsTempFile(c.name, c.start);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // One byte past the limit, with the first bytes still telling plain text from RTF.
            ASSERT_TRUE(f.resize(c.size));  // sparse: nothing is written
        }
        TRichEdit edit;
        edit.LoadFromBytes("kept");
        QString error;
        EXPECT_FALSE(edit.LoadFromFile(path, &error));
        EXPECT_EQ(error.toStdString(), ("Cannot open file \"" + path +
                                        "\". The file is too large for this view; open it in Hex View or View by Break "
                                        "Character, which page through large files.")
                                           .toStdString());
        EXPECT_EQ(edit.toPlainText(), "kept");
    }
    // RTF read as plain text is held to the plain text's limit.
    TRichEdit plain;
    plain.SetPlainTextMode(true);
    QByteArray rtf = "{\\rtf1 x}";
    rtf += QByteArray(qsizetype{3} << 20, ' ');
    EXPECT_TRUE(plain.LoadFromFile(ViewsTempFile("long.rtf", rtf)));
    EXPECT_TRUE(plain.toPlainText().startsWith("{\\rtf1 x}"));
}

// Covers a control that is deleted, hidden, closed with its window or given other text while its
// load is still running. The load returns false in each case; what differs is whether the control
// still exists, whether the file is kept for the next show, and which text is left.
TEST(TRichEdit, ALoadGivesUpWhenTheControlGoesAwayMeanwhile)
{
    const QString path = ViewsTempFile("large_gone.txt", LargeText());
    const QString text = DecodePlainText(LargeText());
    struct Case {
        const char* name;
        std::function<void(QPointer<TRichEdit>)> meanwhile;
        bool deleted;
        bool pending;  // the file is read again when the control is next shown
        QString shown;
    };
    const Case cases[] = {
        {"deleted", [](QPointer<TRichEdit> edit) { delete edit.data(); }, true, false, {}},
        {"hidden", [](QPointer<TRichEdit> edit) { edit->hide(); }, false, true, text},
        {"window_closed", [](QPointer<TRichEdit> edit) { edit->window()->close(); }, false, true, text},
        {"second_load", [](QPointer<TRichEdit> edit) { edit->LoadFromBytes("second"); }, false, false, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget frame;
        QPointer<TRichEdit> edit = new TRichEdit(&frame);
        edit->LoadFromBytes("before");
        frame.show();
        // Tied to the frame and not to the control, which the first case deletes inside this very
        // callback.
        QTimer::singleShot(0, &frame, [&] { c.meanwhile(edit); });
        QString error = "unset";
        EXPECT_FALSE(edit->LoadFromFile(path, &error));
        // Giving up isn't an error: the caller's message stays untouched, which tells it apart
        // from a file that couldn't be read.
        EXPECT_EQ(error, "unset");
        if (c.deleted) {
            EXPECT_TRUE(edit.isNull());
            continue;
        }
        ASSERT_FALSE(edit.isNull());
        EXPECT_EQ(edit->HasPendingFile(), c.pending);
        // A control that was hidden has its earlier text back until it is shown again; after a
        // second load, the text of that load stays.
        EXPECT_EQ(edit->toPlainText(), c.pending ? "before" : c.shown);
        if (c.pending) {
            frame.show();
            // Showing the frame doesn't bring back a child that was hidden explicitly, so the
            // control is shown as well.
            edit->show();
            // A file that large is read just after the show.
            for (int i = 0; i < 100 && edit->HasPendingFile(); ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(edit->toPlainText(), c.shown);
            EXPECT_EQ(edit->FileName(), path);
        }
    }
}

}  // namespace
