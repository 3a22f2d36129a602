/*
 * Draws a parsed metafile by walking its records in order and turning them into QPainter calls.
 * WmfRenderImage makes an image and hands it to WmfPlay, which builds one TPlayer; its Run sends
 * the records to Record, which either changes dc_ or the object table, or draws with them.
 * Graphics state lives in two places that must move together: dc_ with its stack_, and the
 * painter's own save stack, which holds the transform and the clip. Drawing code first charges its
 * cost to areaLeft_ or dibPixelsLeft_, and once either runs below zero stopped_ ends the playback.
 * DibToQImage turns decoded bitmaps into images for both blits and pattern brushes.
 */
#include "WmfPlayer.h"

#include "CodePages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace {

// SelectObject and DeleteObject use 16-bit indexes, so every slot of a table this long can be
// named. The limit holds for the size taken from the header and for later growth.
constexpr std::size_t MaxObjects = 65535;
// Bounds both stack_ and the painter's own stack, since a file may repeat SaveDc endlessly.
constexpr int MaxSavedStates = 256;
constexpr int MaxTextLength = 8192;

// The font carries no size of its own, because the pixel size depends on the mapping in force when
// text is drawn; Text works it out from height on each call.
struct TFontSpec {
    QFont font;
    int height = 0;      // logical units; negative is the em height, positive the cell height
    int escapement = 0;  // tenths of a degree, counter-clockwise
};

// The monostate stands for an object that occupies a slot but changes nothing when selected.
struct TObject {
    std::variant<std::monostate, QPen, QBrush, TFontSpec> value;
};

// SaveDc copies this whole and RestoreDc puts it back. The clip and the transform are not here:
// they travel with the painter's save and restore.
struct TDcState {
    QPen pen{QColor(Qt::black)};
    QBrush brush{QColor(Qt::white)};
    TFontSpec font;
    QColor textColor{Qt::black};
    QColor bkColor{Qt::white};
    bool opaque = true;
    std::uint16_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    QPointF windowOrg;
    QSizeF windowExt;
};

