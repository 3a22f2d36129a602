#include "ExtListView.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A row is one byte string: a flag byte (1 when the texts are UTF-16 code units, 0 when every
// character fits in Latin-1, one byte each, as archive names mostly do), the cell count and
// each cell's length in code units as base-128 numbers, a pad byte where UTF-16 texts need an
// even start, then the cells' texts one after another. A cell is read in place.
using TRowText = QByteArray;

// How long rows added in a burst wait before the view hears of them.
constexpr int kFlushDelayMs = 50;

struct TCellView {
    const char* data = nullptr;
    qsizetype length = 0;
    bool wide = false;

    char16_t At(qsizetype i) const
    {
        if (!wide)
            return static_cast<unsigned char>(data[i]);
        char16_t unit = 0;
        std::memcpy(&unit, data + 2 * i, sizeof unit);
        return unit;
    }
    QString ToString() const
    {
        if (!wide)
            return QString::fromLatin1(data, length);
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), data, static_cast<std::size_t>(length) * 2);
        return text;
    }
};

qsizetype ReadLength(const char*& at)
{
    qsizetype value = 0;
    int shift = 0;
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(*at++);
        value |= static_cast<qsizetype>(byte & 0x7F) << shift;
        shift += 7;
    } while ((byte & 0x80) != 0);
    return value;
}

qsizetype LengthSize(qsizetype value)
{
    qsizetype size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

char* WriteLength(char* at, qsizetype value)
{
    do {
        auto byte = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        *at++ = static_cast<char>(byte);
    } while (value != 0);
    return at;
}

qsizetype RowCells(const TRowText& row)
{
    if (row.isEmpty())
        return 0;
    const char* at = row.constData() + 1;
    return ReadLength(at);
}

TCellView RowCell(const TRowText& row, qsizetype cell)
{
    if (row.isEmpty() || cell < 0)
        return {};
    const char* base = row.constData();
    const bool wide = (base[0] & 1) != 0;
    const char* at = base + 1;
    const qsizetype cells = ReadLength(at);
    if (cell >= cells)
        return {};
    qsizetype offset = 0;
    qsizetype length = 0;
    for (qsizetype k = 0; k < cells; ++k) {
        const qsizetype n = ReadLength(at);
        if (k < cell)
            offset += n;
        else if (k == cell)
            length = n;
    }
    if (wide && (at - base) % 2 != 0)
        ++at;
    return {at + offset * (wide ? 2 : 1), length, wide};
}

TRowText EncodeRow(const QStringView* cells, qsizetype count)
{
    bool wide = false;
    qsizetype units = 0;
    qsizetype header = 1 + LengthSize(count);
    for (qsizetype k = 0; k < count; ++k) {
        const QStringView cell = cells[k];
        units += cell.size();
        header += LengthSize(cell.size());
        for (qsizetype i = 0; i < cell.size() && !wide; ++i)
            wide = cell[i].unicode() > 0xFF;
    }
    if (wide && header % 2 != 0)
        ++header;
    TRowText row(header + units * (wide ? 2 : 1), Qt::Uninitialized);
    char* at = row.data();
    *at++ = wide ? 1 : 0;
    at = WriteLength(at, count);
    for (qsizetype k = 0; k < count; ++k)
        at = WriteLength(at, cells[k].size());
    if (at - row.constData() < header)
        *at++ = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const QStringView cell = cells[k];
        if (wide) {
            // An empty cell may have no data at all: memcpy must not see its null pointer.
            if (!cell.isEmpty())
                std::memcpy(at, cell.utf16(), static_cast<std::size_t>(cell.size()) * 2);
            at += cell.size() * 2;
        } else {
            for (const QChar ch : cell)
                *at++ = static_cast<char>(ch.unicode());
        }
    }
    return row;
}

}  // namespace

