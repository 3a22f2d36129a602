#pragma once
// The main window: toolbar, menus, the page control whose first page is the search page and
// whose further pages are file pages, and the status bar. This class is defined across files
// by topic:
//   MainForm.cpp           creation, showing, activation, the timers, closing, destruction
//   MainForm_History.cpp   the start-up files and the history written at the close
//   MainForm_Tray.cpp      minimising to the notification area and coming back from it
//   MainForm_Commands.cpp  the commands that open the other windows; buttons joined to menu items
//   MainForm_Pages.cpp     file pages: a file's view kind, opening, finding, dropping, closing
//   MainForm_Views.cpp     the view builders, switching views, the page state, the tool and status
//                          panels, the view commands, the refresh, record length and break byte
//   MainForm_Capture.cpp   screen capture: the whole screen, a picked window, a dragged region
//   MainForm.ui            the layout: toolbar, tool panels, page control, menus, status bar
//   MainForm_Pages_p.h     what pages and views share: the hidden state controls, child walks
//   MainForm_Print.cpp     print, printer setup, copy, paste, find and find next, saving an image
//   MainForm_Search.cpp    the search page's panels (search_page/SearchPanels.h) in the first page
// The windows it opens (settings, reopen, about, find, print setup, send, help, associations,
// the wizard, the capture band) are in forms/; the setting names and the history entry format
// it shares with them are in settings/, the archive rows it shares with Zip Search in
// archive_lists/.

#include "ViewKinds.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class TCaptureForm;
class TWindowPicker;
class QTimer;
class TTrayIcon;
class QPixmap;
class TExtlistView;
class TFindDialog;
class TPrintSetupForm;
class TRichEdit;
class TSearchPanels;
class TZipFileReader;
struct ZipFile;

// The packed bitmap the view builder decoded last; it replaces and releases the one before.
extern std::uint8_t* DecodedImage;

namespace Ui {
class TMainForm;
}

// True from the main window's creation until its first activation that finds it on screen.
extern bool FirstActivation;

// Screen capture (MainForm_Capture.cpp).
enum TCaptureMode : std::uint8_t { cmEntireScreen = 0, cmSpecificWindow = 1, cmScreenPortion = 2 };
struct TCaptureBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
// True while the window pick waits for its press.
extern bool PickingWindow;
// The main window's place when the capture started, put back when it ends.
extern TCaptureBounds CaptureSavedBounds;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:  // constants and types
    // Parked windows sit at this Left, off every screen; the parked test compares exactly.
    static constexpr int kParkedLeft = -3000;
    static constexpr unsigned kScMinimize = 61472;  // SC_MINIMIZE

    struct TPageState {
        QString fileName;  // empty for the search page, one blank for a capture page
        std::uint16_t kind = vkNone;
        std::uint16_t recordLength = 0;
        std::uint16_t breakByte = 0;
        // Only such a page goes into the history: an entry without a file could never be
        // reopened, and it would push a real file out of the remembered count.
        bool NamesAFile() const { return !fileName.trimmed().isEmpty(); }
    };

    // Test seams of the window's own tests: while a step is set, opening goes to it instead of
    // the file pages, and page states come from it instead of the pages' controls.
    using TOpenFileStep = std::function<void(const QString& name, std::uint16_t kind, std::uint16_t recordLength,
                                             std::uint16_t breakByte)>;
    using TPageStateStep = std::function<TPageState(QWidget* page)>;
    // Dialogs made on demand and freed after their modal run.
    using TDialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* owner)>;
    using TEmailDialogFactory = std::function<std::unique_ptr<QDialog>(const QString& initialFile)>;

public:  // construction and the window's state
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The program's view of the window's position: Left is kParkedLeft while parked.
    int Left() const;
    void SetLeft(int left);
    bool TrayIconShown() const { return trayIconShown_; }
    TTrayIcon* TrayIcon() const { return trayIcon_; }
    QMenu* PopupMenu1() const { return popupMenu1_; }
    QTimer* Timer1() const { return timer1_; }
    QTimer* Timer2() const { return timer2_; }

public:  // set by the main block
    void SetCommandLineFiles(const QStringList& absoluteNames) { commandLineFiles_ = absoluteNames; }
    void SetOpenFileStep(TOpenFileStep step) { openFileStep_ = std::move(step); }
    void SetPageStateStep(TPageStateStep step) { pageStateStep_ = std::move(step); }
    // The other long-lived windows are made at their first use, not at start-up: each getter
    // makes its window at its first call and gives that same window after. A window made
    // already is given as itself.
    template <class T>
    using TWindowGetter = std::function<T*()>;
    void SetSetupForm(TWindowGetter<QDialog> get) { setupForm_ = std::move(get); }
    void SetReopenForm(TWindowGetter<QDialog> get) { reopenForm_ = std::move(get); }
    void SetAboutForm(TWindowGetter<QDialog> get) { aboutForm_ = std::move(get); }
    void SetRegForm(TWindowGetter<QWidget> get) { regForm_ = std::move(get); }
    void SetHelpForm(TWindowGetter<QWidget> get) { helpForm_ = std::move(get); }
    void SetSetupForm(QDialog* form) { setupForm_ = Given(form); }
    void SetReopenForm(QDialog* form) { reopenForm_ = Given(form); }
    void SetAboutForm(QDialog* form) { aboutForm_ = Given(form); }
    void SetRegForm(QWidget* form) { regForm_ = Given(form); }
    void SetHelpForm(QWidget* form) { helpForm_ = Given(form); }
    void SetSetupWizardFactory(TDialogFactory factory) { setupWizardFactory_ = std::move(factory); }
    void SetEmailDialogFactory(TEmailDialogFactory factory) { emailDialogFactory_ = std::move(factory); }

