// Rasterising enhanced metafiles: the size and resolution rule, the records of a page (shapes,
// text, bitmaps, transforms) and damaged files. Metafiles are made with libUEMF's builders.
#include "HostileImages.h"
#include "ImagingTestUtil.h"
#include "imaging/LMyBitmap.h"

#include <gtest/gtest.h>
#include <uemf.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Collects records into a metafile: header first, end record last.
class EmfWriter {
public:
    // frame in hundredths of a millimetre; a 100 dpi reference device by default.
    explicit EmfWriter(QRect frame, QSize devicePixels = {1000, 1000}, QSize deviceMillimetres = {254, 254})
    {
        // The same rectangle serves as bounds and frame. Callers build it with the two-point QRect
        // constructor, whose right() and bottom() return the second point as given; the width and
        // height form would come out one less.
        const U_RECTL f = rectl_set(point32_set(frame.left(), frame.top()), point32_set(frame.right(), frame.bottom()));
        Add(U_EMRHEADER_set(f, f, nullptr, 0, nullptr, sizel_set(devicePixels.width(), devicePixels.height()),
                            sizel_set(deviceMillimetres.width(), deviceMillimetres.height()), 0));
        // Overwrites the low byte of the header's little-endian handle count. Handles used in a
        // page must stay below 16; the tests use 1 to 3.
        m_bytes[56] = 16;  // handle table size
    }
    // Takes the heap block a libUEMF builder returns and passes it on to AppendRecord; neither
    // this method nor its callers touch it afterwards.
    EmfWriter& Add(char* record)
    {
        hostile::AppendRecord(m_bytes, record);
        return *this;
    }
    // Appends the bytes unchecked, which is how records with wrong sizes or counts get into a
    // file.
    EmfWriter& Raw(QByteArray record)
    {
        m_bytes += record;
        return *this;
    }
    // The end record joins only the bytes written out, not m_bytes, so the writer can still take
    // records after a save.
    QString Save(const QString& name)
    {
        // An end record without palette entries: type, size 20, no entries, their offset 16, and
        // the size again in the last four bytes.
        QByteArray end(20, '\0');
        end[0] = U_EMR_EOF;
        end[4] = 20;
        end[12] = 16;
        end[16] = 20;
        return testenv::WriteFile(name, m_bytes + end);
    }
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Lays out type, size and then the fields as 32-bit values. The size is right for the fields
// given, 8 + 4 * 3 = 20 for three of them, so a test wanting a wrong one overwrites bytes 4 to 7
// afterwards.
QByteArray Record(quint32 type, const std::vector<qint32>& fields)
{
    QByteArray r(8 + 4 * qsizetype(fields.size()), '\0');
    const quint32 head[2] = {type, quint32(r.size())};
    std::memcpy(r.data(), head, 8);
    std::memcpy(r.data() + 8, fields.data(), 4 * fields.size());
    return r;
}

U_RECTL Rect(int l, int t, int r, int b) { return rectl_set(point32_set(l, t), point32_set(r, b)); }

// A 100 x 100 pixel page at 100 dpi: 25.4 mm square.
EmfWriter Page() { return EmfWriter(QRect(QPoint(0, 0), QPoint(2540, 2540))); }

// Selects a solid brush of that colour and no pen, as the following fills want.
void SolidBrush(EmfWriter& emf, int handle, U_COLORREF colour)
{
    emf.Add(U_EMRCREATEBRUSHINDIRECT_set(handle, logbrush_set(U_BS_SOLID, colour, 0)));
    emf.Add(U_EMRSELECTOBJECT_set(handle));
    // Without the null pen an outline in the current pen would be drawn around each fill. Lines
    // drawn later need a pen of their own selected first.
    emf.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
}

// Every call writes the same file name and loads it at once. A failed load is reported with
// EXPECT, since ASSERT cannot be used in a function that returns a value, and the caller's pixel
// checks still run.
LMyBitmap Play(EmfWriter& emf)
{
    LMyBitmap bitmap;
    EXPECT_EQ(bitmap.LoadEMF(emf.Save(QStringLiteral("page.emf"))), IMG_SUCCESS);
    return bitmap;
}

// Drops the alpha byte, so results compare with plain RRGGBB values.
QRgb At(const LBitmapBase& b, int x, int y) { return b.Image().pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kWhite = 0xFFFFFF, kBlack = 0;

TEST(LoadEmf, SizeFollowsTheFrameAtTheReferenceDevice)
{
    // 960 pixels over 254 mm is 96 dpi; an A4 frame gives 794 x 1123 pixels.
    EmfWriter emf(QRect(QPoint(0, 0), QPoint(21000, 29700)), {960, 960}, {254, 254});
    LMyBitmap bitmap = Play(emf);
    // 210 mm / 25.4 * 96 is 793.7 and 297 mm gives 1122.5, so the size is rounded; cutting off the
    // fraction would give 793 x 1122.
    EXPECT_EQ(bitmap.GetWidth(), 794);
    EXPECT_EQ(bitmap.GetHeight(), 1123);
    EXPECT_EQ(bitmap.GetXResolution(), 96);
    EXPECT_EQ(bitmap.GetYResolution(), 96);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 24);
    // The file holds only a header and an end record, so this is the colour of paper nobody drew
    // on.
    EXPECT_EQ(At(bitmap, 400, 600), kWhite);

    // Different pixel sizes across and down give different resolutions.
    EmfWriter wide(QRect(QPoint(0, 0), QPoint(2540, 2540)), {600, 300}, {254, 254});
    LMyBitmap other = Play(wide);
    // 600 pixels over 254 mm is 60 dpi and 300 is 30. The frame is one inch square, so each side
    // in pixels equals its resolution, and swapped axes would show.
    EXPECT_EQ(other.GetXResolution(), 60);
    EXPECT_EQ(other.GetYResolution(), 30);
    EXPECT_EQ(other.GetWidth(), 60);
    EXPECT_EQ(other.GetHeight(), 30);
}

// All shapes share one page but lie apart, so each probe below depends on one record. No mapping
// mode is set, so a logical unit is one pixel.
TEST(LoadEmf, DrawsShapes)
{
    EmfWriter emf = Page();
    SolidBrush(emf, 1, colorref3_set(0, 0, 0));
    emf.Add(U_EMRRECTANGLE_set(Rect(10, 10, 30, 20)));
    SolidBrush(emf, 2, colorref3_set(255, 0, 0));
    emf.Add(U_EMRELLIPSE_set(Rect(40, 40, 80, 60)));
    // The x of the point is the pen width. Three pixels centred on row 90 also cover row 91, which
    // is probed below.
    emf.Add(U_EMRCREATEPEN_set(3, logpen_set(U_PS_SOLID | U_PS_GEOMETRIC, point32_set(3, 0), colorref3_set(0, 0, 255))));
    // Replaces the null pen that SolidBrush selected; the polyline and the line after it would
    // otherwise leave nothing.
    emf.Add(U_EMRSELECTOBJECT_set(3));
    const U_POINT16 line[] = {point16_set(0, 90), point16_set(99, 90)};
    emf.Add(U_EMRPOLYLINE16_set(Rect(0, 90, 99, 90), 2, line));
    // LineTo starts at the current position, so this record has to come directly before it.
    emf.Add(U_EMRMOVETOEX_set(point32_set(90, 0)));
    emf.Add(U_EMRLINETO_set(point32_set(90, 30)));
    emf.Add(U_EMRSETPIXELV_set(point32_set(5, 70), colorref3_set(0, 255, 0)));
    const LMyBitmap page = Play(emf);

    EXPECT_EQ(At(page, 15, 15), kBlack);
    EXPECT_EQ(At(page, 10, 10), kBlack);
    EXPECT_EQ(At(page, 31, 15), kWhite) << "the right edge is outside the rectangle";
    EXPECT_EQ(At(page, 5, 5), kWhite);
    EXPECT_EQ(At(page, 60, 50), 0xFF0000u);
    // The pixel is inside the ellipse's box, 40 to 80 by 40 to 60, but beyond its curve: (19/20)²
    // + (9/10)² is about 1.71, more than 1. A filled box would make it red.
    EXPECT_EQ(At(page, 41, 41), kWhite) << "outside the ellipse";
    EXPECT_EQ(At(page, 50, 90), 0x0000FFu);
    EXPECT_EQ(At(page, 50, 91), 0x0000FFu) << "three pixels wide";
    EXPECT_EQ(At(page, 90, 15), 0x0000FFu);
    EXPECT_EQ(At(page, 5, 70), 0x00FF00u);
}

TEST(LoadEmf, FollowsMappingModesAndTransforms)
{
    struct Case {
        const char* name;
        // Runs after the brush is selected and before the rectangle is recorded, because records
        // act in file order.
        std::function<void(EmfWriter&)> setUp;
        QRect rect;  // logical
        // Device pixels. In the cases that move the rectangle, white lies where it would have
        // landed had the set-up been ignored.
        QPoint black, white;
    };
    // Most set-ups bring the rectangle to 10..30 by 10..20 in pixels. A window origin of -20 moves
    // it to 30..50 across, and the world transform to 60..80. In tenths of a millimetre at 100
    // dpi, 26 becomes 10.2 pixels and 76 becomes 29.9; y is negative because that mode counts
    // upwards.
    const std::vector<Case> cases = {
        {"text mode", [](EmfWriter&) {}, QRect(QPoint(10, 10), QPoint(30, 20)), {15, 15}, {35, 15}},
        {"window origin",
         [](EmfWriter& e) { e.Add(U_EMRSETWINDOWORGEX_set(point32_set(-20, 0))); },
         QRect(QPoint(10, 10), QPoint(30, 20)), {35, 15}, {15, 15}},
        {"anisotropic",
         [](EmfWriter& e) {
             // The extents that follow count only in a mode with free scaling, so the mode has to
             // be set first.
             e.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(1000, 1000)));
             // 1000 units onto 100 pixels across and 200 down scale by 0.1 and 0.2, so (100,
             // 50)-(300, 100) becomes (10, 10)-(30, 20). Unequal factors show up swapped axes.
             e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(100, 200)));
         },
         QRect(QPoint(100, 50), QPoint(300, 100)), {15, 15}, {35, 15}},
        {"world transform",
         [](EmfWriter& e) { e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 50, 0))); },
         QRect(QPoint(10, 10), QPoint(30, 20)), {65, 15}, {15, 15}},
        {"restored state",
         [](EmfWriter& e) {
             e.Add(U_EMRSAVEDC_set());
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0)));
             // -1 returns to the most recent save. If the doubling stayed in force, the rectangle
             // would start at (20, 20) and the black probe at (15, 15) would find paper.
             e.Add(U_EMRRESTOREDC_set(-1));
         },
         QRect(QPoint(10, 10), QPoint(30, 20)), {15, 15}, {35, 15}},
        {"tenths of millimetres upwards",
         [](EmfWriter& e) { e.Add(U_EMRSETMAPMODE_set(U_MM_LOMETRIC)); },
         QRect(QPoint(26, -26), QPoint(76, -51)), {15, 15}, {35, 15}},
        {"clipped away",
         [](EmfWriter& e) { e.Add(U_EMRINTERSECTCLIPRECT_set(Rect(0, 0, 12, 100))); },
         QRect(QPoint(10, 10), QPoint(30, 20)), {11, 15}, {15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter emf = Page();
        SolidBrush(emf, 1, colorref3_set(0, 0, 0));
        c.setUp(emf);
        emf.Add(U_EMRRECTANGLE_set(Rect(c.rect.left(), c.rect.top(), c.rect.right(), c.rect.bottom())));
        const LMyBitmap page = Play(emf);
        EXPECT_EQ(At(page, c.black.x(), c.black.y()), kBlack);
        EXPECT_EQ(At(page, c.white.x(), c.white.y()), kWhite);
    }
}

