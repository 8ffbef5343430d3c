/*
 * Passes data exchange and the modified mark to the attached window; without one, exchange simply
 * succeeds.
 */
#include "dialogs/DialogData.h"

bool CDialogData::UpdateData(bool save)
{
    if (!m_pWindow)
        return true;
    if (save)
        return m_pWindow->ReadControls();
    m_pWindow->ShowFields();
    return true;
}

void CDialogData::SetModified(bool modified)
{
    m_bModified = modified;
    if (m_pWindow)
        m_pWindow->ModifiedChanged(modified);
}
