// Requests of every mode reaching the document, File Open's dispatch, a file opened twice,
// and the automatic documents.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/Profile.h"
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "document/NewDocRequest.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "imaging/LBitmapList.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include "bars/CommandBar.h"
#include "bars/MainBars.h"

#include <gtest/gtest.h>

// These tests call the application object's create and open functions and run commands through the
// main frame, then read the outcome from the open-document list, the last new-document request,
// the profile and the scripted dialogs. The base set-up runs before the program is started, so a
// test begins with the program up. Counts build up within a test, because documents made by
// earlier steps stay open unless a later step closes them.
class DocumentsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StartWithoutTemplateOrStartBox();
    }
    // Gives the last entry of the list, which is the latest document as long as new ones are
    // appended; null when none is open, so check the count before using the result.
    CKestraneDoc* Newest() const { return Documents().isEmpty() ? nullptr : Documents().last(); }
};

TEST_F(DocumentsTest, EveryRequestModeReachesTheNewDocument)
{
    app->CreateEmptyDoc(true);
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_TRUE(Newest()->IsAutoCreated());
    EXPECT_EQ(GetNewDocMode(), NEWDOC_EMPTY);

    const QString image = MakeImage(QStringLiteral("scan.png"), 50, 40);
    // The second argument marks the source as the virtual printer: false records NEWDOC_IMAGE,
    // while true, used further down with the same file, records NEWDOC_VIRTUAL_PRINTER.
    app->CreateDocFromImage(image, false);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_IMAGE);
    ASSERT_EQ(Documents().size(), 1) << "the untouched automatic document goes";
    EXPECT_EQ(Newest()->GetPageSize(0), CPoint(50, 40));
    EXPECT_FALSE(Newest()->IsFromVirtualPrinter());

    app->CreateDocFromImage(image, true);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_VIRTUAL_PRINTER);
    EXPECT_TRUE(Newest()->IsFromVirtualPrinter());

    LBitmapBase bitmap;
    bitmap.Load(MakeImage(QStringLiteral("memory.png"), 30, 20));
    app->CreateDocFromBitmap(&bitmap, nullptr);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_BITMAP);
    EXPECT_EQ(GetNewDocRequest().position, CPoint(0, 0));
    EXPECT_EQ(Newest()->GetPageSize(0), CPoint(30, 20));

    LBitmapList list;
    list.InsertItem(bitmap);
    list.InsertItem(bitmap);
    CString title("Scanned pages");
    app->CreateDocFromBitmapList(&list, &title);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_BITMAP_LIST);
    EXPECT_EQ(Newest()->GetPageCount(), 2);
    EXPECT_EQ(Newest()->GetTitle(), title);
    // The request outlives the call that filled it and can be read afterwards. The mode stays, but
    // the title has to be empty again, or the page-list document made next would take it over.
    EXPECT_FALSE(GetNewDocRequest().title.has_value()) << "the title must not reach a later document";

    // Index 1 is the second of the two pages. The list holds a pointer into a document that is
    // still open, and one entry gives a one-page document.
    const QList<PAGEINFO*> pages{Newest()->GetPageInfo(1)};
    app->CreateDocFromPagesList(pages);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_PAGES_LIST);
    EXPECT_EQ(Newest()->GetPageCount(), 1);
    EXPECT_NE(Newest()->GetTitle(), title);

    const QString templatePath = testenv::ProgramDir() + QStringLiteral("/Templates/template1.qvt");
    const int before = int(Documents().size());
    app->CreateDocFromTemplate(templatePath);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_TEMPLATE);
    EXPECT_EQ(QString::fromUtf8(GetNewDocRequest().templatePath), templatePath);
    EXPECT_EQ(Documents().size(), before + 1);
    EXPECT_EQ(Frame().ChildFrames().size(), Documents().size());
}

