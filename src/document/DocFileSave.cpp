// The document's side of writing its file: the save entry points with their extension gate
// and template flag, and what the writer reads of the document.
#include "document/KestraneDoc.h"

#include "document/DocFileShared.h"
#include "document/DocFileWriter.h"
#include "document/ImagingProgress.h"
#include "foundation/ErrorLog.h"
#include "platform/Archive.h"
#include "platform/LanguageResources.h"

#include <QScopeGuard>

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
    CDocFileWriter::WriteString(archive, text);
}

void CKestraneDoc::StoringSerialize(CArchive& archive)
{
    const docfile::Kind kind = docfile::FileKind(docfile::ArchivePath(archive));
    if (kind == docfile::OTHER_FILE) {
        ReportException(__FILE__, __LINE__, "CKestraneDoc::StoringSerialize");
        throw CArchiveException(CArchiveException::genericException);
    }
    WriteDocFile(archive, kind);
}

void CKestraneDoc::WriteDocFile(CArchive& archive, docfile::Kind kind)
{
    // Any failure goes on to the framework's save, which then keeps the old file: a save
    // that swallowed it would report a truncated file as saved.
    try {
        const bool setHere = kind == docfile::TEMPLATE_FILE && !m_bIsTemplate;
        if (setHere)
            m_bIsTemplate = true;
        const auto resetTemplate = qScopeGuard([this, setHere] {
            if (setHere)
                m_bIsTemplate = false;
        });
        // The page images' encoding reports here; Esc ends the save and keeps the old file.
        CImagingProgress progress;
        CDocFileWriter(*this).Write(archive);
    } catch (...) {
        ReportException(__FILE__, __LINE__, "CKestraneDoc::StoringSerialize");
        throw;
    }
}

void CKestraneDoc::SerializeImage(CArchive& archive)
{
    if (archive.IsStoring()) {
        CDocFileWriter(*this).WriteImageBlock(archive);
        return;
    }
    const CString path = docfile::ArchivePath(archive);
    CDocFileReader(DocFileSource{path, docfile::FileKind(path), m_bMergeMode || m_bMergeStaging})
        .ReadImageBlock(archive, *this);
}

// ---------------------------------------------------------------------------------------
// What the writer reads

CDocFileContent::Values CKestraneDoc::FileValues() const
{
    Values values;
    values.scale = m_dScale;
    values.printOffset = m_PrintOffset;
    values.fromVirtualPrinter = m_bFromVirtualPrinter;
    values.isTemplate = m_bIsTemplate;
    values.saveFieldsMode = m_bSaveFieldsMode;
    values.withImages = IsImageAvailable() && !(m_bIsTemplate && m_bTemplateWithoutImage);
    values.currentRecord = m_nCurrentRecord;
    values.nameCounters = m_NameCounters;
    values.options = m_DocOptions.Bytes();
    values.sourceImagePath = m_strSourceImagePath;
    return values;
}

void CKestraneDoc::StoreFieldValues() { DoFieldsExchange(true); }

CTranspText* CKestraneDoc::PendingTextBox() const { return m_pNewTextBox; }

bool CKestraneDoc::FieldNeverFilled(CTranspBaseClass* object) { return AllValuesOfDBFieldIsNull(object); }
