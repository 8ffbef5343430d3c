// The application's pending request for the next new document. Every document that is not
// opened from a file is made this way: a writer fills the request, the framework's File New
// runs at once, and the new document fills itself from the request in OnNewDocument.
#pragma once

#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QList>

#include <optional>

class LBitmapBase;
class LBitmapList;
class PAGEINFO;

enum NewDocMode : int {
    NEWDOC_EMPTY = 0,
    NEWDOC_TEMPLATE = 1,
    NEWDOC_IMAGE = 2,
    NEWDOC_BITMAP = 3,
    NEWDOC_VIRTUAL_PRINTER = 4,
    NEWDOC_BITMAP_LIST = 5,
    NEWDOC_PAGES_LIST = 6,
};

// One-shot: a writer sets the mode and that mode's fields; the fields of other modes keep
// what earlier requests left in them and are not read. The pointers are not owned and are
// only valid while the request's File New runs.
struct NewDocRequest {
    int mode = NEWDOC_EMPTY;
    bool autoCreated = false;           // mode 0: made empty at start-up
    CString templatePath;               // mode 1: template or document file
    CString imagePath;                  // modes 2 and 4
    LBitmapBase* bitmap = nullptr;      // mode 3
    CPoint position;                    // mode 3: the bitmap's top-left
    const QList<PAGEINFO*>* pagesList = nullptr; // mode 6: pages of open documents
    LBitmapList* bitmapList = nullptr;  // mode 5: one bitmap per page
    std::optional<CString> title;       // mode 5 only; the new document's title when not empty
};

// The pending request, read by the new document.
const NewDocRequest& GetNewDocRequest();
int GetNewDocMode();

// The writers, one per way of making a document. Each leaves no title behind but mode 5's.
void RequestEmptyDoc(bool autoCreated);
void RequestDocFromTemplate(const CString& path);
// Mode 4 when the image comes from the virtual printer, else 2.
void RequestDocFromImage(const CString& path, bool fromVirtualPrinter);
// topLeft null: (0, 0).
void RequestDocFromBitmap(LBitmapBase* bitmap, const CPoint* topLeft);
// title null: no title.
void RequestDocFromBitmapList(LBitmapList* list, const CString* title);
void RequestDocFromPagesList(const QList<PAGEINFO*>* pages);
// After the request's File New: the title goes, so it cannot reach a later document.
void EndNewDocRequest();
