/*
 * Checks a binding that turns C++ calls into dispatch calls, with a recording component standing
 * where the PDF writer would be. A table pairs an operation with the dispatch id, kind and
 * arguments it must send and the result it must hand back, and one loop plays that table through a
 * driver attached to the recorder. Other tests script single answers and failures to see how
 * results are converted and errors passed on. The factory tests go through registration by name
 * instead and follow ownership by reference counts; registration is made by free functions, not
 * per driver, so it has to be undone or replaced between uses. The last test converts variants
 * without a driver.
 */
#include "pdfwriter/PDFDocumentDriver.h"
#include "support/RecordingPdfComponent.h"

#include "platform/LanguageResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <new>
#include <optional>

namespace {
constexpr auto Get = DispatchKind::PropertyGet;
constexpr auto Put = DispatchKind::PropertyPut;
constexpr auto Method = DispatchKind::Method;

COleVariant I4(std::int32_t v) { return COleVariant::I4(v); }
COleVariant R8(double v) { return COleVariant::R8(v); }
COleVariant Bool(bool v) { return COleVariant::Bool(v); }
// Reads up to the terminating null, so a literal with a null inside would be cut there.
COleVariant Bstr(const char16_t* v) { return COleVariant::Bstr(QString::fromUtf16(v)); }

// One row of the table: a call on the driver and the single dispatch call it must become. Argument
// types are spelled out, so the whole number 12 passed to DrawImage is expected as R8(12), while
// the 12 of SetFieldFontSize is I4(12).
struct Operation {
    const char* name;
    // Calls the operation; answers its result for those that have one.
    std::function<std::optional<std::int32_t>(CPDFDocumentDriver&)> call;
    // Not unique by itself: 57 and 63 appear both as a put and as a get, so an answer has to be
    // matched by id and kind together.
    DISPID dispid;
    DispatchKind kind;
    QList<COleVariant> args;
    std::optional<std::int32_t> result; // scripted, and expected back
};

// Lets an operation without a result fit the signature of Operation::call; the nullopt it returns
// equals the empty result of its row.
template <typename F> auto Void(F f)
{
    // The callable is captured by value because the returned lambda lives on in the table after
    // the argument is gone.
    return [f](CPDFDocumentDriver& d) -> std::optional<std::int32_t> {
        f(d);
        return std::nullopt;
    };
}

// The counterpart for operations with a result. The declared return type wraps the number in an
// optional, so even a 0 counts as an answer and differs from no result.
template <typename F> auto Long(F f)
{
    return [f](CPDFDocumentDriver& d) -> std::optional<std::int32_t> { return f(d); };
}

// The binding's members as the component publishes them: dispatch id, kind, argument types.
const Operation kOperations[] = {
    {"SetFileName", Void([](auto& d) { d.SetFileName("/home/ana/Formulář €.pdf"); }), 8, Put,
     {Bstr(u"/home/ana/Formulář €.pdf")}, {}},
    {"SetInfoTitle", Void([](auto& d) { d.SetInfoTitle("Überschrift"); }), 17, Put, {Bstr(u"Überschrift")}, {}},
    {"SetInfoString2", Void([](auto& d) { d.SetInfoString2("second"); }), 18, Put, {Bstr(u"second")}, {}},
    {"SetInfoString3", Void([](auto& d) { d.SetInfoString3("third"); }), 16, Put, {Bstr(u"third")}, {}},
    {"SetInfoCreator", Void([](auto& d) { d.SetInfoCreator("Quorvane Orlin"); }), 15, Put, {Bstr(u"Quorvane Orlin")}, {}},
    {"SetProperty5", Void([](auto& d) { d.SetProperty5(1); }), 5, Put, {I4(1)}, {}},
    {"SetProperty229", Void([](auto& d) { d.SetProperty229(2); }), 229, Put, {I4(2)}, {}},
    {"SetProperty3", Void([](auto& d) { d.SetProperty3(false); }), 3, Put, {Bool(false)}, {}},
    {"SetProperty11", Void([](auto& d) { d.SetProperty11(true); }), 11, Put, {Bool(true)}, {}},
    {"GetResolution", Long([](auto& d) { return d.GetResolution(); }), 36, Get, {}, 600},
    {"BeginDoc", Void([](auto& d) { d.BeginDoc(); }), 46, Method, {}, {}},
    {"SetProperty58", Void([](auto& d) { d.SetProperty58(0); }), 58, Put, {I4(0)}, {}},
    {"SetPageWidth", Void([](auto& d) { d.SetPageWidth(5100); }), 63, Put, {I4(5100)}, {}},
    {"SetPageHeight", Void([](auto& d) { d.SetPageHeight(6600); }), 57, Put, {I4(6600)}, {}},
    {"GetCanvasDC", Long([](auto& d) { return d.GetCanvasDC(); }), 4, Get, {}, 0x7F001234},
    {"NewPage", Void([](auto& d) { d.NewPage(); }), 55, Method, {}, {}},
    {"EndDoc", Void([](auto& d) { d.EndDoc(); }), 53, Method, {}, {}},
    {"GetPageHeight", Long([](auto& d) { return d.GetPageHeight(); }), 57, Get, {}, 6601},
    {"GetPageWidth", Long([](auto& d) { return d.GetPageWidth(); }), 63, Get, {}, 5101},
    {"Method52", Long([](auto& d) { return d.Method52(); }), 52, Method, {}, -7},
    {"SetProperty13", Void([](auto& d) { d.SetProperty13(true); }), 13, Put, {Bool(true)}, {}},
    {"LoadImageFile", Long([](auto& d) { return d.LoadImageFile("/tmp/vq/bgnd_img.bmp", 0); }), 45, Method,
     {Bstr(u"/tmp/vq/bgnd_img.bmp"), I4(0)}, 3},
    {"DrawImage", Void([](auto& d) { d.DrawImage(3, 12, 24.5, 5100, 6600.25, 0); }), 124, Method,
     {I4(3), R8(12), R8(24.5), R8(5100), R8(6600.25), R8(0)}, {}},
    {"SetProperty62", Void([](auto& d) { d.SetProperty62(-7); }), 62, Put, {I4(-7)}, {}},
    {"AddTextField", Long([](auto& d) { return d.AddTextField("Straße", 10, 20, -300, 60); }), 222, Method,
     {Bstr(u"Straße"), I4(10), I4(20), I4(-300), I4(60)}, 1},
    {"SetFieldFontCharset", Void([](auto& d) { d.SetFieldFontCharset(238); }), 183, Put, {I4(238)}, {}},
    {"SetFieldFontSize", Void([](auto& d) { d.SetFieldFontSize(12); }), 188, Put, {I4(12)}, {}},
    {"SetFieldFontName", Void([](auto& d) { d.SetFieldFontName("Arial"); }), 182, Put, {Bstr(u"Arial")}, {}},
    {"SetFieldFontItalic", Void([](auto& d) { d.SetFieldFontItalic(true); }), 185, Put, {Bool(true)}, {}},
    {"SetFieldFontUnderline", Void([](auto& d) { d.SetFieldFontUnderline(false); }), 186, Put, {Bool(false)}, {}},
    {"SetFieldFontStrikeOut", Void([](auto& d) { d.SetFieldFontStrikeOut(true); }), 187, Put, {Bool(true)}, {}},
    {"SetFieldFontColor", Void([](auto& d) { d.SetFieldFontColor(0x0000FF); }), 189, Put, {I4(0x0000FF)}, {}},
    {"SetProperty208", Void([](auto& d) { d.SetProperty208(false); }), 208, Put, {Bool(false)}, {}},
    {"SetProperty178", Void([](auto& d) { d.SetProperty178(0xFFFFFF); }), 178, Put, {I4(0xFFFFFF)}, {}},
    {"SetFieldValue", Void([](auto& d) { d.SetFieldValue("ab\r\ncd ß"); }), 207, Put, {Bstr(u"ab\r\ncd ß")}, {}},
};

class PDFDocumentDriverTest : public ::testing::Test {
protected:
    // A fresh fixture is built for each test, so a test begins with an attached driver and a
    // recorder of its own.
    void SetUp() override { driver.AttachDispatch(component); }