// Red is in the lowest byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor ReadColor(TByteCursor& p, bool& ok)
{
    std::uint32_t ref = 0;
    ok = p.ReadU32(ref);
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// Good for one playback: the budgets and stopped_ are never reset. It keeps references to the file
// and the painter, so both must outlive it.
class TPlayer {
public:
    TPlayer(const TWmfFile& file, QPainter& painter, const QRectF& target)
        : file_(file), painter_(painter), target_(target)
    {
        // The table starts with empty slots for the count the header announces, capped so that the
        // header cannot ask for more; FreeSlot then fills them from the front.
        objects_.resize(std::min<std::size_t>(file.objectCount, MaxObjects));
        if (file.placeable) {
            dc_.windowOrg = QPointF(file.left, file.top);
            dc_.windowExt = QSizeF(file.right - file.left, file.bottom - file.top);
        }
        // ApplyTransform divides by both extents. A placeable box without width or height takes
        // the target's size instead, which gives a scale of 1.
        if (dc_.windowExt.width() == 0 || dc_.windowExt.height() == 0)
            dc_.windowExt = target.size();
        // Text drawn before the file selects a font uses the caller's font; its height stays 0,
        // which Text turns into 12 pixels.
        dc_.font.font = painter.font();
        // The constant keeps small targets from stopping early. A 100 x 100 target gets
        // 10,640,000, enough for 1064 full fills; a 2000 x 2000 one gets 266,000,000, so the 67th
        // full fill ends the playback.
        areaLeft_ = 64.0 * target.width() * target.height() + 1e7;
    }

    // The outer save and restore bracket everything the records do to the painter, so each save
    // made in between must be undone before the last restore.
    void Run()
    {
        painter_.save();
        // The clip has to be set before ApplyTransform, as target_ is in the caller's coordinates;
        // afterwards the same numbers would be read as window units.
        painter_.setClipRect(target_);
        ApplyTransform();
        for (const TWmfRecord& r : file_.records) {
            if (stopped_)
                break;
            Record(r);
        }
        // A file may end, or be stopped, with saved states still open. Left on the painter's
        // stack, they would make the final restore undo the wrong state.
        while (saved_ > 0) {
            painter_.restore();
            --saved_;
        }
        painter_.restore();
    }

private:
    // Must run after every change to the window's origin or extent. It replaces the painter's
    // transform instead of adding to it, so repeated calls do not pile up. Neither extent may be
    // zero.
    void ApplyTransform()
    {
        const qreal sx = target_.width() / dc_.windowExt.width();
        const qreal sy = target_.height() / dc_.windowExt.height();
        // The window's origin lands on the target's corner; a negative extent flips that axis.
        QTransform t;
        // The steps apply to a point in reverse order: origin, scale, corner. With a 100 x 100
        // target at (0, 0), origin (10, 20) and extent (200, -100), the point (60, 0) becomes (50,
        // -20), then (25, 20).
        t.translate(target_.left(), target_.top());
        t.scale(sx, sy);
        t.translate(-dc_.windowOrg.x(), -dc_.windowOrg.y());
        painter_.setTransform(t);
    }

    // Lines cost their length times their width, not the area they span.
    bool AffordLine(const QPolygonF& logical)
    {
        // Lengths are measured in device pixels. A segment counts for at most the target's width
        // plus height, so one that runs far outside is not charged for all its unseen length.
        const QPolygonF device = painter_.transform().map(logical);
        qreal length = 0;
        for (qsizetype i = 1; i < device.size(); ++i)
            length += std::min<qreal>(QLineF(device[i - 1], device[i]).length(), target_.width() + target_.height());
        // A 50 pixel line with a pen 6 pixels wide costs 300. The floor of 1 makes even an empty
        // or zero-length line use up budget, so a long run of them still ends.
        areaLeft_ -= std::max<qreal>(1.0, length * std::max<qreal>(1.0, PenExtent()));
        if (areaLeft_ < 0)
            stopped_ = true;
        return !stopped_;
    }

    // The pen's width in device pixels. The diagonal entries are enough because ApplyTransform
    // only scales and moves; the larger one is taken so that uneven scales do not undercharge.
    qreal PenExtent() const
    {
        const QTransform& t = painter_.transform();
        return dc_.pen.isCosmetic() ? 1.0 : dc_.pen.widthF() * std::max(std::abs(t.m11()), std::abs(t.m22()));
    }

    // SelectObject and the colour records change only dc_, so shapes drawn with the pen and brush
    // must call this first. In opaque mode the background colour fills the gaps of dashed lines
    // and hatches.
    void ApplyPenAndBrush()
    {
        painter_.setPen(dc_.pen);
        painter_.setBrush(dc_.brush);
        painter_.setBackgroundMode(dc_.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_.setBackground(dc_.bkColor);
    }

    // Creation records carry no index: an object gets the lowest free slot, and later records
    // count on that. With slots 0 to 2 taken and 1 deleted, the next object becomes 1. Returns -1
    // when the table is full.
    int FreeSlot()
    {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (!objects_[i])
                return static_cast<int>(i);
        if (objects_.size() >= MaxObjects)
            return -1;
        objects_.emplace_back();
        return static_cast<int>(objects_.size()) - 1;
    }

    void AddObject(TObject object)
    {
        // A full table drops the object, as GDI refuses to create it; the slot stays free.
        const int slot = FreeSlot();
        if (slot >= 0)
            objects_[static_cast<std::size_t>(slot)] = std::move(object);
    }

    // The file stores the edges as bottom, right, top, left. Normalizing lets callers rely on a
    // width and height that are not negative, even if the edges are swapped; a short record leaves
    // rect as it was.
    bool ReadRect(TByteCursor& p, QRectF& rect)
    {
        std::int16_t bottom, right, top, left;
        if (!p.ReadI16(bottom) || !p.ReadI16(right) || !p.ReadI16(top) || !p.ReadI16(left))
            return false;
        rect = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        return true;
    }

    // The count is checked against the bytes left, four to a point, before anything is reserved:
    // with 40 bytes left, a claim of 32767 points fails at the limit of 10. After that check the
    // reads in the loop have all the bytes they need.
    bool ReadPoints(TByteCursor& p, std::size_t count, QPolygonF& points)
    {
        if (count > p.Remaining() / 4)
            return false;
        points.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) {
            std::int16_t x = 0, y = 0;
            p.ReadI16(x);
            p.ReadI16(y);
            points.append(QPointF(x, y));
        }
        return true;
    }

    void Record(const TWmfRecord& r);
    void CreatePen(TByteCursor& p);
    void CreateBrush(TByteCursor& p);
    void CreateFont(TByteCursor& p);
    void CreateDibBrush(TByteCursor& p);
    void Text(QPointF at, std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> dx, std::uint16_t options,
              const QRectF* rect);
    void Bitmap(std::uint32_t rop, QRectF src, QRectF dest, std::span<const std::uint8_t> dib, bool palette);
    void ArcLike(std::uint16_t function, TByteCursor& p);

    const TWmfFile& file_;
    QPainter& painter_;
    QRectF target_;
    TDcState dc_;
    std::vector<TDcState> stack_;
    // Equals stack_.size() and the number of painter saves made by SaveDc. The save made by Run is
    // not counted, so RestoreDc can never undo it.
    int saved_ = 0;
    // An empty optional is a free slot; a TObject holding monostate is a taken one.
    std::vector<std::optional<TObject>> objects_;
    // Work bound: the device area the records may cover in all (a few dozen times the target),
    // and the bitmap pixels they may decode, so that a small file of huge fills ends soon.
    double areaLeft_ = 0;
    // 268,435,456 pixels. Bitmaps of 65535 x 512 take 33,553,920 each, so eight leave 4096 and a
    // ninth ends the playback.
    std::int64_t dibPixelsLeft_ = std::int64_t{256} << 20;
    // Set when a budget is overrun and never cleared. The record that overruns is not drawn, and
    // Run takes no further one.
    bool stopped_ = false;

    // A decoded bitmap costs its pixels whether or not it decoded cleanly: a run-length
    // bitmap cut short has had all of them allocated already.
    bool AffordDib(const TDibImage& dib)
    {
        // Widened before multiplying, because 65535 x 65535 already exceeds a signed 32-bit
        // number.
        dibPixelsLeft_ -= static_cast<std::int64_t>(dib.width) * dib.height;
        if (dibPixelsLeft_ < 0)
            stopped_ = true;
        return !stopped_;
    }

    // Call this before drawing and draw only if it returns true. Only the part inside the target
    // is charged: a fill three times as wide and high as a 100 x 100 target costs 10,000, and one
    // wholly outside costs the minimum of 1.
    bool Afford(const QRectF& logical, qreal extra = 0)
    {
        // The extra margin is added after mapping because PenExtent is already in device pixels;
        // it also gives a flat shape an area to be charged for.
        const QRectF device = painter_.transform().mapRect(logical.normalized()).adjusted(-extra, -extra, extra, extra);
        const QRectF visible = device.intersected(target_);
        areaLeft_ -= std::max<qreal>(1.0, visible.width() * visible.height());
        if (areaLeft_ < 0)
            stopped_ = true;
        return !stopped_;
    }
};

// One style word holds three choices: the line in the low four bits, the cap in 0x0F00 and the
// join in 0xF000. So 0x1202 is a dotted line with flat caps and bevel joins. Unlisted values fall
// back to solid and round.
void TPlayer::CreatePen(TByteCursor& p)
{
    std::uint16_t style = 0;
    std::int16_t width = 0, unusedY = 0;
    bool ok = p.ReadU16(style) && p.ReadI16(width) && p.ReadI16(unusedY);
    const QColor color = ReadColor(p, ok);
    if (!ok)
        return;
    QPen pen(color);
    pen.setWidthF(std::abs(width));
    pen.setCosmetic(width == 0);  // width 0 is one device pixel, whatever the mapping
    switch (style & 0x0F) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    switch (style & 0x0F00) {
    case 0x0100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x0200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (style & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    AddObject({pen});
}

void TPlayer::CreateBrush(TByteCursor& p)
{
    std::uint16_t style = 0, hatch = 0;
    bool ok = p.ReadU16(style);
    const QColor color = ReadColor(p, ok);
    if (ok)
        ok = p.ReadU16(hatch);
    if (!ok)
        return;
    // Starts solid in the given colour, which setStyle below keeps for hatches. Styles other than
    // 1 and 2 stay solid, as does a hatch number beyond the table.
    QBrush brush(color);
    if (style == 1) {
        brush = QBrush(Qt::NoBrush);
    } else if (style == 2) {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        brush.setStyle(hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    }
    AddObject({brush});
}

void TPlayer::CreateFont(TByteCursor& p)
{
    // Width and orientation are read only to reach the fields behind them.
    std::int16_t height, width, escapement, orientation, weight;
    std::span<const std::uint8_t> flags;
    if (!p.ReadI16(height) || !p.ReadI16(width) || !p.ReadI16(escapement) || !p.ReadI16(orientation) ||
        !p.ReadI16(weight) || !p.ReadBytes(8, flags))
        return;
    std::string face;
    // The name may be cut short by the record's end, or fill all 32 bytes without a terminating
    // zero, so both limits apply.
    std::span<const std::uint8_t> name = p.Rest().first(std::min<std::size_t>(32, p.Remaining()));
    for (std::uint8_t b : name) {
        if (b == 0)
            break;
        face += static_cast<char>(b);
    }
    TFontSpec spec;
    spec.height = height;
    spec.escapement = escapement;
    spec.font.setFamily(QString::fromStdString(Cp1252ToUtf8(face)));
    // Zero and negative weights mean no preference and become normal; others are held to 100 to
    // 900, so 1000 becomes 900.
    spec.font.setWeight(weight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::clamp<int>(weight, 100, 900)));
    spec.font.setItalic(flags[0] != 0);
    spec.font.setUnderline(flags[1] != 0);
    spec.font.setStrikeOut(flags[2] != 0);
    AddObject({spec});
}

// The style is read only to get to usage. When the pixel budget runs out no slot is taken, which
// shifts nothing, as playback ends there.
void TPlayer::CreateDibBrush(TByteCursor& p)
{
    std::uint16_t style, usage;
    if (!p.ReadU16(style) || !p.ReadU16(usage))
        return;
    TDibImage dib;
    const TDibCode code = DecodeDib(p.Rest(), usage == 1, dib);
    // A pattern is kept in the object table as long as the brush lives, so it is charged
    // like any other bitmap: a few bytes of run-length data can claim millions of pixels.
    if (!AffordDib(dib))
        return;
    if (code != TDibCode::Ok) {
        AddObject({QBrush(Qt::gray)});  // the slot must be taken, or later indexes shift
        return;
    }
    AddObject({QBrush(DibToQImage(dib))});
}

// Works in two coordinate systems. The rectangle and its clip are logical and are handled under
// the window's transform; then the anchor is mapped to device pixels and the glyphs are laid out
// around it in a frame that only moves and rotates. dx holds two bytes per character, or is empty
// for natural spacing.
void TPlayer::Text(QPointF at, std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> dx,
                   std::uint16_t options, const QRectF* rect)
{
    if (options & 0x0002 && rect) {  // ETO_OPAQUE
        if (!Afford(*rect))
            return;
        painter_.fillRect(*rect, dc_.bkColor);
    }
    // Comes after the opaque rectangle because a record with no characters may still be meant as a
    // plain fill.
    if (bytes.empty())
        return;
    QString text;
    for (std::uint8_t b : bytes)
        text += QChar(Cp1252ToUnicode(b));
    painter_.save();
    // Has to precede setTransform below, since rect is in logical units. The surrounding save lets
    // the clip end with this text.
    if (options & 0x0004 && rect)  // ETO_CLIPPED
        painter_.setClipRect(*rect, Qt::IntersectClip);
    // Text is drawn upright whatever the axes' directions: only the scale is taken over.
    const QTransform t = painter_.transform();
    const QPointF device = t.map(at);
    // The lengths of the transform's axes drop the sign, so a window with a negative extent does
    // not mirror the glyphs.
    const qreal sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
    QFont font = dc_.font.font;
    // A height of -12 at scale 2 gives 24 pixels. Height 0 gives 12 pixels whatever the scale, and
    // anything that shrinks below one pixel is raised to 1.
    qreal pixel = std::abs(dc_.font.height) * sy;
    if (pixel < 1)
        pixel = dc_.font.height == 0 ? 12 : 1;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel))));
    if (dc_.font.height > 0) {  // cell height: shrink so that ascent plus descent fits it
        const QFontMetricsF m(font);
        // If a font set to 20 pixels measures 24 from ascent to descent, the new size is 20 * 20 /
        // 24, rounded to 17.
        if (m.height() > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel * pixel / m.height()))));
    }
    const QFontMetricsF metrics(font);
    QTransform upright;
    upright.translate(device.x(), device.y());
    // QTransform turns clockwise on a y-down surface, hence the minus: an escapement of 900
    // becomes -90 degrees and the text runs upwards.
    upright.rotate(-dc_.font.escapement / 10.0);
    painter_.setTransform(upright);
    painter_.setFont(font);
    const qreal width = metrics.horizontalAdvance(text);
    // The charge is the text's box in pixels, with the width capped at four target widths so that
    // a long line running off the picture does not use up the budget.
    areaLeft_ -= std::max<qreal>(1.0, std::min<qreal>(width, target_.width() * 4) * metrics.height());
    if (areaLeft_ < 0) {
        stopped_ = true;
        // Balances the save above; without it Run would unwind to the wrong painter state.
        painter_.restore();
        return;
    }
    qreal x = 0, y = 0;
    // The masked value is compared whole because centre (0x0006) contains the bit for right
    // (0x0002). The vertical choice below has the same trap: baseline (0x0018) contains bottom
    // (0x0008).
    switch (dc_.textAlign & 0x0006) {
    case 0x0002: x = -width; break;      // TA_RIGHT
    case 0x0006: x = -width / 2; break;  // TA_CENTER
    default: break;
    }
    // drawText takes the baseline, so y is the baseline's offset from the anchor: top alignment
    // moves it down by the ascent, bottom alignment up by the descent.
    switch (dc_.textAlign & 0x0018) {
    case 0x0008: y = -metrics.descent(); break;  // TA_BOTTOM
    case 0x0018: y = 0; break;                   // TA_BASELINE
    default: y = metrics.ascent(); break;        // TA_TOP
    }
    // With the opaque option the rectangle has already been filled, and a second box could spill
    // outside it.
    if (dc_.opaque && !(options & 0x0002))
        painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), dc_.bkColor);
    painter_.setPen(dc_.textColor);
    painter_.setBackgroundMode(Qt::TransparentMode);  // the box above is the text's background
    // Each byte became exactly one character, so two bytes per character are enough for every step
    // in the loop. A shorter array is ignored as a whole and the font's own spacing is used.
    if (dx.size() >= bytes.size() * 2) {
        // Glyph positions as the file gives them, in logical units.
        TByteCursor d(dx);
        qreal offset = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            painter_.drawText(QPointF(offset, y), QString(text[i]));
            std::int16_t step = 0;
            d.ReadI16(step);
            offset += step * sx;
        }
    } else {
        painter_.drawText(QPointF(x, y), text);
    }
    painter_.restore();
    // The width is in pixels but the position is logical: 30 pixels at scale 2 move it by 15
    // units. The small floor avoids dividing by zero.
    if (dc_.textAlign & 0x0001)  // TA_UPDATECP
        dc_.position = at + QPointF(width / std::max(sx, 1e-9), 0);
}

