// Bytes copied from file to file inside the system, in the middle of a file being written
// through Qt's buffered device: what was written before and after must land around them.
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray Pattern(qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[qsizetype(i)] = char((i * 131 + i / 7) & 0xFF);
    return bytes;
}

struct FileCopyFixture : ::testing::Test {
    QTemporaryDir folder;
    QString source;
    QByteArray content;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        source = folder.filePath("source.bin");
        // More than one of the copy's pieces, and not a whole number of them.
        content = Pattern((qint64(8) << 20) * 2 + 12345);
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(FileCopyFixture, CopiesBetweenBufferedWritesAtTheirPlace)
{
    struct Case {
        const char* name;
        qint64 offset;
        qint64 count;
    };
    const Case cases[] = {
        {"everything", 0, qint64(content.size())},
        {"a middle part across pieces", 1000, (qint64(8) << 20) + 77},
        {"the last byte", qint64(content.size()) - 1, 1},
        {"nothing", 5, 0},
    };
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder.filePath("target.bin");
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Still in the device's buffer when the copy starts.
        ASSERT_EQ(out.write("head"), 4);
        ASSERT_EQ(platform::CopyFileBytes(from, c.offset, c.count, out), platform::FileCopy::Copied);
        EXPECT_EQ(out.pos(), 4 + c.count);
        ASSERT_EQ(out.write("tail"), 4);
        out.close();
        const QByteArray expected = "head" + content.mid(qsizetype(c.offset), qsizetype(c.count)) + "tail";
        const QByteArray written = ReadAll(target);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
    ::close(from);
}

TEST_F(FileCopyFixture, ASourceThatEndsEarlyFailsAndNoFileIsNoCopy)
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    QFile out(folder.filePath("target.bin"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The source shrank since its size was taken: the copy cannot pass off a short one.
    const int shrink = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::ftruncate(shrink, 100), 0);
    ::close(shrink);
    EXPECT_EQ(platform::CopyFileBytes(from, 0, 1000, out), platform::FileCopy::Failed);
    EXPECT_EQ(platform::CopyFileBytes(from, 200, 10, out), platform::FileCopy::Failed);
    // Nothing to copy from, or a device without a file under it: the caller copies itself,
    // and nothing was written.
    EXPECT_EQ(platform::CopyFileBytes(-1, 0, 10, out), platform::FileCopy::Unsupported);
    QFile unopened(folder.filePath("never.bin"));
    EXPECT_EQ(platform::CopyFileBytes(from, 0, 10, unopened), platform::FileCopy::Unsupported);
    ::close(from);
}

TEST_F(FileCopyFixture, APipeIsNoPlaceToCopyInto)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    QFile out;
    ASSERT_TRUE(out.open(pipe[1], QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    // A pipe takes no positioned writes: nothing written, the caller falls back to writing.
    EXPECT_EQ(platform::CopyFileBytes(from, 0, 10, out), platform::FileCopy::Unsupported);
    char byte = 0;
    EXPECT_EQ(::read(pipe[0], &byte, 1), -1);
    ::close(pipe[0]);
    ::close(from);
}

} // namespace
