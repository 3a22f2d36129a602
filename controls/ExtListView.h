#pragma once
// A report-style list that sorts itself when the user clicks a column header: the first click
// on a column sorts it ascending, each further click on it reverses the order. Rows added
// after a sort stay where they were added until the next click (the list never sorts on its
// own, so Qt's automatic sorting stays off).

#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <functional>

class TExtlistView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoSort READ AutoSort WRITE SetAutoSort)

public:  // construction
    explicit TExtlistView(QWidget* parent = nullptr);

public:  // properties
    bool AutoSort() const { return FAutoSort; }
    void SetAutoSort(bool value) { FAutoSort = value; }
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // Called first on every header click, sorting or not.
    using TColumnClickHook = std::function<void(TExtlistView* sender, int column)>;
    void SetColumnClickHook(TColumnClickHook hook) { FColumnClickHook = std::move(hook); }

public:  // rows
    // Adds a row at the end: the caption in column 0, sub-item k in column k + 1.
    QTreeWidgetItem* AddRow(const QString& caption, const QStringList& subItems);
    QString Caption(int row) const;
    // Sub-item index of a row; empty when the row has no such sub-item.
    QString SubItem(int row, int index) const;
    int RowCount() const { return topLevelItemCount(); }

public:  // sorting
    void ColClick(int column);
    void Resort();
    // Column 0 sorts by caption, column k > 0 by sub-item k - 1; a negative column sorts nothing.
    void SortByColumn(int column, bool ascending);

signals:
    // After each sort that a header click made.
    void AfterSort();

private:
    bool FAutoSort = false;
    TColumnClickHook FColumnClickHook;
    int FSortColumn = -1;
    bool FSortAscending = true;
};

// The order of the list's sort: texts that are non-zero whole numbers (64-bit) come first, by
// value; every other text (0 and empty included) follows, by the locale's case-sensitive
// collation. A total order, so sorting any mix of rows completes in a stable result.
int NumericOrTextCompare(const QString& a, const QString& b);

// A whole decimal number with an optional sign (leading blanks allowed), as the run-time
// library's integer conversion reads it; false for anything else or beyond 64 bits.
bool TextToInt64(const QString& text, std::int64_t& value);
