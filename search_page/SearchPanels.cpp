/*
 * Runs the search page: its tabs, their folder trees and result lists, and the walk that fills
 * them. A click on the start button takes the folder chosen in the active tab's tree and passes a
 * host object to SearchDirectory, which calls it back along the way. The host tests files, adds
 * rows and every few milliseconds lets Qt handle events, so the handlers here also run in the
 * middle of a search and may switch tabs, ask for a stop or delete the panels. After such a pump
 * the host checks its guarded pointer and rereads the controls. Tabs are built on first use, by
 * accessors that create what they return.
 */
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
#include "ui_FileFindTab.h"
#include "ui_ImageSearchTab.h"
#include "ui_SearchCriteriaTab.h"
#include "ui_SearchPanels.h"
#include "ui_WordFindTab.h"
#include "ui_ZipSearchTab.h"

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
// Searching() compares the button's text with this caption, so the two captions also hold the
// state of the search. Any other text on the button counts as a search under way.
const QString kStartCaption = QStringLiteral("&Start Searching");
const QString kStopCaption = QStringLiteral("&Stop Search");

// ImageList1: the tree's pictures by index.
enum TTreeImage { tiClosedFolder, tiOpenFolder, tiHardDisk, tiFloppy, tiCdRom, tiNetwork };

// Fixed disks and RAM disks leave the switch and share the hard disk picture, as does a value
// outside the enumeration.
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

// The item data role, on column 0, under which each tree node keeps the full path of its folder.
// GetTreeNodePath reads it back.
constexpr int kPathRole = Qt::UserRole;

