/*
 * Builds a PDF in two passes. What is drawn on the canvas goes through QPdfWriter into a temporary
 * file, while images and text fields are only noted per page, with the image data in temporary
 * files of their own. EndDoc reopens the drawing with qpdf, Finish adds images, fields and
 * document information to it, and the result is renamed onto the target. Calls arrive by number in
 * Invoke, which keeps everything in State. Its list of pages must match the pages of the drawing
 * one to one, because the second pass pairs them by index.
 */
#include "pdfwriter/PdfWriterComponent.h"

#include "pdfwriter/PDFDocumentDriver.h"
#include "platform/DcHandles.h"
#include "platform/DeviceContext.h"
#include "platform/UserFolders.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryFile>
#include <QtEndian>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Dispatch ids of the members the component implements; the others are accepted and change
// nothing.
enum : DISPID {
    // These values must equal the numbers CPDFDocumentDriver sends. One that is not listed falls
    // into Invoke's default case and is ignored without an error, so a mistyped number goes
    // unnoticed.
    kCanvasDC = 4,
    kFileName = 8,
    kInfoCreator = 15,
    kInfoString3 = 16,
    kInfoTitle = 17,
    kInfoString2 = 18,
    kResolution = 36,
    kLoadImageFile = 45,
    kBeginDoc = 46,
    kMethod52 = 52,
    kEndDoc = 53,
    kNewPage = 55,
    kPageHeight = 57,
    kPageWidth = 63,
    kDrawImage = 124,
    kFieldFontName = 182,
    kFieldFontCharset = 183,
    kFieldFontItalic = 185,
    kFieldFontUnderline = 186,
    kFieldFontStrikeOut = 187,
    kFieldFontSize = 188,
    kFieldFontColor = 189,
    kFieldValue = 207,
    kFieldMultiline = 208,
    kAddTextField = 222,
};

// Failures leave the component as COleDispatchException, the type that IDispatch promises its
// callers. As it does not return, a function may end in it without a result.
[[noreturn]] void Fail(const QString& what) { throw COleDispatchException(DISP_E_EXCEPTION, what); }

// 1,048,576 bytes, the most that deflating, copying PNG data and writing image streams hold in one
// buffer.
constexpr qint64 kChunk = 1 << 20;

// An image ready to be put into the PDF: the spool holds its samples already zlib-compressed, and
// the other fields say how a reader must unpack them.
struct Picture {
    // The file is deleted with this object, yet it is read by name only while the PDF is being
    // written, so a picture has to live until then.
    std::unique_ptr<QTemporaryFile> spool;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    int colors = 3;
    bool indexed = false;
    // Red, green and blue bytes in turn, used only when indexed is set.
    QByteArray palette;
    bool predictor = false; // PNG rows with their filter bytes
};

struct Placement {
    // The handle from LoadImageFile, one more than the index in State's pictures.
    int picture = 0;
    double left = 0, top = 0, width = 0, height = 0; // canvas pixels
};

// The defaults hold for a field whose font the caller does not set.
struct TextField {
    QString name;
    int left = 0, top = 0, right = 0, bottom = 0; // canvas pixels
    QString fontName = QStringLiteral("Arial");
    // In points, unlike the edges, which are canvas pixels.
    int fontSize = 10;
    bool italic = false;
    COLORREF color = 0;
    bool multiline = false;
    QString value;
};

// One entry per page of the drawing, in the same order.
struct Page {
    std::vector<Placement> images;
    std::vector<TextField> fields;
};

// QList::value answers an empty variant beyond the end of the list, and that converts to an empty
// string, zero or false. So a call with too few arguments is read as if the missing ones were
// zero, while an argument of the wrong type throws.
QString ArgText(const QList<COleVariant>& args, qsizetype i) { return args.value(i).ChangeType(VT_BSTR).bstrVal(); }
std::int32_t ArgLong(const QList<COleVariant>& args, qsizetype i) { return args.value(i).ChangeType(VT_I4).lVal(); }
double ArgDouble(const QList<COleVariant>& args, qsizetype i) { return args.value(i).ChangeType(VT_R8).dblVal(); }
bool ArgBool(const QList<COleVariant>& args, qsizetype i) { return args.value(i).ChangeType(VT_BOOL).boolVal() != 0; }

std::unique_ptr<QTemporaryFile> NewSpool(const QString& pattern)
{
    // The file gets a unique name in place of the X's and deletes itself when its owner goes, also
    // on the way out of a failure.
    auto file = std::make_unique<QTemporaryFile>(UserFolders::PrivateTempDir() + QLatin1Char('/') + pattern);
    if (!file->open())
        Fail(QStringLiteral("no temporary file for the PDF"));
    return file;
}

