// Export of pages to image files, metafiles and PDF, and Save as PDF. The pages are rendered
// by the document's first view; the PDF is written by the PDF-writing component.
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "document/DocumentText.h"
#include "foundation/MyProcs.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LMyBitmap.h"
#include "objects/TranspText.h"
#include "pdfwriter/PDFDocumentDriver.h"
#include "platform/DcHandles.h"
#include "platform/LanguageResources.h"
#include "platform/Progress.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <iterator>

namespace {

// The PDF options words that Save as PDF sets aside for the page loop; the second also
// switches on the rotated-text warning.
constexpr int kPdfOptionA = 52;
constexpr int kPdfOptionB = 56;

void ReportImaging(int rc)
{
    // A cancel by the user is an outcome they already know of, so it brings no message.
    if (rc != IMG_ERROR_USER_ABORT)
        ErrorBox(LBase::GetErrorString(rc));
}

// The document's title cut before the first character that makes a poor file name.
CString ExportFileName(const CString& title)
{
    // The lambda gives the index of the first character from the set, which includes the space, or
    // the full length when there is none. "Claim 12/3" becomes "Claim", and a title that begins
    // with such a character gives an empty name.
    const qsizetype cut = [&] {
        for (qsizetype i = 0; i < title.size(); ++i)
            if (QByteArrayView(" #%;/\\").contains(title[i]))
                return i;
        return title.size();
    }();
    return title.left(cut);
}

// The driver's part of one Save as PDF that must be undone on every path: the options words
// set aside and the canvas handed out.
class PdfOptionsAside {
public:
    // Both words are read in the initializer list before the body clears them, so the destructor
    // can put back what was there.
    PdfOptionsAside()
        : m_a(DocFrameLink().GetPdfOption(kPdfOptionA)), m_b(DocFrameLink().GetPdfOption(kPdfOptionB))
    {
        DocFrameLink().SetPdfOption(kPdfOptionA, 0);
        DocFrameLink().SetPdfOption(kPdfOptionB, 0);
    }
    ~PdfOptionsAside()
    {
        DocFrameLink().SetPdfOption(kPdfOptionA, m_a);
        DocFrameLink().SetPdfOption(kPdfOptionB, m_b);
    }
    // A copy would write the saved words back a second time, at the end of its own life.
    PdfOptionsAside(const PdfOptionsAside&) = delete;
    PdfOptionsAside& operator=(const PdfOptionsAside&) = delete;

private:
    std::int32_t m_a;
    std::int32_t m_b;
};

} // namespace

void CKestraneDoc::OnFileExportTo()
{
    DEF_TRY
    int choice = 1;
    // The answer is 0 for the whole document, 1 for one page and negative for a cancel. A document
    // of one page is not asked about and goes out as a page.
    if (GetPageCount() > 1) {
        choice = DocDialogs().SelectDocOrPage(IDS_EXPORT_CHOICE_CAPTION);
        if (choice < 0)
            return;
    }
    SaveImageFileDialog dialog;
    dialog.filter = LoadResString(choice == 1 ? IDS_EXPORT_FILTER_PAGE : IDS_EXPORT_FILTER_DOCUMENT);
    dialog.defaultExt = "pdf";
    dialog.fileName = ExportFileName(GetTitle());
    if (!DocDialogs().PromptExportFile(dialog) || dialog.fileName.isEmpty())
        return;
    ExportTo(dialog.fileName, choice == 0);
    // The folder is remembered whatever came of the export, since ExportTo reports its own errors
    // and returns nothing.
    DocDialogs().RememberExportFolder(dialog.fileName);
    DEF_CATCH("CKestraneDoc::OnFileExportTo")
}

