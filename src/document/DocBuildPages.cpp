// Building pages: from an image file, from bitmaps, and as copies of pages of other open
// documents with their objects and records.
#include "document/KestraneDoc.h"

#include "document/DocumentText.h"
#include "foundation/ErrorLog.h"
#include "document/ImagingProgress.h"
#include "foundation/MyProcs.h"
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
    LMyBitmapList list;
    list.EnableStatusCallBack(true);
    const int rc = list.Load(QString::fromUtf8(path));
    list.EnableStatusCallBack(false);
    if (rc != IMG_SUCCESS) {
        if (rc != IMG_ERROR_USER_ABORT)
            ErrorBox(LBase::GetErrorString(rc));
        return false;
    }
    // A document that already has more pages (an image reverted after pages were added)
    // keeps its further pages as they are.
    const int loaded = list.GetItemsCount();
    while (m_Pages.size() < loaded) {
        PAGEINFO* page = NewPage();
        InitPageDBTable(page);
        m_Pages.append(page);
    }
    m_nPageCount = int(m_Pages.size());
    for (int i = 0; i < loaded; ++i) {
        PAGEINFO* page = m_Pages[i];
        if (list.ExtractItem(0, page->m_Bitmap) != IMG_SUCCESS)
            return false;
        page->SetImageModified(false);
        LMyBitmap& image = page->m_Bitmap;
        if (image.GetXResolution() <= 0 || image.GetYResolution() <= 0) {
            image.SetXResolution(m_ScreenResolution.x);
            image.SetYResolution(m_ScreenResolution.y);
            page->SetImageModified(true);
        }
        page->CacheImage();
    }
    m_strSourceImagePath = path;
    return true;
    DEF_CATCH("CKestraneDoc::OpenImage")
    return false;
}

// ---------------------------------------------------------------------------------------
// From bitmaps

bool CKestraneDoc::CreateFromBitmap(const LBitmapBase* bitmap, int x, int y)
{
    DEF_TRY
    PAGEINFO* page = GetPageInfo(0);
    if (!page || !bitmap || page->m_Bitmap.Copy(*bitmap) != IMG_SUCCESS)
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
        if (list->ExtractItem(0, page->m_Bitmap) != IMG_SUCCESS)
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
    if (first && !first->m_Bitmap.IsAllocated()) {
        // A blank page of the same size, so that every page has an image.
        first->m_Bitmap.Copy(*bitmap);
        first->m_Bitmap.Fill(kWhite);
        first->m_ImagePos = CPoint();
        first->SetImageModified(false);
        first->CacheImage();
    }
    auto page = std::unique_ptr<PAGEINFO>(NewPage());
    if (page->m_Bitmap.Copy(*bitmap) != IMG_SUCCESS)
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
        if (page->m_Bitmap.IsAllocated())
            continue;
        page->m_Bitmap.Copy(*bitmap);
        page->m_Bitmap.Fill(kWhite);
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
    if (source->m_Bitmap.IsAllocated()) {
        m_Bitmap = source->m_Bitmap;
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
