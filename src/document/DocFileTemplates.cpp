// Save as Template, Save Fields and the document properties command.
#include "document/KestraneDoc.h"

#include "document/DocumentShell.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"
#include "document/WhatSaveDialog.h"

#include <QScopeGuard>

bool CKestraneDoc::SaveAsTemplate()
{
    DEF_TRY
    CDocumentShell& shell = DocumentShell();
    if (IsImageAvailable()) {
        CWhatSaveDialog dialog;
        dialog.m_nValue = m_bTemplateWithoutImage ? CWhatSaveDialog::WITHOUT_IMAGES : CWhatSaveDialog::WITH_IMAGES;
        if (dialog.DoModal() != IDOK)
            return false;
        m_bTemplateWithoutImage = dialog.m_nValue == CWhatSaveDialog::WITHOUT_IMAGES;
    }
    SaveTemplateFileDialog prompt;
    prompt.defaultExt = LoadResString(IDS_TEMPLATE_EXT);
    prompt.filter = LoadResString(IDS_DOCFILE_TEMPLATE_FILTER) + "|";
    prompt.initialDir = shell.GetTemplateDir();
    if (!shell.PromptSaveTemplateFile(prompt) || prompt.fileName.isEmpty())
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
    shell.AddTemplate(prompt.fileName);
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
    if (!DocumentShell().EditDocProperties(ResString(IDS_DOCFILE_PROPERTIES_TITLE), options))
        return;
    // Only the information strings are the sheet's to change.
    for (int i = 0; i < DOCOPTIONS::INFO_COUNT; ++i)
        m_DocOptions.SetInfoString(i, options.GetInfoString(i));
    SetModifiedFlag(true);
    DEF_CATCH("CKestraneDoc::OnDocProperties")
}
