// Objects into page images: the page or every page rendered with its objects into the
// images of a new document, the command's enabling, and a render that fails.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandRouter.h"
#include "document/KestraneDoc.h"
#include "document/PageInfo.h"
#include "imaging/LMyBitmap.h"
#include "objects/TranspRectangle.h"
#include "platform/StringIds.h"
#include "support/ScriptedUi.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class ObjectsIntoImages : public AppTest {
protected:
    // A window on a document of `pages` pages from 80 x 60 images at 100 dpi with a black line
    // across; page i has a red frame whose left edge is 10 + 10 i image pixels in (none when
    // `withObjects` is false).
    CKestraneDoc* Open(int pages, bool withObjects = true)
    {
        static int n = 0;
        app->OpenDocumentFile(MakeDocument(QStringLiteral("bake%1.fdc").arg(++n), pages));
        ProcessEvents();
        CKestraneDoc* doc = Frame().ActiveChildFrame()->Document();
        for (int page = 0; withObjects && page < pages; ++page) {
            const CRect frame(10000 * (1 + page), 5000, 10000 * (1 + page) + 30000, 25000);
            doc->GetPageInfo(page)->AddObject(
                std::make_unique<CTranspRectangle>(nullptr, &frame, RGB(255, 0, 0), 2000, page));
        }
        return doc;
    }
    bool Enabled()
    {
        Frame().Router().UpdateAll();
        return Frame().Router().Find(ID_IMAGE_TEXT)->isEnabled();
    }
    // The page-or-document choice answers `choice` (0 whole, 1 current page, -1 Cancel).
    void AnswerChoice(int choice)
    {
        testenv::Ui().OnModal([choice](const ModalRequest& request) {
            EXPECT_EQ(request.name, QStringLiteral("CSelectDocOrPage"));
            if (choice < 0)
                return int(IDCANCEL);
            auto* dialog = qobject_cast<QDialog*>(request.dialog);
            const QString name = choice == 0 ? QStringLiteral("1146") : QStringLiteral("1146_1");
            if (auto* button = dialog ? dialog->findChild<QRadioButton*>(name) : nullptr)
                button->setChecked(true);
            else
                ADD_FAILURE() << "no choice " << choice;
            return int(IDOK);
        });
    }
    static bool Red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
    // The column of the first red pixel on the image's row y; -1 when none.
    static int FirstRed(const QImage& image, int y)
    {
        for (int x = 0; x < image.width(); ++x)
            if (Red(image.pixel(x, y)))
                return x;
        return -1;
    }
};

TEST_F(ObjectsIntoImages, EnabledOnlyWhileTheCurrentPageHasObjects)
{
    StartWithoutTemplateOrStartBox();
    CKestraneDoc* doc = Open(2, false);
    EXPECT_FALSE(Enabled());
    const CRect frame(10000, 10000, 20000, 20000);
    doc->GetPageInfo(1)->AddObject(std::make_unique<CTranspRectangle>(nullptr, &frame, RGB(255, 0, 0), 0, 1));
    EXPECT_FALSE(Enabled());
    Frame().ActiveChildFrame()->SetActivePage(1);
    EXPECT_TRUE(Enabled());
}

TEST_F(ObjectsIntoImages, OnePageAsksNothingAndBakesTheObjectsIn)
{
    StartWithoutTemplateOrStartBox();
    CKestraneDoc* source = Open(1);
    const int before = Documents().size();
    testenv::Ui().OnModal([](const ModalRequest& request) {
        ADD_FAILURE() << "asked " << request.name.toStdString();
        return int(IDCANCEL);
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_IMAGE_TEXT));
    ASSERT_EQ(Documents().size(), before + 1);
    CKestraneDoc* made = Documents().last();
    ASSERT_NE(made, source);
    ASSERT_EQ(made->GetPageCount(), 1);
    EXPECT_TRUE(made->GetObjectsList(0)->isEmpty());
    const QImage image = made->GetPageInfo(0)->Image().ToImage();
    // The frame's left edge 10 pixels in, drawn on the page image with its black line.
    EXPECT_EQ(FirstRed(image, 15), 10);
    EXPECT_EQ(image.pixel(70, 30) & 0xFFFFFF, 0u);
    // The source keeps its object.
    EXPECT_EQ(source->GetObjectsList(0)->size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(ObjectsIntoImages, SeveralPagesAskForThePageOrTheWholeDocument)
{
    StartWithoutTemplateOrStartBox();
    const struct {
        const char* name;
        int choice;
        int pages; // of the new document; 0: none made
    } rows[] = {{"whole document", 0, 3}, {"current page", 1, 1}, {"cancel", -1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Open(3);
        Frame().ActiveChildFrame()->SetActivePage(1);
        const int before = Documents().size();
        AnswerChoice(row.choice);
        Frame().Router().Execute(ID_IMAGE_TEXT);
        ASSERT_EQ(Documents().size(), before + (row.pages ? 1 : 0));
        if (!row.pages)
            continue;
        CKestraneDoc* made = Documents().last();
        ASSERT_EQ(made->GetPageCount(), row.pages);
        for (int page = 0; page < row.pages; ++page) {
            // The current page alone is page 1, with its frame 20 pixels in.
            const int from = row.pages == 1 ? 1 : page;
            EXPECT_EQ(FirstRed(made->GetPageInfo(page)->Image().ToImage(), 15), 10 + 10 * from) << page;
        }
    }
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(ObjectsIntoImages, ASheetBeyondTheImagingLimitSaysSoAndMakesNothing)
{
    const struct {
        const char* name;
        PrinterMetrics sheet;
    } rows[] = {
        // 200 inches square: 1.6 GB of pixels at the pages' 100 dpi, beyond what one picture
        // may hold.
        {"beyond the limit", PrinterMetrics{100, 100, 20000, 20000, 0, 0, 5080, 5080}},
        // 100000 inches square: more than any memory; its pixels are never asked for.
        {"beyond any memory", PrinterMetrics{1, 1, 100000, 100000, 0, 0, 216, 279}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        printers.defaultQueue = QStringLiteral("banner");
        printers.queues[printers.defaultQueue] = row.sheet;
        StartWithoutTemplateOrStartBox();
        Open(1);
        const int before = Documents().size();
        Frame().Router().Execute(ID_IMAGE_TEXT);
        EXPECT_EQ(Documents().size(), before);
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        EXPECT_EQ(testenv::Ui().Boxes().front().helpId, IDS_IMAGE_TEXT_FAILED);
        testenv::Ui().Clear();
        Stop();
    }
}

} // namespace
