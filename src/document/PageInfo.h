// One page of a document and everything it owns: its objects, its image with a one-level
// undo image, its erase list, its record table and the PNG cache file of its image.
#pragma once

#include "dbimport/DynTable.h"
#include "objects/EraseList.h"
#include "objects/TranspBaseClass.h"
#include "platform/Geometry.h"
#include "imaging/LMyBitmap.h"
#include "platform/WinTypes.h"

#include <QFile>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

class CArchive;
class CKestraneDoc;
class PAGEINFO;
struct PageReadAhead;

// A document file kept open for the page images it holds, so that their bytes stay readable
// after the file is saved over (the save renames a new file over the name) and are read only
// when needed. Reads are positioned and safe from any thread.
class CPageBytesFile {
public:
    // Duplicates the descriptor of an open file; invalid when that fails.
    explicit CPageBytesFile(int fd);
    ~CPageBytesFile();
    CPageBytesFile(const CPageBytesFile&) = delete;
    CPageBytesFile& operator=(const CPageBytesFile&) = delete;
    bool IsValid() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // Whether the file still reaches that far.
    bool Holds(qint64 offset, qint64 count) const;
    // Exactly count bytes at offset into out; false when the file ends before.
    bool ReadInto(qint64 offset, qint64 count, char* out) const;
    // Exactly count bytes at offset, or an empty array when the file no longer holds them
    // (it shrank since it was read).
    QByteArray Read(qint64 offset, qint64 count) const;

private:
    int m_fd = -1;
};

// Pixel bytes that decoded page images may hold together before the least recently used pages
// drop theirs; set from the program's settings, 1 GiB by default.
inline constexpr qint64 kDefaultPageImageBudget = qint64(1) << 30;
qint64 PageImageBudget();
void SetPageImageBudget(qint64 bytes);
// Drops the least recently used decoded page images (with a valid cache) until the decoded
// ones fit the budget; `keep` keeps its pixels whatever the budget says.
void KeepPageImageBudget(const PAGEINFO* keep = nullptr);
// Pixel bytes all decoded page images hold now, with those that decodes read ahead hold or
// are about to (posted, running, or finished and not taken).
qint64 DecodedPageImageBytes();
// PNG bytes of small page caches that their pages keep in memory beside the cache file, so
// that saving, and decoding a dropped image again, need not open and read one file per page.
// Pages keep them while they fit together under the limit (64 MiB by default), each only when
// its PNG is small beside its pixels.
inline constexpr qint64 kDefaultHeldPageCacheLimit = qint64(64) << 20;
qint64 HeldPageCacheLimit();
void SetHeldPageCacheLimit(qint64 bytes);
qint64 HeldPageCacheBytes();
class CTranspText;

// A page's objects, owned, read like a list of pointers. New objects go to the tail; drawing
// and hit tests run from the tail, so the head is on top. Only the page changes it, so that
// the field-object list and the record table stay in step with it.
class CTranspObjectList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CTranspBaseClass*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CTranspBaseClass*;

        const_iterator() = default;
        CTranspBaseClass* operator*() const { return m_at->get(); }
        CTranspBaseClass* operator[](difference_type n) const { return m_at[n].get(); }
        const_iterator& operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_at; return was; }
        const_iterator& operator--() { --m_at; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_at; return was; }
        const_iterator& operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        friend class CTranspObjectList;
        using Base = std::vector<std::unique_ptr<CTranspBaseClass>>::const_iterator;
        explicit const_iterator(Base at) : m_at(at) {}
        Base m_at;
    };
    using iterator = const_iterator;

    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    CTranspBaseClass* at(qsizetype i) const { return m_items[size_t(i)].get(); }
    CTranspBaseClass* operator[](qsizetype i) const { return at(i); }
    CTranspBaseClass* first() const { return m_items.front().get(); }
    CTranspBaseClass* last() const { return m_items.back().get(); }
    // -1 when the list does not hold the object.
    qsizetype indexOf(const CTranspBaseClass* object) const;
    bool contains(const CTranspBaseClass* object) const { return indexOf(object) >= 0; }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    // The pointers in list order, for comparing and for walking while the list changes.
    QList<CTranspBaseClass*> ToList() const;

private:
    friend class PAGEINFO;
    std::vector<std::unique_ptr<CTranspBaseClass>> m_items;
};

class PAGEINFO {
public:
    explicit PAGEINFO(CKestraneDoc* doc);
    // Deletes the cache file and destroys the page's objects.
    ~PAGEINFO();
    PAGEINFO(const PAGEINFO&) = delete;
    PAGEINFO& operator=(const PAGEINFO&) = delete;

