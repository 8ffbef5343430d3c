/*
 * Keeps a page's objects, its field texts and its table's fields in the same order, and moves the
 * page's image between memory, a cache file and a document archive. Insertions, moves and removals
 * go through the object list, which owns the objects; the field list holds plain pointers into it
 * and is updated with it. The image cache is a count followed by PNG bytes. Its recorded size is
 * zero while it is being written and is set only after a complete write, so a failed write leaves
 * no cache to read. Saving copies the cache if it can and encodes the pixels otherwise.
 */
#include "document/PageInfo.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"
#include "imaging/ImageCodecs.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "objects/TranspBaseClass.h"
#include "platform/UserFolders.h"
#include "document/KestraneDoc.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspText.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {
// The 32-bit count before the PNG; m_nCacheSize includes it, so a PNG of 1000 bytes gives a cache
// size of 1004.
constexpr qint64 kCountSize = 4;

// The image as PNG, showing progress (Esc cancels); empty when it cannot be encoded or stored.
QByteArray EncodePagePng(LMyBitmap& image)
{
    QByteArray png;
    image.EnableStatusCallBack(true);
    const int rc = image.SaveMemory(png, IMG_FORMAT_PNG, 0);
    image.EnableStatusCallBack(false);
    // The count and the PNG together must fit the 32-bit cache size, hence the limit four bytes
    // below the maximum.
    if (rc != IMG_SUCCESS || png.size() > std::numeric_limits<std::int32_t>::max() - kCountSize)
        return {};
    return png;
}
}

PAGEINFO::PAGEINFO(CKestraneDoc* doc) : m_pDoc(doc) { Register(); }

PAGEINFO::~PAGEINFO()
{
    // Leaving the page list first keeps the budget from touching a dying page. ForgetCache then
    // clears the evicted mark, without which DeleteCacheFile would decode the pixels just to throw
    // them away.
    Unregister();
    ForgetCache();
    DeleteCacheFile();
    RemoveAllObjects();
}

// ---------------------------------------------------------------------------------------
// Objects

qsizetype CTranspObjectList::indexOf(const CTranspBaseClass* object) const
{
    const auto at = std::find_if(m_items.begin(), m_items.end(), [object](const auto& o) { return o.get() == object; });
    return at == m_items.end() ? -1 : qsizetype(at - m_items.begin());
}

QList<CTranspBaseClass*> CTranspObjectList::ToList() const { return QList<CTranspBaseClass*>(begin(), end()); }

// Tells whether an object owns a field of the table: texts and check marks do. Null gives false.
bool PAGEINFO::IsRecordObject(const CTranspBaseClass* object)
{
    return dynamic_cast<const CTranspText*>(object) || dynamic_cast<const CTranspCheckMark*>(object);
}

// Counts the record objects before a position, which is the field index of a record object
// standing there. With a text, an object without a field and a check mark, position 2 gives field
// 1.
int PAGEINFO::FieldIndexAt(qsizetype position) const
{
    const auto end = m_ObjectsList.begin() + std::clamp<qsizetype>(position, 0, m_ObjectsList.size());
    return int(std::count_if(m_ObjectsList.begin(), end, IsRecordObject));
}

void PAGEINFO::UpdateFieldObjects()
{
    // Rebuilt in object order. Check marks have table fields but do not belong in this list.
    m_FieldObjectsList.clear();
    for (CTranspBaseClass* object : m_ObjectsList) {
        auto* text = dynamic_cast<CTranspText*>(object);
        if (text && text->IsFieldObject())
            m_FieldObjectsList.append(text);
    }
}

CTranspBaseClass* PAGEINFO::AddObject(std::unique_ptr<CTranspBaseClass> object)
{
    return InsertObject(m_ObjectsList.size(), std::move(object));
}

CTranspBaseClass* PAGEINFO::InsertObject(qsizetype position, std::unique_ptr<CTranspBaseClass> object)
{
    if (!object)
        return nullptr;
    CTranspBaseClass* added = object.get();
    auto& items = m_ObjectsList.m_items;
    const qsizetype at = std::clamp<qsizetype>(position, 0, m_ObjectsList.size());
    items.insert(items.begin() + at, std::move(object));
    auto* text = dynamic_cast<CTranspText*>(added);
    if (text && text->IsFieldObject()) {
        // The size already includes the new object: a fourth one added at position 3 is last and
        // is simply appended. Further forward, the list is rebuilt to keep its order.
        if (at == m_ObjectsList.size() - 1)
            m_FieldObjectsList.append(text);
        else
            UpdateFieldObjects();
    }
    return added;
}

