/*
 * Keeps one process-wide request that every Request function overwrites through Start, which sets
 * the mode and drops the old title before the caller stores its own mode's fields.
 */
#include "document/NewDocRequest.h"

#include "platform/ProcessState.h"

namespace {
ProcessGlobal<NewDocRequest> pending{NewDocRequest{}};

NewDocRequest& Start(int mode)
{
    NewDocRequest& request = pending.get();
    request.mode = mode;
    // Without this, a bitmap list requested with a null title would inherit the title of an
    // earlier list.
    request.title.reset();
    return request;
}
}

const NewDocRequest& GetNewDocRequest() { return pending.get(); }

int GetNewDocMode() { return pending.get().mode; }

void RequestEmptyDoc(bool autoCreated) { Start(NEWDOC_EMPTY).autoCreated = autoCreated; }

void RequestDocFromTemplate(const CString& path) { Start(NEWDOC_TEMPLATE).templatePath = path; }

void RequestDocFromImage(const CString& path, bool fromVirtualPrinter)
{
    Start(fromVirtualPrinter ? NEWDOC_VIRTUAL_PRINTER : NEWDOC_IMAGE).imagePath = path;
}

void RequestDocFromBitmap(LBitmapBase* bitmap, const CPoint* topLeft)
{
    NewDocRequest& request = Start(NEWDOC_BITMAP);
    request.bitmap = bitmap;
    request.position = topLeft ? *topLeft : CPoint();
}

void RequestDocFromBitmapList(LBitmapList* list, const CString* title)
{
    NewDocRequest& request = Start(NEWDOC_BITMAP_LIST);
    request.bitmapList = list;
    if (title)
        request.title = *title;
}

void RequestDocFromPagesList(const QList<PAGEINFO*>* pages) { Start(NEWDOC_PAGES_LIST).pagesList = pages; }

// The mode and the pointers stay set, so GetNewDocMode still answers the last request's mode after
// this.
void EndNewDocRequest() { pending.get().title.reset(); }
