/*
 * Wraps Qt's tray icon: adding first asks whether a tray exists, through a replaceable hook, then
 * shows the icon and translates its activations into mouse message numbers.
 */
#include "TrayIcon.h"

#include <QSystemTrayIcon>

namespace {

std::function<bool()>& TrayAvailableHook()
{
    // A static inside the function is built on first use, so the hook can be set at any time, even
    // during static initialisation.
    static std::function<bool()> hook;
    return hook;
}

bool TrayAvailable()
{
    return TrayAvailableHook() ? TrayAvailableHook()() : QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace

void SetTrayAvailableHook(std::function<bool()> hook)
{
    TrayAvailableHook() = std::move(hook);
}

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {}

bool TTrayIcon::Add(const QIcon& icon, const QString& tip)
{
    if (!TrayAvailable())
        return false;
    // The Qt icon is created and connected once; a later Add just updates picture and tip, so one
    // press never sends Notify twice.
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setObjectName(QStringLiteral("TrayIcon"));
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Qt reports a left press as Trigger and a right press as Context.
            if (reason == QSystemTrayIcon::Trigger)
                emit Notify(kLeftButtonDown);
            else if (reason == QSystemTrayIcon::Context)
                emit Notify(kRightButtonDown);
        });
    }
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    icon_->show();
    return icon_->isVisible();
}

bool TTrayIcon::Delete()
{
    // Hiding keeps the object, so Tip still answers and a later Add shows the same icon again.
    if (icon_)
        icon_->hide();
    return true;
}

bool TTrayIcon::IsShown() const
{
    return icon_ && icon_->isVisible();
}

QString TTrayIcon::Tip() const
{
    return icon_ ? icon_->toolTip() : QString();
}