    // ---- Objects. The page keeps its field-object list (the text boxes that are form
    // fields, in object-list order) in step with every change of the object list. Adding an
    // object leaves its record field to the caller, who knows whether its values come with
    // it; removing one always removes its field.
    const CTranspObjectList& Objects() const { return m_ObjectsList; }
    const QList<CTranspText*>& FieldObjects() const { return m_FieldObjectsList; }
    // Onto the tail; answers the object.
    CTranspBaseClass* AddObject(std::unique_ptr<CTranspBaseClass> object);
    // Before the object at `position` (past the tail: onto the tail).
    CTranspBaseClass* InsertObject(qsizetype position, std::unique_ptr<CTranspBaseClass> object);
    // Out of the page, still alive: the object and the field lists let go of it; its record
    // field stays in the table for the caller to carry along or remove. Null when the page
    // does not hold it.
    std::unique_ptr<CTranspBaseClass> TakeObject(CTranspBaseClass* object);
    // Every object out of the page at once, in list order, as TakeObject takes each.
    std::vector<std::unique_ptr<CTranspBaseClass>> TakeAllObjects();
    // Every deletion of an object goes here: its record field (a text box's or check mark's)
    // leaves the table, the object leaves both lists, the document forgets it as its pending
    // new text box, and it is destroyed. False when the page does not hold it.
    bool RemoveObject(CTranspBaseClass* object);
    // Every object, each as RemoveObject does.
    void RemoveAllObjects();
    // Moves the object at `from` to index `to` of the list, with its record field.
    bool MoveObject(qsizetype from, qsizetype to);
    // The first object of that name; null when there is none.
    CTranspBaseClass* FindObject(const CString& name) const;
    // Builds the field-object list again, for a text box that became or stopped being a field.
    void UpdateFieldObjects();
    // The record field of the object at that position: the text boxes and check marks before
    // it.
    int FieldIndexAt(qsizetype position) const;
    static bool IsRecordObject(const CTranspBaseClass* object);

    // ---- The page image. Its pixels are decoded on demand: under the memory budget for
    // page images (PageImageBudget) a page that has a valid cache may drop them, and a page
    // read from a document file is decoded from the bytes in that file. Every use of the
    // pixels goes through Image(), which decodes them again when they were dropped.
    LMyBitmap& Image();
    // Whether the page has an image, decoded or not; decodes nothing.
    bool HasImage() const { return m_Bitmap.IsAllocated() || m_bEvicted; }
    bool IsImageDecoded() const { return m_Bitmap.IsAllocated(); }
    // Size, depth and resolution of the image without decoding it; zeros without an image.
    BitmapInfo ImageInfo() const;
    // Drops the decoded pixels when the cache holds the image; false when it cannot.
    bool EvictImage();
    // The image, its position, its cache and its modified flag change places with another
    // page's (a page read or built aside becoming the document's).
    void SwapImage(PAGEINFO& other);
    // Makes freshly decoded pixels the page image with their PNG as the cache.
    bool AdoptImage(BitmapData&& pixels, const QByteArray& png);

    LMyBitmap m_UndoBitmap;
    CPoint m_ImagePos;       // text units
    CPoint m_UndoImagePos;
    CEraseList m_EraseList;
    // One field per text box and check mark, one row per record.
    CDynTable m_DBTable;
    CKestraneDoc* m_pDoc;
    bool m_bImageModified = false;
    // 4 + the PNG length while the cache file holds the image, else 0.
    std::int32_t m_nCacheSize = 0;
    QString m_strCacheName;

    bool IsImageModified() const { return m_bImageModified && HasImage(); }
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
    bool HasCache() const { return HasImage() && m_nCacheSize != 0; }
    // The page image as PNG bytes: the cache's when it is valid, else a fresh encode. Empty
    // without an image or when it cannot be encoded.
    QByteArray ImagePng();

