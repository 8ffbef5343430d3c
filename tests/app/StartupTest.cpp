// Start-up on the offscreen platform: the resource file, what the command line asks for,
// the start template and the automatic empty document.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "document/KestraneDoc.h"
#include "platform/FrameworkDocument.h"
#include "platform/LanguageResources.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <QMdiArea>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include <gtest/gtest.h>

class StartupTest : public AppTest {};

TEST_F(StartupTest, AMissingResourceFileEndsStartUpWithTheBuiltInText)
{
    QFile::remove(testenv::ProgramDir() + QStringLiteral("/Vesktal.eng"));
    Start({}, false);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].text, QStringLiteral("Can't load resource DLL"));
    EXPECT_EQ(app->MainFrame(), nullptr);
}

TEST_F(StartupTest, NoFileWithTheDefaultsOpensTheStartTemplateAsANewDocument)
{
    Start();
    ASSERT_EQ(Documents().size(), 1);
    CKestraneDoc* doc = Documents()[0];
    EXPECT_FALSE(doc->IsAutoCreated());
    EXPECT_TRUE(doc->GetPathName().isEmpty()) << "a template fills a new document, it is not opened";
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    ASSERT_EQ(Frame().ChildFrames().size(), 1);
    EXPECT_EQ(Frame().ChildFrames()[0]->Document(), doc);
}

TEST_F(StartupTest, TheAutomaticEmptyDocumentIsClosedWhenTheTemplateOpens)
{
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::NewDocAtStart, 1); });
    Start();
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_FALSE(Documents()[0]->IsAutoCreated());

    // Without the template the automatic document stays.
    Stop();
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::OpenTemplateAtStart, 0); });
    Start();
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_TRUE(Documents()[0]->IsAutoCreated());
}

TEST_F(StartupTest, AMissingStartTemplateDoesNotStopStartUp)
{
    RemoveStartTemplate();
    Start();
    EXPECT_TRUE(Documents().isEmpty());
    EXPECT_TRUE(Frame().isVisible());
    // The failed template load says so, as any failed template load does.
    EXPECT_EQ(testenv::Ui().Boxes().size(), 1);
}

TEST_F(StartupTest, ACommandLineImageInCapitalsBecomesANewDocument)
{
    const QString image = MakeImage(QStringLiteral("X.TIF"), 120, 90);
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::OpenTemplateAtStart, 0); });
    Start({image});
    ASSERT_EQ(Documents().size(), 1);
    CKestraneDoc* doc = Documents()[0];
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_TRUE(doc->IsImageAvailable(0));
    EXPECT_EQ(doc->GetPageSize(0), CPoint(120, 90));
    EXPECT_TRUE(doc->GetPathName().isEmpty());
}

TEST_F(StartupTest, ACommandLineDocumentIsOpened)
{
    const QString path = MakeDocument(QStringLiteral("filled.fdc"), 2);
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::OpenTemplateAtStart, 0); });
    Start({path});
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_EQ(QString::fromUtf8(Documents()[0]->GetPathName()), path);
    EXPECT_EQ(Documents()[0]->GetPageCount(), 2);
    // Two pages: the pages bar shows with a tab per page.
    CChildFrame* frame = Frame().ChildFrames().value(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->PagesBar()->isHidden());
    EXPECT_EQ(frame->PagesBar()->count(), 2);
    EXPECT_EQ(frame->PagesBar()->tabText(1), QStringLiteral("Page 2"));
    // A tab chosen on the pages bar becomes the view's page; a page that is not there is not.
    frame->PagesBar()->ActivatePage(1);
    EXPECT_EQ(frame->GetActivePage(), 1);
    EXPECT_EQ(frame->PagesBar()->currentIndex(), 1);
    frame->SetActivePage(5);
    EXPECT_EQ(frame->GetActivePage(), 1);
    // Fewer than two pages hide the bar again.
    frame->UpdatePagesBar(1);
    EXPECT_TRUE(frame->PagesBar()->isHidden());
}

