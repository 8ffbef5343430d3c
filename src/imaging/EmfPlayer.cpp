/*
 * Plays an enhanced metafile onto a white 32-bit surface and hands it back as a 24-bit bitmap with
 * the resolution of the reference device. Rasterise reads the header, derives the pixel size and a
 * budget of work from it, and lets a Player walk the records in file order. Each played record
 * either changes the current drawing state or draws with it, passing logical coordinates through
 * the world, page and device transforms to target pixels. Drawing is charged to the shared budget,
 * and once that is spent the whole file is refused.
 */
#include "imaging/EmfPlayer.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <uemf.h>
#include <uemf_safe.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace emf {
namespace {

// ReadHeader fills this from the first record and ensures that the device sizes are above 0, since
// they serve as divisors. The frame is checked later, in Play.
struct Header {
    // The picture frame in hundredths of a millimetre, right and bottom included.
    QRect frame;
    // The reference device the metafile was recorded for.
    QSizeF devicePixels;
    QSizeF deviceMillimetres;
    int handles = 0;
};

constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"
constexpr qint64 kHeaderMinimum = 88;
// Saved states a file may stack; beyond this SaveDC records are ignored.
constexpr size_t kMaxSavedStates = 1024;
// Coordinates and sizes past these come only from damaged or hostile files, and would make
// the painter spend its time on invisible geometry.
constexpr double kMaxScale = 1e5;
constexpr double kMaxCoordinate = 1e7;
constexpr double kMaxPenWidth = 4096;
constexpr double kMaxFontPixels = 2048;
// The work a metafile may ask for, in pixels painted, grows with its size: a base that covers a
// page of A3 at 300 dpi painted twice over (the white ground and the copy into the bitmap), and
// 4,096 pixels for each byte of the file. A file that asks for more, whether by a frame far
// larger than its records or by records that each paint the whole page, is refused instead of
// keeping the program busy for minutes. Every record played costs a little whatever it paints.
constexpr qint64 kBaseWork = qint64(32) << 20;
constexpr qint64 kWorkPerByte = 4096;
constexpr qint64 kWorkPerRecord = 64;

// Little-endian access to one record; a field beyond the record reads as 0.
struct Record {
    const uchar* p;
    qint64 size;
    // The offset is compared with size before size - offset is formed, so the subtraction cannot
    // go negative. Callers pass 64-bit products of 32-bit counts, which cannot overflow, so a huge
    // count simply fails the test.
    bool Has(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset <= size && length <= size - offset; }
    quint32 U32(qint64 o) const { return Has(o, 4) ? pix::U32(p + o) : 0; }
    qint32 I32(qint64 o) const { return static_cast<qint32>(U32(o)); }
    qint16 I16(qint64 o) const { return Has(o, 2) ? qint16(pix::U16(p + o)) : 0; }
    float F32(qint64 o) const
    {
        // The bits are copied into a float rather than converted. The result may be NaN or
        // infinite, which is why transforms built from it go through Sane.
        const quint32 bits = U32(o);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    QPointF Point(qint64 o) const { return QPointF(I32(o), I32(o + 4)); }
    // Takes the four values as left, top, right, bottom. The corners may be swapped in the file,
    // so callers normalise the result.
    QRectF Rect(qint64 o) const { return QRectF(QPointF(I32(o), I32(o + 4)), QPointF(I32(o + 8), I32(o + 12))); }
    // count UTF-16 units at o, which the caller has checked; they need not be aligned.
    QString Utf16(qint64 o, qint64 count) const
    {
        std::u16string text(size_t(count), u'\0');
        std::memcpy(text.data(), p + o, size_t(count) * 2);
        return QString::fromStdU16String(text);
    }
};

// The kinds of record the player draws or keeps state from; all others are skipped unread.
constexpr std::array<bool, U_EMR_MAX + 1> kPlayed = [] {
    std::array<bool, U_EMR_MAX + 1> played{};
    for (const int type :
         {U_EMR_SETMAPMODE, U_EMR_SETWINDOWEXTEX, U_EMR_SETWINDOWORGEX, U_EMR_SETVIEWPORTEXTEX, U_EMR_SETVIEWPORTORGEX,
          U_EMR_SETWORLDTRANSFORM, U_EMR_MODIFYWORLDTRANSFORM, U_EMR_SAVEDC, U_EMR_RESTOREDC, U_EMR_SETBKMODE,
          U_EMR_SETBKCOLOR, U_EMR_SETTEXTCOLOR, U_EMR_SETTEXTALIGN, U_EMR_SETPOLYFILLMODE, U_EMR_CREATEPEN,
          U_EMR_EXTCREATEPEN, U_EMR_CREATEBRUSHINDIRECT, U_EMR_EXTCREATEFONTINDIRECTW, U_EMR_SELECTOBJECT,
          U_EMR_DELETEOBJECT, U_EMR_MOVETOEX, U_EMR_LINETO, U_EMR_SETPIXELV, U_EMR_RECTANGLE, U_EMR_ELLIPSE,
          U_EMR_ROUNDRECT, U_EMR_ARC, U_EMR_CHORD, U_EMR_PIE, U_EMR_POLYBEZIER, U_EMR_POLYGON, U_EMR_POLYLINE,
          U_EMR_POLYBEZIERTO, U_EMR_POLYLINETO, U_EMR_POLYBEZIER16, U_EMR_POLYGON16, U_EMR_POLYLINE16,
          U_EMR_POLYBEZIERTO16, U_EMR_POLYLINETO16, U_EMR_POLYPOLYLINE, U_EMR_POLYPOLYGON, U_EMR_POLYPOLYLINE16,
          U_EMR_POLYPOLYGON16, U_EMR_EXTTEXTOUTA, U_EMR_EXTTEXTOUTW, U_EMR_BITBLT, U_EMR_STRETCHBLT,
          U_EMR_STRETCHDIBITS, U_EMR_SETDIBITSTODEVICE, U_EMR_INTERSECTCLIPRECT, U_EMR_EXCLUDECLIPRECT,
          U_EMR_EXTSELECTCLIPRGN})
        played[size_t(type)] = true;
    return played;
}();

// Colours are stored with red in the lowest byte: 0x000000FF is pure red. The top byte is ignored.
QColor Colour(quint32 ref) { return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)); }