// Shared end of the blit records. Negative sizes in dest ask for mirroring, and a src without a
// positive size means the whole bitmap. PatBlt passes no bytes and so reaches the brush branch.
// The area is charged before decoding, the pixels after it.
void TPlayer::Bitmap(std::uint32_t rop, QRectF src, QRectF dest, std::span<const std::uint8_t> dibBytes, bool palette)
{
    if (!Afford(dest))
        return;
    if (dibBytes.empty()) {  // a blit without a bitmap paints with the brush or a fixed colour
        switch (rop) {
        case 0x00F00021: painter_.fillRect(dest.normalized(), dc_.brush); break;
        case 0x00000042: painter_.fillRect(dest.normalized(), Qt::black); break;
        case 0x00FF0062: painter_.fillRect(dest.normalized(), Qt::white); break;
        default: break;
        }
        return;
    }
    TDibImage dib;
    const TDibCode code = DecodeDib(dibBytes, palette, dib);
    // AffordDib comes first in the condition so that a bitmap that failed to decode is charged
    // too.
    if (!AffordDib(dib) || code != TDibCode::Ok)
        return;
    QImage image = DibToQImage(dib);
    // For a bitmap 100 rows high, a source y of 10 and height of 30 give a top of 100 - 10 - 30 =
    // 60 in the image, whose rows run from the top.
    if (src.width() <= 0 || src.height() <= 0)
        src = QRectF(0, 0, dib.width, dib.height);
    else  // the source's y is counted from the bitmap's bottom row
        src.moveTop(dib.height - src.top() - src.height());
    const bool mirrorX = dest.width() < 0, mirrorY = dest.height() < 0;
    // The image itself is flipped because drawImage below gets the normalized rectangle, which no
    // longer shows the direction.
    if (mirrorX || mirrorY)
        image = image.mirrored(mirrorX, mirrorY);
    painter_.save();
    // Other codes, among them the plain copy 0x00CC0020 that SetDiBitsToDevice passes, keep the
    // painter's normal mode.
    switch (rop) {
    case 0x008800C6: painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case 0x00EE0086: painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case 0x00660046: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
    }
    painter_.drawImage(dest.normalized(), image, src);
    painter_.restore();
}

