/*
 * Drives a SANE device from device list to finished QImage pages. Init starts the session, Open
 * selects the one device whose handle the option methods and Scan share, and Close ends both. Scan
 * starts a worker thread on which Transfer calls SANE and assembles frames into images, while a
 * Mailbox carries percentages, pages and the end mark back to the calling thread's event loop.
 * Control flows the other way through a single atomic flag, which the worker tests before a page
 * and before a read. While Scan runs, the worker uses the handle, so the handlers must not open or
 * close the device.
 */
#include "imaging/SaneScanner.h"

#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <sane/sane.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The class stores the handle as void*, which keeps SANE's headers out of its own header; this is
// the way back.
SANE_Handle Handle(void* handle) { return static_cast<SANE_Handle>(handle); }

// The index of an option by name, or -1.
SANE_Int FindOption(SANE_Handle handle, const char* name)
{
    // With no open device there is nothing to ask, and the -1 makes callers take the same path as
    // for a missing option.
    if (!handle)
        return -1;
    // Option 0 holds the option count in SANE, so the search starts at 1, and a null descriptor
    // marks the end. A found index is therefore at least 1, which is why callers test index > 0.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d)
            return -1;
        // Group headings and the like may have no name, so the pointer is tested before the
        // comparison.
        if (d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
}

// Accepts null, so a failed lookup can be passed straight in. An option can exist yet be inactive
// under the current values of others.
bool Settable(const SANE_Option_Descriptor* d)
{
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

int ToInt(const SANE_Option_Descriptor* d, SANE_Word word)
{
    // Fixed-point words become the nearest whole number: 299.6 plus 0.5 is 300.1, cut to 300.
    // Without the half it would read 299.
    return d->type == SANE_TYPE_FIXED ? static_cast<int>(SANE_UNFIX(word) + 0.5) : word;
}

// Gives an empty list for a missing option and for one that is not limited to a list of strings.
// The array ends with a null pointer.
QStringList StringList(const SANE_Option_Descriptor* d)
{
    QStringList list;
    if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            list << QString::fromUtf8(*s);
    return list;
}

int StatusCode(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_GOOD:
        return IMG_SUCCESS;
    case SANE_STATUS_CANCELLED:
        return IMG_ERROR_USER_ABORT;
    case SANE_STATUS_NO_MEM:
        return IMG_ERROR_NO_MEMORY;
    case SANE_STATUS_INVAL:
    case SANE_STATUS_UNSUPPORTED:
        return IMG_ERROR_INVALID_PARAMETER;
    // Everything else, such as a paper jam or an I/O error, shares one code; the SANE text in the
    // outcome's detail tells them apart.
    default:
        return IMG_ERROR_FILE_READ;
    }
}

// ---- Frames

struct Frame {
    SANE_Parameters params{};
    std::vector<uchar> bytes;
    // Counted from the bytes received, since the announced number of lines may be unknown.
    int lines = 0;
};

// One sample of a row scaled to 8 bits. SANE gives 16-bit samples in the host's byte order
// and 1-bit samples most significant bit first.
int Sample(const uchar* row, int index, int depth)
{
    switch (depth) {
    case 16: {
        quint16 value;
        // Copied rather than read through a cast pointer, as the row carries no alignment promise
        // for 16-bit access. The high byte is kept: 0xABCD becomes 0xAB.
        std::memcpy(&value, row + 2 * index, 2);
        return value >> 8;
    }
    case 1:
        // Sample 10 lies in byte 10 >> 3 = 1, shifted right by 7 - 2 = 5. A set bit is full
        // intensity here; only colour and three-pass frames get this far, because 1-bit grey rows
        // are copied whole.
        return (row[index >> 3] >> (7 - (index & 7))) & 1 ? 255 : 0;
    default:
        return row[index];
    }
}

int ChannelsOf(SANE_Frame format) { return format == SANE_FRAME_RGB ? 3 : 1; }

// Builds the page: grey frames keep 1 bit, or become 8 bits; colour and three-pass frames
// become 24 bits.
int BuildImage(const std::vector<Frame>& frames, QImage& out)
{
    // Needs at least one frame, and for three passes frames of equal width, depth and line count.
    // ReadPage checks this before calling, so the first frame's size can stand for all of them.
    const Frame& first = frames.front();
    const int width = first.params.pixels_per_line;
    const int height = first.lines;
    const int depth = first.params.depth;
    const int bpl = first.params.bytes_per_line;
    if (first.params.format == SANE_FRAME_GRAY) {
        const int bpp = depth == 1 ? 1 : 8;
        QImage image;
        if (const int rc = AllocateImage(width, height, bpp, image, false); rc != IMG_SUCCESS)
            return rc;
        if (bpp == 1) {
            // A set bit is black in SANE's bilevel frames.
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            // Rounded up to whole bytes: 100 pixels take 107 / 8 = 13. Rows are copied one by one
            // because SANE's row length and QImage's padded scan lines can differ.
            const int rowBytes = (width + 7) / 8;
            for (int y = 0; y < height; ++y)
                std::memcpy(image.scanLine(y), first.bytes.data() + qint64(y) * bpl, rowBytes);
            out = image;
            return IMG_SUCCESS;
        }
        // Grey of 8 or 16 bits is written to an image of its own in Qt's grey format; from the
        // AllocateImage call above only the result code matters on this path.
        QImage grey(width, height, QImage::Format_Grayscale8);
        if (grey.isNull())
            return IMG_ERROR_NO_MEMORY;
        for (int y = 0; y < height; ++y) {
            // The offset is computed in 64 bits, as row number times row length can exceed an int
            // on a large page.
            const uchar* row = first.bytes.data() + qint64(y) * bpl;
            uchar* dst = grey.scanLine(y);
            for (int x = 0; x < width; ++x)
                dst[x] = static_cast<uchar>(Sample(row, x, depth));
        }
        out = grey;
        return IMG_SUCCESS;
    }
    QImage image;
    if (const int rc = AllocateImage(width, height, 24, image, false); rc != IMG_SUCCESS)
        return rc;
    if (first.params.format == SANE_FRAME_RGB) {
        for (int y = 0; y < height; ++y) {
            const uchar* row = first.bytes.data() + qint64(y) * bpl;
            uchar* dst = image.scanLine(y);
            // Samples arrive interleaved as red, green, blue, the order the output row uses, so
            // one run over 3 * width samples is enough.
            for (int i = 0; i < 3 * width; ++i)
                dst[i] = static_cast<uchar>(Sample(row, i, depth));
        }
        out = image;
        return IMG_SUCCESS;
    }
    // Three passes, one channel each, in whatever order the device sends them.
    for (const Frame& frame : frames) {
        // Blue is what remains after red and green, which holds because ReadPage lets no other
        // format into a set of three.
        const int channel = frame.params.format == SANE_FRAME_RED ? 0 : frame.params.format == SANE_FRAME_GREEN ? 1 : 2;
        for (int y = 0; y < height; ++y) {
            const uchar* row = frame.bytes.data() + qint64(y) * frame.params.bytes_per_line;
            uchar* dst = image.scanLine(y);
            // Each pass fills every third byte. Green has channel 1, so its pixel 2 lands at byte
            // 7.
            for (int x = 0; x < width; ++x)
                dst[3 * x + channel] = static_cast<uchar>(Sample(row, x, frame.params.depth));
        }
    }
    out = image;
    return IMG_SUCCESS;
}

// The worker's side of one transfer.
class Transfer {
public:
    Transfer(SANE_Handle handle, bool feeder) : m_handle(handle), m_feeder(feeder) {}

    // Set on the caller's thread and read on the worker's, hence atomic. It takes effect at the
    // worker's next test, so a sane_read in progress returns first.
    std::atomic<bool> cancel{false};
    // Both callbacks are called on the worker thread and must be set before Run, since calling an
    // empty std::function throws.
    std::function<void(int)> postPercent;
    std::function<void(const QImage&, int)> postPage;
    int dpi = 0;

    // Loops over pages: start, read, post, then again for a feeder. Each way out passes through
    // the sane_cancel at the end, which also closes a normal transfer; it is not called between
    // pages, where it would end the feeder's batch.
    ScanOutcome Run()
    {
        ScanOutcome outcome;
        for (;;) {
            if (cancel) {
                outcome.end = ScanOutcome::Cancelled;
                break;
            }
            QImage page;
            const SANE_Status status = sane_start(m_handle);
            // Only a feeder comes round with pages already counted. An empty feeder at the very
            // first start is a failure instead, with its own text.
            if (status == SANE_STATUS_NO_DOCS && outcome.pages > 0)
                break;   // the feeder ran empty after its last page
            if (status != SANE_STATUS_GOOD) {
                Fail(outcome, status, status == SANE_STATUS_NO_DOCS ? QStringLiteral("no document in the feeder") : QString());
                break;
            }
            const int rc = ReadPage(page, outcome);
            // Comes either from the cancel flag or from a device that reported a cancelled status;
            // both count as cancellation, not failure.
            if (rc == IMG_ERROR_USER_ABORT) {
                outcome.end = ScanOutcome::Cancelled;
                break;
            }
            if (rc != IMG_SUCCESS) {
                outcome.end = ScanOutcome::Failed;
                outcome.code = rc;
                break;
            }
            ++outcome.pages;
            // Posting does not wait for the handler. The worker may already be reading the next
            // sheet when the handler refuses this one, and stops at its next look at the flag.
            postPage(page, dpi);
            // With no feeder another sane_start would scan the same original again.
            if (!m_feeder)
                break;
        }
        // A transfer that stopped early may meet the backend's reader thread still busy.
        // Backends built on SANE's thread helper cancel that thread asynchronously, and one
        // cancelled inside the allocator keeps its lock and hangs at its own exit, and
        // sane_cancel with it; a moment's wait lets it finish or reach a write first.
        if (outcome.end != ScanOutcome::Finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sane_cancel(m_handle);
        return outcome;
    }

private:
    static void Fail(ScanOutcome& outcome, SANE_Status status, const QString& detail)
    {
        // A cancelled status can also come from the device itself, so it is kept apart from
        // failure even when the caller asked for nothing.
        outcome.end = status == SANE_STATUS_CANCELLED ? ScanOutcome::Cancelled : ScanOutcome::Failed;
        outcome.code = status == SANE_STATUS_NO_DOCS ? IMG_ERROR_FILE_READ : StatusCode(status);
        outcome.detail = detail.isEmpty() ? QString::fromUtf8(sane_strstatus(status)) : detail;
    }

    // Reads one frame for grey or colour, or three for a device that scans red, green and blue in
    // turn, then builds the image. A result other than success leaves the page unset.
    int ReadPage(QImage& page, ScanOutcome& outcome)
    {
        std::vector<Frame> frames;
        for (int index = 0;; ++index) {
            // Run has already started the first frame; each later pass needs its own sane_start.
            if (index > 0) {
                const SANE_Status status = sane_start(m_handle);
                if (status != SANE_STATUS_GOOD) {
                    Fail(outcome, status, {});
                    return outcome.code;
                }
            }
            Frame frame;
            if (sane_get_parameters(m_handle, &frame.params) != SANE_STATUS_GOOD)
                return IMG_ERROR_FILE_READ;
            const SANE_Parameters& p = frame.params;
            const bool threePass = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
            const int frameCount = threePass ? 3 : 1;
            // Rejects rows too short for their pixels: 100 RGB pixels of 8 bits need 2400 bits, so
            // 299 bytes, or 2392 bits, fail. This keeps the row loops in BuildImage inside the
            // data, and a row length of at least 1 makes the divisions in ReadFrame valid. The
            // index test refuses a grey or RGB frame that follows a colour pass.
            if (p.format > SANE_FRAME_BLUE || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0
                || qint64(p.bytes_per_line) * 8 < qint64(p.pixels_per_line) * ChannelsOf(p.format) * p.depth
                || index >= frameCount)
                return IMG_ERROR_UNSUPPORTED;
            if (!frames.empty()
                && (!threePass || p.pixels_per_line != frames.front().params.pixels_per_line || p.depth != frames.front().params.depth))
                return IMG_ERROR_UNSUPPORTED;
            if (const int rc = ReadFrame(frame, index, frameCount, outcome); rc != IMG_SUCCESS)
                return rc;
            // BuildImage walks each pass with the first one's height, so a shorter pass would be
            // read past its end.
            if (!frames.empty() && frame.lines != frames.front().lines)
                return IMG_ERROR_FILE_DAMAGED;
            // Must be worked out before the move below, while the frame is still whole.
            const bool last = p.last_frame || !threePass || index + 1 == frameCount;
            frames.push_back(std::move(frame));
            if (last)
                break;
        }
        // A device may set last_frame early. A set that ends after two passes lacks a channel and
        // is refused.
        if (frames.front().params.format != SANE_FRAME_GRAY && frames.front().params.format != SANE_FRAME_RGB
            && frames.size() != 3)
            return IMG_ERROR_FILE_DAMAGED;
        return BuildImage(frames, page);
    }

    // Collects one frame's bytes until SANE reports the end, checking size limits and the cancel
    // flag on the way. On success the frame holds at least one full line.
    int ReadFrame(Frame& frame, int index, int frameCount, ScanOutcome& outcome)
    {
        const SANE_Parameters& p = frame.params;
        const qint64 bpl = p.bytes_per_line;
        // Bits per pixel of the finished image, not of the raw data: 16-bit grey counts as 8, and
        // one pass of three counts as 24.
        const int outBpp = p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? 1 : 8) : 24;
        // A known size is checked before anything is read; an unknown one (a hand scanner)
        // is checked as it grows, so an endless frame stops at the same limit.
        const bool known = p.lines >= 0;
        if (known) {
            if (p.lines == 0)
                return IMG_ERROR_FILE_DAMAGED;
            if (const int rc = CheckImageSize(p.pixels_per_line, p.lines, outBpp); rc != IMG_SUCCESS)
                return rc;
            frame.bytes.reserve(static_cast<size_t>(bpl * p.lines));
        }
        const qint64 announced = known ? bpl * p.lines : -1;
        std::vector<uchar> buffer(64 * 1024);
        QElapsedTimer sincePost;
        sincePost.start();
        int lastPercent = -1;
        for (;;) {
            if (cancel)
                return IMG_ERROR_USER_ABORT;
            SANE_Int length = 0;
            const SANE_Status status = sane_read(m_handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                Fail(outcome, status, {});
                // Once the caller has cancelled, whatever error the read ends with is treated as
                // the abort.
                return cancel ? IMG_ERROR_USER_ABORT : outcome.code;
            }
            if (length < 0 || length > static_cast<SANE_Int>(buffer.size()))
                return IMG_ERROR_FILE_DAMAGED;
            const qint64 total = static_cast<qint64>(frame.bytes.size()) + length;
            // A device that sends more than it announced is stopped before the extra bytes are
            // stored.
            if (known && total > announced)
                return IMG_ERROR_FILE_DAMAGED;
            // Bytes are rounded up to lines: with 100 bytes per line, 250 bytes give 349 / 100 =
            // 3. At least one line is checked, even when a read returned nothing.
            if (!known && CheckImageSize(p.pixels_per_line, std::max<qint64>(1, (total + bpl - 1) / bpl), outBpp) != IMG_SUCCESS)
                return IMG_ERROR_IMAGE_TOO_LARGE;
            frame.bytes.insert(frame.bytes.end(), buffer.begin(), buffer.begin() + length);
            const int framePercent = known ? static_cast<int>(total * 100 / std::max<qint64>(1, announced)) : 50;
            // Passes share the scale: halfway through the second of three gives (100 + 50) / 3 =
            // 50. The cap at 99 keeps 100 from showing before the page is complete. A frame of
            // unknown length stays at 50 of its share.
            const int percent = std::min(99, (index * 100 + framePercent) / frameCount);
            // An unchanged value is still posted after 100 ms, because the percent handler's
            // answer is also how the caller cancels; a slow scan would otherwise leave it unasked.
            if (percent != lastPercent || sincePost.elapsed() >= 100) {
                lastPercent = percent;
                sincePost.restart();
                postPercent(percent);
            }
        }
        const qint64 size = static_cast<qint64>(frame.bytes.size());
        if (known && size != announced)
            return IMG_ERROR_FILE_DAMAGED;
        // In a frame of unknown length a trailing part of a line is dropped: 250 bytes at 100 per
        // line make 2 lines. Less than one line is refused below.
        frame.lines = static_cast<int>(size / bpl);
        if (frame.lines == 0)
            return IMG_ERROR_FILE_DAMAGED;
        return IMG_SUCCESS;
    }

    SANE_Handle m_handle;
    bool m_feeder;
};

// What the worker hands back, in order. The caller's handlers may run event loops of their own
// (the progress display does), so the queue is drained by one caller at a time: a page never
// arrives inside the handling of a percentage.
class Mailbox {
public:
    struct Item {
        enum Kind { Percent, Page, End } kind;
        // The percentage for Percent, the resolution for Page, and 0 for End.
        int value = 0;
        QImage image;
    };
    explicit Mailbox(std::function<void(Item&)> handle) : m_handle(std::move(handle)) {}

    // May be called from any thread. The item is queued first, then a Drain is scheduled, so that
    // Drain finds it unless an earlier one has already taken it.
    void Post(Item item)
    {
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
        }
        // Runs in the thread that created the mailbox, once its event loop gets to it. Destroying
        // the receiver discards calls still pending, so none of them reaches a dead mailbox.
        QMetaObject::invokeMethod(&m_receiver, [this] { Drain(); }, Qt::QueuedConnection);
    }

private:
    void Drain()
    {
        // A handler that runs its own event loop lets the next scheduled Drain in here. It returns
        // at once, and the outer loop picks up its item after the current one. The flag needs no
        // lock, being touched only on the receiver's thread.
        if (m_draining)
            return;
        m_draining = true;
        for (;;) {
            Item item;
            {
                // Held just long enough to take one item. The handler runs unlocked, so the worker
                // can go on posting meanwhile.
                std::lock_guard lock(m_mutex);
                if (m_items.empty())
                    break;
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            m_handle(item);
        }
        m_draining = false;
    }

    QObject m_receiver;
    std::function<void(Item&)> m_handle;
    std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_draining = false;
};

}  // namespace

