// Exchange between two running programs through a real display's clipboard. The offscreen
// platform keeps its clipboard inside one process, so these tests start a private X server
// and the programs on it: a view of ours twice (objects copied in one, pasted in the other),
// and a program on QtGui alone that reads a copied picture back as an image and offers one.
#include "ViewTestSupport.h"

#include "objects/TranspBaseClass.h"
#include "support/TestEnv.h"
#include "view/ObjectListBlock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace viewtest;

namespace {

// Every wait in these tests ends; a process still running at the end is killed.
constexpr int kStartMs = 10000;
constexpr int kPeerMs = 30000;

bool ReadLine(QProcess& process, QByteArray* line, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return process.canReadLine() && ReadLine(process, line, 0);
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    *line = process.readLine().trimmed();
    return true;
}

void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
}

// A private X server on a display it picks itself.
class XServer {
public:
    ~XServer() { Stop(m_process); }

    // Empty when the server runs; otherwise why it could not be started.
    QString Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // The server writes the number of the free display it took to the descriptor given.
        // It ends by itself when its last program leaves, should this test die before it.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-terminate")});
        if (!m_process.waitForStarted(kStartMs))
            return QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        QByteArray number;
        if (!ReadLine(m_process, &number, kStartMs) || number.isEmpty())
            return QStringLiteral("Xvfb did not report a display");
        m_display = QLatin1Char(':') + QString::fromLatin1(number);
        return {};
    }
    QString Display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// A program run on the X server, its output file below the test's folder.
class Peer {
public:
    Peer(const XServer& x, const QString& program, QStringList args, const QString& name)
        : m_out(testenv::Root() + QLatin1Char('/') + name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.Display());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(m_out + QStringLiteral(".err"));
        m_process.start(program, args << m_out);
        m_process.waitForStarted(kStartMs);
    }
    ~Peer() { Stop(m_process); }

    bool Says(const QByteArray& expected)
    {
        QByteArray line;
        return ReadLine(m_process, &line, kPeerMs) && line == expected;
    }
    // Lets a copying peer give up the clipboard and end.
    void Release() { m_process.closeWriteChannel(); }
    // The exit status, or -1 when the process did not end in time (it is then killed).
    int Finish()
    {
        if (!m_process.waitForFinished(kPeerMs)) {
            Stop(m_process);
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QByteArray Output() { return m_process.readAllStandardOutput(); }
    QString OutFile() const { return m_out; }
    QByteArray Errors() const { return testenv::ReadFile(m_out + QStringLiteral(".err")); }

private:
    QString m_out;
    QProcess m_process;
};

QStringList PeerArgs(const char* mode) { return {testenv::LanguageResourceFile(), QString::fromLatin1(mode)}; }

struct ObjectLine {
    int kind = 0;
    bool selected = false;
    bool focused = false;
    CRect ref;
    QByteArray data;
    QByteArray movedBack;
};

// What a peer wrote: named values, the group block and one line per object.
struct PeerReport {
    QMap<QByteArray, QByteArray> values;
    std::vector<ObjectLine> objects;

    explicit PeerReport(const QByteArray& text)
    {
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() >= 9 && w[0] == "object") {
                ObjectLine o{w[1].toInt(), w[2] == "1", w[3] == "1",
                             CRect(w[4].toInt(), w[5].toInt(), w[6].toInt(), w[7].toInt()), QByteArray::fromHex(w[8]),
                             w.size() > 9 ? QByteArray::fromHex(w[9]) : QByteArray()};
                objects.push_back(o);
            } else if (w.size() == 2) {
                values[w[0]] = w[1];
            }
        }
    }
};

std::int32_t Field(const QByteArray& data, qsizetype index)
{
    std::int32_t v = 0;
    std::memcpy(&v, data.constData() + 4 * index, 4);
    return v;
}

// The pixels that differ from a cell image's (colour only), the first few named.
int WrongCellPixels(const QImage& image)
{
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (CellColor(x, y) & 0xFFFFFF) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y);
    return wrong;
}

class TwoPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = x.Start();
        if (!why.isEmpty())
            GTEST_SKIP() << "No X server for two programs to share a clipboard: " << why.toStdString();
    }
    XServer x;
};

} // namespace