// Samples deflated at a fast level: used only for images that cannot pass through.
void DeflateInto(const QImage& image, int bytesPerRow, QIODevice& out)
{
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        Fail(QStringLiteral("the image cannot be compressed"));
    std::vector<unsigned char> buffer(kChunk);
    const auto pump = [&](const unsigned char* in, uInt n, int flush) {
        z.next_in = const_cast<unsigned char*>(in);
        z.avail_in = n;
        // A full buffer may mean that more output is waiting, so deflate is called again until it
        // leaves room. By then it has also taken all the input. If the output fills the buffer
        // exactly, one more round produces nothing and ends the loop.
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            const qint64 produced = qint64(buffer.size() - z.avail_out);
            if (produced && out.write(reinterpret_cast<const char*>(buffer.data()), produced) != produced) {
                deflateEnd(&z);
                Fail(QStringLiteral("the image cannot be spooled"));
            }
        } while (z.avail_out == 0);
    };
    // Rows go in one at a time because QImage pads each to a multiple of four bytes: five RGB
    // pixels are 15 bytes in a row of 16, and the padding must not get into the samples.
    for (int y = 0; y < image.height(); ++y)
        pump(image.constScanLine(y), uInt(bytesPerRow), Z_NO_FLUSH);
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
}

// PDF's literal string for a text shown with a standard font (WinAnsi encoding): Latin-1.
std::string AppearanceString(const QString& text)
{
    std::string out = "(";
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Finish sends only values within Latin-1 here, since NeedsEmbeddedFont sorts out the
        // others; the question mark covers any other caller.
        const char b = u < 256 ? char(u) : '?';
        // Brackets delimit the string and the backslash escapes, so each gets a backslash before
        // it: a(b) becomes (a\(b\)). Line breaks turn into spaces because the text is shown as a
        // single line.
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b == '\n' || b == '\r')
            out += ' ';
        else
            out += b;
    }
    return out + ")";
}

