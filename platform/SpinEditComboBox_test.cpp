/*
 * Checks when a number field and an editable list tell their listeners about a change, and how the
 * text of a break byte is turned into a number. The number field reports changes made by the
 * program as well as by typing, while the list reports only what the user does. The list test
 * fills its box from the same break byte items whose wording is checked further down.
 */
#include "BreakByteText.h"
#include "ComboBox.h"
#include "SpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(TSpinEdit, ProgramChangesFireChange)
{
    TSpinEdit spin;
    spin.setObjectName("SpinEdit1");
    spin.SetMinValue(1);
    spin.SetMaxValue(65535);
    spin.SetValue(80);
    // The spy is attached after the setup calls, so their signals are not counted.
    QSignalSpy changes(&spin, &TSpinEdit::Change);
    spin.SetValue(2000);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<TSpinEdit*>(), &spin);
    EXPECT_EQ(spin.Value(), 2000);
    spin.SetValue(2000);   // the same text: no change
    EXPECT_EQ(changes.count(), 1);
    // The value is clamped to the maximum of 65535 and still counts as one change from 2000.
    spin.SetValue(70000);
    EXPECT_EQ(spin.Value(), 65535);
    EXPECT_EQ(changes.count(), 2);
    spin.SetValue(0);
    EXPECT_EQ(spin.Value(), 1);
}

TEST(TSpinEdit, TypingReportsEveryText)
{
    TSpinEdit spin;
    spin.SetMinValue(1);
    spin.SetMaxValue(1024);
    spin.SetValue(80);
    spin.show();
    spin.setFocus();
    QSignalSpy changes(&spin, &TSpinEdit::Change);
    std::vector<int> seen;
    QObject::connect(&spin, &TSpinEdit::Change, [&seen](TSpinEdit* s) { seen.push_back(s->Value()); });
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    QTest::keyClicks(&spin, "100");
    // Four texts give four signals: the empty field, "1", "10" and "100". The first two both read
    // as 1, so the signal follows the text and not the number.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 10, 100}));   // the empty field reads as the minimum
    EXPECT_EQ(spin.Value(), 100);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 101);
    EXPECT_EQ(seen.back(), 101);
    // A half-typed field set by the program to the spin box's own value still shows it.
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    spin.SetValue(101);
    EXPECT_EQ(spin.text(), "101");
}

TEST(TComboBox, ChangeOnlyForTheUser)
{
    TComboBox combo;
    combo.setObjectName("ComboBox1");
    for (const std::string& item : BreakByteItems())
        combo.addItem(QString::fromStdString(item));
    QSignalSpy changes(&combo, &TComboBox::Change);
    combo.SetText("013 CR");
    EXPECT_EQ(combo.Text(), "013 CR");
    // A text equal to an item also selects it. A text that matches none, such as "9" below, is
    // simply shown.
    EXPECT_EQ(combo.currentIndex(), 13);
    combo.SetText("9");
    EXPECT_EQ(combo.Text(), "9");
    EXPECT_EQ(changes.count(), 0);

    combo.show();
    combo.lineEdit()->setFocus();
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), "01");
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(combo.Text(), "01");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    // An editable QComboBox would by default add the typed text to its list on Return; this one
    // keeps its 127 items.
    EXPECT_EQ(combo.count(), 127);   // typed texts are not added
    const int before = changes.count();
    emit combo.activated(10);   // what a pick from the list sends
    EXPECT_EQ(changes.count(), before + 1);
}

TEST(BreakByteText, Items)
{
    const auto items = BreakByteItems();
    // The items cover 0 to 126, each with its number as three digits so that the position equals
    // the value. Higher bytes have no item but can be typed, as the check accepts up to 255.
    ASSERT_EQ(items.size(), 127u);
    EXPECT_EQ(items[0], "000 Nul");
    EXPECT_EQ(items[9], "009 TAB");
    EXPECT_EQ(items[10], "010 LF");
    EXPECT_EQ(items[13], "013 CR");
    EXPECT_EQ(items[26], "026 SUB");
    EXPECT_EQ(items[27], "027 ESC");
    EXPECT_EQ(items[31], "031 US");
    EXPECT_EQ(items[32], "032 Space");
    EXPECT_EQ(items[33], "033 !");
    EXPECT_EQ(items[48], "048 0");
    EXPECT_EQ(items[65], "065 A");
    EXPECT_EQ(items[126], "126 ~");
}

TEST(BreakByteText, Check)
{
    struct Case {
        const char* text;
        TBreakByteCheck check;
        int value;
        const char* message;
    };
    // At most the first three characters are read, always as decimal: "0120" gives 012, which is
    // 12, and "abc def" is reported as 'abc'. Leading blanks are allowed, trailing letters within
    // the three are not. The last case shows that characters are counted and not bytes, as its
    // three letters take six bytes.
    const Case cases[] = {
        {"013 CR", TBreakByteCheck::Ok, 13, ""},
        {"010 LF", TBreakByteCheck::Ok, 10, ""},
        {"9", TBreakByteCheck::Ok, 9, ""},
        {"255", TBreakByteCheck::Ok, 255, ""},
        {" 7x", TBreakByteCheck::NotANumber, -1, "' 7x' is not a valid integer value"},
        {"  7", TBreakByteCheck::Ok, 7, ""},
        {"0120", TBreakByteCheck::Ok, 12, ""},
        {"abc def", TBreakByteCheck::NotANumber, -1, "'abc' is not a valid integer value"},
        {"", TBreakByteCheck::NotANumber, -1, "'' is not a valid integer value"},
        {"-", TBreakByteCheck::NotANumber, -1, "'-' is not a valid integer value"},
        {"300", TBreakByteCheck::OutOfRange, -1, "300 is not a valid break byte (0 to 255)"},
        {"-12", TBreakByteCheck::OutOfRange, -1, "-12 is not a valid break byte (0 to 255)"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9x", TBreakByteCheck::NotANumber, -1,
         "'\xC3\xA9\xC3\xA9\xC3\xA9' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -1;
        EXPECT_EQ(CheckBreakByteText(c.text, value), c.check);
        // Every rejected text leaves -1 here, which no valid break byte can be.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(BreakByteCheckMessage(c.check, c.text), c.message);
    }
}

} // namespace