// Hands ownership to the caller, or null when the object is not on this page. The table keeps the
// object's field; RemoveAt is what removes both.
std::unique_ptr<CTranspBaseClass> PAGEINFO::TakeObject(CTranspBaseClass* object)
{
    const qsizetype position = m_ObjectsList.indexOf(object);
    if (position < 0)
        return nullptr;
    auto& items = m_ObjectsList.m_items;
    std::unique_ptr<CTranspBaseClass> taken = std::move(items[size_t(position)]);
    items.erase(items.begin() + position);
    m_FieldObjectsList.removeIf([object](CTranspText* text) { return static_cast<CTranspBaseClass*>(text) == object; });
    return taken;
}

std::vector<std::unique_ptr<CTranspBaseClass>> PAGEINFO::TakeAllObjects()
{
    m_FieldObjectsList.clear();
    return std::exchange(m_ObjectsList.m_items, {});
}

void PAGEINFO::RemoveAt(qsizetype position, int field)
{
    CTranspBaseClass* object = m_ObjectsList.at(position);
    // The caller counts the field while the object is still in the list; a negative field leaves
    // the table alone.
    if (field >= 0 && IsRecordObject(object))
        m_DBTable.RemoveField(field);
    if (m_pDoc && m_pDoc->GetNewTextBox() == object)
        m_pDoc->SetNewTextBox(nullptr);
    // The returned owner is discarded, which destroys the object, so the document's pointer to it
    // had to be cleared before.
    TakeObject(object);
}

bool PAGEINFO::RemoveObject(CTranspBaseClass* object)
{
    const qsizetype position = m_ObjectsList.indexOf(object);
    if (position < 0)
        return false;
    RemoveAt(position, FieldIndexAt(position));
    return true;
}

void PAGEINFO::RemoveAllObjects()
{
    // The objects' fields are the table's first ones; taking them in one go spares a
    // relayout of every record per field.
    const int fields = FieldIndexAt(m_ObjectsList.size());
    // The table may have further fields after those of the objects. Then only the objects' fields
    // go, last to first, so that the remaining indexes stay valid.
    if (fields >= m_DBTable.GetFieldCount())
        m_DBTable.RemoveAllFields();
    else
        for (int f = fields - 1; f >= 0; --f)
            m_DBTable.RemoveField(f);
    // All at once from the end: finding each object again by its pointer would make a
    // page of many objects take time by the square of their count to close.
    if (m_pDoc && m_pDoc->GetNewTextBox() && m_ObjectsList.contains(m_pDoc->GetNewTextBox()))
        m_pDoc->SetNewTextBox(nullptr);
    m_FieldObjectsList.clear();
    auto& items = m_ObjectsList.m_items;
    while (!items.empty())
        items.pop_back();
}