    // The page image as int32 n and n bytes of PNG. Storing copies the cache when it is valid
    // and otherwise encodes (with recache also renewing a cache the page has); a page without
    // an image is n = 0. Loading decodes into the page image and keeps PNG bytes as the
    // cache; n = 0 leaves the page without an image. Damaged, undecodable or cancelled input
    // throws CArchiveException and leaves the page image as it was.
    void SerializeBitmapPNG(CArchive& ar, bool recache);
    void SerializeBitmap(CArchive& ar) { SerializeBitmapPNG(ar, true); }
    // Reads a page image of a document file as SerializeBitmap does, except that PNG bytes in a
    // file are only checked and located there: DecodeReadImages decodes them afterwards, and
    // the page's cache then refers to them where they lie instead of copying them.
    // `file` is the document file shared by the pages of one reading, opened at the first.
    void ReadBitmapPNG(CArchive& ar, std::shared_ptr<const CPageBytesFile>& file);
    // Checks the images ReadBitmapPNG located by the chunks before their pixels (sizes, depths,
    // resolutions and that the bytes can hold the pixels claimed), which the pages then report
    // without decoding, and decodes the first page's image (the one shown first) on the page
    // pool; the others are decoded when they are asked for. A damaged image or one the first
    // page cannot decode throws as SerializeBitmap does, and Esc throws after stopping the
    // pool; either way no page takes an image.
    static void DecodeReadImages(const std::vector<PAGEINFO*>& pages);
    // Decodes the pages' images that are not decoded, together on the page pool (taking what
    // was read ahead for them), then keeps the memory budget.
    static void DecodeImages(const std::vector<PAGEINFO*>& pages);
    // Posts decodes of the window's images to the page pool without waiting for them: the
    // window is the page about to be shown (kept decoded; its decode goes first, so that the
    // others run beside it) and the pages the user is likely to show next, most likely first.
    // As many are posted as keep the pool's threads busy, and only while they fit the budget
    // beside the decoded images, for which decoded pages outside the window and behind the
    // one being posted give way, least recently used first.
    // Read-aheads of the other `pages` that have not finished are dropped, so that the pool
    // turns to the pages wanted now. Results are taken by TakeReadAheads or when the page's
    // image is asked for, on this thread.
    static void ReadAhead(const std::vector<PAGEINFO*>& window, const QList<PAGEINFO*>& pages);
    // Makes the read-aheads that finished the images of their pages; with `wait`, every one,
    // after waiting for all read-ahead jobs to end (those dropped too). A page that changed
    // since its read-ahead was posted, or whose read-ahead failed, stays as it is and decodes
    // on demand.
    static void TakeReadAheads(bool wait = false);
    // Whether a decode of the image read ahead is on its way (posted, running, or finished
    // and not taken).
    bool IsReadingAhead() const { return m_ReadAhead != nullptr; }

    // Makes this new page of `doc` (at index `page`) a copy of a page of another open
    // document: image, erase list, objects under new unique names with their fields, and
    // the records padded to the larger record count of the two documents.
    bool CopyPage(PAGEINFO* source, CKestraneDoc* doc, int page);

private:
    void RemoveAt(qsizetype position, int field);

    LMyBitmap m_Bitmap;
    // The pixels were dropped (or not decoded yet); the cache holds the image.
    bool m_bEvicted = false;
    BitmapInfo m_EvictedInfo;
    // A cache in a document file that is still open: the PNG's n bytes at this offset.
    std::shared_ptr<const CPageBytesFile> m_CacheFile;
    qint64 m_nCacheOffset = 0;
    // When the page's pixels were last asked for, for the memory budget.
    quint64 m_nLastUse = 0;
    // The decode read ahead for the cache as it stood; dropped with every change of the
    // image or its cache, so that a page never receives pixels of another state.
    std::shared_ptr<PageReadAhead> m_ReadAhead;
    bool TakeReadAhead(bool wait);
    void DropReadAhead();
    // Writes the cache as the stored image (int32 n and the PNG) when it still is what it
    // says; false, with nothing written, when it is not.
    bool WriteCachedImage(CArchive& ar) const;
    void ForgetCache();
    void Register();
    void Unregister();
    qint64 DecodedBytes() const;
    friend qint64 DecodedPageImageBytes();
    friend qint64 HeldPageCacheBytes();
    // The PNG of the page's own cache file, the same bytes, while it is small and fits the
    // limit of held caches; empty otherwise. Every change of the cache replaces or drops it.
    QByteArray m_HeldPng;
    // Keeps the PNG just written to the cache file when the limit allows.
    void HoldCache(const void* png, qint64 n);
    // The cache no longer stands for the image (its file is left as it is).
    void InvalidateCache();
    friend struct PageImageAccess;

    CTranspObjectList m_ObjectsList;
    // Not owning.
    QList<CTranspText*> m_FieldObjectsList;

    // Replaces the cache's content by what `write` stores; the cache is valid only when all
    // of it was written.
    bool WriteCache(const std::function<void(CArchive&)>& write);
};