    // The test keeps its own pointer to read the recorded calls. Being declared before the driver,
    // it is destroyed after it.
    std::shared_ptr<RecordingPdfComponent> component = std::make_shared<RecordingPdfComponent>();
    CPDFDocumentDriver driver;
};
}

TEST_F(PDFDocumentDriverTest, EveryOperationIsOneCallWithItsDispatchIdKindAndTypedArguments)
{
    // Guards the table against a lost row; an operation added to the table needs this count raised
    // as well.
    ASSERT_EQ(std::size(kOperations), 35u);
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // The recorder is shared by the whole loop, so without this the size check below would
        // count the calls of earlier rows.
        component->ClearCalls();
        // Members without a result get an answer of the wrong type, which must be dropped.
        component->Answer(op.dispid, op.kind, Bstr(u"dropped"));
        // A row with a result now has two answers set up, and the queued one must win. For
        // GetResolution that is I4(600); if the text were served instead, its conversion to a
        // number would fail.
        if (op.result)
            component->QueueAnswer(op.dispid, op.kind, I4(*op.result));
        const std::optional<std::int32_t> got = op.call(driver);
        // Stops the test when nothing was recorded, since front() on an empty list is undefined.
        ASSERT_EQ(component->Calls().size(), 1);
        EXPECT_EQ(component->Calls().front(), (DispatchCall{op.dispid, op.kind, op.args}));
        // Two empty optionals are equal and an empty one differs from any number, so this covers
        // rows with and without a result.
        EXPECT_EQ(got, op.result);
    }
}

