#pragma once
// The flat toolbar button: icon only, raised while the mouse is over it, its hint shown as a
// tool tip. It takes no keyboard focus, so a click leaves the focus in the viewed page.

#include <QToolButton>

class TExplorerButton : public QToolButton {
    Q_OBJECT
public:
    explicit TExplorerButton(QWidget* parent = nullptr);
};
