#include "MainForm.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "MessageBox.h"
#include "OrbelaneResources.h"
#include "RegIniFile.h"
#include "Settings.h"
#include "TrayIcon.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

bool FirstActivation = false;

namespace {

const QString kConfig = QStringLiteral("Config");

QTimer* MakeOneShotTimer(QObject* owner, const char* name)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(1000);
    timer->setSingleShot(true);
    return timer;
}

// The toolbar's glyphs are one strip in the toolbar's order, left to right: the first window
// decodes one small file, once, in place of a file for each button.
void SetToolbarGlyphs(Ui::TMainForm& ui)
{
    QAbstractButton* const buttons[] = {
        ui.BitBtn1,       ui.SpeedButton13, ui.SpeedButton1, ui.SpeedButton12,   ui.SpeedButton2, ui.SpeedButton11,
        ui.SpeedButton3,  ui.SpeedButton4,  ui.SpeedButton5, ui.ExplorerButton1, ui.SpeedButton8, ui.SpeedButton9,
        ui.SpeedButton10, ui.SpeedButton14, ui.SpeedButton6, ui.SpeedButton7,
    };
    const QImage strip(QStringLiteral(":/icons/toolbar.png"));
    const int size = strip.height();
    int left = 0;
    for (QAbstractButton* button : buttons) {
        button->setIcon(QIcon(QPixmap::fromImage(strip.copy(left, 0, size, size))));
        left += size;
    }
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>())
{
    InitOrbelaneResources();
    setObjectName(QStringLiteral("MainForm"));
    // The program's icon is the application's, so that every window shows it (a message box
    // during this window's creation too) from one decoding.
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orbelane.png")));
    ui->setupUi(this);
    SetToolbarGlyphs(*ui);
    timer1_ = MakeOneShotTimer(this, "Timer1");
    timer2_ = MakeOneShotTimer(this, "Timer2");
    connect(timer1_, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
    connect(timer2_, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer2Timer(); }); });
    trayIcon_ = new TTrayIcon(this);
    connect(trayIcon_, &TTrayIcon::Notify, this, [this](int message) { RunGuarded([&] { WMTrayNotify(message); }); });
    BuildPopupMenu();
    ConnectCommands();
    ConnectPageHandlers();
    ConnectCaptureCommands();
    RunGuarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    RunGuarded([this] { FormDestroy(); });
}

int TMainForm::Left() const
{
    if (parked_)
        return kParkedLeft;
    return pendingLeft_ ? *pendingLeft_ : x();
}

void TMainForm::SetLeft(int left)
{
    parked_ = left == kParkedLeft;
    // A window manager takes the move of an iconified window for a request to show it again
    // (openbox does): a minimised window keeps its place on the screen until it is restored.
    if (isMinimized() && !parked_) {
        pendingLeft_ = left;
        return;
    }
    pendingLeft_.reset();
    move(left, y());
}

void TMainForm::RestoredFromMinimized()
{
    if (pendingLeft_) {
        move(*pendingLeft_, y());
        pendingLeft_.reset();
    }
    // The start-up work of a hidden start waits for the window to be on the screen. A window
    // manager need not activate a restored window, and one that shows the minimised window
    // again on its own restores it as much as the user does: either way the window is back.
    if (FirstActivation && isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (FirstActivation && isVisible() && !isMinimized())
                RunGuarded([this] { FormActivate(); });
        });
    }
}