// The rows and the header of a TExtlistView. The view knows only the first `shown` rows; the
// rest were added since the last flush.
class TExtlistModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<TRowText> rows;
    int shown = 0;
    QStringList labels;
    int columns = 1;  // as many as a QTreeWidget starts with

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown)
            return {};
        return RowCell(rows[static_cast<std::size_t>(index.row())], index.column()).ToString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns)
            return {};
        // A column without a label is called by its number, as in a QTreeWidget.
        return section < labels.size() ? labels[section] : QString::number(section + 1);
    }

    void Flush()
    {
        const int total = static_cast<int>(rows.size());
        if (shown >= total)
            return;
        beginInsertRows(QModelIndex(), shown, total - 1);
        shown = total;
        endInsertRows();
    }

    void SetColumns(int count)
    {
        count = std::max(count, 0);
        if (count > columns) {
            beginInsertColumns(QModelIndex(), columns, count - 1);
            columns = count;
            endInsertColumns();
        } else if (count < columns) {
            beginRemoveColumns(QModelIndex(), count, columns - 1);
            columns = count;
            endRemoveColumns();
        }
    }

    void SetLabels(const QStringList& texts)
    {
        labels = texts;
        if (texts.size() > columns)
            SetColumns(static_cast<int>(texts.size()));
        if (columns > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }

    void Clear()
    {
        beginResetModel();
        rows = {};
        shown = 0;
        endResetModel();
    }

    // Puts the rows in the given order (order[i] is the old index of the new row i); the
    // view's current row and selection follow their rows.
    void Permute(const std::vector<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newIndex(order.size());
        std::vector<TRowText> sorted;
        sorted.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newIndex[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
            sorted.push_back(std::move(rows[static_cast<std::size_t>(order[i])]));
        }
        rows = std::move(sorted);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from)
            to.push_back(index.isValid() && index.row() < static_cast<int>(newIndex.size())
                             ? createIndex(newIndex[static_cast<std::size_t>(index.row())], index.column())
                             : QModelIndex());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
};

namespace {

// A header whose cut texts end in an ellipsis, as the cells' do: this Qt's header draws a text
// wider than its section clipped, without one.
class TElidingHeader : public QHeaderView {
public:
    explicit TElidingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        int room = sectionSize(logicalIndex) - 2 * margin;
        if (option->sortIndicator != QStyleOptionHeader::None)
            room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(room, 0));
    }
};

}  // namespace

TExtlistView::TExtlistView(QWidget* parent) : QTreeView(parent)
{
    // Set up as the tree view sets up its own header.
    auto* head = new TElidingHeader(this);
    head->setSectionsMovable(true);
    head->setStretchLastSection(true);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHeader(head);
    model_ = new TExtlistModel(this);
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TExtlistView::ColClick);
    // Only a drag (or a double click on a divider) is the user's: the header also resizes its
    // stretched last column by itself whenever the list's width changes.
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (!fitting_ && QGuiApplication::mouseButtons() != Qt::NoButton)
            userSizedColumns_ = true;
    });
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kFlushDelayMs);
    connect(flushTimer_, &QTimer::timeout, this, [this] {
        const int shownBefore = model_->shown;
        model_->Flush();
        Flushed(shownBefore);
    });
}

TExtlistView::~TExtlistView() = default;

void TExtlistView::setHeaderLabels(const QStringList& labels)
{
    model_->SetLabels(labels);
}

void TExtlistView::setColumnCount(int columns)
{
    model_->SetColumns(columns);
}

int TExtlistView::columnCount() const
{
    return model_->columns;
}

