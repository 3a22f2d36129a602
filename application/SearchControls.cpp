/*
 * Shows a growing list of search result lines without making the view work for each one, and
 * provides a pair of small up and down buttons. Lines go into the model at once but become rows in
 * batches, when a timer fires or when a caller needs the rows. Count, Line and FileName read the
 * stored lines, while selection works on rows the view knows. Painting goes through a delegate
 * that calls the owner's draw function if one is set.
 */
#include "SearchControls.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The batches reach the view at most this often while lines arrive.
constexpr int kFlushMilliseconds = 20;
// Above 40000 lines this sets the wait: 100000 lines give 100000 / 2000 = 50 ms between batches,
// while 10000 lines would give 5 and stay at the 20 ms minimum.
constexpr int kLinesPerFlushMillisecond = 2000;

}  // namespace

// Holds more lines than it admits to: shown_ is the number of rows announced to the view and lags
// behind lines_ until Flush. lines_ and files_ grow and empty together, so one index serves both.
class TSearchListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= shown_)
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return lines_[index.row()];
        return {};
    }

    void Add(const QString& line, const QString& fileName)
    {
        lines_.push_back(line);
        files_.push_back(fileName);
    }
    void Flush()
    {
        const int count = static_cast<int>(lines_.size());
        if (count == shown_)
            return;
        // The range is inclusive: with 3 rows shown and 5 lines stored, rows 3 to 4 are announced.
        // shown_ may change only between the begin and end calls, as Qt's model contract demands.
        beginInsertRows({}, shown_, count - 1);
        shown_ = count;
        endInsertRows();
    }
    void Clear()
    {
        beginResetModel();
        lines_.clear();
        files_.clear();
        shown_ = 0;
        endResetModel();
    }
    int Count() const { return static_cast<int>(lines_.size()); }
    const QString& Line(int index) const { return lines_[index]; }
    const QString& File(int index) const { return files_[index]; }

private:
    std::vector<QString> lines_;
    std::vector<QString> files_;
    int shown_ = 0;
};

namespace {

// Keeps pointers to the list box's own draw function and row height, so a later SetDrawItem or
// SetItemHeight takes effect without a new delegate. Both must live as long as the delegate
// paints.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    TOwnerDrawDelegate(QObject* parent, const TSearchListBox::TDrawItem* draw, const int* height)
        : QStyledItemDelegate(parent), draw_(draw), height_(height)
    {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!*draw_) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setBrush(option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        (*draw_)(*painter, option.rect, index.row(), selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(*height_);
        return size;
    }

private:
    const TSearchListBox::TDrawItem* draw_;
    const int* height_;
};

}  // namespace

TSearchListBox::TSearchListBox(QWidget* parent) : QTreeView(parent), model_(new TSearchListModel(this))
{
    setModel(model_);
    // Lets the view measure one row and use its height for the rest, which suits a delegate that
    // gives every row the same height.
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TOwnerDrawDelegate(this, &drawItem_, &itemHeight_));
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kFlushMilliseconds);
    connect(flushTimer_, &QTimer::timeout, this, [this] { model_->Flush(); });
}

TSearchListBox::~TSearchListBox() = default;

void TSearchListBox::AddLine(const QString& line, const QString& fileName)
{
    model_->Add(line, fileName);
    // A running timer is left alone: restarting it at each line would put the batch off for as
    // long as lines keep arriving.
    if (!flushTimer_->isActive()) {
        // Each batch costs the view a pass over all its rows; a long list waits longer between
        // batches, so that their passes stay a fixed share of the work.
        flushTimer_->start(std::max(kFlushMilliseconds, Count() / kLinesPerFlushMillisecond));
    }
}

int TSearchListBox::Count() const
{
    return model_->Count();
}

QString TSearchListBox::Line(int index) const
{
    return index >= 0 && index < Count() ? model_->Line(index) : QString();
}

QString TSearchListBox::FileName(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    // A line added without a file name is taken to be the file name itself.
    return model_->File(index).isEmpty() ? model_->Line(index) : model_->File(index);
}

void TSearchListBox::Clear()
{
    // Nothing is left to flush, and the next AddLine starts the timer afresh with the short wait
    // of an empty list.
    flushTimer_->stop();
    model_->Clear();
}

int TSearchListBox::ItemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TSearchListBox::SetItemIndex(int index)
{
    // The model gives an invalid index for a row not yet announced, so a line added a moment ago
    // could not be made current without this.
    FlushLines();
    setCurrentIndex(model_->index(index, 0));
}

bool TSearchListBox::Selected(int index) const
{
    // Nothing is flushed here: a line still waiting for its batch has no valid index and counts as
    // not selected.
    return selectionModel()->isSelected(model_->index(index, 0));
}

void TSearchListBox::SetSelected(int index, bool selected)
{
    FlushLines();
    selectionModel()->select(model_->index(index, 0),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void TSearchListBox::FlushLines() const
{
    flushTimer_->stop();
    model_->Flush();
}

void TSearchListBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    // Makes the view ask the delegate for the row height again.
    doItemsLayout();
}

void TSearchListBox::SetDrawItem(TDrawItem draw)
{
    drawItem_ = std::move(draw);
    viewport()->update();
}

void TSearchListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

bool TSearchListBox::event(QEvent* event)
{
    // A list coming into view has its waiting lines as rows at once, not at the next timeout.
    if (event->type() == QEvent::Show)
        FlushLines();
    return QTreeView::event(event);
}

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("Up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setFixedSize(16, 11);
        // Holding a button down emits clicked again and again, so UpClick and DownClick repeat as
        // well.
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(down_, &QToolButton::clicked, this, &TSpinButton::DownClick);
}
