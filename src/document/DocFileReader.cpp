// Reading document and template files of versions 3 to 8, and merging one into an open
// document through a staging document.
#include "document/DocFileLoad.h"

#include "platform/Archive.h"
#include "document/DocFileShared.h"
#include "document/DocumentShell.h"
#include "document/ImagingProgress.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "objects/TranspTextField.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// More pages than any form has; a header asking for more is damaged.
constexpr std::int32_t kMaxPages = 10000;

std::int32_t Int32At(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + at);
}

std::unique_ptr<CTranspBaseClass> MakeObject(std::int32_t tag)
{
    switch (tag) {
    case TAG_TEXT: return std::make_unique<CTranspText>(nullptr, 0);
    case TAG_CHECKMARK: return std::make_unique<CTranspCheckMark>(nullptr, 0);
    case TAG_RECTANGLE: return std::make_unique<CTranspRectangle>(nullptr, 0);
    case TAG_ELLIPSE: return std::make_unique<CTranspEllipse>(nullptr, 0);
    case TAG_LINE: return std::make_unique<CTranspLine>(nullptr, 0);
    case TAG_FREEHAND: return std::make_unique<CTranspFreehand>(nullptr, 0);
    case TAG_CIRCLE: return std::make_unique<CTranspCircle>(nullptr, 0);
    case TAG_PICTURE: return std::make_unique<CTranspImage>(nullptr, 0);
    default: return nullptr;
    }
}

// Text boxes and text fields share the text tag; the record's own length tells them apart.
bool IsTextFieldRecord(CArchive& archive, std::int32_t tag, qint64 extent)
{
    if (tag != TAG_TEXT || extent < 8)
        return false;
    const qint64 at = docfile::Position(archive);
    std::int32_t total = 0, recordLength = 0;
    archive >> total >> recordLength;
    docfile::SeekTo(archive, at);
    return recordLength == CTranspTextField::RECORD_SIZE;
}

bool IsObjectTag(std::int32_t tag)
{
    switch (tag) {
    case TAG_TEXT:
    case TAG_CHECKMARK:
    case TAG_RECTANGLE:
    case TAG_ELLIPSE:
    case TAG_LINE:
    case TAG_FREEHAND:
    case TAG_PICTURE:
    case TAG_CIRCLE: return true;
    default: return false;
    }
}

// Gives a page the image, position and cache another page read.
void TakeImage(PAGEINFO* to, PAGEINFO* from, bool withImage)
{
    // A page of the file without an image leaves the document's own image and its place.
    if (withImage && !from->m_Bitmap.IsAllocated())
        return;
    to->m_ImagePos = from->m_ImagePos;
    if (!withImage)
        return;
    std::swap(to->m_Bitmap, from->m_Bitmap);
    std::swap(to->m_nCacheSize, from->m_nCacheSize);
    std::swap(to->m_strCacheName, from->m_strCacheName);
    to->SetImageModified(from->m_bImageModified);
}

} // namespace

void CKestraneDoc::ReadStringFromArchive(CArchive& archive, CString& out)
{
    std::int32_t count = 0;
    archive >> count;
    docfile::CheckCount(archive, count);
    const QByteArray bytes = archive.ReadBytes(count);
    const qsizetype nul = bytes.indexOf('\0');
    out = nul < 0 ? bytes : bytes.left(nul);
}