QString TExtlistView::HeaderText(int column) const
{
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int TExtlistView::AddRow(const QString& caption, const QStringList& subItems)
{
    const qsizetype cells = 1 + subItems.size();
    QVarLengthArray<QStringView, 8> views;
    views.append(caption);
    for (qsizetype k = 1; k < cells; ++k)
        views.append(subItems[k - 1]);
    model_->rows.push_back(EncodeRow(views.constData(), cells));
    return RowAdded();
}

int TExtlistView::AddCells(std::initializer_list<QStringView> cells)
{
    model_->rows.push_back(EncodeRow(cells.begin(), static_cast<qsizetype>(cells.size())));
    return RowAdded();
}

int TExtlistView::AddRowOf(const TExtlistView& source, int row, int subItems)
{
    if (row < 0 || row >= source.RowCount())
        return -1;
    const TRowText& text = source.model_->rows[static_cast<std::size_t>(row)];
    const qsizetype cells = std::min<qsizetype>(RowCells(text), 1 + std::max(subItems, 0));
    if (cells == RowCells(text)) {
        model_->rows.push_back(text);
    } else {
        std::vector<QString> kept;
        for (qsizetype k = 0; k < cells; ++k)
            kept.push_back(RowCell(text, k).ToString());
        const std::vector<QStringView> views(kept.begin(), kept.end());
        model_->rows.push_back(EncodeRow(views.data(), cells));
    }
    return RowAdded();
}

int TExtlistView::RowAdded()
{
    if (!flushTimer_->isActive())
        flushTimer_->start();
    return static_cast<int>(model_->rows.size()) - 1;
}

QString TExtlistView::Caption(int row) const
{
    FlushRows();
    if (row < 0 || row >= RowCount())
        return {};
    return RowCell(model_->rows[static_cast<std::size_t>(row)], 0).ToString();
}

QString TExtlistView::SubItem(int row, int index) const
{
    FlushRows();
    if (row < 0 || row >= RowCount() || index < 0)
        return {};
    return RowCell(model_->rows[static_cast<std::size_t>(row)], index + 1).ToString();
}

int TExtlistView::RowCount() const
{
    return static_cast<int>(model_->rows.size());
}

void TExtlistView::FlushRows() const
{
    if (model_->shown < static_cast<int>(model_->rows.size())) {
        flushTimer_->stop();
        const int shownBefore = model_->shown;
        model_->Flush();
        // Reading the rows back changes nothing the user sees but the widths of a first fill.
        const_cast<TExtlistView*>(this)->Flushed(shownBefore);
    }
}

void TExtlistView::Flushed(int shownBefore)
{
    if (shownBefore == 0 && model_->shown > 0)
        fitPending_ = true;
    FitIfPending();
}

void TExtlistView::FitIfPending()
{
    if (fitPending_ && isVisible()) {
        fitPending_ = false;
        FitColumns();
    }
}

void TExtlistView::clear()
{
    flushTimer_->stop();
    model_->Clear();
    // The next rows fill the list anew and fit its columns again.
    fitPending_ = false;
    wantedWidths_.clear();
    userSizedColumns_ = false;
}

std::vector<int> TExtlistView::WantedColumnWidths() const
{
    const int columns = model_->columns;
    std::vector<int> wanted(static_cast<std::size_t>(std::max(columns, 0)), 0);
    const QHeaderView* head = header();
    // Room for the sort arrow, which the first header click adds.
    const int arrow = head->isSortIndicatorShown() ? 0
                                                   : style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, head) +
                                                         style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rows = std::min(model_->shown, kFitRows);
    for (int column = 0; column < columns; ++column) {
        int width = head->sectionSizeHint(column) + arrow;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model_->index(row, column);
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        wanted[static_cast<std::size_t>(column)] = width;
    }
    return wanted;
}

void TExtlistView::FitColumns()
{
    // A hidden list has no width to fit into yet: it fits when it is shown.
    if (!isVisible()) {
        fitPending_ = true;
        return;
    }
    // The rows come in here without the first fill's own call of this fit.
    flushTimer_->stop();
    model_->Flush();
    wantedWidths_ = WantedColumnWidths();
    FitColumnsTo(wantedWidths_);
    userSizedColumns_ = false;
}