// The rows share one program run and must keep their order: the document gives a count of 1, the
// image adds one for 2, and the failing metafile leaves it at 2. The metafile also has to come
// last, because the message box checked after the loop is the one left by the final row.
TEST_F(DocumentsTest, FileOpenDispatchesByExtension)
{
    struct Row {
        QString file;
        int documents;          // documents open afterwards
        bool opened;            // the newest has the file as its path
    };
    const QString document = MakeDocument(QStringLiteral("form.fdc"));
    const QString image = MakeImage(QStringLiteral("photo.png"));
    // The upper-case extension makes the dispatch prove that it ignores case, and the hundred zero
    // bytes are no valid metafile, so the import has to fail with a message.
    const QString metafile = testenv::WriteFile(QStringLiteral("vector.EMF"), QByteArray(100, '\0'));
    const Row rows[] = {
        {document, 1, true},
        {image, 2, false},
        {metafile, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        testenv::Ui().Clear();
        // The queued answer names the file and the filter index 2; the same 2 is expected back
        // from the frame once the dialog has closed.
        testenv::Ui().QueueFile(row.file, 2);
        app->OnFileOpen();
        ASSERT_EQ(testenv::Ui().FileDialogs().size(), 1);
        EXPECT_EQ(Documents().size(), row.documents);
        if (row.opened) {
            EXPECT_EQ(QString::fromUtf8(Newest()->GetPathName()), row.file);
        }
        EXPECT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("InitialDir")),
                  QFileInfo(row.file).absolutePath());
        EXPECT_EQ(Frame().GetFileOpenFilterIndex(), 2);
    }
    // The metafile went to the metafile path: its failure is the imaging library's message
    // for a file that is no metafile, not the document reader's or the image path's.
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].text, LBase::GetErrorString(IMG_ERROR_FILE_FORMAT));
    // Create from image sends a metafile the same way.
    testenv::Ui().Clear();
    app->CreateDocFromImage(metafile, false);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].text, LBase::GetErrorString(IMG_ERROR_FILE_FORMAT));
    EXPECT_EQ(Documents().size(), 2);

    // The dialog starts where the last file was and with the stored filter.
    testenv::Ui().Clear();
    // Nothing is queued after Clear, so the dialog comes back as cancelled, yet its request is
    // still recorded with folder and filter.
    app->OnFileOpen();
    ASSERT_EQ(testenv::Ui().FileDialogs().size(), 1);
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].initialDir, QFileInfo(image).absolutePath());
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].filterIndex, 2);
    EXPECT_EQ(Documents().size(), 2) << "Cancel changes nothing";
}

TEST_F(DocumentsTest, AFileAlreadyOpenIsActivatedNotOpenedTwice)
{
    const QString first = MakeDocument(QStringLiteral("first.fdc"));
    const QString second = MakeDocument(QStringLiteral("second.fdc"));
    CDocument* a = app->OpenDocumentFile(first);
    CDocument* b = app->OpenDocumentFile(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Frame().ActiveChildFrame()->Document(), b);

    // The extra "/./" spells the same file differently, so a plain comparison of path strings
    // would miss the match and open a third document. The call must return the existing pointer
    // and make its window the active one instead of b's.
    EXPECT_EQ(app->OpenDocumentFile(testenv::Root() + QStringLiteral("/./first.fdc")), a);
    EXPECT_EQ(Documents().size(), 2);
    EXPECT_EQ(Frame().ActiveChildFrame()->Document(), a);
}

// The count traces the rule: 1 automatic, 2 with the ordinary one because the first is modified, 3
// after a second automatic one, and 1 once both unmodified automatic documents are deleted.
TEST_F(DocumentsTest, OnlyUntouchedEmptyAutomaticDocumentsAreClosed)
{
    app->CreateEmptyDoc(true);
    CKestraneDoc* automatic = Newest();
    automatic->SetModifiedFlag(true);
    app->CreateEmptyDoc(false);
    EXPECT_EQ(Documents().size(), 2) << "a modified automatic document stays";

    automatic->SetModifiedFlag(false);
    app->CreateEmptyDoc(true);
    EXPECT_EQ(Documents().size(), 3) << "an automatic document does not close the other one";
    app->DeleteAutoCreatedDocs();
    EXPECT_EQ(Documents().size(), 1);
    EXPECT_FALSE(Newest()->IsAutoCreated());
}

TEST_F(DocumentsTest, ClosingTheLastWindowClosesTheDocumentAfterTheSaveQuestion)
{
    app->OpenDocumentFile(MakeDocument(QStringLiteral("kept.fdc")));
    ASSERT_EQ(Documents().size(), 1);
    Documents()[0]->SetModifiedFlag(true);
    CChildFrame* frame = Frame().ChildFrames()[0];

    // The answer has to be queued before close(), which asks the question and returns the outcome
    // in the same call.
    testenv::Ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame->SubWindow()->close());
    EXPECT_EQ(Documents().size(), 1);
    EXPECT_TRUE(Documents()[0]->IsModified());

    testenv::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(frame->SubWindow()->close());
    EXPECT_TRUE(Documents().isEmpty());
    ProcessEvents();
    EXPECT_TRUE(Frame().ChildFrames().isEmpty());
    EXPECT_EQ(Frame().DocumentsBar()->TabCount(), 0);
}

