#include "SearchPanels.h"

#include "Application.h"
#include "DayNumbers.h"
#include "DibToBitmap.h"
#include "ExtListView.h"
#include "ImageLoader.h"
#include "LzhLister.h"
#include "SearchControls.h"
#include "SearchWalk.h"
#include "SpinEdit.h"
#include "StatusBar.h"
#include "SysUtils.h"
#include "WordFind.h"
#include "ZipFileReader.h"
#include "ZipMemberRows.h"
#include "ui_SearchPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <qdrawutil.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The walk pumps at most this often: a pump per file would cost more than the file's test.
constexpr qint64 kPumpMilliseconds = 10;
// Between the blocks of one large file Word Find pumps at most this often.
constexpr qint64 kBlockPumpMilliseconds = 50;
const QString kStartCaption = QStringLiteral("&Start Searching");
const QString kStopCaption = QStringLiteral("&Stop Search");

// ImageList1: the tree's pictures by index.
enum TTreeImage { tiClosedFolder, tiOpenFolder, tiHardDisk, tiFloppy, tiCdRom, tiNetwork };

TTreeImage DriveImage(TDriveType type)
{
    switch (type) {
    case TDriveType::Removable: return tiFloppy;
    case TDriveType::Remote: return tiNetwork;
    case TDriveType::CdRom: return tiCdRom;
    case TDriveType::Fixed:
    case TDriveType::RamDisk: break;
    }
    return tiHardDisk;
}

constexpr int kPathRole = Qt::UserRole;

// The extension from the last "." on, a to z upper-cased; empty without a dot.
std::string UpperExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

// Decodes without any message box: a JPEG warning counts as OK for the time of one decode, and
// the hook the program had (its warning box) comes back after it.
class TQuietDecode {
public:
    TQuietDecode() : previous_(SetJpegWarningHook([](const std::string&, const std::string&) { return true; })) {}
    ~TQuietDecode() { SetJpegWarningHook(std::move(previous_)); }
    TQuietDecode(const TQuietDecode&) = delete;
    TQuietDecode& operator=(const TQuietDecode&) = delete;

private:
    TJpegWarningHook previous_;
};

// Right-aligned columns (the sizes and positions) of the sortable lists.
class TRightAlignedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

}  // namespace

QString SearchDateTimeText(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d", local.tm_mon + 1, local.tm_mday,
                  ((local.tm_year % 100) + 100) % 100, local.tm_hour, local.tm_min);
    return QString::fromLatin1(text);
}

// The walk's host: it pumps, rereads the page's controls after each pump and tests each file
// by the tab that is active now.
class TSearchPanelsHost : public TSearchWalkHost {
public:
    explicit TSearchPanelsHost(TSearchPanels& panels) : panels_(&panels)
    {
        clock_.start();
        Refresh();
        zipReader_.OnDiskPrompt = [](const TZipDiskPrompt&) { return false; };
        // The archive is read only when the file it opens may be read, wherever a link led.
        zipReader_.SetByteSourceOpener(OpenFileContents);
    }

    void EnterDirectory(const std::string& directory) override
    {
        if (!panels_)
            return;
        directory_ = QString::fromStdString(directory);
        directoryShown_ = false;
        if (clock_.elapsed() - lastPump_ >= kPumpMilliseconds)
            ShowProgress();
    }

    bool Pump() override
    {
        if (!panels_)
            return true;
        if (clock_.elapsed() - lastPump_ >= kPumpMilliseconds) {
            ShowProgress();
            QCoreApplication::processEvents();
            lastPump_ = clock_.elapsed();
            if (!panels_)
                return true;
            Refresh();
        }
        return panels_->searchStopRequested_;
    }

    void FileEntry(const TWalkEntry& entry) override
    {
        if (!panels_ || page_ == spSearchCriteria)
            return;
        if (!PassesCriteria(entry))
            return;
        switch (page_) {
        case spFileFind: FileFind(entry); break;
        case spWordFind: WordFind(entry); break;
        case spImageSearch: ImageSearch(entry); break;
        case spZipSearch: ZipSearch(entry); break;
        case spSearchCriteria: break;
        }
    }

    bool DescendIntoSubdirectories() override { return panels_ && descend_; }

    // Word Find opens every file anyway and takes the size and date of its rows from the open
    // file, so the walk's stat would be a second one.
    bool NeedsFileInfo() override { return panels_ && (page_ != spWordFind || !CriteriaKeepEveryFile(criteria_)); }

