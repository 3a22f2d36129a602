// Rich text the view lays out whole, whatever the numbers in the file: every measure at its
// largest and most negative, in the places a file puts it, and nesting as deep as a file goes.
#include "RichEdit.h"
#include "RtfTextDocument.h"
#include "TextViewLayout.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <string>

namespace {

// A view as narrow as a view gets, where text is tallest, shown like a page's view.
std::unique_ptr<TRichEdit> NarrowView()
{
    auto view = std::make_unique<TRichEdit>();
    view->resize(RtfMinLayoutWidth / 2, 300);
    view->show();
    return view;
}

// Loads rtf and lays all of it out, as scrolling through it would; the height.
qreal LayOut(TRichEdit& view, const QByteArray& rtf)
{
    view.LoadFromBytes(rtf);
    const auto* layout = qobject_cast<TTextViewLayout*>(view.document()->documentLayout());
    EXPECT_NE(layout, nullptr);
    if (!layout)
        return 0;
    layout->LayOutAll();
    return layout->documentSize().height();
}

QByteArray Repeat(const QByteArray& unit, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

TEST(TRichEditLayout, TextWrapsNoNarrowerThanTheWidthRichTextIsFittedTo)
{
    const auto narrow = NarrowView();
    narrow->LoadFromBytes("{\\rtf1 some words to wrap}");
    EXPECT_EQ(narrow->document()->textWidth(), RtfMinLayoutWidth);
    EXPECT_EQ(narrow->lineWrapMode(), QTextEdit::FixedPixelWidth);

    TRichEdit wide;
    wide.resize(3 * RtfMinLayoutWidth, 300);
    wide.show();
    wide.LoadFromBytes("{\\rtf1 some words to wrap}");
    EXPECT_EQ(wide.lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(wide.document()->textWidth(), wide.viewport()->width());
    // Made narrow, it keeps the narrowest width and scrolls sideways.
    wide.resize(RtfMinLayoutWidth / 4, 300);
    EXPECT_EQ(wide.document()->textWidth(), RtfMinLayoutWidth);
    EXPECT_GT(wide.horizontalScrollBar()->maximum(), 0);
    wide.resize(2 * RtfMinLayoutWidth, 300);
    EXPECT_EQ(wide.document()->textWidth(), wide.viewport()->width());
}

TEST(TRichEditLayout, EveryMeasureAtItsExtremesLaysOut)
{
    // Every control word with a measure, the reader's and those it passes over, in the places a
    // file puts it: "@" stands for the word with its number. Each unit is repeated enough for a
    // page's worth of it to pass the layout's height many times over.
    const char* const words[] = {"sa",    "sb",   "sl",   "li",       "lin",      "ri",        "rin",
                                 "fi",    "tx",   "tb",   "cellx",    "trgaph",   "trleft",    "trrh",
                                 "fs",    "picw", "pich", "picwgoal", "pichgoal", "picscalex", "picscaley",
                                 "brdrw", "up",   "dn",   "expnd",    "expndtw",  "deftab"};
    const char* const numbers[] = {"2147483647", "-2147483648"};
    const QByteArray picture =
        "{\\pict\\pngblip\\picwgoal600\\pichgoal600@ " + ViewsPngBytes(1, 1, Qt::blue).toHex() + "}";
    struct TPlace {
        const char* name;
        QByteArray head, unit, tail;
        int count;
    };
    const TPlace places[] = {
        {"paragraphs", "{\\rtf1 ", "@ words\\tx\\tab wrap\\par ", "}", 2000},
        {"empty_paragraphs", "{\\rtf1 @", "\\row\\par ", " l}", 2000},
        {"tables", "{\\rtf1 ", "\\trowd@\\cellx1000@\\cellx2000\\intbl a\\tab b\\cell c\\cell\\row ", "}", 2000},
        {"cells", "{\\rtf1\\trowd\\cellx1000\\cellx2000 ", "\\intbl@ a\\par b\\cell@ c\\cell\\row ", "}", 2000},
        {"pictures", "{\\rtf1 ", picture + "x@\\par ", "}", 1000},
    };
    const auto view = NarrowView();
    for (const TPlace& place : places) {
        for (const char* word : words) {
            for (const char* number : numbers) {
                const QByteArray control = QByteArray("\\") + word + number;
                SCOPED_TRACE(std::string(place.name) + " " + control.toStdString());
                QByteArray rtf = place.head + Repeat(place.unit, place.count) + place.tail;
                rtf.replace("@", control);
                const qreal height = LayOut(*view, rtf);
                EXPECT_GT(height, 0);
                EXPECT_LE(height, TTextViewLayout::kMaxHeight);
                EXPECT_FALSE(view->toPlainText().isEmpty());
                if (place.unit.contains("pict")) {
                    EXPECT_TRUE(view->toPlainText().contains(QChar::ObjectReplacementCharacter));
                }
            }
        }
    }
}

TEST(TRichEditLayout, DeepNestingLaysOut)
{
    // Groups nested past the reader's depth and tables nested in cells thousands deep, each
    // level with the most space after it a page holds.
    QByteArray tables = "{\\rtf1 ";
    for (int level = 1; level <= 5000; ++level)
        tables += "\\intbl\\itap" + QByteArray::number(level) +
                  "\\sa2147483647 c\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}\\par ";
    tables += "\\cell\\row after}";
    const QByteArray groups = "{\\rtf1 " + Repeat("{\\sa2147483647 g\\par ", 100000) + Repeat("}", 100000) + "}";
    const auto view = NarrowView();
    for (const QByteArray& rtf : {tables, groups}) {
        const qreal height = LayOut(*view, rtf);
        EXPECT_GT(height, 0);
        EXPECT_LE(height, TTextViewLayout::kMaxHeight);
    }
}

}  // namespace

namespace {

void PressKey(TRichEdit& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&view, &press);
    QCoreApplication::sendEvent(&view, &release);
}

// Blocks that have their lines, whichever layout made them.
int BlocksWithLines(const QTextDocument& doc)
{
    int laid = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        laid += block.layout() && block.layout()->lineCount() > 0 ? 1 : 0;
    return laid;
}

bool CaretInView(const TRichEdit& view)
{
    return view.viewport()->rect().contains(view.cursorRect());
}

QString Numbered(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("row %1 of the text\n").arg(i);
    return text + QStringLiteral("last");
}

// Screens of text are laid out as they are shown: a few blocks for the first screen, a few more
// for the last, whatever lies between. Positions need no layout.
TEST(TRichEditLayout, ALargeTextLaysOutOnlyWhatIsShown)
{
    constexpr int kLines = 200000;
    TRichEdit view;
    view.resize(500, 300);
    view.show();
    view.SetPlainTextMode(true);
    const QString text = Numbered(kLines);
    view.LoadFromBytes(text.toUtf8());
    QCoreApplication::processEvents();
    const QTextDocument& doc = *view.document();
    ASSERT_GT(doc.blockCount(), 1000);
    EXPECT_LT(BlocksWithLines(doc), 20);
    // Lines far below the first screen, never laid out, are where the text has them.
    const int line = 150000;
    const int start = static_cast<int>(text.indexOf(QStringLiteral("row %1 ").arg(line)));
    EXPECT_EQ(view.LineIndex(line), start);
    EXPECT_EQ(view.LineFromChar(start + 5), line);
    view.SetSelStart(start + 5);
    EXPECT_EQ(view.CaretPos(), QPoint(5, line));

    PressKey(view, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.CaretPos(), QPoint(4, kLines));
    EXPECT_TRUE(CaretInView(view));
    EXPECT_LT(BlocksWithLines(doc), 40);
    // A click at the top of the last screen lands on a line of that screen.
    const int top = view.LineFromChar(view.cursorForPosition(QPoint(10, 5)).position());
    EXPECT_GT(top, kLines - 30);
    // Page Up moves a screen up; Ctrl+Home goes back to the first line.
    PressKey(view, Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_LT(view.CaretPos().y(), kLines - 5);
    EXPECT_GT(view.CaretPos().y(), kLines - 40);
    EXPECT_TRUE(CaretInView(view));
    PressKey(view, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.CaretPos(), QPoint(0, 0));
    EXPECT_TRUE(CaretInView(view));
    EXPECT_LT(BlocksWithLines(doc), 60);
}

// Text taller than the one page of 8,388,607 pixels Qt's own layout puts a text edit's text on
// (past it that layout never ends), plain or rich: all of it is there, and Ctrl+End shows its end.
TEST(TRichEditLayout, TextTallerThanQtsOnePageShowsItsEnd)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString last;
    } cases[] = {
        {"plain_lines", QByteArray(2600000, '\n') + "the end", "the end"},
        {"rich_spaced_paragraphs", "{\\rtf1\\sa32767 " + Repeat("x\\par ", 5000) + "the end}", "the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRichEdit view;
        view.resize(500, 300);
        view.show();
        view.LoadFromBytes(c.bytes);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.toPlainText().endsWith(c.last));
        PressKey(view, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.textCursor().atEnd());
        EXPECT_TRUE(CaretInView(view));
        EXPECT_GT(view.verticalScrollBar()->maximum(), 8388607);
        EXPECT_LT(BlocksWithLines(*view.document()), 400);
    }
}

// Text wraps at the view's width; what the view draws where, a click there finds.
TEST(TRichEditLayout, WrappedLinesAreHitWhereTheyAreDrawn)
{
    TRichEdit view;
    view.resize(300, 300);
    view.show();
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    view.LoadFromBytes(("first\n" + words + "\nlast").toUtf8());
    QCoreApplication::processEvents();
    const int paragraph = view.LineIndex(1);
    const QRect first = view.cursorRect(QTextCursor(view.document()));
    QTextCursor c(view.document());
    c.setPosition(paragraph + static_cast<int>(words.size()) - 2);
    // The long line wraps into several lines of the view, all left-aligned.
    EXPECT_GT(view.cursorRect(c).top(), view.cursorRect(QTextCursor(view.document())).top() + 3 * first.height());
    for (const int offset : {0, 7, 100, 250, static_cast<int>(words.size()) - 2}) {
        SCOPED_TRACE(offset);
        c.setPosition(paragraph + offset);
        const QRect at = view.cursorRect(c);
        EXPECT_LE(at.right(), view.viewport()->width());
        EXPECT_EQ(view.cursorForPosition(at.center()).position(), paragraph + offset);
    }
    // Down moves through the wrapped lines of one paragraph.
    view.SetSelStart(paragraph);
    PressKey(view, Qt::Key_Down);
    EXPECT_EQ(view.LineFromChar(view.SelStart()), 1);
    EXPECT_GT(view.SelStart(), paragraph + 10);
}

}  // namespace