// Serves Arc, Pie and Chord, which share one layout: end point, start point, then the rectangle.
// The two points only give directions from the centre and need not lie on the ellipse.
void TPlayer::ArcLike(std::uint16_t function, TByteCursor& p)
{
    std::int16_t yEnd, xEnd, yStart, xStart;
    QRectF rect;
    if (!p.ReadI16(yEnd) || !p.ReadI16(xEnd) || !p.ReadI16(yStart) || !p.ReadI16(xStart) || !ReadRect(p, rect))
        return;
    const QPointF c = rect.center();
    // The y difference is negated because logical y is taken to grow downwards, while Qt's angles
    // grow counter-clockwise from three o'clock.
    auto angle = [&c](qreal x, qreal y) { return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI; };
    const qreal a0 = angle(xStart, yStart);
    // Starting at the right (0 degrees) and ending at the top (90) sweeps 90, or 1440 sixteenths.
    // The reverse gives -90, corrected to 270. Equal directions give 0, which becomes the full
    // 360.
    qreal sweep = angle(xEnd, yEnd) - a0;
    if (sweep <= 0)
        sweep += 360;  // GDI draws counter-clockwise from the start to the end point
    const int start16 = static_cast<int>(std::lround(a0 * 16)), span16 = static_cast<int>(std::lround(sweep * 16));
    if (!Afford(rect, PenExtent()))
        return;
    ApplyPenAndBrush();
    if (function == WmfRecord::Arc)
        painter_.drawArc(rect, start16, span16);
    else if (function == WmfRecord::Pie)
        painter_.drawPie(rect, start16, span16);
    else
        painter_.drawChord(rect, start16, span16);
}

