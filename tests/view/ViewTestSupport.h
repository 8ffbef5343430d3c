// What the view's tests share: a relay with settable options and printer, a page image whose
// every pixel tells its place, and a real view window on a one-page document, off-screen.
#pragma once

#include "document/KestraneDoc.h"
#include "objects/EraseList.h"
#include "view/ViewRelay.h"
#include "view/widget/KestraneView.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace viewtest {

class TestRelay final : public CViewRelay {
public:
    TestRelay() { SetViewRelay(this); }
    ~TestRelay() override { SetViewRelay(nullptr); }

    int mode = MODE_TEXT;
    bool snap = false;
    CSize grid{19444, 19444};
    // A printer whose printable area is the whole sheet: no margin unless a test sets one.
    CSize printerResolution{300, 300};
    CSize printerPage{2550, 3300};
    CPoint printerOffset{0, 0};
    CSize printerMM{216, 280}; // 2551 x 3307 at 300 dpi: covers the sheet
    std::vector<int> scaleList;
    int selection = -1;
    // The current tool's attributes, and what the view showed in the bars.
    TEXTSTYLE textStyle = DefaultTextStyle();
    COLORREF lineColor = 0;
    int lineWidth = 0;
    int eraseSize = 32;
    bool warnOutsidePrintable = false;
    std::vector<TEXTSTYLE> stylesShown;
    std::vector<COLORREF> colorsShown;
    std::vector<int> widthsShown;
    int beeps = 0;
    // What a main frame does when its style changes: hands it back to the view.
    std::function<void(const TEXTSTYLE*)> echoTextStyle;
    std::vector<CMemBlock> collected;

    int* GetProgramModePtr() override { return &mode; }
    TEXTSTYLE GetTextStyle() override { return textStyle; }
    void SetTextStyle(const TEXTSTYLE* style) override
    {
        stylesShown.push_back(*style);
        if (echoTextStyle)
            echoTextStyle(style);
    }
    bool GetLineColor(COLORREF* color) override { *color = lineColor; return true; }
    void SetLineColor(COLORREF color) override { colorsShown.push_back(color); }
    bool GetLineWidth(int* width) override { *width = lineWidth; return true; }
    void SetLineWidth(int width) override { widthsShown.push_back(width); }
    int GetEraseSize() override { return eraseSize; }
    bool GetWarnOutsidePrintable() override { return warnOutsidePrintable; }
    void MessageBeep() override { ++beeps; }
    void AddObjectToCollection(CMemBlock block) override { collected.push_back(std::move(block)); }
    bool GetSnapToGrid() override { return snap; }
    CSize GetGridStep() override { return grid; }
    CSize GetPrinterResolution() override { return printerResolution; }
    CSize GetPrinterPageSize() override { return printerPage; }
    CPoint GetPrinterOffset() override { return printerOffset; }
    CSize GetPrinterSizeMM() override { return printerMM; }
    void SetViewScaleList(const int* percents, int count, int sel) override
    {
        scaleList.assign(percents, percents + count);
        selection = sel;
    }
    void SetViewScaleSelIndex(int index) override { selection = index; }
    int GetViewScaleSelIndex() override { return selection; }
};

// Pixel (x, y) has red x mod 256, green y mod 256 and blue the high bits of both, so each
// pixel of an image up to 4096 x 4096 names its place.
QImage CellImage(int width, int height, QImage::Format format = QImage::Format_RGB32);
QRgb CellColor(int x, int y);

// An erase list with exactly these entries, as a file would give it.
CEraseList EraseListOf(const std::vector<_ERASERECT>& entries);

// A one-page document whose page has the image (or none), and a view of it with a client
// area of the given size, no frame and no scroll bars, at 96 dpi.
class ViewFixture {
public:
    ViewFixture(const QImage& image, int dpi, CSize client = CSize(400, 300));
    ~ViewFixture();

    TestRelay relay;
    CKestraneDoc doc;
    PAGEINFO* page = nullptr;
    std::unique_ptr<CKestraneView> view;

    QImage Render() { return view->RenderClientArea(view->viewport()->rect()); }
    // Scroll position in view pixels (the bars limit it to the sheet).
    void ScrollTo(CPoint position);
};

} // namespace viewtest
