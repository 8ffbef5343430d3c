// The PDF-writing component on its own, driven through the binding: text fields read back
// with libqpdf, images that cannot pass through, and the canvas handle.
#include "pdfwriter/PDFDocumentDriver.h"
#include "pdfwriter/PdfWriterComponent.h"
#include "support/TestEnv.h"

#include "platform/DcHandles.h"
#include "platform/DeviceContext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <gtest/gtest.h>

namespace {

// Brings a test to the point where a document is open but has no page yet. Tests that read the
// file back have to call StartPage and then EndDoc first.
class PdfWriterComponentTest : public ::testing::Test {
protected:
    PdfWriterComponentTest()
    {
        // Has to come before CreateDispatch, which finds the component by its registration.
        RegisterPdfWriterComponent();
        EXPECT_TRUE(driver.CreateDispatch());
        folder = testenv::Root() + QStringLiteral("/pdf");
        QDir().mkpath(folder);
        path = folder + QStringLiteral("/fields.pdf");
        // The driver takes text as UTF-8 bytes. The name is given before BeginDoc, so the document
        // has its target from the start.
        driver.SetFileName(path.toUtf8());
        driver.BeginDoc();
    }

    // A page of the letter sheet at the canvas resolution; answers its canvas.
    CDC* StartPage()
    {
        // 5100 by 6600 pixels at 600 dpi are 8.5 by 11 inches. The size is set before the canvas
        // is asked for, because GetCanvasDC depends on it: with a width of 0 it throws, as the
        // last test shows.
        driver.SetProperty58(0);
        driver.SetPageWidth(5100);
        driver.SetPageHeight(6600);
        return DcFromHandle(driver.GetCanvasDC());
    }

    // The numbers are the edges of the field in canvas pixels, not a position and a size.
    void AddField(const char* name, int left, int top, int right, int bottom, const char* value, bool multiline)
    {
        // The setters below name no field; they act on the one added last, so this call must come
        // first.
        driver.AddTextField(name, left, top, right, bottom);
        driver.SetFieldFontCharset(0);
        driver.SetFieldFontSize(12);
        driver.SetFieldFontName("Arial");
        driver.SetFieldFontItalic(false);
        driver.SetFieldFontUnderline(false);
        driver.SetFieldFontStrikeOut(false);
        driver.SetFieldFontColor(0x0000FF);
        // Decides whether the field takes several lines, which is read back as flag 4096.
        driver.SetProperty208(multiline);
        driver.SetProperty178(0xFFFFFF);
        driver.SetFieldValue(value);
    }