TEST_F(PDFDocumentDriverTest, FlagsTravelAsAutomationBooleans)
{
    driver.SetProperty13(true);
    driver.SetProperty13(false);
    ASSERT_EQ(component->Calls().size(), 2);
    // Automation writes true as -1, with all 16 bits set, and not as the 1 of C++. A component
    // that compares with that value would take 1 for something else.
    EXPECT_EQ(component->Calls()[0].args.front().boolVal(), -1);
    EXPECT_EQ(component->Calls()[1].args.front().boolVal(), 0);
}

TEST_F(PDFDocumentDriverTest, DamagedTextReachesTheComponentWithReplacementCharacters)
{
    // The length is given, so exactly three bytes are passed. 0xFF never occurs in UTF-8, and 0xC3
    // opens a two-byte sequence that ends here without its second byte.
    driver.SetFieldValue(QByteArray("a\xFF\xC3", 3));
    ASSERT_EQ(component->Calls().size(), 1);
    const QString sent = component->Calls().front().args.front().bstrVal();
    EXPECT_TRUE(sent.startsWith(QLatin1Char('a')));
    // Only a lower bound: how many replacement characters two bad bytes give is left to the
    // decoder.
    EXPECT_GE(sent.count(QChar(QChar::ReplacementCharacter)), 1);
}

TEST_F(PDFDocumentDriverTest, ResultsAreConvertedToLongOrTheCallFails)
{
    // A failure of S_OK means that expected counts; with any other code the call must throw and
    // the 0 in expected is not looked at.
    struct Case {
        COleVariant answer;
        std::int32_t expected;
        HRESULT failure;
    };
    // Halves go to the even neighbour: 299.5 and 300.5 both give 300, and -2.5 gives -2. The range
    // is judged after rounding, so 2147483647.0 still fits while 2147483647.5 would become
    // 2147483648 and overflows. NaN and infinity count as overflow too. An empty variant is 0,
    // true is -1, and text is refused even when it consists of digits.
    const Case cases[] = {
        {I4(300), 300, S_OK},
        {COleVariant(), 0, S_OK},
        {Bool(true), -1, S_OK},
        {R8(299.5), 300, S_OK},
        {R8(300.5), 300, S_OK},
        {R8(-2.5), -2, S_OK},
        {R8(2147483647.0), std::numeric_limits<std::int32_t>::max(), S_OK},
        {R8(-2147483648.0), std::numeric_limits<std::int32_t>::min(), S_OK},
        {R8(2147483647.5), 0, DISP_E_OVERFLOW},
        {R8(-3e9), 0, DISP_E_OVERFLOW},
        {R8(std::numeric_limits<double>::quiet_NaN()), 0, DISP_E_OVERFLOW},
        {R8(std::numeric_limits<double>::infinity()), 0, DISP_E_OVERFLOW},
        {Bstr(u"300"), 0, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answer));
        // 36 with Get is the call behind GetResolution, which serves here as the sample for the
        // conversion.
        component->QueueAnswer(36, Get, c.answer);
        if (c.failure == S_OK) {
            EXPECT_EQ(driver.GetResolution(), c.expected);
        } else {
            try {
                driver.GetResolution();
                // Without this a call that wrongly succeeds would pass unnoticed, as the check of
                // the code sits in the handler alone.
                ADD_FAILURE() << "no exception";
            } catch (const COleDispatchException& e) {
                EXPECT_EQ(e.scode(), c.failure);
            }
        }
    }
    // A refused conversion has still cost one call, and none was repeated: 13 cases, 13 calls.
    EXPECT_EQ(component->Calls().size(), static_cast<qsizetype>(std::size(cases)));
}