public:  // lifecycle
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormDestroy();
    void Timer1Timer();
    void Timer2Timer();
    void RunSetupWizard();

public:  // history and pages
    bool OpenFileInMode(const QString& name, std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte);
    TPageState GetPageState(QWidget* page) const;
    void OpenStartupFiles();
    void OpenHistoryEntry(const QString& entry);
    // Returns the number of entries written: the pages that name a file.
    int WritePagesToHistory();

public:  // tray
    void WMSysCommand(unsigned command);
    // The same; whileMinimized runs once the window is minimised, before it goes to the tray.
    void WMSysCommand(unsigned command, const std::function<void()>& whileMinimized);
    void WMTrayNotify(int mouseMessage);
    void AddTrayIcon();
    void RestoreFromTray();

public:  // commands
    void Setup1Click();
    void ReOpen1Click();
    void SpeedButton12Click() { ReOpen1Click(); }
    void About1Click();
    void Index1Click();
    void SpeedButton13Click() { Index1Click(); }
    void EditFileExtensionsinRegistry1Click();
    void SpeedButton6Click() { EditFileExtensionsinRegistry1Click(); }
    void SendFilebyEmail1Click();
    void Exit1Click();
    void BitBtn1Click() { Exit1Click(); }

public:  // screen capture (MainForm_Capture.cpp)
    void StartCapture(TCaptureMode mode);
    void CaptureScreenRect(int left, int top, int right, int bottom);
    void FormMouseDown();
    void CaptureEntireScreen1Click();
    void CaptureaSpecificWindow1Click();
    void CaptureaPortionoftheScreen1Click();
    void SpeedButton7Click();
    void CaptureEntireDesktop1Click();
    void CaptureaSpecificWindow2Click();
    void CaptureaPortionoftheScreen2Click();
    bool Capturing() const { return capturing_; }
    TCaptureForm* CaptureForm();

private:  // screen capture
    void ConnectCaptureCommands();
    // Escape or lost grabs: the window comes back, nothing is captured.
    void EndWindowPick();
    void PutCaptureBoundsBack();
    void ShowAfterCapture();
    TWindowPicker* windowPicker_ = nullptr;
    TCaptureForm* captureForm_ = nullptr;
    bool capturing_ = false;

public:  // file pages and their views (MainForm_Pages.cpp, MainForm_Views.cpp)
    static std::uint16_t ViewKindForFile(const QString& name);
    void OpenFilePage(std::uint16_t kind, const QString& name, std::uint16_t recordLength, std::uint16_t breakByte);
    int FindPageByFileName(const QString& name) const;
    QString PageFileName(int index) const;
    void CloseActivePage(bool goForward);
    void SpeedButton1Click();
    void New1Click() { SpeedButton1Click(); }
    void SpeedButton2Click();
    void Close1Click() { SpeedButton2Click(); }
    void CloseAll1Click();
    // Opens each name in the drop's order; an error ends the walk.
    void OpenDroppedFiles(const QStringList& names);

    void BuildPageView(bool reuse, std::uint16_t kind, QWidget* page, std::uint16_t recordLength,
                       std::uint16_t breakByte, bool force);
    void SetViewMenuChecks(bool defaultView, bool hex, bool recordLength, bool breakByte);
    // Puts back the check marks set last: a view command that does nothing changes none.
    void KeepViewMenuChecks();
    // A null pixmap stands for the handle 0.
    QPixmap LoadImageBitmap(const QString& fileName);
    void PageControl1Change();
    void RichEditSelectionChange(TRichEdit* sender);
    void DefaultView1Click();
    void SpeedButton8Click() { DefaultView1Click(); }
    void HexView1Click();
    void SpeedButton9Click() { HexView1Click(); }
    void ViewbyRecordLength1Click();
    void SpeedButton10Click() { ViewbyRecordLength1Click(); }
    void ViewbyBreakCharacter1Click();
    void SpeedButton14Click() { ViewbyBreakCharacter1Click(); }
    void SpeedButton11Click();
    void RefreshVisibleFile1Click() { SpeedButton11Click(); }
    void SpinEdit1Change();
    void ComboBox1Change();
    void ZipFileReader1ReadFile(const ZipFile& entry);
    TZipFileReader& ZipFileReader1() { return *zipFileReader1_; }

