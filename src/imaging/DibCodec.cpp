// Device-independent bitmaps: packed DIBs of the clipboard and metafile records, and BMP files.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <bit>

namespace codec {
namespace {

// These are the compression values that ParseHeader accepts; a header carrying some other value is
// refused as unsupported.
constexpr quint32 kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kInfoHeaderSize = 40;

// ParseHeader fills this once, and the decoders only read it afterwards. The sizes are 64-bit so
// that products of width, height and depth can be formed from 32-bit header fields. Offsets count
// from the start of the info header, not from the start of a file.
struct DibHeader {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kBiRgb;
    int xResolution = 0;
    int yResolution = 0;
    quint32 masks[4] = {0, 0, 0, 0};
    qint64 tableOffset = 0;
    qint64 tableEntries = 0;
    int entrySize = 4;
    // Where the bits start when they follow the colour table (a packed DIB).
    qint64 bitsOffset = 0;
};

// Reads either header layout into h and checks it against size, the bytes available from p on. On
// success the masks, the colour table and bitsOffset all lie within size, so ReadTable and
// DecodeDib can index without checks of their own. On failure h may be half filled and must not be
// used.
int ParseHeader(const uchar* p, qint64 size, DibHeader& h)
{
    if (size < 4)
        return IMG_ERROR_FILE_DAMAGED;
    const qint64 headerSize = pix::U32(p);
    quint32 clrUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes, three-byte table entries and no compression
    // field, so its pictures are bottom-up and uncompressed by the defaults of DibHeader.
    if (headerSize == 12) {
        if (size < 12)
            return IMG_ERROR_FILE_DAMAGED;
        h.width = pix::U16(p + 4);
        h.height = pix::U16(p + 6);
        h.bitCount = pix::U16(p + 10);
        h.entrySize = 3;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= 124) {
        if (size < headerSize)
            return IMG_ERROR_FILE_DAMAGED;
        h.width = pix::I32(p + 4);
        const qint64 height = pix::I32(p + 8);
        h.topDown = height < 0;
        // A negative height marks rows stored from the top. The negation is done in 64 bits,
        // because the lowest 32-bit value, -2147483648, has no positive counterpart in 32 bits.
        h.height = height < 0 ? -height : height;
        h.bitCount = pix::U16(p + 14);
        h.compression = pix::U32(p + 16);
        h.xResolution = SaneResolution(pix::DpiFromPpm(pix::I32(p + 24)));
        h.yResolution = SaneResolution(pix::DpiFromPpm(pix::I32(p + 28)));
        clrUsed = pix::U32(p + 32);
    } else {
        return IMG_ERROR_FILE_FORMAT;
    }
    if (h.width <= 0 || h.height <= 0)
        return IMG_ERROR_FILE_DAMAGED;

    const int bc = h.bitCount;
    const bool paletted = bc == 1 || bc == 4 || bc == 8;
    if (!paletted && bc != 16 && bc != 24 && bc != 32)
        return IMG_ERROR_UNSUPPORTED;
    const quint32 c = h.compression;
    // Each compression goes with particular depths: RLE8 only with 8 bits, RLE4 only with 4, bit
    // fields only with 16 or 32. DecodePixels relies on this when it derives the row layout from
    // the depth alone.
    if (!(c == kBiRgb || (c == kBiRle8 && bc == 8) || (c == kBiRle4 && bc == 4) ||
          (c == kBiBitfields && (bc == 16 || bc == 32))))
        return IMG_ERROR_UNSUPPORTED;
    // DecodeRle counts its rows from the bottom and never looks at topDown, so a top-down
    // run-length picture has to stop here.
    if ((c == kBiRle8 || c == kBiRle4) && h.topDown)
        return IMG_ERROR_FILE_DAMAGED;

    h.tableOffset = headerSize;
    if (c == kBiBitfields) {
        // A plain info header is followed by the three masks; the later headers hold them.
        if (headerSize == kInfoHeaderSize) {
            if (size < kInfoHeaderSize + 12)
                return IMG_ERROR_FILE_DAMAGED;
            h.tableOffset += 12;
        } else if (headerSize < kInfoHeaderSize + 12) {
            return IMG_ERROR_FILE_DAMAGED;
        }
        for (int i = 0; i < 3; ++i)
            h.masks[i] = pix::U32(p + kInfoHeaderSize + 4 * i);
        // A header of 56 bytes or more has room for a fourth mask, the alpha one. With shorter
        // headers masks[3] stays 0, which MaskField reports as empty.
        if (headerSize >= 56)
            h.masks[3] = pix::U32(p + kInfoHeaderSize + 12);
    } else if (bc == 16) {
        // Without bit fields, 16-bit pixels hold five bits a channel with red on top, and the
        // highest bit is ignored.
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (bc == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }

    // The shift is only evaluated for 1, 4 or 8 bits, so it cannot overflow. A 4-bit picture may
    // declare up to 16 colours; 17 is damage.
    if (paletted && clrUsed > (1u << bc))
        return IMG_ERROR_FILE_DAMAGED;
    // A count of 0 means a full table for palette depths, for example 256 entries at 8 bits.
    // Deeper pictures may carry a table too; it is not used for colours, but it must be counted
    // because the bits come after it.
    h.tableEntries = clrUsed != 0 ? qint64(clrUsed) : paletted ? qint64(1) << bc : 0;
    h.bitsOffset = h.tableOffset + h.tableEntries * h.entrySize;
    if (h.bitsOffset > size)
        return IMG_ERROR_FILE_DAMAGED;
    return IMG_SUCCESS;
}

// Builds the colour table from entries stored as blue, green, red. Entries the file leaves out
// stay black. A 4-bit picture also gets 256 entries, because its pixels are unpacked to one index
// a byte.
QList<QRgb> ReadTable(const uchar* p, const DibHeader& h)
{
    const int paletteSize = pix::PaletteSize(h.bitCount);
    if (h.bitCount == 1 && h.tableEntries == 0)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QList<QRgb> table(h.bitCount == 1 ? 2 : 256, qRgb(0, 0, 0));
    for (qint64 i = 0; i < h.tableEntries && i < paletteSize; ++i) {
        const uchar* e = p + h.tableOffset + i * h.entrySize;
        table[i] = qRgb(e[2], e[1], e[0]);
    }
    return table;
}

// Scales a masked field to 0..255, rounded to the nearest level as other readers widen
// channels; an empty mask gives 0.
struct MaskField {
    // The shift is the number of zero bits below the mask and m_max the largest field value. For
    // 0x7C00 that is 10 and 31, so a field of 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives
    // 255. The product is 64-bit because a mask may cover all 32 bits.
    explicit MaskField(quint32 mask) : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0), m_max(mask >> m_shift) {}
    int Get(quint32 v) const
    {
        return m_max ? int((quint64((v & m_mask) >> m_shift) * 255 + m_max / 2) / m_max) : 0;
    }
    bool Empty() const { return m_mask == 0; }

private:
    quint32 m_mask;
    int m_shift;
    quint32 m_max;
};

// One run code of two bytes paints at most 255 pixels, so the codes present can paint at most
// about 128 pixels a byte. A larger claim is refused before anything is allocated, past a floor
// that small pictures whose codes skip areas (deltas, early end of bitmap) stay under.
constexpr qint64 kRlePixelsPerByte = 128;
constexpr qint64 kRleFreePixels = qint64(16) << 20;

// Beyond the free 16 Mi pixels, the claim must be backed by data: 8192 x 4096 pixels need at least
// 262,144 bytes of codes.
bool RleClaimFits(const DibHeader& h, qint64 bitsSize)
{
    const qint64 pixels = h.width * h.height;
    return pixels <= kRleFreePixels || pixels <= kRlePixelsPerByte * bitsSize;
}

// Codes that run past the right edge or the top are clipped and the picture loads with the
// pixels that fit: writers that round a last run up are common, and nothing is written outside
// the image.
int DecodeRle(const DibHeader& h, const uchar* bits, qint64 size, QImage& image)
{
    const bool four = h.compression == kBiRle4;
    const qint64 width = h.width;
    qint64 x = 0, row = 0;  // rows counted from the bottom
    qint64 i = 0;
    // Writes one index a byte, for 4-bit pictures too. x moves on even when the pixel is clipped,
    // so a later delta or end of line still counts from the right place.
    auto put = [&](int index) {
        if (x < width && row < h.height)
            image.scanLine(int(h.height - 1 - row))[x] = uchar(index);
        ++x;
    };
    while (i + 1 < size) {
        const int count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // In a 4-bit run the two halves of the value alternate, high half first: count 5 with
            // value 0x37 paints 3, 7, 3, 7, 3.
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return IMG_SUCCESS;
        } else if (value == 2) {
            // A delta moves right and up by its next two bytes without painting. If they are
            // missing, the loop ends and the picture counts as damaged.
            if (i + 1 >= size)
                break;
            x += bits[i];
            row += bits[i + 1];
            i += 2;
        } else {
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > size)
                break;
            for (int k = 0; k < value; ++k)
                put(four ? ((k & 1) ? bits[i + k / 2] & 0x0F : bits[i + k / 2] >> 4) : bits[i + k]);
            // Literal pixels are padded to an even number of bytes. Five 4-bit pixels take 3
            // bytes, and the next code starts after 4.
            i += (bytes + 1) & ~qint64(1);
        }
        // Once the top row is passed nothing more can be painted, so a picture without its end
        // code still succeeds here. Data that runs out earlier falls through to the error below.
        if (row >= h.height)
            return IMG_SUCCESS;
    }
    return IMG_ERROR_FILE_DAMAGED;
}