SaneScanner::~SaneScanner() { Close(); }

bool SaneScanner::Init()
{
    if (m_initialised)
        return true;
    SANE_Int version = 0;
    // A failed start leaves the flag false, so the next call tries again; after Close a call
    // begins a new session.
    m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return m_initialised;
}

// An empty list can mean no devices or a failed query. SANE owns the returned array and may
// replace it on the next query, hence the copies into QString.
QList<ScanDevice> SaneScanner::Devices()
{
    QList<ScanDevice> devices;
    if (!Init())
        return devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    for (const SANE_Device** d = list; *d; ++d)
        devices.append({QString::fromUtf8((*d)->name), QString::fromUtf8((*d)->vendor), QString::fromUtf8((*d)->model),
                        QString::fromUtf8((*d)->type)});
    return devices;
}

// Asking for the device already open keeps its handle, and with it the options set so far. Any
// other name closes the old device first, so a failure here leaves none open.
int SaneScanner::Open(const QString& name)
{
    if (m_handle && name == m_openName)
        return IMG_SUCCESS;
    if (m_handle) {
        sane_close(Handle(m_handle));
        m_handle = nullptr;
        m_openName.clear();
    }
    if (!Init())
        return IMG_ERROR_FILE_OPEN;
    SANE_Handle handle = nullptr;
    if (sane_open(name.toUtf8().constData(), &handle) != SANE_STATUS_GOOD || !handle)
        return IMG_ERROR_FILE_OPEN;
    m_handle = handle;
    m_openName = name;
    return IMG_SUCCESS;
}