void CKestraneDoc::LoadingSerialize(CArchive& archive)
{
    LoadState state;
    state.path = docfile::ArchivePath(archive);
    const docfile::Kind kind = docfile::FileKind(state.path);
    if (kind == docfile::OTHER_FILE)
        throw CArchiveException(CArchiveException::genericException);
    state.templateExtension = kind == docfile::TEMPLATE_FILE;
    // One display for the whole file, which the page images' decoding reports into: Esc
    // while an image is decoded ends the load.
    CImagingProgress progress;

    QByteArray raw = archive.ReadBytes(DOCFILE_HEADER_SIZE);
    raw[3] = '\0';
    if (std::memcmp(raw.constData(), "KSD", 4) != 0)
        docfile::Refuse(IDS_DOCFILE_NOT_A_DOCUMENT);
    FileHeader header;
    header.version = Int32At(raw, 4);
    std::memcpy(&header.scale, raw.constData() + 8, sizeof header.scale);
    header.scale = qFromLittleEndian(header.scale);
    header.printOffset = CPoint(Int32At(raw, 16), Int32At(raw, 20));
    header.imageOffset = CPoint(Int32At(raw, 24), Int32At(raw, 28));
    header.fromVirtualPrinter = Int32At(raw, 32) != 0;
    header.pageCount = Int32At(raw, 36);
    // Every text-unit conversion divides by the scale, and the offsets take part in sums.
    if (!CTranspBaseClass::IsValidTextunitSize(header.scale) || header.pageCount < 0 || header.pageCount > kMaxPages
        || !CTranspBaseClass::IsValidCoordinate(header.printOffset.x)
        || !CTranspBaseClass::IsValidCoordinate(header.printOffset.y))
        docfile::Refuse(IDS_DOCFILE_BAD_VERSION);

    if (!m_bMergeMode) {
        LoadBody(archive, header, state);
        FinishLoad(state);
        return;
    }
    if (header.pageCount > 1 && header.pageCount != m_nPageCount)
        docfile::Refuse(IDS_DOCFILE_MERGE_PAGE_COUNT);
    m_bMergePageByPage = header.pageCount > 1;
    // What the file does not hold itself stays the document's own.
    CKestraneDoc staging;
    staging.m_bMergeStaging = true;
    // Reads onto the current page as a merge does, so that no object is dropped for the page
    // its record names; the staging page 0 then goes onto the current page.
    staging.m_bMergeMode = true;
    staging.m_bMergePageByPage = m_bMergePageByPage;
    staging.m_NameCounters = m_NameCounters;
    staging.m_nCurrentRecord = m_nCurrentRecord;
    staging.m_DocOptions = m_DocOptions;
    staging.LoadBody(archive, header, state);
    CommitMerge(staging, state);
    FinishLoad(state);
}

void CKestraneDoc::LoadBody(CArchive& archive, const FileHeader& header, LoadState& state)
{
    m_dScale = header.scale;
    m_PrintOffset = header.printOffset;
    m_bFromVirtualPrinter = header.fromVirtualPrinter;
    state.version = header.version;

    if (state.version < 7) {
        state.isTemplate = state.templateExtension;
    } else {
        std::int32_t flag = 0;
        archive >> flag;
        if (flag == 0 && state.templateExtension) {
            if (state.version > 7)
                docfile::Refuse(IDS_DOCFILE_TEMPLATE_NOT_MARKED);
            state.legacyTemplate = true;
        }
        state.isTemplate = flag != 0 || state.legacyTemplate;
        if (flag == 0) {
            std::int32_t record = 0;
            archive >> record;
            m_nCurrentRecord = record;
            for (std::int32_t& counter : m_NameCounters)
                archive >> counter;
            if (state.legacyTemplate)
                m_NameCounters.fill(0);
        }
    }
    state.namesStored = state.version >= 7 && (!state.isTemplate || state.legacyTemplate);
    if (state.version > 7)
        m_DocOptions.SetBytes(archive.ReadBytes(DOCOPTIONS::SIZE));

    const int pages = std::max(1, int(header.pageCount));
    for (PAGEINFO* page : std::as_const(m_Pages))
        state.notedFields.push_back(page->m_DBTable.GetFieldCount());
    while (m_Pages.size() < pages) {
        PAGEINFO* page = NewPage();
        InitPageDBTable(page);
        m_Pages.append(page);
        state.notedFields.push_back(0);
    }
    m_nPageCount = int(m_Pages.size());
    state.eraseListRead.assign(m_Pages.size(), false);

    if (state.version == 2) {
        LoadingSerialize2(archive, header, state);
        return;
    }
    if (state.version < 3 || state.version > DOCFILE_VERSION)
        docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
    LoadBlocks(archive, state);

    if (state.version < 6 && state.imageBlockRead && !m_bMergeStaging) {
        if (!OpenImage(m_strSourceImagePath))
            throw CArchiveException(CArchiveException::genericException);
        m_bSourcePathFromFile = true;
    }
    for (int i = 0; i < m_Pages.size(); ++i) {
        CDynTable& table = m_Pages[i]->m_DBTable;
        while (table.GetFieldCount() > state.notedFields[size_t(i)])
            table.RemoveField(table.GetFieldCount() - 1);
    }
}