    void Finish()
    {
        if (panels_)
            ShowProgress();
    }
    const std::optional<QString>& DateError() const { return dateError_; }

private:
    void Refresh()
    {
        TSearchPanels& p = *panels_;
        Ui::TSearchPanels& ui = *p.ui;
        page_ = p.ActivePage();
        quick_ = p.QuickList();
        criteria_ = p.Criteria();
        dateError_ = SearchCriteriaDateError(criteria_);
        if (dateError_)
            p.searchStopRequested_ = true;
        switch (page_) {
        case spFileFind: descend_ = ui.CheckBox5->isChecked(); break;
        case spWordFind: descend_ = ui.CheckBox4->isChecked(); break;
        case spImageSearch: descend_ = ui.CheckBox11->isChecked(); break;
        case spZipSearch: descend_ = ui.CheckBox17->isChecked(); break;
        case spSearchCriteria: descend_ = false; break;
        }
        const QString text = ui.Edit2->text();
        const bool caseSensitive = ui.CheckBox1->isChecked();
        // The scanner of a file being read stays until that file is done; the next refresh makes
        // the new one.
        if (!scannerInUse_ && (!scanner_ || text != wordText_ || caseSensitive != caseSensitive_)) {
            wordText_ = text;
            caseSensitive_ = caseSensitive;
            scanner_.emplace(wordText_.toStdString(), caseSensitive_);
        }
        imageBoxes_ = {ui.CheckBox2->isChecked(),  ui.CheckBox12->isChecked(), ui.CheckBox15->isChecked(),
                       ui.CheckBox16->isChecked(), ui.CheckBox13->isChecked(), ui.CheckBox14->isChecked(),
                       ui.CheckBox10->isChecked()};
        searchZip_ = ui.CheckBox18->isChecked();
        searchLzh_ = ui.CheckBox19->isChecked();
        memberMask_ = ui.Edit7->text();
    }

    void ShowProgress()
    {
        if (!directoryShown_) {
            panels_->SetStatus(2, directory_);
            directoryShown_ = true;
        }
        if (countChanged_) {
            panels_->SetStatus(1, QString::number(count_));
            countChanged_ = false;
        }
    }

    void Counted(int count)
    {
        count_ = count;
        countChanged_ = true;
    }

    bool PassesCriteria(const TWalkEntry& entry)
    {
        const bool datesMatter =
            criteria_.dateCriterion != TDateCriterion::dcAllDates && criteria_.dateCriterion != TDateCriterion::dcNone;
        const TDayNumber fileDay = datesMatter ? FileTimeToDayNumber(entry.lastWrite) : 0;
        if (datesMatter && !todayKnown_) {
            today_ = TodayDayNumber();
            todayKnown_ = true;
        }
        return FileMatchesCriteria(criteria_, entry.size, fileDay, today_);
    }

    void FileFind(const TWalkEntry& entry)
    {
        Ui::TSearchPanels& ui = *panels_->ui;
        const QString directory = *entry.directory == lastDirectory_ ? lastDirectoryText_ : DirectoryText(entry);
        const QString name = QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        const QString when = SearchDateTimeText(entry.lastWrite);
        const QString size = QString::number(entry.size);
        if (quick_) {
            // The line's parts go straight into the list's store; its start is the full name.
            ui.ListBox3->AddLine({directory, name, u"  <", when, u" ", size, u">"}, directory.size() + name.size());
            Counted(ui.ListBox3->Count());
        } else {
            ui.ListView2->AddCells({name, when, size, directory});
            Counted(ui.ListView2->RowCount());
        }
    }

    void WordFind(const TWalkEntry& entry)
    {
        if (!entry.contentsReadable || wordText_.isEmpty())
            return;
        scanner_->Reset();
        std::uint64_t position = 0;
        const std::string full = entry.FullName();
        const auto betweenBlocks = [this] {
            if (clock_.elapsed() - lastBlockPump_ < kBlockPumpMilliseconds)
                return false;
            lastBlockPump_ = clock_.elapsed();
            lastPump_ = -kPumpMilliseconds;
            return Pump();
        };
        lastBlockPump_ = clock_.elapsed();
        scannerInUse_ = true;
        TWordFindFileInfo opened{entry.size, entry.lastWrite};
        const TWordFindResult result = WordFindInFileAt(entry.directoryFd, std::string(entry.name), *scanner_, position,
                                                        betweenBlocks, entry.infoKnown ? nullptr : &opened);
        scannerInUse_ = false;
        if (result != TWordFindResult::Found || !panels_)
            return;
        Ui::TSearchPanels& ui = *panels_->ui;
        if (quick_) {
            ui.ListBox1->AddLine(QString::fromStdString(full));
            Counted(ui.ListBox1->Count());
        } else {
            ui.ListView1->AddCells({QString::fromStdString(std::string(entry.name)), QString::number(position),
                                    SearchDateTimeText(opened.lastWrite), QString::number(opened.size),
                                    DirectoryText(entry)});
            Counted(ui.ListView1->RowCount());
        }
    }