// Common end of all three decoders. It checks the claimed size against the data, allocates, then
// fills the image from the top row down. out is written only after everything has succeeded, so a
// failed decode leaves it as it was. 16-bit pixels become 24-bit ones; the other depths are kept.
int DecodePixels(const uchar* info, const DibHeader& h, const uchar* bits, qint64 bitsSize, BitmapData& out)
{
    const int bc = h.bitCount;
    const int bpp = bc == 16 ? 24 : (bc == 32 ? 32 : bc);
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    if (const int rc = CheckImageSize(h.width, h.height, bpp); rc != IMG_SUCCESS)
        return rc;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to
    // 16 bytes.
    const qint64 stride = (h.width * bc + 31) / 32 * 4;
    // Uncompressed bits must all be there; checked before anything is allocated.
    if (!rle && stride * h.height > bitsSize)
        return IMG_ERROR_FILE_DAMAGED;
    if (rle && !RleClaimFits(h, bitsSize))
        return IMG_ERROR_FILE_DAMAGED;
    QImage image;
    if (const int rc = AllocateImage(h.width, h.height, bpp, image); rc != IMG_SUCCESS)
        return rc;
    if (bc <= 8)
        image.setColorTable(ReadTable(info, h));

    if (rle) {
        if (const int rc = DecodeRle(h, bits, bitsSize, image); rc != IMG_SUCCESS)
            return rc;
    } else {
        const MaskField r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
        const int w = int(h.width);
        // Alpha comes from an alpha mask, or from the fourth byte of plain 32-bit pixels; with
        // bit fields and no alpha mask that byte is unused or belongs to a colour.
        const bool alphaByte = h.compression == kBiRgb;
        auto fourthByte = [alphaByte](uchar byte) { return alphaByte ? int(byte) : 255; };
        bool anyAlpha = false;
        for (qint64 y = 0; y < h.height; ++y) {
            // The image is filled from the top, so for a bottom-up picture y = 0 reads the last
            // stored row.
            const uchar* src = bits + stride * (h.topDown ? y : h.height - 1 - y);
            uchar* dst = image.scanLine(int(y));
            switch (bc) {
            case 1:
            case 8:
                std::memcpy(dst, src, size_t(bc == 1 ? (w + 7) / 8 : w));
                break;
            case 4:
                for (int x = 0; x < w; ++x)
                    dst[x] = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
                break;
            case 16:
                for (int x = 0; x < w; ++x) {
                    const quint32 v = pix::U16(src + 2 * x);
                    dst[3 * x] = uchar(r.Get(v)), dst[3 * x + 1] = uchar(g.Get(v)), dst[3 * x + 2] = uchar(b.Get(v));
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x)
                    dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
                break;
            case 32: {
                auto* line = reinterpret_cast<QRgb*>(dst);
                for (int x = 0; x < w; ++x) {
                    const quint32 v = pix::U32(src + 4 * x);
                    line[x] = qRgba(r.Get(v), g.Get(v), b.Get(v), a.Empty() ? fourthByte(src[4 * x + 3]) : a.Get(v));
                    // Remembers whether some pixel had a nonzero alpha. When fourthByte answers
                    // 255 this is set by the first pixel, so the opaque pass below leaves such
                    // pictures alone.
                    anyAlpha = anyAlpha || qAlpha(line[x]) != 0;
                }
                break;
            }
            }
        }
        // The fourth byte of plain 32-bit pixels is officially unused; writers that leave it 0
        // mean an opaque picture, those that fill it (as we do) mean their alpha.
        if (bc == 32 && !anyAlpha)
            for (qint64 y = 0; y < h.height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
                for (int x = 0; x < w; ++x)
                    line[x] |= 0xFF000000u;
            }
    }
    out.image = std::move(image);
    out.bitsPerPixel = bpp;
    out.xResolution = h.xResolution;
    out.yResolution = h.yResolution;
    return IMG_SUCCESS;
}

} // namespace