// One of the standard fonts for a face name, so that a reader needs no embedded font.
QByteArray StandardFont(const QString& face, bool italic)
{
    // Faces are matched by parts of their name, and the order counts. "Times New Roman" and
    // "DejaVu Serif" give Times, "MS Sans Serif" is kept out of that by its "sans" and ends as
    // Helvetica, and "DejaVu Sans Mono" gives Courier. An unknown face gives Helvetica.
    const QString f = face.toLower();
    if (f.contains(QLatin1String("times")) || (f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"))))
        return italic ? "Times-Italic" : "Times-Roman";
    if (f.contains(QLatin1String("courier")) || f.contains(QLatin1String("mono")))
        return italic ? "Courier-Oblique" : "Courier";
    return italic ? "Helvetica-Oblique" : "Helvetica";
}

// Fixed notation with a point, whatever the locale, because PDF has no exponents: 0.00001 comes
// out as 0.0000.
std::string Num(double v) { return QByteArray::number(v, 'f', 4).toStdString(); }

// A value the standard fonts cannot show: WinAnsi holds no character beyond Latin-1.
bool NeedsEmbeddedFont(const QString& text)
{
    // The test looks at UTF-16 units; the halves of a surrogate pair lie above 0xFF too, so such
    // characters are caught. An empty text needs no font.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// A field's size in points.
QSizeF FieldSize(const TextField& field)
{
    // PDF measures in points, 72 to the inch. At a resolution of 600, for instance, 1200 pixels
    // would make 144 points. Edges in the wrong order give a size of zero, not a negative one.
    const double scale = 72.0 / kPdfCanvasResolution;
    return QSizeF(std::max(0.0, (field.right - field.left) * scale), std::max(0.0, (field.bottom - field.top) * scale));
}

} // namespace

// The document in progress. File name, information texts and page size outlast a document; pages
// and pictures belong to one document only.
struct CPdfWriterComponent::State {
    QString fileName;
    QString title, string2, string3, creator;
    int pageWidth = 0;
    int pageHeight = 0;
    bool begun = false;
    // Set by NewPage and acted on in CanvasDC, so a page asked for at the very end without being
    // drawn on is not created.
    bool newPagePending = false;
    std::unique_ptr<QTemporaryFile> drawing; // QPdfWriter's file, before the pass
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<CPainterDC> canvas;
    // Zero means that no handle is registered.
    std::int32_t canvasHandle = 0;
    std::vector<Page> pages;
    std::vector<Picture> pictures;

    ~State() { CloseCanvas(); }

    void CloseCanvas()
    {
        // Torn down from the outside in: the handle refers to the canvas, the canvas draws with
        // the painter and the painter writes to the writer. Any other order would leave one of
        // them using something already destroyed. Calling this twice does no harm, since each step
        // copes with what is already gone.
        if (canvasHandle)
            ReleaseDcHandle(canvasHandle);
        canvasHandle = 0;
        canvas.reset();
        if (painter && painter->isActive())
            painter->end();
        painter.reset();
        writer.reset();
    }

    QPageSize PageSize() const
    {
        if (pageWidth <= 0 || pageHeight <= 0)
            Fail(QStringLiteral("the page has no size"));
        // ExactMatch keeps Qt from snapping a size close to a standard format to that format,
        // which would shift everything placed from the page's top edge.
        return QPageSize(QSizeF(pageWidth * 72.0 / kPdfCanvasResolution, pageHeight * 72.0 / kPdfCanvasResolution),
                         QPageSize::Point, QString(), QPageSize::ExactMatch);
    }

    // Opens the first page if there is no writer yet, the next page if one is pending, and
    // otherwise stays on the page. In each case the caller gets a new handle.
    std::int32_t CanvasDC()
    {
        if (!begun)
            Fail(QStringLiteral("the document has not begun"));
        if (!writer) {
            drawing = NewSpool(QStringLiteral("pdf-drawing-XXXXXX.pdf"));
            writer = std::make_unique<QPdfWriter>(drawing.get());
            writer->setResolution(kPdfCanvasResolution);
            writer->setPageMargins(QMarginsF(0, 0, 0, 0));
            writer->setPageSize(PageSize());
            painter = std::make_unique<QPainter>();
            if (!painter->begin(writer.get()))
                Fail(QStringLiteral("the PDF canvas cannot start"));
            // The entry is added only once the page exists in the drawing, here and below, which
            // keeps both page counts equal for Finish.
            pages.emplace_back();
        } else if (newPagePending) {
            // The size has to be set before newPage, as it applies to the page that is started
            // next.
            writer->setPageSize(PageSize());
            if (!writer->newPage())
                Fail(QStringLiteral("no new PDF page"));
            pages.emplace_back();
        }
        // Cleared on the first page as well: BeginDoc leaves the mark alone, so one from an
        // abandoned document could otherwise add a page to this one.
        newPagePending = false;
        // A fresh context for every page: nothing a page set carries over to the next.
        if (canvasHandle)
            ReleaseDcHandle(canvasHandle);
        canvas = std::make_unique<CPainterDC>(*painter, DeviceInfo());
        canvasHandle = RegisterDcHandle(canvas.get());
        return canvasHandle;
    }

    DcDeviceInfo DeviceInfo() const
    {
        DcDeviceInfo info;
        info.dpiX = info.dpiY = kPdfCanvasResolution;
        info.width = info.physicalWidth = pageWidth;
        info.height = info.physicalHeight = pageHeight;
        info.printing = true;
        return info;
    }

    // While a new page is pending this is still the page before it.
    Page& CurrentPage()
    {
        if (pages.empty())
            Fail(QStringLiteral("no PDF page to place on"));
        return pages.back();
    }

    std::int32_t LoadImageFile(const QString& path)
    {
        Picture picture;
        picture.spool = NewSpool(QStringLiteral("pdf-image-XXXXXX"));
        PngPassThrough png;
        // A suitable PNG is taken over in its compressed form, with no decoding and no loss.
        // Whatever this refuses, transparency or another file format for example, is decoded by Qt
        // below.
        if (ReadPngPassThrough(path, png, *picture.spool)) {
            picture.width = png.width;
            picture.height = png.height;
            picture.bitsPerComponent = png.bitDepth;
            picture.colors = png.colors;
            picture.indexed = png.indexed;
            picture.palette = png.palette;
            picture.predictor = true;
        } else {
            // A PNG refused half-way may have left data in the spool, which must not precede the
            // samples written now.
            picture.spool->resize(0);
            picture.spool->seek(0);
            QImageReader reader(path);
            QImage image = reader.read();
            if (image.isNull())
                Fail(QStringLiteral("the page image cannot be read: %1").arg(reader.errorString()));
            // Grey images are stored with one byte per pixel instead of three. Neither format has
            // an alpha channel, and the RGB888 byte order is the one DeviceRGB expects;
            // bitsPerComponent keeps its default of 8.
            const bool grey = image.isGrayscale();
            image = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            picture.width = image.width();
            picture.height = image.height();
            picture.colors = grey ? 1 : 3;
            DeflateInto(image, image.width() * picture.colors, *picture.spool);
        }
        // Finish reads the spool by name through a second file object, so bytes still held in this
        // one's buffer would be missing there.
        if (!picture.spool->flush())
            Fail(QStringLiteral("the page image cannot be spooled"));
        pictures.push_back(std::move(picture));
        return std::int32_t(pictures.size()); // handles start at 1
    }

    void EndDoc();
    void Finish(QPDF& pdf, QPDF& appearances);
    // The appearance of each field whose value the standard fonts cannot show, as a form in
    // `source`, by page and field index.
    std::map<std::pair<size_t, size_t>, QPDFObjectHandle> EmbeddedFontAppearances(QPDF& source);

    // Those appearances as Qt's PDF engine draws them, kept until the file is written.
    std::unique_ptr<QTemporaryFile> appearanceSpool;
};

// Draws each such field on a page of its own in a temporary PDF and reads the pages back as forms.
// The k-th page belongs to the k-th entry of which, and that entry is the key under which Finish
// looks the form up.
std::map<std::pair<size_t, size_t>, QPDFObjectHandle> CPdfWriterComponent::State::EmbeddedFontAppearances(QPDF& source)
{
    std::vector<std::pair<size_t, size_t>> which;
    for (size_t i = 0; i < pages.size(); ++i)
        for (size_t j = 0; j < pages[i].fields.size(); ++j)
            if (NeedsEmbeddedFont(pages[i].fields[j].value))
                which.emplace_back(i, j);
    if (which.empty())
        return {};
    // Qt's engine embeds the part of a font that holds the characters, falling back to another
    // font for those the field's font lacks, with the map back to Unicode that lets a reader
    // search and copy the text: one page per field, read back as a form.
    appearanceSpool = NewSpool(QStringLiteral("pdf-fields-XXXXXX.pdf"));
    {
        // The block ends the painter and the writer before the file is read back.
        QPdfWriter writer(appearanceSpool.get());
        // At 72 units to the inch one unit is one point, so field sizes, the text position and the
        // font's pixel size can all be given in points.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (size_t k = 0; k < which.size(); ++k) {
            const TextField& field = pages[which[k].first].fields[which[k].second];
            const QSizeF size = FieldSize(field);
            // A page needs some extent, so a field without width or height gets one of a single
            // point. The size is set before begin or newPage, which make the page.
            writer.setPageSize(QPageSize(QSizeF(std::max(1.0, size.width()), std::max(1.0, size.height())),
                                         QPageSize::Point, QString(), QPageSize::ExactMatch));
            if (k == 0 ? !painter.begin(&writer) : !writer.newPage())
                Fail(QStringLiteral("the appearance of a field cannot be drawn"));
            QFont font(field.fontName);
            font.setPixelSize(std::max(1, field.fontSize));
            font.setItalic(field.italic);
            painter.setFont(font);
            painter.setPen(QColor(GetRValue(field.color), GetGValue(field.color), GetBValue(field.color)));
            QString line = field.value;
            line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            // The baseline one font size below the top, as the standard fonts' appearance has it.
            painter.drawText(QPointF(2, field.fontSize), line);
        }
        if (!painter.end())
            Fail(QStringLiteral("the appearance of a field cannot be drawn"));
    }
    if (!appearanceSpool->flush())
        Fail(QStringLiteral("the appearance of a field cannot be written"));
    source.setSuppressWarnings(true);
    source.processFile(QFile::encodeName(appearanceSpool->fileName()).constData());
    std::vector<QPDFPageObjectHelper> drawn = QPDFPageDocumentHelper(source).getAllPages();
    // With a page missing, later fields would be given the wrong appearance.
    if (drawn.size() != which.size())
        Fail(QStringLiteral("the appearances of the fields are incomplete"));
    std::map<std::pair<size_t, size_t>, QPDFObjectHandle> forms;
    for (size_t k = 0; k < which.size(); ++k)
        forms[which[k]] = drawn[k].getFormXObjectForPage();
    return forms;
}

void CPdfWriterComponent::State::EndDoc()
{
    if (!begun || !writer)
        Fail(QStringLiteral("the PDF has no page"));
    if (fileName.isEmpty())
        Fail(QStringLiteral("the PDF has no file name"));
    // Ending the painter writes the closing part of the drawing's PDF, and the flush below brings
    // the last bytes to disk, where qpdf opens the file by name.
    painter->end();
    CloseCanvas();
    if (!drawing->flush())
        Fail(QStringLiteral("the PDF drawing cannot be written"));

    const QFileInfo target(fileName);
    // Created exclusively beside the target, so that the rename never crosses file systems.
    QTemporaryFile out(target.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + target.fileName() +
                       QStringLiteral(".XXXXXX"));
    if (!out.open())
        Fail(QStringLiteral("cannot write beside %1").arg(fileName));
    // Opening the file served to claim the name; QPDFWriter opens it again by that name. The
    // object stays alive so that it deletes the file if a later step throws.
    out.close();
    try {
        // Read from while the file is written, so it outlives the file's own.
        QPDF appearances;
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(drawing->fileName()).constData());
        Finish(pdf, appearances);
        // The writer keeps the name's pointer until it writes.
        const QByteArray outName = QFile::encodeName(out.fileName());
        QPDFWriter w(pdf, outName.constData());
        // Streams are copied as they are, so the compressed images are not unpacked and packed
        // again.
        w.setStreamDataMode(qpdf_s_preserve);
        w.setStaticID(false);
        w.write();
    } catch (const COleDispatchException&) {
        // Failures raised by Finish keep their own text; other exceptions, such as those of qpdf,
        // are turned into dispatch failures below.
        throw;
    } catch (const std::exception& e) {
        Fail(QStringLiteral("the PDF cannot be completed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // The rename replaces an existing target in one step, so until this line succeeds an earlier
    // file of that name is untouched.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        Fail(QStringLiteral("the PDF cannot be put in place: %1").arg(fileName));
    // The temporary name no longer exists after the rename, so there is nothing left for the
    // destructor to delete.
    out.setAutoRemove(false);
    // QTemporaryFile creates its file for the owner alone; this gives the result the usual rights,
    // with reading open to group and others.
    QFile::setPermissions(target.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther);
    // Only now are the temporary files expendable, as the writer read from them up to its last
    // step. Picture handles given out for this document end here.
    drawing.reset();
    appearanceSpool.reset();
    pictures.clear();
    pages.clear();
    begun = false;
}

void CPdfWriterComponent::State::Finish(QPDF& pdf, QPDF& appearances)
{
    const std::map<std::pair<size_t, size_t>, QPDFObjectHandle> embedded = EmbeddedFontAppearances(appearances);
    std::vector<QPDFPageObjectHelper> pdfPages = QPDFPageDocumentHelper(pdf).getAllPages();
    // Below, page i of the drawing gets the images and fields of pages[i], which is meaningful
    // only when the counts agree.
    if (pdfPages.size() != pages.size())
        Fail(QStringLiteral("the PDF has %1 pages, not %2").arg(pdfPages.size()).arg(pages.size()));

    // One slot per picture, filled at its first use, so a picture placed on several pages is
    // stored in the file once.
    std::vector<QPDFObjectHandle> imageStreams(pictures.size());
    const auto imageStream = [&](int handle) {
        if (handle < 1 || size_t(handle) > pictures.size())
            Fail(QStringLiteral("no picture %1").arg(handle));
        QPDFObjectHandle& stream = imageStreams[size_t(handle - 1)];
        if (stream.isInitialized())
            return stream;
        const Picture& p = pictures[size_t(handle - 1)];
        auto dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(p.width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(p.height));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(p.bitsPerComponent));
        if (p.indexed) {
            auto cs = QPDFObjectHandle::newArray();
            cs.appendItem(QPDFObjectHandle::newName("/Indexed"));
            cs.appendItem(QPDFObjectHandle::newName("/DeviceRGB"));
            // The highest index, not the number of colours: a palette of 768 bytes holds 256
            // colours and gives 255.
            cs.appendItem(QPDFObjectHandle::newInteger(p.palette.size() / 3 - 1));
            cs.appendItem(QPDFObjectHandle::newString(p.palette.toStdString()));
            dict.replaceKey("/ColorSpace", cs);
        } else {
            dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(p.colors == 1 ? "/DeviceGray" : "/DeviceRGB"));
        }
        QPDFObjectHandle parms = QPDFObjectHandle::newNull();
        if (p.predictor) {
            parms = QPDFObjectHandle::newDictionary();
            // 15 stands for PNG prediction with the filter named by the first byte of each row,
            // which is how PNG data is laid out. Columns counts pixels; the row length in bytes
            // follows from it together with colours and bits.
            parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
            parms.replaceKey("/Colors", QPDFObjectHandle::newInteger(p.colors));
            parms.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(p.bitsPerComponent));
            parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(p.width));
        }
        stream = QPDFObjectHandle::newStream(&pdf);
        stream.replaceDict(dict);
        const QString spool = p.spool->fileName();
        // The data is read from the spool as the file is written: never all of it in memory.
        stream.replaceStreamData(
            [spool](Pipeline* pipeline) {
                // This runs when the writer reaches the stream, after Finish has returned. The
                // path is therefore captured by value, and an exception from here comes out of the
                // write call in EndDoc.
                QFile in(spool);
                if (!in.open(QIODevice::ReadOnly))
                    throw std::runtime_error("the spooled image is gone");
                QByteArray buffer;
                while (!(buffer = in.read(kChunk)).isEmpty())
                    pipeline->write(reinterpret_cast<const unsigned char*>(buffer.constData()), size_t(buffer.size()));
                pipeline->finish();
            },
            QPDFObjectHandle::newName("/FlateDecode"), parms);
        return stream;
    };

    QPDFObjectHandle fieldsArray = QPDFObjectHandle::newArray();
    QSet<QString> fieldNames;
    bool anyField = false;
    for (size_t i = 0; i < pages.size(); ++i) {
        QPDFPageObjectHelper& pageHelper = pdfPages[i];
        QPDFObjectHandle pageObject = pageHelper.getObjectHandle();
        const QPDFObjectHandle::Rectangle box = pageHelper.getMediaBox().getArrayAsRectangle();
        const double scale = 72.0 / kPdfCanvasResolution;
        // PDF counts y upwards from the bottom and the canvas downwards from the top, so each y
        // below is subtracted from this edge.
        const double top = box.ury;

        if (!pages[i].images.empty()) {
            // Passing true has qpdf give the page a copy of its own if the resources are shared,
            // so names added here do not show up on other pages.
            QPDFObjectHandle resources = pageHelper.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                pageObject.replaceKey("/Resources", resources);
            }
            QPDFObjectHandle xobjects = resources.getKey("/XObject");
            if (!xobjects.isDictionary()) {
                xobjects = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/XObject", xobjects);
            }
            std::string content;
            int n = 0;
            for (const Placement& placement : pages[i].images) {
                // The number starts again on each page, because resource names only need to be
                // unique within one.
                const std::string name = "/VkPageImage" + std::to_string(n++);
                xobjects.replaceKey(name, imageStream(placement.picture));
                // The matrix stretches the unit square in which PDF draws an image to the
                // placement and moves its lower left corner into place. With a scale of 0.12, a
                // top of 100 and a height of 200 on a page 842 points high, that corner lies at
                // 842 - 300 * 0.12 = 806. The q and Q keep the matrix from affecting what follows.
                content += "q " + Num(placement.width * scale) + " 0 0 " + Num(placement.height * scale) + " " +
                           Num(box.llx + placement.left * scale) + " " +
                           Num(top - (placement.top + placement.height) * scale) + " cm " + name + " Do Q\n";
            }
            // Passing true puts the images before the page's existing content, so text and lines
            // from the canvas lie on top of them.
            pageHelper.addPageContents(QPDFObjectHandle::newStream(&pdf, content), true);
        }

        for (size_t j = 0; j < pages[i].fields.size(); ++j) {
            const TextField& field = pages[i].fields[j];
            // A field name is unique in a file: a repeated one gets a number.
            const QString base = field.name.isEmpty() ? QStringLiteral("Field") : field.name;
            // Three fields called Name become Name, Name_2 and Name_3. The loop also steps over a
            // number that another field already bears as its own name, and the set spans all
            // pages.
            QString unique = base;
            for (int k = 2; fieldNames.contains(unique); ++k)
                unique = base + QLatin1Char('_') + QString::number(k);
            fieldNames.insert(unique);
            const double l = box.llx + field.left * scale, r = box.llx + field.right * scale;
            const double b = top - field.bottom * scale, t = top - field.top * scale;
            const QByteArray fontName = StandardFont(field.fontName, field.italic);
            // Font, size and colour in PDF operators, with each colour byte brought to the range 0
            // to 1. The same text serves the field's default appearance and the drawn one, so a
            // value looks alike before and after editing.
            const std::string da = "/VkF " + std::to_string(field.fontSize) + " Tf " +
                                   Num(GetRValue(field.color) / 255.0) + " " + Num(GetGValue(field.color) / 255.0) +
                                   " " + Num(GetBValue(field.color) / 255.0) + " rg";
            auto font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /" + fontName.toStdString() +
                                                " /Encoding /WinAnsiEncoding >>");
            auto fontRef = pdf.makeIndirectObject(font);
            auto dr = QPDFObjectHandle::newDictionary();
            auto fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey("/VkF", fontRef);
            dr.replaceKey("/Font", fonts);

            const double w = std::max(0.0, r - l), h = std::max(0.0, t - b);
            QPDFObjectHandle apStream;
            if (const auto drawn = embedded.find({i, j}); drawn != embedded.end()) {
                // The form belongs to another QPDF object and must be copied before anything in
                // this file can refer to it.
                apStream = pdf.copyForeignObject(drawn->second);
            } else {
                // Two points from the left, with the baseline one font size below the top: a box
                // 20 high with size 12 puts it at 8 from the bottom. In a box lower than the font
                // it sits on the bottom edge.
                std::string ap = "/Tx BMC q BT " + da + " 2 " + Num(std::max(0.0, h - field.fontSize)) + " Td " +
                                 AppearanceString(field.value) + " Tj ET Q EMC\n";
                apStream = QPDFObjectHandle::newStream(&pdf, ap);
                auto apDict = apStream.getDict();
                apDict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                apDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                apDict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
                apDict.replaceKey("/Resources", dr);
            }
            auto apRoot = QPDFObjectHandle::newDictionary();
            apRoot.replaceKey("/N", apStream);

            // Field and widget share one dictionary, as PDF allows for a field shown in one place.
            // That is why it is listed both in the page's annotations and in the form's fields:
            // the first makes it visible, the second makes it a field.
            auto widget = QPDFObjectHandle::newDictionary();
            widget.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            widget.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
            widget.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
            // qpdf takes UTF-8 here, which is what toStdString delivers, and chooses the PDF
            // encoding itself.
            widget.replaceKey("/T", QPDFObjectHandle::newUnicodeString(unique.toStdString()));
            widget.replaceKey("/V", QPDFObjectHandle::newUnicodeString(field.value.toStdString()));
            widget.replaceKey("/DA", QPDFObjectHandle::newString(da));
            widget.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(l, b, r, t)));
            // 4 is the print flag; without it the field would show on screen but be left out on
            // paper.
            widget.replaceKey("/F", QPDFObjectHandle::newInteger(4));
            // 4096 is bit 13, the multiline flag of a text field.
            widget.replaceKey("/Ff", QPDFObjectHandle::newInteger(field.multiline ? 4096 : 0));
            widget.replaceKey("/P", pageObject);
            widget.replaceKey("/DR", dr);
            widget.replaceKey("/AP", apRoot);
            auto widgetRef = pdf.makeIndirectObject(widget);
            QPDFObjectHandle annots = pageObject.getKey("/Annots");
            if (!annots.isArray()) {
                annots = QPDFObjectHandle::newArray();
                pageObject.replaceKey("/Annots", annots);
            }
            annots.appendItem(widgetRef);
            fieldsArray.appendItem(widgetRef);
            anyField = true;
        }
    }
    // A form without fields is not written at all.
    if (anyField) {
        auto acroForm = QPDFObjectHandle::newDictionary();
        acroForm.replaceKey("/Fields", fieldsArray);
        acroForm.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        acroForm.replaceKey(
            "/DR", QPDFObjectHandle::parse("<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                           "/Encoding /WinAnsiEncoding >> >> >>"));
        pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(acroForm));
    }

    // The document information: A the title, B the subject, C the keywords, D the creator.
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    // An empty text removes the key, so an entry that the drawing pass put there does not survive
    // under the caller's name.
    const auto setInfo = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            info.removeKey(key);
        else
            info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
    };
    setInfo("/Title", title);
    setInfo("/Subject", string2);
    setInfo("/Keywords", string3);
    setInfo("/Creator", creator);
}

