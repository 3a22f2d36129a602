/*
 * Drives one editor on a form of its own through the public calls, key presses and mouse clicks,
 * and checks the resulting text, screen lines, caret and selection. Each test builds a fresh
 * EditorForm, then gives the editor its text either with SetText or by opening a temporary file.
 * Tests that send input or grab pixels also call Show first, so that the editor is laid out and
 * has had its events. Positions come in two countings: paragraphs, offsets and CaretLine start at
 * 0, while LineText, GetPrintableLine and GetSelection number screen lines from 1.
 */
#include "OvcTextFileEditor.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// A form with a controller, as the main window has, holding one editor.
struct EditorForm {
    // The controller is created before the editor and on the same form, so it is already there
    // when the editor receives its first key.
    EditorForm()
    {
        form.resize(400, 300);
        controller = new TOvcController(&form);
        editor = new TOvcTextFileEditor(&form);
        editor->setObjectName("OvcTextFileEditor1");
        editor->setGeometry(0, 0, 400, 300);
    }
    // processEvents lets the pending show and focus events be handled before a test sends keys or
    // reads pixels.
    void Show()
    {
        form.show();
        editor->setFocus();
        QApplication::processEvents();
    }
    QWidget form;
    TOvcController* controller;
    TOvcTextFileEditor* editor;
};

TEST(TOvcTextFileEditor, OpensAndWrapsAtTheRecordLength)
{
    // At column 10 the first paragraph breaks after "the quick " (10 characters with its blank).
    // "jumps over" fills the column exactly, so the blank after it is skipped and not shown. The
    // empty third file line still takes one screen line, which makes 9 lines from 4 paragraphs.
    const QByteArray text = "the quick brown fox jumps over the lazy dog\r\nshort\r\n\r\nabcdefghijklmnop";
    const QString path = ViewsTempFile("record.txt", text);
    EditorForm f;
    f.editor->SetFileName(path);
    f.editor->SetWrapColumn(10);
    ASSERT_TRUE(f.editor->SetIsOpen(true));
    EXPECT_TRUE(f.editor->IsOpen());
    EXPECT_EQ(f.editor->ParagraphCount(), 4);
    QStringList lines;
    for (int i = 1; i <= f.editor->LineCount(); ++i)
        lines << f.editor->LineText(i);
    EXPECT_EQ(lines, (QStringList{"the quick ", "brown fox ", "jumps over", "the lazy ", "dog", "short", "",
                                  "abcdefghij", "klmnop"}));
    // A new record length rewraps at once.
    f.editor->SetWrapColumn(100);
    EXPECT_EQ(f.editor->LineCount(), 4);
    f.editor->SetWrapColumn(2000);
    EXPECT_EQ(f.editor->WrapColumn(), 2000);
    // Values above the range are held at 65535 and not refused.
    f.editor->SetWrapColumn(70000);
    EXPECT_EQ(f.editor->WrapColumn(), 65535);
    // With wrapping off each paragraph is one screen line, so the narrow column set next leaves
    // the count at 4.
    f.editor->SetWordWrap(false);
    f.editor->SetWrapColumn(5);
    EXPECT_EQ(f.editor->LineCount(), 4);
}

TEST(TOvcTextFileEditor, OpenErrorsLeaveItClosed)
{
    EditorForm f;
    // The directory itself is missing, so the expected reason speaks of the path and not of the
    // file.
    f.editor->SetFileName(ViewsTempPath("no_such_dir/none.txt"));
    QString error;
    EXPECT_FALSE(f.editor->SetIsOpen(true, &error));
    EXPECT_FALSE(f.editor->IsOpen());
    EXPECT_TRUE(error.startsWith("Cannot open file \"")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("The system cannot find the path specified.")) << error.toStdString();
}