// Converts the text by the option's type. A missing, inactive or read-only option, or having no
// open device, gives an invalid-parameter code. SANE's info result is not requested, so a value
// the backend rounds to one it supports still counts as success.
int SaneScanner::SetOption(const QString& name, const QString& value)
{
    SANE_Handle handle = Handle(m_handle);
    const SANE_Int index = FindOption(handle, name.toUtf8().constData());
    const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handle, index) : nullptr;
    if (!Settable(d))
        return IMG_ERROR_INVALID_PARAMETER;
    // Stays in place for types that take no value here, such as buttons, so they are reported as
    // an error.
    SANE_Status status = SANE_STATUS_INVAL;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        // Any text but "true" and "1" switches the option off.
        SANE_Word word = value == QLatin1String("true") || value == QLatin1String("1") ? SANE_TRUE : SANE_FALSE;
        status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &word, nullptr);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // One word is passed, so an option holding an array of words is refused; the backend would
        // read past the variable.
        if (!ok || d->size != static_cast<SANE_Int>(sizeof(SANE_Word)))
            return IMG_ERROR_INVALID_PARAMETER;
        SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(number) : static_cast<SANE_Word>(number);
        status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &word, nullptr);
        break;
    }
    case SANE_TYPE_STRING: {
        QByteArray text = value.toUtf8();
        // The option's size includes the terminating zero: a size of 8 takes at most 7 bytes of
        // UTF-8. The text is then padded with zeros to the full size.
        if (text.size() >= d->size)
            return IMG_ERROR_INVALID_PARAMETER;
        text.resize(d->size, '\0');
        status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
        break;
    }
    default:
        break;
    }
    return status == SANE_STATUS_GOOD ? IMG_SUCCESS : IMG_ERROR_INVALID_PARAMETER;
}

