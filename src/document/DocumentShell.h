// What the document asks of the application around it: the main frame's tools and titles,
// the active view's page, the dialogs of saving images and the colour-correction bridge. They
// all live in layers above the document, so the main frame installs one shell; without it
// nothing is shown, every dialog is cancelled and colour correction is not available.
#pragma once

#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKestraneDoc;
class LBitmapBase;

// The colour-correction bridge's parameter record, as the document fills it; the bridge lays
// it out byte by byte for the library.
struct ColCorrectionParams {
    std::int32_t mode = 0;
    std::int32_t regionValue = 0;   // copied into every 48-byte region entry
    CRect rectA;                    // source-image pixels
    CRect rectB;
    std::vector<CRect> rects;       // at most 256
    double factor = 1.0;
    COLORREF color = 0;             // 0xFFFFFFFF: no colour
    std::uint8_t flag = 0;
};

// The save dialog for page images. The shell starts it in the folder the profile keeps under
// "Settings" / "InitialDir" and keeps the chosen file's folder there.
struct SaveImageFileDialog {
    CString filter;        // "Name|*.ext|...||"
    CString defaultExt;
    CString fileName;      // in: the proposal; out: the chosen path
    CString title;
};

// The save dialog of Save as Template: it hides the read-only box and asks before replacing
// a file.
struct SaveTemplateFileDialog {
    CString filter;        // "Name|*.ext|...|"
    CString defaultExt;
    CString initialDir;
    CString fileName;      // out: the chosen path
};

class DOCOPTIONS;
class CDocument;

class CDocumentShell {
public:
    virtual ~CDocumentShell() = default;

    virtual void UpdateTools() {}
    virtual void SetDefaultDrawingAttr() {}
    virtual void DocumentTitleChanged(CKestraneDoc* /*doc*/) {}
    // The active child frame's view lets go of its active object.
    virtual void DeactivateActiveObject() {}
    // The page the document's first view shows; 0 without a view.
    virtual int GetActivePage(CKestraneDoc* /*doc*/) { return 0; }

    // False when the user cancelled.
    virtual bool PromptSaveImageFile(SaveImageFileDialog& /*dialog*/) { return false; }
    // The TIFF options: 0 uncompressed, 1 PackBits, -1 cancelled.
    virtual int AskTiffOptions() { return -1; }
    // The JPEG options: the compression level 0 to 9, -1 cancelled.
    virtual int AskJpegOptions() { return -1; }

    // The save-choice dialog of Save as Template: value 0 with the page images, 1 without;
    // false for Cancel.
    virtual bool RunWhatSaveDialog(int& /*value*/) { return false; }
    virtual bool PromptSaveTemplateFile(SaveTemplateFileDialog& /*dialog*/) { return false; }
    // The templates folder, and the templates bar, which ignores a file it already lists.
    virtual CString GetTemplateDir() { return CString(); }
    virtual void AddTemplate(const CString& /*path*/) {}
    // The document-properties sheet with its general page, titled `title`; true after OK,
    // the edited strings then in options.
    virtual bool EditDocProperties(const QString& /*title*/, DOCOPTIONS& /*options*/) { return false; }
    // The documents bar drops the closed document's tab.
    virtual void DocumentRemoved(CDocument* /*doc*/) {}

    // The bridge's CorrectBitmap: true when the library reported success, the corrected
    // picture then in result.
    virtual bool CorrectBitmap(const LBitmapBase& /*source*/, LBitmapBase& /*result*/,
                               const ColCorrectionParams& /*params*/, int /*argument*/)
    {
        return false;
    }
};

// The installed shell, or one that does nothing.
CDocumentShell& DocumentShell();
// Installs a shell (not owned); nullptr goes back to the one that does nothing.
void SetDocumentShell(CDocumentShell* shell);