TEST_F(TwoPrograms, AGroupCopiedInOneIsPastedInTheOtherFieldByField)
{
    Peer paster(x, QStringLiteral(EXCHANGE_PEER), PeerArgs("paste"), QStringLiteral("paste.txt"));
    ASSERT_TRUE(paster.Says("waiting")) << paster.Errors().constData();
    Peer copier(x, QStringLiteral(EXCHANGE_PEER), PeerArgs("copy-group"), QStringLiteral("copy.txt"));
    ASSERT_TRUE(copier.Says("ready")) << copier.Errors().constData();
    EXPECT_EQ(paster.Finish(), 0) << paster.Errors().constData();
    copier.Release();
    EXPECT_EQ(copier.Finish(), 0) << copier.Errors().constData();

    const PeerReport copied(testenv::ReadFile(copier.OutFile()));
    const PeerReport pasted(testenv::ReadFile(paster.OutFile()));
    // Nothing to paste on a fresh display; the copy in the other program enabled Paste.
    EXPECT_EQ(pasted.values.value("enabled-at-start"), "0");
    ASSERT_EQ(copied.objects.size(), 7u);

    // The block crossed byte for byte and holds the copied objects in list order.
    const QByteArray block = QByteArray::fromHex(copied.values.value("block"));
    EXPECT_EQ(QByteArray::fromHex(pasted.values.value("block")), block);
    std::vector<ObjectListRecord> records;
    ASSERT_TRUE(ParseObjectList(CMemBlock(block), &records));
    ASSERT_EQ(records.size(), copied.objects.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].ref, copied.objects[i].ref) << i;
        EXPECT_EQ(records[i].obdata.Bytes(), copied.objects[i].data) << i;
    }

    // Pasted: all selected, none active, the select mode, the document modified.
    EXPECT_EQ(pasted.values.value("mode").toInt(), MODE_SELECT);
    EXPECT_EQ(pasted.values.value("modified"), "1");
    ASSERT_EQ(pasted.objects.size(), copied.objects.size());
    // The group's reference corner lands at the top-left of what the same view shows.
    ViewFixture same(CellImage(1200, 1200), 300);
    CPoint origin(0, 0);
    same.view->ClientToPage(&origin);
    same.view->PageToUnit(&origin);
    CPoint minCopied = copied.objects[0].ref.TopLeft(), minPasted = pasted.objects[0].ref.TopLeft();
    for (std::size_t i = 0; i < copied.objects.size(); ++i) {
        minCopied = CPoint(std::min(minCopied.x, copied.objects[i].ref.left), std::min(minCopied.y, copied.objects[i].ref.top));
        minPasted = CPoint(std::min(minPasted.x, pasted.objects[i].ref.left), std::min(minPasted.y, pasted.objects[i].ref.top));
    }
    // Client pixels carry each object's point: within one page pixel (1/300 inch) of its place.
    constexpr int kPagePixel = 334;
    EXPECT_NEAR(minPasted.x, origin.x, kPagePixel);
    EXPECT_NEAR(minPasted.y, origin.y, kPagePixel);
    const CPoint delta(origin.x - minCopied.x, origin.y - minCopied.y);
    for (std::size_t i = 0; i < copied.objects.size(); ++i) {
        const ObjectLine& was = copied.objects[i];
        const ObjectLine& is = pasted.objects[i];
        SCOPED_TRACE(testing::Message() << "object " << i << " of kind " << was.kind);
        EXPECT_EQ(is.kind, was.kind);
        EXPECT_TRUE(is.selected);
        EXPECT_FALSE(is.focused);
        EXPECT_NEAR(is.ref.left, was.ref.left + delta.x, kPagePixel);
        EXPECT_NEAR(is.ref.top, was.ref.top + delta.y, kPagePixel);
        // Moved back onto its copied corner, the object's data is the original's, field by field.
        ASSERT_EQ(is.movedBack.size(), was.data.size());
        for (qsizetype f = 0; f < was.data.size() / 4; ++f)
            EXPECT_EQ(Field(is.movedBack, f), Field(was.data, f)) << "field " << f;
        EXPECT_EQ(is.movedBack, was.data);
    }
}

TEST_F(TwoPrograms, APictureCopiedOutIsAnImageToAPlainQtProgram)
{
    Peer copier(x, QStringLiteral(EXCHANGE_PEER), PeerArgs("copy-picture"), QStringLiteral("copy.txt"));
    ASSERT_TRUE(copier.Says("ready")) << copier.Errors().constData();
    Peer reader(x, QStringLiteral(PLAIN_QT_CLIPBOARD), {QStringLiteral("read")}, QStringLiteral("read.png"));
    EXPECT_EQ(reader.Finish(), 0) << reader.Errors().constData();
    const QByteArray formats = reader.Output();
    copier.Release();
    EXPECT_EQ(copier.Finish(), 0) << copier.Errors().constData();

    // The picture's own block still went as an object of ours.
    const PeerReport copied(testenv::ReadFile(copier.OutFile()));
    ASSERT_EQ(copied.objects.size(), 1u);
    EXPECT_EQ(copied.objects[0].kind, OBDATA_IMAGE);
    // What the other program read: the picture's size and every pixel.
    EXPECT_TRUE(formats.contains("image/")) << formats.constData();
    QImage image(reader.OutFile());
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(37, 23));
    EXPECT_EQ(WrongCellPixels(image), 0);
}

TEST_F(TwoPrograms, AnImageOfferedByAPlainQtProgramIsPastedAsAPicture)
{
    const QString offered = testenv::Root() + QStringLiteral("/offered.png");
    ASSERT_TRUE(CellImage(29, 17).save(offered));
    Peer paster(x, QStringLiteral(EXCHANGE_PEER), PeerArgs("paste"), QStringLiteral("paste.txt"));
    ASSERT_TRUE(paster.Says("waiting")) << paster.Errors().constData();
    // The offering program's output file is the image it offers.
    Peer offerer(x, QStringLiteral(PLAIN_QT_CLIPBOARD), {QStringLiteral("offer")}, QStringLiteral("offered.png"));
    ASSERT_TRUE(offerer.Says("ready")) << offerer.Errors().constData();
    EXPECT_EQ(paster.Finish(), 0) << paster.Errors().constData();
    offerer.Release();
    EXPECT_EQ(offerer.Finish(), 0) << offerer.Errors().constData();

    const PeerReport pasted(testenv::ReadFile(paster.OutFile()));
    EXPECT_EQ(pasted.values.value("enabled-at-start"), "0");
    EXPECT_EQ(pasted.values.value("modified"), "1");
    ASSERT_EQ(pasted.objects.size(), 1u);
    EXPECT_EQ(pasted.objects[0].kind, OBDATA_IMAGE);
    EXPECT_TRUE(pasted.objects[0].focused) << "a pasted picture is the active object";
    const QImage image(paster.OutFile() + QStringLiteral(".picture0.png"));
    ASSERT_EQ(image.size(), QSize(29, 17));
    EXPECT_EQ(WrongCellPixels(image), 0);
}
