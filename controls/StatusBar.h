#pragma once
// A status bar made of panels, each a sunken text field of a fixed width; the last panel takes
// the rest of the bar. The panels are laid out by the property panelLayout, a list of
// "width alignment" pairs separated by ";" (alignment left, center or right), so that a form's
// layout file describes them: "100 center;70 center;50 left".

#include <QStatusBar>
#include <QString>
#include <QVector>

class QLabel;

class TStatusBar : public QStatusBar {
    Q_OBJECT
    Q_PROPERTY(QString panelLayout READ PanelLayout WRITE SetPanelLayout)
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    QString PanelLayout() const { return layout_; }
    void SetPanelLayout(const QString& layout);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Out-of-range panels read as empty and ignore writes.
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;
    QLabel* Panel(int index) const;

private:
    QString layout_;
    QVector<QLabel*> panels_;
    QVector<int> widths_;
};
