// Text search, clipboard copy, printable lines and the selection for printing.
#include "MemoryViewer_test.h"
#include "ViewerTestForm_test.h"

#include "MessageBox.h"
#include "OvcExceptions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks text search, clipboard copy, printable lines and the reported selection on a
// TMemoryViewer hosted by a TViewerTestForm. Search cases are mostly rows of a table that give a
// start caret and the selection and caret expected afterwards. The other tests cover the limits:
// pattern length, copy size, output buffer, a line count not yet known, and lines that fail or
// change while being read. The clipboard, the override cursor and the message box hook are shared
// by the whole process, so tests set or restore what they rely on.
struct TSearchRow {
    const char* name;
    const char* pattern;
    TViewerSearchOptions options;
    TViewerPos caret;
    bool found;
    TViewerPos selStart;
    TViewerPos selEnd;
    TViewerPos caretAfter;
};

// The tables and tests below name these lines by number and column, so new text must not move a
// line or add an earlier match.
std::vector<std::string> SearchLines()
{
    return {
        "xxabcxabcxx",    // 0: abc at 2 and 6
        "aaaa",           // 1
        "Hello World",    // 2
        "nothing here",   // 3
        "\xE9t\xE9 ABC",  // 4: été (Windows-1252) and ABC
        "last abc",       // 5
    };
}

}  // namespace

TEST(BaseViewerSearch, OptionsDirectionsAndStartPoints)
{
    // A forward match leaves the caret at its end, a backward match at its start. A backward match
    // must end at or before the caret: from column 8 the abc at 6 ends at 9 and is passed over for
    // the one at 2. For "aa" in "aaaa" from column 4, the overlapping matches start at 0, 1 and 2,
    // and the last wins. Rows that find nothing leave the selection positions empty, as they are
    // not compared.
    const TSearchRow rows[] = {
        {"forward from the caret finds the match at the caret", "abc", 129, {0, 2}, true, {0, 2}, {0, 5}, {0, 5}},
        {"forward goes on after a match", "abc", 129, {0, 5}, true, {0, 6}, {0, 9}, {0, 9}},
        {"forward crosses lines", "abc", 129, {0, 9}, true, {4, 4}, {4, 7}, {4, 7}},
        {"forward matching case skips ABC", "abc", soMatchCase, {0, 9}, true, {5, 5}, {5, 8}, {5, 8}},
        {"forward ignoring case", "WORLD", 0, {0, 0}, true, {2, 6}, {2, 11}, {2, 11}},
        {"forward matching case misses", "WORLD", soMatchCase, {0, 0}, false, {}, {}, {0, 0}},
        {"case folding of Windows-1252 letters", "\xC9T\xC9", 0, {0, 0}, true, {4, 0}, {4, 3}, {4, 3}},
        {"forward at the end of the last line", "abc", 0, {5, 8}, false, {}, {}, {5, 8}},
        {"whole text forward starts at line 0", "abc", soWholeText, {5, 8}, true, {0, 2}, {0, 5}, {0, 5}},
        {"backward from column 10", "abc", soBackward, {0, 10}, true, {0, 6}, {0, 9}, {0, 6}},
        {"backward from column 8", "abc", soBackward, {0, 8}, true, {0, 2}, {0, 5}, {0, 2}},
        {"backward overlapping", "aa", soBackward, {1, 4}, true, {1, 2}, {1, 4}, {1, 2}},
        {"backward crosses lines", "abc", soBackward, {2, 3}, true, {0, 6}, {0, 9}, {0, 6}},
        {"backward on line 0 before any match", "abc", soBackward, {0, 4}, false, {}, {}, {0, 4}},
        {"whole text backward starts at the end",
         "abc",
         soBackward | soWholeText,
         {0, 0},
         true,
         {5, 5},
         {5, 8},
         {5, 5}},
        {"pattern cut at a NUL", "Hel\0xyz", 0, {0, 0}, true, {2, 0}, {2, 3}, {2, 3}},
    };
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(SearchLines());
    for (const TSearchRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Must also drop the selection left by the row before, as rows without a match expect an
        // empty one.
        v.SetCaretPosition(row.caret.Line, row.caret.Column, false);
        // The row is picked by its name because strlen would stop at the NUL and pass 3
        // characters; all 7 are needed for SearchText itself to make the cut.
        const std::string_view pattern(
            row.pattern, std::strcmp(row.name, "pattern cut at a NUL") == 0 ? 7 : std::strlen(row.pattern));
        const bool found = v.SearchText(pattern, row.options);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(v.CaretPos, row.caretAfter);
        if (row.found) {
            EXPECT_EQ(v.SelStart, row.selStart);
            EXPECT_EQ(v.SelEnd, row.selEnd);
        } else {
            EXPECT_EQ(v.SelStart, v.SelEnd);
        }
        // Checked for each row, so both the found and the not found exits have to release the
        // hourglass.
        EXPECT_FALSE(v.IsBusy);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(BaseViewerSearch, EmptyPatternChangesNothing)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(SearchLines());
    // An existing selection is what makes an unwanted change visible.
    v.SetSelection(0, 1, 0, 3, true);
    EXPECT_FALSE(v.SearchText("", 0));
    EXPECT_EQ(v.SelStart, (TViewerPos{0, 1}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{0, 3}));
}

TEST(BaseViewerSearch, LongPatternsAreCutAt255)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    // Line and pattern differ only in character 256, so they match only if the pattern is cut to
    // 255.
    form.Load({std::string(255, 'q') + "Z", "x"});
    EXPECT_TRUE(v.SearchText(std::string(255, 'q') + "Y", soMatchCase));
    EXPECT_EQ(v.SelEnd, (TViewerPos{0, 255}));
}

