/*
 * Checks key translation with made-up key events, and the colour, font, caret and error helpers
 * through their public interface. Each controller test builds its own TOvcController and sends
 * events through both the key reading and the table search. The OvcLayer tests count notices,
 * compare rectangles or collect message box requests through a hook. QWidget and the event queue
 * need a QApplication that exists before the tests run.
 */
#include "OvcController.h"

#include "MessageBox.h"
#include "OvcBase.h"
#include "OvcCaret.h"
#include "OvcColors.h"
#include "OvcExceptions.h"
#include "OvcFixedFont.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A scan code of 0 lies outside the digit row's 10 to 19, so by default digits are recovered from
// the key code or the US symbols, on every platform.
TOvcCommand Translate(const TOvcController& c, int key, Qt::KeyboardModifiers mods, quint32 scanCode = 0)
{
    QKeyEvent e(QEvent::KeyPress, key, mods, scanCode, 0, 0);
    return c.EntryCommands.Translate(e);
}

}  // namespace

TEST(OvcController, DefaultTableIsActiveWithTheViewerKeys)
{
    TOvcController c;
    // Has to be an ASSERT: the next line dereferences the pointer.
    ASSERT_NE(c.EntryCommands.Table(QStringLiteral("Default")), nullptr);
    EXPECT_TRUE(c.EntryCommands.Table(QStringLiteral("Default"))->IsActive());
    const Qt::KeyboardModifiers sc = Qt::ShiftModifier | Qt::ControlModifier;
    struct TRow {
        int key;
        Qt::KeyboardModifiers mods;
        TOvcCommand command;
    };
    // For the markers just the ends 0 and 9 are listed, which pins the offsets added in
    // AddDefaultCommands(). The last two rows expect ccNone: Key_A is unbound, and Key_C is bound
    // with Control alone.
    const TRow rows[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, ccBotOfPage},
        {Qt::Key_C, Qt::ControlModifier, ccCopy},
        {Qt::Key_Insert, Qt::ControlModifier, ccCopy},
        {Qt::Key_Down, Qt::NoModifier, ccDown},
        {Qt::Key_End, Qt::NoModifier, ccEnd},
        {Qt::Key_Down, Qt::ShiftModifier, ccExtendDown},
        {Qt::Key_End, Qt::ShiftModifier, ccExtendEnd},
        {Qt::Key_Home, Qt::ShiftModifier, ccExtendHome},
        {Qt::Key_Left, Qt::ShiftModifier, ccExtendLeft},
        {Qt::Key_PageDown, Qt::ShiftModifier, ccExtendPgDn},
        {Qt::Key_PageUp, Qt::ShiftModifier, ccExtendPgUp},
        {Qt::Key_Right, Qt::ShiftModifier, ccExtendRight},
        {Qt::Key_Up, Qt::ShiftModifier, ccExtendUp},
        {Qt::Key_PageDown, sc, ccExtBotOfPage},
        {Qt::Key_Home, sc, ccExtFirstPage},
        {Qt::Key_End, sc, ccExtLastPage},
        {Qt::Key_PageUp, sc, ccExtTopOfPage},
        {Qt::Key_Left, sc, ccExtWordLeft},
        {Qt::Key_Right, sc, ccExtWordRight},
        {Qt::Key_Home, Qt::ControlModifier, ccFirstPage},
        {Qt::Key_0, Qt::ControlModifier, ccGotoMarker0},
        {Qt::Key_9, Qt::ControlModifier, ccGotoMarker9},
        {Qt::Key_Home, Qt::NoModifier, ccHome},
        {Qt::Key_End, Qt::ControlModifier, ccLastPage},
        {Qt::Key_Left, Qt::NoModifier, ccLeft},
        {Qt::Key_PageDown, Qt::NoModifier, ccNextPage},
        {Qt::Key_PageUp, Qt::NoModifier, ccPrevPage},
        {Qt::Key_Right, Qt::NoModifier, ccRight},
        {Qt::Key_0, sc, ccSetMarker0},
        {Qt::Key_9, sc, ccSetMarker9},
        {Qt::Key_PageUp, Qt::ControlModifier, ccTopOfPage},
        {Qt::Key_Up, Qt::NoModifier, ccUp},
        {Qt::Key_Left, Qt::ControlModifier, ccWordLeft},
        {Qt::Key_Right, Qt::ControlModifier, ccWordRight},
        {Qt::Key_A, Qt::NoModifier, ccNone},
        {Qt::Key_C, Qt::NoModifier, ccNone},
    };
    for (const TRow& r : rows) {
        // Names the key of a failing row, which the shared EXPECT_EQ line could not tell.
        SCOPED_TRACE(r.key);
        EXPECT_EQ(Translate(c, r.key, r.mods), r.command);
    }
    // Keypad arrows are the same keys.
    EXPECT_EQ(Translate(c, Qt::Key_Down, Qt::KeypadModifier), ccDown);
}

// The symbol has to come back as a digit with Shift kept: Key_Percent with Shift and Control is
// looked up as Key_5 with both, giving 58 + 5 = 63.
TEST(OvcController, ShiftedDigitsAreReadAsTheirPhysicalKeys)
{
    TOvcController c;
    const Qt::KeyboardModifiers sc = Qt::ShiftModifier | Qt::ControlModifier;
    // A US keyboard's symbols, for events without a key code.
    EXPECT_EQ(Translate(c, Qt::Key_Percent, sc), ccSetMarker0 + 5);
    // Key_ParenRight is entry 0 of the symbol table and Key_ParenLeft entry 9, so these cases hold
    // both ends: 58 and 67.
    EXPECT_EQ(Translate(c, Qt::Key_ParenRight, sc), ccSetMarker0);
    EXPECT_EQ(Translate(c, Qt::Key_Exclam, sc), ccSetMarker0 + 1);
    EXPECT_EQ(Translate(c, Qt::Key_ParenLeft, sc), ccSetMarker9);
    // Without Shift a symbol stays a symbol.
    EXPECT_EQ(Translate(c, Qt::Key_Percent, Qt::ControlModifier), ccNone);
}