CPdfWriterComponent::CPdfWriterComponent() : d(std::make_unique<State>()) {}
CPdfWriterComponent::~CPdfWriterComponent() = default;

// Each case returns when the call kind suits the member. A wrong kind breaks out of the switch to
// the failure at the end, so reading a write-only property is an error and not an empty answer.
COleVariant CPdfWriterComponent::Invoke(DISPID dispid, DispatchKind kind, const QList<COleVariant>& args)
{
    const bool put = kind == DispatchKind::PropertyPut;
    const bool get = kind == DispatchKind::PropertyGet;
    const bool method = kind == DispatchKind::Method;
    // Font and value setters carry no field number; they act on the field added last to the
    // current page.
    const auto field = [&]() -> TextField& {
        Page& page = d->CurrentPage();
        if (page.fields.empty())
            Fail(QStringLiteral("no text field to set"));
        return page.fields.back();
    };
    switch (dispid) {
    case kFileName: if (put) { d->fileName = ArgText(args, 0); return {}; } break;
    case kInfoTitle: if (put) { d->title = ArgText(args, 0); return {}; } break;
    case kInfoString2: if (put) { d->string2 = ArgText(args, 0); return {}; } break;
    case kInfoString3: if (put) { d->string3 = ArgText(args, 0); return {}; } break;
    case kInfoCreator: if (put) { d->creator = ArgText(args, 0); return {}; } break;
    case kResolution: if (get) return COleVariant::I4(kPdfCanvasResolution); break;
    case kBeginDoc:
        if (method) {
            // Drops an unfinished document together with its canvas and handles. File name,
            // information texts and page size are kept, so they may be set before this call.
            d->CloseCanvas();
            d->pages.clear();
            d->pictures.clear();
            d->begun = true;
            return {};
        }
        break;
    case kPageWidth:
        if (put) { d->pageWidth = ArgLong(args, 0); return {}; }
        if (get) return COleVariant::I4(d->pageWidth);
        break;
    case kPageHeight:
        if (put) { d->pageHeight = ArgLong(args, 0); return {}; }
        if (get) return COleVariant::I4(d->pageHeight);
        break;
    case kCanvasDC: if (get) return COleVariant::I4(d->CanvasDC()); break;
    // CurrentPage is called for its check alone: a document without a page cannot go on to a next
    // one.
    case kNewPage: if (method) { d->CurrentPage(); d->newPagePending = true; return {}; } break;
    case kEndDoc: if (method) { d->EndDoc(); return {}; } break;
    case kMethod52: if (method) return COleVariant::I4(0); break;
    case kLoadImageFile: if (method) return COleVariant::I4(d->LoadImageFile(ArgText(args, 0))); break;
    case kDrawImage:
        if (method) {
            const int picture = ArgLong(args, 0);
            // Finish tests the handle as well, but failing here points at the call that passed it.
            if (picture < 1 || size_t(picture) > d->pictures.size())
                Fail(QStringLiteral("no picture %1").arg(picture));
            d->CurrentPage().images.push_back(
                {picture, ArgDouble(args, 1), ArgDouble(args, 2), ArgDouble(args, 3), ArgDouble(args, 4)});
            return {};
        }
        break;
    case kAddTextField:
        if (method) {
            TextField f;
            f.name = ArgText(args, 0);
            f.left = ArgLong(args, 1);
            f.top = ArgLong(args, 2);
            f.right = ArgLong(args, 3);
            f.bottom = ArgLong(args, 4);
            d->CurrentPage().fields.push_back(f);
            return COleVariant::I4(int(d->CurrentPage().fields.size()));
        }
        break;
    case kFieldFontName: if (put) { field().fontName = ArgText(args, 0); return {}; } break;
    // Keeps the size usable in the appearance: 0 or a negative value becomes 1, and 900 becomes
    // 500.
    case kFieldFontSize: if (put) { field().fontSize = std::clamp(ArgLong(args, 0), 1, 500); return {}; } break;
    case kFieldFontItalic: if (put) { field().italic = ArgBool(args, 0); return {}; } break;
    // Only the three colour bytes are kept: 0x010000FF becomes 0x0000FF, pure red, as red is the
    // lowest byte.
    case kFieldFontColor: if (put) { field().color = COLORREF(ArgLong(args, 0)) & 0xFFFFFF; return {}; } break;
    case kFieldMultiline: if (put) { field().multiline = ArgBool(args, 0); return {}; } break;
    case kFieldValue: if (put) { field().value = ArgText(args, 0); return {}; } break;
    case kFieldFontCharset:
    case kFieldFontUnderline:
    case kFieldFontStrikeOut:
        // The value has no effect, but field() still fails when there is no field to set.
        if (put) { field(); return {}; }
        break;
    default:
        // Members known only by their number are accepted and change nothing.
        return {};
    }
    Fail(QStringLiteral("member %1 does not take that call").arg(dispid));
}

