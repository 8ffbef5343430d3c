// The colour-correction bridge: the request bytes the library receives (address slots carry
// tokens, which vary, so they are masked), the requests that are never sent, the result built
// around the library's pixels, and the real library on a scanned page with a yellow cast.
#include "app/ColCorrection.h"

#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandRouter.h"
#include "document/KestraneDoc.h"
#include "document/PageInfo.h"
#include "imaging/LBitmapBase.h"
#include "platform/StringIds.h"
#include "support/ScriptedUi.h"
#include "support/TestEnv.h"
#include "view/widget/KestraneView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace {

using namespace tintrel;

// Little-endian 32-bit words, as a request's bytes are written down.
QByteArray Words(std::initializer_list<std::uint32_t> words)
{
    // Each word goes out low byte first by shifting, whatever the host's byte order, so 96 becomes
    // 60 00 00 00. The tests can therefore list a request as numbers and still compare it byte by
    // byte.
    QByteArray bytes;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.append(char((w >> (8 * i)) & 0xFF));
    return bytes;
}

// The same value is written into the received bytes by Masked and into the expected bytes by
// Words, which is what makes the two agree. Its four bytes are equal, so copying it from memory
// and shifting it out give the same result.
constexpr std::uint32_t TOKEN = 0xEEEEEEEE; // a masked address slot
// The low half comes first because the double is stored little-endian: 1.0 is 0x3FF0000000000000,
// so the words are 0 and then 0x3FF00000.
constexpr std::uint32_t ONE_LOW = 0, ONE_HIGH = 0x3FF00000; // 1.0 as a double

// The request with its address slots set to TOKEN, so the rest can be compared byte by byte.
QByteArray Masked(QByteArray bytes, std::initializer_list<int> offsets)
{
    // Offsets count bytes, not words, and must leave four bytes inside the array. The array is
    // taken by value, so the request itself keeps its real tokens; what they point to is checked
    // separately in the test of depths and strides.
    for (int at : offsets)
        std::memcpy(bytes.data() + at, &TOKEN, 4);
    return bytes;
}
// Words 6 and 7 (bytes 24 and 28) name the source and result pixels. Word 9 (byte 36) is the token
// standing just before the region count at byte 40.
QByteArray MaskedRegionRequest(const CColCorrectionRequest& r) { return Masked(r.RequestBytes(), {24, 28, 36}); }
// The shorter 48-byte request has its third token at byte 32, with the list count following at
// byte 36, so the region offsets must not be used on it.
QByteArray MaskedListRequest(const CColCorrectionRequest& r) { return Masked(r.RequestBytes(), {24, 28, 32}); }
QByteArray Bytes(const std::vector<std::uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }

// A page of width x height at the given depth, every pixel the same grey.
LBitmapBase Page(int width, int height, int bpp, int grey = 200)
{
    // The checks are EXPECT and not ASSERT because this helper returns a value, and a fatal
    // assertion may stand only in a function returning void.
    LBitmapBase page;
    EXPECT_EQ(page.Create(width, height, bpp), IMG_SUCCESS);
    EXPECT_EQ(page.Fill(RGB(grey, grey, grey)), IMG_SUCCESS);
    page.SetXResolution(200);
    page.SetYResolution(300);
    return page;
}

ColCorrectionParams RegionParams(CRect a, CRect b = CRect())
{
    // The mode is not set here, so the parameters keep their default mode, which reaches the
    // library as 0 in the tests below. An omitted second rectangle is empty and so adds no region
    // B.
    ColCorrectionParams p;
    p.rectA = a;
    p.rectB = b;
    return p;
}

TEST(ColCorrectionRequest, RegionRequestsCarryTheirEntriesInOrder)
{
    // Rectangles are left, top, right, bottom. The last one has left and right both 2, so it has
    // height but no width, the case in which a test of the height alone would wrongly count a
    // region.
    const CRect a(1, 0, 3, 2), b(0, 1, 2, 2), zeroWidth(2, 0, 2, 2);
    struct Case {
        const char* name;
        ColCorrectionParams params;
        std::uint32_t count, aSet, bSet;
        QByteArray entries;
    };
    // An entry is seven words, 28 bytes. The first four are the rectangle, and the sixth tells the
    // regions apart: 0 for region A and 1 for region B.
    const QByteArray entryA = Words({1, 0, 3, 2, 0, 0, 0}), entryB = Words({0, 1, 2, 2, 0, 1, 0});
    const Case cases[] = {
        {"region A alone", RegionParams(a), 1, 1, 0, entryA},
        {"region B comes before region A", RegionParams(a, b), 2, 1, 1, entryB + entryA},
        {"a zero-width rectangle is empty", RegionParams(zeroWidth, b), 1, 0, 1, entryB},
        {"nothing at all is still sent", RegionParams(CRect()), 0, 0, 0, QByteArray()},
    };
    const LBitmapBase page = Page(3, 2, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColCorrectionRequest r;
        ASSERT_EQ(r.Build(page.ConvertToDIB(), c.params), CColCorrectionRequest::READY);
        // The 24 words make the 96 bytes that the first word states. The fourth is the row length:
        // three pixels of three bytes are 9 bytes, rounded up to 12. The count and the two set
        // marks vary with the case, so {b, a} expects 2, 1, 1 while the zero-width region A
        // expects 1, 0, 1.
        const QByteArray expected = Words({96, 3, 2, 12, 0, 3, TOKEN, TOKEN, 0, TOKEN, c.count, 3, 3, 0x00FFFFFF, 0,
                                           c.aSet, c.bSet, 0, 0, 0, 0, 0, ONE_LOW, ONE_HIGH});
        EXPECT_EQ(MaskedRegionRequest(r).toHex(' '), expected.toHex(' '));
        EXPECT_EQ(Bytes(r.RegionEntries()).toHex(' '), c.entries.toHex(' '));
        EXPECT_TRUE(r.ListEntries().empty());
    }
}

