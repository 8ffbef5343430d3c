// The shell's side of mail and fax as the document reaches it: the fax queue chosen among
// the print system's queues and kept for next time, and attachments handed to the mail
// helper that stay until the program exits.
#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/CommandRouter.h"
#include "app/Profile.h"
#include "dialogs/SendFaxDialog.h"
#include "dialogs/SendMailDialog.h"
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "document/PageInfo.h"
#include "imaging/LBitmapList.h"
#include "objects/TranspRectangle.h"
#include "platform/CommandIds.h"
#include "platform/StringIds.h"
#include "platform/UserFolders.h"
#include "support/PdfPrinters.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>

namespace {

class SendingTest : public AppTest {
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        if (!m_path.isNull())
            qputenv("PATH", m_path);
    }

    // Puts a stand-in xdg-email first on PATH; it writes its arguments, NUL-separated, to the
    // file whose path it answers.
    QString InstallMailHelper()
    {
        m_path = qgetenv("PATH");
        const QString bin = testenv::Root() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        const QString record = testenv::Root() + QStringLiteral("/argv.bin");
        QFile helper(bin + QStringLiteral("/xdg-email"));
        EXPECT_TRUE(helper.open(QIODevice::WriteOnly));
        helper.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\n").arg(record).toUtf8());
        helper.close();
        helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_path);
        return record;
    }

    static QString StoredFax() { return Profile::GetString(QStringLiteral("Settings"), QStringLiteral("FaxDriverName")); }
    static void StoreFax(const QString& name) { Profile::WriteString(QStringLiteral("Settings"), QStringLiteral("FaxDriverName"), name); }

    // Answers the fax dialog: notes what it preselected, then presses OK (or Cancel).
    void AnswerFax(bool ok, QString* preselected = nullptr, QStringList* listed = nullptr)
    {
        testenv::Ui().OnModal([=](const ModalRequest& request) {
            EXPECT_EQ(request.name, QStringLiteral("258"));
            auto* dialog = static_cast<QDialog*>(request.dialog);
            auto* combo = dialog->findChild<QComboBox*>(QString::number(CSendFaxDialog::IDC_PRINTER));
            if (preselected)
                *preselected = combo->currentText();
            if (listed)
                for (int i = 0; i < combo->count(); ++i)
                    *listed << combo->itemText(i);
            if (!ok)
                return int(IDCANCEL);
            dialog->accept();
            return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
    }

private:
    QByteArray m_path;
};

TEST_F(SendingTest, FaxPreselectsTheLastQueueIgnoringCaseAndKeepsTheChoice)
{
    printers.listed = {QStringLiteral("Fax-A"), QStringLiteral("fax-b"), QStringLiteral("Laser")};
    Start();
    struct Case {
        const char* name;
        QString stored;
        QString preselected;
    };
    const Case cases[] = {
        {"stored in other case", QStringLiteral("FAX-B"), QStringLiteral("fax-b")},
        {"vanished", QStringLiteral("Old fax"), QStringLiteral("Fax-A")},
        {"none stored", QString(), QStringLiteral("Fax-A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFax(c.stored);
        QString preselected;
        QStringList listed;
        AnswerFax(true, &preselected, &listed);
        QString queue;
        EXPECT_TRUE(DocMail().RunSendFaxDialog(queue));
        EXPECT_EQ(listed, printers.listed);
        EXPECT_EQ(preselected, c.preselected);
        EXPECT_EQ(queue, c.preselected);
        EXPECT_EQ(StoredFax(), c.preselected);
    }
    // Cancel stores nothing.
    StoreFax(QStringLiteral("Laser"));
    AnswerFax(false);
    QString queue;
    EXPECT_FALSE(DocMail().RunSendFaxDialog(queue));
    EXPECT_EQ(StoredFax(), QStringLiteral("Laser"));
}

TEST_F(SendingTest, FaxWithoutPrintersRefusesOk)
{
    Start();
    AnswerFax(true);
    QString queue;
    EXPECT_FALSE(DocMail().RunSendFaxDialog(queue));
    EXPECT_TRUE(queue.isEmpty());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes().front().helpId, IDS_SEND_FAX_NO_PRINTER);

    // Even told OK, the dialog has no printer to give.
    CSendFaxDialog dialog({}, QStringLiteral("Fax"));
    QString name = QStringLiteral("unchanged"), port;
    EXPECT_FALSE(dialog.GetSelectedPrinter(name, port));
    EXPECT_EQ(name, QStringLiteral("unchanged"));
}

TEST_F(SendingTest, FaxPortStaysEmpty)
{
    CSendFaxDialog dialog({QStringLiteral("fax")}, QString());
    AnswerFax(true);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    QString name, port = QStringLiteral("ipp://user:secret@host/");
    EXPECT_TRUE(dialog.GetSelectedPrinter(name, port));
    EXPECT_EQ(name, QStringLiteral("fax"));
    EXPECT_TRUE(port.isEmpty());
}

TEST_F(SendingTest, AttachmentsStayUntilTheProgramExits)
{
    const QString record = InstallMailHelper();
    Start();
    const QString folder = UserFolders::PrivateTempDir();
    const QString attachment = folder + QStringLiteral("/qv1.pdf");
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    DocMail().SendFilesByMail({attachment});
    EXPECT_EQ(testenv::ReadFile(record), QByteArray("--attach\0", 9) + attachment.toUtf8() + QByteArray(1, '\0'));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(attachment));
    Stop();
    EXPECT_FALSE(QFileInfo::exists(attachment));
}

// A document of three pages, each with its image (a black line across) and a red frame on it,
// opened in its window and changed since it was saved.
class SendDocumentTest : public SendingTest {
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        printers.listed = {QStringLiteral("Fax-A"), QStringLiteral("fax-b"), QStringLiteral("Laser")};
        StartWithoutTemplateOrStartBox();
        doc = dynamic_cast<CKestraneDoc*>(app->OpenDocumentFile(MakeDocument(QStringLiteral("three.fdc"), 3)));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetPageCount(), 3);
        const CRect frame(10000, 10000, 60000, 40000);
        for (int page = 0; page < 3; ++page)
            doc->GetPageInfo(page)->AddObject(
                std::make_unique<CTranspRectangle>(nullptr, &frame, RGB(255, 0, 0), 2000, page));
        doc->SetModifiedFlag(true);
        ProcessEvents();
    }

    // The command as the File menu runs it; it must be on that menu and enabled.
    void RunFromFileMenu(unsigned id)
    {
        QAction* action = Frame().Router().Find(id);
        ASSERT_NE(action, nullptr) << id;
        QMenu* file = Frame().menuBar()->actions().front()->menu();
        ASSERT_NE(file, nullptr);
        emit file->aboutToShow();
        ASSERT_TRUE(file->actions().contains(action)) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    // Whole document in the page choice, `label` in the mail dialog (noting the rows offered),
    // uncompressed in the TIFF options; any other dialog is a failure.
    void AnswerMail(const QString& label, QStringList* offered)
    {
        testenv::Ui().OnModal([=](const ModalRequest& request) {
            if (request.name == QLatin1String("CSelectDocOrPage") || request.name == QLatin1String("CTIFFOptions"))
                return int(IDOK);
            auto* dialog = qobject_cast<QDialog*>(request.dialog);
            if (request.name != QString::number(CSendMailDialog::IDD) || !dialog) {
                ADD_FAILURE() << "unexpected dialog " << request.name.toStdString();
                return int(IDCANCEL);
            }
            auto* list = dialog->findChild<QListWidget*>(QString::number(CSendMailDialog::IDC_FORMATS));
            offered->clear();
            for (int i = 0; i < list->count(); ++i)
                *offered << list->item(i)->text();
            const QList<QListWidgetItem*> rows = list->findItems(label, Qt::MatchExactly);
            if (rows.size() != 1)
                return int(IDCANCEL);
            list->setCurrentItem(rows[0]);
            dialog->accept();
            return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
    }

    // The attachments the stand-in mail helper was handed, checking the argument form.
    static QStringList Attachments(const QString& record)
    {
        QList<QByteArray> args = testenv::ReadFile(record).split('\0');
        if (!args.isEmpty() && args.back().isEmpty())
            args.removeLast();
        QStringList files;
        for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
            EXPECT_EQ(args[i], QByteArray("--attach"));
            files << QString::fromUtf8(args[i + 1]);
        }
        EXPECT_EQ(args.size() % 2, 0);
        return files;
    }

    // Whether the page shows the image's black line and the red frame.
    static void ExpectImageAndObjects(const QImage& page)
    {
        ASSERT_FALSE(page.isNull());
        bool black = false, red = false;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                // The printer's picture is compressed, so the thin line comes out grey.
                black = black || (qGray(c) < 160 && std::abs(qRed(c) - qGreen(c)) < 40);
                red = red || (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80);
            }
        EXPECT_TRUE(black) << "the page image";
        EXPECT_TRUE(red) << "the objects";
    }

    CKestraneDoc* doc = nullptr;
    PdfPrinterFactory printJobs;
};

