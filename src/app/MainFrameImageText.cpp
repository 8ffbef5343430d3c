// The main frame's command that bakes the objects into page images of a new document.
#include "app/ChildFrame.h"
#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "dialogs/PrintDialogs.h"
#include "foundation/ErrorLog.h"
#include "imaging/LMyBitmap.h"
#include "platform/UiService.h"
#include "view/widget/KestraneView.h"

void CMainFrame::OnImageText()
{
    DEF_TRY
    CChildFrame* frame = ActiveChildFrame();
    CKestraneView* view = frame ? frame->View() : nullptr;
    if (!view)
        return;
    // A document of one page skips the question and keeps this value. With two pages or more the
    // answer replaces it, and Cancel ends the command with nothing made.
    int choice = CSelectDocOrPage::CURRENT_PAGE;
    if (view->GetPageCount() > 1) {
        CSelectDocOrPage dialog;
        dialog.SetCaption(IDS_EXPORT_CHOICE_CAPTION);
        if (dialog.DoModal(this) != IDOK)
            return;
        choice = dialog.GetResult();
    }
    if (choice == CSelectDocOrPage::CURRENT_PAGE) {
        LMyBitmap bitmap;
        // A new document is made only from a successful rendering. On failure the user gets a
        // message, and the local bitmap goes with the block either way.
        if (view->GetActivePageAsBitmap(&bitmap))
            m_app.CreateDocFromBitmap(&bitmap, nullptr);
        else
            ErrorBox(IDS_IMAGE_TEXT_FAILED);
    } else {
        LMyBitmapList list;
        if (view->GetDocumentAsBitmapList(&list))
            m_app.CreateDocFromBitmapList(&list, nullptr);
        else
            ErrorBox(IDS_IMAGE_TEXT_FAILED);
    }
    DEF_CATCH("CMainFrame::OnImageText")
}
