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
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// The batches reach the view at most this often while lines arrive.
constexpr int kFlushMilliseconds = 20;
constexpr int kLinesPerFlushMillisecond = 500;

}  // namespace

// The lines' texts live in large shared chunks, not one string a line: a long result list
// would otherwise cost an allocation per line and per file name, and their frees at the end.
class TSearchListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= shown_)
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return Line(index.row());
        return {};
    }

    // The line is the parts one after the other; the file name is its first fileNameLength
    // characters, or the whole line when that is 0.
    void Add(std::initializer_list<QStringView> parts, qsizetype fileNameLength)
    {
        qsizetype length = 0;
        bool wide = false;
        for (const QStringView part : parts) {
            length += part.size();
            for (const QChar ch : part)
                wide = wide || ch.unicode() > 0xFF;
        }
        unsigned char* text = Reserve(length, wide);
        for (const QStringView part : parts) {
            if (wide) {
                std::memcpy(text, part.utf16(), static_cast<std::size_t>(part.size()) * sizeof(char16_t));
                text += static_cast<std::size_t>(part.size()) * sizeof(char16_t);
            } else {
                for (const QChar ch : part)
                    *text++ = static_cast<unsigned char>(ch.unicode());
            }
        }
        rows_.back().fileLength = static_cast<std::uint32_t>(std::clamp<qsizetype>(fileNameLength, 0, length));
    }
    // A file name that is not the line's start is kept after the line.
    void Add(const QString& line, const QString& fileName)
    {
        if (fileName.isEmpty() || line.startsWith(fileName)) {
            Add({QStringView(line)}, fileName.size());
            return;
        }
        Add({QStringView(line), QStringView(fileName)}, 0);
        TRow& row = rows_.back();
        row.fileStart = row.lineLength = static_cast<std::uint32_t>(line.size());
        row.fileLength = static_cast<std::uint32_t>(fileName.size());
    }
    void Flush()
    {
        const int count = Count();
        if (count == shown_)
            return;
        beginInsertRows({}, shown_, count - 1);
        shown_ = count;
        endInsertRows();
    }
    void Clear()
    {
        beginResetModel();
        rows_.clear();
        chunks_.clear();
        shown_ = 0;
        endResetModel();
    }
    int Count() const { return static_cast<int>(rows_.size()); }
    QString Line(int index) const
    {
        const TRow& row = rows_[index];
        return Text(row, 0, row.lineLength);
    }
    // The file name kept beside the line; empty when the line itself is the file name.
    QString File(int index) const
    {
        const TRow& row = rows_[index];
        return Text(row, row.fileStart, row.fileLength);
    }

private:
    // Chunks hold at least this many bytes; a longer line gets a chunk of its own size.
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // A row's text is one byte a character when every character is Latin-1 (file names almost
    // always are), else UTF-16; half the memory is half the pages a long list touches.
    struct TRow {
        std::uint32_t chunk = 0;
        std::uint32_t start = 0;  // in bytes
        std::uint32_t lineLength = 0;
        // In characters from start; a fileLength of 0 means the line is the file name.
        std::uint32_t fileStart = 0;
        std::uint32_t fileLength = 0;
        bool wide = false;
    };

    // Room for a new row of length characters, which it fills; the row is added with the
    // whole text as its line. A chunk never moves, so earlier rows stay put.
    unsigned char* Reserve(qsizetype length, bool wide)
    {
        const std::size_t needed = static_cast<std::size_t>(length) * (wide ? sizeof(char16_t) : 1);
        if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < needed) {
            const std::size_t capacity = std::max(kChunkBytes, needed);
            // Left uninitialised: every byte is written before any row reads it.
            chunks_.push_back({std::unique_ptr<unsigned char[]>(new unsigned char[capacity]), capacity, 0});
        }
        TChunk& chunk = chunks_.back();
        TRow row;
        row.chunk = static_cast<std::uint32_t>(chunks_.size() - 1);
        row.start = static_cast<std::uint32_t>(chunk.used);
        row.lineLength = static_cast<std::uint32_t>(length);
        row.wide = wide;
        rows_.push_back(row);
        chunk.used += needed;
        return chunk.text.get() + row.start;
    }
    QString Text(const TRow& row, std::uint32_t start, std::uint32_t length) const
    {
        const unsigned char* text = chunks_[row.chunk].text.get() + row.start;
        if (!row.wide)
            return QString::fromLatin1(reinterpret_cast<const char*>(text) + start, static_cast<qsizetype>(length));
        QString result(static_cast<qsizetype>(length), Qt::Uninitialized);
        std::memcpy(result.data(), text + std::size_t{start} * sizeof(char16_t),
                    std::size_t{length} * sizeof(char16_t));
        return result;
    }

    struct TChunk {
        std::unique_ptr<unsigned char[]> text;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    std::vector<TChunk> chunks_;
    std::vector<TRow> rows_;
    int shown_ = 0;
};

namespace {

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
    LineAdded();
}

void TSearchListBox::AddLine(std::initializer_list<QStringView> parts, qsizetype fileNameLength)
{
    model_->Add(parts, fileNameLength);
    LineAdded();
}

void TSearchListBox::LineAdded()
{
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
    QString file = model_->File(index);
    return file.isEmpty() ? model_->Line(index) : file;
}

void TSearchListBox::Clear()
{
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
    FlushLines();
    setCurrentIndex(model_->index(index, 0));
}

bool TSearchListBox::Selected(int index) const
{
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
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(down_, &QToolButton::clicked, this, &TSpinButton::DownClick);
}
