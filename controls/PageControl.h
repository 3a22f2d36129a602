#pragma once
// A tab control whose Change signal reports only the user's own page changes (a click on a
// tab, the keyboard), not changes the program makes: the program's handlers decide for
// themselves when a change of theirs needs the change handler to run.

#include <QTabWidget>

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    int PageCount() const { return count(); }
    int ActivePageIndex() const { return currentIndex(); }
    QWidget* ActivePage() const { return currentWidget(); }
    QWidget* Page(int index) const { return widget(index); }

    // Program-made changes: none of them emits Change.
    void SetActivePageIndex(int index);
    void SetActivePage(QWidget* page);
    int AddPage(QWidget* page, const QString& caption);
    void RemovePage(int index);
    // The next page after the active one, the first after the last (as a wrap-around walk).
    void SelectNextPage();

    // Shadow QTabWidget's own, so that calls through a TPageControl count as the program's.
    void setCurrentIndex(int index) { SetActivePageIndex(index); }
    void setCurrentWidget(QWidget* page) { SetActivePage(page); }

signals:
    void Change();

private:
    void OnCurrentChanged(int index);

    int programChange_ = 0;
};
