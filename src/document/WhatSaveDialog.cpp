/*
 * Lets the shell edit a copy, so cancelling keeps the old choice.
 */
#include "document/WhatSaveDialog.h"

#include "document/DocumentShell.h"
#include "platform/UiService.h"

int CWhatSaveDialog::DoModal()
{
    int value = m_nValue;
    if (!DocumentShell().RunWhatSaveDialog(value))
        return IDCANCEL;
    // Any other answer counts as WITH_IMAGES.
    m_nValue = value == WITHOUT_IMAGES ? WITHOUT_IMAGES : WITH_IMAGES;
    return IDOK;
}
