// Rich text the view lays out whole, whatever the numbers in the file: every measure at its
// largest and most negative, in the places a file puts it, and nesting as deep as a file goes.
#include "RichEdit.h"
#include "RtfTextDocument.h"
#include "TextViewLayout.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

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
