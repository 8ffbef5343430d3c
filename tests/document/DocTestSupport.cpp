/*
 * Builds the bitmaps, image files and page objects that the document tests work on, and reads
 * pages back as plain values to compare. WriteTiff draws its pages with PatternBitmap, and the Add
 * functions hand each new object to Place, which names it, gives it to the page and then adds its
 * field. Mistakes in the helpers are reported with EXPECT, so a test carries on after one.
 * FifoGuard runs a thread of its own and shares its State with it under a mutex.
 */
#include "DocTestSupport.h"

#include "platform/Archive.h"
#include "support/TestEnv.h"
#include "objects/TextStyle.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspText.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doctest {

LMyBitmap PatternBitmap(int width, int height, int dpi, int seed)
{
    // Red climbs by 7 a column, green by 5 a row, and both wrap at 256; the seed shifts these two.
    // With seed 40 the pixel at (3, 2) is (61, 50, 1).
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) & 0xFF, (y * 5 + seed) & 0xFF, (x ^ y) & 0xFF));
    LMyBitmap bitmap;
    EXPECT_EQ(bitmap.SetImage(image, dpi, dpi), IMG_SUCCESS);
    return bitmap;
}

bool SameBitmap(const LBitmapBase& a, const LBitmapBase& b)
{
    // Comparing QImages leaves the resolution out, so it is compared separately. Two bitmaps that
    // are both unallocated can count as the same.
    return a.IsAllocated() == b.IsAllocated() && a.ToImage() == b.ToImage() &&
           a.GetXResolution() == b.GetXResolution() && a.GetYResolution() == b.GetYResolution();
}

// The mutex guards both flags: the destructor sets finished, the watching thread sets released.
struct FifoGuard::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool released = false;
    std::thread watch;
};

FifoGuard::FifoGuard(const QString& name) : m_path(testenv::Root() + "/" + name), m_state(std::make_unique<State>())
{
    const QByteArray path = QFile::encodeName(m_path);
    EXPECT_EQ(::mkfifo(path.constData(), 0600), 0);
    // The thread holds a bare pointer to the State and its own copy of the path. The pointer stays
    // good because the destructor joins the thread before m_state goes.
    m_state->watch = std::thread([state = m_state.get(), path] {
        std::unique_lock lock(state->mutex);
        // The predicate also catches a finish set before the wait began. After 20 seconds without
        // one, the reader is let go in a single attempt.
        if (state->done.wait_for(lock, std::chrono::seconds(20), [state] { return state->finished; }))
            return;
        // Opening the writing end without blocking succeeds only while a reader waits.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            state->released = true;
            ::close(fd);
        }
    });
}

// The order matters: set the flag, wake the thread, join it, and only then remove the FIFO it
// might still open.
FifoGuard::~FifoGuard()
{
    {
        // The lock must be gone before the join, since the thread needs the mutex to return from
        // its wait.
        std::lock_guard lock(m_state->mutex);
        m_state->finished = true;
    }
    m_state->done.notify_all();
    m_state->watch.join();
    QFile::remove(m_path);
}

bool FifoGuard::ReleasedAWaitingReader()
{
    std::lock_guard lock(m_state->mutex);
    return m_state->released;
}

QString WriteTiff(const QString& name, const std::vector<PageSpec>& pages)
{
    LMyBitmapList list;
    int seed = 0;
    // The seeds run 40, 80, 120, so pages of equal size still differ in their pixels.
    for (const PageSpec& page : pages)
        EXPECT_EQ(list.InsertItem(PatternBitmap(page.width, page.height, page.dpi, seed += 40)), IMG_SUCCESS);
    // The empty file is written for its path; the list is then saved over it.
    const QString path = testenv::WriteFile(name, QByteArray());
    EXPECT_EQ(list.Save(path, IMG_FORMAT_TIFF, 2), IMG_SUCCESS);
    return path;
}

// A cache file that cannot be opened also gives "", so this result alone does not tell it from an
// empty one.
QByteArray CacheContent(const PAGEINFO* page)
{
    if (page->m_strCacheName.isEmpty())
        return {};
    QFile file(page->m_strCacheName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray StoredImage(PAGEINFO* page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    page->SerializeBitmap(ar);
    return bytes;
}

bool FakeShell::PromptSaveImageFile(SaveImageFileDialog& dialog)
{
    // Copied before the file name is filled in, so tests see what the document proposed.
    prompts.append(dialog);
    dialog.fileName = savePath;
    return !savePath.isEmpty();
}

bool FakeShell::CorrectBitmap(const LBitmapBase& source, LBitmapBase& result, const ColCorrectionParams& params, int)
{
    // Noted before the answer, so failed corrections are recorded too.
    corrections.append(params);
    return correct && correct(source, result);
}

namespace {
// The page owns the object from AddObject on; the returned pointer is only for looking at and
// changing it.
template <typename T> T* Place(CKestraneDoc& doc, int page, T* object, bool field)
{
    object->SetObjectName(doc.GetUniqueObjectName(object, true).constData());
    doc.GetPageInfo(page)->AddObject(std::unique_ptr<CTranspBaseClass>(object));
    if (field)
        doc.AddDBField(object, page);
    return object;
}
}

CTranspText* AddText(CKestraneDoc& doc, int page, const char* text)
{
    const TEXTSTYLE style = DefaultTextStyle();
    return Place(doc, page, new CTranspText(nullptr, 1000, 2000, &style, text, page, true), true);
}

CTranspCheckMark* AddCheck(CKestraneDoc& doc, int page, bool checked)
{
    auto* mark = new CTranspCheckMark(nullptr, CRect(100, 100, 2000, 2000), 0, 1, page);
    mark->SetCheck(checked);
    return Place(doc, page, mark, true);
}

CTranspText* AddFieldText(CKestraneDoc& doc, int page)
{
    // A box written in save-fields mode comes back from its record as an empty form field.
    const TEXTSTYLE style = DefaultTextStyle();
    CTranspText written(nullptr, 1000, 3000, &style, nullptr, page, true);
    written.SetFieldSaveRequest(true);
    QByteArray record;
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadWrite);
    CArchive store(&buffer, CArchive::store);
    written.Serialize(store);
    // Both archives share the buffer, so it goes back to the start before loading.
    buffer.seek(0);
    CArchive load(&buffer, CArchive::load);
    // The document reads the record's block length itself.
    std::int32_t length = 0;
    // The value is not used. Reading it moves the stream to where the object's own Serialize
    // begins.
    load >> length;
    auto* field = new CTranspText(nullptr, page);
    field->Serialize(load);
    EXPECT_TRUE(field->IsFieldObject());
    Place(doc, page, field, true);
    return field;
}

// Objects of other kinds are passed over, so a value's index can differ from its object's index in
// the list.
QList<CString> ShownValues(const CKestraneDoc& doc, int page)
{
    QList<CString> values;
    for (CTranspBaseClass* object : *doc.GetObjectsList(page)) {
        if (auto* text = dynamic_cast<CTranspText*>(object))
            values.append(text->GetText());
        else if (auto* mark = dynamic_cast<CTranspCheckMark*>(object))
            values.append(mark->GetCheck() ? "1" : "0");
    }
    return values;
}

// The page must exist, as GetPageInfo gives null outside the range and the result is used at once.
QList<CString> RecordValues(const CKestraneDoc& doc, int page, int record)
{
    const CDynTable& table = doc.GetPageInfo(page)->m_DBTable;
    QList<CString> values;
    for (int f = 0; f < table.GetFieldCount(); ++f)
        values.append(table.GetFieldValue(record, f).GetString());
    return values;
}

} // namespace doctest