// Refuses NaN, infinite and huge elements. Multiplying matrices can produce them even from finite
// factors, so products are tested again before use.
bool Sane(const QTransform& t)
{
    for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return false;
    return true;
}

struct LogPen {
    quint32 style = U_PS_SOLID;
    double width = 0;  // logical units; 0 is one device pixel
    QColor colour = Qt::black;
};

struct LogBrush {
    quint32 style = U_BS_SOLID;
    QColor colour = Qt::white;
    quint32 hatch = 0;
};

struct LogFont {
    double height = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    QString face;
};

// One slot of the handle table. kind tells which of the three members counts; the other two keep
// their defaults.
struct Object {
    enum Kind { Pen, Brush, Font } kind = Pen;
    LogPen pen;
    LogBrush brush;
    LogFont font;
};

// Everything that SaveDC and RestoreDC cover. Pen, brush and font are held as copies and not as
// handles, so deleting or replacing an object leaves the current selection and the saved states
// intact.
struct State {
    int mapMode = U_MM_TEXT;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    LogPen pen;
    LogBrush brush;
    LogFont font;
    QColor textColour = Qt::black;
    QColor backColour = Qt::white;
    int backMode = U_OPAQUE;
    quint32 textAlign = U_TA_TOP | U_TA_LEFT;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    // No value means unclipped; a value holding an empty region hides everything. The two must not
    // be confused.
    std::optional<QRegion> clip;  // in target pixels
};

// Holds the painter, the state and the remaining work for one playback. The painter works on the
// target passed in, so that image must outlive the player.
class Player {
public:
    Player(const Header& header, QImage& target, qint64 work)
        : m_painter(&target), m_header(header), m_target(target.rect()), m_work(work), m_objects(size_t(header.handles))
    {
        // Turns the frame from hundredths of a millimetre into device pixels. With 1920 pixels
        // over 480 mm there are 4 pixels a millimetre, so a left edge of 1000 is 10 mm, or pixel
        // 40.
        m_pxPerMm = QSizeF(header.devicePixels.width() / header.deviceMillimetres.width(),
                           header.devicePixels.height() / header.deviceMillimetres.height());
        const double left = header.frame.left() / 100.0 * m_pxPerMm.width();
        const double top = header.frame.top() / 100.0 * m_pxPerMm.height();
        const double width = (double(header.frame.right()) - header.frame.left()) / 100.0 * m_pxPerMm.width();
        const double height = (double(header.frame.bottom()) - header.frame.top()) / 100.0 * m_pxPerMm.height();
        // Moves the frame's corner to the origin, then scales the frame to the target. The scale
        // is close to 1 and makes up for the rounding of the target to whole pixels. Play has
        // already refused empty frames, which would divide by zero here.
        m_deviceToTarget = QTransform::fromTranslate(-left, -top) *
                           QTransform::fromScale(target.width() / width, target.height() / height);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }

    int Run(const uchar* data, qint64 size);

private:
    // Takes pixels from the work left; false, and the file refused, once it is spent.
    bool Spend(double pixels)
    {
        // A cost that is not finite is turned into one more than what is left, so it is refused.
        // m_spent then stays set, and even free operations fail from there on.
        const double cost = std::isfinite(pixels) ? std::max(pixels, 0.0) : double(m_work) + 1;
        if (m_spent || cost > double(m_work)) {
            m_spent = true;
            return false;
        }
        m_work -= qint64(cost);
        return true;
    }
    // Pixels of a device rectangle that lie on the target.
    double Area(const QRectF& device) const
    {
        const QRectF on = device.normalized().intersected(QRectF(m_target));
        return on.isValid() ? on.width() * on.height() : 0.0;
    }
    // A filled path paints its box at most; a stroke paints about its length times the pen's width.
    double PathCost(const QPainterPath& device, bool fill, double penWidth) const
    {
        const QRectF box = device.controlPointRect();
        double cost = fill ? Area(box) : 0.0;
        // A negative pen width stands for no pen. A hairline of width 0 counts as 1, plus 1 for
        // its edges, so a line of 100 pixels costs 200, or less if the box around it covers less
        // of the target.
        if (penWidth >= 0) {
            const double w = std::max(penWidth, 1.0) + 1;
            cost += std::min(device.length() * w, Area(box.adjusted(-w, -w, w, w)));
        }
        return cost;
    }
    bool Play(quint32 type, const Record& r);
    QTransform PageTransform() const;
    // Qt applies the left factor first: world, then page, then device to target. Changing the
    // order would move shapes whenever one of them scales or rotates.
    QTransform Full() const { return m_state.world * PageTransform() * m_deviceToTarget; }
    // A single factor for pen widths, the geometric mean of both axes: a scaling by 2 and 8 gives
    // 4.
    double Scale() const { return std::sqrt(std::abs(Full().determinant())); }
    // Geometry this far off the page only comes from damaged files; it is not drawn.
    static bool Drawable(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < kMaxCoordinate && std::abs(p.y()) < kMaxCoordinate; }
    static bool Drawable(const QRectF& r) { return Drawable(r.topLeft()) && Drawable(r.bottomRight()); }
    // The part of a rectangle that lies on the target, in whole pixels.
    QRect OnTarget(const QRectF& r) const
    {
        for (const double v : {r.left(), r.top(), r.right(), r.bottom()})
            if (!std::isfinite(v))
                return {};
        // Clamping to one pixel beyond the target keeps the conversion to integers in range. A
        // rectangle wholly to the left collapses to zero width at -1 and so covers nothing.
        const double left = std::clamp(r.left(), -1.0, m_target.width() + 1.0), right = std::clamp(r.right(), -1.0, m_target.width() + 1.0);
        const double top = std::clamp(r.top(), -1.0, m_target.height() + 1.0), bottom = std::clamp(r.bottom(), -1.0, m_target.height() + 1.0);
        return QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect();
    }
    QPen Pen() const;
    QBrush Brush() const;
    void ApplyClip();
    void DrawPath(const QPainterPath& logical, bool fill);
    void DrawBox(quint32 type, const Record& r);
    bool DrawPoly(quint32 type, const Record& r);
    bool DrawPolyPoly(quint32 type, const Record& r);
    bool DrawText(quint32 type, const Record& r);
    bool DrawBitmap(quint32 type, const Record& r);
    bool CreateObject(quint32 type, const Record& r);
    void SelectObject(quint32 handle);
    void FillDeviceRect(const QRectF& target, quint32 rop);