// Returns empty text when the option is missing, inactive, without a value or unreadable, so
// callers cannot tell these apart. Fixed-point values come back as whole numbers.
QString SaneScanner::OptionText(const QString& name) const
{
    SANE_Handle handle = Handle(m_handle);
    const SANE_Int index = FindOption(handle, name.toUtf8().constData());
    const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handle, index) : nullptr;
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
        return {};
    // The extra zero byte ends the string even if the backend fills the whole size without a
    // terminator.
    std::vector<char> value(static_cast<size_t>(d->size) + 1, '\0');
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    switch (d->type) {
    case SANE_TYPE_STRING:
        return QString::fromUtf8(value.data());
    case SANE_TYPE_BOOL:
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        SANE_Word word;
        std::memcpy(&word, value.data(), sizeof word);
        if (d->type == SANE_TYPE_BOOL)
            return word ? QStringLiteral("true") : QStringLiteral("false");
        return QString::number(ToInt(d, word));
    }
    default:
        return {};
    }
}

// 0 when there is no readable resolution, because empty text converts to 0.
int SaneScanner::Resolution() const { return OptionText(QStringLiteral("resolution")).toInt(); }

ScanChoices SaneScanner::Choices() const
{
    ScanChoices choices;
    SANE_Handle handle = Handle(m_handle);
    if (!handle)
        return choices;
    // Looks an option up afresh by name and gives null when it is absent, which StringList
    // accepts.
    auto descriptor = [handle](const char* name) {
        const SANE_Int index = FindOption(handle, name);
        return index > 0 ? sane_get_option_descriptor(handle, index) : nullptr;
    };
    choices.sources = StringList(descriptor("source"));
    choices.modes = StringList(descriptor("mode"));
    if (const SANE_Option_Descriptor* d = descriptor("resolution"); d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)) {
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            const SANE_Word* list = d->constraint.word_list;
            // A SANE word list begins with its length: {3, 75, 150, 300} yields three resolutions
            // from indexes 1 to 3.
            for (SANE_Word i = 1; i <= list[0]; ++i)
                choices.resolutions << ToInt(d, list[i]);
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            choices.resolutionMin = ToInt(d, d->constraint.range->min);
            choices.resolutionMax = ToInt(d, d->constraint.range->max);
        }
    }
    // Filled by position in the order source, mode, resolution, so it depends on the field order
    // of ScanSettings.
    choices.current = {OptionText(QStringLiteral("source")), OptionText(QStringLiteral("mode")), Resolution()};
    return choices;
}

