/*
 * Tells the program's page changes from the user's by a depth counter. The methods here raise it
 * while they call QTabWidget, whose currentChanged arrives during that call and is passed on as
 * Change only at depth zero.
 */
#include "PageControl.h"

namespace {

// Marks the program's own changes for the lifetime of one call, also when it throws.
class TProgramChange {
public:
    // A count, not a flag, so nested changes stay marked until the outermost ends.
    explicit TProgramChange(int& depth) : depth_(depth) { ++depth_; }
    ~TProgramChange() { --depth_; }
    TProgramChange(const TProgramChange&) = delete;
    TProgramChange& operator=(const TProgramChange&) = delete;

private:
    int& depth_;
};

}  // namespace

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &TPageControl::OnCurrentChanged);
}

void TPageControl::SetActivePageIndex(int index)
{
    TProgramChange change(programChange_);
    QTabWidget::setCurrentIndex(index);
}

void TPageControl::SetActivePage(QWidget* page)
{
    TProgramChange change(programChange_);
    QTabWidget::setCurrentWidget(page);
}

int TPageControl::AddPage(QWidget* page, const QString& caption)
{
    // The first page added becomes current, which also signals.
    TProgramChange change(programChange_);
    return addTab(page, caption);
}

void TPageControl::RemovePage(int index)
{
    TProgramChange change(programChange_);
    removeTab(index);
}

void TPageControl::SelectNextPage()
{
    if (count() == 0)
        return;
    // With three pages, 2 leads to (2 + 1) % 3 = 0.
    SetActivePageIndex((currentIndex() + 1) % count());
}

void TPageControl::OnCurrentChanged(int)
{
    if (programChange_ == 0)
        emit Change();
}
