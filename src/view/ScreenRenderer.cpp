#include "view/ScreenRenderer.h"

#include <QPainter>

#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "imaging/LBitmapBase.h"
#include "objects/TranspBaseClass.h"
#include "platform/DeviceContext.h"
#include "view/DrawTool.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
// NOT (pattern XOR destination): the margin tint's brush combined as R2_NOTXORPEN would.
constexpr DWORD kPatNotXorDest = 0x00A50065;
constexpr COLORREF kMarginTint = RGB(0xE8, 0xE8, 0xE8);

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
CRect ToCRect(const QRect& r) { return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }

int TruncateTo(int value, int step) { return value / step * step; }

// Copies image pixels into the target by index tables: column x of the destination shows
// source column columns[x - dest.left], row y source row rows[y - dest.top]; -1 is paper.
// Rows that repeat a source row copy the row above.
void SampleRows(QImage& target, const QRect& dest, const QImage& source, const std::vector<int>& columns,
                const std::vector<int>& rows)
{
    const int width = dest.width();
    bool contiguous = columns.front() >= 0;
    for (int i = 1; i < width && contiguous; ++i)
        contiguous = columns[size_t(i)] == columns[size_t(i - 1)] + 1;
    int previous = -2;
    for (int y = dest.top(); y <= dest.bottom(); ++y) {
        const int sy = rows[size_t(y - dest.top())];
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + dest.left();
        if (sy == previous && y > dest.top()) {
            std::memcpy(out, reinterpret_cast<const std::uint32_t*>(target.constScanLine(y - 1)) + dest.left(),
                        size_t(width) * 4);
            continue;
        }
        previous = sy;
        if (sy < 0) {
            std::fill(out, out + width, kWhitePixel);
            continue;
        }
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy));
        if (contiguous) {
            std::memcpy(out, in + columns.front(), size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int sx = columns[size_t(x)];
            out[x] = sx >= 0 ? in[sx] : kWhitePixel;
        }
    }
}

// Draws the image part of view rectangle w through a mapping of view coordinates to image
// coordinates per axis, limited to what the DC's clip lets through.
void PaintImage(CDC& dc, const CRect& w, const QImage& source, const QRegion& clipDevice,
                const std::function<int(int)>& columnOf, const std::function<int(int)>& rowOf)
{
    QImage* target = dc.GetImage();
    if (!target || w.IsRectEmpty())
        return;
    const QRegion area = QRegion(ToQRect(dc.LPtoDP(w))).intersected(clipDevice).intersected(target->rect());
    const CPoint offset = dc.LPtoDP(CPoint()); // device = view + offset
    for (const QRect& d : area) {
        std::vector<int> columns(size_t(d.width()));
        for (int x = 0; x < d.width(); ++x) {
            const int sx = columnOf(d.left() + x - offset.x);
            columns[size_t(x)] = sx >= 0 && sx < source.width() ? sx : -1;
        }
        std::vector<int> rows(size_t(d.height()));
        for (int y = 0; y < d.height(); ++y) {
            const int sy = rowOf(d.top() + y - offset.y);
            rows[size_t(y)] = sy >= 0 && sy < source.height() ? sy : -1;
        }
        SampleRows(*target, d, source, columns, rows);
    }
}

void FillRegion(CDC& dc, const QRegion& viewRegion, COLORREF color)
{
    for (const QRect& r : viewRegion)
        dc.FillSolidRect(ToCRect(r), color);
}

// The erased region in view pixels: erased records united, restored ones taken away, in
// list order; `map` places a record's page rectangle in view pixels.
QRegion ErasedRegion(const std::vector<_ERASERECT>* erased, const std::function<CRect(CRect)>& map)
{
    QRegion region;
    if (!erased)
        return region;
    for (const _ERASERECT& e : *erased) {
        CRect r = map(e.rect);
        r.NormalizeRect();
        if (e.flag == _ERASERECT::Erased)
            region += ToQRect(r);
        else
            region -= ToQRect(r);
    }
    return region;
}

// The restore brush's preview shows the image as it will be after restoring.
void TakeRestorePreview(ScreenPaint& in, QRegion& erased, const std::function<CRect(CRect)>& map)
{
    if (!in.restorePreview || in.restorePreview->IsRectEmpty() || !in.erased || in.erased->empty())
        return;
    if (in.previousRestorePreview)
        *in.previousRestorePreview = *in.restorePreview;
    CRect r = map(*in.restorePreview);
    r.NormalizeRect();
    erased -= ToQRect(r);
    in.restorePreview->SetRectEmpty();
}