TEST_F(SendDocumentTest, SendByMailOfTheWholeDocumentInEachFormat)
{
    const QString record = InstallMailHelper();
    const QStringList whole = {QStringLiteral("PDF"), QStringLiteral("Document"), QStringLiteral("TIFF")};
    for (const QString& format : whole) {
        SCOPED_TRACE(format.toStdString());
        QFile::remove(record);
        QStringList offered;
        AnswerMail(format, &offered);
        RunFromFileMenu(ID_FILE_SEND_BY_MAIL);
        EXPECT_EQ(offered, whole);
        const QStringList files = Attachments(record);
        ASSERT_EQ(files.size(), 1);
        // Made in the private folder and still there for the mail program to read.
        EXPECT_TRUE(files[0].startsWith(UserFolders::PrivateTempDir() + QLatin1Char('/')));
        ASSERT_TRUE(QFileInfo::exists(files[0]));
        if (format == QLatin1String("PDF")) {
            EXPECT_TRUE(files[0].endsWith(QLatin1String(".pdf")));
            EXPECT_EQ(pdftest::PageCount(files[0]), 3);
        } else if (format == QLatin1String("Document")) {
            EXPECT_TRUE(files[0].endsWith(QLatin1String(".fdc")));
            CKestraneDoc copy;
            ASSERT_TRUE(copy.OnOpenDocument(files[0].toUtf8()));
            ASSERT_EQ(copy.GetPageCount(), 3);
            for (int page = 0; page < 3; ++page) {
                EXPECT_TRUE(copy.IsImageAvailable(page)) << page;
                EXPECT_EQ(copy.GetObjectsList(page)->size(), 1) << page;
            }
        } else {
            EXPECT_TRUE(files[0].endsWith(QLatin1String(".tif")));
            LBitmapList list;
            ASSERT_EQ(list.Load(files[0]), 1);
            EXPECT_EQ(list.GetItemsCount(), 3);
        }
    }
    // The copy for the Document format left the document as it was.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().endsWith("three.fdc"));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_TRUE(printJobs.files.isEmpty());
}

