// What the document asks of the application around it, split by job so that each part of
// the application implements only what it owns and each test fakes only what it drives:
//   CDocViewLink      the document's views: the page shown, the active object;
//   CDocFrameLink     the main frame: tools, default attributes, titles, the documents and
//                     templates bars and the templates folder;
//   CDocDialogs       the questions and dialogs the document asks;
//   CColorCorrection  the colour-correction bridge.
// Progress has its own role one layer down (CProgressDisplay in platform/Progress.h).
// Every role lives in a layer above the document, so the application installs them; without
// one nothing is shown, every dialog is cancelled and colour correction is not available.
#pragma once

#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDC;
class CKestraneDoc;
class CPDFDocumentDriver;
class LBitmapBase;
class LBitmapList;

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

class CDocViewLink {
public:
    virtual ~CDocViewLink() = default;
    // The active child frame's view lets go of its active object.
    virtual void DeactivateActiveObject() {}
    // The page the document's first view shows; 0 without a view.
    virtual int GetActivePage(CKestraneDoc* /*doc*/) { return 0; }

    // What export and Save as PDF ask of the document's first view. Without a view there is
    // nothing to render with: false, (0, 0), nothing.
    virtual bool HasView(CKestraneDoc* /*doc*/) { return false; }
    virtual bool GetActivePageAsBitmap(CKestraneDoc* /*doc*/, LBitmapBase* /*bitmap*/) { return false; }
    virtual bool GetDocumentAsBitmapList(CKestraneDoc* /*doc*/, LBitmapList* /*list*/) { return false; }
    // The current page as a metafile file at path; false, with no file left, on failure.
    virtual bool GetAsEmf(CKestraneDoc* /*doc*/, const CString& /*path*/) { return false; }
    // The printer's sheet at a canvas resolution.
    virtual CSize GetPageSizeFromResolution(CKestraneDoc* /*doc*/, CPoint /*resolution*/) { return CSize(); }
    // Paints page `page` onto a PDF writer's canvas; the writer's failures are thrown.
    virtual void DrawPdfPage(CKestraneDoc* /*doc*/, CDC* /*dc*/, int /*page*/, CPDFDocumentDriver* /*driver*/) {}
};

class CDocFrameLink {
public:
    virtual ~CDocFrameLink() = default;
    virtual void UpdateTools() {}
    virtual void SetDefaultDrawingAttr() {}
    virtual void DocumentTitleChanged(CKestraneDoc* /*doc*/) {}
    // The templates folder, and the templates bar, which ignores a file it already lists.
    virtual CString GetTemplateDir() { return CString(); }
    virtual void AddTemplate(const CString& /*path*/) {}
    // The documents bar drops the closed document's tab.
    virtual void DocumentRemoved(CDocument* /*doc*/) {}
    // A word of the main frame's PDF options, by byte offset; 0 without a main frame.
    virtual std::int32_t GetPdfOption(int /*offset*/) { return 0; }
    virtual void SetPdfOption(int /*offset*/, std::int32_t /*value*/) {}
};

class CDocDialogs {
public:
    virtual ~CDocDialogs() = default;
    // False when the user cancelled.
    virtual bool PromptSaveImageFile(SaveImageFileDialog& /*dialog*/) { return false; }
    // The TIFF options: 0 uncompressed, 1 PackBits, -1 cancelled.
    virtual int AskTiffOptions() { return -1; }
    // The JPEG options: the compression level 0 to 9, -1 cancelled.
    virtual int AskJpegOptions() { return -1; }
    // The save-choice dialog of Save as Template (dialogs/WhatSaveDialog.h): value in and out,
    // false for Cancel.
    enum { SAVE_WITH_IMAGES = 0, SAVE_WITHOUT_IMAGES = 1 };
    virtual bool RunWhatSaveDialog(int& /*value*/) { return false; }
    virtual bool PromptSaveTemplateFile(SaveTemplateFileDialog& /*dialog*/) { return false; }
    // The document-properties sheet with its general page, titled `title`; true after OK,
    // the edited strings then in options.
    virtual bool EditDocProperties(const QString& /*title*/, DOCOPTIONS& /*options*/) { return false; }
    // The page-or-document choice under that caption: 0 the whole document, 1 the current
    // page, -1 cancelled.
    virtual int SelectDocOrPage(unsigned /*captionId*/) { return -1; }
    // The export file dialog, started in the folder of the last export; false for Cancel.
    virtual bool PromptExportFile(SaveImageFileDialog& /*dialog*/) { return false; }
    // Remembers the folder of a file just exported for the next export.
    virtual void RememberExportFolder(const CString& /*path*/) {}
    // The save dialog of Save as PDF; false for Cancel.
    virtual bool PromptSavePdfFile(SaveImageFileDialog& /*dialog*/) { return false; }
};

class CColorCorrection {
public:
    virtual ~CColorCorrection() = default;
    // The bridge's CorrectBitmap: true when the library reported success, the corrected
    // picture then in result.
    virtual bool CorrectBitmap(const LBitmapBase& /*source*/, LBitmapBase& /*result*/,
                               const ColCorrectionParams& /*params*/, int /*argument*/)
    {
        return false;
    }
};

// Sending the document: the mail and fax dialogs and the mail transport, which live with the
// mail component; installed on their own, apart from the document's shell.
class CDocMail {
public:
    // The attachment formats of the mail dialog.
    enum MailFormat : int { PDF = 0, DOCUMENT = 1, TIFF = 2, BITMAP = 3, PCX = 4, JPEG = 5, PNG = 6, EMF = 7 };
    virtual ~CDocMail() = default;
    // The mail dialog told what is sent (the whole document, one page of several, or a
    // one-page document); the chosen format, or -1 for Cancel.
    virtual int RunSendMailDialog(bool /*wholeDocument*/, bool /*pageOfMultipage*/) { return -1; }
    // Hands the files to the mail program, which may read them after this returns: they must
    // stay in place until the program exits.
    virtual bool SendFilesByMail(const QStringList& /*paths*/) { return false; }
    // The fax dialog; false for Cancel or when there is no printer, else the queue chosen
    // (kept for the next fax).
    virtual bool RunSendFaxDialog(QString& /*printer*/) { return false; }
    // Prints the document on that printer without the print dialog.
    virtual void PrintDirect(CKestraneDoc* /*doc*/, const QString& /*printer*/) {}
};
CDocMail& DocMail();
void SetDocMail(CDocMail* mail);

// The installed roles, or ones that do nothing.
CDocViewLink& DocViewLink();
CDocFrameLink& DocFrameLink();
CDocDialogs& DocDialogs();
CColorCorrection& ColorCorrection();
// Each installs one role (not owned); nullptr goes back to the one that does nothing.
void SetDocViewLink(CDocViewLink* link);
void SetDocFrameLink(CDocFrameLink* link);
void SetDocDialogs(CDocDialogs* dialogs);
void SetColorCorrection(CColorCorrection* bridge);

// All four roles in one object, for an application part that plays every one of them.
class CDocumentShell : public CDocViewLink, public CDocFrameLink, public CDocDialogs, public CColorCorrection {
};

// Installs the shell as every role (not owned); nullptr puts every role back to the one that
// does nothing.
void SetDocumentShell(CDocumentShell* shell);