TEST(BaseViewerSearch, WholeTextBackwardFindsAnUnknownEnd)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    // More lines than a screen, so that painting does not find the end first.
    std::vector<std::string> lines(100, "filler");
    lines.back() = "last abc";
    form.Load(lines, false);
    ASSERT_EQ(v.GetLineCount(), MaxLongInt);
    // The backward search starts at the clamped last line, and that clamping is what brings the
    // count down from MaxLongInt to 100.
    EXPECT_TRUE(v.SearchText("abc", soBackward | soWholeText));
    EXPECT_EQ(v.GetLineCount(), 100);
    EXPECT_EQ(v.SelStart, (TViewerPos{99, 5}));
    // A forward search over an unknown count stops at the true end.
    form.Load(lines, false);
    ASSERT_EQ(v.GetLineCount(), MaxLongInt);
    EXPECT_FALSE(v.SearchText("zzz", 0));
    EXPECT_EQ(v.GetLineCount(), 100);
}

TEST(BaseViewerSearch, TheHourglassShowsWhileTheSearchRuns)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(SearchLines());
    int busySeen = 0;
    // The cursor can only be seen from inside the search, so it is sampled in a callback. A
    // pattern without a match makes the search clamp its way through the lines, which triggers it.
    v.onClampLine = [&] {
        if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
            ++busySeen;
    };
    EXPECT_FALSE(v.SearchText("zzz", 0));
    EXPECT_GT(busySeen, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The callback refers to busySeen, which is destroyed before the form, so it must be gone by
    // then.
    v.onClampLine = nullptr;
}