TEST_F(PDFDocumentDriverTest, AComponentFailurePassesThroughAndTheBindingStays)
{
    // The unsigned constant lies above the largest signed 32-bit value, hence the cast to the
    // signed HRESULT.
    constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005u);
    component->QueueFailure(222, Method, kAccessDenied);
    try {
        driver.AddTextField("field", 1, 2, 3, 4);
        ADD_FAILURE() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.scode(), kAccessDenied);
    }
    // The failure was queued for one call. The same driver must now succeed without being attached
    // again.
    component->QueueAnswer(222, Method, I4(9));
    EXPECT_EQ(driver.AddTextField("field", 1, 2, 3, 4), 9);
    // The failed attempt is recorded as well, so both calls show.
    EXPECT_EQ(component->Calls().size(), 2);
}

TEST(PDFDocumentDriverFactory, NotRegisteredAnswersFalseAndBindsNothing)
{
    // Another component's registration must not be taken for the PDF writer.
    RegisterDispatchFactory(u"Tessary.tsSomethingElse", [] { return std::make_shared<RecordingPdfComponent>(); });
    CPDFDocumentDriver driver;
    // Starts as success, so the code found afterwards must have been written by CreateDispatch.
    HRESULT error = S_OK;
    EXPECT_FALSE(driver.CreateDispatch(&error));
    EXPECT_EQ(error, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(driver.Dispatch(), nullptr);
    // The caller shows this text next.
    EXPECT_FALSE(LoadResString(IDS_PDF_COMPONENT_MISSING).isEmpty());
    // Calls on the empty driver fail instead of answering made-up values.
    try {
        driver.GetResolution();
        ADD_FAILURE() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.scode(), E_UNEXPECTED);
    }
}

TEST(PDFDocumentDriverFactory, RegisteredComponentIsBoundAndReleasedWithTheDriver)
{
    auto component = std::make_shared<RecordingPdfComponent>();
    int created = 0;
    // Captures by reference, so the registered factory holds no share of the component. A capture
    // by value would add one to the use counts checked below.
    RegisterDispatchFactory(u"Tessary.tsPDFDocument", [&] {
        ++created;
        return component;
    });
    {
        CPDFDocumentDriver driver;
        HRESULT error = E_FAIL;
        ASSERT_TRUE(driver.CreateDispatch(&error));
        EXPECT_EQ(error, S_OK);
        EXPECT_EQ(driver.Dispatch(), component.get());
        driver.BeginDoc();
        // One share is the test's own and the other the driver's.
        EXPECT_EQ(component.use_count(), 2);
    }
    EXPECT_EQ(created, 1);
    // The driver went out of scope and gave its share back; only the test's is left.
    EXPECT_EQ(component.use_count(), 1);
    ASSERT_EQ(component->Calls().size(), 1);
    EXPECT_EQ(component->Calls().front(), (DispatchCall{46, Method, {}}));

    // The factory refers to locals of this test, so it must be gone before they are.
    UnregisterDispatchFactory(u"Tessary.tsPDFDocument");
    CPDFDocumentDriver driver;
    // The error pointer may be left out when the caller needs only the answer.
    EXPECT_FALSE(driver.CreateDispatch());
}