private:  // file pages and their views
    void ConnectPageHandlers();
    // False when the archive gave no row.
    bool ListZipArchive(const QString& fileName, TExtlistView& list, const QPointer<QWidget>& page);
    std::shared_ptr<TZipFileReader> zipFileReader1_;  // shared: its type stays incomplete here
    TExtlistView& ListView3();                        // the hidden row store of a ZIP listing
    TExtlistView* listView3_ = nullptr;
    bool zipListing_ = false;         // ZipFileReader1 and ListView3 are in use
    bool deferRichTextLoad_ = false;  // set while a recorded hex, record or break view opens
    std::array<bool, 4> viewMenuChecks_{true, false, false, false};  // Default, Hex, Record, Break

private:  // view builders (MainForm_Views.cpp), one per view kind, chosen by BuildPageView
    // The switch to a view the page already has: shows it, hides the others; false when the
    // page has none of that kind.
    bool ShowBuiltViews(std::uint16_t kind, QWidget* page, int length, const QString& breakText);
    bool ShowBuiltViewIfKind(QWidget* child, std::uint16_t kind, int length, const QString& breakText);
    void BuildTextView(std::uint16_t kind, QWidget* page, const QString& file);
    void BuildDecodedImageView(QWidget* page, const QString& file);
    void BuildFileViewerView(std::uint16_t kind, QWidget* page, const QString& file, const QString& breakText,
                             int theByte);
    void BuildRecordLengthView(QWidget* page, const QString& file, int length);
    // The hex and break-byte views show at most the viewer's limit of a file; once per page,
    // a note in the status bar says so when the file is larger.
    void NoteCutFile(QWidget* page, const QString& file);
    static constexpr int kCutNoticeMilliseconds = 20000;
    void BuildArchiveView(QWidget* page, const QString& file);
    // Built when the capture page opens; no view command switches a capture, so BuildPageView
    // never chooses it.
    void BuildCaptureView(QWidget* page);

public:  // printing, clipboard, find and save (MainForm_Print.cpp)
    void Print1Click();
    void SpeedButton5Click() { Print1Click(); }
    void PrintSetup1Click();
    void SpeedButton3Click();
    void CopytoClipboard1Click() { SpeedButton3Click(); }
    void PastefromClipboard1Click();
    void SpeedButton4Click() { PastefromClipboard1Click(); }
    void Find1Click();
    void FindDialog1Find();
    void SaveanImageasBitmap1Click();
    // The file name of the page printed last ("Screen Capture" for a capture page).
    const QString& PrintTitle() const { return printTitle_; }
    // The print dialog's option bits: print to file 1, page numbers 2, selection 4, warning 8, help 16.
    int PrintDialog1Options() const { return printDialog1Options_; }
    // The find dialog, made at its first use.
    TFindDialog* FindDialog1();

private:  // printing, clipboard, find and save
    void ConnectPrintCommands();
    // Shows the print dialog with the options above; true on OK.
    bool ExecPrintDialog1();
    QString printTitle_;
    int printDialog1Options_ = 0;
    TFindDialog* findDialog1_ = nullptr;
    TPrintSetupForm* printerSetupDialog1_ = nullptr;

protected:  // Qt events
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:  // commands
    void ConnectCommands();

private:  // tray
    void BuildPopupMenu();
    void MinimizeToTrayWhenSet();
    // The window left the minimised state: it takes the place it was given meanwhile, and a
    // hidden start's work runs now that it is on the screen.
    void RestoredFromMinimized();

protected:  // the layout's controls
    // Later parts of the main window reach them here.
    std::unique_ptr<Ui::TMainForm> ui;

private:  // tray and window state
    QMenu* popupMenu1_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    TTrayIcon* trayIcon_ = nullptr;
    bool trayIconShown_ = false;
    bool parked_ = false;
    std::optional<int> pendingLeft_;  // the Left given while minimised, taken at the restore
    bool activatedSinceShow_ = false;
    bool minimizing_ = false;
    bool destroyed_ = false;
    bool closeQueried_ = false;  // the close query ran and let the window close

public:  // the search page (MainForm_Search.cpp)
    TSearchPanels* SearchPanels() const { return searchPanels_; }

private:  // the search page
    void CreateSearchPanels();
    void SearchFormShow();
    void StopSearchOnClose();
    TSearchPanels* searchPanels_ = nullptr;

private:  // start-up files, the other windows and the test seams
    QStringList commandLineFiles_;
    TOpenFileStep openFileStep_;
    TPageStateStep pageStateStep_;
    template <class T>
    static TWindowGetter<T> Given(T* window)
    {
        return [window = QPointer<T>(window)] { return window.data(); };
    }
    template <class T>
    static T* WindowOf(const TWindowGetter<T>& get)
    {
        return get ? get() : nullptr;
    }
    // Shows a window that runs beside the main window, in front.
    static void ShowInFront(QWidget* window);
    TWindowGetter<QDialog> setupForm_;
    TWindowGetter<QDialog> reopenForm_;
    TWindowGetter<QDialog> aboutForm_;
    TWindowGetter<QWidget> regForm_;
    TWindowGetter<QWidget> helpForm_;
    TDialogFactory setupWizardFactory_;
    TEmailDialogFactory emailDialogFactory_;
};