TEST(BaseViewerSearch, ErrorsRestoreTheHourglass)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(SearchLines());
    v.failFrom = 3;
    // Nothing matches "zzz", so the search keeps reading until the viewer throws. The hourglass is
    // then restored by the destructor of TBusyGuard during unwinding.
    EXPECT_THROW(v.SearchText("zzz", 0), std::runtime_error);
    EXPECT_FALSE(v.IsBusy);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BaseViewerCopy, CopiesTheSelectionWithLfLineEnds)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"0123456789", "abcdefghij", "\tT\xE9", "end"});
    v.SetSelection(0, 3, 1, 4, true);  // 7 characters, CR LF, 4 characters: 13 bytes
    v.CopyToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text().toUtf8(), QByteArray("3456789\nabcd"));
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), QByteArray("3456789\nabcd"));
    v.SetSelection(1, 8, 3, 1, true);  // TABs stay TABs, Windows-1252 becomes Unicode
    v.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("ij\n\tT\xC3\xA9\ne"));
    // An empty selection leaves the clipboard alone.
    v.ClearSelection(true);
    v.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("ij\n\tT\xC3\xA9\ne"));
}

TEST(BaseViewerCopy, LimitCountsTheCrLfForm)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    // 65520 = 8 * (8188 + 2) + 8 - 8: eight lines of 8188 with CR LF, then 0 of the next.
    std::vector<std::string> lines(9, std::string(8188, 'x'));
    form.Load(lines);
    v.SetSelection(0, 0, 8, 0, true);
    // A known text on the clipboard proves that the copy replaced it, and further down that a
    // refused copy did not.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_NO_THROW(v.CopyToClipboard());
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text.size(), 65520 - 8);  // the LF form is one byte shorter a line
    // One more character makes 65521 bytes. The selection above, at exactly 65520, was still
    // accepted, so the pair pins the limit from both sides.
    v.SetSelection(0, 0, 8, 1, true);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    try {
        v.CopyToClipboard();
        FAIL();
    } catch (const ERegionTooLarge& e) {
        EXPECT_STREQ(e.what(), "Region is too large (> 64K)");
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(BaseViewerCopy, HugeSelectionsStopCountingAtTheLimit)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"a", "b"});
    // A descendant with MaxLongInt lines, all but two empty: each adds its CR LF.
    v.clampToCount = false;
    v.SetLineCount(MaxLongInt);
    v.SetSelection(0, 0, 2000000000, 0, true);
    ASSERT_EQ(v.SelEnd.Line, 2000000000);
    // Reset here so that only reads made by the copy are counted.
    v.getLineTextCalls = 0;
    EXPECT_THROW(v.CopyToClipboard(), ERegionTooLarge);
    // The first two lines count 3 bytes each and the empty ones 2, so the sum passes 65520 after
    // about 32760 lines, far short of the two billion selected.
    EXPECT_LT(v.getLineTextCalls, 40000);
}

TEST(BaseViewerCopy, CopyKeyRaisesIntoTheDefaultErrorBox)
{
    std::vector<QString> shown;
    // The hook records the text and answers at once, so no box waits for a user.
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        shown.push_back(r.text);
        return TMsgResult::Ok;
    });
    {
        TViewerTestForm form;
        TMemoryViewer& v = form.Viewer();
        form.Load(std::vector<std::string>(20, std::string(8000, 'y')));
        // 19 lines of 8000 characters plus CR LF are 152038 bytes, well over the limit.
        v.SetSelection(0, 0, 19, 0, true);
        QTest::keyClick(&v, Qt::Key_C, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The hook refers to the local vector and must be removed before the test returns.
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("Region is too large (> 64K)"));
}

