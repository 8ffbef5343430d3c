/*
 * Records drawing calls as enhanced metafile records and writes them out behind a header fitted to
 * what was drawn. Each drawing call first appends the state records that changed, then widens the
 * drawn area, then appends its own record, because a player applies records in file order. Drawing
 * coordinates stay in the device's pixels, and a world transform recorded at the start scales them
 * to the reference device. A record that cannot be built only raises a flag, which Save turns into
 * an error code before it touches the path. WriteBitmap takes the same route to store a whole page
 * as one bitmap record.
 */
#include "imaging/EmfWriter.h"

#include "imaging/BitmapData.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"

#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <uemf.h>

namespace emf {

namespace {

// Also replaces a resolution of zero or less, which would otherwise end up as a divisor; the scale
// is then 1.
constexpr int kReferenceDpi = 96;
// The handles of the objects the drawing selects; the table the header declares holds them.
enum : uint32_t { kPenHandle = 1, kBrushHandle = 2, kFontHandle = 3, kHandles = 4 };

// The libUEMF builders return memory from malloc, so it has to go back through free, not delete.
struct FreeRecord {
    void operator()(void* record) const { std::free(record); }
};
using Record = std::unique_ptr<char, FreeRecord>;

U_RECTL Rectl(const CRect& r) { return rectl_set(point32_set(r.left, r.top), point32_set(r.right, r.bottom)); }

U_COLORREF Colour(COLORREF c) { return colorref3_set(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Needs at least one point, since front() is read unchecked. Right and bottom lie one past the
// last point: the single point (5, 7) gives 5, 7, 6, 8, which is not empty and so still counts in
// Drawn.
CRect Bounds(const std::vector<CPoint>& points)
{
    CRect r(points.front().x, points.front().y, points.front().x, points.front().y);
    for (const CPoint& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    return r;
}

// The picture at its own depth where the bitmap records can hold it: a black-and-white or grey
// scan stays one bit or one byte a pixel instead of growing to three bytes.
BitmapData KeptDepth(const QImage& source)
{
    BitmapData bitmap;
    // Only Format_Mono with both table entries present stays at one bit; other one-bit forms fall
    // through to 24 bits.
    if (source.format() == QImage::Format_Mono && source.colorCount() == 2) {
        bitmap.image = source;
        bitmap.bitsPerPixel = 1;
    } else if (source.format() == QImage::Format_Grayscale8) {
        // The table maps each index to the grey of the same level, so the pixel bytes can be
        // copied without conversion.
        QImage indexed(source.size(), QImage::Format_Indexed8);
        QList<QRgb> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = qRgb(i, i, i);
        indexed.setColorTable(grey);
        // Copied row by row, because scan lines may carry padding after the width bytes that hold
        // pixels.
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(indexed.scanLine(y), source.constScanLine(y), size_t(source.width()));
        bitmap.image = indexed;
        bitmap.bitsPerPixel = 8;
    } else {
        bitmap.image = source.convertToFormat(QImage::Format_RGB888);
        bitmap.bitsPerPixel = 24;
    }
    return bitmap;
}

} // namespace

// The backend behind CMetafileDC. It remembers the state already written, so that a run of shapes
// with one pen and brush creates those objects once.
class MetafileRecorder final : public DcBackend {
public:
    explicit MetafileRecorder(const DcDeviceInfo& device) : m_device(device)
    {
        // The scale is the reference resolution over the device's: at 300 dpi it is 0.32, so 300
        // device pixels become 96.
        m_dpiX = device.dpiX > 0 ? device.dpiX : kReferenceDpi;
        m_dpiY = device.dpiY > 0 ? device.dpiY : kReferenceDpi;
        // The device's pixels onto the reference device's.
        Add(U_EMRSETWORLDTRANSFORM_set(xform_set(U_FLOAT(double(kReferenceDpi) / m_dpiX), 0, 0,
                                                 U_FLOAT(double(kReferenceDpi) / m_dpiY), 0, 0)));
        Add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    }

    DcDeviceInfo DeviceInfo() const override { return m_device; }

    void Rectangle(const DcState& s, const CRect& r) override
    {
        Figure(s, r);
        Add(U_EMRRECTANGLE_set(Rectl(r)));
    }
    void Ellipse(const DcState& s, const CRect& r) override
    {
        Figure(s, r);
        Add(U_EMRELLIPSE_set(Rectl(r)));
    }
    void Polygon(const DcState& s, const std::vector<CPoint>& points) override { Poly(s, points, true); }
    void Polyline(const DcState& s, const std::vector<CPoint>& points) override { Poly(s, points, false); }

    void PatBlt(const DcState& s, const CRect& r, DWORD rop) override
    {
        // The fill uses the brush but no pen, and the record carries no source bitmap, hence the
        // null pointers and zero sizes.
        Sync(s, false, true);
        Drawn(r);
        Add(U_EMRBITBLT_set(Rectl(r), point32_set(r.left, r.top), point32_set(r.Width(), r.Height()),
                            point32_set(0, 0), xform_set(1, 0, 0, 1, 0, 0), colorref3_set(0, 0, 0),
                            U_DIB_RGB_COLORS, rop, nullptr, 0, nullptr));
    }

    void StretchBlt(const DcState& s, const CRect& dest, const QImage& source, const CRect& sourceRect,
                    DWORD rop) override
    {
        Sync(s, false, false);
        QByteArray dib = codec::EncodeDib(KeptDepth(source));
        // The record takes the header with its colour table and the bits apart; a page's bits
        // are not copied for it.
        const quint32 bitCount = dib.size() >= 40 ? qFromLittleEndian<quint16>(dib.constData() + 14) : 0;
        const quint32 used = dib.size() >= 40 ? qFromLittleEndian<quint32>(dib.constData() + 32) : 0;
        // A stored colour count of zero means the full table for the depth: 2 entries at 1 bit,
        // 256 at 8 bits, none at 24. With a 40-byte header the bits then start at byte 48, 1064 or
        // 40.
        const quint32 colours = used != 0 ? used : bitCount <= 8 ? 1u << bitCount : 0u;
        const quint64 headerSize = quint64(dib.size() >= 40 ? qFromLittleEndian<quint32>(dib.constData()) : 0) +
                                   4ull * colours;
        // Also catches an empty or short result: its depth reads as 0, which gives one colour and
        // a size of 4, below 40.
        if (headerSize < 40 || headerSize > quint64(dib.size())) {
            m_failed = true;
            return;
        }
        char* info = dib.data();
        char* bits = info + headerSize;
        const uint32_t bitsSize = uint32_t(dib.size() - qsizetype(headerSize));
        // The bits are stored bottom-up: the source's rows are counted from its bottom.
        const int srcBottom = source.height() - std::max(sourceRect.top, sourceRect.bottom);
        // The bounds need ordered edges, but the record below keeps the signed width and height of
        // dest, so a mirrored copy keeps its direction.
        CRect normal = dest;
        normal.NormalizeRect();
        Drawn(normal);
        // For a source 100 rows high, a rectangle from row 10 to row 30 starts at row 70 counted
        // from the bottom.
        Add(U_EMRSTRETCHDIBITS_set(Rectl(normal), point32_set(dest.left, dest.top),
                                   point32_set(dest.Width(), dest.Height()),
                                   point32_set(std::min(sourceRect.left, sourceRect.right), srcBottom),
                                   point32_set(sourceRect.Width(), sourceRect.Height()), U_DIB_RGB_COLORS, rop,
                                   reinterpret_cast<PU_BITMAPINFO>(info), bitsSize, bits));
    }

    void TextOut(const DcState& s, CPoint at, const CString& text) override
    {
        Sync(s, false, false);
        const LOGFONT& logFont = s.font.LogFont();
        // The font is handled here and not in Sync because only text draws with it.
        if (!m_font || !(*m_font == s.font)) {
            // Cut to leave room for a terminator, then padded with zeros, because the face is
            // passed as a full array of U_LF_FACESIZE units.
            std::u16string face = QString::fromUtf8(logFont.FaceName()).left(U_LF_FACESIZE - 1).toStdU16String();
            face.resize(U_LF_FACESIZE, u'\0');
            const U_LOGFONT lf =
                logfont_set(logFont.lfHeight, logFont.lfWidth, logFont.lfEscapement, logFont.lfOrientation,
                            logFont.lfWeight, logFont.lfItalic, logFont.lfUnderline, logFont.lfStrikeOut,
                            logFont.lfCharSet, logFont.lfOutPrecision, logFont.lfClipPrecision, logFont.lfQuality,
                            logFont.lfPitchAndFamily, reinterpret_cast<uint16_t*>(face.data()));
            Replace(kFontHandle, U_EMREXTCREATEFONTINDIRECTW_set(kFontHandle, reinterpret_cast<const char*>(&lf), nullptr));
            m_font = s.font;
        }
        // Each character's advance as the device lays it out, so readers space it the same.
        const TextRun run = LayOutText(logFont, text.constData(), text.size());
        std::u16string units;
        std::vector<uint32_t> dx;
        for (size_t i = 0; i < run.chars.size(); ++i) {
            // The advance is the distance to the next start, and for the last character to the end
            // of the run. Starts 0, 7 and 12 with an extent of 20 give 7, 5 and 8.
            const int next = i + 1 < run.chars.size() ? run.starts[i + 1] : run.extent.cx;
            const std::u16string piece = QString::fromUcs4(&run.chars[i], 1).toStdU16String();
            // A character outside the basic plane takes two UTF-16 units. The array needs one
            // entry a unit, so the first takes the whole advance and the second 0, which keeps the
            // sum equal to the run's width.
            for (size_t k = 0; k < piece.size(); ++k) {
                units.push_back(piece[k]);
                dx.push_back(k == 0 ? uint32_t(std::max(0, next - run.starts[i])) : 0u);
            }
        }
        if (units.empty())
            return;
        const CRect box(at.x, at.y, at.x + run.extent.cx, at.y + run.extent.cy);
        Drawn(box);
        // The 2 is the size of a character in bytes. The rectangle stays empty because no clipping
        // or opaque option is set.
        Record text16(emrtext_set(point32_set(at.x, at.y), uint32_t(units.size()), 2, units.data(), U_ETO_NONE,
                                  Rectl(CRect()), dx.data()));
        if (!text16) {
            m_failed = true;
            return;
        }
        Add(U_EMREXTTEXTOUTW_set(Rectl(box), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(text16.get())));
    }

    // Assembles the file from copies and leaves the recorded state alone, so drawing may go on
    // afterwards and be saved again.
    int Save(const QString& path)
    {
        if (m_failed)
            return IMG_ERROR_NO_MEMORY;
        // The frame is what was drawn, within the device, in hundredths of a millimetre.
        CRect drawn = m_drawn.value_or(CRect(0, 0, m_device.width, m_device.height));
        drawn.left = std::max(drawn.left, 0);
        drawn.top = std::max(drawn.top, 0);
        drawn.right = std::min(drawn.right, std::max(m_device.width, 1));
        drawn.bottom = std::min(drawn.bottom, std::max(m_device.height, 1));
        // Nothing visible is left when all drawing fell outside the device; one pixel keeps the
        // frame from being empty or inverted.
        if (drawn.right <= drawn.left || drawn.bottom <= drawn.top)
            drawn = CRect(0, 0, 1, 1);
        // At 300 dpi a right edge of 2550 becomes 816 reference pixels and 21590 hundredths of a
        // millimetre.
        const auto ref = [](int v, int dpi) { return int(std::lround(double(v) * kReferenceDpi / dpi)); };
        const auto hmm = [](int v, int dpi) { return int(std::lround(double(v) * 2540.0 / dpi)); };
        // The header's rectangles include their right and bottom edges while CRect excludes them,
        // hence the 1 taken off: 816 is stored as 815.
        const U_RECTL bounds = rectl_set(point32_set(ref(drawn.left, m_dpiX), ref(drawn.top, m_dpiY)),
                                         point32_set(ref(drawn.right, m_dpiX) - 1, ref(drawn.bottom, m_dpiY) - 1));
        const U_RECTL frame = rectl_set(point32_set(hmm(drawn.left, m_dpiX), hmm(drawn.top, m_dpiY)),
                                        point32_set(hmm(drawn.right, m_dpiX) - 1, hmm(drawn.bottom, m_dpiY) - 1));
        // A reference device of 96 dots per inch: 960 pixels to 254 millimetres.
        Record header(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(960, 960),
                                      sizel_set(int(std::lround(960 * 25.4 / kReferenceDpi)),
                                                int(std::lround(960 * 25.4 / kReferenceDpi))),
                                      0));
        if (!header)
            return IMG_ERROR_NO_MEMORY;
        // A record starts with its type and, at byte 4, its length in bytes, which tells how much
        // of the builder's buffer to copy.
        QByteArray out(header.get(), qsizetype(qFromLittleEndian<quint32>(header.get() + 4)));
        out += m_records;
        // The closing record: type, length, no palette entries, their offset, and the length once
        // more as its last field.
        QByteArray end(20, '\0');
        qToLittleEndian<quint32>(U_EMR_EOF, end.data());
        qToLittleEndian<quint32>(20, end.data() + 4);
        qToLittleEndian<quint32>(16, end.data() + 12);
        qToLittleEndian<quint32>(20, end.data() + 16);
        out += end;
        // These header fields are known only once everything is joined: total bytes, the record
        // count with header and closing record added, and the handle count, which includes the
        // reserved slot 0.
        qToLittleEndian<quint32>(quint32(out.size()), out.data() + 48);
        qToLittleEndian<quint32>(quint32(m_count + 2), out.data() + 52);
        qToLittleEndian<quint16>(kHandles, out.data() + 56);

        // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
        // as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
            return IMG_ERROR_FILE_WRITE;
        return IMG_SUCCESS;
    }

private:
    // Takes ownership of a builder's result, null included, and frees it once its bytes are
    // appended.
    void Add(char* made)
    {
        Record record(made);
        if (!record) {
            m_failed = true;
            return;
        }
        m_records.append(record.get(), qsizetype(qFromLittleEndian<quint32>(record.get() + 4)));
        ++m_count;
    }

    // A new object in the handle's place: the old one is put aside and deleted first.
    void Replace(uint32_t handle, char* create)
    {
        // A stock object is selected first so that the handle is no longer in use when it is
        // deleted. The caller has already built the new record, but it is appended only after the
        // deletion, when the handle is free again.
        if (m_created[handle]) {
            Add(U_EMRSELECTOBJECT_set(handle == kPenHandle     ? U_BLACK_PEN
                                      : handle == kBrushHandle ? U_WHITE_BRUSH
                                                               : U_DEVICE_DEFAULT_FONT));
            Add(U_EMRDELETEOBJECT_set(handle));
        }
        Add(create);
        Add(U_EMRSELECTOBJECT_set(handle));
        m_created[handle] = true;
    }

    void Figure(const DcState& s, const CRect& r)
    {
        Sync(s, true, true);
        // Room for the outline, which straddles the edge: a width of 5 adds 3 pixels a side, a
        // width of 1 adds 1, a null pen none.
        const int half = s.pen.IsNull() ? 0 : s.pen.width / 2 + 1;
        Drawn(CRect(r.left - half, r.top - half, r.right + half, r.bottom + half));
    }

    void Poly(const DcState& s, const std::vector<CPoint>& points, bool closed)
    {
        if (points.empty())
            return;
        // An open line has no interior, so the brush is synced only for a closed shape.
        Sync(s, true, closed);
        const CRect b = Bounds(points);
        const int half = s.pen.IsNull() ? 0 : s.pen.width / 2 + 1;
        Drawn(CRect(b.left - half, b.top - half, b.right + half, b.bottom + half));
        std::vector<U_POINTL> pts;
        pts.reserve(points.size());
        for (const CPoint& p : points)
            pts.push_back(point32_set(p.x, p.y));
        Add(closed ? U_EMRPOLYGON_set(Rectl(b), uint32_t(pts.size()), pts.data())
                   : U_EMRPOLYLINE_set(Rectl(b), uint32_t(pts.size()), pts.data()));
    }

    // The state records that differ from what the file holds so far; the pen and brush only
    // for what draws with them.
    void Sync(const DcState& s, bool pen, bool brush)
    {
        if (pen && (!m_pen || !(*m_pen == s.pen))) {
            const uint32_t style = s.pen.style == PS_NULL ? U_PS_NULL : uint32_t(s.pen.style);
            Replace(kPenHandle,
                    U_EMRCREATEPEN_set(kPenHandle, logpen_set(style, point_set(s.pen.width, 0), Colour(s.pen.color))));
            m_pen = s.pen;
        }
        if (brush && (!m_brush || !(*m_brush == s.brush))) {
            Replace(kBrushHandle,
                    U_EMRCREATEBRUSHINDIRECT_set(kBrushHandle, logbrush_set(s.brush.style == BS_NULL ? U_BS_NULL
                                                                                                     : U_BS_SOLID,
                                                                            Colour(s.brush.color), 0)));
            m_brush = s.brush;
        }
        // From here on the values are compared for each drawing call, whatever it draws with.
        if (m_rop2 != s.rop2) {
            Add(U_EMRSETROP2_set(uint32_t(s.rop2)));
            m_rop2 = s.rop2;
        }
        if (m_bkMode != s.bkMode) {
            Add(U_EMRSETBKMODE_set(s.bkMode == TRANSPARENT ? U_TRANSPARENT : U_OPAQUE));
            m_bkMode = s.bkMode;
        }
        if (m_bkColor != s.bkColor) {
            Add(U_EMRSETBKCOLOR_set(Colour(s.bkColor)));
            m_bkColor = s.bkColor;
        }
        if (m_textColor != s.textColor) {
            Add(U_EMRSETTEXTCOLOR_set(Colour(s.textColor)));
            m_textColor = s.textColor;
        }
        if (m_clip != s.clip) {
            Clip(s.clip);
            m_clip = s.clip;
        }
    }

    // The clip region goes in the reference device's pixels; none selects the whole device.
    void Clip(const std::optional<QRegion>& clip)
    {
        if (!clip) {
            // No region data with RGN_COPY: libUEMF's builder makes no such record.
            QByteArray reset(16, '\0');
            // Bytes 8 to 11 stay zero: they give the size of the region data, and there is none.
            qToLittleEndian<quint32>(U_EMR_EXTSELECTCLIPRGN, reset.data());
            qToLittleEndian<quint32>(16, reset.data() + 4);
            qToLittleEndian<quint32>(U_RGN_COPY, reset.data() + 12);
            // This bypasses Add, so the record has to be counted here or the header's total would
            // be short.
            m_records += reset;
            ++m_count;
            return;
        }
        std::vector<U_RECTL> rects;
        const auto ref = [](int v, int dpi) { return int(std::lround(double(v) * kReferenceDpi / dpi)); };
        // The world transform does not apply to region data, so it is scaled here. QRect's right()
        // and bottom() are the last pixels inside, hence the 1 added: at 300 dpi a rectangle 300
        // wide from 0 ends at 96.
        for (const QRect& r : *clip)
            rects.push_back(rectl_set(point32_set(ref(r.left(), m_dpiX), ref(r.top(), m_dpiY)),
                                      point32_set(ref(r.right() + 1, m_dpiX), ref(r.bottom() + 1, m_dpiY))));
        const QRect all = clip->boundingRect();
        const U_RECTL bound = rectl_set(point32_set(ref(all.left(), m_dpiX), ref(all.top(), m_dpiY)),
                                        point32_set(ref(all.right() + 1, m_dpiX), ref(all.bottom() + 1, m_dpiY)));
        // A clip that holds an empty region comes through here with no rectangles; it is not the
        // same as no clip, which is reset above.
        std::unique_ptr<U_RGNDATA, FreeRecord> data(
            rgndata_set(rgndataheader_set(uint32_t(rects.size()), bound), rects.empty() ? nullptr : rects.data()));
        if (!data) {
            m_failed = true;
            return;
        }
        Add(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, data.get()));
    }

    // Collects the union of the drawn areas in device pixels; Save limits it to the device and
    // converts it. Empty rectangles are left out, so they cannot count as drawing.
    void Drawn(const CRect& r)
    {
        if (r.IsRectEmpty())
            return;
        if (!m_drawn)
            m_drawn = r;
        else
            m_drawn->UnionRect(*m_drawn, r);
    }

    DcDeviceInfo m_device;
    int m_dpiX = kReferenceDpi;
    int m_dpiY = kReferenceDpi;
    QByteArray m_records;
    // Records in m_records only; Save adds the header and the closing record.
    int m_count = 0;
    bool m_failed = false;
    // Indexed by handle, to tell whether Replace has an old object to delete.
    bool m_created[kHandles] = {};
    // Without a value nothing has been drawn, and Save then takes the whole device as the frame.
    std::optional<CRect> m_drawn;
    // What the records so far have selected and set; none before the first.
    std::optional<CPen> m_pen;
    std::optional<CBrush> m_brush;
    std::optional<CFont> m_font;
    // These start at the defaults of a fresh device context, which is what a player begins with,
    // so a page that never changes them needs no records for them.
    int m_rop2 = R2_COPYPEN;
    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    std::optional<QRegion> m_clip;
};

CMetafileDC::CMetafileDC(const DcDeviceInfo& device) : CDC(std::make_unique<MetafileRecorder>(device))
{
    // The base class owns the recorder. The cast holds because the constructor has just handed
    // over that very type, and the pointer is kept to reach Save.
    m_recorder = static_cast<MetafileRecorder*>(&Backend());
}

CMetafileDC::~CMetafileDC() = default;

int CMetafileDC::Save(const QString& path) { return m_recorder->Save(path); }

// Stores the page pixel for pixel and leaves scaling to the world transform: 2550 by 3300 pixels
// at 300 dpi keep all their pixels in a frame of about 216 by 279 mm.
int WriteBitmap(const QString& path, const LBitmapBase& page)
{
    if (!page.IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    DcDeviceInfo device;
    device.dpiX = page.GetXResolution() > 0 ? page.GetXResolution() : kReferenceDpi;
    device.dpiY = page.GetYResolution() > 0 ? page.GetYResolution() : kReferenceDpi;
    device.width = device.physicalWidth = page.GetWidth();
    device.height = device.physicalHeight = page.GetHeight();
    CMetafileDC dc(device);
    const QImage image = page.ToImage();
    dc.StretchBlt(0, 0, image.width(), image.height(), image, 0, 0, image.width(), image.height(), SRCCOPY);
    return dc.Save(path);
}

} // namespace emf
