// The files the main window opens at its first activation, and the history it writes when it
// closes.
#include "MainForm.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "History.h"
#include "RegIniFile.h"
#include "Settings.h"
#include "SysUtils.h"

#include <algorithm>

void TMainForm::OpenHistoryEntry(const QString& entry)
{
    if (entry.isEmpty())
        return;
    std::uint16_t recordLength = 0;
    std::uint16_t breakByte = 0;
    QString fileName;
    std::uint16_t kind = 0;
    try {
        kind = ParseHistoryEntry(entry, recordLength, breakByte, fileName);
    } catch (const EConvertError& error) {
        // One damaged entry must not keep the others from opening.
        ShowException(error);
        return;
    }
    OpenFileInMode(fileName, kind, recordLength, breakByte);
}

void TMainForm::OpenStartupFiles()
{
    // A file that cannot be opened shows its error, and the files after it still open, as
    // after a damaged history entry.
    for (const QString& name : commandLineFiles_)
        RunGuarded([&] { OpenFileInMode(name, 0, 0, 0); });

    const TRegIniFile ini(SettingsKey());
    const QString history = QStringLiteral("History");
    switch (ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("StartWith"), 0)) {
    case 1: RunGuarded([&] { OpenHistoryEntry(ini.ReadString(history, HistoryValueName(1), QString())); }); break;
    case 2:
        RunGuarded([&] {
            OpenHistoryEntry(ini.ReadString(QStringLiteral("Config"), QStringLiteral("StartFile"), QString()));
        });
        break;
    case 3: {
        // Never more than the history keeps: a larger LastFiles would reopen stale entries.
        const int count = std::min(ini.ReadInteger(history, QStringLiteral("LastFiles"), 0), FilesToRemember(ini));
        for (int i = 1; i <= count; ++i)
            RunGuarded([&] { OpenHistoryEntry(ini.ReadString(history, HistoryValueName(i), QString())); });
        break;
    }
    default: break;
    }
}

int TMainForm::WritePagesToHistory()
{
    TPageControl* pages = ui->PageControl1;
    int written = 0;
    if (pages->PageCount() <= 1)
        return written;
    // From the first file page to the last, so that the last becomes File1; after the last
    // page the search page follows, which ends the walk.
    pages->SetActivePageIndex(1);
    while (pages->ActivePageIndex() > 0) {
        const TPageState state = GetPageState(pages->ActivePage());
        if (state.NamesAFile()) {
            AddToHistory(state.fileName, state.kind, state.recordLength, state.breakByte);
            ++written;
        }
        pages->SelectNextPage();
    }
    return written;
}