    void ImageSearch(const TWalkEntry& entry)
    {
        static const char* const kExtensions[] = {".BMP", ".GIF", ".RLE", ".DIB", ".JPG", ".TGA", ".PCX"};
        const std::string ext = UpperExtension(entry.name);
        bool candidate = false;
        for (std::size_t i = 0; i < std::size(kExtensions); ++i)
            if (imageBoxes_[i] && ext == kExtensions[i])
                candidate = true;
        if (!candidate || !entry.contentsReadable)
            return;
        const std::string full = entry.FullName();
        const TByteSource source = OpenFileContents(full);
        if (!source.read)
            return;
        TPackedDib dib = nullptr;
        {
            const TQuietDecode quiet;
            dib = LoadImageDibFromSource(source, ext, true);
        }
        if (!dib)
            return;
        FreeImageDib(dib);
        Ui::TSearchPanels& ui = *panels_->ui;
        ui.ListBox2->AddLine(QString::fromStdString(full));
        Counted(ui.ListBox2->Count());
    }

    void ZipSearch(const TWalkEntry& entry)
    {
        Ui::TSearchPanels& ui = *panels_->ui;
        const std::string ext = UpperExtension(entry.name);
        const std::string full = entry.FullName();
        const QString archive = QString::fromStdString(full);
        if (entry.contentsReadable && ext == ".ZIP" && searchZip_) {
            // A reader of the search's own: an archive page opened meanwhile has the window's.
            QPointer<TExtlistView> list = ui.ExtlistView1;
            const QString mask = memberMask_;
            zipReader_.OnReadFile = [this, list, mask, archive](const ZipFile& member) {
                if (!list)
                    throw std::runtime_error("list gone");
                AddZipMemberRow(*list, member, TZipRowTarget::ArchiveSearch, mask, archive);
                Counted(list->RowCount());
                // A stop ends the reading of a large archive too (an exception ends it).
                if (Pump())
                    throw std::runtime_error("stopped");
            };
            zipReader_.SetFileName(full);
            zipReader_.OnReadFile = nullptr;
        } else if (entry.contentsReadable && ext == ".LZH" && searchLzh_) {
            // An archive that cannot be read is skipped alone.
            if (const TByteSource source = OpenFileContents(full); source.read)
                ListLzhArchive(1, archive, source, ui.ExtlistView1, memberMask_);
        }
        if (panels_)
            Counted(panels_->ui->ExtlistView1->RowCount());
    }

    QString DirectoryText(const TWalkEntry& entry)
    {
        if (*entry.directory != lastDirectory_) {
            lastDirectory_ = *entry.directory;
            lastDirectoryText_ = QString::fromStdString(lastDirectory_);
        }
        return lastDirectoryText_;
    }

    QPointer<TSearchPanels> panels_;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;
    qint64 lastBlockPump_ = 0;
    TSearchPage page_ = spFileFind;
    bool quick_ = false;
    bool descend_ = true;
    TSearchCriteria criteria_;
    std::optional<QString> dateError_;
    TDayNumber today_ = 0;
    bool todayKnown_ = false;
    QString wordText_;
    bool caseSensitive_ = false;
    std::optional<TWordFindScanner> scanner_;
    bool scannerInUse_ = false;
    std::array<bool, 7> imageBoxes_{};
    bool searchZip_ = true;
    bool searchLzh_ = true;
    QString memberMask_;
    TZipFileReader zipReader_;
    QString directory_;
    bool directoryShown_ = true;
    std::string lastDirectory_;
    QString lastDirectoryText_;
    int count_ = 0;
    bool countChanged_ = false;
};

TSearchPanels::TSearchPanels(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TSearchPanels>())
{
    ui->setupUi(this);
    ui->ListView2->setHeaderLabels(
        {QStringLiteral("FileName"), QStringLiteral("Date Time"), QStringLiteral("Size"), QStringLiteral("Path")});
    ui->ListView1->setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Position"), QStringLiteral("Date Time"),
                                    QStringLiteral("Size"), QStringLiteral("Path")});
    ui->ExtlistView1->setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Compressed Size"),
                                       QStringLiteral("Original Size"), QStringLiteral("Date Time"),
                                       QStringLiteral("Zip file Path")});
    auto* right = new TRightAlignedDelegate(this);
    ui->ListView2->setItemDelegateForColumn(2, right);
    ui->ListView1->setItemDelegateForColumn(1, right);
    ui->ListView1->setItemDelegateForColumn(3, right);
    ui->ExtlistView1->setItemDelegateForColumn(1, right);
    ui->ExtlistView1->setItemDelegateForColumn(2, right);
    // Before the first search the headers show whole; the rows fit the columns again.
    for (TExtlistView* list : {ui->ListView1, ui->ListView2, ui->ExtlistView1})
        list->FitColumns();
    struct TFilter {
        const char* text;
        const char* mask;
    };
    static constexpr TFilter kFilters[] = {{"All files (*.*)", "*.*"},
                                           {"Executable files (*.exe)", "*.exe"},
                                           {"Bitmap files (*.bmp)", "*.bmp"},
                                           {"Icon files (*.ico)", "*.ico"},
                                           {"GIF files (*.gif)", "*.gif"},
                                           {"PCX format (*.pcx)", "*.pcx"},
                                           {"Device Indep Bitmap (*.dib)", "*.dib"},
                                           {"RLE format (*.rle)", "*.rle"},
                                           {"Targa format (*.tga)", "*.tga"},
                                           {"JPEG format (*.jpg)", "*.jpg"},
                                           {"ZIP files (*.zip)", "*.zip"}};
    for (const TFilter& filter : kFilters)
        ui->FilterComboBox1->addItem(QString::fromLatin1(filter.text), QString::fromLatin1(filter.mask));
    // The sortable lists are the mode at start, so they show; their quick twins wait.
    ui->ListBox3->hide();
    ui->ListBox1->hide();
    ui->ListBox2->SetDrawItem(
        [this](QPainter& painter, const QRect& rect, int index, bool) { ListBox2DrawItem(painter, rect, index); });
    // No glyph yet: the button takes its Yes kind when the first search ends.
    ConnectHandlers();
    PageControl2Change();
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TSearchPanels::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        auto* window = qobject_cast<QMainWindow*>(this->window());
        QMenuBar* bar = window ? window->menuBar() : nullptr;
        if (bar && bar->isVisible())
            for (QAction* action : bar->actions())
                if (action->isVisible() && action->isEnabled() &&
                    QKeySequence::mnemonic(action->text()) == shortcut->key()) {
                    bar->setActiveAction(action);
                    return true;
                }
    }
    return QWidget::eventFilter(watched, event);
}