    QPainter m_painter;
    Header m_header;
    QRect m_target;
    QSizeF m_pxPerMm;
    QTransform m_deviceToTarget;
    State m_state;
    std::vector<State> m_saved;
    qint64 m_work;
    bool m_spent = false;
    std::vector<std::optional<Object>> m_objects;
};

// Maps logical units to device pixels: subtract the window origin, scale, add the viewport origin.
// Modes without a case keep a scale of 1.
QTransform Player::PageTransform() const
{
    const State& s = m_state;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
    case U_MM_LOMETRIC:
    case U_MM_HIMETRIC:
    case U_MM_LOENGLISH:
    case U_MM_HIENGLISH:
    case U_MM_TWIPS: {
        // Millimetres a logical unit, indexed by the mode's distance from U_MM_LOMETRIC, so the
        // order must match the mode numbers. A twip is 1/1440 inch.
        static constexpr double kUnitMm[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        const double mm = kUnitMm[s.mapMode - U_MM_LOMETRIC];
        sx = m_pxPerMm.width() * mm;
        // In the metric and English modes y grows upwards, while device rows grow downwards, hence
        // the minus sign.
        sy = -m_pxPerMm.height() * mm;
        break;
    }
    case U_MM_ISOTROPIC:
    case U_MM_ANISOTROPIC:
        // A zero window extent would divide by zero; the scale then stays 1.
        if (s.windowExt.width() != 0 && s.windowExt.height() != 0) {
            sx = s.viewportExt.width() / s.windowExt.width();
            sy = s.viewportExt.height() / s.windowExt.height();
            if (s.mapMode == U_MM_ISOTROPIC) {
                // Both axes take the smaller scale, but each keeps its own sign so that a flipped
                // axis stays flipped. Scales of 2 and -3 become 2 and -2.
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
        }
        break;
    default:
        break;
    }
    return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
}

// Builds the pen in target pixels, because DrawPath and DrawBox hand the painter geometry that is
// already mapped. Applying a painter transform as well would scale the width twice.
QPen Player::Pen() const
{
    const LogPen& p = m_state.pen;
    const quint32 style = p.style & U_PS_STYLE_MASK;
    if (style == U_PS_NULL)
        return Qt::NoPen;
    const double width = std::min(p.width * Scale(), kMaxPenWidth);
    // Width 0 makes Qt draw a one-pixel line. A pen of 3 units at a scale of 0.3 is 0.9 pixels
    // wide and becomes such a hairline.
    QPen pen(p.colour, width < 1.5 ? 0 : width);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    // The first five styles match the table by number. A higher one, such as the inside-frame
    // style, is drawn solid.
    pen.setStyle(style < 5 ? kStyles[style] : Qt::SolidLine);
    if (p.style & U_PS_GEOMETRIC) {
        const quint32 cap = p.style & U_PS_ENDCAP_MASK, join = p.style & U_PS_JOIN_MASK;
        pen.setCapStyle(cap == U_PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == U_PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(join == U_PS_JOIN_BEVEL ? Qt::BevelJoin : join == U_PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// Solid and hatched brushes are drawn; other styles, the null brush among them, leave shapes
// unfilled. An unknown hatch number falls back to a solid fill.
QBrush Player::Brush() const
{
    const LogBrush& b = m_state.brush;
    if (b.style == U_BS_SOLID)
        return QBrush(b.colour);
    if (b.style == U_BS_HATCHED) {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                      Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(b.colour, b.hatch < 6 ? kHatches[b.hatch] : Qt::SolidPattern);
    }
    return Qt::NoBrush;
}

// Must follow each change of m_state.clip, since the painter keeps a clip of its own that does not
// track the state.
void Player::ApplyClip()
{
    if (m_state.clip)
        m_painter.setClipRegion(*m_state.clip);
    else
        m_painter.setClipping(false);
}

// Shared route for lines, curves and polygons. The path is mapped first, then tested, charged and
// painted, so that nothing is drawn before it is paid for. It reports no failure: Run sees a spent
// budget through m_spent.
void Player::DrawPath(const QPainterPath& logical, bool fill)
{
    if (!Sane(Full()))
        return;
    QPainterPath path = Full().map(logical);
    if (!Drawable(path.controlPointRect()))
        return;
    path.setFillRule(m_state.fillRule);
    const QPen pen = Pen();
    const QBrush brush = fill ? Brush() : Qt::NoBrush;
    // The fill is charged only if a brush will really paint, and the stroke only if there is a
    // pen.
    if (!Spend(PathCost(path, brush.style() != Qt::NoBrush, pen.style() == Qt::NoPen ? -1 : pen.widthF())))
        return;
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
    m_painter.drawPath(path);
}

// Draws the shapes defined by a bounding box. Upright rectangles and ellipses take a short way in
// device pixels; rounded, cut or rotated ones become a logical path for DrawPath.
void Player::DrawBox(quint32 type, const Record& r)
{
    const QRectF box = r.Rect(8).normalized();
    const QTransform t = Full();
    if (!t.isRotating() && (type == U_EMR_RECTANGLE || type == U_EMR_ELLIPSE)) {
        // The right and bottom edges lie outside the shape, as on the devices metafiles come from.
        const QRectF device = t.mapRect(box).adjusted(0, 0, -1, -1);
        if (!Sane(t) || !Drawable(device))
            return;
        if (!Spend(Area(device.adjusted(-1, -1, 1, 1))))
            return;
        m_painter.setPen(Pen());
        m_painter.setBrush(Brush());
        if (type == U_EMR_RECTANGLE)
            m_painter.drawRect(device);
        else
            m_painter.drawEllipse(device);
        return;
    }
    QPainterPath path;
    if (type == U_EMR_RECTANGLE) {
        path.addRect(box);
    } else if (type == U_EMR_ELLIPSE) {
        path.addEllipse(box);
    } else if (type == U_EMR_ROUNDRECT) {
        // The record holds the full width and height of the corner ellipse, while Qt wants radii.
        path.addRoundedRect(box, r.I32(24) / 2.0, r.I32(28) / 2.0);
    } else {
        // Arcs run counter-clockwise from the ray through the start point to the one through the end.
        const QPointF centre = box.center(), start = r.Point(24), end = r.Point(32);
        // y is negated because rows grow downwards while Qt's arc angles run counter-clockwise on
        // screen.
        const double a0 = std::atan2(-(start.y() - centre.y()), start.x() - centre.x()) * 180 / std::numbers::pi;
        const double a1 = std::atan2(-(end.y() - centre.y()), end.x() - centre.x()) * 180 / std::numbers::pi;
        // The sum is positive before fmod, as the difference is never below -360. From 90 to 0
        // degrees this gives 630 mod 360 = 270. Equal angles give 0, which is turned into a full
        // turn.
        double sweep = std::fmod(a1 - a0 + 720.0, 360.0);
        if (sweep <= 0)
            sweep += 360;
        // A pie starts at the centre, so arcTo adds the line to the rim and closing leads back. A
        // chord starts on the rim and is closed by a straight line between the arc's ends.
        if (type == U_EMR_PIE)
            path.moveTo(centre);
        else
            path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (type != U_EMR_ARC)
            path.closeSubpath();
    }
    DrawPath(path, type != U_EMR_ARC);
}

// Handles ten record types, with 16-bit or 32-bit points. False means a point array that does not
// fit its record, and Run then refuses the file. The check comes before the reserve, so a false
// count cannot ask for more memory than the record justifies.
bool Player::DrawPoly(quint32 type, const Record& r)
{
    const bool small = type >= U_EMR_POLYBEZIER16;
    const qint64 count = r.U32(24), pointSize = small ? 4 : 8;
    if (!r.Has(28, count * pointSize))
        return false;
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 o = 28 + i * pointSize;
        points.append(small ? QPointF(r.I16(o), r.I16(o + 2)) : r.Point(o));
    }
    // Maps each 16-bit type to its 32-bit twin, which the rest of the method compares with. This
    // works because both groups list their types in the same order.
    const quint32 kind = small ? type - (U_EMR_POLYBEZIER16 - U_EMR_POLYBEZIER) : type;
    const bool fromCurrent = kind == U_EMR_POLYBEZIERTO || kind == U_EMR_POLYLINETO;
    // The "to" variants start at the current position, so it is put in front as if it were the
    // first point of the record.
    if (fromCurrent)
        points.prepend(m_state.position);
    if (points.isEmpty())
        return true;
    QPainterPath path(points.front());
    if (kind == U_EMR_POLYBEZIER || kind == U_EMR_POLYBEZIERTO) {
        // Each curve takes three points after the start: 4 points give one curve and 7 give two.
        // An incomplete group at the end is left out.
        for (qsizetype i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
    } else {
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
    }
    if (kind == U_EMR_POLYGON)
        path.closeSubpath();
    // Stored before drawing, so the position moves on even if the path turns out too far off to be
    // drawn.
    if (fromCurrent)
        m_state.position = path.currentPosition();
    DrawPath(path, kind == U_EMR_POLYGON);
    return true;
}

// The record lists a point count for each polygon and then all points in one run. All polygons
// join a single path, so the fill rule works across them and an inner outline can cut a hole.
bool Player::DrawPolyPoly(quint32 type, const Record& r)
{
    const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
    const qint64 polys = r.U32(24), count = r.U32(28), pointSize = small ? 4 : 8;
    const qint64 pointsAt = 32 + 4 * polys;
    if (!r.Has(32, 4 * polys) || !r.Has(pointsAt, count * pointSize))
        return false;
    QPainterPath path;
    qint64 next = 0;
    for (qint64 k = 0; k < polys; ++k) {
        const qint64 n = r.U32(32 + 4 * k);
        // Compared with the points not yet used, so that counts adding up to more than the total
        // cannot read past the array checked above.
        if (n > count - next)
            return false;
        for (qint64 i = 0; i < n; ++i, ++next) {
            const qint64 o = pointsAt + next * pointSize;
            const QPointF p = small ? QPointF(r.I16(o), r.I16(o + 2)) : r.Point(o);
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
            path.closeSubpath();
    }
    DrawPath(path, type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16);
    return true;
}

// Draws one string in several steps: read the fields, paint the box, settle the font size, charge
// the work, then place the text. False means that the rectangle or the characters lie outside the
// record.
bool Player::DrawText(quint32 type, const Record& r)
{
    const bool wide = type == U_EMR_EXTTEXTOUTW;
    const QPointF reference = r.Point(36);
    const qint64 chars = r.U32(44), offString = r.U32(48);
    const quint32 options = r.U32(52);
    const bool hasRect = !(options & U_ETO_NO_RECT);
    // Without a rectangle the offset of the spacing array moves up to where the rectangle would
    // have been.
    const qint64 offDx = hasRect ? r.U32(72) : r.U32(56);
    if (hasRect && !r.Has(56, 20))
        return false;
    if (!r.Has(offString, chars * (wide ? 2 : 1)))
        return false;
    QString text;
    if (wide)
        text = r.Utf16(offString, chars);
    else
        text = QString::fromLatin1(reinterpret_cast<const char*>(r.p + offString), qsizetype(chars));

    // Text is drawn in target pixels, upright whatever the axes do, as devices draw it.
    const QTransform t = Full();
    const double xScale = std::hypot(t.m11(), t.m12()), yScale = std::hypot(t.m21(), t.m22());
    std::vector<double> advances;
    // With U_ETO_PDY the array holds pairs of horizontal and vertical steps. Only the horizontal
    // one is used, so the index skips over the other.
    const qint64 dxStep = (options & U_ETO_PDY) ? 8 : 4;
    if (offDx != 0 && r.Has(offDx, chars * dxStep))
        for (qint64 i = 0; i < chars; ++i)
            advances.push_back(r.I32(offDx + i * dxStep) * xScale);

    if (!Drawable(t.map(reference)))
        return true;
    // Clip, translation and rotation set below hold for this string only. The way out after a
    // refused charge must restore too, or later records would draw with them.
    m_painter.save();
    if (hasRect) {
        const QRectF box = t.mapRect(r.Rect(56).normalized());
        if (options & U_ETO_OPAQUE)
            m_painter.fillRect(box, m_state.backColour);
        if (options & U_ETO_CLIPPED)
            m_painter.setClipRect(box, Qt::IntersectClip);
    }
    QFont font(m_state.font.face.isEmpty() ? QStringLiteral("Liberation Sans") : m_state.font.face);
    font.setKerning(false);
    font.setItalic(m_state.font.italic);
    font.setUnderline(m_state.font.underline);
    font.setStrikeOut(m_state.font.strikeOut);
    font.setWeight(QFont::Weight(std::clamp(m_state.font.weight == 0 ? 400 : m_state.font.weight, 1, 1000)));
    const double height = m_state.font.height == 0 ? 12 : std::abs(m_state.font.height) * yScale;
    font.setPixelSize(std::max(1, int(std::lround(std::min(height, kMaxFontPixels)))));
    if (m_state.font.height > 0) {
        // A positive height is the whole cell; the font is asked for its em size.
        const double cell = QFontMetricsF(font).height();
        // Asks Qt for the cell height at this size and scales down by the ratio. A wanted cell of
        // 20 whose font measures 24 gives 20 * 20 / 24, rounded to 17 pixels. A negative height
        // already is the em size and is used as it stands.
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(std::min(height * height / cell, kMaxFontPixels)))));
    }
    // Each character paints at most its cell; an opaque box paints the box.
    const double cell = double(font.pixelSize()) * font.pixelSize();
    if (!Spend(std::min(double(text.size()) * cell, double(m_target.width()) * m_target.height()) +
               (hasRect && (options & U_ETO_OPAQUE) ? Area(t.mapRect(r.Rect(56).normalized())) : 0.0))) {
        m_painter.restore();
        return true;
    }
    m_painter.setFont(font);
    const QFontMetricsF metrics(font);
    double width = 0;
    if (advances.size() == size_t(text.size()))
        for (const double a : advances)
            width += a;
    else
        width = metrics.horizontalAdvance(text);

    const quint32 align = m_state.textAlign;
    // The centre value contains the bit for right, so it must be compared as a whole and first.
    // The same holds for baseline and bottom on the next line.
    double x = (align & U_TA_CENTER) == U_TA_CENTER ? -width / 2 : (align & U_TA_RIGHT) ? -width : 0;
    const double y = (align & U_TA_BASELINE) == U_TA_BASELINE ? 0 : (align & U_TA_BOTTOM) ? -metrics.descent() : metrics.ascent();
    m_painter.translate(t.map(reference));
    // The escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900
    // becomes -90 degrees. Rotating after the translation turns the text about its reference
    // point.
    m_painter.rotate(-double(m_state.font.escapement) / 10.0);
    // An opaque background paints the text's own cell, unless the record has already filled its
    // rectangle.
    if (m_state.backMode == U_OPAQUE && !(options & U_ETO_OPAQUE))
        m_painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), m_state.backColour);
    m_painter.setPen(m_state.textColour);
    // With one recorded advance for each character, every character is placed alone so that the
    // layout keeps the widths of the recording device even if another font stands in. Otherwise Qt
    // lays out the string.
    if (advances.size() == size_t(text.size())) {
        // Characters placed far off the page are not drawn: large glyphs cost time even unseen.
        const double margin = 2.0 * font.pixelSize();
        const QRectF visible = QRectF(m_target).adjusted(-margin, -margin, margin, margin);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (visible.contains(m_painter.transform().map(QPointF(x, y))))
                m_painter.drawText(QPointF(x, y), QString(text[i]));
            x += advances[size_t(i)];
        }
    } else {
        m_painter.drawText(QPointF(x, y), text);
    }
    m_painter.restore();
    return true;
}