// Stops at the first setting the device refuses; those applied before it stay in force.
int SaneScanner::Apply(const ScanSettings& settings)
{
    if (!m_handle)
        return IMG_ERROR_INVALID_PARAMETER;
    // The mode first: some devices offer other resolutions per mode.
    if (!settings.mode.isEmpty())
        if (const int rc = SetOption(QStringLiteral("mode"), settings.mode); rc != IMG_SUCCESS)
            return rc;
    if (!settings.source.isEmpty())
        if (const int rc = SetOption(QStringLiteral("source"), settings.source); rc != IMG_SUCCESS)
            return rc;
    if (settings.resolution > 0)
        if (const int rc = SetOption(QStringLiteral("resolution"), QString::number(settings.resolution)); rc != IMG_SUCCESS)
            return rc;
    return IMG_SUCCESS;
}

// Judged by the source's name, ignoring case: "ADF Duplex" counts, "Flatbed" does not. With no
// source option the text is empty and Scan takes a single page.
bool SaneScanner::FeederSource() const
{
    const QString source = OptionText(QStringLiteral("source"));
    return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
           || source.contains(QLatin1String("feeder"), Qt::CaseInsensitive)
           || source.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

ScanOutcome SaneScanner::Scan(const std::function<bool(const QImage&, int)>& page,
                              const std::function<bool(int)>& percent)
{
    if (!m_handle) {
        ScanOutcome failed;
        failed.end = ScanOutcome::Failed;
        failed.code = IMG_ERROR_FILE_OPEN;
        return failed;
    }
    // The handlers run here, between the worker's reads; the worker only posts.
    QEventLoop loop;
    // Source and resolution are read before the worker starts, while no other thread is using the
    // handle.
    Transfer transfer(Handle(m_handle), FeederSource());
    transfer.dpi = Resolution();
    bool stopped = false;
    bool ended = false;
    Mailbox mailbox([&](Mailbox::Item& item) {
        switch (item.kind) {
        case Mailbox::Item::Percent:
            // The percent handler may be empty, but the page handler must be set. Once either has
            // asked to stop, neither is called again, though the queue is still emptied up to End.
            if (!stopped && percent && percent(item.value))
                stopped = true;
            break;
        case Mailbox::Item::Page:
            if (!stopped && !page(item.image, item.value))
                stopped = true;
            break;
        case Mailbox::Item::End:
            ended = true;
            loop.quit();
            break;
        }
        if (stopped)
            transfer.cancel = true;
    });
    transfer.postPercent = [&](int value) { mailbox.Post({Mailbox::Item::Percent, value, {}}); };
    transfer.postPage = [&](const QImage& image, int dpi) { mailbox.Post({Mailbox::Item::Page, dpi, image}); };
    ScanOutcome outcome;
    std::thread worker([&] {
        outcome = transfer.Run();
        // Posted after Run has returned, so it stands behind the last page and percentage in the
        // queue.
        mailbox.Post({Mailbox::Item::End, 0, {}});
    });
    // The loop can return for other reasons, such as the application quitting. It is entered again
    // until End arrives, because the worker still refers to the local variables here.
    while (!ended)
        loop.exec();
    // Only after the join may this thread read the outcome, which the worker wrote without a lock.
    worker.join();
    // The worker may finish before a refusal is handled: with a single page turned down, Run says
    // Finished and this makes it Cancelled. A real failure keeps its code and text.
    if (stopped && outcome.end != ScanOutcome::Failed)
        outcome.end = ScanOutcome::Cancelled;
    return outcome;
}

// The device is closed before the session that it belongs to. Both steps are guarded, so repeated
// calls, including the destructor's, do nothing more.
void SaneScanner::Close()
{
    if (m_handle) {
        sane_close(Handle(m_handle));
        m_handle = nullptr;
        m_openName.clear();
    }
    if (m_initialised) {
        sane_exit();
        m_initialised = false;
    }
}