TEST(ColCorrectionRequest, DepthsGiveTheColourTableAndStrideOfTheDib)
{
    struct Case {
        int width, bpp;
        std::size_t pixelOffset;
        std::uint32_t stride;
    };
    // Pixels start after the 40-byte header and a table of four bytes per colour: 2 colours give
    // 48, 16 give 104, 256 give 1064. Rows round up to four bytes, so five pixels at 4 bits need
    // 20 bits, which is 3 bytes, and take 4. At 24 and 32 bits there is no table.
    const Case cases[] = {{3, 24, 40, 12}, {3, 1, 40 + 2 * 4, 4}, {3, 8, 40 + 1024, 4}, {5, 4, 40 + 64, 4}, {2, 32, 40, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        const LBitmapBase page = Page(c.width, 2, c.bpp);
        const CMemBlock dib = page.ConvertToDIB();
        CColCorrectionRequest r;
        ASSERT_EQ(r.Build(dib, RegionParams(CRect(0, 0, 1, 1))), CColCorrectionRequest::READY);
        EXPECT_EQ(r.PixelOffset(), c.pixelOffset);
        std::uint32_t stride = 0;
        std::memcpy(&stride, r.RequestBytes().constData() + 12, 4);
        EXPECT_EQ(stride, c.stride);
        // The tokens name the source's pixels in the DIB and a result buffer holding a copy.
        const QByteArray request = QByteArray(reinterpret_cast<const char*>(r.Data()), 96);
        // Tokens are counted from 1, so token t stands for buffers[t - 1]. The range is asserted
        // before the lookups because a token of 0 or one past the count would index outside the
        // table.
        std::uint32_t source = 0, result = 0;
        std::memcpy(&source, request.constData() + 24, 4);
        std::memcpy(&result, request.constData() + 28, 4);
        const TokenTable& table = r.Table();
        ASSERT_TRUE(source >= 1 && source <= table.count && result >= 1 && result <= table.count);
        EXPECT_EQ(table.bitsPerPixel, std::uint32_t(c.bpp));
        EXPECT_EQ(table.buffers[source - 1].address, std::uint64_t(reinterpret_cast<std::uintptr_t>(dib.Data() + c.pixelOffset)));
        // Both buffers cover the page's two rows including their padding, for example 12 x 2 = 24
        // bytes at 24 bits. The library compares these sizes with what the request describes
        // before it touches pixels.
        EXPECT_EQ(table.buffers[source - 1].size, std::uint64_t(c.stride) * 2);
        EXPECT_EQ(table.buffers[result - 1].size, std::uint64_t(c.stride) * 2);
        // The result starts as the source's pixels, so a library that refuses and writes nothing
        // still leaves a complete page. The refusal test on the real library depends on this.
        EXPECT_EQ(Bytes(r.ResultPixels()), dib.Bytes().mid(qsizetype(c.pixelOffset)));
        // The table sits right after the request in the block the library is handed.
        EXPECT_EQ(std::memcmp(r.Data() + 96, &table, sizeof table), 0);
    }
}

TEST(ColCorrectionRequest, ListModesAndTheirColours)
{
    const LBitmapBase page = Page(3, 2, 24);
    ColCorrectionParams p;
    p.rects = {CRect(0, 0, 1, 1), CRect(1, 1, 3, 2)};
    p.color = 0x00112233; // red 0x33, green 0x22, blue 0x11
    p.regionValue = 7;
    // A list entry is twelve words: the rectangle, a zero, the page's width, height, stride, a
    // zero and 3 as in the request, then a token and the caller's region value 7.
    const QByteArray list = Words({0, 0, 1, 1, 0, 3, 2, 12, 0, 3, TOKEN, 7}) + Words({1, 1, 3, 2, 0, 3, 2, 12, 0, 3, TOKEN, 7});
    for (int mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        p.mode = mode;
        CColCorrectionRequest r;
        ASSERT_EQ(r.Build(page.ConvertToDIB(), p), CColCorrectionRequest::READY);
        // The caller's colour has red in its low byte while the request has blue there, so
        // 0x00112233 is sent as 0x00332211. Mode 4 sends white whatever colour the caller gave.
        const std::uint32_t colour = mode == 4 ? 0x00FFFFFF : 0x00332211;
        EXPECT_EQ(MaskedListRequest(r).toHex(' '),
                  Words({48, 3, 2, 12, 0, 3, TOKEN, TOKEN, TOKEN, 2, 0, colour}).toHex(' '));
        // The token is word 10 of an entry, byte 40. The second entry starts at 48, which puts its
        // token at 48 + 40 = 88.
        EXPECT_EQ(Masked(Bytes(r.ListEntries()), {40, 88}).toHex(' '), list.toHex(' '));
        EXPECT_TRUE(r.RegionEntries().empty());
    }
    // Mode 1 with a colour: a 48-byte and a list-kind 28-byte entry per rectangle.
    p.mode = 1;
    // Region A joins the two list rectangles, so the request must count three regions but still
    // two list entries. The flag of 9 appears nowhere in the expected request, which shows that
    // setting it does not alter mode 1's bytes.
    p.rectA = CRect(0, 0, 2, 2);
    p.flag = 9;
    CColCorrectionRequest r;
    ASSERT_EQ(r.Build(page.ConvertToDIB(), p), CColCorrectionRequest::READY);
    // Here the 96-byte form also carries a list: word 19 (byte 76) is its token and word 20 its
    // count of 2. Word 17 holds the colour with red and blue exchanged, while word 13 stays white.
    EXPECT_EQ(Masked(r.RequestBytes(), {24, 28, 36, 76}).toHex(' '), Words({96, 3, 2, 12, 0, 3, TOKEN, TOKEN, 1, TOKEN, 3, 3, 3, 0x00FFFFFF, 0,
                                                        1, 0, 0x00332211, 0, TOKEN, 2, 0, ONE_LOW, ONE_HIGH})
                                                     .toHex(' '));
    // Region A comes first with kind 0, then the list rectangles in their own order with kind 3.
    EXPECT_EQ(Bytes(r.RegionEntries()).toHex(' '),
              (Words({0, 0, 2, 2, 0, 0, 0}) + Words({0, 0, 1, 1, 0, 3, 0}) + Words({1, 1, 3, 2, 0, 3, 0})).toHex(' '));
    // Two rectangles at 48 bytes each.
    EXPECT_EQ(r.ListEntries().size(), 96u);
    // Mode 0 with a colour lists the rectangles as regions but builds no 48-byte entries.
    p.mode = 0;
    CColCorrectionRequest zero;
    ASSERT_EQ(zero.Build(page.ConvertToDIB(), p), CColCorrectionRequest::READY);
    // Region A and both list rectangles make three entries of 28 bytes, 84 in all. Bytes 76 to 83,
    // the list's token and count, must then be zero, so that the request does not announce a list
    // that was not built.
    EXPECT_EQ(zero.RegionEntries().size(), 3 * kRegionEntrySize);
    EXPECT_TRUE(zero.ListEntries().empty());
    EXPECT_EQ(zero.RequestBytes().mid(76, 8), Words({0, 0}));
}

// The library as the bridge calls it, recording each call; it inverts the result and answers
// as told.
struct FakeLibrary {
    // The entry point is a plain function pointer with no room for an object, so what it records
    // lives in statics shared by all tests. Reset must come before each use or the counts of an
    // earlier call remain.
    static inline int calls = 0;
    static inline int mode = -1, argument = -1;
    static inline int answer = 0;
    static int Entry(int m, void* request, int arg)
    {
        // The call is recorded first, then the result buffer is found as the request describes it:
        // the first word gives the request's size, the token table follows directly after that
        // many bytes, and the token at byte 28 selects the buffer.
        ++calls;
        mode = m;
        argument = arg;
        const auto* bytes = static_cast<const std::uint8_t*>(request);
        std::uint32_t size = 0, resultToken = 0;
        std::memcpy(&size, bytes, 4);
        std::memcpy(&resultToken, bytes + 28, 4);
        TokenTable table;
        std::memcpy(&table, bytes + size, sizeof table);
        const Buffer& result = table.buffers[resultToken - 1];
        auto* pixels = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(result.address));
        // Inverting the whole buffer, row padding included, makes the library's output differ from
        // the copy it received at every byte, so a result built from the source's pixels by
        // mistake would show.
        for (std::uint64_t i = 0; i < result.size; ++i)
            pixels[i] = std::uint8_t(~pixels[i]);
        return answer;
    }
    static void Reset(int withAnswer)
    {
        // Mode and argument go back to -1 because 0 is a real mode, and a call that was never made
        // must not look like one in mode 0.
        calls = 0;
        mode = argument = -1;
        answer = withAnswer;
    }
};

