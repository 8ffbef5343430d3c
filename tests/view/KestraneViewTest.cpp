// The view window's life cycle, page metrics, objects' conversion table, zoom commands and
// scroll steps.
#include "ViewTestSupport.h"

#include "platform/LanguageResources.h"
#include "objects/TranspRectangle.h"
#include "platform/MenuResource.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

TEST(KestraneView, InitialUpdateFitsTheSheetWidth)
{
    // A 2550 x 3300 sheet on a 300 dpi page in an 800 x 600 window.
    ViewFixture f(CellImage(2550, 3300), 300, CSize(800, 600));
    EXPECT_EQ(f.view->GetSheetSize(), CSize(2550, 3300));
    f.view->OnInitialUpdate();
    EXPECT_EQ(f.view->GetViewScale(), -3);
    EXPECT_EQ(f.relay.selection, ScaleToIndex(-3));
    // Fifteen entries: scales 8 down to 1, then -2 down to -8, where -n means one nth. Scale 1 at
    // 300 dpi is 300 / 96 = 312.5 %, shown as 313; scale -3 is 104 %, entry 9 counted from 0.
    EXPECT_EQ(f.relay.scaleList,
              (std::vector<int>{2500, 2188, 1875, 1563, 1250, 938, 625, 313, 156, 104, 78, 63, 52, 45, 39}));
    f.view->FitPageToWindow();
    EXPECT_EQ(f.view->GetViewScale(), -4);
}

TEST(KestraneView, CurrentResolutionFollowsTheFormView)
{
    ViewFixture f(CellImage(100, 100), 300);
    EXPECT_EQ(f.view->GetCurrentResolution(), CPoint(300, 300));
    f.view->OnToolbarFormview();
    EXPECT_EQ(f.view->GetCurrentResolution(), CPoint(96, 96));
    // A 2550 x 3300 sheet at 300 printer dpi is 816 x 1056 screen pixels.
    EXPECT_EQ(f.view->GetSheetSize(), CSize(816, 1056));
    // After this one toggle the view works at 96 dpi and the command's check is 0.
    CCmdUI ui(ID_TOOLBAR_FORMVIEW);
    f.view->OnUpdateToolbarFormview(&ui);
    EXPECT_EQ(ui.Check(), 0);
}

TEST(KestraneView, APageWithoutImageHasTheDocumentsScreenResolution)
{
    ViewFixture f(QImage(), 300);
    EXPECT_EQ(f.view->GetCurrentResolution(), f.doc.GetScreenResolution());
    // A view that was never given a document or page still answers, with 96 dpi.
    CKestraneView alone;
    EXPECT_EQ(alone.GetCurrentResolution(), CPoint(96, 96));
}

// The toggle changes the resolution, so the scale has to change to keep the size on screen. At 96
// dpi scale 1 is 100 %, and 3 is the nearest to 313 %. On the way back 300 % is nearest to scale 1
// (313 %), as scale 2 would be 625 %.
TEST(KestraneView, FormViewToggleKeepsThePercentage)
{
    ViewFixture f(CellImage(100, 100), 300);
    f.view->SetViewScale(1); // 313 %
    f.view->OnToolbarFormview();
    EXPECT_EQ(f.view->GetViewScale(), 3); // 300 %
    EXPECT_EQ(f.relay.scaleList[size_t(f.relay.selection)], 300);
    f.view->OnToolbarFormview();
    EXPECT_EQ(f.view->GetViewScale(), 1);
    EXPECT_EQ(f.relay.scaleList[size_t(f.relay.selection)], 313);
}

TEST(KestraneView, ObjectsConvertThroughTheTable)
{
    ViewFixture f(CellImage(100, 100), 300);
    f.view->SetViewScale(2);
    f.ScrollTo(CPoint(10, 4));
    // The table holds plain functions that take the host as their first argument, so each
    // conversion is tested by the same route an object would use.
    const TranspViewCallbacks* t = f.view->GetCallbacks();
    CViewHost* host = f.view.get();
    // At 300 dpi 100000 units are 300 page pixels. View coordinates are page times scale, 300 * 2
    // = 600; client coordinates also subtract the scroll position, 600 - 10 = 590 and 1200 - 4 =
    // 1196.
    CPoint p(100000, 200000);
    t->UnitToPagePt(host, &p);
    EXPECT_EQ(p, CPoint(300, 600));
    t->PageToClientPt(host, &p);
    EXPECT_EQ(p, CPoint(590, 1196));
    t->ClientToPagePt(host, &p);
    EXPECT_EQ(p, CPoint(300, 600));
    t->PageToViewPt(host, &p);
    EXPECT_EQ(p, CPoint(600, 1200));
    t->ViewToClientPt(host, &p);
    EXPECT_EQ(p, CPoint(590, 1196));
    CRect r(3, 3, 6, 9);
    t->PageToUnitRc(host, &r);
    EXPECT_EQ(r, CRect(1000, 1000, 2000, 3000));
    t->UnitToPageRc(host, &r);
    t->PageToClientRc(host, &r);
    // Each edge converts like a point: 3 * 2 - 10 = -4, 3 * 2 - 4 = 2, 6 * 2 - 10 = 2 and 9 * 2 -
    // 4 = 14. Going back to the page and out through the view must give the same rectangle.
    EXPECT_EQ(r, CRect(-4, 2, 2, 14));
    t->ClientToPageRc(host, &r);
    t->PageToViewRc(host, &r);
    t->ViewToClientRc(host, &r);
    EXPECT_EQ(r, CRect(-4, 2, 2, 14));
    EXPECT_DOUBLE_EQ(t->GetFontScaleFactor(host), 300.0 / 96 * 2);
}