// Builds the record by hand: 8 bytes of type and size, 4 of handle and a 92-byte LOGFONTW, 104 in
// all. The zero fill ends the face name, which may therefore have at most 31 characters.
QByteArray FontRecord(int handle, int height, const char16_t* face)
{
    QByteArray r(8 + 4 + 92, '\0');
    const quint32 head[3] = {U_EMR_EXTCREATEFONTINDIRECTW, quint32(r.size()), quint32(handle)};
    std::memcpy(r.data(), head, 12);
    // A negative height asks for that character height rather than a cell height; 400 is the
    // normal weight.
    const qint32 h = height, weight = 400;
    std::memcpy(r.data() + 12, &h, 4);
    std::memcpy(r.data() + 28, &weight, 4);
    std::memcpy(r.data() + 40, face, std::char_traits<char16_t>::length(face) * 2);
    return r;
}

// Dark pixels inside the rectangle and the count of them outside it.
std::pair<int, int> DarkPixels(const LBitmapBase& b, const QRect& inside)
{
    // A grey below 128 counts as dark, so the pale edges of smoothed glyphs count on neither side.
    int in = 0, out = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            if (qGray(b.Image().pixel(x, y)) < 128)
                (inside.contains(x, y) ? in : out)++;
    return {in, out};
}

