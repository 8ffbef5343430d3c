// The main frame's commands that run a dialog over its options or the open documents:
// Options and Add pages.
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "bars/CommandBar.h"
#include "bars/MainBars.h"
#include "dialogs/NewDocMultipageDlg.h"
#include "dialogs/OptionsDialog.h"
#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QGuiApplication>
#include <QScopeGuard>

namespace {

// The options dialog's view of the frame's options record.
class CFrameOptions final : public COptionsAccess {
public:
    // Only a reference to the frame is kept, so the frame must outlive this object; OnOptions
    // makes it as a local for one run of the dialog.
    explicit CFrameOptions(CMainFrame& frame) : m_frame(frame) {}

    bool GetShowStartBox() override { return m_frame.GetShowStartBox(); }
    void SetShowStartBox(bool on) override { m_frame.SetShowStartBox(on); }
    bool GetWarnOutsidePrintable() override { return Get(OptionsBlock::WarnOutsidePrintable) != 0; }
    void SetWarnOutsidePrintable(bool on) override { Set(OptionsBlock::WarnOutsidePrintable, on); }
    bool GetOpenMaximized() override { return m_frame.GetOpenMaximized(); }
    void SetOpenMaximized(bool on) override { Set(OptionsBlock::OpenMaximized, on); }
    int GetCurrentUnit() override { return m_frame.GetCurrentUnit(); }
    void SetCurrentUnit(int unit) override { Set(OptionsBlock::CurrentUnit, unit); }
    CSize GetGridStep() override { return m_frame.GetGridStep(); }
    // The step is kept as two separate entries of the record, one for each axis, so both must be
    // written together.
    void SetGridStep(CSize step) override
    {
        Set(OptionsBlock::GridStepX, step.cx);
        Set(OptionsBlock::GridStepY, step.cy);
    }
    bool GetSnapToGrid() override { return m_frame.GetSnapToGrid(); }
    // Unlike the setters that write the record through Set, this one goes through the frame's own
    // SetSnapToGrid.
    void SetSnapToGrid(bool on) override { m_frame.SetSnapToGrid(on); }
    bool GetNewDocAtStart() override { return m_frame.GetNewDocAtStart(); }
    void SetNewDocAtStart(bool on) override { Set(OptionsBlock::NewDocAtStart, on); }
    bool GetOpenTemplateAtStart() override { return m_frame.GetOpenTemplateAtStart(); }
    void SetOpenTemplateAtStart(bool on) override { Set(OptionsBlock::OpenTemplateAtStart, on); }

private:
    int Get(int offset) { return m_frame.Options().At(offset); }
    // The bool setters come through here too: true is stored as 1 and false as 0, which the
    // getters read back with a test against 0.
    void Set(int offset, int value) { m_frame.Options().Set(offset, value); }

    CMainFrame& m_frame;
};

} // namespace

// The dialog reads and changes the options through CFrameOptions. After OK the frame brings up to
// date the bars that show an option's value; any other result returns before that.
void CMainFrame::OnOptions()
{
    DEF_TRY
    CFrameOptions options(*this);
    COptionsDialog dialog(options);
    if (dialog.DoModal(this) != IDOK)
        return;
    // The unit may have changed.
    SetCharPitch();
    // The group bar is given the snap state explicitly, read back from the options. The pointer is
    // null until that bar has been made.
    if (m_groupBar)
        m_groupBar->SetSnapToGrid(GetSnapToGrid());
    DEF_CATCH("CMainFrame::OnOptions")
}

void CMainFrame::OnMultipageToolsAdd()
{
    DEF_TRY
    CChildFrame* frame = ActiveChildFrame();
    CKestraneDoc* doc = frame ? frame->Document() : nullptr;
    if (!doc)
        return;
    // The dialog is given the address of this list, so the list is declared before the dialog and
    // is destroyed after it.
    const QList<CDocument*> documents = m_app.GetDocumentsList();
    CNewDocMultipageDlg dialog;
    dialog.SetCaption(ResString(IDS_ADD_PAGES_CAPTION));
    dialog.SetDocuments(&documents);
    // OK with no pages chosen counts as Cancel: the document is not touched and no error is shown.
    if (dialog.DoModal(this) != IDOK || dialog.GetResult().isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt keeps override cursors on a stack, so each one set needs one restore. The guard does it
    // on success, on failure and when an exception leaves the block.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The pages bar is given the new page count only once the pages are in the document.
    if (doc->AppendPagesFromPagesList(dialog.GetResult()))
        frame->UpdatePagesBar(doc->GetPageCount());
    else
        ErrorBox(IDP_ADD_PAGES_FAILED);
    DEF_CATCH("CMainFrame::OnMultipageToolsAdd")
}
