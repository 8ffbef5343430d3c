#include "document/PageInfo.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"
#include "imaging/ImageCodecs.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "objects/TranspBaseClass.h"
#include "platform/UserFolders.h"

#include <QTemporaryFile>

#include <cstring>
#include <limits>

namespace {
constexpr qint64 kCountSize = 4;
}

PAGEINFO::PAGEINFO(CKestraneDoc* doc) : m_pDoc(doc) {}

PAGEINFO::~PAGEINFO()
{
    DeleteCacheFile();
    qDeleteAll(m_ObjectsList);
}

bool PAGEINFO::CreateCacheFile(QFile& file, QIODevice::OpenMode mode)
{
    if (m_strCacheName.isEmpty()) {
        // There is nothing to read before a cache was written.
        if (!(mode & QIODevice::WriteOnly))
            return false;
        const QString dir = UserFolders::PrivateTempDir();
        if (dir.isEmpty())
            return false;
        QTemporaryFile made(dir + QStringLiteral("/QVIXXXXXX"));
        made.setAutoRemove(false);
        if (!made.open())
            return false;
        m_strCacheName = made.fileName();
    }
    file.setFileName(m_strCacheName);
    return file.open(mode);
}

bool PAGEINFO::WriteCache(const std::function<void(CArchive&)>& write)
{
    m_nCacheSize = 0;
    QFile file;
    if (!CreateCacheFile(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    try {
        CArchive ar(&file, CArchive::store);
        write(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    const qint64 written = file.pos();
    if (!file.flush() || written <= kCountSize || written > std::numeric_limits<std::int32_t>::max())
        return false;
    m_nCacheSize = static_cast<std::int32_t>(written);
    return true;
}

bool PAGEINFO::CacheImage(const void* png, qint64 n)
{
    if (n <= 0 || n > std::numeric_limits<std::int32_t>::max() - kCountSize) {
        m_nCacheSize = 0;
        if (n == 0)
            WriteErrorLog(LoadResString(IDS_EMPTY_PNG_BUFFER).constData());
        return false;
    }
    return WriteCache([&](CArchive& ar) {
        ar << static_cast<std::int32_t>(n);
        ar.Write(png, n);
    });
}

bool PAGEINFO::CacheImage()
{
    if (!m_Bitmap.IsAllocated()) {
        m_nCacheSize = 0;
        return false;
    }
    return WriteCache([this](CArchive& ar) { SerializeBitmapPNG(ar, false); });
}

void PAGEINFO::DeleteCacheFile()
{
    if (!m_strCacheName.isEmpty())
        QFile::remove(m_strCacheName);
    m_strCacheName.clear();
    m_nCacheSize = 0;
}

QByteArray PAGEINFO::ReadValidCache()
{
    QFile file;
    if (!CreateCacheFile(file, QIODevice::ReadOnly)) {
        m_nCacheSize = 0;
        m_strCacheName.clear();
        return {};
    }
    if (file.size() != m_nCacheSize)
        return {};
    QByteArray content = file.readAll();
    // The file lies in a folder of this process alone, but it is still a file: its count
    // must say what its length says before it stands for the image.
    std::int32_t n = 0;
    if (content.size() != m_nCacheSize || content.size() <= kCountSize)
        return {};
    std::memcpy(&n, content.constData(), sizeof n);
    return n == content.size() - kCountSize ? content : QByteArray();
}

void PAGEINFO::SerializeBitmapPNG(CArchive& ar, bool recache)
{
    if (ar.IsStoring()) {
        if (HasCache()) {
            const QByteArray cached = ReadValidCache();
            if (!cached.isEmpty()) {
                ar.Write(cached);
                return;
            }
        }
        if (!m_Bitmap.IsAllocated()) {
            ar << std::int32_t(0);
            return;
        }
        QByteArray png;
        m_Bitmap.EnableStatusCallBack(true);
        const int rc = m_Bitmap.SaveMemory(png, IMG_FORMAT_PNG, 0);
        m_Bitmap.EnableStatusCallBack(false);
        if (rc != IMG_SUCCESS || png.isEmpty() || png.size() > std::numeric_limits<std::int32_t>::max() - kCountSize)
            throw CArchiveException(CArchiveException::genericException);
        ar << static_cast<std::int32_t>(png.size());
        ar.Write(png);
        if (recache && HasCache())
            CacheImage(png.constData(), png.size());
        return;
    }

    std::int32_t n = 0;
    ar >> n;
    if (n == 0)
        return;
    const QByteArray bytes = ar.ReadBytes(n);
    LMyBitmap decoded;
    decoded.EnableStatusCallBack(true);
    const int rc = decoded.LoadMemory(bytes);
    decoded.EnableStatusCallBack(false);
    // A page that opened without its image would lose it at the next save.
    if (rc == IMG_ERROR_USER_ABORT)
        throw CArchiveException(CArchiveException::genericException);
    if (rc != IMG_SUCCESS)
        throw CArchiveException(CArchiveException::badSchema);
    m_Bitmap = std::move(decoded);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (codec::IdentifyFormat(data, bytes.size()) == IMG_FORMAT_PNG)
        CacheImage(bytes.constData(), bytes.size());
    else
        DeleteCacheFile();
}