TEST(ColCorrection, RequestsThatCannotBeSentReachNoLibraryAndLeaveTheResult)
{
    const LBitmapBase page = Page(3, 2, 24);
    ColCorrectionParams emptyList;
    emptyList.mode = 2;
    ColCorrectionParams noColour;
    noColour.mode = 1;
    // This colour value means that none was chosen. Mode 1 then has nothing to do even though a
    // rectangle is listed, which is a different reason from the empty list of mode 2.
    noColour.color = 0xFFFFFFFF;
    noColour.rects = {CRect(0, 0, 1, 1)};
    ColCorrectionParams tooMany = RegionParams(CRect(0, 0, 1, 1));
    // One more than the limit of 256. The mode stays at its default and region A is set, so the
    // list is limited even where a region alone would be enough to send.
    tooMany.rects.assign(257, CRect(0, 0, 1, 1));
    ColCorrectionParams otherMode = RegionParams(CRect(0, 0, 1, 1));
    otherMode.mode = 5;
    struct Case {
        const char* name;
        ColCorrectionParams params;
        CColCorrectionRequest::Status status;
    };
    const Case cases[] = {{"mode 2 with an empty list", emptyList, CColCorrectionRequest::NOTHING_TO_SEND},
                          {"mode 1 without a colour", noColour, CColCorrectionRequest::NOTHING_TO_SEND},
                          {"257 list rectangles", tooMany, CColCorrectionRequest::TOO_MANY_RECTANGLES},
                          {"mode 5", otherMode, CColCorrectionRequest::UNKNOWN_MODE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColCorrectionRequest r;
        EXPECT_EQ(r.Build(page.ConvertToDIB(), c.params), c.status);
        FakeLibrary::Reset(0);
        // The result begins as a one-pixel page of grey 7, which no correction of the 3 x 2 page
        // could give. Finding the same width and grey afterwards shows that a request refused
        // before the call leaves the caller's bitmap alone.
        LBitmapBase result = Page(1, 1, 8, 7);
        EXPECT_FALSE(CColCorrection(&FakeLibrary::Entry).CorrectBitmap(page, result, &c.params, 0));
        EXPECT_EQ(FakeLibrary::calls, 0);
        EXPECT_EQ(result.GetWidth(), 1);
        EXPECT_EQ(qRed(result.ToImage().pixel(0, 0)), 7);
    }
    // 256 rectangles are still sent.
    tooMany.rects.resize(256);
    // Region A is still set beside the 256 rectangles, so the limit applies to the list and not to
    // the sum of both.
    CColCorrectionRequest r;
    EXPECT_EQ(r.Build(page.ConvertToDIB(), tooMany), CColCorrectionRequest::READY);
}

TEST(ColCorrection, ADibWhoseHeaderNeedsMoreThanTheBlockIsRefused)
{
    // Three 8-bit pixels make a 4-byte row, so the block is 40 + 1024 + 8 = 1072 bytes. The cuts
    // below are measured against this: 39 bytes miss the header by one, 1040 end within the colour
    // table, and 1068 lack one row.
    const CMemBlock dib = Page(3, 2, 8).ConvertToDIB();
    const QByteArray whole = dib.Bytes();
    // Overwrites one header field in a copy and leaves the block's length as it was, so header and
    // data disagree. Offsets are those of BITMAPINFOHEADER: 4 width, 8 height, 16 compression.
    auto withWord = [&](int offset, std::uint32_t value) {
        QByteArray b = whole;
        std::memcpy(b.data() + offset, &value, 4);
        return CMemBlock(b);
    };
    struct Case {
        const char* name;
        CMemBlock block;
    };
    // A height of 0x10000000 at 4 bytes a row asks for 1 GB from a 1072-byte block, and a width of
    // 0x7FFFFFFF overflows 32 bits once multiplied by the 8 bits of a pixel. The height 0xFFFFFFFE
    // is -2 when read as signed, which marks rows stored from the top.
    const Case cases[] = {
        {"no block", CMemBlock()},
        {"a header cut short", CMemBlock(whole.left(39))},
        {"the last row missing", CMemBlock(whole.left(whole.size() - 4))},
        {"the colour table cut", CMemBlock(whole.left(40 + 1000))},
        {"a height far past the pixels", withWord(8, 0x10000000)},
        {"a width whose rows cannot be addressed", withWord(4, 0x7FFFFFFF)},
        {"a top-down height", withWord(8, 0xFFFFFFFE)},
        {"compressed pixels", withWord(16, 1)},
    };
    for (const Case& c : cases) {
        CColCorrectionRequest r;
        EXPECT_EQ(r.Build(c.block, RegionParams(CRect(0, 0, 1, 1))), CColCorrectionRequest::BAD_DIB) << c.name;
    }
    CColCorrectionRequest r;
    // The unaltered block is accepted, so the refusals above come from the edits and not from the
    // page or the rectangle.
    EXPECT_EQ(r.Build(dib, RegionParams(CRect(0, 0, 1, 1))), CColCorrectionRequest::READY);
    // A used-colours count below the full table moves the pixels up.
    CColCorrectionRequest fewer;
    QByteArray shortTable = whole.left(40 + 16 * 4) + whole.mid(40 + 1024);
    const std::uint32_t sixteen = 16;
    // Byte 32 of the header is the count of colours used. With 16 entries kept and the rest cut
    // out, the pixels begin at 40 + 64 = 104 and not at 1064; ignoring the field would place them
    // beyond the end of this block.
    std::memcpy(shortTable.data() + 32, &sixteen, 4);
    EXPECT_EQ(fewer.Build(CMemBlock(shortTable), RegionParams(CRect(0, 0, 1, 1))), CColCorrectionRequest::READY);
    EXPECT_EQ(fewer.PixelOffset(), 40u + 64u);
}

TEST(ColCorrection, TheResultKeepsTheSourcesHeaderAndColourTableAroundTheLibrarysPixels)
{
    // An 8-bit page whose colour table is not grey: the result must use the same table.
    QImage indexed(4, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    indexed.fill(1);
    LBitmapBase page;
    ASSERT_EQ(page.SetImage(indexed, 150, 75), IMG_SUCCESS);
    const ColCorrectionParams params = RegionParams(CRect(0, 0, 2, 2));
    // Answer 0 is success and 4 is a refusal. The return value must follow the answer, while the
    // checks on the rebuilt bitmap hold for both.
    for (int answer : {0, 4}) {
        SCOPED_TRACE(answer);
        FakeLibrary::Reset(answer);
        LBitmapBase result;
        EXPECT_EQ(CColCorrection(&FakeLibrary::Entry).CorrectBitmap(page, result, &params, 42), answer == 0);
        EXPECT_EQ(FakeLibrary::calls, 1);
        EXPECT_EQ(FakeLibrary::mode, 0);
        EXPECT_EQ(FakeLibrary::argument, 42);
        // Rebuilt whatever the answer: index 1 inverted is 254, which the table pads black.
        ASSERT_TRUE(result.IsAllocated());
        EXPECT_EQ(result.GetBitsPerPixel(), 8);
        EXPECT_EQ(result.GetPalette().value(1), qRgb(200, 100, 50));
        EXPECT_EQ(result.Image().pixelIndex(3, 2), 254);
        EXPECT_EQ(result.GetXResolution(), 150);
        EXPECT_EQ(result.GetYResolution(), 75);
    }
    // Without the library nothing is sent.
    LBitmapBase untouched;
    // A null entry point must return before a result is built, so the bitmap stays unallocated and
    // a caller can tell this from a library that was called and refused.
    EXPECT_FALSE(CColCorrection(nullptr).CorrectBitmap(page, untouched, &params, 0));
    EXPECT_FALSE(untouched.IsAllocated());
}

// ---------------------------------------------------------------------------------------
// The real library

int ToByte(double linear)
{
    // The sRGB curve, linear near black and a power above it. Reflectance 0.2 becomes about 0.4845
    // and so byte 124, and the cast 0.85, 0.75, 0.40 becomes the paper colour 237, 225, 170.
    const double e = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(std::clamp(e, 0.0, 1.0) * 255));
}

// A page scanned under a yellow cast: paper, a grey patch and black text, each the cast times
// its reflectance in linear light.
struct YellowishPage {
    static constexpr double cast[3] = {0.85, 0.75, 0.40}; // red, green, blue
    static constexpr double patchReflectance = 0.2;
    // At scale 1 on the 120 x 80 page; a larger page scales them.
    QRect patch{60, 10, 30, 30};
    QRect text{20, 50, 60, 8};
    LBitmapBase bitmap;

    explicit YellowishPage(bool alpha = false, QSize size = QSize(120, 80), int scale = 1)
    {
        // Position and size both grow by the scale, so at 7 the patch covers 210 x 210 pixels from
        // (420, 70). This must happen before the pixel loop, which asks these rectangles what to
        // paint, and tests later use them to find the patch and the text.
        patch = QRect(patch.topLeft() * scale, patch.size() * scale);
        text = QRect(text.topLeft() * scale, text.size() * scale);
        // The two formats give a 32-bit and a 24-bit bitmap, so one page design covers both pixel
        // sizes that the library corrects here.
        QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // The reflectance is multiplied in before the conversion to sRGB. Cast and
                // reflectance are then plain factors, and dividing the paper's cast out of the
                // patch leaves exactly its reflectance.
                const double k = text.contains(x, y) ? 0.0 : patch.contains(x, y) ? patchReflectance : 1.0;
                image.setPixel(x, y, qRgba(ToByte(cast[0] * k), ToByte(cast[1] * k), ToByte(cast[2] * k), 255));
            }
        EXPECT_EQ(bitmap.SetImage(image, 200, 200), IMG_SUCCESS);
    }
};

