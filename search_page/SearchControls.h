#pragma once
// Two small controls of the search page: the list box of its quick result lists and the
// owner-drawn thumbnail list, and the spin button beside the date edits.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class QPainter;
class QTimer;
class QToolButton;
class TSearchListModel;

// A list of text lines that keeps, beside each line, the file it stands for, so that opening a
// line never parses its text back. Lines added in a burst reach the view in batches, on a short
// timer (and whenever the lines are read back), not one by one; Count and every read include
// the lines not yet shown. A one-column tree view with rows of one height: a list view lays out
// all of its items again at every batch, which a long list cannot afford.
class TSearchListBox : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ ItemHeight WRITE SetItemHeight)

public:
    explicit TSearchListBox(QWidget* parent = nullptr);
    ~TSearchListBox() override;

    // fileName empty: the line is the file's full name.
    void AddLine(const QString& line, const QString& fileName = {});
    // The same for a line made of parts, whose first fileNameLength characters are the file's
    // full name (0: the whole line); the parts are copied straight into the list's store.
    void AddLine(std::initializer_list<QStringView> parts, qsizetype fileNameLength);
    int Count() const;
    QString Line(int index) const;
    QString FileName(int index) const;
    void Clear();
    // The current line (-1 for none) and the selection, by index.
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void FlushLines() const;

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    // Owner drawing: while set, every row is painted by it (the rectangle, the index, the
    // painter with the row's brush already chosen, whether it is selected).
    using TDrawItem = std::function<void(QPainter& painter, const QRect& rect, int index, bool selected)>;
    void SetDrawItem(TDrawItem draw);

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void LineAdded();

    TSearchListModel* model_ = nullptr;
    QTimer* flushTimer_ = nullptr;
    int itemHeight_ = 13;
    TDrawItem drawItem_;
};

// Up and down arrows, one above the other, that report their clicks.
class TSpinButton : public QWidget {
    Q_OBJECT

public:
    explicit TSpinButton(QWidget* parent = nullptr);
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

signals:
    void UpClick();
    void DownClick();

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};