TEST(TOvcTextFileEditor, PrintableLinesExpandTabs)
{
    EditorForm f;
    // The hex escape \xE9 ends at "t", which is no hex digit, so the second line is three bytes:
    // é, t, é in Windows-1252.
    f.editor->SetText("a\tb\tc\n\xE9t\xE9");
    char buffer[64];
    // The TABs reach columns 8 and 16: "a" ends at 1, "b" at 9 and "c" at 17, which is the length
    // returned.
    EXPECT_EQ(f.editor->GetPrintableLine(1, buffer, sizeof buffer), 17);
    EXPECT_STREQ(buffer, "a       b       c");
    // A 5-byte buffer holds 4 characters and the NUL, so the cut falls inside the first TAB and
    // the length counts what was written.
    EXPECT_EQ(f.editor->GetPrintableLine(1, buffer, 5), 4);
    EXPECT_STREQ(buffer, "a   ");
    EXPECT_EQ(f.editor->GetPrintableLine(2, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "\xE9t\xE9");
    EXPECT_EQ(f.editor->GetPrintableLine(3, buffer, sizeof buffer), 0);
    EXPECT_EQ(f.editor->LineText(2), QString::fromUtf8("été"));
}

TEST(TOvcTextFileEditor, KeysMoveSelectAndCopy)
{
    EditorForm f;
    f.editor->SetWrapColumn(10);
    // Column 10 gives the screen lines "the quick ", "brown fox" and "second", so Down from the
    // start lands at offset 10 of the same paragraph.
    f.editor->SetText("the quick brown fox\nsecond");
    f.Show();
    QTest::keyClick(f.editor, Qt::Key_Down);
    EXPECT_EQ(f.editor->CaretLine(), 1);
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{0, 10}));
    QTest::keyClick(f.editor, Qt::Key_End);
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{0, 19}));
    // Offset 19 is the end of paragraph 0, so Right crosses to the start of the next one.
    QTest::keyClick(f.editor, Qt::Key_Right);
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{1, 0}));
    QTest::keyClick(f.editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.editor, Qt::Key_Right, Qt::ShiftModifier);
    int sl, sc, el, ec;
    ASSERT_TRUE(f.editor->GetSelection(sl, sc, el, ec));
    // "second" is the third screen line counted from 1, though its paragraph index is 1.
    EXPECT_EQ(sl, 3);
    EXPECT_EQ(sc, 0);
    EXPECT_EQ(el, 3);
    EXPECT_EQ(ec, 2);
    QTest::keyClick(f.editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "se");
    // Moving without Shift drops the selection, so GetSelection then returns false.
    QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{0, 0}));
    EXPECT_FALSE(f.editor->GetSelection(sl, sc, el, ec));
    QTest::keyClick(f.editor, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    // The paragraph break inside a selection comes out as a single "\n".
    EXPECT_EQ(f.editor->SelectedText(), "the quick brown fox\nsecond");
}

TEST(TOvcTextFileEditor, EditsAreNeverSaved)
{
    const QString path = ViewsTempFile("edited.txt", "abc def\nxyz");
    EditorForm f;
    f.editor->SetFileName(path);
    ASSERT_TRUE(f.editor->SetIsOpen(true));
    f.Show();
    QTest::keyClicks(f.editor, "Q1");
    EXPECT_EQ(f.editor->Paragraph(0), "Q1abc def");
    QTest::keyClick(f.editor, Qt::Key_Return);  // WantEnter is off: no new paragraph
    EXPECT_EQ(f.editor->ParagraphCount(), 2);
    QTest::keyClick(f.editor, Qt::Key_Backspace);
    EXPECT_EQ(f.editor->Paragraph(0), "Qabc def");
    // Down and Home put the caret at the start of paragraph 1, where Backspace has no character to
    // remove in that paragraph and joins it to the one above.
    QTest::keyClick(f.editor, Qt::Key_Down);
    QTest::keyClick(f.editor, Qt::Key_Home);
    QTest::keyClick(f.editor, Qt::Key_Backspace);  // joins the two paragraphs
    EXPECT_EQ(f.editor->ParagraphCount(), 1);
    EXPECT_EQ(f.editor->Paragraph(0), "Qabc defxyz");
    f.editor->SetWantEnter(true);
    // The join left the caret between "def" and "xyz", so Return splits there again, and the caret
    // moves to the start of the new paragraph, where Delete takes the "x".
    QTest::keyClick(f.editor, Qt::Key_Return);
    EXPECT_EQ(f.editor->ParagraphCount(), 2);
    EXPECT_EQ(f.editor->Paragraph(1), "xyz");
    QTest::keyClick(f.editor, Qt::Key_Delete);
    EXPECT_EQ(f.editor->Paragraph(1), "yz");
    EXPECT_TRUE(f.editor->Modified());
    EXPECT_EQ(ViewsFileBytes(path), QByteArray("abc def\nxyz"));
}

