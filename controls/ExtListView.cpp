#include "ExtListView.h"

#include <QHeaderView>

#include <algorithm>
#include <limits>
#include <vector>

TExtlistView::TExtlistView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TExtlistView::ColClick);
}

QTreeWidgetItem* TExtlistView::AddRow(const QString& caption, const QStringList& subItems)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, caption);
    for (int k = 0; k < subItems.size(); ++k)
        item->setText(k + 1, subItems[k]);
    addTopLevelItem(item);
    return item;
}

QString TExtlistView::Caption(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->text(0) : QString();
}

QString TExtlistView::SubItem(int row, int index) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && index >= 0 ? item->text(index + 1) : QString();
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

// A row's sort key, computed once per sort instead of once per comparison.
struct TSortKey {
    bool number = false;
    std::int64_t value = 0;
    QString text;
};

TSortKey MakeKey(const QString& text)
{
    TSortKey key;
    key.number = TextToInt64(text, key.value) && key.value != 0;
    if (!key.number)
        key.text = text;
    return key;
}

int CompareKeys(const TSortKey& a, const TSortKey& b)
{
    if (a.number != b.number)
        return a.number ? -1 : 1;
    if (a.number)
        return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    const int collated = QString::localeAwareCompare(a.text, b.text);
    if (collated != 0)
        return collated;
    // Texts the collation calls equal still get an order, so that the order stays total.
    return a.text.compare(b.text);
}

}  // namespace

bool TextToInt64(const QString& text, std::int64_t& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return false;
    // Accumulated as a negative number so that the most negative value fits too.
    std::int64_t result = 0;
    for (; i < n; ++i) {
        const char16_t ch = text[i].unicode();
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

int NumericOrTextCompare(const QString& a, const QString& b)
{
    return CompareKeys(MakeKey(a), MakeKey(b));
}

void TExtlistView::SortByColumn(int column, bool ascending)
{
    if (column < 0)
        return;
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    std::vector<TSortKey> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const QTreeWidgetItem* row : rows)
        keys.push_back(MakeKey(row->text(column)));
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](std::size_t x, std::size_t y) {
        const int c = CompareKeys(keys[x], keys[y]);
        return ascending ? c < 0 : c > 0;
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order)
        sorted.push_back(rows[static_cast<qsizetype>(i)]);
    invisibleRootItem()->addChildren(sorted);
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
    if (current != nullptr)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
