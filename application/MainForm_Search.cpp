// The main window's side of the search page: the panels go into the first page, get the status
// bar and open their hits as pages.

#include "MainForm.h"

#include "SearchPanels.h"
#include "ui_MainForm.h"

#include <QVBoxLayout>

void TMainForm::CreateSearchPanels()
{
    auto* layout = new QVBoxLayout(ui->TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    searchPanels_ = new TSearchPanels(ui->TabSheet1);
    searchPanels_->setObjectName(QStringLiteral("SearchPanels"));
    layout->addWidget(searchPanels_);
    searchPanels_->SetStatusBar(ui->StatusBar1);
    searchPanels_->SetOpenFile([this](const QString& name) { OpenFilePage(ViewKindForFile(name), name, 0, 0); });
    searchPanels_->FillDriveTrees();
}

void TMainForm::SearchFormShow()
{
    if (searchPanels_)
        searchPanels_->FormShow();
}

void TMainForm::StopSearchOnClose()
{
    if (searchPanels_)
        searchPanels_->StopSearch();
}