TEST(LoadEmf, DrawsTextAtItsReferencePoint)
{
    EmfWriter emf = Page();
    emf.Raw(FontRecord(1, -20, u"Arial"));
    emf.Add(U_EMRSELECTOBJECT_set(1));
    emf.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    // Makes (20, 40) the top left corner of the text, so the ink has to lie to the right of it and
    // below.
    emf.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    uint16_t text[] = {'H', 'H'};
    // Each letter advances 14 units, so the text spans 20 to 48, as the bounds below say.
    uint32_t dx[] = {14, 14};
    char* body = emrtext_set(point32_set(20, 40), 2, 2, text, U_ETO_NONE, Rect(0, 0, 0, 0), dx);
    emf.Add(U_EMREXTTEXTOUTW_set(Rect(20, 40, 48, 60), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(body)));
    // The builder copied the text block into its own record, and only that record went to Add, so
    // this block is still ours to free.
    std::free(body);
    const LMyBitmap page = Play(emf);
    // x 18 to 51 and y 38 to 61: the text's box with a small margin around it.
    const auto [in, out] = DarkPixels(page, QRect(18, 38, 34, 24));
    // A lower bound instead of an exact count, because the glyph shapes depend on the font that is
    // found.
    EXPECT_GT(in, 40);
    EXPECT_EQ(out, 0);
}