TEST(KestraneView, PageMetricsAndImageRect)
{
    ViewFixture f(CellImage(200, 100), 300);
    f.relay.printerOffset = CPoint(30, 30);
    f.relay.printerMM = CSize(100, 100);
    // The relay's printer values have to be in place before this call, which has the view take
    // them up.
    f.view->UpdatePrinterSettings();
    f.view->SetViewScale(2);
    f.ScrollTo(CPoint(20, 0));
    EXPECT_FALSE(f.view->IsPrintableArea(CPoint(10, 10)));  // page (15, 5): margin
    EXPECT_TRUE(f.view->IsPrintableArea(CPoint(100, 100))); // page (60, 50)
    // This is page (-5, 5). Points off the sheet count as printable, so a false result means the
    // sheet's own margin and nothing else.
    EXPECT_TRUE(f.view->IsPrintableArea(CPoint(-30, 10)));  // beyond the sheet
    // The 200 x 100 image doubles to 400 x 200 and moves left by the scroll of 20.
    EXPECT_EQ(f.view->GetImageRect(), CRect(-20, 0, 380, 200));
}

TEST(KestraneView, SetActivePageKeepsTheMarkers)
{
    ViewFixture f(CellImage(200, 100), 300);
    f.doc.AppendPage(new PAGEINFO(&f.doc));
    f.view->RefPoints().push_back(std::make_unique<CRefPointTool>(f.view.get(), CPoint(5, 5)));
    // With two pages the valid indexes are 0 and 1. One past the end and a negative index both
    // leave the active page as it was.
    f.view->SetActivePage(2);
    EXPECT_EQ(f.view->GetActivePage(), 0);
    f.view->SetActivePage(-1);
    EXPECT_EQ(f.view->GetActivePage(), 0);
    f.view->SetActivePage(1);
    EXPECT_EQ(f.view->GetActivePage(), 1);
    // The appended page has no image, so its size is zero; the marker stays because the view holds
    // it and not the page.
    EXPECT_FALSE(f.view->IsPageImageAvailable());
    EXPECT_EQ(f.view->GetPageSize(), CPoint(0, 0));
    EXPECT_EQ(f.view->RefPoints().size(), 1u);
    EXPECT_EQ(f.view->GetActiveObject(), nullptr);
}

TEST(KestraneView, ZoomStepsAndRectangles)
{
    ViewFixture f(CellImage(600, 600), 300, CSize(800, 600));
    f.view->SetViewScale(-2);
    // The step up from -2 is 1, since scales 0 and -1 are not used. The step down makes the same
    // jump, and 8 is the upper end.
    f.view->IncViewScale(nullptr);
    EXPECT_EQ(f.view->GetViewScale(), 1);
    f.view->DecViewScale(nullptr);
    EXPECT_EQ(f.view->GetViewScale(), -2);
    f.view->SetViewScale(8);
    f.view->IncViewScale(nullptr);
    EXPECT_EQ(f.view->GetViewScale(), 8);

    f.view->SetViewScale(1);
    // The rectangle is 200 x 100 in an 800 x 600 window: the width allows 4 and the height 6, and
    // the smaller one is taken.
    f.view->ZoomPageRect(CRect(1000, 1000, 1200, 1100));
    EXPECT_EQ(f.view->GetViewScale(), 4);
    // The rectangle's centre (1100, 1050) is in the middle: 4400 - 400, 4200 - 300.
    EXPECT_EQ(f.view->GetScrollPosition(), CPoint(4000, 3900));

    // A rectangle larger than the window at a reducing scale leaves the zoom as it was.
    f.view->SetViewScale(-2);
    f.ScrollTo(CPoint(30, 40));
    f.view->ZoomPageRect(CRect(0, 0, 2000, 2000));
    EXPECT_EQ(f.view->GetViewScale(), -2);
    EXPECT_EQ(f.view->GetScrollPosition(), CPoint(30, 40));
}

