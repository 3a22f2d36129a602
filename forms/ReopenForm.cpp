#include "ReopenForm.h"

#include "ui_ReopenForm.h"

#include "Application.h"
#include "RegIniFile.h"
#include "Registry.h"
#include "Settings.h"
#include "SysUtils.h"

#include <QKeyEvent>
#include <QShowEvent>

QString HistoryLine(std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte, const QString& name)
{
    QString line = NumberToZeroPaddedText(kind, 2) + QLatin1Char(' ') + name;
    if (kind == vkRecordLength)
        line += QStringLiteral(" <") + NumberToZeroPaddedText(recordLength, 4) + QLatin1Char('>');
    else if (kind == vkBreakByte)
        line += QStringLiteral(" <") + NumberToZeroPaddedText(breakByte, 3) + QLatin1Char('>');
    return line;
}

TReopenForm::TReopenForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TReopenForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ReopenForm"));
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn2Click(); }); });
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { ListBox1DblClick(); }); });
}

TReopenForm::~TReopenForm() = default;

void TReopenForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TReopenForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is the cancel button; the close box alone leaves the three values as they are.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->BitBtn2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TReopenForm::FormShow()
{
    ui->ListBox1->clear();
    entries_.clear();
    QStringList lines;
    // One reading of the store for all entries; the count is the one the history keeps, so a
    // huge stored value cannot keep the dialog reading for ever.
    RegBatch([&] {
        const TRegIniFile ini(SettingsKey());
        const int count = FilesToRemember(ini);
        const QString history = QStringLiteral("History");
        for (int n = 1; n <= count; ++n) {
            const QString value = ini.ReadString(history, HistoryValueName(n), QString());
            if (value.isEmpty()) {
                lines << QString();
                entries_.emplace_back();
                continue;
            }
            TEntry entry{};
            try {
                entry.kind = ParseHistoryEntry(value, entry.recordLength, entry.breakByte, entry.name);
            } catch (const EConvertError&) {
                continue;  // an entry no part of the program wrote; it cannot be reopened
            }
            // Archive pages (kind 8) and unknown kinds are not offered.
            if (entry.kind > vkBreakByte)
                continue;
            lines << HistoryLine(entry.kind, entry.recordLength, entry.breakByte, entry.name);
            entries_.emplace_back(std::move(entry));
        }
    });
    ui->ListBox1->addItems(lines);
}

void TReopenForm::ReopenItem(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size()) || !entries_[index])
        return;  // an empty line names no file: the dialog stays open
    const TEntry& entry = *entries_[index];
    ReopenKind = entry.kind;
    ReopenFileName = entry.name;
    if (entry.kind == vkRecordLength)
        ReopenParam = entry.recordLength;
    else if (entry.kind == vkBreakByte)
        ReopenParam = entry.breakByte;
    else
        ReopenParam = 0;
    accept();
}

void TReopenForm::BitBtn1Click()
{
    const int index = ui->ListBox1->currentRow();
    if (index < 0 || !ui->ListBox1->currentItem()->isSelected()) {
        ShowMessage(QStringLiteral("Please select a file to reopen..."));
        return;
    }
    ReopenItem(index);
}

void TReopenForm::ListBox1DblClick()
{
    const int index = ui->ListBox1->currentRow();
    if (index >= 0)
        ReopenItem(index);
}

void TReopenForm::BitBtn2Click()
{
    ReopenFileName.clear();
    ReopenKind = vkNone;
    ReopenParam = 0;
    reject();
}