TEST(OvcController, TablesAreSearchedInOrderAndOnlyWhenActive)
{
    TOvcController c;
    TOvcCommandTable& mine = c.EntryCommands.Add(QStringLiteral("Mine"));
    // Key_Down is in both tables and shows the search order; Key_F2 is in this one alone and shows
    // that a miss in "Default" passes on to the next table.
    mine.Add(Qt::Key_Down, Qt::NoModifier, 400);
    mine.Add(Qt::Key_F2, Qt::NoModifier, 401);
    EXPECT_EQ(Translate(c, Qt::Key_Down, Qt::NoModifier), ccDown);  // Default comes first
    EXPECT_EQ(Translate(c, Qt::Key_F2, Qt::NoModifier), 401);
    // Switching a table off leaves its entries in place but skips them, which uncovers the binding
    // to 400.
    c.EntryCommands.SetActive(QStringLiteral("Default"), false);
    EXPECT_EQ(Translate(c, Qt::Key_Down, Qt::NoModifier), 400);
    c.EntryCommands.SetActive(QStringLiteral("Mine"), false);
    EXPECT_EQ(Translate(c, Qt::Key_F2, Qt::NoModifier), ccNone);
    EXPECT_EQ(c.EntryCommands.Table(QStringLiteral("None")), nullptr);
}

TEST(OvcLayer, ColoursAndFontNotifyTheirChanges)
{
    int colourNotices = 0;
    TOvcColors colours(clHighlight(), clHighlightText());
    colours.OnColorChange = [&] { ++colourNotices; };
    colours.SetBackColor(QColor(Qt::red));
    // Equal to the colour just set, so it sends no notice. The calls before and after it each
    // change a value, hence the 2 expected below.
    colours.SetBackColor(QColor(Qt::red));
    colours.SetTextColor(clWindowText());
    EXPECT_EQ(colourNotices, 2);
    EXPECT_TRUE(clWindow().IsSystem());
    QPalette pal;
    // Only the palette's Base role is altered: the system colour follows it, while the fixed blue
    // ignores the palette.
    pal.setColor(QPalette::Base, Qt::green);
    EXPECT_EQ(clWindow().Resolve(pal), QColor(Qt::green));
    EXPECT_EQ(TColor(QColor(Qt::blue)).Resolve(pal), QColor(Qt::blue));

    int fontNotices = 0;
    TOvcFixedFont font;
    EXPECT_TRUE(font.Font().fixedPitch());
    font.OnChange = [&] { ++fontNotices; };
    QFont other(QStringLiteral("DejaVu Sans Mono"));
    other.setPixelSize(20);
    font.SetFont(other);
    // Dropped as equal, which leaves one notice. The count also needs the first call to differ
    // from the desktop's fixed font.
    font.SetFont(other);
    EXPECT_EQ(fontNotices, 1);
}

TEST(OvcLayer, CaretShowsOnlyWhenLinkedAndVisible)
{
    QWidget owner;
    owner.resize(200, 100);
    TOvcSingleCaret caret(&owner);
    caret.SetHeight(14);
    caret.SetWidthBasis(8);
    caret.SetHeight(0);  // ignored
    caret.SetPos(QPoint(16, 28));
    // A new caret is visible but not linked, and showing takes both.
    EXPECT_TRUE(caret.ShownRect().isEmpty());
    caret.SetLinked(true);
    // A bar takes the smaller of thickness and cell width, min(2, 8) = 2, and the full height of
    // 14, not the ignored 0. It lies wholly inside the 200 by 100 owner, so nothing is clipped.
    EXPECT_EQ(caret.ShownRect(), QRect(16, 28, 2, 14));
    caret.SetVisible(false);
    EXPECT_TRUE(caret.ShownRect().isEmpty());
    caret.SetVisible(true);
    TOvcCaret block;
    block.SetShape(TCaretShape::Block);
    caret.SetCaret(&block);
    EXPECT_EQ(caret.ShownRect(), QRect(16, 28, 8, 14));
    caret.SetPos(QPoint(32767, 32767));
    EXPECT_TRUE(caret.ShownRect().isEmpty());
    // Needed as well as tested: block is declared after caret and destroyed before it, so the
    // caret must let go of it here, or its destructor would write to a dead shape.
    caret.SetCaret(nullptr);
    EXPECT_NE(caret.Caret(), &block);
}

TEST(OvcLayer, HandlerErrorsAreReportedAfterTheHandler)
{
    std::vector<TMessageBoxRequest> shown;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        shown.push_back(r);
        return TMsgResult::Ok;
    });
    try {
        throw ERegionTooLarge();
    } catch (...) {
        // The exception pointer keeps the exception alive after this block ends, so it can be
        // reported later.
        ReportHandlerError(std::current_exception());
    }
    EXPECT_TRUE(shown.empty());  // queued, not inside the failing handler
    QCoreApplication::processEvents();
    // The hook refers to the local vector, so it is removed before the ASSERT, which leaves the
    // test at once when it fails.
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Region is too large (> 64K)"));
    EXPECT_EQ(shown[0].title, ApplicationTitle());
    EXPECT_EQ(shown[0].icon, TMsgIcon::Stop);
}
