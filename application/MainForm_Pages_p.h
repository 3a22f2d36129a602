#pragma once
// What the file pages and the view builder share: the names of a page's hidden state
// controls and the walks over a page's children. A page keeps its break text, its file name
// and its record length in three hidden controls made right after it; its view controls follow.

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

class TSpinEdit;

namespace pages {

inline const QString kBreakCharHint = QStringLiteral("BreakChar");
inline const QString kPanelHint = QStringLiteral("MyPanel1");
inline const QString kPageSpinName = QStringLiteral("PageSpinEdit");
inline const QString kCaptureFileName = QStringLiteral("Screen Capture");
inline const QString kInitialBreakText = QStringLiteral("013 CR");
inline const char kHintProperty[] = "Hint";
inline const char kViewKindProperty[] = "ViewKind";  // the kind a view control was built for

// The page's direct child widgets in their order of creation.
QList<QWidget*> PageChildren(QWidget* page);
// The first child label whose Hint is hint; nullptr when there is none.
QLabel* PageStateLabel(QWidget* page, const QString& hint);
// The page's own record-length spin edit.
TSpinEdit* PageSpinEdit(QWidget* page);

// The extension by the rule of the view kinds: from the last "." of the last path component,
// upper-cased; an extension given alone is its own last component; empty without a ".".
inline QString UpperExtension(const QString& name)
{
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot).toUpper();
}

// Visible as the program sees it: shown, even while its page lies behind another.
inline bool IsShown(const QWidget* widget)
{
    return !widget->isHidden();
}

}  // namespace pages