void TExtlistView::FitColumnsTo(const std::vector<int>& wanted)
{
    // The vertical scroll bar a longer list brings takes its room from the columns.
    int room = viewport()->width();
    if (!verticalScrollBar()->isVisible())
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (wanted.empty() || room <= 0)
        return;
    // The largest common cap under which the columns fit: every column narrower than it keeps
    // its width, every wider one is cut to it.
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    int cap = sorted.back();
    long long narrower = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const long long wider = static_cast<long long>(sorted.size() - i);
        if (narrower + wider * sorted[i] > room) {
            cap = static_cast<int>(std::max<long long>(1, (room - narrower) / wider));
            break;
        }
        narrower += sorted[i];
    }
    // A column that needs little more than that cap (a date, a size) stays whole when the much
    // wider ones (names, paths) can give it the room and still keep two thirds of the cap: a
    // cut name or path still says what it is, a cut date says nothing.
    const auto staysWhole = [cap](int width) { return 2 * qint64{width} <= 3 * qint64{cap}; };
    qint64 whole = 0;
    qint64 cut = 0;
    for (const int width : wanted) {
        if (staysWhole(width))
            whole += width;
        else
            ++cut;
    }
    const qint64 cutWidth = cut > 0 ? (room - whole) / cut : 0;
    const bool keepShortWhole = cut > 0 && 3 * cutWidth >= 2 * qint64{cap};
    fitting_ = true;
    for (std::size_t column = 0; column < wanted.size(); ++column) {
        const int width = wanted[column];
        if (!keepShortWhole)
            setColumnWidth(static_cast<int>(column), std::min(width, cap));
        else
            setColumnWidth(static_cast<int>(column),
                           staysWhole(width) ? width : static_cast<int>(std::min<qint64>(width, cutWidth)));
    }
    fitting_ = false;
}

void TExtlistView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    if (fitPending_ && isVisible())
        FitIfPending();
    else if (!userSizedColumns_ && !wantedWidths_.empty() && event->size().width() != event->oldSize().width())
        FitColumnsTo(wantedWidths_);
}