TEST(LoadEmf, DrawsBitmapsWithTheirRasterOperation)
{
    LBitmapBase picture;
    ASSERT_EQ(picture.Create(2, 2, 24), IMG_SUCCESS);
    // QImage copies on write, so setPixel changes this copy and not picture; the result is wrapped
    // in a new bitmap for the conversion.
    QImage pixels = picture.Image();
    pixels.setPixel(0, 0, qRgb(255, 0, 0));
    pixels.setPixel(1, 0, qRgb(0, 255, 0));
    pixels.setPixel(0, 1, qRgb(0, 0, 255));
    pixels.setPixel(1, 1, qRgb(255, 255, 255));
    const QByteArray dib = LBitmapBase(BitmapData{pixels, 24, 0, 0}).ConvertToDIB().Bytes();
    // A 24-bit DIB has no palette, so the pixels follow the 40-byte header directly. The record
    // builder wants the two parts separately.
    QByteArray info = dib.left(40), bits = dib.mid(40);

    EmfWriter emf = Page();
    // Two source pixels over 20 units make blocks of 10 x 10, and the probes at 55 and 65 fall in
    // the middle of each. Four different colours reveal a flip in either direction.
    emf.Add(U_EMRSTRETCHDIBITS_set(Rect(50, 50, 70, 70), point32_set(50, 50), point32_set(20, 20), point32_set(0, 0),
                                   point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY,
                                   reinterpret_cast<PU_BITMAPINFO>(info.data()), uint32_t(bits.size()), bits.data()));
    // A black square, then the picture over it with SRCAND: black stays black.
    SolidBrush(emf, 1, colorref3_set(0, 0, 0));
    emf.Add(U_EMRRECTANGLE_set(Rect(10, 10, 31, 31)));
    emf.Add(U_EMRSTRETCHDIBITS_set(Rect(10, 10, 30, 30), point32_set(10, 10), point32_set(20, 20), point32_set(0, 0),
                                   point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCAND,
                                   reinterpret_cast<PU_BITMAPINFO>(info.data()), uint32_t(bits.size()), bits.data()));
    const LMyBitmap page = Play(emf);
    EXPECT_EQ(At(page, 55, 55), 0xFF0000u) << "top-left pixel at the top left";
    EXPECT_EQ(At(page, 65, 55), 0x00FF00u);
    EXPECT_EQ(At(page, 55, 65), 0x0000FFu);
    EXPECT_EQ(At(page, 65, 65), kWhite);
    // The white source pixel covers this spot: white AND black is black, whereas a plain copy
    // would have turned it white.
    EXPECT_EQ(At(page, 25, 25), kBlack);
}