class TintrelLibrary : public ::testing::Test {
protected:
    static QString Library() { return QStringLiteral(TINTREL_LIBRARY); }
    // The channels of one pixel of a bitmap.
    static QRgb At(const LBitmapBase& b, int x, int y) { return b.ToImage().pixel(x, y); }
    // The distance between the largest and smallest channel, 0 for a pure grey. The uncorrected
    // paper 237, 225, 170 has 67, so a limit of 2 allows for rounding but not for a remaining
    // cast.
    static int Spread(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}); }
    bool Correct(const LBitmapBase& page, LBitmapBase& result, const ColCorrectionParams& params,
                 const QString& path = Library())
    {
        return CorrectWithLibrary(path, page, result, params, 0);
    }
};

TEST_F(TintrelLibrary, RegionAMakesThePaperWhiteAndRegionBNeutral)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "32 bits" : "24 bits");
        const YellowishPage page(alpha);
        // This corner holds nothing but paper: the patch starts at x = 60 and the text at y = 50.
        // A reference that touched either would no longer measure the cast alone.
        const CRect topLeft(0, 0, 15, 12);
        LBitmapBase white;
        ASSERT_TRUE(Correct(page.bitmap, white, RegionParams(topLeft)));
        EXPECT_EQ(white.GetBitsPerPixel(), alpha ? 32 : 24);
        // The second point lies far from the reference, so the whole page must have been corrected
        // and not just the marked rectangle.
        for (QPoint p : {QPoint(2, 2), QPoint(110, 70)}) {
            const QRgb c = At(white, p.x(), p.y());
            EXPECT_GE(std::min({qRed(c), qGreen(c), qBlue(c)}), 253) << p.x() << "," << p.y();
        }
        const QRgb patch = At(white, 70, 20);
        EXPECT_LE(Spread(patch), 2);
        // With the cast removed the patch must show its own reflectance, byte 124, give or take 2.
        EXPECT_NEAR(qGreen(patch), ToByte(YellowishPage::patchReflectance), 2);
        EXPECT_EQ(At(white, 30, 52) & 0xFFFFFF, 0u) << "the text stays black";

        LBitmapBase neutral;
        ASSERT_TRUE(Correct(page.bitmap, neutral, RegionParams(CRect(), topLeft)));
        const double* cast = YellowishPage::cast;
        // Region B removes the colour but keeps the brightness, so the paper should become the
        // grey of its own luminance: 0.1807 + 0.5364 + 0.0289 = 0.746, which is byte 224 and
        // clearly not white.
        const double luminance = 0.2126 * cast[0] + 0.7152 * cast[1] + 0.0722 * cast[2];
        const QRgb paper = At(neutral, 5, 5);
        EXPECT_LE(Spread(paper), 2);
        EXPECT_NEAR(qGreen(paper), ToByte(luminance), 2);
        EXPECT_LE(Spread(At(neutral, 70, 20)), 2);
        EXPECT_EQ(At(neutral, 30, 52) & 0xFFFFFF, 0u);
    }
    // The rectangle is clipped to the image; rows are counted from the top although the
    // pixels run bottom-up: a reference on the bottom rows' text would be refused.
    const YellowishPage page;
    LBitmapBase clipped;
    EXPECT_TRUE(Correct(page.bitmap, clipped, RegionParams(CRect(-50, -50, 10, 10))));
    EXPECT_GE(qBlue(At(clipped, 5, 5)), 253);
}