int TExtlistView::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TExtlistView::SetCurrentRow(int row)
{
    FlushRows();
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

bool TExtlistView::IsRowSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void TExtlistView::SetRowSelected(int row, bool selected)
{
    FlushRows();
    selectionModel()->select(model_->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

bool TExtlistView::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Polish)
        FlushRows();
    const bool result = QTreeView::event(event);
    // Filled while hidden (an archive page's rows are copied in before the page shows it).
    if (event->type() == QEvent::Show)
        FitIfPending();
    return result;
}

void TExtlistView::ColClick(int column)
{
    if (FColumnClickHook)
        FColumnClickHook(this, column);
    if (!FAutoSort)
        return;
    FSortAscending = column == FSortColumn ? !FSortAscending : true;
    FSortColumn = column;
    Resort();
    emit AfterSort();
}

void TExtlistView::Resort()
{
    if (FAutoSort)
        SortByColumn(FSortColumn, FSortAscending);
}

namespace {

// A whole decimal number with an optional sign after leading blanks, read from n code units.
template <class TAt>
bool ParseInt64(qsizetype n, TAt&& at, std::int64_t& value)
{
    qsizetype i = 0;
    while (i < n && at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (at(i) == u'-' || at(i) == u'+')) {
        negative = at(i) == u'-';
        ++i;
    }
    if (i == n)
        return false;
    // Accumulated as a negative number so that the most negative value fits too.
    std::int64_t result = 0;
    for (; i < n; ++i) {
        const char16_t ch = at(i);
        if (ch < u'0' || ch > u'9')
            return false;
        const int digit = ch - u'0';
        if (result < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return false;
        result = result * 10 - digit;
    }
    if (!negative) {
        if (result == std::numeric_limits<std::int64_t>::min())
            return false;
        result = -result;
    }
    value = result;
    return true;
}

bool IsNumberKey(QStringView text, std::int64_t& value)
{
    return TextToInt64(text, value) && value != 0;
}

bool IsNumberKey(const TCellView& cell, std::int64_t& value)
{
    return ParseInt64(
               cell.length, [&cell](qsizetype i) { return cell.At(i); }, value) &&
           value != 0;
}

// The collation QString::localeAwareCompare uses: the default locale's. Its C collation is
// the comparison of UTF-16 code units, which the C collator's sort keys (UTF-8 bytes) do not
// keep for characters past the surrogates, so for C the texts are compared as they are.
struct TTextOrder {
    QCollator collator;
    bool plain = collator.locale().language() == QLocale::C;
};

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

bool TextToInt64(QStringView text, std::int64_t& value)
{
    return ParseInt64(
        text.size(), [text](qsizetype i) { return text[i].unicode(); }, value);
}

bool TextToInt64(const QString& text, std::int64_t& value)
{
    return TextToInt64(QStringView(text), value);
}

int NumericOrTextCompare(const QString& a, const QString& b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    const bool aNumber = IsNumberKey(a, x);
    const bool bNumber = IsNumberKey(b, y);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    if (aNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    const int collated = Sign(QString::localeAwareCompare(a, b));
    if (collated != 0)
        return collated;
    // Texts the collation calls equal still get an order, so that the order stays total.
    return Sign(a.compare(b));
}

void TExtlistView::SortByColumn(int column, bool ascending)
{
    if (column < 0)
        return;
    FlushRows();
    const std::vector<TRowText>& rows = model_->rows;
    // Numbers come before texts, so each group sorts on its own: numbers by value, texts by
    // their collation keys (made once a row), ties by the texts' code units. A stable sort
    // with the comparison turned round keeps equal rows in their order both ways.
    std::vector<QString> strings(rows.size());
    std::vector<std::pair<std::int64_t, int>> numbers;
    std::vector<int> texts;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        std::int64_t value = 0;
        const TCellView cell = RowCell(rows[static_cast<std::size_t>(i)], column);
        if (IsNumberKey(cell, value)) {
            numbers.emplace_back(value, i);
        } else {
            texts.push_back(i);
            strings[static_cast<std::size_t>(i)] = cell.ToString();
        }
    }
    std::stable_sort(numbers.begin(), numbers.end(), [ascending](const auto& x, const auto& y) {
        return ascending ? x.first < y.first : x.first > y.first;
    });
    const auto cell = [&strings](int row) -> const QString& { return strings[static_cast<std::size_t>(row)]; };
    const TTextOrder order;
    if (order.plain) {
        std::stable_sort(texts.begin(), texts.end(), [&](int x, int y) {
            const int c = cell(x).compare(cell(y));
            return ascending ? c < 0 : c > 0;
        });
    } else {
        std::vector<std::optional<QCollatorSortKey>> keys(rows.size());
        for (const int i : texts) {
            const QString& text = cell(i);
            if (!text.isEmpty())
                keys[static_cast<std::size_t>(i)].emplace(order.collator.sortKey(text));
        }
        std::stable_sort(texts.begin(), texts.end(), [&](int x, int y) {
            const auto& kx = keys[static_cast<std::size_t>(x)];
            const auto& ky = keys[static_cast<std::size_t>(y)];
            // An empty text has no key; the collation puts it first, as localeAwareCompare does.
            int c = kx && ky ? Sign(kx->compare(*ky)) : (kx ? 1 : (ky ? -1 : 0));
            if (c == 0)
                c = cell(x).compare(cell(y));
            return ascending ? c < 0 : c > 0;
        });
    }
    std::vector<int> sorted;
    sorted.reserve(rows.size());
    const auto appendNumbers = [&] {
        for (const auto& [value, row] : numbers)
            sorted.push_back(row);
    };
    if (ascending)
        appendNumbers();
    sorted.insert(sorted.end(), texts.begin(), texts.end());
    if (!ascending)
        appendNumbers();
    model_->Permute(sorted);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
