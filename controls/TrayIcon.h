#pragma once
// The icon in the notification area (the system tray). The desktop reports mouse presses on
// it as the tray callback's mouse messages: 513 for the left button, 516 for the right.

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kLeftButtonDown = 513;   // WM_LBUTTONDOWN
    static constexpr int kRightButtonDown = 516;  // WM_RBUTTONDOWN

    explicit TTrayIcon(QObject* parent = nullptr);

    // Adds the icon; false when the desktop has no tray to hold it.
    bool Add(const QIcon& icon, const QString& tip);
    // Removes the icon; true when it is gone.
    bool Delete();
    bool IsShown() const;
    QString Tip() const;

signals:
    void Notify(int mouseMessage);

private:
    QSystemTrayIcon* icon_ = nullptr;
};

// Test seam: answers whether a tray is available in place of the desktop (empty: ask it).
void SetTrayAvailableHook(std::function<bool()> hook);
