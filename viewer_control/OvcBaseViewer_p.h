#pragma once
// Internals of the viewer control shared by its topic files.

#include "OvcBaseViewer.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>

// The client area: the text and the margin are painted here, and its mouse events are the
// viewer's. It never takes the focus; the viewer holds it.
class TOvcViewerClient : public QWidget {
    Q_OBJECT
public:
    explicit TOvcViewerClient(TOvcBaseViewer* viewer);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    TOvcBaseViewer* viewer_;
};

// Widest screen column the control keeps in its 16-bit columns.
constexpr int kMaxScreenCol = 32767;
// An absolute column past every line's end: the caret moves clamp it to the line's length.
constexpr int kEndOfLine = 32767;

inline std::int64_t Clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return std::max(lo, std::min(v, hi));
}