TEST_F(DocumentsTest, FileCommandsAndTheRecentFilesOfTheFileMenu)
{
    CCommandRouter& router = Frame().Router();
    // The new-document question answered with its first choice, an empty document.
    testenv::Ui().OnModal([](const ModalRequest& request) {
        EXPECT_EQ(request.name, QStringLiteral("NewDoc"));
        return int(IDOK);
    });
    EXPECT_TRUE(router.Execute(ID_FILE_NEW));
    ASSERT_EQ(Documents().size(), 1) << "File New makes an empty document";
    EXPECT_TRUE(Newest()->IsEmpty());
    EXPECT_FALSE(Newest()->IsAutoCreated());

    const QString path = MakeDocument(QStringLiteral("a-rather-long-folder-name-for-the-menu/recent.fdc"));
    app->OpenDocumentFile(path);
    ASSERT_EQ(Documents().size(), 2);
    // The entries are filled as the File menu opens.
    QMenu* fileMenu = Frame().menuBar()->actions().value(0)->menu();
    ASSERT_NE(fileMenu, nullptr);
    // No menu is popped up in the test, so the signal that fills the entries is sent by hand; the
    // action's text is read after it.
    emit fileMenu->aboutToShow();
    QAction* recent = router.Find(ID_FILE_MRU_FILE1);
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->text().startsWith(QStringLiteral("&1 "))) << recent->text().toStdString();
    EXPECT_TRUE(recent->text().endsWith(QStringLiteral("/recent.fdc")));
    // The text carries the three characters "&1 " before the path, so being shorter than the path
    // means that at least four characters were cut.
    EXPECT_LT(recent->text().size(), path.size()) << "long paths are shortened";
    EXPECT_TRUE(fileMenu->actions().contains(recent));
    EXPECT_TRUE(recent->isEnabled());

    // Close (the document's own command) then reopen from the menu.
    EXPECT_TRUE(router.Execute(57602));
    EXPECT_EQ(Documents().size(), 1);
    // Two documents were open, so the count alone does not tell which one closed; the loop shows
    // that it was the one with this path.
    for (CKestraneDoc* doc : Documents())
        EXPECT_NE(QString::fromUtf8(doc->GetPathName()), path);
    EXPECT_TRUE(router.Execute(ID_FILE_MRU_FILE1));
    ASSERT_EQ(Documents().size(), 2);
    EXPECT_EQ(QString::fromUtf8(Newest()->GetPathName()), path);
}

TEST_F(DocumentsTest, SaveDialogsGoThroughTheUiServiceAndKeepTheFolder)
{
    app->CreateDocFromImage(MakeImage(QStringLiteral("page.png")), false);
    ASSERT_EQ(Documents().size(), 1);
    const QString target = testenv::Root() + QStringLiteral("/saved/form.fdc");
    QDir().mkpath(QFileInfo(target).absolutePath());
    Profile::WriteString(QStringLiteral("Settings"), QStringLiteral("InitialDir"), testenv::Root());

    // The document came from an image and has no file yet, so the save command has to ask for one;
    // the answer must be queued first.
    testenv::Ui().QueueFile(target);
    EXPECT_TRUE(Frame().Router().Execute(57603));
    ASSERT_EQ(testenv::Ui().FileDialogs().size(), 1);
    EXPECT_FALSE(testenv::Ui().FileDialogs()[0].open);
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].initialDir, testenv::Root());
    EXPECT_TRUE(testenv::Ui().FileDialogs()[0].filter.contains(QStringLiteral("*.fdc")));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QString::fromUtf8(Newest()->GetPathName()), target);

    // The page-image save dialog starts in the kept folder and keeps the chosen one.
    SaveImageFileDialog image;
    image.filter = "PNG files (*.png)|*.png||";
    image.fileName = "page1.png";
    testenv::Ui().Clear();
    testenv::Ui().QueueFile(testenv::Root() + QStringLiteral("/images/out.png"));
    // The struct is both input and output: fileName goes in as the proposal page1.png and comes
    // back as the full chosen path.
    ASSERT_TRUE(DocDialogs().PromptSaveImageFile(image));
    // Still the root although the document was saved under /saved: that save left the kept folder
    // alone, while this prompt moves it to /images.
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].initialDir, testenv::Root());
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].fileName, QStringLiteral("page1.png"));
    EXPECT_EQ(QString::fromUtf8(image.fileName), testenv::Root() + QStringLiteral("/images/out.png"));
    EXPECT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("InitialDir")),
              testenv::Root() + QStringLiteral("/images"));
    // Cancel leaves the folder and the proposal as they were.
    SaveImageFileDialog cancelled;
    cancelled.fileName = "keep.png";
    EXPECT_FALSE(DocDialogs().PromptSaveImageFile(cancelled));
    EXPECT_EQ(cancelled.fileName, CString("keep.png"));
}
