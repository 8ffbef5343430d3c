// The document and its pages: construction, the page list, object names, titles and paths,
// filling a new document from the pending request, opening and merging files, and the
// command table.
#include "document/KestraneDoc.h"

#include "platform/Archive.h"
#include "document/DocumentShell.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/RegularFile.h"
#include "foundation/MyProcs.h"
#include "document/NewDocRequest.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Indexed by the kind NameKindOf returns, so the words must stay in the order of the NAME_
// constants.
const char* const kNameWords[NAME_KIND_COUNT] = {"Text",     "CheckMark", "Circle", "Ellipse",
                                                 "FreeHand", "Image",     "Line",   "Rectangle"};

// The first cast that succeeds decides, so a class derived from another one tested here must come
// before its base. An object of no listed class, or a null pointer, gives -1.
int NameKindOf(CTranspBaseClass* object)
{
    if (dynamic_cast<CTranspText*>(object))
        return NAME_TEXT;
    if (dynamic_cast<CTranspCheckMark*>(object))
        return NAME_CHECKMARK;
    if (dynamic_cast<CTranspCircle*>(object))
        return NAME_CIRCLE;
    if (dynamic_cast<CTranspEllipse*>(object))
        return NAME_ELLIPSE;
    if (dynamic_cast<CTranspFreehand*>(object))
        return NAME_FREEHAND;
    if (dynamic_cast<CTranspLine*>(object))
        return NAME_LINE;
    if (dynamic_cast<CTranspRectangle*>(object))
        return NAME_RECTANGLE;
    if (dynamic_cast<CTranspImage*>(object))
        return NAME_IMAGE;
    return -1;
}

CPoint ScreenResolution()
{
    constexpr int kDefaultDpi = 96;
    // The cast checks that a GUI application exists before its screens are asked for; in a console
    // process or without a screen the default is used.
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return {kDefaultDpi, kDefaultDpi};
    const int x = Round(screen->logicalDotsPerInchX());
    const int y = Round(screen->logicalDotsPerInchY());
    // Each axis falls back on its own, so the resolution is positive in both directions.
    return {x > 0 ? x : kDefaultDpi, y > 0 ? y : kDefaultDpi};
}

bool HasExtension(const CString& path, unsigned extId)
{
    // Both sides are lowered, so the case of the file name does not matter. The extension itself
    // is a resource text.
    return ExtractFileExt(path).toLower() == LoadResString(extId).toLower();
}

// The first handler runs the command and the optional second one updates its menu or tool state.
// An identifier missing here goes on to CDocument through OnCmdMsg and OnUpdateCmdUI.
const CommandEntry<CKestraneDoc> kCommands[] = {
    {ID_FILE_SAVE_IMAGE, &CKestraneDoc::OnFileSaveImage, &CKestraneDoc::OnUpdateFileSaveImage},
    {ID_FILE_SAVE_IMAGE_AS, &CKestraneDoc::OnFileSaveImageAs, &CKestraneDoc::OnUpdateFileSaveImageAs},
    {ID_FILE_REVERT_IMAGE, &CKestraneDoc::OnFileRevertImage, &CKestraneDoc::OnUpdateFileRevertImage},
    {ID_DB_MOVE_FIRST, &CKestraneDoc::OnDBMoveOnFirstRecord},
    {ID_DB_MOVE_PREV, &CKestraneDoc::OnDBMoveOnPrevRecord, &CKestraneDoc::OnUpdateDBMoveOnPrevRecord},
    {ID_DB_MOVE_NEXT, &CKestraneDoc::OnDBMoveOnNextRecord, &CKestraneDoc::OnUpdateDBMoveOnNextRecord},
    {ID_DB_MOVE_LAST, &CKestraneDoc::OnDBMoveOnLastRecord},
    {ID_DB_INSERT_DUPLICATE, &CKestraneDoc::OnDBInsertRecordDuplicate},
    {ID_DB_DELETE_RECORD, &CKestraneDoc::OnDBDeleteRecord, &CKestraneDoc::OnUpdateDBDeleteRecord},
    {ID_FILE_SAVE_AS_TEMPLATE, &CKestraneDoc::OnFileSaveAsTemplate},
    {ID_FILE_SAVE_FIELDS, &CKestraneDoc::OnFileSaveFields},
    {ID_DOC_PROPERTIES, &CKestraneDoc::OnDocProperties},
    {ID_FILE_EXPORT_TO, &CKestraneDoc::OnFileExportTo},
    {ID_FILE_SAVE_AS_PDF, &CKestraneDoc::OnFileSaveAsPDFCommand},
    {ID_FILE_SEND_BY_MAIL, &CKestraneDoc::OnFileSendByMail},
    {ID_FILE_SEND_BY_FAX, &CKestraneDoc::OnFileSendByFax},
};

} // namespace