TSearchPanels::~TSearchPanels()
{
    searchStopRequested_ = true;
}

void TSearchPanels::ConnectHandlers()
{
    const auto guarded = [this](auto body) { return [this, body] { RunGuarded([&] { (this->*body)(); }); }; };
    connect(ui->BitBtn2, &QPushButton::clicked, this, guarded(&TSearchPanels::BitBtn2Click));
    connect(ui->BitBtn3, &QPushButton::clicked, this, guarded(&TSearchPanels::BitBtn3Click));
    connect(ui->BitBtn4, &QPushButton::clicked, this, guarded(&TSearchPanels::BitBtn4Click));
    connect(ui->BitBtn5, &QPushButton::clicked, this, guarded(&TSearchPanels::BitBtn5Click));
    connect(ui->PageControl2, &QTabWidget::currentChanged, this, guarded(&TSearchPanels::PageControl2Change));
    connect(ui->FilterComboBox1, &QComboBox::activated, this, guarded(&TSearchPanels::FilterComboBox1Change));
    connect(ui->ListBox1, &TSearchListBox::DblClick, this, guarded(&TSearchPanels::ListBox1DblClick));
    connect(ui->ListBox2, &TSearchListBox::DblClick, this, guarded(&TSearchPanels::ListBox2DblClick));
    connect(ui->ListBox3, &TSearchListBox::DblClick, this, guarded(&TSearchPanels::ListBox3DblClick));
    for (TExtlistView* list : {ui->ListView1, ui->ListView2})
        connect(list, &QAbstractItemView::doubleClicked, this,
                [this, list] { RunGuarded([&] { ListView1DblClick(list); }); });
    connect(ui->ExtlistView1, &QAbstractItemView::doubleClicked, this, guarded(&TSearchPanels::ExtlistView1DblClick));
    for (QTreeWidget* tree : {ui->TreeView1, ui->TreeView2, ui->TreeView3, ui->TreeView4}) {
        tree->setIconSize(QSize(16, 16));
        connect(tree, &QTreeWidget::currentItemChanged, this,
                [this, tree](QTreeWidgetItem* node, QTreeWidgetItem* previous) {
                    // A folder shows the open folder while it is selected (its selected image).
                    if (previous && previous->parent())
                        previous->setIcon(0, TreeIcon(tiClosedFolder));
                    if (node && node->parent())
                        node->setIcon(0, TreeIcon(tiOpenFolder));
                    RunGuarded([&] { TreeView1Change(tree, node); });
                });
        connect(tree, &QTreeWidget::itemClicked, this,
                [this, tree](QTreeWidgetItem* node) { RunGuarded([&] { TreeView1Click(tree, node); }); });
        connect(tree, &QTreeWidget::itemExpanded, this,
                [this, tree](QTreeWidgetItem* node) { RunGuarded([&] { TreeView1Expanding(tree, node); }); });
    }
    // The date choice keeps its own exclusivity: none checked is a state Qt's groups lack.
    const std::array<QRadioButton*, 6> dateRadios{ui->RadioButton1, ui->RadioButton8, ui->RadioButton2,
                                                  ui->RadioButton3, ui->RadioButton4, ui->RadioButton5};
    for (int i = 0; i < static_cast<int>(dateRadios.size()); ++i) {
        QRadioButton* radio = dateRadios[i];
        connect(radio, &QRadioButton::toggled, this,
                [this, i](bool checked) { RunGuarded([&] { DateRadioClick(i, checked); }); });
        // A click on the checked choice keeps it checked, as a radio button does.
        connect(radio, &QRadioButton::clicked, this, [radio](bool checked) {
            if (!checked)
                radio->setChecked(true);
        });
    }
    connect(ui->CheckBox6, &QCheckBox::toggled, this, guarded(&TSearchPanels::CheckBox6Click));
    connect(ui->CheckBox7, &QCheckBox::toggled, this, guarded(&TSearchPanels::CheckBox7Click));
    connect(ui->SpinButton1, &TSpinButton::DownClick, this, guarded(&TSearchPanels::SpinButton1DownClick));
    connect(ui->SpinButton1, &TSpinButton::UpClick, this, guarded(&TSearchPanels::SpinButton1UpClick));
    connect(ui->SpinButton2, &TSpinButton::DownClick, this, guarded(&TSearchPanels::SpinButton2DownClick));
    connect(ui->SpinButton2, &TSpinButton::UpClick, this, guarded(&TSearchPanels::SpinButton2UpClick));
    connect(ui->SpinButton3, &TSpinButton::DownClick, this, guarded(&TSearchPanels::SpinButton3DownClick));
    connect(ui->SpinButton3, &TSpinButton::UpClick, this, guarded(&TSearchPanels::SpinButton3UpClick));
    connect(ui->SpinButton4, &TSpinButton::DownClick, this, guarded(&TSearchPanels::SpinButton4DownClick));
    connect(ui->SpinButton4, &TSpinButton::UpClick, this, guarded(&TSearchPanels::SpinButton4UpClick));
}

