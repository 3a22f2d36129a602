#pragma once
// The main window's modeless find dialog: the text to find, whole word, match case and the
// direction (down at start). It stays open beside the main window; each "Find Next" fires Find.

#include <QDialog>

#include <memory>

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

    // Shows the dialog, or brings it to the front when it is open; returns at once.
    void Execute();

signals:
    void Find();

private:
    std::unique_ptr<Ui::TFindDialog> ui;
};
