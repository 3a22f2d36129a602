/*
 * Fixes the button's flat look and focus rule once, at construction.
 */
#include "ExplorerButton.h"

TExplorerButton::TExplorerButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(20, 20));
}
