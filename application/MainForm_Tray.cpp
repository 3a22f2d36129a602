// Minimising to the notification area and coming back from it.
#include "MainForm.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "RegIniFile.h"
#include "Settings.h"
#include "TrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

const QString kTrayTip = QStringLiteral("Orbelane File Viewer");

}  // namespace

void TMainForm::BuildPopupMenu()
{
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->addAction(ui->CaptureEntireDesktop1);
    popupMenu1_->addAction(ui->CaptureaSpecificWindow2);
    popupMenu1_->addAction(ui->CaptureaPortionoftheScreen2);
    popupMenu1_->addSeparator();
    popupMenu1_->addAction(ui->EdittheFileExtensionRegistry1);
}

void TMainForm::WMSysCommand(unsigned command)
{
    WMSysCommand(command, [] {});
}

void TMainForm::WMSysCommand(unsigned command, const std::function<void()>& whileMinimized)
{
    if (command != kScMinimize)
        return;
    minimizing_ = true;
    showMinimized();
    minimizing_ = false;
    whileMinimized();
    MinimizeToTrayWhenSet();
}

void TMainForm::MinimizeToTrayWhenSet()
{
    const TRegIniFile ini(SettingsKey());
    if (ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("IconType"), 1) != 1)
        return;
    AddTrayIcon();
    // Without an icon to come back by, the window stays minimised where the user can reach it.
    if (trayIconShown_)
        hide();
}

void TMainForm::AddTrayIcon()
{
    if (trayIcon_->Add(windowIcon(), kTrayTip))
        trayIconShown_ = true;
    else
        ShowMessage(QStringLiteral("Error handling the system tray!"));
}

void TMainForm::RestoreFromTray()
{
    if (isHidden() || isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
    if (trayIcon_->Delete())
        trayIconShown_ = false;
}

void TMainForm::WMTrayNotify(int mouseMessage)
{
    if (mouseMessage == TTrayIcon::kLeftButtonDown) {
        RestoreFromTray();
    } else if (mouseMessage == TTrayIcon::kRightButtonDown) {
        ui->EdittheFileExtensionRegistry1->setEnabled(false);
        popupMenu1_->popup(QCursor::pos() - QPoint(0, 100));
    }
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized() &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
        RestoredFromMinimized();
    // The title bar's minimise button: the same as the system command, once the state change
    // is over (hiding the window inside its own state change is not safe everywhere).
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !minimizing_ && !trayIconShown_) {
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isVisible() && !trayIconShown_)
                RunGuarded([this] { MinimizeToTrayWhenSet(); });
        });
    }
}
