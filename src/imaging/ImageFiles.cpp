/*
 * Turns image files and in-memory blocks into bitmaps and back, choosing the codec by a file's
 * first bytes when reading and by the caller's format code when writing. TIFF is handed to its
 * codec as a device, while the single-page formats are first read whole, within a size limit.
 * Saving builds the complete result away from the target, in memory or in a temporary file, and
 * replaces the target as the last step, so an earlier failure leaves the old file as it was.
 * Results are IMG_ codes, where success is 1, so compare with IMG_SUCCESS and never test for zero.
 */
#include "imaging/ImageFiles.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace imagefile {
namespace {

// Both codes name one container and differ here only in whether PackBits is asked for when
// writing. Identification by content answers IMG_FORMAT_TIFF for either.
bool IsTiff(int format) { return format == IMG_FORMAT_TIFF || format == IMG_FORMAT_TIFF_PACKBITS; }

// A compressed file is never much larger than its pixels; anything beyond this is refused
// before it is read into memory.
qint64 FileSizeLimit(qint64 pixelLimit) { return 2 * pixelLimit + (qint64(1) << 20); }

// The size is checked before anything is allocated, and again after reading, so a short read or a
// file whose length changed meanwhile counts as a read error rather than passing on partial bytes.
int ReadAll(QIODevice& device, qint64 limit, QByteArray& out)
{
    if (device.size() > limit)
        return IMG_ERROR_IMAGE_TOO_LARGE;
    if (!device.seek(0))
        return IMG_ERROR_FILE_READ;
    out = device.readAll();
    return out.size() == device.size() ? IMG_SUCCESS : IMG_ERROR_FILE_READ;
}

// A QSaveFile destroyed without a successful commit() drops its temporary file, so the early
// returns need no cleanup and the target keeps its old content.
int WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return IMG_ERROR_FILE_OPEN;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return IMG_ERROR_FILE_WRITE;
    return IMG_SUCCESS;
}

} // namespace

int LoadPages(QIODevice& device, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out)
{
    // peek leaves the position where it was, so the codec chosen below still sees these bytes.
    const QByteArray magic = device.peek(8);
    const auto format = codec::IdentifyFormat(reinterpret_cast<const uchar*>(magic.constData()), magic.size());
    if (format == IMG_FORMAT_TIFF) {
        // TIFF directories are reached through offsets, which needs a device that can seek.
        if (device.isSequential())
            return IMG_ERROR_FILE_READ;
        return codec::DecodeTiff(device, firstPage, count, status, out);
    }
    if (format == IMG_FORMAT_UNKNOWN)
        return IMG_ERROR_FILE_FORMAT;
    // The remaining formats hold one page, so only page 0 exists. count has no effect on them.
    if (firstPage != 0)
        return IMG_ERROR_PAGE_NOT_FOUND;

    QByteArray bytes;
    if (const int rc = ReadAll(device, FileSizeLimit(ImageByteLimit()), bytes); rc != IMG_SUCCESS)
        return rc;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    BitmapData bitmap;
    int rc = IMG_ERROR_FILE_FORMAT;
    switch (format) {
    case IMG_FORMAT_BMP:
        rc = codec::DecodeBmp(data, bytes.size(), bitmap);
        break;
    case IMG_FORMAT_PNG:
        rc = codec::DecodePng(data, bytes.size(), status, bitmap);
        break;
    case IMG_FORMAT_JPEG:
        rc = codec::DecodeJpeg(data, bytes.size(), status, bitmap);
        break;
    case IMG_FORMAT_PCX:
        rc = codec::DecodePcx(data, bytes.size(), bitmap);
        break;
    default:
        break;
    }
    // The BMP and PCX decoders take no reporter, so the finished page is reported here for every
    // single-page format. An answer other than IMG_SUCCESS becomes the result, and the decoded
    // bitmap is dropped with out untouched.
    if (rc == IMG_SUCCESS)
        rc = status.Report(1, 1);
    if (rc != IMG_SUCCESS)
        return rc;
    out.clear();
    out.push_back(std::move(bitmap));
    return IMG_SUCCESS;
}

// The platform call answers an errno value, 0 for success. ENOTDIR, where a parent in the path is
// itself a file, counts as not found just like ENOENT. The namespace must stay on the inner call,
// or the function would call itself.
int OpenRegularFile(QFile& file, const QString& path)
{
    const int error = platform::OpenRegularFile(file, path);
    if (error == 0)
        return IMG_SUCCESS;
    return error == ENOENT || error == ENOTDIR ? IMG_ERROR_FILE_NOT_FOUND : IMG_ERROR_FILE_OPEN;
}

