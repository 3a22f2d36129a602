// Construction, properties, window creation, measuring and the services for descendants.
#include "OvcBaseViewer_p.h"

#include "CodePages.h"
#include "OvcExceptions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Interval of the drag passes while the button is held: short enough that a pointer held past
// an edge scrolls smoothly, long enough to leave the desktop time to breathe.
constexpr int kDragIntervalMs = 15;

// The pointer over the margin: an arrow that points up and to the right, tip at the top right.
QCursor MakeMarginCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon arrow(
        {QPoint(31, 0), QPoint(31, 12), QPoint(27, 8), QPoint(19, 16), QPoint(15, 12), QPoint(23, 4), QPoint(19, 0)});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.end();
    return QCursor(QPixmap::fromImage(image), 31, 0);
}

}  // namespace

TOvcViewerClient::TOvcViewerClient(TOvcBaseViewer* viewer) : QWidget(viewer), viewer_(viewer)
{
    setObjectName(QStringLiteral("Client"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The control paints every pixel of its area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TOvcViewerClient::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    viewer_->Paint(painter, e->rect());
}

void TOvcViewerClient::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    RunGuarded([this] { viewer_->CalcMetrics(); });
}

void TOvcViewerClient::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint pos = e->position().toPoint();
    RunGuarded([&] { viewer_->MouseDown(pos, e->modifiers()); });
}

void TOvcViewerClient::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    RunGuarded([&] { viewer_->MouseMoved(pos); });
}

void TOvcViewerClient::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        viewer_->MouseUp();
}

void TOvcViewerClient::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint pos = e->position().toPoint();
    RunGuarded([&] { viewer_->MouseDoubleClick(pos); });
}

void TOvcViewerClient::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (!viewer_->FClicked)
        viewer_->UpdateMarginState(e->position().toPoint());
}

TOvcBaseViewer::TOvcBaseViewer(QWidget* parent) : TOvcBase(parent)
{
    FFixedFont.OnChange = [this] {
        // The font notice of the control: re-measure after the change.
        if (HandleAllocated())
            CalcMetrics();
        update();
        if (FClient)
            FClient->update();
    };
    FHighlightColors.OnColorChange = [this] {
        CheckColors();
        if (!(SelStart == SelEnd) && FClient)
            FClient->update();
    };
    FClient = new TOvcViewerClient(this);
    SingleCaret = new TOvcSingleCaret(FClient);
    FVertBar = new QScrollBar(Qt::Vertical, this);
    FVertBar->setObjectName(QStringLiteral("VertScrollBar"));
    FHorzBar = new QScrollBar(Qt::Horizontal, this);
    FHorzBar->setObjectName(QStringLiteral("HorzScrollBar"));
    for (QScrollBar* bar : {FVertBar, FHorzBar}) {
        // The bars move the view only through the control: no tracking, no menu of their own,
        // no keyboard focus, and their wheel goes to the control.
        bar->setTracking(false);
        bar->setContextMenuPolicy(Qt::NoContextMenu);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        bar->hide();
        bar->installEventFilter(this);
    }
    FClient->installEventFilter(this);
    connect(FVertBar, &QScrollBar::actionTriggered, this,
            [this](int action) { RunGuarded([&] { VertScrollAction(action); }); });
    connect(FVertBar, &QScrollBar::sliderReleased, this,
            [this] { RunGuarded([&] { VertThumbReleased(FVertBar->sliderPosition()); }); });
    connect(FVertBar, &QScrollBar::valueChanged, this, [this] {
        if (!FInScrollBarUpdate)
            UpdateVertPos();
    });
    connect(FHorzBar, &QScrollBar::actionTriggered, this,
            [this](int action) { RunGuarded([&] { HorzScrollAction(action); }); });
    connect(FHorzBar, &QScrollBar::sliderReleased, this,
            [this] { RunGuarded([&] { HorzThumbReleased(FHorzBar->sliderPosition()); }); });
    connect(FHorzBar, &QScrollBar::valueChanged, this, [this] {
        if (!FInScrollBarUpdate)
            UpdateHorzPos();
    });
    FDragTimer = new QTimer(this);
    FDragTimer->setInterval(kDragIntervalMs);
    connect(FDragTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { DragStep(); }); });

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    resize(200, 150);
    InitViewer();
    LayoutChildren();
}