// ---- the trees ----

const QIcon& TSearchPanels::TreeIcon(int image)
{
    static constexpr QStyle::StandardPixmap kPixmaps[] = {QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon,
                                                          QStyle::SP_DriveHDIcon,   QStyle::SP_DriveFDIcon,
                                                          QStyle::SP_DriveCDIcon,   QStyle::SP_DriveNetIcon};
    QIcon& icon = treeIcons_.at(static_cast<std::size_t>(image));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(kPixmaps[image]);
    return icon;
}

void TSearchPanels::FillDriveTrees()
{
    FillDriveTrees(SystemDriveRoots());
}

void TSearchPanels::FillDriveTrees(const std::vector<TDriveRoot>& roots)
{
    for (QTreeWidget* tree : {ui->TreeView1, ui->TreeView2, ui->TreeView3, ui->TreeView4}) {
        for (const TDriveRoot& root : roots) {
            auto* node = new QTreeWidgetItem(tree, {QString::fromStdString(DriveRootText(root))});
            node->setData(0, kPathRole, QString::fromStdString(root.path));
            node->setIcon(0, TreeIcon(DriveImage(root.type)));
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
}

void TSearchPanels::GetTreeNodePath(QTreeWidgetItem* node)
{
    // Every node holds its folder's path: a root's comes from the mount table, a child's is its
    // parent's and its name, so no text is ever parsed back.
    treePath_ = node ? node->data(0, kPathRole).toString() : QString();
}

QTreeWidget* TSearchPanels::Tree(int page) const
{
    switch (page) {
    case spFileFind: return ui->TreeView1;
    case spWordFind: return ui->TreeView2;
    case spImageSearch: return ui->TreeView3;
    case spZipSearch: return ui->TreeView4;
    default: return nullptr;
    }
}

void TSearchPanels::TreeView1Change(QTreeWidget*, QTreeWidgetItem* node)
{
    if (!node)
        return;
    GetTreeNodePath(node);
    switch (ActivePage()) {
    case spFileFind: ui->Label1->setText(treePath_); break;
    case spWordFind: ui->Label3->setText(treePath_); break;
    case spImageSearch: ui->Label15->setText(treePath_); break;
    case spZipSearch: ui->Label16->setText(treePath_); break;
    case spSearchCriteria: break;
    }
}

void TSearchPanels::TreeView1Click(QTreeWidget* sender, QTreeWidgetItem* node)
{
    // A root whose listing found nothing gets its button back, so the next expansion lists it
    // again (a medium inserted since).
    QTreeWidgetItem* selected = sender->currentItem();
    if (!selected || selected != node || selected->parent())
        return;
    selected->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TSearchPanels::TreeView1Expanding(QTreeWidget*, QTreeWidgetItem* node)
{
    if (node->childCount() > 0)
        return;
    GetTreeNodePath(node);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    AddSubdirectoryNodes(treePath_, node);
    // lstrcmpA's order: the locale's, case-sensitive.
    QList<QTreeWidgetItem*> children = node->takeChildren();
    std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QString::localeAwareCompare(a->text(0), b->text(0)) < 0;
    });
    node->addChildren(children);
}

void TSearchPanels::AddSubdirectoryNodes(const QString& path, QTreeWidgetItem* node)
{
    const std::string folder = AppendBackslash(QFile::encodeName(path).toStdString());
    for (const std::string& name : SubdirectoryNames(folder)) {
        const QString childPath = QFile::decodeName(QByteArray::fromStdString(folder + name));
        auto* child = new QTreeWidgetItem(node, {QFile::decodeName(QByteArray::fromStdString(name))});
        child->setData(0, kPathRole, childPath);
        child->setIcon(0, TreeIcon(tiClosedFolder));
        child->setChildIndicatorPolicy(HasSubdirectories(folder + name) ? QTreeWidgetItem::ShowIndicator
                                                                        : QTreeWidgetItem::DontShowIndicator);
    }
}

// ---- the start button and the walk ----

TSearchPage TSearchPanels::ActivePage() const
{
    return static_cast<TSearchPage>(std::clamp(ui->PageControl2->currentIndex(), 0, 4));
}

bool TSearchPanels::QuickList() const
{
    return ui->RadioButton9->isChecked();
}

bool TSearchPanels::Searching() const
{
    return ui->BitBtn2->text() != kStartCaption;
}

TSearchCriteria TSearchPanels::Criteria() const
{
    TSearchCriteria criteria;
    const std::pair<QRadioButton*, TDateCriterion> choices[] = {
        {ui->RadioButton1, TDateCriterion::dcAllDates},      {ui->RadioButton8, TDateCriterion::dcTodayOnly},
        {ui->RadioButton2, TDateCriterion::dcYesterdayOnly}, {ui->RadioButton3, TDateCriterion::dcLastWeek},
        {ui->RadioButton4, TDateCriterion::dcLastMonth},     {ui->RadioButton5, TDateCriterion::dcDateRange}};
    criteria.dateCriterion = TDateCriterion::dcNone;
    for (const auto& [radio, choice] : choices)
        if (radio->isChecked()) {
            criteria.dateCriterion = choice;
            break;
        }
    criteria.afterChecked = ui->CheckBox6->isChecked();
    criteria.afterText = ui->Edit5->text();
    criteria.beforeChecked = ui->CheckBox7->isChecked();
    criteria.beforeText = ui->Edit6->text();
    criteria.allSizes = ui->RadioButton6->isChecked();
    criteria.atLeastChecked = ui->CheckBox8->isChecked();
    criteria.atLeast = ui->SpinEdit8->Value();
    criteria.atMostChecked = ui->CheckBox9->isChecked();
    criteria.atMost = ui->SpinEdit9->Value();
    return criteria;
}

void TSearchPanels::BitBtn2Click()
{
    QString dir;
    switch (ActivePage()) {
    case spFileFind: dir = ui->Label1->text(); break;
    case spWordFind:
        if (ui->Edit2->text().isEmpty())
            return;
        dir = ui->Label3->text();
        break;
    case spImageSearch: dir = ui->Label15->text(); break;
    case spZipSearch: dir = ui->Label16->text(); break;
    case spSearchCriteria: return;
    }
    if (dir.isEmpty()) {
        ShowMessage(QStringLiteral("Please select a starting drive or directory..."));
        return;
    }
    RunSearch(QString::fromStdString(AppendBackslash(dir.toStdString())));
}

void TSearchPanels::RunSearch(const QString& dir)
{
    if (Searching()) {
        searchStopRequested_ = true;
        return;
    }
    // A date range that cannot be read starts no search: its conversion error is shown.
    if (const std::optional<QString> error = SearchCriteriaDateError(Criteria()))
        throw EConvertError(*error);
    searchStopRequested_ = false;
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    ui->BitBtn2->setText(kStopCaption);
    const QPointer<TSearchPanels> self(this);
    QElapsedTimer elapsed;
    std::optional<QString> dateError;
    {
        // Whatever ends the walk (an exception included) gives the cursor and the button back;
        // the panels may be gone by then, closed during a pump.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([self] {
            QApplication::restoreOverrideCursor();
            if (self) {
                self->ui->BitBtn2->setIcon(self->style()->standardIcon(QStyle::SP_DialogYesButton));
                self->ui->BitBtn2->setText(kStartCaption);
            }
        });

        QString mask = QStringLiteral("*.*");
        switch (ActivePage()) {
        case spFileFind:
            mask = ui->Edit3->text();
            ui->ListBox3->setVisible(QuickList());
            ui->ListView2->setVisible(!QuickList());
            break;
        case spWordFind:
            mask = ui->Edit4->text();
            ui->ListBox1->setVisible(QuickList());
            ui->ListView1->setVisible(!QuickList());
            break;
        default: break;
        }
        elapsed.start();
        TSearchPanelsHost host(*this);
        SearchDirectory(QFile::encodeName(dir).toStdString(), mask.toStdString(), host);
        host.Finish();
        dateError = host.DateError();
    }
    if (!self)
        return;
    SetStatus(2, QStringLiteral("Complete! Time elapsed: ") + QString::number(elapsed.elapsed() / 1000) +
                     QStringLiteral(" seconds"));
    PageControl2Change();
    if (dateError)
        throw EConvertError(*dateError);
}