// Half of 401 is 200 in whole numbers, so the centre gives 1500 - 200 = 1300, which is lowered to
// 1299, the next multiple of 3. The vertical 1953 is already a multiple. Each page pixel is 3
// screen pixels wide, so another position would cut one at the window's edge.
TEST(KestraneView, CentringAtScaleThreeKeepsWholePixels)
{
    ViewFixture f(CellImage(600, 600), 300, CSize(401, 301));
    f.view->SetViewScale(3);
    f.view->SetPageCenterTo(500, 701);
    const CPoint pos = f.view->GetScrollPosition();
    EXPECT_EQ(pos.x % 3, 0);
    EXPECT_EQ(pos.y % 3, 0);
    EXPECT_EQ(pos, CPoint(1299, 1953)); // 1500 - 200, 2103 - 150
}

TEST(KestraneView, ZoomBoxChoiceKeepsTheMiddle)
{
    ViewFixture f(CellImage(600, 600), 300, CSize(400, 300));
    f.view->SetViewScale(1);
    f.ScrollTo(CPoint(800, 900)); // middle: page (1000, 1050)
    // The combo's selection is set first, as the handler reads it from the relay. The page point
    // in the middle, (1000, 1050), is at (2000, 2100) at scale 2, less half the window: (1800,
    // 1950).
    f.relay.selection = ScaleToIndex(2);
    f.view->OnSelchangeComboScale();
    EXPECT_EQ(f.view->GetViewScale(), 2);
    EXPECT_EQ(f.view->GetScrollPosition(), CPoint(1800, 1950));
    // A selection the box does not have changes nothing.
    f.relay.selection = 15;
    f.view->OnSelchangeComboScale();
    EXPECT_EQ(f.view->GetViewScale(), 2);
}

TEST(KestraneView, ScrollBarsStepByTheScale)
{
    ViewFixture f(CellImage(600, 600), 300, CSize(400, 300));
    f.view->SetViewScale(3);
    QScrollBar* bar = f.view->verticalScrollBar();
    // One line is 5 page pixels and one page step 30, each times the scale: 15 and 90. Both are
    // multiples of 3, so scrolling keeps to whole page pixels.
    EXPECT_EQ(bar->singleStep(), 15);
    // The range follows the sheet's 3300 page pixels and not the image's 600: 9900 less the window
    // height of 300.
    EXPECT_EQ(bar->maximum(), 3300 * 3 - 300);
    bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 90);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 105);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar->value(), 15);
    // The bar and the view's own scroll position must agree after the steps 0, 90, 105 and 15.
    EXPECT_EQ(f.view->GetScrollPosition(), CPoint(0, 15));
}

TEST(KestraneView, CreationNeedsTheContextMenu)
{
    CKestraneDoc doc;
    {
        // The inner block ends the view's life while the document lives on; the check after it
        // shows that the destructor took the view out of the document.
        CKestraneView view;
        ASSERT_TRUE(view.OnCreate(&doc));
        const MenuItem* popup = view.GetContextMenu()->GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        std::vector<unsigned> ids;
        for (const MenuItem& item : popup->children)
            if (item.kind == MenuItem::Command)
                ids.push_back(item.id);
        for (unsigned id : {57635u, 57634u, 57637u, 32848u, 32911u, 32935u})
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        EXPECT_EQ(doc.GetFirstView(), &view);
    }
    EXPECT_EQ(doc.GetFirstView(), nullptr);
    // Without the language resources there is no context menu, so OnCreate fails and must not
    // leave the view registered with the document.
    UnloadLanguageResources();
    CKestraneView view;
    EXPECT_FALSE(view.OnCreate(&doc));
    EXPECT_EQ(doc.GetFirstView(), nullptr);
}

TEST(KestraneView, TransparentViewSetsEveryObjectsHost)
{
    ViewFixture f(QImage(), 300);
    // Added straight to the page without a host, so the parent view found below can only come from
    // SetTranspView.
    CTranspBaseClass* box = f.page->AddObject(std::make_unique<CTranspRectangle>(nullptr, nullptr, 0, 1000, 0));
    // The unit size is static and shared by all objects. It is given a value here, and the last
    // check reads what SetTranspView put in its place, the document's scale.
    CTranspBaseClass::SetTextunitSize(0.0001);
    f.view->SetTranspView(f.view.get());
    EXPECT_EQ(box->GetParentView(), f.view.get());
    EXPECT_DOUBLE_EQ(CTranspBaseClass::GetTextunitSize(), f.doc.GetScale());
}

} // namespace
