/*
 * Checks how file names are split and changed as plain bytes, with Windows and Unix separators
 * side by side, and which paths FileExists accepts. Name and path are the two halves of one cut,
 * but the extension depends on the last dot alone, even when that dot is in a folder name. Only
 * the FileExists test touches the disk.
 */
#include "foundation/MyProcs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// path keeps its final separator, so path followed by file gives name again in each row. ext is
// what follows the last dot, or the whole name when there is no dot: "readme" gives "readme".
struct NameCase {
    const char* name;
    const char* ext;
    const char* file;
    const char* path;
};
// Separators "\", "/" and ":" (":" only counts when neither of the others occurs).
const NameCase kNames[] = {
    {"C:\\docs\\form.ksd", "ksd", "form.ksd", "C:\\docs\\"},
    {"/home/anna/form.ksd", "ksd", "form.ksd", "/home/anna/"},
    {"C:form.ksd", "ksd", "form.ksd", "C:"},
    {"form.ksd", "ksd", "form.ksd", ""},
    {"readme", "readme", "readme", ""},
    {"C:\\dir.v2\\file", "v2\\file", "file", "C:\\dir.v2\\"},
    {"/tmp/dir.v2/file", "v2/file", "file", "/tmp/dir.v2/"},
    {"archive.tar.gz", "gz", "archive.tar.gz", ""},
    {"C:\\mixed/parts\\last.txt", "txt", "last.txt", "C:\\mixed/parts\\"},
    {"a\\b/c", "a\\b/c", "c", "a\\b/"},
    {"x\\y:z", "x\\y:z", "y:z", "x\\"},
    {"C:\\docs\\", "C:\\docs\\", "", "C:\\docs\\"},
    {"", "", "", ""},
};
}

TEST(FileNamesTest, SplitAtTheLastSeparator)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractFileExt(c.name), QByteArray(c.ext));
        EXPECT_EQ(ExtractFileName(c.name), QByteArray(c.file));
        EXPECT_EQ(ExtractFilePath(c.name), QByteArray(c.path));
    }
}

TEST(FileNamesTest, ChangeFileExtReplacesWhatFollowsTheLastDot)
{
    // The last dot counts wherever it stands, so "C:\dir.v2\file" is cut inside the folder name. A
    // name without a dot gets one added, a null name acts as an empty one, and a null extension
    // leaves the bare dot.
    const struct {
        const char* name;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"form", "pdf", "form.pdf"},
        {"a.b.c", "pdf", "a.b.pdf"},
        {"/tmp/scan.tif", "png", "/tmp/scan.png"},
        {"C:\\dir.v2\\file", "ksd", "C:\\dir.ksd"},
        {nullptr, "ksd", ".ksd"},
        {"form.ksd", nullptr, "form."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeFileExt(c.name, c.ext), QByteArray(c.expected)) << (c.name ? c.name : "(null)");
}

TEST(FileNamesTest, FileExistsOnlyForReadableRegularFiles)
{
    const QByteArray file = QFile::encodeName(testenv::WriteFile(QStringLiteral("x/form.ksd"), "KSD"));
    EXPECT_TRUE(FileExists(file.constData()));
    // The folder exists because the file above was written into it, so this refuses a directory
    // and not just a missing path.
    EXPECT_FALSE(FileExists(QFile::encodeName(testenv::Root() + QStringLiteral("/x")).constData()));
    EXPECT_FALSE(FileExists(QFile::encodeName(testenv::Root() + QStringLiteral("/x/missing")).constData()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(nullptr));
}