TEST_F(TintrelLibrary, ReferencesThatAreNotPaperAndOtherModesAreRefusedLeavingThePixels)
{
    const YellowishPage page;
    const QImage before = page.bitmap.ToImage();
    // The colour keeps its default value. The request is sent all the same, as the rebuilt result
    // shows below, so the refusal of mode 1 comes from the library and not from the bridge.
    ColCorrectionParams listMode;
    listMode.mode = 1;
    listMode.rects = {CRect(0, 0, 4, 4)};
    ColCorrectionParams fillMode;
    fillMode.mode = 3;
    fillMode.rects = {CRect(0, 0, 4, 4)};
    // A saturated reference: a page whose top-left corner is printed in strong yellow.
    QImage yellow = before;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            yellow.setPixel(x, y, qRgb(250, 220, 10));
    LBitmapBase yellowPage;
    ASSERT_EQ(yellowPage.SetImage(yellow.convertToFormat(QImage::Format_RGB888), 200, 200), IMG_SUCCESS);
    struct Case {
        const char* name;
        const LBitmapBase* page;
        ColCorrectionParams params;
    };
    // The first rectangle lies wholly in the text, which covers x 20 to 79 and y 50 to 57. The
    // third starts at x = 200 on a page 120 wide, so clipping leaves nothing of it.
    const Case cases[] = {
        {"a reference on the black text", &page.bitmap, RegionParams(CRect(25, 50, 35, 56))},
        {"a reference on strong yellow", &yellowPage, RegionParams(CRect(0, 0, 10, 10))},
        {"a reference wholly outside the page", &page.bitmap, RegionParams(CRect(200, 0, 300, 10))},
        {"mode 1", &page.bitmap, listMode},
        {"mode 3", &page.bitmap, fillMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LBitmapBase result;
        EXPECT_FALSE(Correct(*c.page, result, c.params));
        // The library was called, so the result is rebuilt: from the untouched copy.
        ASSERT_TRUE(result.IsAllocated());
        EXPECT_EQ(result.ToImage(), c.page->ToImage());
    }
    // 8 bits or fewer: no colour pixels to correct.
    for (int bpp : {1, 8}) {
        const LBitmapBase grey = Page(20, 10, bpp, 255);
        LBitmapBase result;
        EXPECT_FALSE(Correct(grey, result, RegionParams(CRect(0, 0, 5, 5)))) << bpp;
        EXPECT_EQ(result.ToImage(), grey.ToImage());
    }
}

TEST_F(TintrelLibrary, BuffersSmallerThanTheRequestSaysAreNotTouched)
{
    // The library is opened directly here because the bridge would build a correct request itself,
    // and these cases need to alter it between building and calling.
    void* handle = dlopen(TINTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, kEntryName));
    ASSERT_NE(entry, nullptr);
    const YellowishPage page;
    const CMemBlock dib = page.bitmap.ConvertToDIB();
    // Each case edits the request or its table after the bridge built it.
    struct Case {
        const char* name;
        std::function<void(std::uint8_t* request, TokenTable& table)> edit;
        int answer;
    };
    // The page's stride is 360, or 0x168, so setting its low byte to 4 gives 0x104 = 260, less
    // than the 360 bytes of a row. Byte 28 is the low byte of the result token, and byte 40 that
    // of the region count, raised to 2 while the buffer still holds one entry.
    const Case cases[] = {
        {"as built", [](std::uint8_t*, TokenTable&) {}, OK},
        {"a result buffer one byte short", [](std::uint8_t*, TokenTable& t) { t.buffers[RESULT_PIXELS - 1].size -= 1; }, BAD_REQUEST},
        {"a source buffer one byte short", [](std::uint8_t*, TokenTable& t) { t.buffers[SOURCE_PIXELS - 1].size -= 1; }, BAD_REQUEST},
        {"no table after the request", [](std::uint8_t*, TokenTable& t) { t.magic = 0; }, BAD_REQUEST},
        {"a token past the table", [](std::uint8_t* r, TokenTable&) { r[28] = 9; }, BAD_REQUEST},
        {"more regions than their buffer holds", [](std::uint8_t* r, TokenTable&) { r[40] = 2; }, NO_REFERENCE},
        {"a stride shorter than a row", [](std::uint8_t* r, TokenTable&) { r[12] = 4; }, BAD_REQUEST},
        {"a 16-bit source", [](std::uint8_t*, TokenTable& t) { t.bitsPerPixel = 16; }, NO_COLOUR_PIXELS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColCorrectionRequest request;
        ASSERT_EQ(request.Build(dib, RegionParams(CRect(0, 0, 10, 10))), CColCorrectionRequest::READY);
        // The table is edited in a copy and then written back behind the request, since the
        // library reads it from that block and not from the request object.
        TokenTable table = request.Table();
        c.edit(request.Data(), table);
        std::memcpy(request.Data() + kRequestSizeWithRegions, &table, sizeof table);
        // Taken after the edit and before the call. The pixels must change exactly when the answer
        // is OK, so a refusal that had already written part of the result would fail here too.
        const std::vector<std::uint8_t> before = request.ResultPixels();
        EXPECT_EQ(entry(0, request.Data(), 0), c.answer);
        EXPECT_EQ(request.ResultPixels() != before, c.answer == OK);
    }
    dlclose(handle);
}

TEST_F(TintrelLibrary, OnlyAnExistingLibraryByItsFullPathIsLoaded)
{
    const YellowishPage page;
    const ColCorrectionParams params = RegionParams(CRect(0, 0, 10, 10));
    const QString notALibrary = testenv::WriteFile(QStringLiteral("libtintrel.so"), "not a library");
    // The second path is a real file with the right name and the wrong content. The bare name and
    // the relative one are refused because the system loader would otherwise resolve them through
    // its search path or the current folder.
    for (const QString& path : {testenv::Root() + QStringLiteral("/missing/libtintrel.so"), notALibrary,
                                QStringLiteral("libtintrel.so"), QStringLiteral("./libtintrel.so")}) {
        LBitmapBase result;
        EXPECT_FALSE(Correct(page.bitmap, result, params, path)) << path.toStdString();
        EXPECT_FALSE(result.IsAllocated());
    }
    // The program looks in its own folder.
    EXPECT_EQ(TintrelLibraryPath(), testenv::ProgramDir() + QStringLiteral("/libtintrel.so"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The program: the reference tool on an opened page, the transformation command and its
// message when the correction cannot be made.

class ColourCorrectionInTheProgram : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The options are stored before the program starts, so that neither the start box nor a
        // template opens beside the page under test.
        StoreOptions([](OptionsBlock& o) {
            o.Set(OptionsBlock::ShowStartBox, 0);
            o.Set(OptionsBlock::OpenTemplateAtStart, 0);
        });
    }
    // The build's library where an installed program has it: in its own folder.
    static void InstallLibrary()
    {
        // QFile::copy does not overwrite, so a second call with the library already in place would
        // fail this assertion.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TINTREL_LIBRARY), testenv::ProgramDir() + QStringLiteral("/libtintrel.so")));
    }
    // Opens the picture as a document and shows its window.
    void Open(const QImage& picture)
    {
        const QString path = testenv::Root() + QStringLiteral("/scan.png");
        QImage scan = picture;
        scan.setDotsPerMeterX(3937); // 100 dpi
        scan.setDotsPerMeterY(3937);
        ASSERT_TRUE(scan.save(path));
        Start({path});
        Frame().resize(1000, 750);
        Frame().show();
        ProcessEvents();
        ASSERT_NE(View(), nullptr);
    }
    CKestraneView* View() { return Frame().ActiveChildFrame() ? Frame().ActiveChildFrame()->View() : nullptr; }
    QImage PagePixels()
    {
        // Converting to one format lets pages be compared as whole images even if their stored
        // depth or alpha differs.
        return Frame().ActiveChildFrame()->Document()->GetPageInfo(0)->Image().ToImage().convertToFormat(QImage::Format_RGB32);
    }
    // Marks the reference with tool 19 (region A) or 20 (region B) in the page's lower part
    // (plain paper) and runs the transformation command.
    void CorrectFromLowerPart(unsigned toolCommand)
    {
        Frame().Router().Execute(toolCommand);
        // The update after the tool's command has run before the user starts drawing.
        QTest::qWait(120);
        QWidget* viewport = View()->viewport();
        const QPoint from(20, 110), to(100, 145);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(viewport, from + (to - from) * k / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // The frame just drawn enables the command on its own, as the toolbar button shows.
        QAction* transform = Frame().Router().Find(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION);
        // The command is enabled by a later update and not by the mouse release itself, so this
        // polls for up to 40 x 25 ms, one second. Triggering before that would do nothing, since a
        // disabled QAction ignores trigger.
        for (int wait = 0; wait < 40 && !transform->isEnabled(); ++wait)
            QTest::qWait(25);
        ASSERT_TRUE(transform->isEnabled());
        transform->trigger();
        ProcessEvents();
    }
    static QList<unsigned> Boxes()
    {
        QList<unsigned> ids;
        // Collects the ids and then empties the record, so a call reports just the boxes shown
        // since the one before it.
        for (const MessageBoxRequest& box : testenv::Ui().Boxes())
            ids << box.helpId;
        testenv::Ui().Clear();
        return ids;
    }
    static void Keep(const QImage& picture, const char* name)
    {
        QDir().mkpath(QStringLiteral(VESKTAL_ARTEFACT_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(VESKTAL_ARTEFACT_DIR "/") + QLatin1String(name)));
    }
};

TEST_F(ColourCorrectionInTheProgram, TheReferenceToolMakesTheYellowishPaperWhiteAndUndoBringsItBack)
{
    InstallLibrary();
    // A letter page at 100 dpi, as the view shows it whole.
    const YellowishPage page(false, QSize(850, 1100), 7);
    Open(page.bitmap.ToImage());
    const QImage before = PagePixels();
    const QImage shownBefore = View()->grab().toImage();
    Keep(Frame().grab().toImage(), "colour-correction-before.png");

    CorrectFromLowerPart(33050);
    EXPECT_TRUE(Boxes().isEmpty());
    const QImage after = PagePixels();
    EXPECT_GE(qBlue(after.pixel(5, 5)), 253) << "the paper is white";
    EXPECT_EQ(after.pixel(page.text.center()) & 0xFFFFFF, 0u) << "the text is black";
    const QRgb patch = after.pixel(page.patch.center());
    EXPECT_LE(std::max({qRed(patch), qGreen(patch), qBlue(patch)}) - std::min({qRed(patch), qGreen(patch), qBlue(patch)}), 2);
    const QImage shownAfter = View()->grab().toImage();
    Keep(Frame().grab().toImage(), "colour-correction-after.png");
    // Checks the window as well as the stored page: the paper's blue is about 170 before and near
    // 255 after, so a view that was not repainted would fail.
    EXPECT_LT(qBlue(shownBefore.pixel(30, 30)), 200);
    EXPECT_GE(qBlue(shownAfter.pixel(30, 30)), 250) << "the window shows the corrected page";

    // Undo must bring back every pixel. It also gives the region B run the yellowish paper to
    // start from; on paper already white the two tools could not be told apart.
    Frame().Router().Execute(ID_IMAGE_UNDO);
    EXPECT_EQ(PagePixels(), before);

    CorrectFromLowerPart(33051);
    const QRgb neutral = PagePixels().pixel(5, 5);
    EXPECT_LE(std::max({qRed(neutral), qGreen(neutral), qBlue(neutral)}) - std::min({qRed(neutral), qGreen(neutral), qBlue(neutral)}), 2);
    EXPECT_LT(qGreen(neutral), 250) << "region B keeps the paper's brightness";
}

TEST_F(ColourCorrectionInTheProgram, AMissingLibraryOrAnEightBitPageIsReportedAndLeavesThePage)
{
    struct Case {
        const char* name;
        bool library;
        QImage picture;
    };
    QImage grey(120, 80, QImage::Format_Grayscale8);
    grey.fill(220);
    // The case without the library comes first, because nothing in the loop takes an installed
    // copy away again.
    const Case cases[] = {{"no library beside the program", false, YellowishPage().bitmap.ToImage()},
                          {"an 8-bit page", true, grey}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.library)
            InstallLibrary();
        Open(c.picture);
        const QImage before = PagePixels();
        CorrectFromLowerPart(33050);
        EXPECT_EQ(Boxes(), QList<unsigned>{IDS_IMAGE_OPERATION_FAILED});
        EXPECT_EQ(PagePixels(), before);
        // A failed correction must not leave an undo step, or the next undo would act on a change
        // that never happened.
        EXPECT_FALSE(Frame().ActiveChildFrame()->Document()->GetPageInfo(0)->m_UndoBitmap.IsAllocated());
        // The program is ended in each pass so that the next picture is opened by a fresh start.
        Stop();
    }
}