// The order of the reads in each case is the record's layout and must not be changed. Single
// coordinates come y before x, whereas point lists and the ExtTextOut rectangle have x first.
void TPlayer::Record(const TWmfRecord& r)
{
    TByteCursor p(r.params);
    switch (r.function) {
    case WmfRecord::SaveDc:
        // The dc copy, the painter save and the counter change together or not at all; beyond the
        // limit the record does nothing.
        if (saved_ < MaxSavedStates) {
            stack_.push_back(dc_);
            painter_.save();
            ++saved_;
        }
        break;
    case WmfRecord::RestoreDc: {
        std::int16_t which = -1;
        p.ReadI16(which);
        // -n goes back n states; a positive number names a state counted from the first.
        int count = which < 0 ? -which : saved_ - which + 1;
        // With three states saved, -1 undoes one and 1 gives 3 - 1 + 1 = 3, back to the first.
        // Out-of-range values such as -5 or 0 also end at 3, so the stack is never popped when
        // empty.
        count = std::clamp(count, 0, saved_);
        // States are popped one at a time to keep both stacks in step. The painter's restore
        // brings back the transform and clip that belong to dc_, so ApplyTransform is not needed.
        for (int i = 0; i < count; ++i) {
            dc_ = stack_.back();
            stack_.pop_back();
            painter_.restore();
            --saved_;
        }
        break;
    }
    case WmfRecord::SetBkColor: {
        bool ok;
        const QColor c = ReadColor(p, ok);
        if (ok)
            dc_.bkColor = c;
        break;
    }
    case WmfRecord::SetTextColor: {
        bool ok;
        const QColor c = ReadColor(p, ok);
        if (ok)
            dc_.textColor = c;
        break;
    }
    case WmfRecord::SetBkMode: {
        std::uint16_t mode;
        if (p.ReadU16(mode))
            dc_.opaque = mode == 2;
        break;
    }
    case WmfRecord::SetPolyFillMode: {
        std::uint16_t mode;
        if (p.ReadU16(mode))
            dc_.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    }
    case WmfRecord::SetTextAlign: {
        std::uint16_t align;
        if (p.ReadU16(align))
            dc_.textAlign = align;
        break;
    }
    case WmfRecord::SetWindowOrg: {
        std::int16_t y, x;
        if (p.ReadI16(y) && p.ReadI16(x)) {
            dc_.windowOrg = QPointF(x, y);
            ApplyTransform();
        }
        break;
    }
    case WmfRecord::OffsetWindowOrg: {
        std::int16_t y, x;
        if (p.ReadI16(y) && p.ReadI16(x)) {
            dc_.windowOrg += QPointF(x, y);
            ApplyTransform();
        }
        break;
    }
    case WmfRecord::SetWindowExt: {
        std::int16_t y, x;
        if (p.ReadI16(y) && p.ReadI16(x) && x != 0 && y != 0) {  // an empty window maps nothing
            dc_.windowExt = QSizeF(x, y);
            ApplyTransform();
        }
        break;
    }
    case WmfRecord::ScaleWindowExt: {
        std::int16_t yDenom, yNum, xDenom, xNum;
        // A zero denominator would divide by zero here, and a zero numerator would leave an empty
        // extent for ApplyTransform to divide by.
        if (p.ReadI16(yDenom) && p.ReadI16(yNum) && p.ReadI16(xDenom) && p.ReadI16(xNum) && yDenom != 0 &&
            xDenom != 0 && yNum != 0 && xNum != 0) {
            // The extents are floating point and multiplied first, so nothing is truncated: 100
            // scaled by 1/3 gives 33.3. A smaller extent enlarges the drawing.
            dc_.windowExt = QSizeF(dc_.windowExt.width() * xNum / xDenom, dc_.windowExt.height() * yNum / yDenom);
            ApplyTransform();
        }
        break;
    }
    case WmfRecord::CreatePenIndirect: CreatePen(p); break;
    case WmfRecord::CreateBrushIndirect: CreateBrush(p); break;
    case WmfRecord::CreateFontIndirect: CreateFont(p); break;
    case WmfRecord::DibCreatePatternBrush: CreateDibBrush(p); break;
    case WmfRecord::CreatePalette:
    case WmfRecord::CreatePatternBrush:
    case WmfRecord::CreateRegion:
        AddObject({});  // objects we do not draw with still take their slot
        break;
    case WmfRecord::SelectObject: {
        std::uint16_t index;
        if (!p.ReadU16(index) || index >= objects_.size() || !objects_[index])
            break;
        // The object is copied into dc_, so deleting or replacing it in the table later does not
        // affect what is currently selected.
        const auto& v = objects_[index]->value;
        if (const auto* pen = std::get_if<QPen>(&v))
            dc_.pen = *pen;
        else if (const auto* brush = std::get_if<QBrush>(&v))
            dc_.brush = *brush;
        else if (const auto* font = std::get_if<TFontSpec>(&v))
            dc_.font = *font;
        break;
    }
    case WmfRecord::DeleteObject: {
        std::uint16_t index;
        // The slot is emptied but the table keeps its length, so the indexes of the other objects
        // stay valid and FreeSlot can reuse this one.
        if (p.ReadU16(index) && index < objects_.size())
            objects_[index].reset();
        break;
    }
    case WmfRecord::MoveTo: {
        std::int16_t y, x;
        if (p.ReadI16(y) && p.ReadI16(x))
            dc_.position = QPointF(x, y);
        break;
    }
    case WmfRecord::LineTo: {
        std::int16_t y, x;
        if (p.ReadI16(y) && p.ReadI16(x) && AffordLine(QPolygonF({dc_.position, QPointF(x, y)}))) {
            ApplyPenAndBrush();
            painter_.drawLine(dc_.position, QPointF(x, y));
            dc_.position = QPointF(x, y);
        }
        break;
    }
    case WmfRecord::Polyline:
    case WmfRecord::Polygon: {
        std::int16_t count;
        QPolygonF points;
        // A negative count must be turned away before the cast, which would make it a huge
        // unsigned number.
        if (!p.ReadI16(count) || count < 0 || !ReadPoints(p, static_cast<std::size_t>(count), points))
            break;
        if (r.function == WmfRecord::Polyline ? !AffordLine(points) : !Afford(points.boundingRect(), PenExtent()))
            break;
        ApplyPenAndBrush();
        if (r.function == WmfRecord::Polyline)
            painter_.drawPolyline(points);
        else
            painter_.drawPolygon(points, dc_.fillRule);
        break;
    }
    case WmfRecord::PolyPolygon: {
        std::uint16_t polygons;
        // Each polygon needs a two-byte count, so a number the record cannot hold is rejected
        // before the vector is allocated.
        if (!p.ReadU16(polygons) || polygons > p.Remaining() / 2)
            break;
        std::vector<std::uint16_t> counts(polygons);
        for (auto& c : counts)
            p.ReadU16(c);
        // All polygons go into one path so that the fill rule works across them: with odd-even
        // filling, an inner outline cuts a hole in an outer one.
        QPainterPath path;
        path.setFillRule(dc_.fillRule);
        // A polygon whose points run short ends only this loop; those read before it are still
        // drawn.
        for (std::uint16_t c : counts) {
            QPolygonF points;
            if (!ReadPoints(p, c, points))
                break;
            path.addPolygon(points);
            // The file need not repeat the first point at the end, and addPolygon does not close
            // the outline by itself.
            path.closeSubpath();
        }
        if (!Afford(path.boundingRect(), PenExtent()))
            break;
        ApplyPenAndBrush();
        painter_.drawPath(path);
        break;
    }
    case WmfRecord::Rectangle:
    case WmfRecord::Ellipse: {
        QRectF rect;
        if (!ReadRect(p, rect) || !Afford(rect, PenExtent()))
            break;
        ApplyPenAndBrush();
        if (r.function == WmfRecord::Rectangle)
            painter_.drawRect(rect);
        else
            painter_.drawEllipse(rect);
        break;
    }
    case WmfRecord::RoundRect: {
        std::int16_t h, w;
        QRectF rect;
        if (!p.ReadI16(h) || !p.ReadI16(w) || !ReadRect(p, rect) || !Afford(rect, PenExtent()))
            break;
        ApplyPenAndBrush();
        // The record gives the full width and height of the corner ellipse, while Qt wants radii:
        // 32 becomes 16.
        painter_.drawRoundedRect(rect, std::abs(w) / 2.0, std::abs(h) / 2.0);
        break;
    }
    case WmfRecord::Arc:
    case WmfRecord::Pie:
    case WmfRecord::Chord: ArcLike(r.function, p); break;
    case WmfRecord::SetPixel: {
        bool ok;
        const QColor c = ReadColor(p, ok);
        std::int16_t y, x;
        if (ok && p.ReadI16(y) && p.ReadI16(x) && Afford(QRectF(x, y, 1, 1)))
            painter_.fillRect(QRectF(x, y, 1, 1), c);
        break;
    }
    case WmfRecord::PatBlt: {
        std::uint32_t rop;
        std::int16_t h, w, y, x;
        if (p.ReadU32(rop) && p.ReadI16(h) && p.ReadI16(w) && p.ReadI16(y) && p.ReadI16(x))
            Bitmap(rop, {}, QRectF(x, y, w, h), {}, false);
        break;
    }
    case WmfRecord::TextOut: {
        std::int16_t count;
        std::span<const std::uint8_t> bytes;
        std::int16_t y, x;
        // Text is padded to an even length and the position follows it, so the padding has to be
        // read as well: 5 characters take 6 bytes, 4 take 4. Only the real count goes on to Text.
        if (!p.ReadI16(count) || count < 0 || count > MaxTextLength ||
            !p.ReadBytes((static_cast<std::size_t>(count) + 1) & ~std::size_t{1}, bytes) || !p.ReadI16(y) ||
            !p.ReadI16(x))
            break;
        // With the lowest alignment bit set, text starts at the current position and the record's
        // own point is ignored; Text then advances that position.
        const QPointF at = dc_.textAlign & 1 ? dc_.position : QPointF(x, y);
        Text(at, bytes.first(static_cast<std::size_t>(count)), {}, 0, nullptr);
        break;
    }
    case WmfRecord::ExtTextOut: {
        std::int16_t y, x, count;
        std::uint16_t options;
        if (!p.ReadI16(y) || !p.ReadI16(x) || !p.ReadI16(count) || !p.ReadU16(options) || count < 0 ||
            count > MaxTextLength)
            break;
        QRectF rect;
        bool hasRect = false;
        // The rectangle is in the record only when the opaque or clipped option is set. Reading it
        // at other times would swallow the first characters.
        if (options & 0x0006) {
            std::int16_t left, top, right, bottom;
            if (!p.ReadI16(left) || !p.ReadI16(top) || !p.ReadI16(right) || !p.ReadI16(bottom))
                break;
            rect = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
            hasRect = true;
        }
        std::span<const std::uint8_t> bytes;
        if (!p.ReadBytes(static_cast<std::size_t>(count), bytes))
            break;
        // An odd-length string has a padding byte, which must be skipped or the spacing values
        // behind it would be read one byte off.
        if (count % 2)
            p.Skip(1);
        const QPointF at = dc_.textAlign & 1 ? dc_.position : QPointF(x, y);
        Text(at, bytes, p.Rest(), options, hasRect ? &rect : nullptr);
        break;
    }
    case WmfRecord::StretchDib: {
        std::uint32_t rop;
        std::uint16_t usage;
        std::int16_t sh, sw, sy, sx, dh, dw, dy, dx;
        if (p.ReadU32(rop) && p.ReadU16(usage) && p.ReadI16(sh) && p.ReadI16(sw) && p.ReadI16(sy) && p.ReadI16(sx) &&
            p.ReadI16(dh) && p.ReadI16(dw) && p.ReadI16(dy) && p.ReadI16(dx))
            Bitmap(rop, QRectF(sx, sy, sw, sh), QRectF(dx, dy, dw, dh), p.Rest(), usage == 1);
        break;
    }
    case WmfRecord::DibStretchBlt: {
        // Without a bitmap the record holds one more (reserved) word before the destination.
        const bool noBitmap = r.params.size() == 20;
        std::uint32_t rop;
        std::int16_t sh, sw, sy, sx, dh, dw, dy, dx;
        if (!p.ReadU32(rop) || !p.ReadI16(sh) || !p.ReadI16(sw) || !p.ReadI16(sy) || !p.ReadI16(sx) ||
            (noBitmap && !p.Skip(2)) || !p.ReadI16(dh) || !p.ReadI16(dw) || !p.ReadI16(dy) || !p.ReadI16(dx))
            break;
        Bitmap(rop, QRectF(sx, sy, sw, sh), QRectF(dx, dy, dw, dh),
               noBitmap ? std::span<const std::uint8_t>{} : p.Rest(), false);
        break;
    }
    case WmfRecord::DibBitBlt: {
        const bool noBitmap = r.params.size() == 16;
        std::uint32_t rop;
        std::int16_t sy, sx, h, w, dy, dx;
        if (!p.ReadU32(rop) || !p.ReadI16(sy) || !p.ReadI16(sx) || (noBitmap && !p.Skip(2)) || !p.ReadI16(h) ||
            !p.ReadI16(w) || !p.ReadI16(dy) || !p.ReadI16(dx))
            break;
        Bitmap(rop, QRectF(sx, sy, w, h), QRectF(dx, dy, w, h), noBitmap ? std::span<const std::uint8_t>{} : p.Rest(),
               false);
        break;
    }
    case WmfRecord::SetDiBitsToDevice: {
        std::uint16_t usage, scans, startScan;
        std::int16_t sy, sx, h, w, dy, dx;
        if (p.ReadU16(usage) && p.ReadU16(scans) && p.ReadU16(startScan) && p.ReadI16(sy) && p.ReadI16(sx) &&
            p.ReadI16(h) && p.ReadI16(w) && p.ReadI16(dy) && p.ReadI16(dx))
            Bitmap(0x00CC0020, QRectF(sx, sy, w, h), QRectF(dx, dy, w, h), p.Rest(), usage == 1);
        break;
    }
    case WmfRecord::IntersectClipRect: {
        QRectF rect;
        // Intersecting can only shrink the clip, so drawing never leaves the target set in Run. It
        // widens again only through a restore.
        if (ReadRect(p, rect))
            painter_.setClipRect(rect, Qt::IntersectClip);
        break;
    }
    default: break;  // records that change nothing we draw (map mode, ROP2, escapes, palettes)
    }
}

}  // namespace

