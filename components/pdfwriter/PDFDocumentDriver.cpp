/*
 * Maps each typed operation to one call on the bound component, with the dispatch number and value
 * types fixed here. Setters go through SetProperty, getters through GetProperty and the rest
 * through InvokeHelper, where the requested result type makes sure that lVal reads a converted
 * long. The class keeps no state of its own, so the order of calls is the component's: BeginDoc, a
 * page size, GetCanvasDC to open the page, then images and fields, and EndDoc last.
 */
#include "pdfwriter/PDFDocumentDriver.h"

namespace {
// Our multibyte text is UTF-8; damaged bytes arrive as replacement characters.
COleVariant Text(const CString& text) { return COleVariant::Bstr(QString::fromUtf8(text)); }

constexpr auto Method = DispatchKind::Method;
}

// The path is only stored by the component; the file is created in EndDoc, so a bad path shows up
// there and not here.
void CPDFDocumentDriver::SetFileName(const CString& path) { SetProperty(8, Text(path)); }
void CPDFDocumentDriver::SetInfoTitle(const CString& text) { SetProperty(17, Text(text)); }
void CPDFDocumentDriver::SetInfoString2(const CString& text) { SetProperty(18, Text(text)); }
void CPDFDocumentDriver::SetInfoString3(const CString& text) { SetProperty(16, Text(text)); }
void CPDFDocumentDriver::SetInfoCreator(const CString& text) { SetProperty(15, Text(text)); }
void CPDFDocumentDriver::SetProperty5(std::int32_t value) { SetProperty(5, COleVariant::I4(value)); }
void CPDFDocumentDriver::SetProperty229(std::int32_t value) { SetProperty(229, COleVariant::I4(value)); }
void CPDFDocumentDriver::SetProperty3(bool value) { SetProperty(3, COleVariant::Bool(value)); }
void CPDFDocumentDriver::SetProperty11(bool value) { SetProperty(11, COleVariant::Bool(value)); }
// This is the number of canvas pixels per inch, the unit in which page sizes, image placements and
// field edges are given.
std::int32_t CPDFDocumentDriver::GetResolution() { return GetProperty(36, VT_I4).lVal(); }
void CPDFDocumentDriver::BeginDoc() { InvokeHelper(46, Method, VT_EMPTY); }
void CPDFDocumentDriver::EndDoc() { InvokeHelper(53, Method, VT_EMPTY); }

void CPDFDocumentDriver::SetProperty58(std::int32_t value) { SetProperty(58, COleVariant::I4(value)); }
// The size is read when GetCanvasDC opens a page, so it must be set before that call. It stays in
// force for later pages until it is changed.
void CPDFDocumentDriver::SetPageWidth(std::int32_t width) { SetProperty(63, COleVariant::I4(width)); }
void CPDFDocumentDriver::SetPageHeight(std::int32_t height) { SetProperty(57, COleVariant::I4(height)); }
std::int32_t CPDFDocumentDriver::GetPageWidth() { return GetProperty(63, VT_I4).lVal(); }
std::int32_t CPDFDocumentDriver::GetPageHeight() { return GetProperty(57, VT_I4).lVal(); }
// More than a getter: the first call opens the first page, and a call after NewPage opens the next
// one. Each call also releases the handle given before, so ask once per page and drop the old
// handle.
std::int32_t CPDFDocumentDriver::GetCanvasDC() { return GetProperty(4, VT_I4).lVal(); }
// Only marks that a page is wanted. Until the next GetCanvasDC, images and fields still go to the
// page before.
void CPDFDocumentDriver::NewPage() { InvokeHelper(55, Method, VT_EMPTY); }

std::int32_t CPDFDocumentDriver::Method52() { return InvokeHelper(52, Method, VT_I4).lVal(); }
void CPDFDocumentDriver::SetProperty13(bool value) { SetProperty(13, COleVariant::Bool(value)); }

std::int32_t CPDFDocumentDriver::LoadImageFile(const CString& path, std::int32_t value)
{
    // The answer is a handle counted from 1 that DrawImage takes. It holds until EndDoc succeeds
    // or BeginDoc starts another document.
    return InvokeHelper(45, Method, VT_I4, {Text(path), COleVariant::I4(value)}).lVal();
}

void CPDFDocumentDriver::DrawImage(std::int32_t picture, double left, double top, double width, double height,
                                   double value)
{
    InvokeHelper(124, Method, VT_EMPTY,
                 {COleVariant::I4(picture), COleVariant::R8(left), COleVariant::R8(top), COleVariant::R8(width),
                  COleVariant::R8(height), COleVariant::R8(value)});
}

void CPDFDocumentDriver::SetProperty62(std::int32_t value) { SetProperty(62, COleVariant::I4(value)); }

std::int32_t CPDFDocumentDriver::AddTextField(const CString& name, std::int32_t left, std::int32_t top,
                                              std::int32_t right, std::int32_t bottom)
{
    // The rectangle is given by its four edges, not by width and height as in DrawImage. The
    // answer is the field's number on its page, from 1.
    return InvokeHelper(222, Method, VT_I4,
                        {Text(name), COleVariant::I4(left), COleVariant::I4(top), COleVariant::I4(right), COleVariant::I4(bottom)})
        .lVal();
}

// This setter and the ones below act on the field added last to the current page; with no field
// there the component throws, so AddTextField comes first.
void CPDFDocumentDriver::SetFieldFontCharset(std::int32_t charset) { SetProperty(183, COleVariant::I4(charset)); }
void CPDFDocumentDriver::SetFieldFontSize(std::int32_t points) { SetProperty(188, COleVariant::I4(points)); }
void CPDFDocumentDriver::SetFieldFontName(const CString& face) { SetProperty(182, Text(face)); }
void CPDFDocumentDriver::SetFieldFontItalic(bool italic) { SetProperty(185, COleVariant::Bool(italic)); }
void CPDFDocumentDriver::SetFieldFontUnderline(bool underline) { SetProperty(186, COleVariant::Bool(underline)); }
void CPDFDocumentDriver::SetFieldFontStrikeOut(bool strikeOut) { SetProperty(187, COleVariant::Bool(strikeOut)); }
void CPDFDocumentDriver::SetFieldFontColor(std::int32_t color) { SetProperty(189, COleVariant::I4(color)); }
void CPDFDocumentDriver::SetProperty208(bool value) { SetProperty(208, COleVariant::Bool(value)); }
void CPDFDocumentDriver::SetProperty178(std::int32_t value) { SetProperty(178, COleVariant::I4(value)); }
void CPDFDocumentDriver::SetFieldValue(const CString& text) { SetProperty(207, Text(text)); }
