/*
 * Places a modeless search dialog beside its owner and reads the choices straight from its
 * widgets. Execute positions the dialog only while it is hidden, then shows it and selects the old
 * text so that typing replaces it. PlaceBesideOwner gathers the frame sizes and the screen, while
 * PlaceBesideFrame is pure geometry that needs no window. A click on FindNext emits Find.
 */
#include "FindDialog.h"

#include "ui_FindDialog.h"

#include <QLayout>
#include <QScreen>

#include <algorithm>

QPoint PlaceBesideFrame(const QRect& frame, const QSize& size, const QRect& screen)
{
    // Lined up with an edge of the frame, moved only as far as the screen needs.
    const auto within = [](int at, int length, int first, int last) {
        // The lower bound is applied last, so a length greater than the screen starts at its first
        // pixel instead of before it.
        return std::max(first, std::min(at, last - length + 1));
    };
    const int top = within(frame.top(), size.height(), screen.top(), screen.bottom());
    const int left = within(frame.left(), size.width(), screen.left(), screen.right());
    const bool fitsAcross = size.width() <= screen.width();
    const bool fitsDown = size.height() <= screen.height();
    // QRect::right() is the last column inside, so the sum is the dialog's own last column: a
    // frame ending at 929 and a width of 350 give 1279, which just fits a 1280 wide screen.
    if (fitsDown && frame.right() + size.width() <= screen.right())
        return {frame.right() + 1, top};
    if (fitsDown && frame.left() - size.width() >= screen.left())
        return {frame.left() - size.width(), top};
    if (fitsAcross && frame.bottom() + size.height() <= screen.bottom())
        return {left, frame.bottom() + 1};
    return {std::max(screen.left(), screen.right() - size.width() + 1),
            std::max(screen.top(), screen.bottom() - size.height() + 1)};
}

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFindDialog>())
{
    ui->setupUi(this);
    setModal(false);
    // A fixed size, as the platform's find dialog has.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->FindWhat, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui->FindNext->setEnabled(!text.isEmpty()); });
    connect(ui->FindNext, &QPushButton::clicked, this, &TFindDialog::Find);
    connect(ui->Cancel, &QPushButton::clicked, this, &QDialog::close);
}

TFindDialog::~TFindDialog() = default;

QString TFindDialog::FindText() const
{
    return ui->FindWhat->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    ui->FindWhat->setText(text);
}

bool TFindDialog::MatchCase() const
{
    return ui->MatchCase->isChecked();
}

bool TFindDialog::WholeWord() const
{
    return ui->WholeWord->isChecked();
}

bool TFindDialog::Down() const
{
    return ui->Down->isChecked();
}

void TFindDialog::Execute()
{
    if (!isVisible())
        PlaceBesideOwner();
    show();
    raise();
    activateWindow();
    ui->FindWhat->setFocus();
    ui->FindWhat->selectAll();
}

void TFindDialog::PlaceBesideOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || !owner->screen())
        return;
    // Settles the fixed size now, since size() is read below before the first showing.
    layout()->activate();
    // The window manager frames the dialog as it frames its owner; before the dialog's first
    // showing its own frame is not known yet.
    const QRect ownerFrame = owner->frameGeometry();
    // Width and height the window manager adds around the owner; a negative difference counts as
    // 0.
    const QSize decoration = ownerFrame.size() - owner->geometry().size();
    const QSize frame = size() + decoration.expandedTo(QSize(0, 0));
    move(PlaceBesideFrame(ownerFrame, frame, owner->screen()->availableGeometry()));
}