// Walks through the PNG chunk by chunk, fills info from the header and palette and appends the
// contents of the IDAT chunks to out. Joined, those form one zlib stream that FlateDecode with PNG
// prediction reads as it is. On false, info and out may be partly filled, so the caller has to
// discard both.
bool ReadPngPassThrough(const QString& path, PngPassThrough& info, QIODevice& out)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (in.read(8) != QByteArray(signature, 8))
        return false;
    bool header = false;
    bool data = false;
    for (;;) {
        const QByteArray head = in.read(8);
        // Also the way out for a file that stops before its IEND chunk.
        if (head.size() != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        // Checked before anything is read, so a damaged length cannot cause a huge allocation.
        if (length > 0x7FFFFFFFu || length > quint64(in.size() - in.pos()))
            return false;
        if (type == "IHDR") {
            const QByteArray h = in.read(length);
            if (h.size() != 13)
                return false;
            info.width = int(qFromBigEndian<quint32>(h.constData()));
            info.height = int(qFromBigEndian<quint32>(h.constData() + 4));
            info.bitDepth = quint8(h[8]);
            const int colorType = quint8(h[9]);
            const int interlace = quint8(h[12]);
            // A width or height above 2147483647 has become negative by the cast and is refused
            // with zero. Interlaced rows are refused because PDF's prediction expects plain rows
            // from top to bottom.
            if (info.width <= 0 || info.height <= 0 || interlace != 0 || quint8(h[10]) != 0 || quint8(h[11]) != 0)
                return false;
            switch (colorType) {
            case 0: info.colors = 1; break;
            case 2: info.colors = 3; break;
            case 3: info.colors = 1; info.indexed = true; break;
            default: return false; // alpha
            }
            header = true;
        } else if (type == "PLTE") {
            info.palette = in.read(length);
            // Three bytes make a colour, and Finish's highest index of size / 3 - 1 needs at least
            // one.
            if (info.palette.size() != qsizetype(length) || length % 3 != 0 || length == 0)
                return false;
        } else if (type == "tRNS") {
            return false; // transparency
        } else if (type == "IDAT") {
            // Header and palette must come before the samples; otherwise the image could not be
            // described.
            if (!header || (info.indexed && info.palette.isEmpty()))
                return false;
            for (quint32 left = length; left > 0;) {
                const QByteArray piece = in.read(std::min<qint64>(left, kChunk));
                if (piece.isEmpty() || out.write(piece) != piece.size())
                    return false;
                left -= quint32(piece.size());
            }
            data = true;
        } else if (type == "IEND") {
            // Complete only if a header and at least one data chunk were seen. The checksum of
            // this last chunk is not read.
            return header && data;
        } else if (!in.seek(in.pos() + length)) {
            return false;
        }
        // At this point the chunk's content has been read or skipped, so the next four bytes are
        // its checksum. They are stepped over without being compared.
        if (in.read(4).size() != 4) // CRC
            return false;
    }
}

void RegisterPdfWriterComponent()
{
    // Each CreateDispatch gets an instance, and thereby a document, of its own. This has to run
    // first, or the driver reports the class as not registered.
    RegisterDispatchFactory(kPDFDocumentProgID, [] { return std::make_shared<CPdfWriterComponent>(); });
}