// Paints a rectangle already in target pixels for blits that carry no bitmap. Operations other
// than black, white and invert are painted with the current brush.
void Player::FillDeviceRect(const QRectF& target, quint32 rop)
{
    if (!Spend(Area(target)))
        return;
    if (rop == U_BLACKNESS)
        m_painter.fillRect(target, Qt::black);
    else if (rop == U_WHITENESS)
        m_painter.fillRect(target, Qt::white);
    else if (rop == U_DSTINVERT) {
        // Inverting needs no source, so the white passed along has no effect. The normal mode must
        // be set again, or later drawing would invert as well.
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        m_painter.fillRect(target, Qt::white);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        m_painter.fillRect(target, Brush());
    }
}

// Handles four blit records in one way: read their different layouts into common variables, decode
// the embedded bitmap, cut the source rectangle to it and paint. Undecodable bitmaps return false
// and so refuse the file; blits that merely miss the page or the source return true.
bool Player::DrawBitmap(quint32 type, const Record& r)
{
    QRectF dest;
    qint64 srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    quint32 rop = U_SRCCOPY;
    qint64 offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
    if (type == U_EMR_STRETCHDIBITS || type == U_EMR_SETDIBITSTODEVICE) {
        srcX = r.I32(32), srcY = r.I32(36), srcW = r.I32(40), srcH = r.I32(44);
        offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
        if (type == U_EMR_STRETCHDIBITS) {
            rop = r.U32(68);
            // The last two values are a width and a height, unlike those read by Record::Rect.
            // Either may be negative, so the rectangle is normalised before mapping.
            dest = QRectF(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
        } else {
            dest = QRectF(r.I32(24), r.I32(28), double(srcW), double(srcH));
        }
    } else {
        dest = QRectF(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        rop = r.U32(40);
        srcX = r.I32(44), srcY = r.I32(48), srcW = r.I32(32), srcH = r.I32(36);
        offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
        // A plain blit has no source size and uses the destination's. The stretching one adds its
        // own size at the end, and that part has to be present.
        if (type == U_EMR_STRETCHBLT) {
            if (!r.Has(100, 8))
                return false;
            srcW = r.I32(100), srcH = r.I32(104);
        }
    }
    const QTransform t = Full();
    const QRectF target = t.mapRect(dest.normalized());
    if (!Sane(t) || !Drawable(target))
        return true;
    if (cbBmi == 0) {
        // A blit without a source paints with the brush or a fixed colour.
        FillDeviceRect(target, rop);
        return true;
    }
    if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
        return false;
    BitmapData bitmap;
    if (codec::DecodeDibParts(r.p + offBmi, cbBmi, r.p + offBits, cbBits, bitmap) != IMG_SUCCESS)
        return false;
    // Charges the decoded pixels as well as the painted area, since a large bitmap costs time even
    // when it is shrunk to a few pixels.
    if (!Spend(Area(target) + double(bitmap.image.width()) * bitmap.image.height()))
        return true;
    // The 32-bit format without alpha makes the source opaque, so the raster operations below
    // combine plain colours.
    const QImage image = bitmap.image.convertToFormat(QImage::Format_RGB32);
    // Source rows of a bottom-up bitmap are counted from its bottom.
    if (srcW < 0)
        srcX += srcW, srcW = -srcW;
    if (srcH < 0)
        srcY += srcH, srcH = -srcH;
    // The decoded image always has its top row first, so the row number is turned round: in a
    // picture of 100 rows, 20 rows from row 10 start at image row 70.
    if (cbBmi >= 12 && pix::U32(r.p + offBmi) >= 40 && pix::I32(r.p + offBmi + 8) > 0)
        srcY = image.height() - srcY - srcH;
    const qint64 left = std::max<qint64>(srcX, 0), top = std::max<qint64>(srcY, 0);
    const qint64 right = std::min<qint64>(srcX + srcW, image.width()), bottom = std::min<qint64>(srcY + srcH, image.height());
    if (right <= left || bottom <= top)
        return true;
    const QRect source(int(left), int(top), int(right - left), int(bottom - top));

    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case U_SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case U_SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case U_SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case U_NOTSRCCOPY:
        mode = QPainter::RasterOp_NotSource;
        break;
    default:
        break;
    }
    m_painter.save();
    m_painter.setCompositionMode(mode);
    // A rotated blit leaves the mapping to the painter, which then takes logical coordinates. An
    // upright one is already mapped. The restore below removes both the transform and the mode.
    if (t.isRotating()) {
        m_painter.setTransform(t);
        m_painter.drawImage(dest.normalized(), image, source);
    } else {
        m_painter.drawImage(target, image, source);
    }
    m_painter.restore();
    return true;
}

// Stores a pen, brush or font in the slot its record names, replacing what was there. It does not
// select the object; that takes a record of its own. False is kept for records too short for their
// fields.
bool Player::CreateObject(quint32 type, const Record& r)
{
    const quint32 handle = r.U32(8);
    if (handle == 0 || handle >= m_objects.size())
        return true;  // a handle outside the table the header declared names nothing
    Object object;
    if (type == U_EMR_CREATEPEN) {
        object.kind = Object::Pen;
        object.pen = {r.U32(12), std::abs(double(r.I32(16))), Colour(r.U32(24))};
    } else if (type == U_EMR_EXTCREATEPEN) {
        if (!r.Has(28, 24))
            return false;
        object.kind = Object::Pen;
        object.pen = {r.U32(28), double(r.U32(32)), Colour(r.U32(40))};
        if (r.U32(36) == U_BS_NULL)
            object.pen.style = U_PS_NULL;
        // A pen that is not geometric gets width 0 and is thus drawn one pixel wide at every
        // scale.
        if (!(object.pen.style & U_PS_GEOMETRIC))
            object.pen.width = 0;
    } else if (type == U_EMR_CREATEBRUSHINDIRECT) {
        object.kind = Object::Brush;
        object.brush = {r.U32(12), Colour(r.U32(16)), r.U32(20)};
    } else {
        if (!r.Has(12, 92))
            return false;
        object.kind = Object::Font;
        object.font.height = r.I32(12);
        object.font.escapement = r.I32(20);
        object.font.weight = r.I32(28);
        object.font.italic = r.p[32] != 0;
        object.font.underline = r.p[33] != 0;
        object.font.strikeOut = r.p[34] != 0;
        const QString face = r.Utf16(40, 32);
        // The name is cut at its first zero. If all 32 units are used there is none, indexOf gives
        // -1, and left then returns the whole name.
        object.font.face = face.left(face.indexOf(QChar(0)));
    }
    m_objects[handle] = object;
    return true;
}

// Copies an object into the state. Handles with the top bit set name stock objects, which need no
// slot in the table. Empty or unknown handles leave the state unchanged.
void Player::SelectObject(quint32 handle)
{
    if (handle & 0x80000000u) {
        switch (handle) {
        case U_WHITE_BRUSH:
        case U_WHITE_BRUSH + 1:
        case U_WHITE_BRUSH + 2:
        case U_WHITE_BRUSH + 3:
        case U_WHITE_BRUSH + 4: {
            static constexpr int kGrey[] = {255, 192, 128, 64, 0};
            const int g = kGrey[handle - U_WHITE_BRUSH];
            m_state.brush = {U_BS_SOLID, QColor(g, g, g), 0};
            break;
        }
        // Only the style changes; the colour stays behind unused, as Brush returns no brush for
        // this style.
        case U_WHITE_BRUSH + 5:
            m_state.brush.style = U_BS_NULL;
            break;
        case U_WHITE_BRUSH + 6:
            m_state.pen = {U_PS_SOLID, 0, Qt::white};
            break;
        case U_BLACK_PEN:
            m_state.pen = {U_PS_SOLID, 0, Qt::black};
            break;
        case U_NULL_PEN:
            m_state.pen.style = U_PS_NULL;
            break;
        default:
            break;
        }
        return;
    }
    if (handle >= m_objects.size() || !m_objects[handle])
        return;
    const Object& o = *m_objects[handle];
    if (o.kind == Object::Pen)
        m_state.pen = o.pen;
    else if (o.kind == Object::Brush)
        m_state.brush = o.brush;
    else
        m_state.font = o.font;
}

// Applies one record to the state or draws it, with fields at fixed offsets from the start of the
// record. False makes Run refuse the file. Work that was refused shows only in m_spent, which Run
// checks separately.
bool Player::Play(quint32 type, const Record& r)
{
    State& s = m_state;
    switch (type) {
    case U_EMR_SETMAPMODE:
        s.mapMode = r.I32(8);
        return true;
    case U_EMR_SETWINDOWEXTEX:
        s.windowExt = QSizeF(r.I32(8), r.I32(12));
        return true;
    case U_EMR_SETWINDOWORGEX:
        s.windowOrg = r.Point(8);
        return true;
    case U_EMR_SETVIEWPORTEXTEX:
        s.viewportExt = QSizeF(r.I32(8), r.I32(12));
        return true;
    case U_EMR_SETVIEWPORTORGEX:
        s.viewportOrg = r.Point(8);
        return true;
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
        // Setting the transform shares the path of modifying it: mode 4 matches neither
        // multiplication nor identity and falls through to plain replacement.
        const quint32 mode = type == U_EMR_SETWORLDTRANSFORM ? 4 : r.U32(32);
        QTransform world = mode == U_MWT_IDENTITY ? QTransform() : mode == U_MWT_LEFTMULTIPLY ? x * s.world
                           : mode == U_MWT_RIGHTMULTIPLY                                  ? s.world * x
                                                                                          : x;
        // A transform that fails is ignored and the former one stays. The determinant is compared
        // with the square of the limit, as it grows with the scale of both axes.
        if (Sane(world) && std::abs(world.determinant()) < kMaxScale * kMaxScale)
            s.world = world;
        return true;
    }
    case U_EMR_SAVEDC:
        if (m_saved.size() < kMaxSavedStates)
            m_saved.push_back(s);
        return true;
    case U_EMR_RESTOREDC: {
        const qint64 which = r.I32(8);
        // Negative numbers count back from the newest state and positive ones from the oldest,
        // starting at 1. With three saved, -1 gives index 2 and 1 gives index 0. The restored
        // state and all newer ones are then dropped.
        const qint64 index = which < 0 ? qint64(m_saved.size()) + which : which - 1;
        if (index >= 0 && index < qint64(m_saved.size())) {
            s = m_saved[size_t(index)];
            m_saved.resize(size_t(index));
            ApplyClip();
        }
        return true;
    }
    case U_EMR_SETBKMODE:
        s.backMode = r.I32(8);
        return true;
    case U_EMR_SETBKCOLOR:
        s.backColour = Colour(r.U32(8));
        return true;
    case U_EMR_SETTEXTCOLOR:
        s.textColour = Colour(r.U32(8));
        return true;
    case U_EMR_SETTEXTALIGN:
        s.textAlign = r.U32(8);
        return true;
    case U_EMR_SETPOLYFILLMODE:
        s.fillRule = r.I32(8) == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        return true;
    case U_EMR_CREATEPEN:
    case U_EMR_EXTCREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_EXTCREATEFONTINDIRECTW:
        return CreateObject(type, r);
    case U_EMR_SELECTOBJECT:
        SelectObject(r.U32(8));
        return true;
    case U_EMR_DELETEOBJECT:
        if (const quint32 h = r.U32(8); h < m_objects.size())
            m_objects[h].reset();
        return true;
    case U_EMR_MOVETOEX:
        s.position = r.Point(8);
        return true;
    case U_EMR_LINETO: {
        // The path has to start at the old position, so it is built before the position moves to
        // the end point.
        QPainterPath path(s.position);
        s.position = r.Point(8);
        path.lineTo(s.position);
        DrawPath(path, false);
        return true;
    }
    case U_EMR_SETPIXELV: {
        const QPointF p = Full().map(r.Point(8));
        if (Drawable(p))
            m_painter.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), Colour(r.U32(16)));
        return true;
    }
    case U_EMR_RECTANGLE:
    case U_EMR_ELLIPSE:
    case U_EMR_ROUNDRECT:
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
        DrawBox(type, r);
        return true;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        return DrawPoly(type, r);
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        return DrawPolyPoly(type, r);
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        return DrawText(type, r);
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_SETDIBITSTODEVICE:
        return DrawBitmap(type, r);
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT: {
        const QRegion rect(OnTarget(Full().mapRect(r.Rect(8).normalized())));
        // With no clip set, the whole target is the starting area. The result is kept in target
        // pixels, so later changes of the transform do not move it.
        const QRegion current = s.clip.value_or(QRegion(m_target));
        s.clip = type == U_EMR_INTERSECTCLIPRECT ? current.intersected(rect) : current.subtracted(rect);
        ApplyClip();
        return true;
    }
    case U_EMR_EXTSELECTCLIPRGN: {
        const qint64 bytes = r.U32(8);
        const quint32 mode = r.U32(12);
        if (bytes == 0 && mode == U_RGN_COPY) {
            s.clip.reset();
        } else if (mode == U_RGN_COPY || mode == U_RGN_AND) {
            // The region is in the reference device's pixels.
            if (!r.Has(16, bytes) || bytes < 32)
                return false;
            const qint64 count = r.U32(16 + 8);
            // The rectangles follow the 32-byte region header, hence 48, and each takes 16 bytes.
            // The count is checked before the loop, so it cannot run beyond the record.
            if (!r.Has(48, count * 16))
                return false;
            QRegion region;
            for (qint64 i = 0; i < count; ++i)
                region += OnTarget(m_deviceToTarget.mapRect(r.Rect(48 + 16 * i).normalized()));
            // Intersecting with no clip in place gives the region itself.
            s.clip = mode == U_RGN_AND && s.clip ? s.clip->intersected(region) : region;
        }
        ApplyClip();
        return true;
    }
    default:
        return true;
    }
}