void CKestraneDoc::ExportTo(const CString& path, bool document)
{
    DEF_TRY
    if (path.isEmpty())
        return;
    // The extension is lowered so that "PDF" and "pdf" choose the same writer. Image formats are
    // tried first; only a path they do not claim is compared with emf and pdf.
    const CString ext = ExtractFileExt(path).toLower();
    if (IsImageFormatSupported(path))
        WriteToGraphicFile(path, document);
    else if (ext == "emf")
        WriteToEmf(path);
    else if (ext == "pdf")
        document ? SaveAsPDF(path, -1, -1, false) : SaveAsPDF(path, DocViewLink().GetActivePage(this), 1, false);
    else
        ErrorBox(IDS_EXPORT_UNKNOWN_FORMAT);
    DEF_CATCH("CKestraneDoc::ExportTo")
}

// Renders through the view first, then asks for the format and quality, then saves. The order
// matters for a single page, whose rendered bitmap supplies the colour depth for the question. A
// refused question returns without a message and leaves the file untouched.
void CKestraneDoc::WriteToGraphicFile(const CString& path, bool document)
{
    DEF_TRY
    int format = 0;
    int quality = 2;
    int rc = IMG_SUCCESS;
    if (document) {
        LMyBitmapList list;
        if (!DocViewLink().GetDocumentAsBitmapList(this, &list)) {
            ErrorBox(IDS_IMAGE_OPERATION_FAILED);
            return;
        }
        if (!GetImageFormatParams(path, 24, &format, &quality))
            return;
        // The wait cursor starts only after the question has been answered, so it covers the
        // saving alone.
        CWaitCursor wait;
        rc = list.Save(QString::fromUtf8(path), format, quality);
    } else {
        LMyBitmap bitmap;
        if (!DocViewLink().GetActivePageAsBitmap(this, &bitmap)) {
            ErrorBox(IDS_IMAGE_OPERATION_FAILED);
            return;
        }
        if (!GetImageFormatParams(path, bitmap.GetBitsPerPixel(), &format, &quality))
            return;
        CWaitCursor wait;
        rc = bitmap.Save(QString::fromUtf8(path), format, quality);
    }
    if (rc != IMG_SUCCESS)
        ReportImaging(rc);
    DEF_CATCH("CKestraneDoc::WriteToGraphicFile")
}

void CKestraneDoc::WriteToEmf(const CString& path)
{
    DEF_TRY
    if (!DocViewLink().GetAsEmf(this, path))
        ErrorBox(IDS_IMAGE_OPERATION_FAILED);
    DEF_CATCH("CKestraneDoc::WriteToEmf")
}