TOvcBaseViewer::~TOvcBaseViewer()
{
    if (IsBusy)
        QGuiApplication::restoreOverrideCursor();
}

void TOvcBaseViewer::InitViewer()
{
    for (TViewerPos& m : Markers)
        m = {-1, -1};
    HasHorzBar = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    HasVertBar = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    MaxLeftCol = kMaxLeftCol;
    MarginCursor = MakeMarginCursor();
    RowHeight = 12;
    CharWidth = 12;
    ClearSelection(false);
}

QWidget* TOvcBaseViewer::ClientWidget() const
{
    return FClient;
}

int TOvcBaseViewer::ClientWidth() const
{
    return FClient->width();
}
int TOvcBaseViewer::ClientHeight() const
{
    return FClient->height();
}

void TOvcBaseViewer::CreateWnd()
{
    TOvcBase::CreateWnd();
    CalcMetrics();
    CheckColors();
    if (FShowBookmarks)
        LoadMarkerBitmap();
    UpdateHorzRange();
    UpdateHorzPos();
    // A window made again while the control has the focus gets its caret back.
    if (HasFocus) {
        SingleCaret->SetVisible(FShowCaret);
        SingleCaret->SetLinked(true);
    }
}

void TOvcBaseViewer::DestroyWnd()
{
    SingleCaret->SetLinked(false);
}

// The client lies inside the border, left of the vertical bar and above the horizontal bar; a
// bar shows only while its range is not empty, as the desktop's scroll bars of old did.
void TOvcBaseViewer::LayoutChildren()
{
    const int border = FBorderStyle == TBorderStyle::bsSingle ? 1 : 0;
    const QRect inner = rect().adjusted(border, border, -border, -border);
    const bool vert = HasVertBar && FVertBar->maximum() > FVertBar->minimum();
    const bool horz = HasHorzBar && FHorzBar->maximum() > FHorzBar->minimum();
    const int vw = vert ? FVertBar->sizeHint().width() : 0;
    const int hh = horz ? FHorzBar->sizeHint().height() : 0;
    const QRect client(inner.left(), inner.top(), std::max(inner.width() - vw, 1), std::max(inner.height() - hh, 1));
    FVertBar->setVisible(vert);
    FHorzBar->setVisible(horz);
    if (vert)
        FVertBar->setGeometry(client.right() + 1, inner.top(), vw, client.height());
    if (horz)
        FHorzBar->setGeometry(inner.left(), client.bottom() + 1, client.width(), hh);
    if (FClient->geometry() != client)
        FClient->setGeometry(client);  // its resize re-measures
}

void TOvcBaseViewer::resizeEvent(QResizeEvent* e)
{
    TOvcBase::resizeEvent(e);
    LayoutChildren();
}

void TOvcBaseViewer::paintEvent(QPaintEvent*)
{
    // Only the border is the viewer's own; the corner between the bars takes the window colour.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (FBorderStyle == TBorderStyle::bsSingle) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TOvcBaseViewer::changeEvent(QEvent* e)
{
    TOvcBase::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
        CheckColors();
        FClient->update();
    }
}