// The window a person sees with a form open: its picture is kept beside the build so it can be
// looked at, and the form's line must be in the document window.
TEST_F(StartupTest, TheMainWindowShowsTheOpenedForm)
{
    // A form with a black band across a third of its height, seen at any scale the view fits.
    QImage form(850, 1100, QImage::Format_RGB32);
    form.fill(Qt::white);
    for (int y = 400; y < 700; ++y)
        for (int x = 0; x < form.width(); ++x)
            form.setPixel(x, y, qRgb(0, 0, 0));
    form.setDotsPerMeterX(3937);
    form.setDotsPerMeterY(3937);
    const QString image = testenv::Root() + QStringLiteral("/form.png");
    ASSERT_TRUE(form.save(image));
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::OpenTemplateAtStart, 0); });
    Start({image});
    Frame().resize(1000, 750);
    ProcessEvents();
    CChildFrame* frame = Frame().ChildFrames().value(0);
    ASSERT_NE(frame, nullptr);
    QWidget* view = frame->View();
    ASSERT_NE(view, nullptr);

    const QImage shown = view->grab().toImage();
    int darkRows = 0;
    for (int y = 0; y < shown.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 64;
        darkRows += dark >= 100;
    }
    EXPECT_GE(darkRows, 1) << "the form's line is not in the view";
    QDir().mkpath(QStringLiteral(VESKTAL_ARTEFACT_DIR));
    EXPECT_TRUE(Frame().grab().save(QStringLiteral(VESKTAL_ARTEFACT_DIR "/main-window.png")));
}

TEST_F(StartupTest, ACommandLineMetafileGoesToTheMetafilePath)
{
    // Not a readable metafile: the image message says so instead of silence, and no
    // document is left behind.
    const QString emf = testenv::WriteFile(QStringLiteral("drawing.EMF"), QByteArray(64, 'x'));
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::OpenTemplateAtStart, 0); });
    Start({emf});
    EXPECT_TRUE(Documents().isEmpty());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_FALSE(testenv::Ui().Boxes()[0].text.contains(QStringLiteral("cannot be opened")))
        << "a metafile is not refused as a document";
}

TEST_F(StartupTest, DocumentWindowsOpenMaximisedOnlyWithTheOption)
{
    for (const bool maximised : {true, false}) {
        StoreOptions([maximised](OptionsBlock& o) { o.Set(OptionsBlock::OpenMaximized, maximised ? 1 : 0); });
        Start();
        ProcessEvents();
        ASSERT_EQ(Frame().ChildFrames().size(), 1);
        EXPECT_EQ(Frame().ChildFrames()[0]->SubWindow()->isMaximized(), maximised);
        // A one-page (here: empty) document shows no pages bar.
        EXPECT_TRUE(Frame().ChildFrames()[0]->PagesBar()->isHidden());
        Stop();
    }
}

TEST_F(StartupTest, AStoredPlacementOffEveryScreenIsMovedOntoOne)
{
    struct Row {
        CRect normal;
        bool onScreen;   // the window keeps the stored place
    };
    const Row rows[] = {{CRect(40, 30, 640, 530), true}, {CRect(50000, 40000, 50600, 40500), false}};
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteSettingsRecord(kPlacementValue, WindowPlacement::Make(row.normal, WindowPlacement::SW_SHOWNORMAL)));
        StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
        Start();
        const QRect geometry = Frame().geometry();
        EXPECT_EQ(geometry.size(), QSize(600, 500));
        EXPECT_EQ(geometry.topLeft() == QPoint(row.normal.left, row.normal.top), row.onScreen);
        bool visible = false;
        for (QScreen* screen : QGuiApplication::screens())
            visible = visible || screen->availableGeometry().intersects(geometry);
        EXPECT_TRUE(visible);
        Stop();
    }
}

TEST(CommandLineTest, ParsesFilesAndPrintRequests)
{
    struct Row {
        QStringList arguments;
        CommandLineInfo::Shell shell;
        QString file;
        QString printer;
    };
    const Row rows[] = {
        {{}, CommandLineInfo::FileNew, QString(), QString()},
        {{QStringLiteral("a.fdc")}, CommandLineInfo::FileOpen, QStringLiteral("a.fdc"), QString()},
        {{QStringLiteral("/p"), QStringLiteral("a.fdc")}, CommandLineInfo::FilePrint, QStringLiteral("a.fdc"), QString()},
        {{QStringLiteral("--print"), QStringLiteral("b.qvt")}, CommandLineInfo::FilePrint, QStringLiteral("b.qvt"), QString()},
        {{QStringLiteral("/pt"), QStringLiteral("a.fdc"), QStringLiteral("office"), QStringLiteral("driver"), QStringLiteral("port")},
         CommandLineInfo::FilePrintTo, QStringLiteral("a.fdc"), QStringLiteral("office")},
        {{QStringLiteral("first.png"), QStringLiteral("second.png")}, CommandLineInfo::FileOpen, QStringLiteral("first.png"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLineInfo info = CommandLineInfo::Parse(row.arguments);
        EXPECT_EQ(info.shell, row.shell);
        EXPECT_EQ(info.fileName, row.file);
        EXPECT_EQ(info.printerName, row.printer);
    }
}