// Walks the records from the header on; the header's own type is not in kPlayed, so it is stepped
// over by its length. Reaching the end of the data without an end record also counts as success.
int Player::Run(const uchar* data, qint64 size)
{
    qint64 offset = 0;
    while (offset + 8 <= size) {
        const quint32 type = pix::U32(data + offset);
        const qint64 length = pix::U32(data + offset + 4);
        // The least length of 8 guarantees that offset advances and the loop ends. The comparison
        // with the bytes left keeps each record inside the data.
        if (length < 8 || length % 4 != 0 || length > size - offset)
            return IMG_ERROR_FILE_DAMAGED;
        if (type == U_EMR_EOF)
            return IMG_SUCCESS;
        const Record record{data + offset, length};
        if (type <= U_EMR_MAX && kPlayed[type]) {
            // libUEMF knows the least size and every inner count of each kind of record.
            if (!U_emf_record_safe(reinterpret_cast<const char*>(record.p)) || !Spend(kWorkPerRecord) ||
                !Play(type, record) || m_spent)
                return IMG_ERROR_FILE_DAMAGED;
        }
        offset += length;
    }
    return IMG_SUCCESS;
}

// Accepts data only if it starts with a header record carrying the signature and long enough for
// all fields read here. Device sizes of 0 or less are refused, as the scale is computed by
// dividing by them.
int ReadHeader(const uchar* data, qint64 size, Header& header)
{
    if (!data || size < kHeaderMinimum || pix::U32(data) != U_EMR_HEADER || pix::U32(data + 40) != kEmfSignature)
        return IMG_ERROR_FILE_FORMAT;
    const qint64 length = pix::U32(data + 4);
    if (length < kHeaderMinimum || length > size)
        return IMG_ERROR_FILE_FORMAT;
    header.frame = QRect(QPoint(pix::I32(data + 24), pix::I32(data + 28)), QPoint(pix::I32(data + 32), pix::I32(data + 36)));
    header.handles = pix::U16(data + 56);
    header.devicePixels = QSizeF(pix::I32(data + 72), pix::I32(data + 76));
    header.deviceMillimetres = QSizeF(pix::I32(data + 80), pix::I32(data + 84));
    if (header.devicePixels.width() <= 0 || header.devicePixels.height() <= 0 || header.deviceMillimetres.width() <= 0 ||
        header.deviceMillimetres.height() <= 0)
        return IMG_ERROR_FILE_FORMAT;
    return IMG_SUCCESS;
}