// A new document starts with one page holding one record, so record 0 exists before anything is
// loaded. The page is filled by hand here, and m_nPageCount has to be set along with the list.
CKestraneDoc::CKestraneDoc() : m_ScreenResolution(ScreenResolution())
{
    PAGEINFO* page = NewPage();
    m_Pages.append(page);
    m_nPageCount = 1;
    page->m_DBTable.AddRecord();
}

CKestraneDoc::~CKestraneDoc() { DeleteAllObjectsAndPages(); }

PAGEINFO* CKestraneDoc::NewPage() { return new PAGEINFO(this); }

// ---------------------------------------------------------------------------------------
// Pages and lists

PAGEINFO* CKestraneDoc::GetPageInfo(int page) const
{
    // The bounds check for page numbers, which may come from files or callers: the other lookups
    // pass its null on instead of indexing the list themselves.
    return page >= 0 && page < m_Pages.size() ? m_Pages[page] : nullptr;
}

const CTranspObjectList* CKestraneDoc::GetObjectsList(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    return info ? &info->Objects() : nullptr;
}

const QList<CTranspText*>* CKestraneDoc::GetFieldObjectsList(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    return info ? &info->FieldObjects() : nullptr;
}

// The list returned is the page's own and can be changed through it, even though the method is
// const. It is gone once the page is deleted.
CEraseList* CKestraneDoc::GetErasedList(int page) const
{
    PAGEINFO* info = GetPageInfo(page);
    return info ? &info->m_EraseList : nullptr;
}

bool CKestraneDoc::AreObjectsPresent() const
{
    return std::any_of(m_Pages.begin(), m_Pages.end(), [](const PAGEINFO* p) { return !p->Objects().isEmpty(); });
}

bool CKestraneDoc::IsEmpty() const { return !IsImageAvailable() && !AreObjectsPresent(); }

PAGEINFO* CKestraneDoc::PageForLoadedObject(CTranspBaseClass* object)
{
    // A plain merge ignores the page number stored with the object and puts it on the page shown,
    // or on page 0 while staging. An ordinary load and a page-by-page merge keep the object's own
    // number, and a number without a page gives null.
    if (m_bMergeMode && !m_bMergePageByPage)
        object->SetPage(m_bMergeStaging ? 0 : DocViewLink().GetActivePage(this));
    return GetPageInfo(object->GetPage());
}

CTranspBaseClass* CKestraneDoc::AddObjectToList(std::unique_ptr<CTranspBaseClass> object)
{
    DEF_TRY
    PAGEINFO* page = object ? PageForLoadedObject(object.get()) : nullptr;
    // The page takes ownership and the pointer returned is only for use. Without a page the object
    // is destroyed on return, so the caller must not keep an earlier raw pointer to it.
    return page ? page->AddObject(std::move(object)) : nullptr;
    DEF_CATCH("CKestraneDoc::AddObjectToList")
    return nullptr;
}

bool CKestraneDoc::RemoveObject(CTranspBaseClass* object)
{
    DEF_TRY
    PAGEINFO* page = object ? GetPageInfo(object->GetPage()) : nullptr;
    return page && page->RemoveObject(object);
    DEF_CATCH("CKestraneDoc::RemoveObject")
    return false;
}

// An object's page number must equal its page's index, because RemoveObject and
// AllValuesOfDBFieldIsNull find the page through it.
void CKestraneDoc::UpdateAllObjectsPageNumbers()
{
    for (int i = 0; i < m_Pages.size(); ++i)
        for (CTranspBaseClass* object : m_Pages[i]->Objects())
            object->SetPage(i);
}

bool CKestraneDoc::MovePage(int from, int to)
{
    DEF_TRY
    if (!GetPageInfo(from) || !GetPageInfo(to))
        return false;
    if (from == to)
        return true;
    m_Pages.move(from, to);
    // The pages between the two positions shift by one, so they are marked too: a move from 1 to 4
    // marks 1, 2, 3 and 4. Pages outside that range keep their index.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_Pages[i]->SetImageModified(true);
    SetModifiedFlag(true);
    UpdateAllObjectsPageNumbers();
    return true;
    DEF_CATCH("CKestraneDoc::MovePage")
    return false;
}

bool CKestraneDoc::DeletePage(int page)
{
    DEF_TRY
    if (!GetPageInfo(page) || m_Pages.size() <= 1)
        return false;
    delete m_Pages.takeAt(page);
    m_nPageCount = int(m_Pages.size());
    for (PAGEINFO* p : std::as_const(m_Pages))
        p->SetImageModified(true);
    SetModifiedFlag(true);
    return true;
    DEF_CATCH("CKestraneDoc::DeletePage")
    return false;
}

int CKestraneDoc::GetPageNumber(const PAGEINFO* page) const
{
    // The list holds non-const pointers, hence the cast; the page is only compared. A page not in
    // the list gives -1.
    return int(m_Pages.indexOf(const_cast<PAGEINFO*>(page)));
}