TEST_F(SendDocumentTest, SendByFaxPrintsEveryPageOnTheChosenQueueWithoutAPrintDialog)
{
    StoreFax(QStringLiteral("FAX-B"));
    testenv::Ui().OnModal([](const ModalRequest& request) {
        auto* dialog = qobject_cast<QDialog*>(request.dialog);
        if (request.name != QString::number(CSendFaxDialog::IDD) || !dialog) {
            ADD_FAILURE() << "unexpected dialog " << request.name.toStdString();
            return int(IDCANCEL);
        }
        dialog->accept();
        return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
    });
    RunFromFileMenu(ID_FILE_SEND_BY_FAX);
    EXPECT_EQ(printJobs.queues, QStringList{QStringLiteral("fax-b")});
    ASSERT_EQ(printJobs.files.size(), 1);
    ASSERT_EQ(pdftest::PageCount(printJobs.files[0]), 3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        ExpectImageAndObjects(pdftest::Rendered(printJobs.files[0], page, 100));
    }
    EXPECT_EQ(StoredFax(), QStringLiteral("fax-b"));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // Cancel in the fax dialog prints nothing; neither does a fax without any printer.
    testenv::Ui().OnModal([](const ModalRequest&) { return int(IDCANCEL); });
    RunFromFileMenu(ID_FILE_SEND_BY_FAX);
    printers.listed.clear();
    AnswerFax(true);
    RunFromFileMenu(ID_FILE_SEND_BY_FAX);
    EXPECT_EQ(printJobs.files.size(), 1);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes().front().helpId, IDS_SEND_FAX_NO_PRINTER);
}

TEST_F(SendDocumentTest, AFaxToAQueueThatWentAwaySaysSo)
{
    printJobs.vanished = QStringLiteral("Laser");
    StoreFax(QStringLiteral("Laser"));
    AnswerFax(true);
    RunFromFileMenu(ID_FILE_SEND_BY_FAX);
    EXPECT_TRUE(printJobs.files.isEmpty());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes().front().text.contains(QLatin1String("Laser")));
}
}  // namespace