TEST(LoadEmf, SkipsUnknownRecords)
{
    EmfWriter emf = Page();
    // The format defines no type 200. The rectangle after it appears only if the reader steps over
    // the record by its size.
    emf.Raw(Record(200, {1, 2, 3}));
    emf.Add(U_EMRCOMMENT_set(8, "comment!"));
    SolidBrush(emf, 1, colorref3_set(0, 0, 0));
    emf.Add(U_EMRRECTANGLE_set(Rect(10, 10, 30, 20)));
    EXPECT_EQ(At(Play(emf), 15, 15), kBlack);
}

TEST(LoadEmf, RefusesDamagedFiles)
{
    // One bitmap goes through every failing load, so the last check shows that none of them left a
    // picture behind.
    LMyBitmap bitmap;
    // LoadEMF reports a missing file as a format error, with no separate code for it.
    EXPECT_EQ(bitmap.LoadEMF(imgtest::TempPath(QStringLiteral("absent.emf"))), IMG_ERROR_FILE_FORMAT);
    EXPECT_EQ(bitmap.LoadEMF(testenv::WriteFile(QStringLiteral("text.emf"), "not a metafile at all, really")),
              IMG_ERROR_FILE_FORMAT);

    // A device zero millimetres wide gives no horizontal resolution, since that is pixels divided
    // by millimetres.
    EmfWriter noMillimetres(QRect(QPoint(0, 0), QPoint(2540, 2540)), {1000, 1000}, {0, 254});
    EXPECT_EQ(bitmap.LoadEMF(noMillimetres.Save(QStringLiteral("mm.emf"))), IMG_ERROR_FILE_FORMAT);

    EmfWriter empty(QRect(QPoint(0, 0), QPoint(0, 2540)));
    EXPECT_EQ(bitmap.LoadEMF(empty.Save(QStringLiteral("flat.emf"))), IMG_ERROR_INVALID_PARAMETER);

    // 20 km at 100 dpi is about 78.7 million pixels a side. Each side fits an int, but their
    // product does not, so the limit has to hold without 32-bit overflow.
    EmfWriter huge(QRect(QPoint(0, 0), QPoint(2000000000, 2000000000)));
    EXPECT_EQ(bitmap.LoadEMF(huge.Save(QStringLiteral("huge.emf"))), IMG_ERROR_IMAGE_TOO_LARGE);

    struct Broken {
        const char* name;
        QByteArray record;
    };
    // An intact rectangle record is 24 bytes; the first three rows change its size to 0, 4096 and
    // 23. The others have a true size but contents that reach past it: 1000 points where two are
    // stored, two polygons of five points with two stored, text at offset 500 of 76 bytes, and a
    // bitmap header at offset 80 of a record 80 bytes long.
    const Broken broken[] = {
        {"size zero", Record(U_EMR_RECTANGLE, {0, 0, 10, 10}).replace(4, 4, QByteArray(4, '\0'))},
        {"size past the end", Record(U_EMR_RECTANGLE, {0, 0, 10, 10}).replace(4, 4, QByteArray("\x00\x10\x00\x00", 4))},
        {"odd size", Record(U_EMR_RECTANGLE, {0, 0, 10, 10}).replace(4, 1, "\x17")},
        {"short shape", Record(U_EMR_RECTANGLE, {0, 0})},
        {"polygon counts more points than it holds", Record(U_EMR_POLYGON16, {0, 0, 0, 0, 1000, 0, 0})},
        {"poly-polygon counts beyond its points", Record(U_EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 2, 5, 5, 0, 0})},
        {"text beyond the record", Record(U_EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 5, 5, 100, 500, 0, 0, 0, 0, 0, 0})},
        {"bitmap beyond the record",
         Record(U_EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 2, 2})},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        // The page around the record is sound, so the refusal can come only from the record.
        EmfWriter emf = Page();
        emf.Raw(b.record);
        EXPECT_EQ(bitmap.LoadEMF(emf.Save(QStringLiteral("broken.emf"))), IMG_ERROR_FILE_DAMAGED);
    }
    EXPECT_FALSE(bitmap.IsAllocated()) << "a failed load leaves the bitmap as it was";
}

} // namespace
