// File pages: the view kind of a file, the one routine every road opens a file through, the
// opening in a recorded view, finding a page by its file name, and closing pages into the
// history.
#include "MainForm.h"
#include "MainForm_Pages_p.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "BreakByteText.h"
#include "ExtListView.h"
#include "FileIo.h"
#include "History.h"
#include "ImageLoader.h"
#include "MessageBox.h"
#include "OvcController.h"
#include "PageControl.h"
#include "Registry.h"
#include "SpinEdit.h"
#include "StatusBar.h"
#include "ZipFileReader.h"
#include "ZipMemberRows.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QUrl>

#include <optional>

namespace pages {

QList<QWidget*> PageChildren(QWidget* page)
{
    QList<QWidget*> widgets;
    if (!page)
        return widgets;
    for (QObject* child : page->children()) {
        if (child->isWidgetType())
            widgets << static_cast<QWidget*>(child);
    }
    return widgets;
}

QLabel* PageStateLabel(QWidget* page, const QString& hint)
{
    for (QWidget* child : PageChildren(page)) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->property(kHintProperty).toString() == hint)
            return label;
    }
    return nullptr;
}

TSpinEdit* PageSpinEdit(QWidget* page)
{
    for (QWidget* child : PageChildren(page)) {
        if (auto* spin = qobject_cast<TSpinEdit*>(child))
            return spin;
    }
    return nullptr;
}

}  // namespace pages

using namespace pages;

namespace {

const QString kOpenFailed = QStringLiteral("Sorry, the file can not be opened..");

// A tab caption shows a file's name literally: "&" would otherwise mark a shortcut letter.
QString TabCaption(const QString& name)
{
    QString caption = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).left(15);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

// A viewer only reads what is dropped on it: the drop is always a copy, never a move, after
// which the source might delete the user's file.
bool AcceptAsCopy(QDropEvent& event)
{
    if (!(event.possibleActions() & Qt::CopyAction)) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

// Dropped files arrive as events of the main window; the window's own code stays untouched.
class TDropFilter : public QObject {
public:
    explicit TDropFilter(TMainForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != form_)
            return false;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls() && AcceptAsCopy(*drag))
                return true;
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList names;
            for (const QUrl& url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    names << url.toLocalFile();
            }
            if (!AcceptAsCopy(*drop))
                return true;
            RunGuarded([&] { form_->OpenDroppedFiles(names); });
            return true;
        }
        return false;
    }

private:
    TMainForm* form_;
};

}  // namespace

TExtlistView& TMainForm::ListView3()
{
    // Made with the first archive listing: most runs list none.
    if (!listView3_) {
        listView3_ = new TExtlistView(this);
        listView3_->setObjectName(QStringLiteral("ListView3"));
        listView3_->setColumnCount(5);
        listView3_->hide();
    }
    return *listView3_;
}

void TMainForm::ConnectPageHandlers()
{
    // The file viewers and the record editor take their keys from the window's controller.
    auto* controller = new TOvcController(this);
    controller->setObjectName(QStringLiteral("OvcController1"));

    zipFileReader1_ = std::make_shared<TZipFileReader>();
    zipFileReader1_->OnReadFile = [this](const ZipFile& entry) { ZipFileReader1ReadFile(entry); };
    zipFileReader1_->OnDiskPrompt = [this](const TZipDiskPrompt& prompt) {
        return ZipDiskPromptByMessageBox(this, prompt);
    };

    installEventFilter(new TDropFilter(this));

    const std::pair<QAbstractButton*, QAction*> joined[] = {
        {ui->SpeedButton8, ui->DefaultView1},
        {ui->SpeedButton9, ui->HexView1},
        {ui->SpeedButton10, ui->ViewbyRecordLength1},
        {ui->SpeedButton14, ui->ViewbyBreakCharacter1},
    };
    for (const auto& [button, action] : joined)
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);

    const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
        {ui->New1, &TMainForm::SpeedButton1Click},
        {ui->Close1, &TMainForm::SpeedButton2Click},
        {ui->CloseAll1, &TMainForm::CloseAll1Click},
        {ui->DefaultView1, &TMainForm::DefaultView1Click},
        {ui->HexView1, &TMainForm::HexView1Click},
        {ui->ViewbyRecordLength1, &TMainForm::ViewbyRecordLength1Click},
        {ui->ViewbyBreakCharacter1, &TMainForm::ViewbyBreakCharacter1Click},
        {ui->RefreshVisibleFile1, &TMainForm::SpeedButton11Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });

    connect(ui->PageControl1, &TPageControl::Change, this, [this] { RunGuarded([this] { PageControl1Change(); }); });
    // Every change of the spin edit's value counts, the program's own included.
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this, [this] { RunGuarded([this] { SpinEdit1Change(); }); });
    // Only what the user does to the break list counts: a pick or a typed text.
    QComboBox* combo = ui->ComboBox1;
    if (combo->count() == 0) {
        for (const std::string& item : BreakByteItems())
            combo->addItem(QString::fromStdString(item));
    }
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setEditText(kInitialBreakText);
    connect(combo, &QComboBox::textActivated, this, [this] { RunGuarded([this] { ComboBox1Change(); }); });
    if (QLineEdit* edit = combo->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { ComboBox1Change(); }); });
}

