#include "MessageBox.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

TMessageBoxHook& MessageBoxHook()
{
    static TMessageBoxHook hook;
    return hook;
}

TModalDialogHook& ModalDialogHook()
{
    static TModalDialogHook hook;
    return hook;
}

constexpr int kTitleBarButtonsWidth = 110;

QMessageBox::Icon ToQtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Stop: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TMsgResult ShowMessageBox(QWidget* parent, const TMessageBoxRequest& request)
{
    if (MessageBoxHook())
        return MessageBoxHook()(request);

    QMessageBox box(ToQtIcon(request.icon), request.title, request.text, QMessageBox::NoButton, parent);
    struct TButton {
        QMessageBox::StandardButton qt;
        TMsgResult result;
    };
    TButton buttons[3];
    int count = 0;
    switch (request.buttons) {
    case TMsgButtons::Ok: buttons[count++] = {QMessageBox::Ok, TMsgResult::Ok}; break;
    case TMsgButtons::OkCancel:
        buttons[count++] = {QMessageBox::Ok, TMsgResult::Ok};
        buttons[count++] = {QMessageBox::Cancel, TMsgResult::Cancel};
        break;
    case TMsgButtons::YesNo:
        buttons[count++] = {QMessageBox::Yes, TMsgResult::Yes};
        buttons[count++] = {QMessageBox::No, TMsgResult::No};
        break;
    case TMsgButtons::YesNoCancel:
        buttons[count++] = {QMessageBox::Yes, TMsgResult::Yes};
        buttons[count++] = {QMessageBox::No, TMsgResult::No};
        buttons[count++] = {QMessageBox::Cancel, TMsgResult::Cancel};
        break;
    case TMsgButtons::RetryCancel:
        buttons[count++] = {QMessageBox::Retry, TMsgResult::Retry};
        buttons[count++] = {QMessageBox::Cancel, TMsgResult::Cancel};
        break;
    }
    QMessageBox::StandardButtons set;
    for (int i = 0; i < count; ++i)
        set |= buttons[i].qt;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons[0].qt);
    // Closing the box by its frame or Escape gives the most cautious answer.
    box.setEscapeButton(buttons[count - 1].qt);
    // A box sizes itself to its text and buttons; the window manager then cuts a longer title
    // ("Orbelane for Windows 95\NT" over "Data from this page copied...") to a few letters.
    // The frame's title font is not known here: a bold application font with room for the
    // frame's buttons comes close enough.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(request.title) + kTitleBarButtonsWidth;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    const int chosen = box.exec();
    for (int i = 0; i < count; ++i)
        if (chosen == buttons[i].qt)
            return buttons[i].result;
    return buttons[count - 1].result;
}

int ExecModal(QDialog& dialog)
{
    if (ModalDialogHook())
        return ModalDialogHook()(dialog);
    return dialog.exec();
}

void SetMessageBoxHook(TMessageBoxHook hook)
{
    MessageBoxHook() = std::move(hook);
}

void SetModalDialogHook(TModalDialogHook hook)
{
    ModalDialogHook() = std::move(hook);
}
