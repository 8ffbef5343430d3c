// Building pages: from an image file, from bitmaps, and as copies of pages of other open
// documents with their objects and records.
#include "document/KestraneDoc.h"

#include "document/DocumentText.h"
#include "foundation/ErrorLog.h"
#include "document/ImagingProgress.h"
#include "foundation/MyProcs.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageFiles.h"
#include "imaging/PagePool.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The same kind of object made from the source's block, placed where the source stands.
// Null for a kind that cannot be copied this way, or when the block was refused.
std::unique_ptr<CTranspBaseClass> CopyObject(CTranspBaseClass* source, CViewHost* view, int page)
{
    const CMemBlock block = source->GetObData();
    if (block.IsNull())
        return nullptr;
    std::unique_ptr<CTranspBaseClass> copy;
    if (auto* text = dynamic_cast<CTranspText*>(source)) {
        const CPoint at = text->GetPosition();
        copy = std::make_unique<CTranspText>(view, block, at.x, at.y, page);
    } else if (auto* circle = dynamic_cast<CTranspCircle*>(source)) {
        const CPoint at = circle->GetCenter();
        copy = std::make_unique<CTranspCircle>(view, block, at.x, at.y, page);
    } else if (auto* graph = dynamic_cast<CTranspGraphClass*>(source)) {
        const CPoint at = graph->GetRect().TopLeft();
        if (dynamic_cast<CTranspCheckMark*>(source))
            copy = std::make_unique<CTranspCheckMark>(view, block, at.x, at.y, page);
        else if (dynamic_cast<CTranspEllipse*>(source))
            copy = std::make_unique<CTranspEllipse>(view, block, at.x, at.y, page);
        else if (dynamic_cast<CTranspRectangle*>(source))
            copy = std::make_unique<CTranspRectangle>(view, block, at.x, at.y, page);
        else if (dynamic_cast<CTranspLine*>(source))
            copy = std::make_unique<CTranspLine>(view, block, at.x, at.y, page);
        else if (dynamic_cast<CTranspFreehand*>(source))
            copy = std::make_unique<CTranspFreehand>(view, block, at.x, at.y, page);
        else if (dynamic_cast<CTranspImage*>(source)) {
            auto picture = std::make_unique<CTranspImage>(view, page);
            if (picture->Create(block, at.x, at.y))
                copy = std::move(picture);
            return copy;
        }
    }
    if (copy && copy->IsObDataRefused())
        return nullptr;
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------------------
// From an image file

bool CKestraneDoc::OpenImage(const CString& path)
{
    DEF_TRY
    ProcessMessages();
    CWaitCursor wait;
    if (!IsImageFormatSupported(path)) {
        ErrorBox(FormatDocumentText(IDS_IMAGE_TYPE_NOT_SUPPORTED, QString::fromUtf8(ExtractFileName(path))));
        return false;
    }
    CImagingProgress progress;
    std::vector<std::unique_ptr<PAGEINFO>> built;
    if (const int rc = BuildPagesFromFile(QString::fromUtf8(path), built); rc != IMG_SUCCESS) {
        if (rc != IMG_ERROR_USER_ABORT)
            ErrorBox(LBase::GetErrorString(rc));
        return false;
    }
    // A document that already has more pages (an image reverted after pages were added)
    // keeps its further pages as they are.
    const int loaded = int(built.size());
    while (m_Pages.size() < loaded) {
        PAGEINFO* page = NewPage();
        InitPageDBTable(page);
        m_Pages.append(page);
    }
    m_nPageCount = int(m_Pages.size());
    for (int i = 0; i < loaded; ++i) {
        m_Pages[i]->SwapImage(*built[size_t(i)]);
        m_Pages[i]->SetImageModified(built[size_t(i)]->m_bImageModified);
    }
    m_strSourceImagePath = path;
    return true;
    DEF_CATCH("CKestraneDoc::OpenImage")
    return false;
}

namespace {

struct EncodedPage {
    int rc = IMG_FAILURE;
    BitmapData pixels;
    QByteArray png;
};

// The progress display's answer: IMG_ERROR_USER_ABORT when the user asked to cancel.
int ShowProgress(int percent) { return LMyBitmap().StatusCallBack(percent); }

} // namespace

int CKestraneDoc::BuildPagesFromFile(const QString& path, std::vector<std::unique_ptr<PAGEINFO>>& out)
{
    // Page k + 1 is decoded here while pages up to k are encoded on the pool; their caches are
    // written here in page order as the encodings come back. The pages stay apart from the
    // document until all of them are done, so an error or Esc leaves it as it was.
    CPagePool& pool = CPagePool::Shared();
    COrderedJobs<EncodedPage> jobs(pool);
    std::vector<std::unique_ptr<PAGEINFO>> pages;
    size_t taken = 0;
    int shown = 0;
    // Decoding takes the first 90 percent; the encodings still running at its end the rest.
    StatusReporter status([&shown](int percent) {
        shown = percent * 9 / 10;
        return ShowProgress(shown);
    });
    const auto takeOne = [&]() -> int {
        std::optional<EncodedPage> encoded = jobs.Next([&shown] { return ShowProgress(shown) == IMG_SUCCESS; });
        if (jobs.Cancelled())
            return IMG_ERROR_USER_ABORT;
        if (!encoded)
            return IMG_ERROR_NO_MEMORY;
        if (encoded->rc == IMG_ERROR_USER_ABORT)
            return IMG_ERROR_USER_ABORT;
        PAGEINFO* page = pages[taken++].get();
        if (encoded->rc == IMG_SUCCESS && !encoded->png.isEmpty()) {
            page->AdoptImage(std::move(encoded->pixels), encoded->png);
        } else {
            // As a failed caching always was: the page keeps its pixels and the next save
            // encodes them.
            page->Image() = LMyBitmap(std::move(encoded->pixels));
        }
        KeepPageImageBudget(page);
        return IMG_SUCCESS;
    };
    const codec::PageSink sink = [&](int, int, BitmapData&& bitmap) -> int {
        auto page = std::unique_ptr<PAGEINFO>(NewPage());
        page->SetImageModified(false);
        if (bitmap.xResolution <= 0 || bitmap.yResolution <= 0) {
            bitmap.xResolution = m_ScreenResolution.x;
            bitmap.yResolution = m_ScreenResolution.y;
            page->SetImageModified(true);
        }
        pages.push_back(std::move(page));
        const qint64 pageBytes = std::max<qint64>(1, bitmap.image.sizeInBytes());
        jobs.Post([pixels = std::move(bitmap)](const std::atomic<bool>& cancelled) {
            EncodedPage encoded;
            StatusReporter stop([&cancelled](int) { return cancelled ? int(IMG_ERROR_USER_ABORT) : int(IMG_SUCCESS); });
            encoded.rc = codec::EncodePng(pixels, stop, encoded.png);
            encoded.pixels = pixels;
            return encoded;
        });
        // Each page being encoded holds its PNG beside its pixels, about as large again on a
        // noisy scan. Decoding runs ahead of the encoders by about kInFlightBytes of pixels:
        // four noisy colour A4 pages at 300 dpi, enough to keep encoding at the decoder's
        // pace on a busy machine while the build's peak stays within a fifth above the pixels
        // it keeps (page_bench: 1.15x on 20 such pages); at least two pages, so that
        // one always encodes while the next decodes, and never more than the pool runs.
        constexpr qint64 kInFlightBytes = qint64(128) << 20;
        const int inFlight = int(std::clamp<qint64>(kInFlightBytes / pageBytes, 2, pool.Threads()));
        while (jobs.Pending() > inFlight)
            if (const int rc = takeOne(); rc != IMG_SUCCESS)
                return rc;
        return IMG_SUCCESS;
    };
    int rc = imagefile::LoadFileEach(path, status, sink);
    while (rc == IMG_SUCCESS && jobs.Pending() > 0) {
        rc = takeOne();
        if (rc == IMG_SUCCESS && ShowProgress(90 + int(10 * qint64(taken) / qint64(pages.size()))) != IMG_SUCCESS)
            rc = IMG_ERROR_USER_ABORT;
    }
    if (rc != IMG_SUCCESS) {
        jobs.Cancel();
        return rc;
    }
    out = std::move(pages);
    return IMG_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// From bitmaps

bool CKestraneDoc::CreateFromBitmap(const LBitmapBase* bitmap, int x, int y)
{
    DEF_TRY
    PAGEINFO* page = GetPageInfo(0);
    if (!page || !bitmap || page->Image().Copy(*bitmap) != IMG_SUCCESS)
        return false;
    page->m_ImagePos = CPoint(x, y);
    page->SetImageModified(false);
    page->CacheImage();
    SetModifiedFlag(true);
    return true;
    DEF_CATCH("CKestraneDoc::CreateFromBitmap")
    return false;
}

bool CKestraneDoc::CreateFromBitmapList(LBitmapList* list)
{
    DEF_TRY
    if (!list)
        return false;
    const int count = list->GetItemsCount();
    while (m_Pages.size() < count) {
        PAGEINFO* page = NewPage();
        InitPageDBTable(page);
        m_Pages.append(page);
    }
    for (int i = 0; i < count; ++i) {
        PAGEINFO* page = m_Pages[i];
        if (list->ExtractItem(0, page->Image()) != IMG_SUCCESS)
            return false;
        page->m_ImagePos = CPoint();
        page->SetImageModified(true);
        page->CacheImage();
    }
    m_nPageCount = int(m_Pages.size());
    SetModifiedFlag(true);
    return true;
    DEF_CATCH("CKestraneDoc::CreateFromBitmapList")
    return false;
}

bool CKestraneDoc::AppendPageFromBitmap(const LBitmapBase* bitmap)
{
    DEF_TRY
    if (!bitmap || !bitmap->IsAllocated())
        return false;
    PAGEINFO* first = GetPageInfo(0);
    if (first && !first->HasImage()) {
        // A blank page of the same size, so that every page has an image.
        first->Image().Copy(*bitmap);
        first->Image().Fill(kWhite);
        first->m_ImagePos = CPoint();
        first->SetImageModified(false);
        first->CacheImage();
    }
    auto page = std::unique_ptr<PAGEINFO>(NewPage());
    if (page->Image().Copy(*bitmap) != IMG_SUCCESS)
        return false;
    page->SetImageModified(false);
    page->CacheImage();
    InitPageDBTable(page.get());
    m_Pages.append(page.release());
    m_nPageCount = int(m_Pages.size());
    SetModifiedFlag(true);
    return true;
    DEF_CATCH("CKestraneDoc::AppendPageFromBitmap")
    return false;
}

bool CKestraneDoc::AppendPagesFromBitmapList(LBitmapList* list)
{
    DEF_TRY
    if (!list)
        return false;
    for (int i = 0; i < list->GetItemsCount(); ++i) {
        LMyBitmap bitmap;
        if (list->GetItem(i, bitmap) != IMG_SUCCESS || !AppendPageFromBitmap(&bitmap))
            return false;
    }
    return true;
    DEF_CATCH("CKestraneDoc::AppendPagesFromBitmapList")
    return false;
}

bool CKestraneDoc::InitAbsentBitmaps(const LBitmapBase* bitmap)
{
    DEF_TRY
    if (!bitmap || !bitmap->IsAllocated())
        return false;
    for (PAGEINFO* page : std::as_const(m_Pages)) {
        if (page->HasImage())
            continue;
        page->Image().Copy(*bitmap);
        page->Image().Fill(kWhite);
        page->m_ImagePos = CPoint();
        page->SetImageModified(true);
        page->CacheImage();
    }
    return true;
    DEF_CATCH("CKestraneDoc::InitAbsentBitmaps")
    return false;
}

bool CKestraneDoc::AppendPage(PAGEINFO* page)
{
    DEF_TRY
    if (!page || m_Pages.contains(page))
        return false;
    page->m_pDoc = this;
    m_Pages.append(page);
    m_nPageCount = int(m_Pages.size());
    SetModifiedFlag(true);
    return true;
    DEF_CATCH("CKestraneDoc::AppendPage")
    return false;
}

// ---------------------------------------------------------------------------------------
// From pages of other documents

bool PAGEINFO::CopyPage(PAGEINFO* source, CKestraneDoc* doc, int page)
{
    DEF_TRY
    if (!source || !doc)
        return false;
    if (source->m_pDoc)
        source->m_pDoc->DoFieldsExchange(true);
    // The objects are placed against the image: without its origin they would no longer
    // line up with the form.
    if (source->HasImage()) {
        Image() = source->Image();
        m_ImagePos = source->m_ImagePos;
    }
    m_DBTable.RemoveAllRecords();
    m_DBTable.RemoveAllFields();
    // A page is copied only while it is new, so its erase list is the source's.
    m_EraseList = source->m_EraseList;

    CViewHost* view = doc->GetFirstView();
    for (CTranspBaseClass* object : source->Objects()) {
        std::unique_ptr<CTranspBaseClass> copy = CopyObject(object, view, page);
        if (!copy)
            continue;
        copy->SetObjectName(doc->GetUniqueObjectName(copy.get(), true).constData());
        copy->SetPage(page);
        CTranspBaseClass* added = AddObject(std::move(copy));
        if (IsRecordObject(added))
            m_DBTable.AddField(added->GetObjectName().constData());
    }

    const CDynTable& from = source->m_DBTable;
    const int records = std::max(from.GetRecordCount(), doc->GetRecordsCount());
    for (int r = 0; r < records; ++r)
        m_DBTable.AddRecord();
    const int fields = std::min(from.GetFieldCount(), m_DBTable.GetFieldCount());
    for (int r = 0; r < from.GetRecordCount(); ++r)
        for (int f = 0; f < fields; ++f)
            m_DBTable.SetFieldValue(r, f, from.GetFieldValue(r, f));
    return true;
    DEF_CATCH("PAGEINFO::CopyPage")
    return false;
}

bool CKestraneDoc::AppendPagesFromPagesList(const QList<PAGEINFO*>& pages)
{
    DEF_TRY
    DoFieldsExchange(true);
    for (PAGEINFO* source : pages) {
        auto page = std::unique_ptr<PAGEINFO>(NewPage());
        page->CopyPage(source, this, m_nPageCount);
        PadRecords(page->m_DBTable.GetRecordCount());
        page->SetImageModified(false);
        page->CacheImage();
        m_Pages.append(page.release());
        m_nPageCount = int(m_Pages.size());
        SetModifiedFlag(true);
    }
    DoFieldsExchange(false);
    return true;
    DEF_CATCH("CKestraneDoc::AppendPagesFromPagesList")
    return false;
}

bool CKestraneDoc::CreateFromPagesList(const QList<PAGEINFO*>& pages)
{
    DEF_TRY
    // A document is never left without pages.
    if (pages.isEmpty() || pages.contains(nullptr))
        return false;
    DeleteAllObjectsAndPages();
    return AppendPagesFromPagesList(pages);
    DEF_CATCH("CKestraneDoc::CreateFromPagesList")
    return false;
}
