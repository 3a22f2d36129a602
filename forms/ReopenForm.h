#pragma once
// The reopen dialog: the file history, one line per entry, and the chosen entry handed to the
// main window in ReopenFileName, ReopenKind and ReopenParam (Settings.h).

#include "History.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TReopenForm;
}

// One history entry as the list shows it: the kind in two digits, a blank, the name, and for
// kind 6 " <" + the record length in four digits + ">", for kind 7 " <" + the break byte in
// three digits + ">".
QString HistoryLine(std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte, const QString& name);

class TReopenForm : public QDialog {
    Q_OBJECT
public:
    explicit TReopenForm(QWidget* parent = nullptr);
    ~TReopenForm() override;

public:  // events
    void FormShow();
    void BitBtn1Click();  // "&ReOpen Selected File"
    void BitBtn2Click();  // Cancel, also Escape
    void ListBox1DblClick();
    void ReopenItem(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TEntry {
        std::uint16_t kind;
        std::uint16_t recordLength;
        std::uint16_t breakByte;
        QString name;
    };

    std::unique_ptr<Ui::TReopenForm> ui;
    // Line i of ListBox1 stands for entries_[i]; an empty line has no entry. The choice takes
    // these values, not characters of the line, so any name and any record length return whole.
    std::vector<std::optional<TEntry>> entries_;
};