TEST(PDFDocumentDriverFactory, AFailingFactoryAnswersFalse)
{
    constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);
    struct Case {
        const char* name;
        DispatchFactory factory;
        HRESULT error;
    };
    // The return types are written out because a lambda that only throws would be deduced as
    // returning void. A dispatch exception keeps its own code; a null instance and other
    // exceptions become E_FAIL, so bad_alloc is not reported as kOutOfMemory.
    const Case cases[] = {
        {"no instance", [] { return std::shared_ptr<IDispatch>(); }, E_FAIL},
        {"component error", []() -> std::shared_ptr<IDispatch> { throw COleDispatchException(kOutOfMemory, {}); },
         kOutOfMemory},
        {"other exception", []() -> std::shared_ptr<IDispatch> { throw std::bad_alloc(); }, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering under the same name replaces the factory of the previous round, which the
        // differing codes of the cases depend on.
        RegisterDispatchFactory(kPDFDocumentProgID, c.factory);
        CPDFDocumentDriver driver;
        HRESULT error = S_OK;
        EXPECT_FALSE(driver.CreateDispatch(&error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(driver.Dispatch(), nullptr);
    }
}

TEST(PDFDocumentDriverFactory, CreatingAgainReleasesTheInstanceHeldBefore)
{
    auto first = std::make_shared<RecordingPdfComponent>();
    CPDFDocumentDriver driver;
    driver.AttachDispatch(first);
    auto second = std::make_shared<RecordingPdfComponent>();
    RegisterDispatchFactory(kPDFDocumentProgID, [&] { return second; });
    ASSERT_TRUE(driver.CreateDispatch());
    // The driver has let go of the first instance, leaving the test's share alone.
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(driver.Dispatch(), second.get());

    UnregisterDispatchFactory(kPDFDocumentProgID);
    // A failed creation also drops what the driver held: it ends up empty and does not keep the
    // second instance.
    EXPECT_FALSE(driver.CreateDispatch());
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_EQ(driver.Dispatch(), nullptr);
}

TEST(CVariantChangeType, ConvertsLikeTheAutomationRuntimeOrThrows)
{
    // For rows with a failure code, expected is an unused empty variant.
    struct Case {
        COleVariant from;
        VARTYPE to;
        COleVariant expected;
        HRESULT failure;
    };
    // Anything converts to empty. True becomes -1 as a number, and a fraction such as 0.25 is true
    // because it is not zero, without being rounded first. Between text and numbers nothing
    // converts, in either direction, but an empty variant becomes empty text.
    const Case cases[] = {
        {I4(5), VT_EMPTY, COleVariant(), S_OK},
        {Bstr(u"x"), VT_EMPTY, COleVariant(), S_OK},
        {I4(5), VT_R8, R8(5), S_OK},
        {Bool(true), VT_R8, R8(-1), S_OK},
        {COleVariant(), VT_R8, R8(0), S_OK},
        {R8(0.25), VT_BOOL, Bool(true), S_OK},
        {I4(0), VT_BOOL, Bool(false), S_OK},
        {COleVariant(), VT_BOOL, Bool(false), S_OK},
        {COleVariant(), VT_BSTR, Bstr(u""), S_OK},
        {Bstr(u"ä"), VT_BSTR, Bstr(u"ä"), S_OK},
        {I4(5), VT_BSTR, {}, DISP_E_TYPEMISMATCH},
        {Bstr(u"1"), VT_R8, {}, DISP_E_TYPEMISMATCH},
        {Bstr(u"1"), VT_BOOL, {}, DISP_E_TYPEMISMATCH},
        {I4(5), static_cast<VARTYPE>(12), {}, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.from) + " to " + std::to_string(c.to));
        try {
            const COleVariant got = c.from.ChangeType(c.to);
            // Reached only when nothing was thrown, so a row that expects a failure fails here. In
            // turn, an exception in a row that expects success fails in the handler, where its
            // code is compared with S_OK.
            EXPECT_EQ(c.failure, S_OK);
            EXPECT_EQ(got, c.expected);
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.scode(), c.failure);
        }
    }
}