// The extension from the last "." on, a to z upper-cased; empty without a dot.
std::string UpperExtension(std::string_view name)
{
    // The result keeps its dot, so it compares directly with texts such as ".ZIP": "a.tar.gz"
    // gives ".GZ", and "name." gives ".".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot));
    // Only the ASCII letters change, whatever the locale; the other bytes of a UTF-8 name pass
    // through untouched.
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

// Decodes without any message box: a JPEG warning counts as OK for the time of one decode, and
// the hook the program had (its warning box) comes back after it.
class TQuietDecode {
public:
    // Installing the hook returns the one it replaces, which previous_ holds until the destructor
    // puts it back. Objects of this class must therefore end in the reverse order of their making,
    // as local variables do.
    TQuietDecode() : previous_(SetJpegWarningHook([](const std::string&, const std::string&) { return true; })) {}
    ~TQuietDecode() { SetJpegWarningHook(std::move(previous_)); }
    // A copy would put the old hook back a second time, from a moved or stale value, so copying is
    // ruled out.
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

// Gives local time as month-day-year hour:minute with fixed two-digit fields. The result is for
// display: the century is dropped, so it does not sort by date across years.
QString SearchDateTimeText(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    // tm_year counts from 1900, so 2024 is 124 and shows as 24. The added 100 serves years before
    // 1900, where the remainder is negative: 1899 is -1, then 99, and shows as 99. 5 March 2024,
    // 14:07 gives "03-05-24 14:07".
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
        // The clock must run before anything compares elapsed times, and Refresh must fill the
        // page, criteria and scanner before the first file arrives.
        clock_.start();
        Refresh();
        // Answers no to any request for another disk of an archive, so that a search is not held
        // up by a question.
        zipReader_.OnDiskPrompt = [](const TZipDiskPrompt&) { return false; };
        // The archive is read only when the file it opens may be read, wherever a link led.
        zipReader_.SetByteSourceOpener(OpenFileContents);
    }

    // Only notes the directory. The status bar is written at most once per pump interval, because
    // a walk through many small directories would otherwise spend its time on painting.
    void EnterDirectory(const std::string& directory) override
    {
        if (!panels_)
            return;
        directory_ = QString::fromStdString(directory);
        directoryShown_ = false;
        if (clock_.elapsed() - lastPump_ >= kPumpMilliseconds)
            ShowProgress();
    }

    // Handles pending events when the interval has passed and returns true when the walk should
    // end. Events can run any handler of the page, including one that deletes the panels, so
    // panels_ is tested again before Refresh uses it. Between pumps the call only returns the stop
    // flag.
    bool Pump() override
    {
        if (!panels_)
            return true;
        if (clock_.elapsed() - lastPump_ >= kPumpMilliseconds) {
            ShowProgress();
            QCoreApplication::processEvents();
            // Taken after the events, so the time they used does not count toward the next
            // interval and the walk gets its full 10 ms of work.
            lastPump_ = clock_.elapsed();
            if (!panels_)
                return true;
            Refresh();
        }
        return panels_->searchStopRequested_;
    }

    void FileEntry(const TWalkEntry& entry) override
    {
        // The criteria tab has no result list: a file met while that tab is active is passed over
        // untested.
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

    // Writes the last directory and count, which the interval may have held back. It is called
    // once the walk has returned.
    void Finish()
    {
        if (panels_)
            ShowProgress();
    }
    const std::optional<QString>& DateError() const { return dateError_; }

private:
    // Only the active tab's inputs are read: a file is tested by that tab alone, and a tab the
    // user switches to during the walk is read at the next refresh.
    void Refresh()
    {
        TSearchPanels& p = *panels_;
        // Asking for the mode and the criteria also makes the criteria tab if it was never opened,
        // since its controls are the only place where these settings live.
        page_ = p.ActivePage();
        quick_ = p.QuickList();
        criteria_ = p.Criteria();
        dateError_ = SearchCriteriaDateError(criteria_);
        // The dates can be edited during the walk. Once one cannot be read the search is stopped
        // here, and RunSearch shows the error after the walk.
        if (dateError_)
            p.searchStopRequested_ = true;
        switch (page_) {
        case spFileFind: descend_ = p.FileFindTab().CheckBox5->isChecked(); break;
        case spWordFind: RefreshWordFind(p.WordFindTab()); break;
        case spImageSearch: {
            Ui::TImageSearchTab& ui = p.ImageSearchTab();
            descend_ = ui.CheckBox11->isChecked();
            // The order is that of kExtensions in ImageSearch, box by box: BMP, GIF, RLE, DIB,
            // JPG, TGA, PCX. A change to one list needs the same change to the other.
            imageBoxes_ = {ui.CheckBox2->isChecked(),  ui.CheckBox12->isChecked(), ui.CheckBox15->isChecked(),
                           ui.CheckBox16->isChecked(), ui.CheckBox13->isChecked(), ui.CheckBox14->isChecked(),
                           ui.CheckBox10->isChecked()};
            break;
        }
        case spZipSearch: {
            Ui::TZipSearchTab& ui = p.ZipSearchTab();
            descend_ = ui.CheckBox17->isChecked();
            searchZip_ = ui.CheckBox18->isChecked();
            searchLzh_ = ui.CheckBox19->isChecked();
            memberMask_ = ui.Edit7->text();
            break;
        }
        case spSearchCriteria: descend_ = false; break;
        }
    }

    void RefreshWordFind(Ui::TWordFindTab& ui)
    {
        descend_ = ui.CheckBox4->isChecked();
        const QString text = ui.Edit2->text();
        const bool caseSensitive = ui.CheckBox1->isChecked();
        // The scanner of a file being read stays until that file is done; the next refresh makes
        // the new one.
        if (!scannerInUse_ && (!scanner_ || text != wordText_ || caseSensitive != caseSensitive_)) {
            // The text and case are stored with the scanner they belong to, and only when it is
            // replaced. If a change is put off because a file is being read, they still differ
            // from the controls at the next refresh, and the change is picked up then.
            wordText_ = text;
            caseSensitive_ = caseSensitive;
            scanner_.emplace(wordText_.toStdString(), caseSensitive_);
        }
    }

    // Writes only what changed since the last call: the directory to panel 2 and the count to
    // panel 1. Callers must have checked panels_.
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

    // Converts the file's time to a day number only when a date choice needs it; otherwise the day
    // is passed as 0. With no date button checked (dcNone) dates are ignored, just as with all
    // dates.
    bool PassesCriteria(const TWalkEntry& entry)
    {
        const bool datesMatter =
            criteria_.dateCriterion != TDateCriterion::dcAllDates && criteria_.dateCriterion != TDateCriterion::dcNone;
        const TDayNumber fileDay = datesMatter ? FileTimeToDayNumber(entry.lastWrite) : 0;
        // Today is looked up once per search, when first needed, so a walk that runs past midnight
        // judges all its files against the same day.
        if (datesMatter && !todayKnown_) {
            today_ = TodayDayNumber();
            todayKnown_ = true;
        }
        return FileMatchesCriteria(criteria_, entry.size, fileDay, today_);
    }

    void FileFind(const TWalkEntry& entry)
    {
        Ui::TFileFindTab& ui = panels_->FileFindTab();
        // The comparison spares most files a call and a conversion: neighbouring files share their
        // directory, whose text is converted once and then shared.
        const QString directory = *entry.directory == lastDirectory_ ? lastDirectoryText_ : DirectoryText(entry);
        const QString name = QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        const QString when = SearchDateTimeText(entry.lastWrite);
        const QString size = QString::number(entry.size);
        // The mode is the one read at the last refresh, so a change of the mode button during the
        // walk sends later hits to the other list. The same holds in WordFind.
        if (quick_) {
            // The line's parts go straight into the list's store; its start is the full name.
            ui.ListBox3->AddLine({directory, name, u"  <", when, u" ", size, u">"}, directory.size() + name.size());
            Counted(ui.ListBox3->Count());
        } else {
            // The cells must follow the header order set in FileFindTab, with the path in the last
            // column: opening a row joins that column and the name.
            ui.ListView2->AddCells({name, when, size, directory});
            Counted(ui.ListView2->RowCount());
        }
    }

    // Scans one file for the text and adds a row at its first reported hit. A long file calls
    // betweenBlocks as it is read, so the whole page can change, or vanish, before the scan
    // returns.
    void WordFind(const TWalkEntry& entry)
    {
        if (!entry.contentsReadable || wordText_.isEmpty() || !scanner_)
            return;
        // One scanner serves all files; without the reset, the end of one file could match
        // together with the start of the next.
        scanner_->Reset();
        std::uint64_t position = 0;
        const std::string full = entry.FullName();
        const auto betweenBlocks = [this] {
            if (clock_.elapsed() - lastBlockPump_ < kBlockPumpMilliseconds)
                return false;
            lastBlockPump_ = clock_.elapsed();
            // Makes the interval test in Pump succeed whatever the clock shows, so this call does
            // handle events. Without it, a pump whose events took long could have left lastPump_
            // too recent, and the block pump would do nothing.
            lastPump_ = -kPumpMilliseconds;
            return Pump();
        };
        // The block interval starts anew with each file. A file read in 30 ms gets no pump of its
        // own; one that takes 180 ms gets about three.
        lastBlockPump_ = clock_.elapsed();
        // Pump calls Refresh, which replaces the scanner when the text changes. Replacing it here
        // would destroy the object that WordFindInFileAt is still using.
        scannerInUse_ = true;
        // Starts with the walk's values. When the walk did not look up the file's size and date,
        // the address is passed below so that they are taken from the open file; otherwise these
        // values stand.
        TWordFindFileInfo opened{entry.size, entry.lastWrite};
        const TWordFindResult result = WordFindInFileAt(entry.directoryFd, std::string(entry.name), *scanner_, position,
                                                        betweenBlocks, entry.infoKnown ? nullptr : &opened);
        scannerInUse_ = false;
        // The panels may have been deleted by a pump inside the scan, so they are tested again
        // before the tab is touched.
        if (result != TWordFindResult::Found || !panels_)
            return;
        Ui::TWordFindTab& ui = panels_->WordFindTab();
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

    // Lists a file only if its contents decode as an image, so a text file renamed to .BMP does
    // not appear. The extension decides which files are tried, by the checked boxes, and is also
    // handed to the decoder. The decoded picture is thrown away; the list decodes it again when it
    // paints the row.
    void ImageSearch(const TWalkEntry& entry)
    {
        static const char* const kExtensions[] = {".BMP", ".GIF", ".RLE", ".DIB", ".JPG", ".TGA", ".PCX"};
        const std::string ext = UpperExtension(entry.name);
        bool candidate = false;
        for (std::size_t i = 0; i < std::size(kExtensions); ++i)
            if (imageBoxes_[i] && ext == kExtensions[i])
                candidate = true;
        // The cheap tests come first, so unchecked or unreadable files cost neither an open nor a
        // decode.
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
        // The block belongs to this function once the loader returns it and must be released on
        // every path that got one.
        FreeImageDib(dib);
        Ui::TImageSearchTab& ui = panels_->ImageSearchTab();
        ui.ListBox2->AddLine(QString::fromStdString(full));
        Counted(ui.ListBox2->Count());
    }

    // Opens a ZIP or LZH archive and lists the members that fit the mask. Rows are added while the
    // archive is being read, and the ZIP branch pumps after each member, so the page can change in
    // between.
    void ZipSearch(const TWalkEntry& entry)
    {
        Ui::TZipSearchTab& ui = panels_->ZipSearchTab();
        const std::string ext = UpperExtension(entry.name);
        const std::string full = entry.FullName();
        const QString archive = QString::fromStdString(full);
        if (entry.contentsReadable && ext == ".ZIP" && searchZip_) {
            // A reader of the search's own: an archive page opened meanwhile has the window's.
            QPointer<TExtlistView> list = ui.ExtlistView1;
            // A copy, because the pump after each member lets Refresh change memberMask_. One
            // archive is thus filtered by one mask from start to end, and new text takes effect
            // with the next archive.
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
            // Setting the name starts the reading, so the callback must be in place first. It is
            // removed afterwards because it holds this archive's name and mask.
            zipReader_.SetFileName(full);
            zipReader_.OnReadFile = nullptr;
        } else if (entry.contentsReadable && ext == ".LZH" && searchLzh_) {
            // An archive that cannot be read is skipped alone.
            if (const TByteSource source = OpenFileContents(full); source.read)
                ListLzhArchive(1, archive, source, ui.ExtlistView1, memberMask_);
        }
        // Reached through panels_ again, not through ui: a pump during the reading may have
        // deleted the panels and the tab that ui refers to.
        if (panels_)
            Counted(panels_->ZipSearchTab().ExtlistView1->RowCount());
    }

    // Converts a directory's name once and returns the same shared text for the files that follow
    // in it. Both members change together, so the text always belongs to lastDirectory_.
    QString DirectoryText(const TWalkEntry& entry)
    {
        if (*entry.directory != lastDirectory_) {
            lastDirectory_ = *entry.directory;
            lastDirectoryText_ = QString::fromStdString(lastDirectory_);
        }
        return lastDirectoryText_;
    }

    // Becomes null by itself when the panels are deleted, which can happen inside processEvents
    // while this object is still on the stack.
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
    // True while WordFindInFileAt holds a reference to the scanner; RefreshWordFind must not
    // replace it then.
    bool scannerInUse_ = false;
    std::array<bool, 7> imageBoxes_{};
    bool searchZip_ = true;
    bool searchLzh_ = true;
    QString memberMask_;
    TZipFileReader zipReader_;
    QString directory_;
    // Starts as true because there is no directory to show yet; EnterDirectory clears it.
    bool directoryShown_ = true;
    std::string lastDirectory_;
    QString lastDirectoryText_;
    int count_ = 0;
    bool countChanged_ = false;
};

namespace {

// Connects a button-like signal to a handler of the panels, an escaping error shown by the
// application's box.
template <class Sender, class Signal>
void ConnectGuarded(TSearchPanels* panels, Sender* sender, Signal signal, void (TSearchPanels::*body)())
{
    // The panels are the context object, so the connection ends with them. The slot takes no
    // arguments, and Qt drops those of the signal, which lets one helper serve clicked(bool),
    // currentChanged(int) and the rest.
    QObject::connect(sender, signal, panels, [panels, body] { RunGuarded([&] { (panels->*body)(); }); });
}

}  // namespace

TSearchPanels::TSearchPanels(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TSearchPanels>())
{
    ui->setupUi(this);
    rightAligned_ = new TRightAlignedDelegate(this);
    struct TFilter {
        const char* text;
        const char* mask;
    };
    // The text is what the chooser shows; the mask travels as the item's data, so
    // FilterComboBox1Change need not cut it out of the text.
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
    // No glyph yet: the button takes its Yes kind when the first search ends.
    ConnectHandlers();
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The tab on show is made here, with the page's first status step.
    PageControl2Change();
}

// Gives the menu bar precedence over the page's controls for Alt shortcuts. If a visible, enabled
// menu has the mnemonic that was pressed, for example "&File" and Alt+F, the menu is activated and
// the control does not see the event. This works only for widgets that have the filter installed,
// so ShowMadeTab installs it on controls made later.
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
    // A search may be running below this call on the stack, when the page is closed from an event
    // handled during a pump. The host does not read the flag after that: its pointer is null,
    // which also counts as a stop.
    searchStopRequested_ = true;
}

void TSearchPanels::ConnectHandlers()
{
    ConnectGuarded(this, ui->BitBtn2, &QPushButton::clicked, &TSearchPanels::BitBtn2Click);
    ConnectGuarded(this, ui->BitBtn3, &QPushButton::clicked, &TSearchPanels::BitBtn3Click);
    ConnectGuarded(this, ui->BitBtn4, &QPushButton::clicked, &TSearchPanels::BitBtn4Click);
    ConnectGuarded(this, ui->PageControl2, &QTabWidget::currentChanged, &TSearchPanels::PageControl2Change);
    ConnectGuarded(this, ui->FilterComboBox1, &QComboBox::activated, &TSearchPanels::FilterComboBox1Change);
}

// ---- the tabs' controls ----

bool TSearchPanels::TabMade(TSearchPage page) const
{
    // Reads the pointers and not the accessors, because an accessor would create the tab it is
    // asked about.
    switch (page) {
    case spFileFind: return fileFindTab_ != nullptr;
    case spWordFind: return wordFindTab_ != nullptr;
    case spImageSearch: return imageSearchTab_ != nullptr;
    case spZipSearch: return zipSearchTab_ != nullptr;
    case spSearchCriteria: return criteriaTab_ != nullptr;
    }
    return false;
}

// The accessors are called for their effect alone: the first call builds the tab, and later ones
// return at once.
void TSearchPanels::MakeTab(TSearchPage page)
{
    switch (page) {
    case spFileFind: FileFindTab(); break;
    case spWordFind: WordFindTab(); break;
    case spImageSearch: ImageSearchTab(); break;
    case spZipSearch: ZipSearchTab(); break;
    case spSearchCriteria: CriteriaTab(); break;
    }
}

void TSearchPanels::ShowMadeTab(QWidget* sheet)
{
    // A layout shows the controls it is given on a shown page only at the next turn of the
    // event loop; the tab must be whole as soon as it is made.
    if (sheet->isVisible())
        for (QWidget* child : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    for (QWidget* child : sheet->findChildren<QWidget*>())
        child->installEventFilter(this);
    // Controls made later join the end of the focus order; the bar below the tabs follows the
    // tab's own controls, as it does when they are made with the page.
    QWidget* last = nullptr;
    for (QWidget* child : sheet->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            last = child;
    for (QWidget* next : std::initializer_list<QWidget*>{ui->FilterComboBox1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4}) {
        // Null only in the first round, when the sheet has no control that takes the focus. The
        // chain then simply starts at the filter box.
        if (last)
            QWidget::setTabOrder(last, next);
        last = next;
    }
}

namespace {

void SetListHeaders(TExtlistView* list, const QStringList& headers, std::initializer_list<int> rightAligned,
                    QStyledItemDelegate* delegate)
{
    list->setHeaderLabels(headers);
    for (int column : rightAligned)
        list->setItemDelegateForColumn(column, delegate);
    // Before the first search the headers show whole; the rows fit the columns again.
    list->FitColumns();
}

// File Find and Word Find: a quick list, hidden while the sortable list is the mode (it is at
// start), on top of the sortable one; a double click on either opens its hit.
void ConnectFindLists(TSearchPanels* panels, TSearchListBox* quick, void (TSearchPanels::*openQuick)(),
                      TExtlistView* list)
{
    quick->hide();
    ConnectGuarded(panels, quick, &TSearchListBox::DblClick, openQuick);
    QObject::connect(list, &QAbstractItemView::doubleClicked, panels,
                     [panels, list] { RunGuarded([&] { panels->ListView1DblClick(list); }); });
}

}  // namespace

// The common way to each tab. The first call builds the controls on the sheet, runs the tab's own
// setup and shows the result; later calls return the same object.
template <class TTabUi, class TSetup>
TTabUi& TSearchPanels::TabControls(std::unique_ptr<TTabUi>& tab, QWidget* sheet, TSetup setup)
{
    if (!tab) {
        // The pointer is set before the setup runs. A handler started during the setup that asks
        // for this tab gets the object being built and does not begin a second one.
        tab = std::make_unique<TTabUi>();
        tab->setupUi(sheet);
        setup(*tab);
        ShowMadeTab(sheet);
    }
    return *tab;
}

Ui::TFileFindTab& TSearchPanels::FileFindTab()
{
    return TabControls(fileFindTab_, ui->TabSheet2, [this](Ui::TFileFindTab& tab) {
        SetListHeaders(
            tab.ListView2,
            {QStringLiteral("FileName"), QStringLiteral("Date Time"), QStringLiteral("Size"), QStringLiteral("Path")},
            {2}, rightAligned_);
        ConnectFindLists(this, tab.ListBox3, &TSearchPanels::ListBox3DblClick, tab.ListView2);
        ConnectTree(tab.TreeView1);
    });
}

Ui::TWordFindTab& TSearchPanels::WordFindTab()
{
    return TabControls(wordFindTab_, ui->TabSheet3, [this](Ui::TWordFindTab& tab) {
        SetListHeaders(tab.ListView1,
                       {QStringLiteral("FileName"), QStringLiteral("Position"), QStringLiteral("Date Time"),
                        QStringLiteral("Size"), QStringLiteral("Path")},
                       {1, 3}, rightAligned_);
        ConnectFindLists(this, tab.ListBox1, &TSearchPanels::ListBox1DblClick, tab.ListView1);
        ConnectTree(tab.TreeView2);
    });
}

Ui::TImageSearchTab& TSearchPanels::ImageSearchTab()
{
    return TabControls(imageSearchTab_, ui->TabSheet5, [this](Ui::TImageSearchTab& tab) {
        // The list paints its rows through this callback, which needs only the index: it looks up
        // the file's name and decodes the picture itself.
        tab.ListBox2->SetDrawItem(
            [this](QPainter& painter, const QRect& rect, int index, bool) { ListBox2DrawItem(painter, rect, index); });
        ConnectGuarded(this, tab.ListBox2, &TSearchListBox::DblClick, &TSearchPanels::ListBox2DblClick);
        ConnectTree(tab.TreeView3);
    });
}

Ui::TZipSearchTab& TSearchPanels::ZipSearchTab()
{
    return TabControls(zipSearchTab_, ui->TabSheet6, [this](Ui::TZipSearchTab& tab) {
        SetListHeaders(tab.ExtlistView1,
                       {QStringLiteral("FileName"), QStringLiteral("Compressed Size"), QStringLiteral("Original Size"),
                        QStringLiteral("Date Time"), QStringLiteral("Zip file Path")},
                       {1, 2}, rightAligned_);
        ConnectGuarded(this, tab.ExtlistView1, &QAbstractItemView::doubleClicked, &TSearchPanels::ExtlistView1DblClick);
        ConnectTree(tab.TreeView4);
    });
}

Ui::TSearchCriteriaTab& TSearchPanels::CriteriaTab()
{
    return TabControls(criteriaTab_, ui->TabSheet4, [this](Ui::TSearchCriteriaTab& tab) {
        // The dates the window's show gave them, whenever the tab is made.
        if (!shownToday_.isEmpty()) {
            tab.Edit5->setText(shownToday_);
            tab.Edit6->setText(shownToday_);
        }
        ConnectCriteria(tab);
    });
}

// Sets up the folder tree of one tab. The handlers get the tree passed along, so the same methods
// serve all four trees.
void TSearchPanels::ConnectTree(QTreeWidget* tree)
{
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
    // Starts at 0 to add every drive known so far. Drives reported later reach this tree through
    // FillDriveTrees, which starts behind them, so no drive shows twice.
    FillTree(tree, 0);
}

void TSearchPanels::ConnectCriteria(Ui::TSearchCriteriaTab& tab)
{
    ConnectGuarded(this, tab.BitBtn5, &QPushButton::clicked, &TSearchPanels::BitBtn5Click);
    // The date choice keeps its own exclusivity: none checked is a state Qt's groups lack.
    const std::array<QRadioButton*, 6> dateRadios{tab.RadioButton1, tab.RadioButton8, tab.RadioButton2,
                                                  tab.RadioButton3, tab.RadioButton4, tab.RadioButton5};
    // The index i is passed to DateRadioClick, which has its own array of these buttons. Both
    // arrays must keep the same order, or a click would clear the button just chosen.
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
    ConnectGuarded(this, tab.CheckBox6, &QCheckBox::toggled, &TSearchPanels::CheckBox6Click);
    ConnectGuarded(this, tab.CheckBox7, &QCheckBox::toggled, &TSearchPanels::CheckBox7Click);
    ConnectGuarded(this, tab.SpinButton1, &TSpinButton::DownClick, &TSearchPanels::SpinButton1DownClick);
    ConnectGuarded(this, tab.SpinButton1, &TSpinButton::UpClick, &TSearchPanels::SpinButton1UpClick);
    ConnectGuarded(this, tab.SpinButton2, &TSpinButton::DownClick, &TSearchPanels::SpinButton2DownClick);
    ConnectGuarded(this, tab.SpinButton2, &TSpinButton::UpClick, &TSearchPanels::SpinButton2UpClick);
    ConnectGuarded(this, tab.SpinButton3, &TSpinButton::DownClick, &TSearchPanels::SpinButton3DownClick);
    ConnectGuarded(this, tab.SpinButton3, &TSpinButton::UpClick, &TSearchPanels::SpinButton3UpClick);
    ConnectGuarded(this, tab.SpinButton4, &TSpinButton::DownClick, &TSearchPanels::SpinButton4DownClick);
    ConnectGuarded(this, tab.SpinButton4, &TSpinButton::UpClick, &TSearchPanels::SpinButton4UpClick);
}

// ---- the trees ----

const QIcon& TSearchPanels::TreeIcon(int image)
{
    static constexpr QStyle::StandardPixmap kPixmaps[] = {QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon,
                                                          QStyle::SP_DriveHDIcon,   QStyle::SP_DriveFDIcon,
                                                          QStyle::SP_DriveCDIcon,   QStyle::SP_DriveNetIcon};
    // The index is a TTreeImage, and kPixmaps follows that order. An index outside treeIcons_
    // throws. Each icon is taken from the style once and then kept, so the reference returned
    // stays good while the panels live.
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
    // The drives are asked for once; the tree of a tab made later gets the same list.
    const std::size_t first = driveRoots_.size();
    // Appended and not replaced: the first drives keep their positions, and first marks where the
    // new ones begin.
    driveRoots_.insert(driveRoots_.end(), roots.begin(), roots.end());
    const std::pair<bool, QTreeWidget*> trees[] = {
        {fileFindTab_ != nullptr, fileFindTab_ ? fileFindTab_->TreeView1 : nullptr},
        {wordFindTab_ != nullptr, wordFindTab_ ? wordFindTab_->TreeView2 : nullptr},
        {imageSearchTab_ != nullptr, imageSearchTab_ ? imageSearchTab_->TreeView3 : nullptr},
        {zipSearchTab_ != nullptr, zipSearchTab_ ? zipSearchTab_->TreeView4 : nullptr}};
    // Trees of tabs not yet made are skipped; ConnectTree fills them from driveRoots_ when their
    // tab is built.
    for (const auto& [made, tree] : trees)
        if (made)
            FillTree(tree, first);
}

void TSearchPanels::FillTree(QTreeWidget* tree, std::size_t first)
{
    for (std::size_t i = first; i < driveRoots_.size(); ++i) {
        const TDriveRoot& root = driveRoots_[i];
        auto* node = new QTreeWidgetItem(tree, {QString::fromStdString(DriveRootText(root))});
        node->setData(0, kPathRole, QString::fromStdString(root.path));
        node->setIcon(0, TreeIcon(DriveImage(root.type)));
        // The arrow is shown without looking at the drive, so filling the tree lists no drive. The
        // first expansion does that.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void TSearchPanels::GetTreeNodePath(QTreeWidgetItem* node)
{
    // Every node holds its folder's path: a root's comes from the mount table, a child's is its
    // parent's and its name, so no text is ever parsed back.
    treePath_ = node ? node->data(0, kPathRole).toString() : QString();
}

// Copies the selected folder into the active tab's label, from which BitBtn2Click later reads the
// starting directory. Losing the selection (null node) leaves the label as it is.
void TSearchPanels::TreeView1Change(QTreeWidget*, QTreeWidgetItem* node)
{
    if (!node)
        return;
    GetTreeNodePath(node);
    switch (ActivePage()) {
    case spFileFind: FileFindTab().Label1->setText(treePath_); break;
    case spWordFind: WordFindTab().Label3->setText(treePath_); break;
    case spImageSearch: ImageSearchTab().Label15->setText(treePath_); break;
    case spZipSearch: ZipSearchTab().Label16->setText(treePath_); break;
    case spSearchCriteria: break;
    }
}

void TSearchPanels::TreeView1Click(QTreeWidget* sender, QTreeWidgetItem* node)
{
    // A root whose listing found nothing gets its button back, so the next expansion lists it
    // again (a medium inserted since).
    QTreeWidgetItem* selected = sender->currentItem();
    // Only a click on the current item counts, and only if it is a root; folders further down keep
    // the indicator they got when they were listed.
    if (!selected || selected != node || selected->parent())
        return;
    selected->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// Lists a folder's subdirectories at its first expansion. A node that has children is not read
// again, so a folder created later does not appear under it.
void TSearchPanels::TreeView1Expanding(QTreeWidget*, QTreeWidgetItem* node)
{
    if (node->childCount() > 0)
        return;
    GetTreeNodePath(node);
    // If the listing finds nothing, this policy makes the arrow disappear. With children present
    // the arrow stays.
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
    // Names are joined by plain concatenation below, so the folder must end with its separator.
    // The path goes back to the file system's own encoding here and is decoded again for each
    // node.
    const std::string folder = AppendBackslash(QFile::encodeName(path).toStdString());
    for (const std::string& name : SubdirectoryNames(folder)) {
        const QString childPath = QFile::decodeName(QByteArray::fromStdString(folder + name));
        auto* child = new QTreeWidgetItem(node, {QFile::decodeName(QByteArray::fromStdString(name))});
        child->setData(0, kPathRole, childPath);
        child->setIcon(0, TreeIcon(tiClosedFolder));
        // Each child is looked into once, so an arrow appears only where there is something to
        // expand. A child without subdirectories gets none, and since its contents are not
        // watched, that does not change later.
        child->setChildIndicatorPolicy(HasSubdirectories(folder + name) ? QTreeWidgetItem::ShowIndicator
                                                                        : QTreeWidgetItem::DontShowIndicator);
    }
}

// ---- the start button and the walk ----

TSearchPage TSearchPanels::ActivePage() const
{
    // The tabs must stand in the order of TSearchPage, because the index is cast directly. The
    // clamp turns -1, which Qt gives for no current tab, into 0.
    return static_cast<TSearchPage>(std::clamp(ui->PageControl2->currentIndex(), 0, 4));
}

bool TSearchPanels::QuickList()
{
    return CriteriaTab().RadioButton9->isChecked();
}

bool TSearchPanels::Searching() const
{
    return ui->BitBtn2->text() != kStartCaption;
}

// Takes a snapshot of the criteria controls. The date texts are copied unparsed;
// SearchCriteriaDateError judges them.
TSearchCriteria TSearchPanels::Criteria()
{
    Ui::TSearchCriteriaTab& tab = CriteriaTab();
    TSearchCriteria criteria;
    const std::pair<QRadioButton*, TDateCriterion> choices[] = {
        {tab.RadioButton1, TDateCriterion::dcAllDates},      {tab.RadioButton8, TDateCriterion::dcTodayOnly},
        {tab.RadioButton2, TDateCriterion::dcYesterdayOnly}, {tab.RadioButton3, TDateCriterion::dcLastWeek},
        {tab.RadioButton4, TDateCriterion::dcLastMonth},     {tab.RadioButton5, TDateCriterion::dcDateRange}};
    // Stays dcNone when no button is checked, a state the page allows. The loop takes the first
    // checked button, which matters for the short moment when a new choice is on and the old one
    // has not been cleared yet.
    criteria.dateCriterion = TDateCriterion::dcNone;
    for (const auto& [radio, choice] : choices)
        if (radio->isChecked()) {
            criteria.dateCriterion = choice;
            break;
        }
    criteria.afterChecked = tab.CheckBox6->isChecked();
    criteria.afterText = tab.Edit5->text();
    criteria.beforeChecked = tab.CheckBox7->isChecked();
    criteria.beforeText = tab.Edit6->text();
    criteria.allSizes = tab.RadioButton6->isChecked();
    criteria.atLeastChecked = tab.CheckBox8->isChecked();
    criteria.atLeast = tab.SpinEdit8->Value();
    criteria.atMostChecked = tab.CheckBox9->isChecked();
    criteria.atMost = tab.SpinEdit9->Value();
    return criteria;
}

// Finds the starting folder from the active tab's label and hands it to RunSearch. Word Find
// without a text does nothing, and so does the criteria tab.
void TSearchPanels::BitBtn2Click()
{
    QString dir;
    switch (ActivePage()) {
    case spFileFind: dir = FileFindTab().Label1->text(); break;
    case spWordFind:
        if (WordFindTab().Edit2->text().isEmpty())
            return;
        dir = WordFindTab().Label3->text();
        break;
    case spImageSearch: dir = ImageSearchTab().Label15->text(); break;
    case spZipSearch: dir = ZipSearchTab().Label16->text(); break;
    case spSearchCriteria: return;
    }
    if (dir.isEmpty()) {
        ShowMessage(QStringLiteral("Please select a starting drive or directory..."));
        return;
    }
    RunSearch(QString::fromStdString(AppendBackslash(dir.toStdString())));
}

// Starts a search, or asks the running one to stop. The walk runs inside this call, so it returns
// only when the search is over; the page stays alive because the host pumps events.
void TSearchPanels::RunSearch(const QString& dir)
{
    // A second click arrives from a pump, with the first RunSearch still below it on the stack. It
    // may only set the flag and return: the walk can end only after this handler has.
    if (Searching()) {
        searchStopRequested_ = true;
        return;
    }
    // A date range that cannot be read starts no search: its conversion error is shown.
    if (const std::optional<QString> error = SearchCriteriaDateError(Criteria()))
        throw EConvertError(*error);
    // Cleared before the host is made, because the host's first refresh may set it again for an
    // unreadable date.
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
        // The cursor is restored even when the panels are gone, since it belongs to the
        // application; the button is touched only if they still exist. The caption change is also
        // what lets the next search start.
        const auto restore = qScopeGuard([self] {
            QApplication::restoreOverrideCursor();
            if (self) {
                self->ui->BitBtn2->setIcon(self->style()->standardIcon(QStyle::SP_DialogYesButton));
                self->ui->BitBtn2->setText(kStartCaption);
            }
        });

        // The image and ZIP tabs have no mask field: they walk over all names, and the host picks
        // files by extension.
        QString mask = QStringLiteral("*.*");
        switch (ActivePage()) {
        case spFileFind:
            mask = FileFindTab().Edit3->text();
            // Only the list of the chosen mode is shown. BitBtn4Click relies on this visibility to
            // know which selection to open.
            FileFindTab().ListBox3->setVisible(QuickList());
            FileFindTab().ListView2->setVisible(!QuickList());
            break;
        case spWordFind:
            mask = WordFindTab().Edit4->text();
            WordFindTab().ListBox1->setVisible(QuickList());
            WordFindTab().ListView1->setVisible(!QuickList());
            break;
        default: break;
        }
        elapsed.start();
        // Lives on the stack for just this walk, so the cached day, scanner and count start fresh
        // with each search.
        TSearchPanelsHost host(*this);
        SearchDirectory(QFile::encodeName(dir).toStdString(), mask.toStdString(), host);
        host.Finish();
        // Copied out because the host ends with this block. The error is thrown further down, once
        // the cursor and the button are back to normal.
        dateError = host.DateError();
    }
    // The panels can have been deleted during the walk; from here on members are used, so the call
    // must end.
    if (!self)
        return;
    // Whole seconds, rounded down: 2999 ms shows as 2.
    SetStatus(2, QStringLiteral("Complete! Time elapsed: ") + QString::number(elapsed.elapsed() / 1000) +
                     QStringLiteral(" seconds"));
    PageControl2Change();
    if (dateError)
        throw EConvertError(*dateError);
}

// Without a status bar the text is dropped, so callers need not check for one.
void TSearchPanels::SetStatus(int panel, const QString& text)
{
    if (statusBar_)
        statusBar_->SetPanelText(panel, text);
}

// ---- tabs, chooser, clear, load, opening ----

void TSearchPanels::PageControl2Change()
{
    const TSearchPage page = ActivePage();
    // Comes before the counts, so that a tab opened for the first time has its lists. The
    // constructor calls this method for the same reason.
    MakeTab(page);
    const bool searchTab = page != spSearchCriteria;
    // The panels that only the search tabs need are hidden on the criteria tab.
    ui->Panel7->setVisible(searchTab);
    ui->Panel8->setVisible(searchTab);
    int count = 0;
    QString what = QStringLiteral(" items listed");
    switch (page) {
    case spFileFind: count = FileFindTab().ListView2->RowCount(); break;
    case spWordFind: count = WordFindTab().ListView1->RowCount(); break;
    case spImageSearch:
        count = ImageSearchTab().ListBox2->Count();
        what = QStringLiteral(" images listed");
        break;
    case spZipSearch: count = ZipSearchTab().ExtlistView1->RowCount(); break;
    case spSearchCriteria: break;
    }
    if (count > 0)
        SetStatus(2, QString::number(count) + what);
    // Only File Find and Word Find have a mask field for the chooser to fill.
    ui->FilterComboBox1->setEnabled(page == spFileFind || page == spWordFind);
}

// Copies the chosen mask into the active tab's field, where it can still be edited. It runs on
// activation, so picking the same entry again restores a mask that was changed by hand.
void TSearchPanels::FilterComboBox1Change()
{
    const QString mask = ui->FilterComboBox1->currentData().toString();
    if (ActivePage() == spFileFind)
        FileFindTab().Edit3->setText(mask);
    else if (ActivePage() == spWordFind)
        WordFindTab().Edit4->setText(mask);
}

void TSearchPanels::BitBtn3Click()
{
    switch (ActivePage()) {
    case spFileFind:
        FileFindTab().ListView2->clear();
        // A tab never made has no lines to clear.
        if (imageSearchTab_)
            imageSearchTab_->ListBox2->Clear();
        FileFindTab().ListBox3->Clear();
        break;
    case spWordFind:
        // Both lists are emptied, whichever mode is showing, because the hidden one may hold rows
        // of an earlier search.
        WordFindTab().ListView1->clear();
        WordFindTab().ListBox1->Clear();
        break;
    case spImageSearch: ImageSearchTab().ListBox2->Clear(); break;
    case spZipSearch: ZipSearchTab().ExtlistView1->clear(); break;
    case spSearchCriteria: break;
    }
    SetStatus(2, QString());
    SetStatus(1, QString());
}

void TSearchPanels::OpenHit(const QString& name)
{
    // An empty name, or a page with no opener set, opens nothing, so callers need not test for
    // either.
    if (openFile_ && !name.isEmpty())
        openFile_(name);
}

// Opens every selected hit of the list on show, top to bottom, each as a separate call of the
// opener.
void TSearchPanels::BitBtn4Click()
{
    const auto openRows = [this](TExtlistView* list, bool archive) {
        // Rows still waiting to be shown are brought in first, so that rows and selection are read
        // from the same state.
        list->FlushRows();
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->IsRowSelected(row)) {
                // The path is the last column, and SubItem does not count the caption column. Four
                // columns in File Find give index 2; five in Word Find and ZIP Search give 3. For
                // a file the path and the caption together make the full name; for an archive the
                // column already holds the archive's own name.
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
        TExtlistView* view = file ? FileFindTab().ListView2 : WordFindTab().ListView1;
        TSearchListBox* quick = file ? FileFindTab().ListBox3 : WordFindTab().ListBox1;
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
        if (ImageSearchTab().ListBox2->isVisible())
            openLines(ImageSearchTab().ListBox2);
        break;
    case spZipSearch:
        if (ZipSearchTab().ExtlistView1->isVisible() && ZipSearchTab().ExtlistView1->RowCount() > 0)
            openRows(ZipSearchTab().ExtlistView1, true);
        break;
    case spSearchCriteria: break;
    }
}

void TSearchPanels::ListBox1DblClick()
{
    OpenHit(WordFindTab().ListBox1->FileName(WordFindTab().ListBox1->ItemIndex()));
}

void TSearchPanels::ListBox2DblClick()
{
    OpenHit(ImageSearchTab().ListBox2->FileName(ImageSearchTab().ListBox2->ItemIndex()));
}

void TSearchPanels::ListView1DblClick(TExtlistView* sender)
{
    const int row = sender->CurrentRow();
    // A double click opens the current row only if it is also selected; the row can be current
    // without being so.
    if (row < 0 || !sender->IsRowSelected(row))
        return;
    OpenHit(sender->SubItem(row, sender->columnCount() - 2) + sender->Caption(row));
}

void TSearchPanels::ExtlistView1DblClick()
{
    TExtlistView* list = ZipSearchTab().ExtlistView1;
    const int row = list->CurrentRow();
    if (row < 0 || !list->IsRowSelected(row))
        return;
    OpenHit(list->SubItem(row, list->columnCount() - 2));
}

// ---- thumbnails ----

bool TSearchPanels::LoadThumbnail(const QString& name, QImage& image)
{
    // Warnings are silenced because the list loads pictures while it paints, where a message box
    // would interrupt the painting.
    const TQuietDecode quiet;
    TPackedDib dib = LoadImageDib(QFile::encodeName(name).constData(), 1);
    if (!dib)
        return false;
    // The size is worked out from the block itself, and the block is released only after the
    // conversion has read it.
    image = DibToImage(std::span<const std::uint8_t>(dib, DibBlockSize(dib)));
    FreeImageDib(dib);
    return !image.isNull();
}

// Paints one row by loading its picture from the file each time; nothing is cached, so the cost
// falls only on rows that get painted. An index outside the list is ignored.
void TSearchPanels::ListBox2DrawItem(QPainter& painter, const QRect& rect, int index)
{
    TSearchListBox* list = ImageSearchTab().ListBox2;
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
    // Marks the load so that a paint of another row arriving before it is done takes the branch
    // above and does not start a second load inside the first.
    loadingThumbnail_ = true;
    have = LoadThumbnail(name, image);
    loadingThumbnail_ = false;
    DrawThumbnailRow(painter, rect, list->ItemHeight(), name, have ? &image : nullptr, list->palette());
}

namespace {

// A square frame of the picture with its bottom-left colour made transparent.
QImage TransparentFrame(const QImage& bitmap, int x, int size)
{
    // The conversion gives each pixel an alpha byte, which the transparency below needs, and rows
    // of 32-bit values that can be read as QRgb.
    QImage frame = bitmap.copy(x, 0, size, size).convertToFormat(QImage::Format_ARGB32);
    // The key is read before the loop, which would otherwise clear it. Every pixel of exactly this
    // colour becomes transparent, inside the picture too and not only around it.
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

// Draws a row as a picture area of about twice the item height, with the file name to its right.
// Small strips of square frames appear as buttons, other small pictures in their own size, and the
// rest scaled into the area. Without a usable picture the word INVALID takes its place.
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
        // A strip of one to four square frames. With item height 40 a picture of 32 by 16
        // qualifies: 16 is below 32, the remainder is 0 and the quotient 2. One of 50 by 20 leaves
        // a remainder of 10 and is drawn as it is.
        if (h < ih - 8 && w % h == 0 && w / h <= 4) {
            const QRect button(left + 2, top + 2, ih - 3, ih - 3);
            // Centres the frame in the button: for height 40 and a frame of 16 the button is 37
            // wide, and (37 - 16) / 2 gives 10. The maximum keeps a frame larger than the button
            // from starting outside it.
            const int offset = std::max(0, (ih - 3 - h) / 2);
            const QBrush face = palette.button();
            // Wider than high means at least two frames here. The second one gets its own button,
            // one item height to the right; a third and fourth are not drawn.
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
            // Stretches the picture to the area without keeping its proportions. For height 40
            // that is 80 by 38.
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
    // Keeps the text off the picture. For height 40 the clip begins 86 pixels from the left edge,
    // behind the scaled picture, which ends at 81, and the text begins at 88.
    clip.setLeft(left + 2 * ih + 6);
    painter.setClipRect(clip);
    // QRect::right() is the last pixel inside, hence the added 1: a row 300 wide from 0 leaves 299
    // - 88 + 1 = 212. A row too narrow for any text gets width 0 and not a negative one.
    painter.drawText(QRect(left + 2 * ih + 8, top, std::max(0, rect.right() - (left + 2 * ih + 8) + 1), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// ---- the criteria tab ----

void TSearchPanels::DateRadioClick(int choice, bool checked)
{
    // Clearing the other buttons below sends each of them here again with checked false; returning
    // at once ends that chain.
    if (!checked)
        return;
    Ui::TSearchCriteriaTab& tab = CriteriaTab();
    const std::array<QRadioButton*, 6> dateRadios{tab.RadioButton1, tab.RadioButton8, tab.RadioButton2,
                                                  tab.RadioButton3, tab.RadioButton4, tab.RadioButton5};
    for (int i = 0; i < static_cast<int>(dateRadios.size()); ++i)
        if (i != choice)
            dateRadios[i]->setChecked(false);
}

// Ticking a date bound selects the date range. Unticking it drops the range only if the other
// bound is off too, which leaves no date button checked, and Criteria then reports dcNone.
// CheckBox7Click does the same from the other side.
void TSearchPanels::CheckBox6Click()
{
    Ui::TSearchCriteriaTab& tab = CriteriaTab();
    if (tab.CheckBox6->isChecked())
        tab.RadioButton5->setChecked(true);
    else if (!tab.CheckBox7->isChecked())
        tab.RadioButton5->setChecked(false);
}

void TSearchPanels::CheckBox7Click()
{
    Ui::TSearchCriteriaTab& tab = CriteriaTab();
    if (tab.CheckBox7->isChecked())
        tab.RadioButton5->setChecked(true);
    else if (!tab.CheckBox6->isChecked())
        tab.RadioButton5->setChecked(false);
}

// Moves one of the two dates, the "after" one in Edit5 or the "before" one in Edit6, by reading
// its text, stepping the day number and writing it back. The edit is the only store of the date,
// so a step starts from whatever was typed last.
void TSearchPanels::StepDate(bool after, int days, int months)
{
    Ui::TSearchCriteriaTab& tab = CriteriaTab();
    QLineEdit* edit = after ? tab.Edit5 : tab.Edit6;
    edit->setText(DayNumberToText(IncDayNumber(TextToDayNumber(edit->text()), days, months, 0)));
}

void TSearchPanels::BitBtn5Click()
{
    Ui::TSearchCriteriaTab& tab = CriteriaTab();
    // Checking this button clears the other date choices through DateRadioClick. Unticking the two
    // boxes afterwards can only clear the date range button, so this choice stays.
    tab.RadioButton1->setChecked(true);
    tab.RadioButton6->setChecked(true);
    tab.RadioButton9->setChecked(true);
    tab.CheckBox6->setChecked(false);
    tab.CheckBox7->setChecked(false);
    const QString today = DayNumberToText(TodayDayNumber());
    tab.Edit5->setText(today);
    tab.Edit6->setText(today);
}

// Stores today's date as text when the window shows, for a criteria tab made later as well as for
// one that exists.
void TSearchPanels::FormShow()
{
    shownToday_ = DayNumberToText(TodayDayNumber());
    // Tests the pointer and does not call CriteriaTab(), which would build the tab just to set two
    // fields.
    if (criteriaTab_) {
        criteriaTab_->Edit5->setText(shownToday_);
        criteriaTab_->Edit6->setText(shownToday_);
    }
}
