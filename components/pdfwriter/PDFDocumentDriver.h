// The binding of the PDF-writing component: one operation per dispatch member the program uses.
#pragma once

#include "pdfwriter/Dispatch.h"
#include "platform/StringIds.h"
#include "platform/WinTypes.h"

#include <cstdint>

inline constexpr QStringView kPDFDocumentProgID = u"Tessary.tsPDFDocument";
// The error the caller shows when the component is not registered or cannot be created is
// IDS_PDF_COMPONENT_MISSING.

// Texts go to the component as UTF-16 strings; a flag goes as VARIANT_TRUE or VARIANT_FALSE.
// Every operation throws COleDispatchException when the call fails.
class CPDFDocumentDriver : public COleDispatchDriver {
public:
    // Binds a new instance of the component; false when it is not registered or cannot start.
    bool CreateDispatch(HRESULT* error = nullptr) { return COleDispatchDriver::CreateDispatch(kPDFDocumentProgID, error); }

    // Document
    void SetFileName(const CString& path);
    void SetInfoTitle(const CString& text);
    void SetInfoString2(const CString& text);
    void SetInfoString3(const CString& text);
    void SetInfoCreator(const CString& text);
    void SetProperty5(std::int32_t value);
    void SetProperty229(std::int32_t value);
    void SetProperty3(bool value);
    void SetProperty11(bool value);
    std::int32_t GetResolution();
    void BeginDoc();
    void EndDoc();

    // Pages
    void SetProperty58(std::int32_t value);
    void SetPageWidth(std::int32_t width);
    void SetPageHeight(std::int32_t height);
    std::int32_t GetPageWidth();
    std::int32_t GetPageHeight();
    // The current page's drawing canvas as the component's device-context handle; mapping it
    // to a device context is the component's side of the platform.
    std::int32_t GetCanvasDC();
    void NewPage();

    // The page image
    std::int32_t Method52();
    void SetProperty13(bool value);
    std::int32_t LoadImageFile(const CString& path, std::int32_t value);
    void DrawImage(std::int32_t picture, double left, double top, double width, double height, double value);
    void SetProperty62(std::int32_t value);

    // Text form fields on the current page
    std::int32_t AddTextField(const CString& name, std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom);
    void SetFieldFontCharset(std::int32_t charset);
    void SetFieldFontSize(std::int32_t points);
    void SetFieldFontName(const CString& face);
    void SetFieldFontItalic(bool italic);
    void SetFieldFontUnderline(bool underline);
    void SetFieldFontStrikeOut(bool strikeOut);
    void SetFieldFontColor(std::int32_t color);
    void SetProperty208(bool value);
    void SetProperty178(std::int32_t value);
    void SetFieldValue(const CString& text);
};