std::uint16_t TMainForm::ViewKindForFile(const QString& name)
{
    const QString ext = UpperExtension(name);
    if (ext == QLatin1String(".BMP") || ext == QLatin1String(".WMF") || ext == QLatin1String(".ICO"))
        return vkPicture;
    if (!ext.isEmpty() && IsImageExtension(ext.toStdString()))
        return vkDecodedImage;
    if (ext == QLatin1String(".RTF"))
        return vkRichText;
    if (ext == QLatin1String(".ZIP") || ext == QLatin1String(".LZH"))
        return vkArchive;
    return vkPlainText;
}

void TMainForm::OpenFilePage(std::uint16_t kind, const QString& name, std::uint16_t recordLength,
                             std::uint16_t breakByte)
{
    // Only a regular file opens: a folder, a FIFO or a device would block or make no sense.
    if (kind != vkCapture && !IsRegularFile(QFile::encodeName(name).toStdString())) {
        ShowMessage(kOpenFailed);
        return;
    }
    TPageControl* pages = ui->PageControl1;
    if (kind != vkCapture) {
        if (const int found = FindPageByFileName(name); found > 0) {
            pages->SetActivePageIndex(found);
            PageControl1Change();
            return;
        }
    }

    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->AddPage(page, kind == vkCapture ? QStringLiteral("Screen capture") : TabCaption(name));

    auto* breakChar = new QLabel(kInitialBreakText, page);
    breakChar->setObjectName(kBreakCharHint);
    breakChar->setProperty(kHintProperty, kBreakCharHint);
    breakChar->hide();
    const QString fileName = kind == vkCapture ? kCaptureFileName : name;
    auto* panel = new QLabel(fileName, page);
    panel->setObjectName(kPanelHint);
    panel->setProperty(kHintProperty, kPanelHint);
    panel->setFixedHeight(33);
    panel->hide();
    ui->StatusBar1->SetPanelText(2, fileName);
    ui->Panel12->hide();
    ui->Panel13->hide();
    auto* spin = new TSpinEdit(page);
    spin->setObjectName(kPageSpinName);
    spin->SetMinValue(1);
    spin->SetMaxValue(1024);
    spin->SetValue(80);
    spin->hide();

    if (kind <= vkDecodedImage || (kind >= vkHex && kind <= vkArchive)) {
        try {
            BuildPageView(false, kind, page, recordLength, breakByte, false);
        } catch (...) {
            // Status panel 2 named the new page; it names the visible page's file again.
            RunGuarded([this] { PageControl1Change(); });
            throw;
        }
    } else if (kind == vkCapture) {
        BuildCaptureView(page);
    }
}