void CKestraneDoc::DeleteAllObjectsAndPages()
{
    // The list is emptied before the pages are deleted, so that code called back from their
    // destruction finds no half-deleted page through the document.
    const QList<PAGEINFO*> pages = std::exchange(m_Pages, {});
    m_nPageCount = 0;
    // Each page's objects go through the page's own removal, which forgets the new text box.
    qDeleteAll(pages);
}

CViewHost* CKestraneDoc::GetFirstView() const
{
    // Null also when the first view is not a CViewHost, so callers have to test for it even if the
    // document has views.
    return GetViews().isEmpty() ? nullptr : dynamic_cast<CViewHost*>(GetViews().first());
}

// ---------------------------------------------------------------------------------------
// Names and document values

CString CKestraneDoc::GetUniqueObjectName(CTranspBaseClass* object, bool unique)
{
    DEF_TRY
    const int kind = NameKindOf(object);
    if (kind < 0)
        return CString();
    std::int32_t& counter = m_NameCounters[size_t(kind)];
    // Takes the name from the counter first and advances it afterwards: a counter of 3 gives Text3
    // and leaves 4. The counter is held by reference, so it advances even for names that are then
    // rejected.
    auto next = [&] {
        const CString name = kNameWords[kind] + CString::number(counter);
        // Counters come from files: past the largest value they start again rather than overflow.
        counter = counter == std::numeric_limits<std::int32_t>::max() ? 0 : counter + 1;
        return name;
    };
    CString name = next();
    // Without the uniqueness check the name may already be in use on some page.
    if (!unique)
        return name;
    auto taken = [this](const CString& candidate) {
        return std::any_of(m_Pages.begin(), m_Pages.end(), [&](const PAGEINFO* page) {
            return page->FindObject(candidate) != nullptr;
        });
    };
    // Names must be unique across the pages, not just on one. If Text3 and Text4 exist and the
    // counter is 3, the result is Text5 and the counter ends at 6.
    while (taken(name))
        name = next();
    return name;
    DEF_CATCH("CKestraneDoc::GetUniqueObjectName")
    return CString();
}

std::int32_t CKestraneDoc::GetNameCounter(int kind) const
{
    return kind >= 0 && kind < NAME_KIND_COUNT ? m_NameCounters[size_t(kind)] : 0;
}

void CKestraneDoc::SetNameCounter(int kind, std::int32_t value)
{
    // A kind outside the table is ignored here and read as 0 by GetNameCounter, so neither can
    // reach beyond the counters.
    if (kind >= 0 && kind < NAME_KIND_COUNT)
        m_NameCounters[size_t(kind)] = value;
}

void CKestraneDoc::SetTitle(const CString& title)
{
    // The bare title is kept apart because the one shown may carry the image's name: Form with the
    // image scan.png becomes "Form - scan.png". Setting the title again from the base does not add
    // the name twice.
    m_strBaseTitle = title;
    if (m_strSourceImagePath.isEmpty())
        CDocument::SetTitle(title);
    else
        CDocument::SetTitle(title + " - " + ExtractFileName(m_strSourceImagePath));
}

void CKestraneDoc::SetPathName(const CString& path, bool addToRecent)
{
    // A path with any other extension, such as an image's, leaves the path name as it was, so it
    // does not become the document's own file. A template's path is set but kept out of the recent
    // files. The frame is told in each case.
    DEF_TRY
    if (HasExtension(path, IDS_DOCUMENT_EXT))
        CDocument::SetPathName(path, addToRecent);
    else if (HasExtension(path, IDS_TEMPLATE_EXT))
        CDocument::SetPathName(path, false);
    DocFrameLink().DocumentTitleChanged(this);
    DEF_CATCH("CKestraneDoc::SetPathName")
}

void CKestraneDoc::ProgramModeChanged() { UpdateAllViews(nullptr, {DocChangeKind::ProgramMode}); }

void CKestraneDoc::UpdatePrinterSettings() { UpdateAllViews(nullptr, {DocChangeKind::PrinterSettings}); }

// ---------------------------------------------------------------------------------------
// Filling a document