// Returns 1 when the file was written and -1 after an error, which has then been shown to the
// user. A negative firstPage starts at the first page, and a negative pageCount runs to the last
// one.
int CKestraneDoc::SaveAsPDF(const CString& path, int firstPage, int pageCount, bool forMail)
{
    CPDFDocumentDriver driver;
    if (!DocViewLink().HasView(this) || !driver.CreateDispatch()) {
        ErrorBox(IDS_PDF_COMPONENT_MISSING);
        return -1;
    }
    CWaitCursor wait;
    try {
        const DOCOPTIONS& options = GetDocOptions();
        driver.SetFileName(path);
        driver.SetInfoTitle(options.GetInfoString(DOCOPTIONS::INFO_TITLE));
        driver.SetInfoString2(options.GetInfoString(DOCOPTIONS::INFO_B));
        driver.SetInfoString3(options.GetInfoString(DOCOPTIONS::INFO_C));
        driver.SetInfoCreator(options.GetInfoString(DOCOPTIONS::INFO_CREATOR));
        driver.SetProperty5(1);
        driver.SetProperty229(2);
        if (forMail)
            driver.SetProperty3(false);
        driver.SetProperty11(true);

        UpdatePrinterSettings();
        const std::int32_t rx = driver.GetResolution();
        const std::int32_t ry = driver.GetResolution();
        // The sheet is measured once, at the writer's resolution, and that size is given to each
        // page of the file.
        const CSize sheet = DocViewLink().GetPageSizeFromResolution(this, CPoint(rx, ry));

        // It lives to the end of the try block, so the options words are back in place before a
        // handler below runs, as well as after a normal return.
        PdfOptionsAside aside;
        driver.BeginDoc();
        int page = firstPage < 0 ? 0 : firstPage;
        int left = pageCount;
        // left is counted down only while positive, so -1 never reaches 0 and the page count ends
        // the loop. In a document of five pages, firstPage 2 with pageCount 1 draws page 2 and
        // stops; -1 and -1 draw pages 0 to 4.
        while (page < GetPageCount() && left != 0) {
            driver.SetProperty58(0);
            driver.SetPageWidth(sheet.cx);
            driver.SetPageHeight(sheet.cy);
            // The canvas is asked for again on each page, after the page size has been set.
            // Without one the throw leads to the handlers below and EndDoc is skipped.
            CDC* canvas = DcFromHandle(driver.GetCanvasDC());
            if (!canvas)
                throw COleDispatchException(E_UNEXPECTED, QStringLiteral("the PDF writer gave no canvas"));
            DocViewLink().DrawPdfPage(this, canvas, page, &driver);
            ++page;
            if (left > 0)
                --left;
            // A new page is begun only when another one will be drawn, so the file does not end
            // with a blank page.
            if (page < GetPageCount() && left != 0)
                driver.NewPage();
        }
        driver.EndDoc();
        return 1;
    } catch (const std::exception& e) {
        WriteErrorLog(e.what());
        ReportException(__FILE__, __LINE__, "CKestraneDoc::SaveAsPDF");
    } catch (...) {
        ReportException(__FILE__, __LINE__, "CKestraneDoc::SaveAsPDF");
    }
    // The component writes under a temporary name: an unfinished file never replaces one
    // the user has, and the user learns that nothing was written.
    ErrorBox(FormatDocumentText(IDS_PDF_WRITE_FAILED, QString::fromUtf8(path)));
    return -1;
}

// Returns 0 when the user backs out of the warning or the file prompt, otherwise the result of
// SaveAsPDF. The option is tested here, before SaveAsPDF sets it to 0 for the time of the writing.
int CKestraneDoc::OnSaveAsPDF()
{
    DEF_TRY
    if (DocFrameLink().GetPdfOption(kPdfOptionB) != 0) {
        bool rotated = false;
        // One rotated text is enough for the warning, so no further page is searched once it is
        // found. A page without an object list is passed over.
        for (int page = 0; page < GetPageCount() && !rotated; ++page)
            if (const CTranspObjectList* objects = GetObjectsList(page))
                for (CTranspBaseClass* object : *objects)
                    if (auto* text = dynamic_cast<CTranspText*>(object); text && text->TextStyle().orientation != 0)
                        rotated = true;
        if (rotated) {
            MessageBoxRequest request;
            request.text = QString::fromUtf8(LoadResString(IDS_PDF_ROTATED_TEXT_WARNING));
            request.title = QString::fromUtf8(LoadResString(IDS_QUESTION_CAPTION));
            request.style = MB_OKCANCEL | MB_ICONEXCLAMATION;
            if (Ui().MessageBox(request) != IDOK)
                return 0;
        }
    }
    // The name is derived from the document's path, or from its title if it has none, only while
    // no name is stored. After that the prompt offers the last name accepted, even if writing to
    // it failed.
    if (m_strLastPdfName.isEmpty())
        m_strLastPdfName = ChangeFileExt(GetPathName().isEmpty() ? GetTitle().constData() : GetPathName().constData(), "pdf");
    SaveImageFileDialog dialog;
    dialog.filter = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*||";
    dialog.defaultExt = "pdf";
    dialog.fileName = m_strLastPdfName;
    if (!DocDialogs().PromptSavePdfFile(dialog) || dialog.fileName.isEmpty())
        return 0;
    m_strLastPdfName = dialog.fileName;
    return SaveAsPDF(dialog.fileName, -1, -1, false);
    DEF_CATCH("CKestraneDoc::OnSaveAsPDF")
    return -1;
}