int LoadFile(const QString& path, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out)
{
    QFile file;
    if (const int rc = OpenRegularFile(file, path); rc != IMG_SUCCESS)
        return rc;
    return LoadPages(file, firstPage, count, status, out);
}

// Only TIFF is decoded page by page into the sink. Other formats go through LoadPages and reach
// the sink as page 0 of 1, so the receiver sees the same calls either way. A code other than
// IMG_SUCCESS from the sink ends the reading and is returned.
int LoadFileEach(const QString& path, StatusReporter& status, const codec::PageSink& sink)
{
    QFile file;
    if (const int rc = OpenRegularFile(file, path); rc != IMG_SUCCESS)
        return rc;
    const QByteArray magic = file.peek(8);
    if (codec::IdentifyFormat(reinterpret_cast<const uchar*>(magic.constData()), magic.size()) == IMG_FORMAT_TIFF)
        return codec::DecodeTiffEach(file, status, sink);
    std::vector<BitmapData> pages;
    if (const int rc = LoadPages(file, 0, -1, status, pages); rc != IMG_SUCCESS)
        return rc;
    for (size_t i = 0; i < pages.size(); ++i)
        if (const int rc = sink(int(i), int(pages.size()), std::move(pages[i])); rc != IMG_SUCCESS)
            return rc;
    return IMG_SUCCESS;
}

// Encoders that take the reporter return directly; BMP and PCX leave the switch instead, to be
// reported once as a finished page. That report can still turn success into a failure after out
// has been filled, so callers must go by the code and not by whether out is empty.
int Encode(const BitmapData& bitmap, int format, int quality, StatusReporter& status, QByteArray& out)
{
    if (bitmap.IsNull())
        return IMG_ERROR_NO_BITMAP;
    int rc = IMG_SUCCESS;
    switch (format) {
    case IMG_FORMAT_BMP:
        out = codec::EncodeBmp(bitmap);
        break;
    case IMG_FORMAT_PNG:
        return codec::EncodePng(bitmap, status, out);
    case IMG_FORMAT_JPEG:
        return codec::EncodeJpeg(bitmap, quality, status, out);
    case IMG_FORMAT_PCX:
        rc = codec::EncodePcx(bitmap, out);
        break;
    case IMG_FORMAT_TIFF:
    case IMG_FORMAT_TIFF_PACKBITS: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        rc = codec::EncodeTiff(buffer, false, {&bitmap}, format == IMG_FORMAT_TIFF_PACKBITS, status);
        buffer.close();
        if (rc == IMG_SUCCESS)
            out = std::move(bytes);
        return rc;
    }
    default:
        return IMG_ERROR_INVALID_PARAMETER;
    }
    if (rc == IMG_SUCCESS)
        rc = status.Report(1, 1);
    return rc;
}

// All arguments are checked before any file is touched. An existing file matters only when
// insertPage is above 0, since 0 replaces whatever is there.
int SaveFile(const QString& path, int format, int quality, const std::vector<const BitmapData*>& pages, int insertPage,
             StatusReporter& status)
{
    if (pages.empty())
        return IMG_ERROR_NO_BITMAP;
    for (const BitmapData* page : pages)
        if (!page || page->IsNull())
            return IMG_ERROR_NO_BITMAP;
    if (insertPage < 0 || path.isEmpty())
        return IMG_ERROR_INVALID_PARAMETER;
    const bool exists = insertPage > 0 && QFileInfo::exists(path);
    const int pagesBefore = insertPage > 0 ? insertPage - 1 : 0;
    if (!IsTiff(format)) {
        // With insertPage 1 and no file at the path, a single page may still be written in these
        // formats, as nothing has to be kept.
        if (pages.size() > 1 || pagesBefore > 0 || exists)
            return IMG_ERROR_SINGLE_PAGE_FORMAT;
        QByteArray bytes;
        if (const int rc = Encode(*pages.front(), format, quality, status, bytes); rc != IMG_SUCCESS)
            return rc;
        return WriteFile(path, bytes);
    }

    // libtiff reads its own directories back while it links a new one, which a QSaveFile
    // cannot do, so the file is put together in memory first.
    QByteArray bytes;
    if (exists) {
        QFile file;
        if (const int rc = OpenRegularFile(file, path); rc != IMG_SUCCESS)
            return rc;
        if (const int rc = ReadAll(file, FileSizeLimit(ImageListByteLimit()), bytes); rc != IMG_SUCCESS)
            return rc;
        if (codec::IdentifyFormat(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()) != IMG_FORMAT_TIFF)
            return IMG_ERROR_FILE_FORMAT;
    }
    // ReadWrite keeps the bytes already loaded, so appending extends this copy while the file on
    // disk stays unchanged until WriteFile.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    const int held = exists ? codec::CountTiffPages(buffer) : 0;
    if (held < 0)
        return held;
    // Pages can only go after the last one. With insertPage 3 the file must hold exactly 2 pages:
    // 1 gives IMG_ERROR_PAGE_NOT_FOUND, and 5 gives IMG_ERROR_UNSUPPORTED because the new pages
    // would land in the middle.
    if (held != pagesBefore)
        return held < pagesBefore ? IMG_ERROR_PAGE_NOT_FOUND : IMG_ERROR_UNSUPPORTED;
    const int rc = codec::EncodeTiff(buffer, exists, pages, format == IMG_FORMAT_TIFF_PACKBITS, status);
    buffer.close();
    return rc == IMG_SUCCESS ? WriteFile(path, bytes) : rc;
}