QSize WmfNaturalSize(const TWmfFile& file)
{
    if (file.placeable) {
        // The bounds are in units of which inch make an inch: 2880 units at 1440 are 192 pixels. A
        // zero falls back to 1440, which also avoids dividing by zero.
        const int inch = file.inch != 0 ? file.inch : 1440;
        const qreal w = std::abs(file.right - file.left) * 96.0 / inch;
        const qreal h = std::abs(file.bottom - file.top) * 96.0 / inch;
        // A tiny box may round to 0, and WmfRenderImage then returns a null image. The upper limit
        // keeps absurd bounds from asking for a huge one.
        return QSize(std::clamp(static_cast<int>(std::lround(w)), 0, 16384),
                     std::clamp(static_cast<int>(std::lround(h)), 0, 16384));
    }
    // Without placeable bounds, the first usable extent counts as pixels one for one, so (100,
    // -50) gives 100 x 50. Extents with a zero are passed over, as they are in playback.
    for (const TWmfRecord& r : file.records) {
        if (r.function != WmfRecord::SetWindowExt)
            continue;
        TByteCursor p(r.params);
        std::int16_t y, x;
        // Widening to int before abs keeps -32768 representable; it then ends at the 16384 limit.
        if (p.ReadI16(y) && p.ReadI16(x) && x != 0 && y != 0)
            return QSize(std::min(std::abs(static_cast<int>(x)), 16384),
                         std::min(std::abs(static_cast<int>(y)), 16384));
    }
    return {};
}

void WmfPlay(const TWmfFile& file, QPainter& painter, const QRectF& target)
{
    // An empty target would give a scale of zero, which maps the whole picture onto a line or a
    // point.
    if (target.width() <= 0 || target.height() <= 0)
        return;
    TPlayer player(file, painter, target);
    player.Run();
}

QImage WmfRenderImage(const TWmfFile& file, QSize size)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized memory, so whatever the records leave untouched must be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    WmfPlay(file, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter has to finish before the image is handed out, as it is still active on it until
    // then.
    painter.end();
    return image;
}

// Expects width * height packed pixels with the top row first. They are copied, so the result does
// not depend on dib afterwards; a bitmap without a size gives a null image.
QImage DibToQImage(const TDibImage& dib)
{
    if (dib.width <= 0 || dib.height <= 0)
        return {};
    QImage image(dib.width, dib.height, QImage::Format_ARGB32);
    for (int y = 0; y < dib.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Copied row by row because QImage decides where each of its lines begins. The offset is
        // computed in size_t so that large bitmaps do not overflow an int.
        std::copy_n(dib.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dib.width), dib.width,
                    line);
    }
    return image;
}