void TOvcBaseViewer::CalcMetrics()
{
    if (!HandleAllocated())
        return;
    const QFont& font = FFixedFont.Font();
    const QFontMetrics fm(font);
    RowHeight = std::max(fm.height() + 2, 12);
    CharWidth =
        std::max(fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52, 1);
    FAscent = fm.ascent();
    VisibleRows = std::max(ClientHeight() / RowHeight, 1);
    VisibleCols = std::max((ClientWidth() - kMarginWidth) / CharWidth, 1);
    // Every Windows-1252 byte has a glyph here; bytes below the blank are the font's unprintable
    // range and show as the default character.
    FirstChar = 32;
    LastChar = static_cast<char>(255);
    DefaultChar = '.';
    FRawFont = QRawFont::fromFont(font);
    for (int b = 0; b < 256; ++b) {
        const QChar ch(Cp1252ToUnicode(static_cast<std::uint8_t>(b)));
        const QList<quint32> glyphs = FRawFont.glyphIndexesForString(QString(ch));
        FGlyphs[static_cast<std::size_t>(b)] = glyphs.isEmpty() ? 0 : glyphs.first();
    }
    // The code page's five undefined bytes are control characters: show the default character.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        FGlyphs[static_cast<std::size_t>(b)] = FGlyphs[static_cast<std::uint8_t>(DefaultChar)];
    UpdateVertRange();
    UpdateVertPos();
    SingleCaret->SetHeight(RowHeight);
    SingleCaret->SetWidthBasis(CharWidth);
    // The client keeps one row and one character whatever the layout asks.
    const int frameW = width() - ClientWidth();
    const int frameH = height() - ClientHeight();
    setMinimumSize(std::max(frameW + CharWidth, 1), std::max(frameH + RowHeight, 1));
    UpdateCaret();
}

// Scrolling by moving pixels needs solid colours; the desktop's colours (the defaults) are
// treated as not solid, so with them every scroll repaints.
void TOvcBaseViewer::CheckColors()
{
    if (!HandleAllocated())
        return;
    RepaintScrolls = FColor.IsSystem() || FHighlightColors.BackColor().IsSystem();
}

void TOvcBaseViewer::LoadMarkerBitmap()
{
    QImage image(120, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    for (int n = 0; n < 10; ++n) {
        const QRect cell(12 * n, 0, 12, 12);
        p.setPen(QColor(0, 0, 128));
        p.setBrush(QColor(0, 128, 128));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(Qt::white);
        p.drawText(cell, Qt::AlignCenter, QString::number(n));
    }
    p.end();
    MarkerBitmap = QPixmap::fromImage(image);
}

TOvcCaret* TOvcBaseViewer::Caret() const
{
    return SingleCaret->Caret();
}

void TOvcBaseViewer::SetCaret(TOvcCaret* value)
{
    if (value != SingleCaret->Caret())
        SingleCaret->SetCaret(value);
}

void TOvcBaseViewer::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    LayoutChildren();
    update();
    RunGuarded([this] { RecreateWnd(); });
}

void TOvcBaseViewer::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    CheckColors();
    FClient->update();
}

void TOvcBaseViewer::SetExpandTabs(bool value)
{
    if (value == FExpandTabs)
        return;
    FExpandTabs = value;
    FClient->update();
}

void TOvcBaseViewer::SetFixedFont(const TOvcFixedFont& value)
{
    FFixedFont.Assign(value);
}
void TOvcBaseViewer::SetFixedFont(const QFont& value)
{
    FFixedFont.SetFont(value);
}

void TOvcBaseViewer::SetHighlightColors(const TOvcColors& value)
{
    FHighlightColors.Assign(value);
}

void TOvcBaseViewer::SetMarginColor(TColor value)
{
    if (value == FMarginColor)
        return;
    FMarginColor = value;
    FClient->update();
}

void TOvcBaseViewer::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    HasHorzBar = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    HasVertBar = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    RunGuarded([this] { RecreateWnd(); });
    UpdateVertRange();
    UpdateVertPos();
    UpdateHorzRange();
    UpdateHorzPos();
    LayoutChildren();
}

void TOvcBaseViewer::SetShowBookmarks(bool value)
{
    if (value == FShowBookmarks)
        return;
    FShowBookmarks = value;
    if (value)
        LoadMarkerBitmap();
    else
        MarkerBitmap = QPixmap();
    FClient->update();
}

void TOvcBaseViewer::SetShowCaret(bool value)
{
    if (value == FShowCaret)
        return;
    FShowCaret = value;
    if (HasFocus)
        SingleCaret->SetVisible(value);
}

