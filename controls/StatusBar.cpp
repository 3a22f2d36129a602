/*
 * Builds the bar's panels from a layout string and gives access to them by index. Each new layout
 * discards the old labels, then fills the label list and the width list in step, so one index
 * serves both. Texts are not carried over to the new panels.
 */
#include "StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

void TStatusBar::SetPanelLayout(const QString& layout)
{
    for (QLabel* panel : panels_) {
        removeWidget(panel);
        delete panel;
    }
    panels_.clear();
    widths_.clear();
    layout_ = layout;
    const QStringList specs = layout.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < specs.size(); ++i) {
        // An entry such as " 70  center " is reduced to "70" and "center". One made of spaces
        // alone survives the split above and becomes a left-aligned panel of width 50, while a
        // width that is no number reads as 0.
        const QStringList parts = specs[i].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int width = parts.isEmpty() ? 50 : qMax(0, parts[0].toInt());
        const QString align = parts.size() > 1 ? parts[1].toLower() : QStringLiteral("left");
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignVCenter | (align == QLatin1String("center")  ? Qt::AlignHCenter
                                                : align == QLatin1String("right") ? Qt::AlignRight
                                                                                  : Qt::AlignLeft));
        const bool last = i == specs.size() - 1;
        // A long file name must not widen a fixed panel; the last panel grows with the bar.
        if (last)
            panel->setMinimumWidth(width);
        else
            panel->setFixedWidth(width);
        panel->setTextFormat(Qt::PlainText);
        addWidget(panel, last ? 1 : 0);
        panels_.push_back(panel);
        widths_.push_back(width);
    }
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    if (index >= 0 && index < panels_.size())
        panels_[index]->setText(text);
}

int TStatusBar::PanelWidth(int index) const
{
    // This is the width from the layout, not the one on screen: a last panel given 50 still
    // answers 50 after growing with the bar.
    return index >= 0 && index < widths_.size() ? widths_[index] : 0;
}

QLabel* TStatusBar::Panel(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}