// Separates setting up from playing. The player and its painter end with this function, so the
// painter has let go of the target before Rasterise moves and converts the surface.
int Play(const uchar* data, qint64 size, const Header& header, QImage& target, qint64 work)
{
    if (target.isNull() || header.frame.right() <= header.frame.left() || header.frame.bottom() <= header.frame.top())
        return IMG_ERROR_INVALID_PARAMETER;
    Player player(header, target, work);
    return player.Run(data, size);
}

} // namespace

// Takes the bytes by value because it appends to them. out.image is assigned only after playback
// has succeeded, so a refused file leaves out untouched.
int Rasterise(QByteArray bytes, BitmapData& out)
{
    // Measured before the tail is added, so the walk over the records never takes the zeros for
    // data.
    const qint64 size = bytes.size();
    // The record checks may read a field past a short last record; the zeroed tail keeps that
    // inside the buffer.
    bytes.append(QByteArray(16, '\0'));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    Header header;
    if (ReadHeader(data, size, header) != IMG_SUCCESS)
        return IMG_ERROR_FILE_FORMAT;

    // floor(x + 0.5), the program's rounding.
    auto round = [](double x) { return qint64(std::floor(x + 0.5)); };
    const double pxPerMmX = header.devicePixels.width() / header.deviceMillimetres.width();
    const double pxPerMmY = header.devicePixels.height() / header.deviceMillimetres.height();
    const double width = (double(header.frame.right()) - header.frame.left()) / 100.0 * pxPerMmX;
    const double height = (double(header.frame.bottom()) - header.frame.top()) / 100.0 * pxPerMmY;
    // The clamp keeps the conversion to integers in range. A reversed frame gives a size of 0 or
    // less and a huge one at most 1e9, which leaves the decision to the size check.
    const qint64 w = round(std::clamp(width, -1.0, 1e9)), h = round(std::clamp(height, -1.0, 1e9));
    // The painter needs a 32-bit surface; the bitmap keeps 24 bits.
    if (const int rc = CheckImageSize(w, h, 32); rc != IMG_SUCCESS)
        return rc;
    // The surface and its copy are paid for in advance. For 2480 x 3508 pixels, twice the area is
    // 17,399,680, which leaves 16,154,752 of the base. A file of 10,000 bytes adds 40,960,000 to
    // that. A negative rest means that the frame is too large for so small a file.
    const qint64 work = kBaseWork + size * kWorkPerByte - 2 * w * h;
    if (work < 0)
        return IMG_ERROR_FILE_DAMAGED;
    QImage surface(int(w), int(h), QImage::Format_RGB32);
    if (surface.isNull())
        return IMG_ERROR_NO_MEMORY;
    surface.fill(Qt::white);
    if (const int rc = Play(data, size, header, surface, work); rc != IMG_SUCCESS)
        return rc;
    // Converted in place: the surface is not needed beside the bitmap.
    out.image = std::move(surface).convertToFormat(QImage::Format_RGB888);
    if (out.image.isNull())
        return IMG_ERROR_NO_MEMORY;
    out.bitsPerPixel = 24;
    // Pixels a millimetre times 25.4 gives dots an inch: 1920 pixels over 508 mm are 96.
    out.xResolution = int(round(header.devicePixels.width() * 25.4 / header.deviceMillimetres.width()));
    out.yResolution = int(round(header.devicePixels.height() * 25.4 / header.deviceMillimetres.height()));
    return IMG_SUCCESS;
}

} // namespace emf
