#include "view/ViewRelay.h"

#include "foundation/Units.h"
#include "platform/ProcessState.h"

namespace {

// The values of a program whose main frame does not exist: text tool, snap off, the default
// grid, and the printer metrics used when no printer is installed.
constexpr int kDefaultGridStep = 19444;

ProcessGlobal<int> g_defaultProgramMode(1);

CViewRelay g_defaultRelay;
CViewRelay* g_relay = nullptr;

} // namespace

int* CViewRelay::GetProgramModePtr() { return &g_defaultProgramMode.get(); }
void CViewRelay::SetProgramMode(int mode, bool) { g_defaultProgramMode = mode; }
TEXTSTYLE CViewRelay::GetTextStyle() { return DefaultTextStyle(); }
void CViewRelay::SetTextStyle(const TEXTSTYLE*) {}
bool CViewRelay::GetLineColor(COLORREF* color)
{
    if (color)
        *color = 0;
    return true;
}
void CViewRelay::SetLineColor(COLORREF) {}
bool CViewRelay::GetLineWidth(int* width)
{
    if (width)
        *width = 0;
    return true;
}
void CViewRelay::SetLineWidth(int) {}
int CViewRelay::GetEraseSize() { return 32; }

bool CViewRelay::GetSnapToGrid() { return false; }
CSize CViewRelay::GetGridStep() { return CSize(kDefaultGridStep, kDefaultGridStep); }
bool CViewRelay::GetWarnOutsidePrintable() { return false; }
int CViewRelay::CurrentToTextunit(double value) { return unitConvertToTextunit(value, UNIT_INCH); }
double CViewRelay::TextunitToCurrent(int value) { return unitConvertTextunitTo(value, UNIT_INCH); }
CString CViewRelay::GetTempDirPath() { return CString(); }

void CViewRelay::SetViewScaleList(const int*, int, int) {}
void CViewRelay::SetViewScaleSelIndex(int) {}
int CViewRelay::GetViewScaleSelIndex() { return -1; }
void CViewRelay::OnNewDocumentOpened(CDocument*) {}
void CViewRelay::DocumentActivated(CDocument*) {}
void CViewRelay::UpdateTools() {}
void CViewRelay::AddObjectToCollection(CMemBlock) {}
// Without a main window there is no one to hear it; the shell's relay sounds it.
void CViewRelay::MessageBeep() {}

CSize CViewRelay::GetPrinterResolution() { return CSize(96, 96); }
CSize CViewRelay::GetPrinterPageSize() { return CSize(816, 1056); }
CPoint CViewRelay::GetPrinterOffset() { return CPoint(0, 0); }
CSize CViewRelay::GetPrinterSizeMM() { return CSize(216, 279); }

void CViewRelay::UpdatePagesBar(CKestraneView*, int) {}

CViewRelay& ViewRelay() { return g_relay ? *g_relay : g_defaultRelay; }
void SetViewRelay(CViewRelay* relay) { g_relay = relay; }