// Every distinct view coordinate of the grid lines first..last on one axis. The mapping is
// monotonic, so lines that fall on a coordinate already taken are skipped by a search
// instead of one by one: a step far below a pixel costs no more than one of a pixel.
std::vector<int> GridCoordinates(long long first, long long last, const std::function<int(long long)>& map)
{
    std::vector<int> out;
    long long i = first;
    while (i <= last) {
        const int v = map(i);
        out.push_back(v);
        // The first line after i that lands beyond v.
        long long lo = i;
        long long step = 1;
        long long hi = i + step;
        while (hi <= last && map(hi) <= v) {
            lo = hi;
            step *= 2;
            hi = i + step;
        }
        if (hi > last) {
            if (map(last) <= v)
                break;
            hi = last;
        }
        while (hi - lo > 1) {
            const long long mid = lo + (hi - lo) / 2;
            if (map(mid) <= v)
                lo = mid;
            else
                hi = mid;
        }
        i = hi;
    }
    return out;
}

void DrawGrid(CDC& dc, const CViewGeometry& g, const CRect& o, CSize step)
{
    CRect b = o;
    g.ViewToPage(&b);
    g.PageToUnit(&b);
    const auto mapX = [&](long long i) {
        CPoint p(int(std::clamp<long long>(i * step.cx, INT32_MIN, INT32_MAX)), 0);
        g.UnitToPage(&p);
        g.PageToView(&p);
        return p.x;
    };
    const auto mapY = [&](long long j) {
        CPoint p(0, int(std::clamp<long long>(j * step.cy, INT32_MIN, INT32_MAX)));
        g.UnitToPage(&p);
        g.PageToView(&p);
        return p.y;
    };
    std::vector<int> xs = GridCoordinates(b.left / step.cx, b.right / step.cx, mapX);
    // Both ends are included, so a line may fall just beyond the repaint area.
    std::erase_if(xs, [&](int x) { return x < o.left || x >= o.right; });
    const std::vector<int> ys = GridCoordinates(b.top / step.cy, b.bottom / step.cy, mapY);
    // Neighbouring dots of a row are filled as one run.
    for (int y : ys) {
        if (y < o.top || y >= o.bottom)
            continue;
        size_t k = 0;
        while (k < xs.size()) {
            size_t end = k + 1;
            while (end < xs.size() && xs[end] == xs[end - 1] + 1)
                ++end;
            dc.FillSolidRect(CRect(xs[k], y, xs[end - 1] + 1, y + 1), RGB(0, 0, 0));
            k = end;
        }
    }
}

QRegion ToDevice(const CDC& dc, const CRect& logical) { return QRegion(ToQRect(dc.LPtoDP(logical))); }

} // namespace

const QImage& CScreenImageCache::Get(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (m_copy.isNull() || m_key != image.cacheKey()) {
        if (image.hasAlphaChannel()) {
            // A translucent page lies on the white sheet; dropping alpha would show whatever
            // colour the file left under its clear pixels.
            m_copy = QImage(image.size(), QImage::Format_RGB32);
            m_copy.fill(Qt::white);
            QPainter painter(&m_copy);
            painter.drawImage(0, 0, image);
        } else {
            m_copy = image.convertToFormat(QImage::Format_RGB32);
        }
        m_key = image.cacheKey();
    }
    return m_copy;
}

CRect ScreenRepaintArea(const CViewGeometry& g, const CRect& paint)
{
    CRect o = paint;
    o.NormalizeRect();
    g.ClientToView(&o);
    const int s = g.scale;
    if (s > 0) {
        o = CRect(TruncateTo(o.left, s), TruncateTo(o.top, s), TruncateTo(o.right, s), TruncateTo(o.bottom, s));
        if (s > 1) {
            o.right += s;
            o.bottom += s;
        }
    }
    o.IntersectRect(o, g.SheetViewRect());
    return o;
}

