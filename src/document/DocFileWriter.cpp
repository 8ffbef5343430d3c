// Writing the document file: the header, the template part, the options, the page images and
// each page's objects, erase list and record table.
#include "document/KestraneDoc.h"

#include "platform/Archive.h"
#include "document/DocFileShared.h"
#include "foundation/ErrorLog.h"
#include "document/ImagingProgress.h"
#include "platform/LanguageResources.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace {

// The tag of an object's block; the order of the tests decides for classes derived from
// others. 0 for an object of no stored kind.
std::int32_t TagOf(CTranspBaseClass* object)
{
    if (dynamic_cast<CTranspText*>(object))
        return TAG_TEXT;
    if (dynamic_cast<CTranspCheckMark*>(object))
        return TAG_CHECKMARK;
    if (dynamic_cast<CTranspCircle*>(object))
        return TAG_CIRCLE;
    if (dynamic_cast<CTranspEllipse*>(object))
        return TAG_ELLIPSE;
    if (dynamic_cast<CTranspFreehand*>(object))
        return TAG_FREEHAND;
    if (dynamic_cast<CTranspImage*>(object))
        return TAG_PICTURE;
    if (dynamic_cast<CTranspLine*>(object))
        return TAG_LINE;
    if (dynamic_cast<CTranspRectangle*>(object))
        return TAG_RECTANGLE;
    return 0;
}

} // namespace

bool CKestraneDoc::OnSaveDocument(const CString& path)
{
    DEF_TRY
    if (docfile::FileKind(path) == docfile::OTHER_FILE) {
        ReportFileError(IDP_FRAMEWORK_FAILED_TO_SAVE, path, ResString(IDS_DOCFILE_BAD_EXTENSION));
        return false;
    }
    return CDocument::OnSaveDocument(path);
    DEF_CATCH("CKestraneDoc::OnSaveDocument")
    return false;
}

void CKestraneDoc::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
        StoringSerialize(archive);
    else
        LoadingSerialize(archive);
}

void CKestraneDoc::WriteStringInArchive(CArchive& archive, const CString& text)
{
    archive << std::int32_t(text.size() + 1);
    archive.Write(text);
    archive << std::uint8_t(0);
}

void CKestraneDoc::StoringSerialize(CArchive& archive)
{
    // Any failure goes on to the framework's save, which then keeps the old file: a save
    // that swallowed it would report a truncated file as saved.
    try {
        const CString path = docfile::ArchivePath(archive);
        const docfile::Kind kind = docfile::FileKind(path);
        if (kind == docfile::OTHER_FILE)
            throw CArchiveException(CArchiveException::genericException);
        const bool setHere = kind == docfile::TEMPLATE_FILE && !m_bIsTemplate;
        if (setHere)
            m_bIsTemplate = true;
        const auto resetTemplate = qScopeGuard([this, setHere] {
            if (setHere)
                m_bIsTemplate = false;
        });
        // The page images' encoding reports here; Esc ends the save and keeps the old file.
        CImagingProgress progress;

        archive.Write("KSD\0", 4);
        archive << std::int32_t(DOCFILE_VERSION) << m_dScale << std::int32_t(m_PrintOffset.x)
                << std::int32_t(m_PrintOffset.y) << std::int32_t(0) << std::int32_t(0)
                << std::int32_t(m_bFromVirtualPrinter) << std::int32_t(m_Pages.size());
        archive.Write(QByteArray(8, '\0'));
        archive << std::int32_t(m_bIsTemplate);
        if (!m_bIsTemplate) {
            archive << std::int32_t(m_nCurrentRecord);
            for (std::int32_t counter : m_NameCounters)
                archive << counter;
        }
        archive.Write(m_DocOptions.Bytes());
        if (IsImageAvailable() && !(m_bIsTemplate && m_bTemplateWithoutImage)) {
            archive << std::int32_t(TAG_IMAGES);
            SerializeImage(archive);
        }
        DoFieldsExchange(true);
        for (int n = 0; n < m_Pages.size(); ++n)
            WritePageBlocks(archive, n);
        archive << std::int32_t(TAG_END);
    } catch (...) {
        ReportException(__FILE__, __LINE__, "CKestraneDoc::StoringSerialize");
        throw;
    }
}

void CKestraneDoc::WritePageBlocks(CArchive& archive, int n)
{
    PAGEINFO* page = m_Pages[n];
    page->UpdateFieldObjects();
    // The pending new text box that was left empty is not part of the form yet: the file
    // gets neither the box nor its field, and the live table keeps its order.
    int omittedField = -1;
    int field = 0;
    for (CTranspBaseClass* object : page->Objects()) {
        const std::int32_t tag = TagOf(object);
        const bool recordObject = tag == TAG_TEXT || tag == TAG_CHECKMARK;
        if (auto* text = dynamic_cast<CTranspText*>(object)) {
            text->SetFieldSaveRequest(m_bSaveFieldsMode);
            if (!text->IsFieldObject() && text == m_pNewTextBox && text->IsEmpty() && AllValuesOfDBFieldIsNull(text)) {
                omittedField = field++;
                continue;
            }
        }
        if (recordObject)
            ++field;
        if (tag == 0)
            continue;
        archive << tag;
        object->Serialize(archive);
        if (!m_bIsTemplate)
            WriteStringInArchive(archive, object->GetObjectName());
    }
    if (!page->m_EraseList.IsEmpty()) {
        archive << std::int32_t(TAG_ERASE_LIST);
        page->m_EraseList.Serialize(archive, n);
    }
    if (!m_bIsTemplate) {
        archive << std::int32_t(TAG_RECORD_TABLE) << std::int32_t(0) << std::int32_t(n);
        if (omittedField < 0) {
            page->m_DBTable.Serialize(archive);
        } else {
            CDynTable written(page->m_DBTable);
            written.RemoveField(omittedField);
            written.Serialize(archive);
        }
    }
}

void CKestraneDoc::SerializeImage(CArchive& archive)
{
    if (!archive.IsStoring()) {
        const CString path = docfile::ArchivePath(archive);
        CDocFileReader(DocFileSource{path, docfile::FileKind(path), m_bMergeMode || m_bMergeStaging})
            .ReadImageBlock(archive, *this);
        return;
    }
    // The length the block had when it still named the source image; readers skip it.
    const auto pages = std::int32_t(m_Pages.size());
    archive << std::int32_t(48 + 8 * pages + m_strSourceImagePath.size());
    QByteArray header(DOCFILE_IMAGE_HEADER_SIZE, '\0');
    const auto put = [&header](int at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
    };
    put(0, DOCFILE_IMAGE_HEADER_SIZE);
    put(4, 2);
    put(16, pages);
    archive << std::int32_t(DOCFILE_IMAGE_HEADER_SIZE);
    archive.Write(header);
    for (PAGEINFO* page : std::as_const(m_Pages)) {
        archive << std::int32_t(page->m_ImagePos.x) << std::int32_t(page->m_ImagePos.y);
        page->SerializeBitmap(archive);
    }
    for (PAGEINFO* page : std::as_const(m_Pages))
        page->SetImageModified(false);
}