// For callers that hold the header and the bits in separate places, as metafile records do. The
// bitsOffset found by ParseHeader is not used here; bits already points at the first stored row.
int DecodeDibParts(const uchar* info, qint64 infoSize, const uchar* bits, qint64 bitsSize, BitmapData& out)
{
    DibHeader h;
    if (!info || !bits || infoSize < 0 || bitsSize < 0)
        return IMG_ERROR_FILE_DAMAGED;
    if (const int rc = ParseHeader(info, infoSize, h); rc != IMG_SUCCESS)
        return rc;
    return DecodePixels(info, h, bits, bitsSize, out);
}

// The bits follow the table directly. ParseHeader has ensured that bitsOffset does not exceed
// size, so the length passed on is never negative.
int DecodeDib(const uchar* dib, qint64 size, BitmapData& out)
{
    DibHeader h;
    if (!dib)
        return IMG_ERROR_NO_BITMAP;
    if (const int rc = ParseHeader(dib, size, h); rc != IMG_SUCCESS)
        return rc;
    return DecodePixels(dib, h, dib + h.bitsOffset, size - h.bitsOffset, out);
}

int DecodeBmp(const uchar* data, qint64 size, BitmapData& out)
{
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return IMG_ERROR_FILE_FORMAT;
    const uchar* dib = data + kFileHeaderSize;
    const qint64 dibSize = size - kFileHeaderSize;
    DibHeader h;
    if (const int rc = ParseHeader(dib, dibSize, h); rc != IMG_SUCCESS)
        return rc;
    // The file header says where the bits start; writers that leave gaps rely on it.
    const qint64 offBits = pix::U32(data + 10);
    // The stated offset is taken only if it lies behind the header and table and within the file;
    // otherwise the bits are assumed to follow the table. offBits counts from the file's start and
    // bitsOffset from the info header, hence the 14 bytes taken off.
    const qint64 bitsOffset = offBits >= kFileHeaderSize + h.bitsOffset && offBits <= size ? offBits - kFileHeaderSize
                                                                                           : h.bitsOffset;
    return DecodePixels(dib, h, dib + bitsOffset, dibSize - bitsOffset, out);
}