void TOvcBaseViewer::SetTabSize(std::uint8_t value)
{
    if (value == 0 || value == FTabSize)
        return;
    FTabSize = value;
    if (FExpandTabs)
        FClient->update();
}

TLineIndex TOvcBaseViewer::ClampLine(TLineIndex line)
{
    return line;
}

void TOvcBaseViewer::DoShowStatus(TLineIndex lineNum, int colNum)
{
    if (OnShowStatus)
        OnShowStatus(this, lineNum, colNum);
    emit ShowStatus(lineNum, colNum);
}

void TOvcBaseViewer::DoTopLineChanged(TLineIndex line)
{
    if (OnTopLineChanged)
        OnTopLineChanged(this, line);
    emit TopLineChanged(line);
}

void TOvcBaseViewer::DoUserCommand(TOvcCommand command)
{
    if (OnUserCommand)
        OnUserCommand(this, command);
    emit UserCommand(command);
}

void TOvcBaseViewer::SetLineCount(TLineIndex count)
{
    if (count == LineCount)
        return;
    LineCount = count;
    UpdateVertRange();
    UpdateVertPos();
}

void TOvcBaseViewer::ResetLineCount(TLineIndex count)
{
    if (count != LineCount)
        LineCount = count;
    FPaintErrorShown = false;
    if (count != 0)
        SetCaretPosition(ClampLine(0), 0, false);
    ClearSelection(false);
    LeftCol = 0;
    for (TViewerPos& m : Markers)
        m = {-1, -1};
    UpdateVertRange();
    UpdateVertPos();
    UpdateHorzRange();
    UpdateHorzPos();
    if (HandleAllocated()) {
        FClient->update();
        UpdateCaret();
    }
}

void TOvcBaseViewer::SetBusyCursor(bool busy)
{
    if (!HandleAllocated())
        return;
    // The search and long scans run without returning to the event loop, so the hourglass goes
    // on the whole application at once rather than on the widget.
    if (busy && !IsBusy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        IsBusy = true;
    } else if (!busy && IsBusy) {
        QGuiApplication::restoreOverrideCursor();
        IsBusy = false;
    }
}

void TOvcBaseViewer::InvalidateLine(TLineIndex line)
{
    if (line < TopLine || static_cast<std::int64_t>(line) >= static_cast<std::int64_t>(TopLine) + VisibleRows)
        return;
    const int row = line - TopLine;
    FClient->update(0, row * RowHeight, ClientWidth(), RowHeight);
}

void TOvcBaseViewer::InvalidateLines(const TViewerPos& a, const TViewerPos& b)
{
    const TLineIndex from = std::max(std::min(a.Line, b.Line), TopLine);
    const std::int64_t last = static_cast<std::int64_t>(TopLine) + VisibleRows - 1;
    const std::int64_t to = std::min<std::int64_t>(std::max(a.Line, b.Line), last);
    if (from > to)
        return;
    const int firstRow = from - TopLine;
    const int rows = static_cast<int>(to - from) + 1;
    FClient->update(0, firstRow * RowHeight, ClientWidth(), rows * RowHeight);
}

void TOvcBaseViewer::RaiseViewerIOError(int code)
{
    std::string message;
    switch (code) {
    case 2: message = "Viewer: file not found"; break;
    case 3: message = "Viewer: path not found or invalid file name"; break;
    case 4: message = "Viewer: too many open files"; break;
    case 5: message = "Viewer: file access denied"; break;
    default: message = "Viewer triggered I/O error " + std::to_string(code); break;
    }
    throw EInOutError(message, code);
}

void TOvcBaseViewer::ByteToHex(char* dest, std::uint8_t b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    dest[0] = kDigits[b >> 4];
    dest[1] = kDigits[b & 15];
}

void TOvcBaseViewer::ReportPaintError(std::exception_ptr error)
{
    // A paint that fails keeps failing at every expose, the one after the error box closes
    // included; the user hears of it once per content (ResetLineCount starts over).
    if (FPaintErrorShown)
        return;
    FPaintErrorShown = true;
    ReportHandlerError(error);
}
