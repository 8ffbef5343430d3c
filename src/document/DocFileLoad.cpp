// The document's side of reading its file: the entry points that show the reader's refusals,
// the builder the reader fills, a merge's staging document and its commit, and the repairs
// that end every load.
#include "document/KestraneDoc.h"

#include "document/DocumentShell.h"
#include "document/ImagingProgress.h"
#include "platform/Archive.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// Gives a page the image, position and cache another page read.
void TakeImage(PAGEINFO* to, PAGEINFO* from, bool withImage)
{
    // A page of the file without an image leaves the document's own image and its place.
    if (withImage && !from->HasImage())
        return;
    to->m_ImagePos = from->m_ImagePos;
    if (!withImage)
        return;
    to->SwapImage(*from);
    to->SetImageModified(from->m_bImageModified);
}

} // namespace

void CKestraneDoc::ReadStringFromArchive(CArchive& archive, CString& out) { CDocFileReader::ReadString(archive, out); }

void CKestraneDoc::LoadingSerialize(CArchive& archive)
{
    DocFileSource source;
    source.path = docfile::ArchivePath(archive);
    source.kind = docfile::FileKind(source.path);
    source.merge = m_bMergeMode;
    if (source.kind == docfile::OTHER_FILE)
        throw CArchiveException(CArchiveException::genericException);
    const DocFileResult result = ReadDocFile(archive, source);
    if (result.status == DocFileResult::Refused)
        docfile::Refuse(result.message);
    if (result.status == DocFileResult::Cancelled)
        throw CArchiveException(CArchiveException::genericException);
}

DocFileResult CKestraneDoc::ReadDocFile(CArchive& archive, const DocFileSource& source)
{
    const bool wasMerge = std::exchange(m_bMergeMode, source.merge);
    const auto restore = qScopeGuard([this, wasMerge] { m_bMergeMode = wasMerge; });
    // One display for the whole file, which the page images' decoding reports into: Esc
    // while an image is decoded ends the load.
    CImagingProgress progress;
    CDocFileReader reader(source);
    return CDocFileReader::Run([&] {
        const CDocFileReader::Header header = reader.ReadHeader(archive);
        if (!source.merge) {
            reader.ReadBody(archive, header, *this);
            FinishLoad(reader.GetState());
            return;
        }
        if (header.pageCount > 1 && header.pageCount != m_nPageCount)
            CDocFileReader::Refuse(IDS_DOCFILE_MERGE_PAGE_COUNT);
        m_bMergePageByPage = header.pageCount > 1;
        // What the file does not hold itself stays the document's own.
        CKestraneDoc staging;
        staging.m_bMergeStaging = true;
        // Reads onto the current page as a merge does, so that no object is dropped for the
        // page its record names; the staging page 0 then goes onto the current page.
        staging.m_bMergeMode = true;
        staging.m_bMergePageByPage = m_bMergePageByPage;
        staging.m_NameCounters = m_NameCounters;
        staging.m_nCurrentRecord = m_nCurrentRecord;
        staging.m_DocOptions = m_DocOptions;
        reader.ReadBody(archive, header, staging);
        CommitMerge(staging, reader.GetState());
        FinishLoad(reader.GetState());
    });
}

void CKestraneDoc::CommitMerge(CKestraneDoc& staging, const CDocFileReader::State& state)
{
    int current = DocViewLink().GetActivePage(this);
    if (!GetPageInfo(current))
        current = 0;
    for (int i = 0; i < staging.m_Pages.size(); ++i) {
        PAGEINFO* from = staging.m_Pages[i];
        const int target = m_bMergePageByPage ? i : current;
        PAGEINFO* to = m_Pages[target];
        // The fields travel as one table after the objects, which go all at once: taking
        // them one by one from the front would cost the square of their count.
        for (std::unique_ptr<CTranspBaseClass>& object : from->TakeAllObjects()) {
            object->SetPage(target);
            to->AddObject(std::move(object));
        }
        to->m_DBTable.Append(from->m_DBTable);
        // The erased areas belong to the form the objects came with.
        if (state.eraseListRead[size_t(i)])
            to->m_EraseList = from->m_EraseList;
    }
    // The file's images replace the document's in page order, as opening would place them.
    for (int i = 0; i < state.loadedImagePages && i < m_Pages.size(); ++i)
        TakeImage(m_Pages[i], staging.m_Pages[i], state.loadedImageVersion > 1);
    m_dScale = staging.m_dScale;
    m_PrintOffset = staging.m_PrintOffset;
    m_bFromVirtualPrinter = staging.m_bFromVirtualPrinter;
    m_DocOptions = staging.m_DocOptions;
    m_NameCounters = staging.m_NameCounters;
    m_nCurrentRecord = staging.m_nCurrentRecord;
}

void CKestraneDoc::FinishLoad(const CDocFileReader::State& state)
{
    int records = 1;
    for (PAGEINFO* page : std::as_const(m_Pages))
        records = std::max(records, page->m_DBTable.GetRecordCount());
    PadRecords(records);
    if (!state.isTemplate && state.version != 2)
        CorrectBug();
    // A table with fewer fields than its page has text boxes and check marks is damaged;
    // the missing fields are added as for older files, so no value is lost on the next save.
    CorrectFieldsCount();
    SetCurrentRecord(m_nCurrentRecord);
    DoFieldsExchange(!(state.version >= 7 && !state.isTemplate));
    DocFrameLink().UpdateTools();
}

// ---------------------------------------------------------------------------------------
// The builder the reader fills

void CKestraneDoc::SetFileValues(double scale, CPoint printOffset, bool fromVirtualPrinter)
{
    m_dScale = scale;
    m_PrintOffset = printOffset;
    m_bFromVirtualPrinter = fromVirtualPrinter;
}

void CKestraneDoc::SetStoredCurrentRecord(std::int32_t record) { m_nCurrentRecord = record; }

std::array<std::int32_t, DOCFILE_NAME_COUNTERS>& CKestraneDoc::NameCounters() { return m_NameCounters; }

DOCOPTIONS& CKestraneDoc::DocOptions() { return m_DocOptions; }

int CKestraneDoc::PageCount() const { return int(m_Pages.size()); }

PAGEINFO* CKestraneDoc::Page(int page) { return GetPageInfo(page); }

void CKestraneDoc::AppendNewPage()
{
    PAGEINFO* page = NewPage();
    InitPageDBTable(page);
    m_Pages.append(page);
    m_nPageCount = int(m_Pages.size());
}

CTranspBaseClass* CKestraneDoc::AddLoadedObject(std::unique_ptr<CTranspBaseClass> object)
{
    return AddObjectToList(std::move(object));
}

CString CKestraneDoc::NextObjectName(CTranspBaseClass* object) { return GetUniqueObjectName(object, false); }

CPoint CKestraneDoc::PageResolution(int page) const { return GetPageResolution(page); }

bool CKestraneDoc::OpenSourceImage(const CString& path)
{
    if (!OpenImage(path))
        return false;
    m_bSourcePathFromFile = true;
    return true;
}

void CKestraneDoc::SetSourceImageFromFile(const CString& path)
{
    m_strSourceImagePath = path;
    m_bSourcePathFromFile = true;
}

CString CKestraneDoc::SourceImagePath() const { return m_strSourceImagePath; }