void CKestraneDoc::LoadBlocks(CArchive& archive, LoadState& state)
{
    for (;;) {
        std::int32_t tag = 0;
        archive >> tag;
        if (tag == TAG_END)
            return;
        std::int32_t length = 0;
        archive >> length;
        if (IsObjectTag(tag)) {
            LoadObjectBlock(archive, tag, length, state);
            continue;
        }
        switch (tag) {
        case TAG_IMAGES: {
            // Neither the image block nor the erase list of page 0 and the record table
            // carry a length to go on after: damage in them refuses the file.
            try {
                SerializeImage(archive);
            } catch (const CArchiveException& e) {
                // Esc: the user knows why the file did not open; it is not damaged.
                if (e.cause() == CArchiveException::genericException)
                    throw;
                docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
            } catch (const std::exception&) {
                docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
            }
            state.imageBlockRead = true;
            break;
        }
        case TAG_ERASE_LIST_PAGE0: {
            CEraseList list;
            try {
                list.Serialize(archive, 0);
            } catch (const std::exception&) {
                docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
            }
            m_Pages[0]->m_EraseList = std::move(list);
            state.eraseListRead[0] = true;
            break;
        }
        case TAG_ERASE_LIST: {
            docfile::CheckCount(archive, length);
            const qint64 end = docfile::Position(archive) + length;
            try {
                std::int32_t page = 0;
                archive >> page;
                CEraseList list;
                list.Serialize(archive, page);
                if (page >= 0 && page < m_Pages.size()) {
                    m_Pages[page]->m_EraseList = std::move(list);
                    state.eraseListRead[size_t(page)] = true;
                }
            } catch (const std::exception&) {
                ReportException(__FILE__, __LINE__, "CKestraneDoc::LoadingSerialize (erase list)");
            }
            docfile::SeekTo(archive, end);
            break;
        }
        case TAG_RECORD_TABLE: {
            if (state.isTemplate && !state.legacyTemplate)
                docfile::Refuse(IDS_DOCFILE_TABLE_IN_TEMPLATE);
            std::int32_t page = 0;
            archive >> page;
            CDynTable table;
            try {
                table.Serialize(archive);
            } catch (const std::exception&) {
                docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
            }
            const std::vector<int> dropped = std::exchange(state.droppedFields, {});
            state.recordObjectsInRun = 0;
            for (auto field = dropped.rbegin(); field != dropped.rend(); ++field)
                if (*field < table.GetFieldCount())
                    table.RemoveField(*field);
            if (state.legacyTemplate || page < 0 || page >= m_Pages.size())
                break;
            CDynTable& own = m_Pages[page]->m_DBTable;
            if (own.GetFieldCount() > 0)
                own.Append(table);
            else
                own = table;
            break;
        }
        default: docfile::Skip(archive, length); break;
        }
    }
}

void CKestraneDoc::LoadObjectBlock(CArchive& archive, std::int32_t tag, std::int32_t length, LoadState& state)
{
    // The length is the object's own first field and covers the rest of its record; a
    // picture's falls 4 short of it, since it leaves out the picture's own size field.
    if (length < 4)
        docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
    const qint64 extent = qint64(length) + (tag == TAG_PICTURE ? 4 : 0);
    docfile::CheckCount(archive, extent);
    const qint64 end = docfile::Position(archive) + extent;
    std::unique_ptr<CTranspBaseClass> object;
    if (IsTextFieldRecord(archive, tag, extent))
        object.reset(static_cast<CTranspText*>(new CTranspTextField()));
    else
        object = MakeObject(tag);
    if (object) {
        try {
            object->Serialize(archive);
        } catch (const std::exception&) {
            ReportException(__FILE__, __LINE__, "CKestraneDoc::LoadingSerialize (object)");
            object.reset();
        }
    }
    // Whatever the object made of its block, the next item starts where the block ends.
    docfile::SeekTo(archive, end);
    CString name;
    const bool named = state.namesStored && !state.legacyTemplate;
    if (state.namesStored)
        ReadStringFromArchive(archive, name);
    const bool recordObject = tag == TAG_TEXT || tag == TAG_CHECKMARK;
    const int fieldInRun = recordObject ? state.recordObjectsInRun++ : -1;
    CTranspBaseClass* added = AddObjectToList(std::move(object));
    if (!added) {
        if (recordObject && named)
            state.droppedFields.push_back(fieldInRun);
        return;
    }
    const int page = added->GetPage();
    if (recordObject)
        ++state.notedFields[size_t(page)];
    if (!named) {
        name = GetUniqueObjectName(added, false);
        if (recordObject)
            m_Pages[page]->m_DBTable.AddField(name.constData());
    }
    added->SetObjectName(name.constData());
}

