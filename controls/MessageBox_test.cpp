/*
 * Tests message boxes and modal dialogs in two ways: with a hook that answers in the user's place,
 * and with the real box closed by a timer. The hooks are global to the program, so a test that
 * sets one clears it again before it ends; otherwise later tests would never reach a real box.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MessageBox, HookReadsTheRequestAndAnswers)
{
    TMessageBoxRequest seen;
    SetMessageBoxHook([&](const TMessageBoxRequest& request) {
        seen = request;
        return TMsgResult::No;
    });
    const auto result = ShowMessageBox(nullptr, {"Title", "Delete it?", TMsgIcon::Question, TMsgButtons::YesNo});
    // The hook refers to the local "seen", so it has to go before that does.
    SetMessageBoxHook({});
    EXPECT_EQ(result, TMsgResult::No);
    EXPECT_EQ(seen.title, "Title");
    EXPECT_EQ(seen.text, "Delete it?");
    EXPECT_EQ(seen.buttons, TMsgButtons::YesNo);
}

TEST(MessageBox, RealBoxMapsItsButtons)
{
    // Without a hook the real box runs; answer it the way a person would, by its button.
    QTimer::singleShot(0, [] {
        // The timer is queued first and fires inside the box's own event loop, since
        // ShowMessageBox does not return until a button is chosen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, {"T", "x", TMsgIcon::Stop, TMsgButtons::OkCancel}), TMsgResult::Cancel);
}

TEST(MessageBox, ABoxIsWideEnoughForItsTitle)
{
    const QString title = QStringLiteral("Orbelane for Windows 95\\NT");
    // Stays 0 if the timer finds no box, which fails the width check.
    int width = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                width = box->width();
                box->button(QMessageBox::Ok)->click();
            }
    });
    ShowMessageBox(nullptr, {title, "Done", TMsgIcon::None, TMsgButtons::Ok});
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The box reserves 110 pixels beside the bold title; the test asks for 100.
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

TEST(MessageBox, ModalHookDrivesTheDialog)
{
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("Edit1");
    // Works on the dialog without running it, and its return value becomes the result of
    // ExecModal.
    SetModalDialogHook([](QDialog& d) {
        d.findChild<QLineEdit*>("Edit1")->setText("typed");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ExecModal(dialog), QDialog::Accepted);
    SetModalDialogHook({});
    EXPECT_EQ(edit->text(), "typed");
}