void TSearchPanels::SetStatus(int panel, const QString& text)
{
    if (statusBar_)
        statusBar_->SetPanelText(panel, text);
}

// ---- tabs, chooser, clear, load, opening ----

void TSearchPanels::PageControl2Change()
{
    const TSearchPage page = ActivePage();
    const bool searchTab = page != spSearchCriteria;
    ui->Panel7->setVisible(searchTab);
    ui->Panel8->setVisible(searchTab);
    int count = 0;
    QString what = QStringLiteral(" items listed");
    switch (page) {
    case spFileFind: count = ui->ListView2->RowCount(); break;
    case spWordFind: count = ui->ListView1->RowCount(); break;
    case spImageSearch:
        count = ui->ListBox2->Count();
        what = QStringLiteral(" images listed");
        break;
    case spZipSearch: count = ui->ExtlistView1->RowCount(); break;
    case spSearchCriteria: break;
    }
    if (count > 0)
        SetStatus(2, QString::number(count) + what);
    ui->FilterComboBox1->setEnabled(page == spFileFind || page == spWordFind);
}

void TSearchPanels::FilterComboBox1Change()
{
    const QString mask = ui->FilterComboBox1->currentData().toString();
    if (ActivePage() == spFileFind)
        ui->Edit3->setText(mask);
    else if (ActivePage() == spWordFind)
        ui->Edit4->setText(mask);
}

