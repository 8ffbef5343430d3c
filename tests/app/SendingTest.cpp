// The shell's side of mail and fax as the document reaches it: the fax queue chosen among
// the print system's queues and kept for next time, and attachments handed to the mail
// helper that stay until the program exits.
#include "AppFixture.h"

#include "app/Profile.h"
#include "dialogs/SendFaxDialog.h"
#include "document/DocumentShell.h"
#include "platform/StringIds.h"
#include "platform/UserFolders.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class SendingTest : public AppTest {
protected:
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
        EXPECT_TRUE(DocDialogs().AskFaxPrinter(queue));
        EXPECT_EQ(listed, printers.listed);
        EXPECT_EQ(preselected, c.preselected);
        EXPECT_EQ(queue, c.preselected);
        EXPECT_EQ(StoredFax(), c.preselected);
    }
    // Cancel stores nothing.
    StoreFax(QStringLiteral("Laser"));
    AnswerFax(false);
    QString queue;
    EXPECT_FALSE(DocDialogs().AskFaxPrinter(queue));
    EXPECT_EQ(StoredFax(), QStringLiteral("Laser"));
}

TEST_F(SendingTest, FaxWithoutPrintersRefusesOk)
{
    Start();
    AnswerFax(true);
    QString queue;
    EXPECT_FALSE(DocDialogs().AskFaxPrinter(queue));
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
    const QByteArray path = qgetenv("PATH");
    const QString bin = testenv::Root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString record = testenv::Root() + QStringLiteral("/argv.bin");
    QFile helper(bin + QStringLiteral("/xdg-email"));
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\n").arg(record).toUtf8());
    helper.close();
    helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin));

    Start();
    const QString folder = UserFolders::PrivateTempDir();
    const QString attachment = folder + QStringLiteral("/qv1.pdf");
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    DocDialogs().SendFilesByMail({attachment});
    EXPECT_EQ(testenv::ReadFile(record), QByteArray("--attach\0", 9) + attachment.toUtf8() + QByteArray(1, '\0'));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(attachment));
    Stop();
    EXPECT_FALSE(QFileInfo::exists(attachment));
    qputenv("PATH", path);
}
}  // namespace
