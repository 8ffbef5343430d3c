// One page of a document and everything it owns: its objects, its image with a one-level
// undo image, its erase list, its record table and the PNG cache file of its image.
#pragma once

#include "dbimport/DynTable.h"
#include "objects/EraseList.h"
#include "platform/Geometry.h"
#include "imaging/LMyBitmap.h"
#include "platform/WinTypes.h"

#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class CArchive;
class CKestraneDoc;
class CTranspBaseClass;
class CTranspText;

using CTranspObjectList = QList<CTranspBaseClass*>;

class PAGEINFO {
public:
    explicit PAGEINFO(CKestraneDoc* doc);
    // Deletes the cache file and destroys the page's objects.
    ~PAGEINFO();
    PAGEINFO(const PAGEINFO&) = delete;
    PAGEINFO& operator=(const PAGEINFO&) = delete;

    // New objects go to the tail; drawing and hit tests run from the tail, so the head is on
    // top. Owning.
    CTranspObjectList m_ObjectsList;
    LMyBitmap m_Bitmap;
    LMyBitmap m_UndoBitmap;
    CPoint m_ImagePos;       // text units
    CPoint m_UndoImagePos;
    // The text boxes that are form fields, in object-list order; not owning.
    QList<CTranspText*> m_FieldObjectsList;
    CEraseList m_EraseList;
    // One field per text box and check mark, one row per record.
    CDynTable m_DBTable;
    CKestraneDoc* m_pDoc;
    bool m_bImageModified = false;
    // 4 + the PNG length while the cache file holds the image, else 0.
    std::int32_t m_nCacheSize = 0;
    QString m_strCacheName;

    bool IsImageModified() const { return m_bImageModified && m_Bitmap.IsAllocated(); }
    void SetImageModified(bool modified) { m_bImageModified = modified; }

    // Opens the cache file, making its name (an empty "QVI" file in the private temporary
    // folder) first when there is none and the mode writes; false when it cannot.
    bool CreateCacheFile(QFile& file, QIODevice::OpenMode mode);
    // The cache holds int32 n and the n bytes of PNG.
    bool CacheImage(const void* png, qint64 n);
    // Encodes the page image into the cache; false, with no valid cache, when there is no
    // image or it cannot be written.
    bool CacheImage();
    void DeleteCacheFile();
    bool HasCache() const { return m_Bitmap.IsAllocated() && m_nCacheSize != 0; }

    // The page image as int32 n and n bytes of PNG. Storing copies the cache when it is valid
    // and otherwise encodes (with recache also renewing a cache the page has); a page without
    // an image is n = 0. Loading decodes into the page image and keeps PNG bytes as the
    // cache; n = 0 leaves the page without an image. Damaged, undecodable or cancelled input
    // throws CArchiveException and leaves the page image as it was.
    void SerializeBitmapPNG(CArchive& ar, bool recache);
    void SerializeBitmap(CArchive& ar) { SerializeBitmapPNG(ar, true); }

    // Makes this new page of `doc` (at index `page`) a copy of a page of another open
    // document: image, erase list, objects under new unique names with their fields, and
    // the records padded to the larger record count of the two documents.
    bool CopyPage(PAGEINFO* source, CKestraneDoc* doc, int page);

private:
    // Replaces the cache's content by what `write` stores; the cache is valid only when all
    // of it was written.
    bool WriteCache(const std::function<void(CArchive&)>& write);
    // The cache's content when it is exactly what the page's cache size says; empty otherwise.
    QByteArray ReadValidCache();
};