void TSearchPanels::BitBtn3Click()
{
    switch (ActivePage()) {
    case spFileFind:
        ui->ListView2->clear();
        ui->ListBox2->Clear();
        ui->ListBox3->Clear();
        break;
    case spWordFind:
        ui->ListView1->clear();
        ui->ListBox1->Clear();
        break;
    case spImageSearch: ui->ListBox2->Clear(); break;
    case spZipSearch: ui->ExtlistView1->clear(); break;
    case spSearchCriteria: break;
    }
    SetStatus(2, QString());
    SetStatus(1, QString());
}

void TSearchPanels::OpenHit(const QString& name)
{
    if (openFile_ && !name.isEmpty())
        openFile_(name);
}

void TSearchPanels::BitBtn4Click()
{
    const auto openRows = [this](TExtlistView* list, bool archive) {
        list->FlushRows();
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->IsRowSelected(row)) {
                const int last = list->columnCount() - 2;
                OpenHit(archive ? list->SubItem(row, last) : list->SubItem(row, last) + list->Caption(row));
            }
    };
    const auto openLines = [this](TSearchListBox* list) {
        list->FlushLines();
        for (int index = 0; index < list->Count(); ++index)
            if (list->Selected(index))
                OpenHit(list->FileName(index));
    };
    switch (ActivePage()) {
    case spFileFind:
    case spWordFind: {
        const bool file = ActivePage() == spFileFind;
        TExtlistView* view = file ? ui->ListView2 : ui->ListView1;
        TSearchListBox* quick = file ? ui->ListBox3 : ui->ListBox1;
        if (view->isVisible()) {
            if (view->RowCount() == 0)
                return;
            openRows(view, false);
        }
        if (quick->isVisible())
            openLines(quick);
        break;
    }
    case spImageSearch:
        if (ui->ListBox2->isVisible())
            openLines(ui->ListBox2);
        break;
    case spZipSearch:
        if (ui->ExtlistView1->isVisible() && ui->ExtlistView1->RowCount() > 0)
            openRows(ui->ExtlistView1, true);
        break;
    case spSearchCriteria: break;
    }
}

void TSearchPanels::ListBox1DblClick()
{
    OpenHit(ui->ListBox1->FileName(ui->ListBox1->ItemIndex()));
}

void TSearchPanels::ListBox2DblClick()
{
    OpenHit(ui->ListBox2->FileName(ui->ListBox2->ItemIndex()));
}

void TSearchPanels::ListView1DblClick(TExtlistView* sender)
{
    const int row = sender->CurrentRow();
    if (row < 0 || !sender->IsRowSelected(row))
        return;
    OpenHit(sender->SubItem(row, sender->columnCount() - 2) + sender->Caption(row));
}

void TSearchPanels::ExtlistView1DblClick()
{
    TExtlistView* list = ui->ExtlistView1;
    const int row = list->CurrentRow();
    if (row < 0 || !list->IsRowSelected(row))
        return;
    OpenHit(list->SubItem(row, list->columnCount() - 2));
}

// ---- thumbnails ----

bool TSearchPanels::LoadThumbnail(const QString& name, QImage& image)
{
    const TQuietDecode quiet;
    TPackedDib dib = LoadImageDib(QFile::encodeName(name).constData(), 1);
    if (!dib)
        return false;
    image = DibToImage(std::span<const std::uint8_t>(dib, DibBlockSize(dib)));
    FreeImageDib(dib);
    return !image.isNull();
}

