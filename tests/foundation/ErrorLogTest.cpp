/*
 * Checks the error log and the message boxes. A log entry is a UTC stamp, a text and an empty line
 * with CR LF line ends, written to error.log in the program folder or, when that folder cannot be
 * written, in the data folder. DEF_TRY and DEF_CATCH turn an exception thrown in a function body
 * into such an entry; the notice boxes log failures in the same form, while YesNoBox lets the
 * exception through. SetErrorLogClock supplies the time, so that entries can be compared byte for
 * byte.
 */
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "support/TestEnv.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// 3 April 2026, 09:05:07 UTC.
QDateTime exampleTime() { return QDateTime(QDate(2026, 4, 3), QTime(9, 5, 7), Qt::UTC); }

QString programLog() { return testenv::ProgramDir() + QStringLiteral("/error.log"); }

// Filled in by CProbe::Compute when its exception is caught, so the expected log text can name
// that line without a number that shifts with each edit.
int catchLine = 0;

struct CProbe {
    static int Compute(bool fail)
    {
        DEF_TRY
        if (fail)
            throw std::runtime_error("boom");
        return 42;
        // The assignment has to share a source line with DEF_CATCH: the log names the line of the
        // macro, and catchLine must hold the same number.
        DEF_CATCH("CProbe::Compute") catchLine = __LINE__;
        return -1;
    }
};

class ErrorLogTest : public ::testing::Test {
protected:
    // Gives entries the stamp "3.4.2026  9:5:7" unless a test installs a clock of its own.
    void SetUp() override { SetErrorLogClock(exampleTime); }
};
}

TEST_F(ErrorLogTest, EntriesAreStampedInUtcWithoutLeadingZeros)
{
    // The second entry comes from a clock in another time zone: the stamp is still UTC.
    int calls = 0;
    // The test counts on one clock reading per entry: the first gives the example time, later ones
    // a time one hour ahead of UTC. 23:59:58 there is 22:59:58 in the log.
    SetErrorLogClock([&calls] {
        return calls++ == 0 ? exampleTime()
                            : QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58), QTimeZone(3600));
    });
    WriteErrorLog("first");
    WriteErrorLog("second");
    EXPECT_EQ(testenv::ReadFile(programLog()),
              QByteArray("3.4.2026  9:5:7\r\nfirst\r\n\r\n"
                         "31.12.2025  22:59:58\r\nsecond\r\n\r\n"));
}

TEST_F(ErrorLogTest, CaughtExceptionIsLoggedWithFileLineAndFunction)
{
    // The call that succeeds must come first, since the one that throws creates the log whose
    // absence is checked here.
    EXPECT_EQ(CProbe::Compute(false), 42);
    EXPECT_FALSE(QFile::exists(programLog())) << "a body that does not throw logs nothing";

    EXPECT_EQ(CProbe::Compute(true), -1);
    // The macro is expanded in this source file, so the logged file name equals __FILE__ here. The
    // -1 above shows that execution goes on after the catch once the entry is written.
    EXPECT_EQ(testenv::ReadFile(programLog()),
              QByteArray("3.4.2026  9:5:7\r\nException (DEF_TRY - DEF_CATCH)\r\nFile ") + __FILE__
                  + "\r\nLine " + QByteArray::number(catchLine) + "\r\nFunction CProbe::Compute\r\n\r\n");
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty()) << "nothing is shown";
}

TEST_F(ErrorLogTest, StartReplacesThePreviousLog)
{
    // This must be the same file as programLog() names, or the old text would not be in the way.
    // The exact comparison below then fails if the new entry is merely appended.
    testenv::WriteFile(QStringLiteral("program/error.log"), "left over from the last run\r\n");
    StartErrorLog();
    EXPECT_EQ(testenv::ReadFile(programLog()), QByteArray("3.4.2026  9:5:7\r\nStart application\r\n\r\n"));
}

TEST_F(ErrorLogTest, ReadOnlyProgramFolderSendsTheLogToTheDataFolder)
{
    // A folder that does not exist stands in for a read-only one (tests may run as root).
    UserFolders::SetProgramDirOverride(testenv::Root() + QStringLiteral("/missing"));
    const QString expected = QDir(UserFolders::DataDir()).filePath(QStringLiteral("error.log"));
    // The reported path and the place where the entry really lands are checked separately, so the
    // two cannot drift apart.
    EXPECT_EQ(GetErrorLogPath(), expected);
    WriteErrorLog("here");
    EXPECT_EQ(testenv::ReadFile(expected), QByteArray("3.4.2026  9:5:7\r\nhere\r\n\r\n"));
}