int SaveTiffPages(const QString& path, bool packBits, int count, const std::function<const BitmapData*(int)>& page,
                  StatusReporter& status, qint64 pixelBytes)
{
    // PackBits grows the worst rows by one byte in 128; directories, tables and padding take
    // little beside the pixels, which this leaves room for below the classic format's 4 GiB.
    constexpr qint64 kClassicRoom = (qint64(1) << 32) - (qint64(256) << 20);
    // The limit is 4096 - 256 = 3840 MiB, compared with the pixels plus a 64th. 3700 MiB becomes
    // about 3758 and stays classic; 3800 MiB becomes about 3859 and needs a BigTIFF.
    const bool big = pixelBytes + pixelBytes / 64 > kClassicRoom;
    if (path.isEmpty() || count < 1)
        return IMG_ERROR_INVALID_PARAMETER;
    const QFileInfo target(path);
    // The temporary file lies in the target's own directory because rename cannot cross file
    // systems. Until auto-removal is switched off below, every early return deletes it.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return IMG_ERROR_FILE_OPEN;
    {
        // The inner scope ends the writer before the file is flushed and renamed, so nothing it
        // holds can reach the file afterwards.
        codec::TiffPageWriter writer(file, packBits, big);
        for (int i = 0; i < count; ++i) {
            const BitmapData* pixels = page(i);
            if (!pixels || pixels->IsNull())
                return IMG_ERROR_NO_BITMAP;
            StatusReporter part = status.Part(i, count);
            if (const int rc = writer.Add(*pixels, part); rc != IMG_SUCCESS)
                return rc;
        }
        if (const int rc = writer.Finish(); rc != IMG_SUCCESS)
            return rc;
    }
    // As a saved file would have, not the temporary file's owner-only mode.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // flush hands Qt's buffer to the system and fsync puts it on disk. Renaming earlier could
    // leave the target's name on incomplete data after a crash.
    if (!file.flush() || ::fsync(file.handle()) != 0)
        return IMG_ERROR_FILE_WRITE;
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return IMG_ERROR_FILE_WRITE;
    // After the rename the temporary name no longer belongs to this file, so the destructor must
    // not remove anything by it.
    file.setAutoRemove(false);
    return IMG_SUCCESS;
}

} // namespace imagefile

namespace codec {

// Each format starts with a different first byte, so the order of the tests does not affect the
// answer. A match is only a hint, since two letters suffice for BMP; the decoder still has to
// check the rest.
ImageFileFormat IdentifyFormat(const uchar* d, qint64 size)
{
    if (!d || size < 4)
        return IMG_FORMAT_UNKNOWN;
    // 42 marks a classic TIFF and 43 a BigTIFF, stored in the byte order that II (little-endian)
    // or MM (big-endian) announces.
    if ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
        (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)))
        return IMG_FORMAT_TIFF;
    if (size >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        return IMG_FORMAT_PNG;
    if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return IMG_FORMAT_JPEG;
    if (d[0] == 'B' && d[1] == 'M')
        return IMG_FORMAT_BMP;
    // PCX has no signature beyond its maker byte, a known version and RLE or raw encoding.
    if (d[0] == 0x0A && (d[1] <= 5 && d[1] != 1) && d[2] <= 1 && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
        return IMG_FORMAT_PCX;
    return IMG_FORMAT_UNKNOWN;
}

} // namespace codec

ImageFileFormat IdentifyImageFormat(const QByteArray& bytes)
{
    return codec::IdentifyFormat(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}