void TSearchPanels::ListBox2DrawItem(QPainter& painter, const QRect& rect, int index)
{
    TSearchListBox* list = ui->ListBox2;
    if (index < 0 || index >= list->Count())
        return;
    const QString name = list->FileName(index);
    QImage image;
    bool have = false;
    if (loadingThumbnail_) {
        // Another load runs (it pumped): no picture now, a repaint later.
        painter.fillRect(rect, painter.brush());
        QTimer::singleShot(0, list->viewport(), [list] { list->viewport()->update(); });
        return;
    }
    loadingThumbnail_ = true;
    have = LoadThumbnail(name, image);
    loadingThumbnail_ = false;
    DrawThumbnailRow(painter, rect, list->ItemHeight(), name, have ? &image : nullptr, list->palette());
}

namespace {

// A square frame of the picture with its bottom-left colour made transparent.
QImage TransparentFrame(const QImage& bitmap, int x, int size)
{
    QImage frame = bitmap.copy(x, 0, size, size).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = frame.pixel(0, size - 1);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int i = 0; i < size; ++i)
            if (line[i] == key)
                line[i] = 0;
    }
    return frame;
}

}  // namespace

void DrawThumbnailRow(QPainter& painter, const QRect& rect, int itemHeight, const QString& text, const QImage* bitmap,
                      const QPalette& palette)
{
    const int ih = itemHeight;
    const int left = rect.left();
    const int top = rect.top();
    painter.fillRect(rect, painter.brush());
    const bool valid = bitmap && !bitmap->isNull() && bitmap->width() > 0 && bitmap->height() > 0;
    if (valid) {
        const int w = bitmap->width();
        const int h = bitmap->height();
        if (h < ih - 8 && w % h == 0 && w / h <= 4) {
            const QRect button(left + 2, top + 2, ih - 3, ih - 3);
            const int offset = std::max(0, (ih - 3 - h) / 2);
            const QBrush face = palette.button();
            if (w > h) {
                const QRect second = button.translated(ih, 0);
                qDrawShadePanel(&painter, second, palette, false, 1, &face);
                painter.drawImage(second.left() + offset, second.top() + offset, TransparentFrame(*bitmap, h, h));
            }
            qDrawShadePanel(&painter, button, palette, false, 1, &face);
            painter.drawImage(button.left() + offset, button.top() + offset, TransparentFrame(*bitmap, 0, h));
        } else if (h < ih - 8 && w < 2 * ih) {
            painter.drawImage(left + 2, top, *bitmap);
        } else {
            painter.drawImage(QRect(left + 2, top, 2 * ih, ih - 2), *bitmap);
        }
    } else {
        painter.save();
        painter.setClipRect(rect);
        painter.drawText(QRect(left + 2, top + 2, rect.right() - left - 1, rect.height() - 2),
                         Qt::AlignLeft | Qt::AlignTop, QStringLiteral("INVALID"));
        painter.restore();
    }
    painter.save();
    QRect clip = rect;
    clip.setLeft(left + 2 * ih + 6);
    painter.setClipRect(clip);
    painter.drawText(QRect(left + 2 * ih + 8, top, std::max(0, rect.right() - (left + 2 * ih + 8) + 1), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// ---- the criteria tab ----

void TSearchPanels::DateRadioClick(int choice, bool checked)
{
    if (!checked)
        return;
    const std::array<QRadioButton*, 6> dateRadios{ui->RadioButton1, ui->RadioButton8, ui->RadioButton2,
                                                  ui->RadioButton3, ui->RadioButton4, ui->RadioButton5};
    for (int i = 0; i < static_cast<int>(dateRadios.size()); ++i)
        if (i != choice)
            dateRadios[i]->setChecked(false);
}

void TSearchPanels::CheckBox6Click()
{
    if (ui->CheckBox6->isChecked())
        ui->RadioButton5->setChecked(true);
    else if (!ui->CheckBox7->isChecked())
        ui->RadioButton5->setChecked(false);
}

void TSearchPanels::CheckBox7Click()
{
    if (ui->CheckBox7->isChecked())
        ui->RadioButton5->setChecked(true);
    else if (!ui->CheckBox6->isChecked())
        ui->RadioButton5->setChecked(false);
}

void TSearchPanels::StepDate(bool after, int days, int months)
{
    QLineEdit* edit = after ? ui->Edit5 : ui->Edit6;
    edit->setText(DayNumberToText(IncDayNumber(TextToDayNumber(edit->text()), days, months, 0)));
}

void TSearchPanels::BitBtn5Click()
{
    ui->RadioButton1->setChecked(true);
    ui->RadioButton6->setChecked(true);
    ui->RadioButton9->setChecked(true);
    ui->CheckBox6->setChecked(false);
    ui->CheckBox7->setChecked(false);
    const QString today = DayNumberToText(TodayDayNumber());
    ui->Edit5->setText(today);
    ui->Edit6->setText(today);
}

void TSearchPanels::FormShow()
{
    const QString today = DayNumberToText(TodayDayNumber());
    ui->Edit5->setText(today);
    ui->Edit6->setText(today);
}