// The target is the index after the object has been taken out: moving 0 to 2 in A B C gives B C A.
bool PAGEINFO::MoveObject(qsizetype from, qsizetype to)
{
    const qsizetype count = m_ObjectsList.size();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    const int oldField = FieldIndexAt(from);
    auto& items = m_ObjectsList.m_items;
    std::unique_ptr<CTranspBaseClass> moving = std::move(items[size_t(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(moving));
    UpdateFieldObjects();
    const int newField = FieldIndexAt(to);
    // Nothing to do in the table for an object without a field, for a move that passed no record
    // object, or when the table lacks that field.
    if (!IsRecordObject(m_ObjectsList.at(to)) || oldField == newField || oldField >= m_DBTable.GetFieldCount())
        return true;
    // The field and its values go where the object's field now is.
    const CString name = m_DBTable.GetFieldName(oldField);
    // Values are copied out first because removing the field takes them along. The new index
    // already leaves out the moved field: moving the first of three gives 2, the end of the two
    // that remain.
    std::vector<CVariant> values;
    for (int r = 0; r < m_DBTable.GetRecordCount(); ++r)
        values.push_back(m_DBTable.GetFieldValue(r, oldField));
    m_DBTable.RemoveField(oldField);
    const int at = m_DBTable.InsertField(newField, name.constData());
    for (int r = 0; r < int(values.size()); ++r)
        m_DBTable.SetFieldValue(r, at, values[size_t(r)]);
    return true;
}

CTranspBaseClass* PAGEINFO::FindObject(const CString& name) const
{
    const auto at = std::find_if(m_ObjectsList.begin(), m_ObjectsList.end(),
                                 [&name](CTranspBaseClass* o) { return o->GetObjectName() == name; });
    return at == m_ObjectsList.end() ? nullptr : *at;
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
        // The file must outlive this object, which only picks a unique name; DeleteCacheFile
        // removes it later.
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
    // Sets the size to zero before the file is truncated, so every failed return below leaves the
    // cache marked as absent.
    InvalidateCache();
    // From now on the cache is the page's own file, whatever it referred to before.
    m_CacheFile.reset();
    m_nCacheOffset = 0;
    QFile file;
    if (!CreateCacheFile(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    try {
        // The archive ends with this block, before the file position is taken as the cache size.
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
        InvalidateCache();
        if (n == 0)
            WriteErrorLog(LoadResString(IDS_EMPTY_PNG_BUFFER).constData());
        return false;
    }
    // This layout is what ReadSpot checks: the count must equal the file's size less four.
    if (!WriteCache([&](CArchive& ar) {
            ar << static_cast<std::int32_t>(n);
            ar.Write(png, n);
        }))
        return false;
    HoldCache(png, n);
    return true;
}

bool PAGEINFO::CacheImage()
{
    // Encoding needs the pixels before the old cache, which may be all that holds them, is
    // overwritten.
    if (!Image().IsAllocated()) {
        InvalidateCache();
        return false;
    }
    const QByteArray png = EncodePagePng(m_Bitmap);
    if (png.isEmpty()) {
        InvalidateCache();
        return false;
    }
    return CacheImage(png.constData(), png.size());
}

// Marks the cache as unusable but keeps the file and its name for the next write. The evicted mark
// stays too, so pixels still needed must be decoded beforehand.
void PAGEINFO::InvalidateCache()
{
    DropReadAhead();
    m_nCacheSize = 0;
    m_HeldPng.clear();
}

void PAGEINFO::DeleteCacheFile()
{
    // Pixels that only the cache holds are decoded first, so that no image is lost with it.
    if (m_bEvicted && !m_Bitmap.IsAllocated() && m_nCacheSize != 0)
        Image();
    // Only the page's own file is removed below; a document file it referred to is merely let go.
    ForgetCache();
    if (!m_strCacheName.isEmpty())
        QFile::remove(m_strCacheName);
    m_strCacheName.clear();
    m_nCacheSize = 0;
}

void PAGEINFO::SerializeBitmapPNG(CArchive& ar, bool recache)
{
    if (ar.IsStoring()) {
        // A false return means nothing was written yet, so encoding can still start at the same
        // place; later failures throw instead.
        if (HasCache() && WriteCachedImage(ar))
            return;
        const bool hadImage = HasImage();
        LMyBitmap& image = Image();
        if (!image.IsAllocated()) {
            // An image that can no longer be read must not be saved as a page without one.
            if (hadImage)
                throw CArchiveException(CArchiveException::genericException);
            // A zero count stands for a page without an image, and loading returns on it.
            ar << std::int32_t(0);
            return;
        }
        const QByteArray png = EncodePagePng(image);
        if (png.isEmpty())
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
    // Decoded into a local bitmap, so that a cancelled or failed load throws with the page's
    // present image untouched.
    LMyBitmap decoded;
    decoded.EnableStatusCallBack(true);
    const int rc = decoded.LoadMemory(bytes);
    decoded.EnableStatusCallBack(false);
    // A page that opened without its image would lose it at the next save.
    if (rc == IMG_ERROR_USER_ABORT)
        throw CArchiveException(CArchiveException::genericException);
    if (rc != IMG_SUCCESS)
        throw CArchiveException(CArchiveException::badSchema);
    ForgetCache();
    m_Bitmap = std::move(decoded);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // PNG bytes become the cache as they are, without encoding again. With another format the page
    // has only its pixels and no cache.
    if (codec::IdentifyFormat(data, bytes.size()) == IMG_FORMAT_PNG)
        CacheImage(bytes.constData(), bytes.size());
    else
        DeleteCacheFile();
}