    CPDFDocumentDriver driver;
    QString folder;
    QString path;
};

TEST_F(PdfWriterComponentTest, TextFieldsAreReadBackWithUniqueNamesValuesAndPlaces)
{
    ASSERT_NE(StartPage(), nullptr);
    AddField("Name", 600, 600, 3000, 800, "Jiří Novák", false);
    // Uses the first field's name again. Names in the form must be unique, so this one is expected
    // as Name_2.
    AddField("Name", 600, 1200, 3000, 2400, "second line", true);
    driver.NewPage();
    // The page after NewPage gets its size and canvas in the same way as the first.
    ASSERT_NE(StartPage(), nullptr);
    AddField("Notes", 0, 0, 600, 300, "", false);
    driver.EndDoc();

    QPDF pdf;
    // The library opens the file by a byte path, so the name is put into the encoding of the file
    // system.
    pdf.processFile(QFile::encodeName(path).constData());
    QPDFAcroFormDocumentHelper form(pdf);
    ASSERT_TRUE(form.hasAcroForm());
    auto fields = form.getFormFields();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].getFullyQualifiedName(), "Name");
    EXPECT_EQ(fields[1].getFullyQualifiedName(), "Name_2");
    EXPECT_EQ(fields[2].getFullyQualifiedName(), "Notes");
    EXPECT_EQ(fields[0].getValueAsString(), "Jiří Novák");
    EXPECT_EQ(fields[0].getFieldType(), "/Tx");
    // 4096 is bit 13 of the field flags, which PDF defines as multiline for text fields.
    EXPECT_EQ(fields[0].getFlags() & 4096, 0);
    EXPECT_EQ(fields[1].getFlags() & 4096, 4096);
    // 600 canvas pixels at 600 dpi are 72 points; the top is counted from the sheet's top.
    const auto rect = fields[0].getObjectHandle().getKey("/Rect").getArrayAsRectangle();
    // PDF counts upwards from the bottom of the sheet, and the 6600 pixels of height are 792
    // points. The right edge of 3000 pixels is 360 points. The top of 600 is 72 points down, so
    // the upper edge lies at 720; the bottom of 800 is 96 down, so the lower edge lies at 696.
    EXPECT_DOUBLE_EQ(rect.llx, 72);
    EXPECT_DOUBLE_EQ(rect.urx, 360);
    EXPECT_DOUBLE_EQ(rect.ury, 792 - 72);
    EXPECT_DOUBLE_EQ(rect.lly, 792 - 96);
    // The normal appearance is stored in the file, so a viewer can show the value without laying
    // it out itself.
    EXPECT_TRUE(fields[0].getObjectHandle().getKey("/AP").getKey("/N").isStream());
    // Each field sits on its own page.
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(form.getWidgetAnnotationsForPage(pages[0]).size(), 2u);
    EXPECT_EQ(form.getWidgetAnnotationsForPage(pages[1]).size(), 1u);
}

// A PNG with alpha and a JPEG cannot pass through: they are decoded and compressed again.
TEST_F(PdfWriterComponentTest, ImagesThatCannotPassThroughAreDecoded)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    // One fully transparent pixel in the far corner gives the alpha channel real content and
    // leaves the first pixel, checked below, opaque.
    image.setPixel(63, 47, qRgba(0, 0, 0, 0));
    const QString alpha = folder + QStringLiteral("/a.png");
    const QString jpeg = folder + QStringLiteral("/b.jpg");
    ASSERT_TRUE(image.save(alpha, "png"));
    // JPEG has no alpha, so it is dropped first; quality 100 keeps the colours close to the
    // original.
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB32).save(jpeg, "jpg", 100));

    ASSERT_NE(StartPage(), nullptr);
    const std::int32_t first = driver.LoadImageFile(alpha.toUtf8(), 0);
    driver.DrawImage(first, 0, 0, 640, 480, 0);
    const std::int32_t second = driver.LoadImageFile(jpeg.toUtf8(), 0);
    driver.DrawImage(second, 640, 0, 640, 480, 0);
    // The spooled copies are the component's: the caller's files may go at once.
    QFile::remove(alpha);
    QFile::remove(jpeg);
    // Runs after both source files are gone, so it can succeed only from the component's own
    // copies.
    driver.EndDoc();

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    auto images = pages[0].getImages();
    ASSERT_EQ(images.size(), 2u);
    // The images are keyed by resource name, which need not follow the order of loading, so both
    // are held to the same checks.
    for (auto& [name, stream] : images) {
        SCOPED_TRACE(name);
        EXPECT_EQ(stream.getDict().getKey("/Width").getIntValueAsInt(), 64);
        // Asks for lossy filters to be undone too, so that the bytes are plain samples whichever
        // compression was chosen.
        const auto data = stream.getStreamData(qpdf_dl_all);
        // Three bytes for each of 64 by 48 pixels are 9216, so no alpha sample is mixed in with
        // the colours.
        ASSERT_EQ(data->getSize(), 64u * 48u * 3u);
        // The first two samples are red and green of the top left pixel. The margin of 4 allows
        // for JPEG loss.
        EXPECT_NEAR(data->getBuffer()[0], 10, 4);
        EXPECT_NEAR(data->getBuffer()[1], 200, 4);
    }
}