TEST_F(ErrorLogTest, LogThatCannotBeOpenedIsSkippedSilently)
{
    // Opening the log fails here although the program folder itself is writable, so the data
    // folder is not used instead and the entry is dropped. Compute must still catch its exception
    // and return -1.
    ASSERT_TRUE(QDir().mkpath(programLog()));    // a folder where the file should be
    WriteErrorLog("lost");
    EXPECT_EQ(CProbe::Compute(true), -1);
    EXPECT_TRUE(QFileInfo(programLog()).isDir());
    EXPECT_FALSE(QFile::exists(QDir(UserFolders::DataDir()).filePath(QStringLiteral("error.log"))))
        << "a writable program folder keeps the log, even when the log cannot be opened";
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

namespace {
struct BoxCase {
    const char* name;
    // Calls one box function. The notice boxes return nothing, so their lambdas give a 0 that is
    // not compared.
    std::function<int()> show;
    unsigned style;
    // True when the box is given a resource id: its text then comes from the string resources and
    // the id is also its help id. Boxes given a text have help id 0.
    bool numbered;
    int answer;     // queued for the box, and expected back from the question boxes
    bool returnsAnswer;
};

const char kText[] = "Something to say";
constexpr unsigned kId = 128;
}

TEST(MessageBoxTest, BoxesReachTheUiWithStyleTitleAndText)
{
    SetApplicationTitle(QStringLiteral("Box Test Title"));
    // The two forms of each question box are queued different answers, such as IDYES for YesNoBox
    // with a text and IDNO with an id, so one constant result could not satisfy both.
    const std::vector<BoxCase> cases = {
        {"ErrorBox text", [] { ErrorBox(kText); return 0; }, MB_OK | MB_ICONEXCLAMATION, false, IDOK, false},
        {"ErrorBox id", [] { ErrorBox(kId); return 0; }, MB_OK | MB_ICONEXCLAMATION, true, IDOK, false},
        {"WarningBox text", [] { WarningBox(kText); return 0; }, MB_OK | MB_ICONEXCLAMATION, false, IDOK, false},
        {"WarningBox id", [] { WarningBox(kId); return 0; }, MB_OK | MB_ICONEXCLAMATION, true, IDOK, false},
        {"InformationBox text", [] { InformationBox(kText); return 0; }, MB_OK | MB_ICONINFORMATION, false, IDOK, false},
        {"InformationBox id", [] { InformationBox(kId); return 0; }, MB_OK | MB_ICONINFORMATION, true, IDOK, false},
        {"YesNoBox text", [] { return YesNoBox(kText); }, MB_YESNO | MB_ICONQUESTION, false, IDYES, true},
        {"YesNoBox id", [] { return YesNoBox(kId); }, MB_YESNO | MB_ICONQUESTION, true, IDNO, true},
        {"OkCancelBox text", [] { return OkCancelBox(kText); }, MB_OKCANCEL | MB_ICONQUESTION, false, IDOK, true},
        {"OkCancelBox id", [] { return OkCancelBox(kId); }, MB_OKCANCEL | MB_ICONQUESTION, true, IDCANCEL, true},
        {"YesNoCancelBox text", [] { return YesNoCancelBox(kText); }, MB_YESNOCANCEL | MB_ICONQUESTION, false, IDNO, true},
        {"YesNoCancelBox id", [] { return YesNoCancelBox(kId); }, MB_YESNOCANCEL | MB_ICONQUESTION, true, IDYES, true},
    };
    // Checked before the loop, because with an empty resource the numbered cases would pass for a
    // box that shows nothing.
    const QString numberedText = ResString(kId);
    ASSERT_FALSE(numberedText.isEmpty());
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes of the previous case are removed, so that the count is one and the first box
        // belongs to this case.
        testenv::Ui().Clear();
        testenv::Ui().QueueAnswer(c.answer);
        const int result = c.show();
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        const MessageBoxRequest& box = testenv::Ui().Boxes()[0];
        EXPECT_EQ(box.style, c.style);
        EXPECT_EQ(box.title, QStringLiteral("Box Test Title"));
        EXPECT_EQ(box.text, c.numbered ? numberedText : QString::fromLatin1(kText));
        EXPECT_EQ(box.helpId, c.numbered ? kId : 0u);
        if (c.returnsAnswer) {
            EXPECT_EQ(result, c.answer);
        }
    }
}

namespace {
// Stands in for a user interface that fails, so the exception starts below the box functions and
// has to pass through them.
class ThrowingUi final : public UiService {
public:
    int MessageBox(const MessageBoxRequest&) override { throw std::runtime_error("no display"); }
};
}

TEST(MessageBoxTest, FailureInsideTheNoticeBoxesIsLoggedUnderTheirNames)
{
    SetErrorLogClock(exampleTime);
    ThrowingUi ui;
    SetUiService(&ui);
    ErrorBox(kText);
    WarningBox(kId);
    InformationBox(kText);
    // Read before the question box is called, so the three entries counted below belong to the
    // three notice boxes. The searched text includes the line ends around each name, which must
    // therefore fill its whole line.
    const QByteArray log = testenv::ReadFile(programLog());
    for (const char* name : {"ErrorBox", "WarningBox", "InformationBox"})
        EXPECT_TRUE(log.contains(QByteArray("\r\nFunction ") + name + "\r\n\r\n")) << name;
    EXPECT_EQ(log.count("3.4.2026  9:5:7\r\nException (DEF_TRY - DEF_CATCH)\r\nFile "), 3);
    EXPECT_THROW(YesNoBox(kText), std::runtime_error) << "the question boxes are not wrapped";
}