bool TMainForm::OpenFileInMode(const QString& name, std::uint16_t kind, std::uint16_t recordLength,
                               std::uint16_t breakByte)
{
    if (openFileStep_) {
        // The window's own tests watch the start-up order through this step.
        openFileStep_(name, kind, recordLength, breakByte);
        return !name.isEmpty();
    }
    if (name.isEmpty())
        return false;
    TPageControl* pages = ui->PageControl1;
    // The page was opened or found exactly when it became the active page for this name.
    const auto openedAsRichText = [&] {
        // A recorded hex, record or break view must not read the file whole into the rich
        // edit that the switch hides at once: that one loads only when first shown.
        deferRichTextLoad_ = true;
        try {
            OpenFilePage(vkRichText, name, 0, 0);
        } catch (...) {
            deferRichTextLoad_ = false;
            throw;
        }
        deferRichTextLoad_ = false;
        return pages->ActivePageIndex() > 0 && PageFileName(pages->ActivePageIndex()) == name;
    };
    switch (kind) {
    case vkRichText:
    case vkPlainText:
    case vkPicture:
    case vkDecodedImage:
    case vkCapture:
    case vkArchive:
    case 9: OpenFilePage(ViewKindForFile(UpperExtension(name)), name, 0, 0); break;
    case vkHex:
        if (openedAsRichText())
            HexView1Click();
        break;
    case vkRecordLength:
        if (openedAsRichText()) {
            SetViewMenuChecks(false, false, true, false);
            BuildPageView(true, vkRecordLength, pages->ActivePage(), recordLength, 0, false);
        }
        break;
    case vkBreakByte:
        if (openedAsRichText()) {
            SetViewMenuChecks(false, false, false, true);
            BuildPageView(true, vkBreakByte, pages->ActivePage(), 0, breakByte, false);
        }
        break;
    default: break;
    }
    return true;
}

int TMainForm::FindPageByFileName(const QString& name) const
{
    const TPageControl* pages = ui->PageControl1;
    for (int i = 1; i < pages->PageCount(); ++i) {
        if (PageFileName(i) == name)
            return i;
    }
    return 0;
}

QString TMainForm::PageFileName(int index) const
{
    const TPageControl* pages = ui->PageControl1;
    if (index < 0 || index >= pages->PageCount())
        return QString();
    const QLabel* panel = PageStateLabel(pages->Page(index), kPanelHint);
    return panel ? panel->text() : QString();
}

void TMainForm::CloseActivePage(bool goForward)
{
    TPageControl* pages = ui->PageControl1;
    // A store that cannot be written does not keep the page open: the page closes and the user
    // is told, as the window does at exit.
    std::optional<ERegistryError> failure;
    if (pages->ActivePage() && pages->ActivePageIndex() > 0) {
        QWidget* page = pages->ActivePage();
        const TPageState state = GetPageState(page);
        if (state.NamesAFile()) {
            try {
                AddToHistory(state.fileName, state.kind, state.recordLength, state.breakByte);
            } catch (const ERegistryError& error) {
                failure = error;
            }
        }
        pages->RemovePage(pages->ActivePageIndex());
        // Later, not now: the command that closes may have come from a control on the page.
        page->hide();
        page->deleteLater();
        pages->SetActivePageIndex(goForward ? 0 : pages->PageCount() - 1);
    }
    ui->Panel12->hide();
    ui->Panel13->hide();
    if (failure)
        ShowException(*failure);
}

void TMainForm::SpeedButton1Click()
{
    QFileDialog dialog(this, QStringLiteral("Nolvane - Select files"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Rich Text Format RTF (*.rtf)"),
                           QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Icon Files (*.ico)"),
                           QStringLiteral("GIF images (*.gif)")});
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    // Several may be chosen; the first opens.
    const QString name = chosen.first();
    OpenFilePage(ViewKindForFile(name), name, 0, 0);
}

void TMainForm::OpenDroppedFiles(const QStringList& names)
{
    for (const QString& name : names) {
        if (!name.isEmpty())
            OpenFilePage(ViewKindForFile(name), name, 0, 0);
    }
}

void TMainForm::SpeedButton2Click()
{
    CloseActivePage(false);
    PageControl1Change();
}

void TMainForm::CloseAll1Click()
{
    TPageControl* pages = ui->PageControl1;
    // The pages' entries are one change of the store, written when the last page has gone: a
    // store that cannot be written is told once, not once a page.
    std::optional<ERegistryError> failure;
    try {
        RegBatch([&] {
            // From the first file page to the last, so that the last one becomes the newest entry.
            while (pages->PageCount() > 1) {
                pages->SetActivePageIndex(1);
                CloseActivePage(true);
            }
        });
    } catch (const ERegistryError& error) {
        failure = error;
    }
    PageControl1Change();
    if (failure)
        ShowException(*failure);
}
