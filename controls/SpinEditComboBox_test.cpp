/*
 * Drives the spin edit and the combo box the way a program and a user would, and counts the change
 * events that follow. For the spin edit both sources report, since any new text is a change; for
 * the combo box a text set by the program stays silent while typing and picking report. A signal
 * spy does the counting, and key presses come from QTest.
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
    // The spy is attached after the range and the 80 are set, so the changes made by that setup
    // are not counted.
    QSignalSpy changes(&spin, &TSpinEdit::Change);
    spin.SetValue(2000);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<TSpinEdit*>(), &spin);
    EXPECT_EQ(spin.Value(), 2000);
    spin.SetValue(2000);  // the same text: no change
    EXPECT_EQ(changes.count(), 1);
    // 70000 is clamped to 65535, which still differs from the shown 2000, so a second change is
    // reported.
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
    // Value is read inside the signal, so seen holds what a listener would get at that moment, not
    // the final number.
    QObject::connect(&spin, &TSpinEdit::Change, [&seen](TSpinEdit* s) { seen.push_back(s->Value()); });
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    QTest::keyClicks(&spin, "100");
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 10, 100}));  // the empty field reads as the minimum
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
    // The items stand in code order from 0, so the entry for 13 is found at index 13.
    EXPECT_EQ(combo.currentIndex(), 13);
    combo.SetText("9");
    EXPECT_EQ(combo.Text(), "9");
    EXPECT_EQ(changes.count(), 0);

    combo.show();
    combo.lineEdit()->setFocus();
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), "01");
    // One change for each typed character: first "0" replaces the selected text, then "01".
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(combo.Text(), "01");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 127);  // typed texts are not added
    const int before = changes.count();
    emit combo.activated(10);  // what a pick from the list sends
    EXPECT_EQ(changes.count(), before + 1);
}

}  // namespace