// Writes a 40-byte header, the table and uncompressed bottom-up rows; the positive height is what
// tells readers the row order. A null bitmap gives an empty array, which EncodeBmp passes on.
QByteArray EncodeDib(const BitmapData& bitmap)
{
    if (bitmap.IsNull())
        return {};
    const QImage& image = bitmap.image;
    const int bc = bitmap.bitsPerPixel;
    const int w = image.width(), h = image.height();
    const qint64 stride = (qint64(w) * bc + 31) / 32 * 4;
    const int entries = pix::PaletteSize(bc);

    QByteArray out;
    out.reserve(qsizetype(kInfoHeaderSize + 4 * entries + stride * h));
    pix::PutU32(out, kInfoHeaderSize);
    pix::PutU32(out, quint32(w));
    pix::PutU32(out, quint32(h));
    pix::PutU16(out, 1);
    pix::PutU16(out, quint32(bc));
    pix::PutU32(out, kBiRgb);
    pix::PutU32(out, quint32(stride * h));
    pix::PutU32(out, pix::PpmFromDpi(bitmap.xResolution));
    pix::PutU32(out, pix::PpmFromDpi(bitmap.yResolution));
    // Zero colours used stands for a full table, so the loop below must write exactly that many
    // entries, padding with black where the image has fewer.
    pix::PutU32(out, 0);
    pix::PutU32(out, 0);
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < entries; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    // One row buffer serves all rows. Its padding bytes are never written by the switch and so
    // stay 0 in the output.
    QByteArray row(qsizetype(stride), '\0');
    auto* dst = reinterpret_cast<uchar*>(row.data());
    for (int y = h - 1; y >= 0; --y) {
        const uchar* src = image.constScanLine(y);
        switch (bc) {
        case 1:
        case 8:
        case 32:
            std::memcpy(dst, src, size_t(bc == 1 ? (w + 7) / 8 : qint64(w) * bc / 8));
            break;
        case 4:
            // An even pixel sets the whole byte and clears the low half; the odd one then fills
            // that half. This order keeps the previous row's data out of the reused buffer, also
            // when the width is odd.
            for (int x = 0; x < w; ++x)
                dst[x / 2] = (x & 1) ? uchar((dst[x / 2] & 0xF0) | (src[x] & 0x0F)) : uchar(src[x] << 4);
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
            break;
        }
        out.append(row);
    }
    return out;
}

QByteArray EncodeBmp(const BitmapData& bitmap)
{
    const QByteArray dib = EncodeDib(bitmap);
    if (dib.isEmpty())
        return {};
    QByteArray out("BM");
    pix::PutU32(out, quint32(kFileHeaderSize + dib.size()));
    pix::PutU32(out, 0);
    // The offset of the rows: both headers plus the table, which must agree with what EncodeDib
    // wrote in front of them.
    pix::PutU32(out, quint32(kFileHeaderSize + kInfoHeaderSize + 4 * pix::PaletteSize(bitmap.bitsPerPixel)));
    return out + dib;
}

} // namespace codec
