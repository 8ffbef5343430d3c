// Writing the document file: the header, the template part, the options, the page images and
// each page's objects, erase list and record table.
#include "document/DocFileWriter.h"

#include "document/DocFileFormat.h"
#include "document/PageInfo.h"
#include "platform/Archive.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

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

void CDocFileWriter::WriteString(CArchive& archive, const CString& text)
{
    archive << std::int32_t(text.size() + 1);
    archive.Write(text);
    archive << std::uint8_t(0);
}

void CDocFileWriter::Write(CArchive& archive)
{
    const CDocFileContent::Values values = m_content.FileValues();
    archive.Write("KSD\0", 4);
    archive << std::int32_t(DOCFILE_VERSION) << values.scale << std::int32_t(values.printOffset.x)
            << std::int32_t(values.printOffset.y) << std::int32_t(0) << std::int32_t(0)
            << std::int32_t(values.fromVirtualPrinter) << std::int32_t(m_content.PageCount());
    archive.Write(QByteArray(8, '\0'));
    archive << std::int32_t(values.isTemplate);
    if (!values.isTemplate) {
        archive << std::int32_t(values.currentRecord);
        for (std::int32_t counter : values.nameCounters)
            archive << counter;
    }
    archive.Write(values.options);
    if (values.withImages) {
        archive << std::int32_t(TAG_IMAGES);
        WriteImageBlock(archive);
    }
    m_content.StoreFieldValues();
    for (int n = 0; n < m_content.PageCount(); ++n)
        WritePageBlocks(archive, n, values);
    archive << std::int32_t(TAG_END);
}

void CDocFileWriter::WritePageBlocks(CArchive& archive, int n, const CDocFileContent::Values& values)
{
    PAGEINFO* page = m_content.Page(n);
    page->UpdateFieldObjects();
    CTranspText* pending = m_content.PendingTextBox();
    // The pending new text box that was left empty is not part of the form yet: the file
    // gets neither the box nor its field, and the live table keeps its order.
    int omittedField = -1;
    int field = 0;
    for (CTranspBaseClass* object : page->Objects()) {
        const std::int32_t tag = TagOf(object);
        const bool recordObject = tag == TAG_TEXT || tag == TAG_CHECKMARK;
        if (auto* text = dynamic_cast<CTranspText*>(object)) {
            text->SetFieldSaveRequest(values.saveFieldsMode);
            if (!text->IsFieldObject() && text == pending && text->IsEmpty() && m_content.FieldNeverFilled(text)) {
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
        if (!values.isTemplate)
            WriteString(archive, object->GetObjectName());
    }
    if (!page->m_EraseList.IsEmpty()) {
        archive << std::int32_t(TAG_ERASE_LIST);
        page->m_EraseList.Serialize(archive, n);
    }
    if (!values.isTemplate) {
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

void CDocFileWriter::WriteImageBlock(CArchive& archive)
{
    // The length the block had when it still named the source image; readers skip it.
    const auto pages = std::int32_t(m_content.PageCount());
    archive << std::int32_t(48 + 8 * pages + m_content.FileValues().sourceImagePath.size());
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
    for (int i = 0; i < pages; ++i) {
        PAGEINFO* page = m_content.Page(i);
        archive << std::int32_t(page->m_ImagePos.x) << std::int32_t(page->m_ImagePos.y);
        page->SerializeBitmap(archive);
    }
    for (int i = 0; i < pages; ++i)
        m_content.Page(i)->SetImageModified(false);
}
