#pragma once
// The search page: four search tabs (File Find, Word Find, Image Search, Zip Search) and the
// criteria tab, with the shared bar of the filter chooser and the start, clear and load
// buttons. The panels hold their controls and handlers; the walk itself is search/SearchWalk.h.
// The main window puts the panels into its first page and gives them its status bar and its
// way of opening a file.
//
// Only the tab on show is needed when the window first appears, so each tab's controls are
// made when the tab is first shown or when something first reads them (MakeTab); the tab
// sheets and their captions exist from the start.
//
// A search runs inside the start button's click and pumps messages while it walks, so every
// handler here may run in between; the walk reads the active tab, the criteria and the list
// mode again after each pump (nothing else can change them).

#include "DriveRoots.h"
#include "SearchCriteria.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QPalette;
class QStyledItemDelegate;
class QTreeWidget;
class QTreeWidgetItem;
class TExtlistView;
class TStatusBar;

namespace Ui {
class TSearchPanels;
class TFileFindTab;
class TWordFindTab;
class TImageSearchTab;
class TZipSearchTab;
class TSearchCriteriaTab;
}  // namespace Ui

// The tabs of PageControl2, by index.
enum TSearchPage { spFileFind = 0, spWordFind = 1, spImageSearch = 2, spZipSearch = 3, spSearchCriteria = 4 };

// Draws one thumbnail row: the rectangle filled with the painter's brush, the picture (frames
// on buttons, unscaled or stretched by its size), "INVALID" when there is no picture or it has
// no width or height, and the text beside it.
void DrawThumbnailRow(QPainter& painter, const QRect& rect, int itemHeight, const QString& text, const QImage* bitmap,
                      const QPalette& palette);

// A file's last-write time as the result lists show it: "mm-dd-yy hh:mm" in local time.
QString SearchDateTimeText(std::time_t time);

class TSearchPanels : public QWidget {
    Q_OBJECT

public:  // construction and what the main window supplies
    explicit TSearchPanels(QWidget* parent = nullptr);
    ~TSearchPanels() override;

    void SetStatusBar(TStatusBar* statusBar) { statusBar_ = statusBar; }
    using TOpenFile = std::function<void(const QString& name)>;
    void SetOpenFile(TOpenFile open) { openFile_ = std::move(open); }

public:  // the main window's steps
    // FormCreate: the four trees get the drive roots.
    void FillDriveTrees();
    void FillDriveTrees(const std::vector<TDriveRoot>& roots);
    // FormShow: both date edits show today.
    void FormShow();
    // The window closes: a running search stops at its next pump.
    void StopSearch() { searchStopRequested_ = true; }
    bool Searching() const;

public:  // the start button and the walk
    void BitBtn2Click();
    void RunSearch(const QString& dir);
    TSearchPage ActivePage() const;
    // The criteria tab's settings as they are now (its defaults while it was never shown).
    TSearchCriteria Criteria();
    bool QuickList();

public:  // the tabs' controls
    // Makes the controls of a tab, once: the tab change and every reader of a tab's controls
    // come through here, so a tab never shown reads as its layout's defaults.
    void MakeTab(TSearchPage page);
    bool TabMade(TSearchPage page) const;

public:  // the panels' handlers
    void PageControl2Change();
    void FilterComboBox1Change();
    void BitBtn3Click();
    void BitBtn4Click();
    void ListBox1DblClick();
    void ListBox2DblClick();
    void ListBox3DblClick() { BitBtn4Click(); }
    void ListView1DblClick(TExtlistView* sender);
    void ExtlistView1DblClick();
    void ListBox2DrawItem(QPainter& painter, const QRect& rect, int index);
    void TreeView1Change(QTreeWidget* sender, QTreeWidgetItem* node);
    void TreeView1Click(QTreeWidget* sender, QTreeWidgetItem* node);
    void TreeView1Expanding(QTreeWidget* sender, QTreeWidgetItem* node);
    void GetTreeNodePath(QTreeWidgetItem* node);
    void AddSubdirectoryNodes(const QString& path, QTreeWidgetItem* node);
    QString TreePath() const { return treePath_; }

public:  // the criteria tab
    void DateRadioClick(int choice, bool checked);
    void CheckBox6Click();
    void CheckBox7Click();
    void SpinButton1DownClick() { StepDate(true, -1, 0); }
    void SpinButton1UpClick() { StepDate(true, 1, 0); }
    void SpinButton2DownClick() { StepDate(false, -1, 0); }
    void SpinButton2UpClick() { StepDate(false, 1, 0); }
    void SpinButton3DownClick() { StepDate(true, 0, -1); }
    void SpinButton3UpClick() { StepDate(true, 0, 1); }
    void SpinButton4DownClick() { StepDate(false, 0, -1); }
    void SpinButton4UpClick() { StepDate(false, 0, 1); }
    void BitBtn5Click();

protected:
    // The main menu's mnemonics win over the panels' own (Alt+F opens "&File", not "&File Find").
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TSearchPanelsHost;
    void ConnectHandlers();
    // Each tab's controls, made at the first call.
    Ui::TFileFindTab& FileFindTab();
    Ui::TWordFindTab& WordFindTab();
    Ui::TImageSearchTab& ImageSearchTab();
    Ui::TZipSearchTab& ZipSearchTab();
    Ui::TSearchCriteriaTab& CriteriaTab();
    // Adds the drives from index first on to a tree.
    void FillTree(QTreeWidget* tree, std::size_t first);
    // The one way a tab's controls are made: at the first call, set up once by setup.
    template <class TTabUi, class TSetup>
    TTabUi& TabControls(std::unique_ptr<TTabUi>& tab, QWidget* sheet, TSetup setup);
    void ConnectTree(QTreeWidget* tree);
    void ConnectCriteria(Ui::TSearchCriteriaTab& tab);
    // A tab made on a page already shown: its controls show now, the mnemonics of the main menu
    // reach past them, and the bar below still follows them in the focus order.
    void ShowMadeTab(QWidget* sheet);
    void StepDate(bool after, int days, int months);
    void SetStatus(int panel, const QString& text);
    void OpenHit(const QString& name);
    // The trees' picture of a kind (TTreeImage), made at its first use and shared by every node:
    // the style decodes its picture files again for each icon it is asked for.
    const QIcon& TreeIcon(int image);
    // The thumbnail's picture, decoded without any message box; null when it does not decode.
    bool LoadThumbnail(const QString& name, QImage& image);

    std::unique_ptr<Ui::TSearchPanels> ui;
    std::unique_ptr<Ui::TFileFindTab> fileFindTab_;
    std::unique_ptr<Ui::TWordFindTab> wordFindTab_;
    std::unique_ptr<Ui::TImageSearchTab> imageSearchTab_;
    std::unique_ptr<Ui::TZipSearchTab> zipSearchTab_;
    std::unique_ptr<Ui::TSearchCriteriaTab> criteriaTab_;
    // The drives of the start, kept for the trees of the tabs made later.
    std::vector<TDriveRoot> driveRoots_;
    // Today as the window's show put it into the dates (empty before the show).
    QString shownToday_;
    QStyledItemDelegate* rightAligned_ = nullptr;
    std::array<QIcon, 6> treeIcons_;
    TStatusBar* statusBar_ = nullptr;
    TOpenFile openFile_;
    QString treePath_;
    bool searchStopRequested_ = false;
    bool loadingThumbnail_ = false;
};
