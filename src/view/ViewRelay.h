// What the form view asks of the frames around it: the main frame's tools and options, the
// application's printer metrics and the child frame's pages bar. The view lives below the
// shell, so the main frame installs one relay; without it the view works with the values a
// program has before its main window exists.
#pragma once

#include "objects/TextStyle.h"
#include "platform/Geometry.h"
#include "platform/MemBlock.h"
#include "platform/WinTypes.h"

class CDocument;
class CKestraneView;

class CViewRelay {
public:
    virtual ~CViewRelay() = default;

    // Main frame: the current tool and its attributes.
    virtual int* GetProgramModePtr();
    virtual void SetProgramMode(int mode, bool resetBars);
    virtual TEXTSTYLE GetTextStyle();
    virtual void SetTextStyle(const TEXTSTYLE* style);
    virtual bool GetLineColor(COLORREF* color);
    virtual void SetLineColor(COLORREF color);
    virtual bool GetLineWidth(int* width);
    virtual void SetLineWidth(int width);
    virtual int GetEraseSize();

    // Main frame: program options.
    virtual bool GetSnapToGrid();
    virtual CSize GetGridStep();
    virtual bool GetWarnOutsidePrintable();
    virtual int CurrentToTextunit(double value);
    virtual double TextunitToCurrent(int value);
    virtual CString GetTempDirPath();

    // Main frame: the zoom box and the bars that follow the active document.
    virtual void SetViewScaleList(const int* percents, int count, int selection);
    virtual void SetViewScaleSelIndex(int index);
    virtual int GetViewScaleSelIndex();
    virtual void OnNewDocumentOpened(CDocument* doc);
    virtual void DocumentActivated(CDocument* doc);
    virtual void UpdateTools();
    virtual void AddObjectToCollection(CMemBlock block);
    // The short warning sound of a refused click.
    virtual void MessageBeep();

    // Application: the selected printer's metrics (printer pixels, millimetres).
    virtual CSize GetPrinterResolution();
    virtual CSize GetPrinterPageSize();
    virtual CPoint GetPrinterOffset();
    virtual CSize GetPrinterSizeMM();

    // Child frame of a view: its pages bar.
    virtual void UpdatePagesBar(CKestraneView* view, int pageCount);
};

// The relay every view uses; never null (a default relay stands in until one is installed).
CViewRelay& ViewRelay();
// Installs the relay (null puts the default back); the caller keeps ownership.
void SetViewRelay(CViewRelay* relay);