bool CKestraneDoc::OnNewDocument()
{
    DEF_TRY
    CDocFrameLink& frame = DocFrameLink();
    frame.UpdateTools();
    DocViewLink().DeactivateActiveObject();
    // The request is filled in before the framework calls this, since OnNewDocument takes no
    // arguments. Modes that break out of the switch share the title update and default attributes
    // below it; the others return from their own case.
    const NewDocRequest& request = GetNewDocRequest();
    if (request.title && !request.title->isEmpty())
        SetTitle(*request.title);
    switch (request.mode) {
    case NEWDOC_EMPTY:
        m_bAutoCreated = request.autoCreated;
        UpdatePrinterSettings();
        frame.SetDefaultDrawingAttr();
        return true;
    case NEWDOC_TEMPLATE:
        if (!OnOpenDocument(request.templatePath))
            return false;
        UpdateTitle();
        return true;
    case NEWDOC_IMAGE:
        if (!OpenImage(request.imagePath))
            return false;
        break;
    case NEWDOC_BITMAP:
        if (!CreateFromBitmap(request.bitmap, request.position.x, request.position.y))
            return false;
        break;
    case NEWDOC_VIRTUAL_PRINTER:
        if (!OpenImage(request.imagePath))
            return false;
        // The path is dropped after OpenImage and before the title update, so the printer's file
        // is not kept as the source image. Marking the image as modified records that it has yet
        // to be saved.
        m_strSourceImagePath.clear();
        SetImageModified(true);
        m_bFromVirtualPrinter = true;
        break;
    case NEWDOC_BITMAP_LIST:
        if (!request.bitmapList || !CreateFromBitmapList(request.bitmapList))
            return false;
        break;
    case NEWDOC_PAGES_LIST:
        if (!request.pagesList || !CreateFromPagesList(*request.pagesList))
            return false;
        UpdateTitle();
        return true;
    default:
        return false;
    }
    UpdateTitle();
    frame.SetDefaultDrawingAttr();
    return true;
    DEF_CATCH("CKestraneDoc::OnNewDocument")
    return false;
}

bool CKestraneDoc::OnOpenDocument(const CString& path)
{
    DEF_TRY
    if (HasExtension(path, IDS_DOCUMENT_EXT) || HasExtension(path, IDS_TEMPLATE_EXT))
        return CDocument::OnOpenDocument(path);
    if (!OpenImage(path))
        return false;
    // An image brings no document name with it, so the template supplies a default title;
    // UpdateTitle must follow it.
    if (CDocTemplate* docTemplate = GetDocTemplate())
        docTemplate->SetDefaultTitle(this);
    UpdateTitle();
    return true;
    DEF_CATCH("CKestraneDoc::OnOpenDocument")
    return false;
}

// An exception ends in false, which by the framework's convention stops the close that asked, so
// unsaved changes are not dropped.
bool CKestraneDoc::SaveModified()
{
    DEF_TRY
    return CDocument::SaveModified();
    DEF_CATCH("CKestraneDoc::SaveModified")
    return false;
}

void CKestraneDoc::MergeToDoc(const CString& path)
{
    DEF_TRY
    // A FIFO or a device named as the file to merge is refused without reading from it.
    platform::CRegularFile file;
    if (const int error = file.Open(QString::fromUtf8(path)); error != 0) {
        ReportFileError(IDP_FRAMEWORK_FAILED_TO_OPEN, path, platform::OpenErrorText(error));
        return;
    }
    // The flag makes Serialize add to the document and PageForLoadedObject choose the target page.
    // The guard clears it on each way out, including the early return and exceptions; left set,
    // the next ordinary load would be taken for a merge.
    m_bMergeMode = true;
    const auto endMerge = qScopeGuard([this] { m_bMergeMode = false; });
    try {
        CArchive archive(&file, CArchive::load);
        Serialize(archive);
    } catch (const CArchiveException& e) {
        // A generic exception comes after the reader's own message; other damage is told
        // here. A merge that was not read whole changed nothing.
        if (e.cause() != CArchiveException::genericException)
            ReportFileError(IDP_FRAMEWORK_INVALID_FORMAT, path);
        return;
    }
    // Without a view there is nothing to attach the objects to, and the merge still counts as a
    // change below.
    if (CViewHost* view = GetFirstView()) {
        // As when the view attaches its document's objects: each record read set the unit
        // size to its own value, and the objects are drawn at the document's.
        CTranspBaseClass::SetTextunitSize(m_dScale);
        // The loop covers the objects already present as well as the merged ones; for those it
        // just sets the same view again.
        for (PAGEINFO* page : std::as_const(m_Pages))
            for (CTranspBaseClass* object : page->Objects())
                object->SetParentView(view);
    }
    UpdateAllViews(nullptr);
    SetModifiedFlag(true);
    DEF_CATCH("CKestraneDoc::MergeToDoc")
}

// ---------------------------------------------------------------------------------------
// Commands

bool CKestraneDoc::OnCmdMsg(unsigned id)
{
    // The document's own table is tried first, and CDocument gets only what it did not handle.
    return RouteCommand<CKestraneDoc>(*this, kCommands, id) || CDocument::OnCmdMsg(id);
}

bool CKestraneDoc::OnUpdateCmdUI(CCmdUI& ui)
{
    return RouteUpdate<CKestraneDoc>(*this, kCommands, ui) || CDocument::OnUpdateCmdUI(ui);
}