void DrawScreen(CDC& dc, const CRect& paint, ScreenPaint& in)
{
    DEF_TRY
    const CViewGeometry& g = *in.geometry;
    const int s = g.scale;
    const int saved = dc.SaveDC();
    const CRect sheet = g.SheetViewRect();

    CRect p = paint;
    p.NormalizeRect();
    CRect pView = p;
    g.ClientToView(&pView);
    const QRegion clip = ToDevice(dc, pView);
    CRgn clipRgn;
    clipRgn.SetRegion(clip);
    dc.SelectClipRgn(&clipRgn);

    const CRect o = ScreenRepaintArea(g, p);

    CRect w;
    if (in.bitmap && in.bitmap->IsAllocated() && !o.IsRectEmpty()) {
        CScreenImageCache once;
        const QImage& pixels = (in.imageCache ? *in.imageCache : once).Get(in.bitmap->Image());
        CPoint pos = in.imagePos;
        g.UnitToPage(&pos);
        QRegion erased;
        if (in.formView) {
            const auto pageToView = [&](CRect r) {
                g.PageToView(&r);
                return r;
            };
            erased = ErasedRegion(in.erased, pageToView);
            TakeRestorePreview(in, erased, pageToView);
            w = CRect(pos, CSize(pixels.width(), pixels.height()));
            g.PageToView(&w);
            w.IntersectRect(w, o);
            PaintImage(
                dc, w, pixels, clip,
                [&](int vx) {
                    CPoint q(vx, 0);
                    g.ViewToPage(&q);
                    return q.x - pos.x;
                },
                [&](int vy) {
                    CPoint q(0, vy);
                    g.ViewToPage(&q);
                    return q.y - pos.y;
                });
        } else {
            const int imageDpiX = std::max(1, in.imageResolution.x);
            const int imageDpiY = std::max(1, in.imageResolution.y);
            const double rx = double(g.screenResolution.x) / imageDpiX;
            const double ry = double(g.screenResolution.y) / imageDpiY;
            CRect full(pos, CSize(Round(pixels.width() * rx), Round(pixels.height() * ry)));
            g.PageToView(&full);
            CPoint posv = pos;
            g.PageToView(&posv);
            w.IntersectRect(full, o);
            // View pixel -> page (screen) pixel -> image pixel, one rule for rows and columns:
            // page ÷ (screen dpi ÷ image dpi), truncated, in integers so that whole multiples
            // land exactly.
            const auto imageOf = [s](int viewOffset, int imageDpi, int screenDpi) {
                const long long page = s > 0 ? viewOffset / s : viewOffset * (s < -1 ? -s : 1);
                return screenDpi > 0 ? int(page * imageDpi / screenDpi) : -1;
            };
            PaintImage(
                dc, w, pixels, clip, [&](int vx) { return imageOf(vx - posv.x, imageDpiX, g.screenResolution.x); },
                [&](int vy) { return imageOf(vy - posv.y, imageDpiY, g.screenResolution.y); });
            erased = ErasedRegion(in.erased, [&](CRect r) {
                g.PageToView(&r);
                return CRect(Round(r.left * rx), Round(r.top * ry), Round(r.right * rx), Round(r.bottom * ry));
            });
            TakeRestorePreview(in, erased, [&](CRect r) {
                g.PageToView(&r);
                return r;
            });
        }
        FillRegion(dc, erased.intersected(ToQRect(o)), RGB(255, 255, 255));
    }

    // Paper where the sheet has no image.
    FillRegion(dc, QRegion(ToQRect(o)) - QRegion(ToQRect(w)), RGB(255, 255, 255));

    // A step of 0 or less has no grid to draw.
    if (in.snapToGrid && in.gridStep.cx > 0 && in.gridStep.cy > 0 && !o.IsRectEmpty())
        DrawGrid(dc, g, o, in.gridStep);

    CRgn sheetRgn;
    sheetRgn.SetRegion(clip.intersected(ToDevice(dc, sheet)));
    dc.SelectClipRgn(&sheetRgn);

    // The object added last lies at the bottom; the list's head is painted last, on top.
    if (in.objects) {
        for (qsizetype i = in.objects->size() - 1; i >= 0; --i) {
            CTranspBaseClass* object = in.objects->at(i);
            CRect r;
            object->GetRepaintRect(&r);
            r.NormalizeRect();
            if (CRect().IntersectRect(r, p))
                object->DrawScreen(&dc, false, nullptr);
        }
    }

    for (auto it = in.markers.crbegin(); it != in.markers.crend(); ++it) {
        CPoint m = *it;
        g.PageToView(&m);
        if (s > 1)
            m.Offset(s / 2, s / 2);
        CRect box;
        CRefPointTool::GetBoundRect(&box, &m);
        if (CRect().IntersectRect(box, w))
            CRefPointTool::Draw(&dc, &m);
    }

    if (!in.cropRect.IsRectEmpty()) {
        CRect crop = in.cropRect;
        g.PageToView(&crop);
        CCropTool::Draw(&dc, crop);
    }

    CRect printable = g.PrintablePageRect();
    g.PageToView(&printable);
    printable.NormalizeRect();
    const QRegion margin = QRegion(ToQRect(sheet)) - QRegion(ToQRect(printable));
    if (!margin.isEmpty()) {
        dc.SelectObject(CBrush(kMarginTint));
        for (const QRect& r : margin)
            dc.PatBlt(r.left(), r.top(), r.width(), r.height(), kPatNotXorDest);
    }

    dc.SelectClipRgn(nullptr);
    dc.RestoreDC(saved);
    DEF_CATCH("CKestraneView::DrawScreen")
}
