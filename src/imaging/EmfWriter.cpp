#include "imaging/EmfWriter.h"

#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"

#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <uemf.h>

namespace emf {

namespace {

constexpr int kReferenceDpi = 96;

struct FreeRecord {
    void operator()(char* record) const { std::free(record); }
};
using Record = std::unique_ptr<char, FreeRecord>;

bool Append(QByteArray& out, Record record, int& count)
{
    if (!record)
        return false;
    const quint32 size = qFromLittleEndian<quint32>(record.get() + 4);
    out.append(record.get(), qsizetype(size));
    ++count;
    return true;
}

} // namespace

int WriteBitmap(const QString& path, const LBitmapBase& page)
{
    if (!page.IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    const int dpiX = page.GetXResolution() > 0 ? page.GetXResolution() : kReferenceDpi;
    const int dpiY = page.GetYResolution() > 0 ? page.GetYResolution() : kReferenceDpi;
    const int w = page.GetWidth();
    const int h = page.GetHeight();
    // The page in reference-device pixels and in hundredths of a millimetre.
    const int bw = int(std::lround(double(w) * kReferenceDpi / dpiX));
    const int bh = int(std::lround(double(h) * kReferenceDpi / dpiY));
    const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(bw - 1, bh - 1));
    const U_RECTL frame = rectl_set(point32_set(0, 0), point32_set(int(std::lround(w * 2540.0 / dpiX)) - 1,
                                                                    int(std::lround(h * 2540.0 / dpiY)) - 1));

    LBitmapBase copy;
    if (const int rc = copy.SetImage(page.ToImage().convertToFormat(QImage::Format_RGB888), dpiX, dpiY);
        rc != IMG_SUCCESS)
        return rc;
    const CMemBlock dib = copy.ConvertToDIB();
    QByteArray bytes = dib.Bytes();
    if (bytes.size() < 40)
        return IMG_ERROR_NO_MEMORY;
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes.constData());
    QByteArray info = bytes.left(qsizetype(headerSize));
    QByteArray bits = bytes.mid(qsizetype(headerSize));

    QByteArray out;
    int count = 0;
    // A reference device of 96 dots per inch.
    const bool ok =
        Append(out,
               Record(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(960, 960),
                                      sizel_set(int(std::lround(960 * 25.4 / kReferenceDpi)),
                                                int(std::lround(960 * 25.4 / kReferenceDpi))),
                                      0)),
               count) &&
        Append(out,
               Record(U_EMRSTRETCHDIBITS_set(bounds, point32_set(0, 0), point32_set(bw, bh), point32_set(0, 0),
                                             point32_set(w, h), U_DIB_RGB_COLORS, U_SRCCOPY,
                                             reinterpret_cast<PU_BITMAPINFO>(info.data()), uint32_t(bits.size()),
                                             bits.data())),
               count);
    if (!ok)
        return IMG_ERROR_NO_MEMORY;
    QByteArray end(20, '\0');
    qToLittleEndian<quint32>(U_EMR_EOF, end.data());
    qToLittleEndian<quint32>(20, end.data() + 4);
    qToLittleEndian<quint32>(16, end.data() + 12);
    qToLittleEndian<quint32>(20, end.data() + 16);
    out += end;
    ++count;
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 48);
    qToLittleEndian<quint32>(quint32(count), out.data() + 52);
    qToLittleEndian<quint16>(1, out.data() + 56);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return IMG_ERROR_FILE_WRITE;
    return IMG_SUCCESS;
}

} // namespace emf