TEST(TOvcTextFileEditor, SearchForwardIgnoringCase)
{
    EditorForm f;
    f.editor->SetText("Alpha beta\nGAMMA alpha\ndelta");
    EXPECT_TRUE(f.editor->Search("ALPHA"));
    EXPECT_EQ(f.editor->SelectedText(), "Alpha");
    // The first match left the caret at its end, offset 5, so the next search goes on from there
    // and finds the word at 6 to 11 of paragraph 1.
    EXPECT_TRUE(f.editor->Search("alpha"));
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{1, 11}));
    // The search does not start again from the top, and a failed one leaves the caret where it
    // was.
    EXPECT_FALSE(f.editor->Search("alpha"));
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{1, 11}));
    EXPECT_FALSE(f.editor->Search(""));
}

TEST(TOvcTextFileEditor, PaintsTextInTheFixedFont)
{
    EditorForm f;
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    f.editor->SetFixedFont(font);
    f.editor->SetText("MMMMMMMMMM\n\nMMMM");
    f.Show();
    const QImage shot = f.editor->grab().toImage();
    // Counts the pixels darker than gray 100 in a rectangle, both edges included.
    auto darkIn = [&shot](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    ++n;
        return n;
    };
    const QFontMetrics m(font);
    const int w = m.horizontalAdvance('M'), h = m.height();
    // Text starts 4 pixels from the left and rows are one font height apart. Row 0 has ink under
    // its ten characters and none from column 11 on; row 1 is the empty paragraph, measured 2
    // pixels inside its edges to keep clear of its neighbours.
    EXPECT_GT(darkIn(QRect(4, 0, 10 * w, h)), 30);
    EXPECT_EQ(darkIn(QRect(4 + 11 * w, 0, 5 * w, h)), 0);
    EXPECT_EQ(darkIn(QRect(4 + w, h + 2, 10 * w, h - 4)), 0);
    EXPECT_GT(darkIn(QRect(4, 2 * h, 4 * w, h)), 10);
}

TEST(TOvcTextFileEditor, MouseClickAndDragSelect)
{
    EditorForm f;
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    f.editor->SetFixedFont(font);
    f.editor->SetText("first line\nsecond line");
    f.Show();
    // Mouse events must go to the child that shows the text, which is found as the child widget
    // that is not a scroll bar.
    QWidget* client = nullptr;
    for (QObject* child : f.editor->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !qobject_cast<QScrollBar*>(w))
            client = w;
    ASSERT_NE(client, nullptr);
    const QFontMetrics m(font);
    const int w = m.horizontalAdvance('M'), h = m.height();
    // The point is on the left edge of column 3, halfway down the second row. The Shift click at
    // column 6 then extends from there, over "ond" of "second".
    QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(4 + 3 * w, h + h / 2));
    EXPECT_EQ(f.editor->CaretPosition(), (TEditorPos{1, 3}));
    QTest::mouseClick(client, Qt::LeftButton, Qt::ShiftModifier, QPoint(4 + 6 * w, h + h / 2));
    EXPECT_EQ(f.editor->SelectedText(), "ond");
}

TEST(TOvcTextFileEditor, LongParagraphsSplitAndWrap)
{
    EditorForm f;
    f.editor->SetWrapColumn(80);
    f.editor->SetText(QByteArray(RecordMaxParagraph + 10, 'x'));
    EXPECT_EQ(f.editor->ParagraphCount(), 2);
    // The first 32767 characters need 410 lines of 80, rounded up, and the 10 left over form a
    // second paragraph with one line.
    EXPECT_EQ(f.editor->LineCount(), (RecordMaxParagraph + 79) / 80 + 1);
}

}  // namespace