void CKestraneDoc::OnFileSendByMail()
{
    DEF_TRY
    int choice = 1;
    if (GetPageCount() > 1) {
        choice = DocDialogs().SelectDocOrPage(IDS_MAIL_CHOICE_CAPTION);
        if (choice < 0)
            return;
    }
    const bool whole = choice == 0;
    const int format = DocMail().RunSendMailDialog(whole, !whole && GetPageCount() > 1);
    // The order must match the format numbers, which index this table: format 5, JPEG, takes
    // "jpg". A negative format or one past the end stops the send.
    static const char* const extensions[] = {"pdf", "fdc", "tif", "bmp", "pcx", "jpg", "png", "emf"};
    if (format < 0 || format >= int(std::size(extensions)))
        return;

    // Made exclusively in this process's own folder and left there: the mail program reads
    // the files after the send returns, and the folder goes when the program ends.
    QTemporaryFile made(UserFolders::PrivateTempDir() + QStringLiteral("/qvXXXXXX.") +
                        QLatin1String(extensions[format]));
    if (!made.open())
        return;
    // Without this the file would be deleted when made goes out of scope at the end of this
    // method.
    made.setAutoRemove(false);
    made.close();
    const CString attachment = made.fileName().toUtf8();
    // The file is created empty, so a size of 0 means that no writer has put anything in it. A new
    // QFileInfo is made for each call, which keeps an earlier size from being reused.
    const auto written = [&] { return QFileInfo(made.fileName()).size() > 0; };

    QStringList files;
    switch (format) {
    case CDocMail::PDF:
        if (SaveAsPDF(attachment, whole ? -1 : DocViewLink().GetActivePage(this), whole ? -1 : 1, true) != 1)
            return;
        files << made.fileName();
        break;
    case CDocMail::DOCUMENT:
        // A saved document without changes is attached from its own path. The temporary file then
        // stays empty and off the list, so the size test at the end does not apply to it.
        if (!GetPathName().isEmpty() && !IsModified()) {
            files << QString::fromUtf8(GetPathName());
        } else {
            if (!DoSave(attachment, false))
                return;
            files << made.fileName();
        }
        // The image the pages were loaded from goes along if it still exists and at least one page
        // has an image available. The inner break leaves the page loop, so it is attached once
        // however many pages have one.
        if (!m_strSourceImagePath.isEmpty() && QFileInfo::exists(QString::fromUtf8(m_strSourceImagePath)))
            for (int page = 0; page < GetPageCount(); ++page)
                if (IsImageAvailable(page)) {
                    files << QString::fromUtf8(m_strSourceImagePath);
                    break;
                }
        break;
    case CDocMail::TIFF:
        // All pages are written here whatever whole says, while the formats under default take the
        // active page alone.
        WriteToGraphicFile(attachment, true);
        files << made.fileName();
        break;
    case CDocMail::EMF:
        WriteToEmf(attachment);
        files << made.fileName();
        break;
    default:
        WriteToGraphicFile(attachment, false);
        files << made.fileName();
        break;
    }
    // A writer that failed has said so; nothing half-made is sent.
    if (files.contains(made.fileName()) && !written())
        return;
    DocMail().SendFilesByMail(files);
    DEF_CATCH("CKestraneDoc::OnFileSendByMail")
}

void CKestraneDoc::OnFileSendByFax()
{
    DEF_TRY
    QString printer;
    // The fax is sent as a print job to the printer the dialog put in printer; a refused dialog
    // ends the command without a message.
    if (DocMail().RunSendFaxDialog(printer))
        DocMail().PrintDirect(this, printer);
    DEF_CATCH("CKestraneDoc::OnFileSendByFax")
}
