#pragma once
// The main window's modeless find dialog: the text to find, whole word, match case and the
// direction (down at start). It stays open beside the main window; each "Find Next" fires Find.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

// Where a window whose frame has the given size goes beside the frame of another window, all
// of it on the screen (the screen's available rectangle): right of the other frame, else left
// of it, else below it, each lined up with the other frame's top or left edge. With room on none
// of those sides it goes into the screen's bottom-right corner, over the part of the other
// window a reader reaches last.
QPoint PlaceBesideFrame(const QRect& frame, const QSize& size, const QRect& screen);

namespace Ui {
class TFindDialog;
}

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent = nullptr);
    ~TFindDialog() override;

    QString FindText() const;
    void SetFindText(const QString& text);
    bool MatchCase() const;
    bool WholeWord() const;
    bool Down() const;

    // Shows the dialog beside its owner's frame (PlaceBesideFrame), so that it never covers the
    // matches it selects, or brings it to the front, where the user left it, when it is open;
    // returns at once.
    void Execute();

signals:
    void Find();

private:
    void PlaceBesideOwner();

    std::unique_ptr<Ui::TFindDialog> ui;
};