TEST(BaseViewerPrint, PrintableLinesExpandTabsAndCut)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"a\tb", std::string(20, 'z'), "", "\x01\x7F\xFF", std::string(300, '\t')});
    // GetPrintableLine may write destLen characters and a NUL, so a length of 1024 needs 1025
    // bytes.
    char buf[1025];
    // The TAB at column 1 fills up to column 8: one letter, seven blanks and one letter make 9.
    EXPECT_EQ(v.GetPrintableLine(0, buf, 1024), 9);
    EXPECT_STREQ(buf, "a       b");
    v.SetExpandTabs(false);
    // Still 9, since GetPrintableLine expands TABs whatever the display setting is.
    EXPECT_EQ(v.GetPrintableLine(0, buf, 1024), 9);
    EXPECT_EQ(v.GetPrintableLine(1, buf, 5), 5);
    EXPECT_STREQ(buf, "zzzzz");
    EXPECT_EQ(v.GetPrintableLine(2, buf, 1024), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(v.GetPrintableLine(3, buf, 1024), 3);
    // Only the first of the three bytes lies outside FirstChar to LastChar and is replaced; the
    // other two come through unchanged.
    EXPECT_EQ(buf[0], v.DefaultChar);
    EXPECT_EQ(buf[1], '\x7F');
    EXPECT_EQ(buf[2], '\xFF');
    EXPECT_EQ(v.GetPrintableLine(99, buf, 1024), 0);
    // 300 TABs of 8 are 2400 columns: cut at the buffer, never past it.
    std::vector<char> big(1025 + 16, '#');
    EXPECT_EQ(v.GetPrintableLine(4, big.data(), 1024), 1024);
    EXPECT_EQ(big[1024], '\0');
    // The '#' after the terminator shows that nothing was written past the 1025 bytes.
    EXPECT_EQ(big[1025], '#');
    // The widest case here: 300 TABs of 255 would be 76500 columns, still cut at 1024.
    v.SetTabSize(255);
    EXPECT_EQ(v.GetPrintableLine(4, big.data(), 1024), 1024);
    EXPECT_EQ(big[1025], '#');
}

TEST(BaseViewerPrint, GetSelectionGivesTheEnds)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(std::vector<std::string>(10, "abcdef"));
    TLineIndex sl = -1, el = -1;
    TColIndex sc = -1, ec = -1;
    EXPECT_FALSE(v.GetSelection(sl, sc, el, ec));
    v.SetSelection(6, 0, 4, 2, false);
    EXPECT_TRUE(v.GetSelection(sl, sc, el, ec));
    EXPECT_EQ(sl, 4);
    EXPECT_EQ(sc, 2);
    EXPECT_EQ(el, 6);
    EXPECT_EQ(ec, 0);
}

namespace {

// Lines that grow once the copy has measured them, as a file rewritten underneath would.
class TGrowingViewer : public TMemoryViewer {
public:
    // Number of reads that still see the short lines; a negative value switches the growth off.
    int growAfter = -1;

protected:
    const char* GetLineText(TLineIndex line, TColIndex& len) override
    {
        // The base is called first, so that getLineTextCalls already includes this read when it is
        // compared. With growAfter 3, the fourth read is the first to grow.
        const char* s = TMemoryViewer::GetLineText(line, len);
        if (growAfter >= 0 && getLineTextCalls > growAfter) {
            len = static_cast<TColIndex>(long_.size());
            return long_.c_str();
        }
        return s;
    }

private:
    // A member, so the returned pointer stays valid after GetLineText returns.
    std::string long_ = std::string(5000, 'L');
};

}  // namespace

TEST(BaseViewerCopy, LinesThatChangeBetweenMeasureAndCopyNeverOverrunTheBlock)
{
    TViewerTestForm form;
    auto* v = new TGrowingViewer;
    // The parent deletes the viewer, so the test does not.
    v->setParent(&form.Form());
    v->SetLines({"abc", "defg", "hi"});
    v->show();
    QApplication::processEvents();
    v->SetSelection(0, 1, 2, 1, true);  // 2 + 2, 4 + 2, 1: 11 bytes
    // Showing and painting have already read lines; the count must start at zero for growAfter to
    // fall between measuring and copying.
    v->getLineTextCalls = 0;
    v->growAfter = 3;  // the three measuring reads see the short lines
    // The first copying read offers 4999 characters from column 1 and is cut to the 11 measured
    // bytes. The line ends and later lines then find no room and add nothing.
    v->CopyToClipboard();
    const QString text = QGuiApplication::clipboard()->text();
    // The grown first line fills the measured 11 bytes; nothing is written past them.
    EXPECT_EQ(text, QString(11, QLatin1Char('L')));
}