void CKestraneDoc::LoadImageBlock(CArchive& archive)
{
    std::int32_t headerSize = 0;
    archive >> headerSize;
    // The header's page count lies at 16; a longer header than ours has its surplus skipped.
    if (headerSize < 20)
        throw CArchiveException(CArchiveException::badSchema);
    docfile::CheckCount(archive, headerSize);
    const QByteArray header = archive.ReadBytes(std::min<std::int32_t>(headerSize, DOCFILE_IMAGE_HEADER_SIZE));
    docfile::Skip(archive, headerSize - header.size());
    const std::int32_t version = Int32At(header, 4);
    const std::int32_t count = Int32At(header, 16);
    // Images for pages the document lacks would be left unread in the middle of the file.
    if (count < 0 || count > m_Pages.size())
        throw CArchiveException(CArchiveException::badSchema);
    for (int i = 0; i < count; ++i) {
        PAGEINFO* page = m_Pages[i];
        std::int32_t x = 0, y = 0;
        archive >> x >> y;
        if (!CTranspBaseClass::IsValidCoordinate(x) || !CTranspBaseClass::IsValidCoordinate(y))
            throw CArchiveException(CArchiveException::badSchema);
        page->m_ImagePos = CPoint(x, y);
        if (version > 1)
            page->SerializeBitmap(archive);
    }
    m_nLoadedImagePages = count;
    m_nLoadedImageVersion = version;
    if (version > 1)
        return;
    std::int32_t length = 0;
    archive >> length;
    docfile::CheckCount(archive, length);
    CString path = archive.ReadBytes(length);
    if (m_bMergeMode || m_bMergeStaging)
        return;
    if (!FileExists(path.constData()))
        path = ExtractFilePath(docfile::ArchivePath(archive)) + ExtractFileName(path);
    m_strSourceImagePath = path;
    m_bSourcePathFromFile = true;
}

void CKestraneDoc::CommitMerge(CKestraneDoc& staging, const LoadState& state)
{
    int current = DocViewLink().GetActivePage(this);
    if (!GetPageInfo(current))
        current = 0;
    for (int i = 0; i < staging.m_Pages.size(); ++i) {
        PAGEINFO* from = staging.m_Pages[i];
        const int target = m_bMergePageByPage ? i : current;
        PAGEINFO* to = m_Pages[target];
        // The fields travel as one table after the objects.
        for (CTranspBaseClass* object : from->Objects().ToList()) {
            object->SetPage(target);
            to->AddObject(from->TakeObject(object));
        }
        to->m_DBTable.Append(from->m_DBTable);
        // The erased areas belong to the form the objects came with.
        if (state.eraseListRead[size_t(i)])
            to->m_EraseList = from->m_EraseList;
    }
    // The file's images replace the document's in page order, as opening would place them.
    for (int i = 0; i < staging.m_nLoadedImagePages && i < m_Pages.size(); ++i)
        TakeImage(m_Pages[i], staging.m_Pages[i], staging.m_nLoadedImageVersion > 1);
    m_dScale = staging.m_dScale;
    m_PrintOffset = staging.m_PrintOffset;
    m_bFromVirtualPrinter = staging.m_bFromVirtualPrinter;
    m_DocOptions = staging.m_DocOptions;
    m_NameCounters = staging.m_NameCounters;
    m_nCurrentRecord = staging.m_nCurrentRecord;
}

void CKestraneDoc::FinishLoad(const LoadState& state)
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
