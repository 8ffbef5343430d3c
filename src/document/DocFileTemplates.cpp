// Save as Template, Save Fields and the document properties command.
#include "document/KestraneDoc.h"

#include "document/DocumentShell.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"

#include <QScopeGuard>

bool CKestraneDoc::SaveAsTemplate()
{
    DEF_TRY
    CDocFrameLink& frame = DocFrameLink();
    if (IsImageAvailable()) {
        int choice = m_bTemplateWithoutImage ? CDocDialogs::SAVE_WITHOUT_IMAGES : CDocDialogs::SAVE_WITH_IMAGES;
        if (!DocDialogs().RunWhatSaveDialog(choice))
            return false;
        m_bTemplateWithoutImage = choice == CDocDialogs::SAVE_WITHOUT_IMAGES;
    }
    SaveTemplateFileDialog prompt;
    prompt.defaultExt = LoadResString(IDS_TEMPLATE_EXT);
    prompt.filter = LoadResString(IDS_DOCFILE_TEMPLATE_FILTER) + "|";
    prompt.initialDir = frame.GetTemplateDir();
    if (!DocDialogs().PromptSaveTemplateFile(prompt) || prompt.fileName.isEmpty())
        return false;
    // A failed save must not leave the flag on: the next ordinary save would write a
    // template and lose the records.
    const bool wasModified = IsModified();
    m_bIsTemplate = true;
    const auto restore = qScopeGuard([this, wasModified] {
        m_bIsTemplate = false;
        SetModifiedFlag(wasModified);
    });
    // The framework has told the user why the file could not be written.
    if (!OnSaveDocument(prompt.fileName))
        return false;
    frame.AddTemplate(prompt.fileName);
    return true;
    DEF_CATCH("CKestraneDoc::SaveAsTemplate")
    return false;
}

void CKestraneDoc::OnFileSaveAsTemplate() { SaveAsTemplate(); }

void CKestraneDoc::OnFileSaveFields()
{
    m_bSaveFieldsMode = true;
    const auto reset = qScopeGuard([this] { m_bSaveFieldsMode = false; });
    OnFileSaveAsTemplate();
}

void CKestraneDoc::OnDocProperties()
{
    DEF_TRY
    DOCOPTIONS options = m_DocOptions;
    if (!DocDialogs().EditDocProperties(ResString(IDS_DOCFILE_PROPERTIES_TITLE), options))
        return;
    // Only the information strings are the sheet's to change.
    for (int i = 0; i < DOCOPTIONS::INFO_COUNT; ++i)
        m_DocOptions.SetInfoString(i, options.GetInfoString(i));
    SetModifiedFlag(true);
    DEF_CATCH("CKestraneDoc::OnDocProperties")
}