// What pdftotext reads on the first page, -layout keeping a field's words together; empty when
// it cannot read the file.
QString TextOnPage(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Waiting also answers false when the program could not be started, so a missing pdftotext
    // gives empty text and not a hang.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether a font of the appearance's resources carries its own glyphs.
bool HasEmbeddedFont(QPDFObjectHandle appearance)
{
    QPDFObjectHandle fonts = appearance.getDict().getKey("/Resources").getKey("/Font");
    // A missing key yields a null object and not an error, so this one test covers an absent font
    // entry as well.
    if (!fonts.isDictionary())
        return false;
    for (const std::string& key : fonts.getKeys()) {
        QPDFObjectHandle font = fonts.getKey(key);
        QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
        // A composite font keeps its descriptor in its descendant font, not in its own dictionary.
        if (font.getKey("/DescendantFonts").isArray() && font.getKey("/DescendantFonts").getArrayNItems() > 0)
            descriptor = font.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor");
        // The key depends on the format of the embedded font program, so any of the three counts.
        if (descriptor.isDictionary() && (descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3") ||
                                          descriptor.hasKey("/FontFile")))
            return true;
    }
    return false;
}

TEST_F(PdfWriterComponentTest, FieldTextBeyondLatin1IsShownInAFontThatHasIt)
{
    const struct {
        const char* name;
        const char* value;
        bool embedded; // the standard fonts show Latin-1 without an embedded font
    } rows[] = {
        {"Greek", "Καλημέρα κόσμε", true},
        {"Cyrillic", "Жёлтый дом", true},
        {"Czech", "Jiří Novák", true},
        {"Latin1", "Café crème", false},
    };
    ASSERT_NE(StartPage(), nullptr);
    int top = 600;
    for (const auto& row : rows) {
        // A field is 300 pixels high and the next begins 600 further down, so the texts stay on
        // separate lines for pdftotext.
        AddField(row.name, 600, top, 4800, top + 300, row.value, false);
        top += 600;
    }
    driver.EndDoc();

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    auto fields = QPDFAcroFormDocumentHelper(pdf).getFormFields();
    // The loop below pairs fields with rows by index, so the counts must agree first.
    ASSERT_EQ(fields.size(), std::size(rows));
    const QString text = TextOnPage(path);
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // The value is kept as it was typed; the appearance shows it, not question marks.
        EXPECT_EQ(fields[i].getValueAsString(), rows[i].value);
        QPDFObjectHandle appearance = fields[i].getObjectHandle().getKey("/AP").getKey("/N");
        ASSERT_TRUE(appearance.isStream());
        // Checked in both directions: the Latin-1 row must come out without an embedded font.
        EXPECT_EQ(HasEmbeddedFont(appearance), rows[i].embedded);
        EXPECT_TRUE(text.contains(QString::fromUtf8(rows[i].value))) << text.toStdString();
    }
    // No row contains a question mark, so one on the page would be a replaced character.
    EXPECT_FALSE(text.contains(QLatin1Char('?'))) << text.toStdString();
}

TEST_F(PdfWriterComponentTest, CallsOutOfOrderFailAndLeaveNoFile)
{
    // The fixture has opened the document, but no page was set up and no image loaded.
    EXPECT_THROW(driver.DrawImage(1, 0, 0, 1, 1, 0), COleDispatchException);
    EXPECT_THROW(driver.LoadImageFile((folder + "/missing.png").toUtf8(), 0), COleDispatchException);
    // A document without a page cannot be ended.
    EXPECT_THROW(driver.EndDoc(), COleDispatchException);
    EXPECT_THROW(driver.AddTextField("x", 0, 0, 1, 1), COleDispatchException);
    driver.SetPageWidth(0);
    EXPECT_THROW(driver.GetCanvasDC(), COleDispatchException);
    // Gives up the component before the folder is looked at, so that nothing still held by the
    // open document is counted.
    driver.ReleaseDispatch();
    // Hidden files are listed too, so a leftover under a dotted name would also show.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