void TMainForm::FormCreate()
{
    // Dropped files open in pages; the file pages handle the drop itself.
    setAcceptDrops(true);
    CreateSearchPanels();

    TRegIniFile ini(SettingsKey());
    int left = 100;
    int top = 100;
    QSize size = this->size();  // the layout's
    if (ini.ReadInteger(kConfig, QStringLiteral("WinLeft"), 0) != 0) {
        left = ini.ReadInteger(kConfig, QStringLiteral("WinLeft"), 100);
        top = ini.ReadInteger(kConfig, QStringLiteral("WinTop"), 100);
        const QSize desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualSize() : size;
        size = QSize(
            FitToDesktop(ini.ReadInteger(kConfig, QStringLiteral("WinWidth"), 0), size.width(), desktop.width()),
            FitToDesktop(ini.ReadInteger(kConfig, QStringLiteral("WinHeight"), 0), size.height(), desktop.height()));
    }
    move(left, top);
    resize(size);
    parked_ = left == kParkedLeft;
    // A window started hidden is parked off screen until its first activation minimises it.
    if (ini.ReadInteger(kConfig, QStringLiteral("StartAs"), 0) == 1)
        SetLeft(kParkedLeft);

    LoadProgramWideSettings(ini);
    FirstActivation = true;
}

void TMainForm::FormShow()
{
    // Without a window manager a shown window may never be activated; the first-activation
    // work must not wait for that, so a show that brings no activation counts as one.
    activatedSinceShow_ = false;
    SearchFormShow();
    QTimer::singleShot(0, this, [this] {
        if (!activatedSinceShow_ && isVisible() && !isMinimized())
            RunGuarded([this] { FormActivate(); });
    });
}

void TMainForm::FormActivate()
{
    if (Left() != kParkedLeft && FirstActivation) {
        FirstActivation = false;
        const TRegIniFile ini(SettingsKey());
        // The pages open first; the wizard follows a second later.
        if (ini.ReadString(kConfig, QStringLiteral("InstalledVersion"), QString()) != QLatin1String(kVersionText))
            timer2_->start();
        OpenStartupFiles();
    } else {
        timer1_->start();
    }
}

bool TMainForm::FormCloseQuery()
{
    // LastFiles and the pages' entries are one change of the store: a close cut short leaves the
    // old history or the whole new one, never a LastFiles that counts entries not yet written.
    RunGuarded([this] {
        RegBatch([this] {
            // LastFiles counts the entries written, so that a start that reopens them never
            // takes an older entry for a page that had no file.
            const int written = WritePagesToHistory();
            TRegIniFile(SettingsKey()).WriteInteger(QStringLiteral("History"), QStringLiteral("LastFiles"), written);
        });
    });
    // The icon goes even when the history could not be written.
    if (trayIconShown_ && trayIcon_->Delete())
        trayIconShown_ = false;
    return true;
}

void TMainForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    TRegIniFile ini(SettingsKey());
    RegBatch([&] {
        ini.WriteInteger(kConfig, QStringLiteral("WinLeft"), Left());
        ini.WriteInteger(kConfig, QStringLiteral("WinTop"), y());
        ini.WriteInteger(kConfig, QStringLiteral("WinWidth"), width());
        ini.WriteInteger(kConfig, QStringLiteral("WinHeight"), height());
    });
}

void TMainForm::Timer1Timer()
{
    if (Left() == kParkedLeft && !PickingWindow) {
        // Back on screen, so that the restored window is seen and does the start-up work; the
        // window takes that place when it is restored.
        WMSysCommand(kScMinimize, [this] { SetLeft(0); });
    }
    timer1_->stop();
}

void TMainForm::Timer2Timer()
{
    timer2_->stop();
    RunSetupWizard();
}

void TMainForm::RunSetupWizard()
{
    if (!setupWizardFactory_)
        return;
    const std::unique_ptr<QDialog> wizard = setupWizardFactory_(this);
    if (wizard)
        ExecModal(*wizard);
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        activatedSinceShow_ = true;
        RunGuarded([this] { FormActivate(); });
    }
    return QMainWindow::event(event);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    StopSearchOnClose();
    // The window closes once: a second request arriving before the program has ended (the
    // window manager's and the Exit command's, say) must not write the history again.
    if (closeQueried_) {
        event->accept();
        return;
    }
    if (FormCloseQuery()) {
        closeQueried_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}
