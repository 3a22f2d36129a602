#pragma once
// A report-style list that sorts itself when the user clicks a column header: the first click
// on a column sorts it ascending, each further click on it reverses the order. Rows added
// after a sort stay where they were added until the next click (the list never sorts on its
// own, so Qt's automatic sorting stays off).
//
// The rows live in a model of the list's own that keeps one byte string a row (Latin-1 where
// the row's texts allow, else UTF-16) and makes a cell's text only when it is asked for, so
// that an archive of 100,000 members costs a few bytes a cell; a row copied to another list
// is shared, not copied. Rows added in a burst are announced to the view in batches (on a
// short timer, and when the view is shown, sorted or its rows are read back), not one by one:
// a flush on every paint would repaint once a row while the listing pumps messages.

#include <QString>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QTimer;
class TExtlistModel;

class TExtlistView : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(bool AutoSort READ AutoSort WRITE SetAutoSort)

public:  // construction
    explicit TExtlistView(QWidget* parent = nullptr);
    ~TExtlistView() override;

public:  // properties
    bool AutoSort() const { return FAutoSort; }
    void SetAutoSort(bool value) { FAutoSort = value; }
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // Called first on every header click, sorting or not.
    using TColumnClickHook = std::function<void(TExtlistView* sender, int column)>;
    void SetColumnClickHook(TColumnClickHook hook) { FColumnClickHook = std::move(hook); }

public:  // columns
    // The header's texts; the list has at least as many columns as labels.
    void setHeaderLabels(const QStringList& labels);
    void setColumnCount(int columns);
    int columnCount() const;
    QString HeaderText(int column) const;
    // Gives every column the width its header and the first rows (kFitRows) need, within the
    // list's width: when they need more, the widest give way, each cut to one common width, so
    // that short columns (sizes, dates) are not cut for long ones (names, paths); a column that
    // needs little more than that common width stays whole while the widest can spare it. The list
    // does it by itself when it is filled (its first rows reach the view, after an empty
    // start or a clear) and again when its width changes, until the user drags a column.
    // Called while the list is hidden, the fit waits for the list to be shown.
    void FitColumns();
    static constexpr int kFitRows = 100;

public:  // rows
    // Adds a row at the end: the caption in column 0, sub-item k in column k + 1. Returns the
    // row's index.
    int AddRow(const QString& caption, const QStringList& subItems);
    // The same from the row's cells in order (caption first), made into the row in one piece.
    int AddCells(std::initializer_list<QStringView> cells);
    // Adds a copy of a row of another list (its caption and at most subItems sub-items). The
    // copy shares the other list's text while neither changes it.
    int AddRowOf(const TExtlistView& source, int row, int subItems);
    QString Caption(int row) const;
    // Sub-item index of a row; empty when the row has no such sub-item.
    QString SubItem(int row, int index) const;
    int RowCount() const;
    // Removes every row; the sort column and direction stay for the next click.
    void clear();
    // The current row (-1 for none) and the rows' selection, by row index.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    // Tells the view about every row added so far (the batches' timer does it on its own).
    void FlushRows() const;

public:  // sorting
    void ColClick(int column);
    void Resort();
    // Column 0 sorts by caption, column k > 0 by sub-item k - 1; a negative column sorts nothing.
    void SortByColumn(int column, bool ascending);

signals:
    // After each sort that a header click made.
    void AfterSort();

protected:  // the view
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Starts the batch's timer for a row just added; returns the row's index.
    int RowAdded();
    // The rows that waited reach the view; the first of a fill fit the columns.
    void Flushed(int shownBefore);
    // Fits the columns when a fit waits and the list is shown.
    void FitIfPending();
    // The widths the header and the first rows need; empty when there is no room to fit into.
    std::vector<int> WantedColumnWidths() const;
    void FitColumnsTo(const std::vector<int>& wanted);
    std::vector<int> wantedWidths_;  // of the last fit, kept for the fits on a resize
    bool fitPending_ = false;        // the list was filled and waits to be shown for its fit
    bool fitting_ = false;           // the widths being set are the list's, not the user's
    bool userSizedColumns_ = false;

    TExtlistModel* model_ = nullptr;
    QTimer* flushTimer_ = nullptr;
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
// The same for a part of a text, so that a sort reads a cell without copying it.
bool TextToInt64(QStringView text, std::int64_t& value);
