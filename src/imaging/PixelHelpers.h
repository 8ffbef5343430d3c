// Small helpers shared by the codecs and operations: little-endian fields, colour tables and
// the resolution conversions.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cmath>
#include <cstring>

namespace pix {

inline quint16 U16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 U32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
inline qint32 I32(const uchar* p) { return static_cast<qint32>(U32(p)); }

inline void PutU16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
inline void PutU32(QByteArray& out, quint32 v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Colour-table entries that carry meaning for a bits-per-pixel value.
inline int PaletteSize(int bpp) { return bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0; }

// An even grey ramp of count entries (black first), padded to 256 unless count is 2.
inline QList<QRgb> GreyTable(int count)
{
    QList<QRgb> table(count == 2 ? 2 : 256, qRgb(0, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int v = count > 1 ? i * 255 / (count - 1) : 0;
        table[i] = qRgb(v, v, v);
    }
    return table;
}

// True when the first count entries are the even grey ramp from black to white.
inline bool IsGreyRamp(const QList<QRgb>& table, int count)
{
    if (table.size() < count || count < 2)
        return false;
    for (int i = 0; i < count; ++i) {
        const int v = i * 255 / (count - 1);
        if ((table[i] & 0xFFFFFF) != (qRgb(v, v, v) & 0xFFFFFF))
            return false;
    }
    return true;
}

// The index among the first count entries whose colour lies nearest to c.
inline int NearestIndex(const QList<QRgb>& table, int count, QRgb c)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count && i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(c), dg = qGreen(table[i]) - qGreen(c), db = qBlue(table[i]) - qBlue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Pixels per metre to dots per inch and back, rounded: 300 dpi is 11811 and back 300.
inline int DpiFromPpm(double ppm) { return ppm > 0 && ppm < 1e9 ? static_cast<int>(std::lround(ppm * 0.0254)) : 0; }
inline quint32 PpmFromDpi(int dpi) { return dpi > 0 ? static_cast<quint32>(std::lround(dpi / 0.0254)) : 0; }

} // namespace pix
