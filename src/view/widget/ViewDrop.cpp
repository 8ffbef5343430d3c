// Drops on the view: objects, text and bitmaps dragged from this or another program, and
// files dropped from the desktop.
#include "view/widget/KestraneView.h"

#include "document/KestraneDoc.h"
#include "document/DocumentText.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "objects/TranspBaseClass.h"
#include "platform/Clipboard.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"
#include "view/ViewRelay.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

// Entering is answered by the same rules as moving, including the activation of the object under
// the pointer.
DROPEFFECT CKestraneView::OnDragEnter(const QMimeData* data, unsigned keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT CKestraneView::OnDragOver(const QMimeData* data, unsigned keyState, CPoint point)
{
    // Missing data or a point off the sheet refuses the drop before any object is touched.
    DEF_TRY
    if (!data || !OnSheet(point))
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = DropEffectForKeys((keyState & MK_CONTROL) != 0, (keyState & MK_SHIFT) != 0);
    // Objects and bitmaps become new objects on the sheet whatever lies under the pointer, so
    // hovering with them leaves the active object alone.
    if (HasMimeFormat(*data, CTranspBaseClass::GetClipboardFormat()) || HasMimeFormat(*data, CF_DIB))
        return effect;
    // Without a possible effect the function stops here, so that a refused drag does not change
    // which object is active.
    if (effect == DROPEFFECT_NONE)
        return effect;
    CTranspBaseClass* under = PtInObject(&point);
    // Activation follows the pointer: leaving an object deactivates it, and only a change of
    // object does any work. Over empty sheet nothing stays active.
    if (under != m_pActiveObject) {
        DeactivateActiveObject();
        if (under)
            ActivateObject(under);
    }
    // An object under the pointer gives its own answer; empty sheet takes the effect chosen by the
    // keys.
    return under ? under->OnDragOver(data, keyState, point) : effect;
    DEF_CATCH("CKestraneView::OnDragOver")
    return DROPEFFECT_NONE;
}

void CKestraneView::OnDragLeave() {}

// The first matching format decides: object block, then text, then bitmap. Data offering both text
// and a bitmap is therefore dropped as text. Data with none of the three returns false.
bool CKestraneView::OnDrop(const QMimeData* data, DROPEFFECT effect, CPoint point)
{
    DEF_TRY
    OnDragLeave();
    if (!data)
        return false;
    if (HasMimeFormat(*data, CTranspBaseClass::GetClipboardFormat()))
        return DropObject(data, effect, point);
    if (HasMimeFormat(*data, CF_TEXT))
        return DropText(data, effect, point);
    if (HasMimeFormat(*data, CF_DIB))
        return DropDIB(data, effect, point);
    DEF_CATCH("CKestraneView::OnDrop")
    return false;
}

namespace {

// The comparison is exact, so DROPEFFECT_NONE, a link or a combination of flags is refused.
bool IsDropAccepted(DROPEFFECT effect) { return effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE; }

} // namespace

bool CKestraneView::DropObject(const QMimeData* data, DROPEFFECT effect, CPoint point)
{
    DEF_TRY
    if (!data || !IsDropAccepted(effect))
        return false;
    // A missing block is not tested here because PasteObject returns false for a null one.
    const CMemBlock block = GetMimeFormat(*data, CTranspBaseClass::GetClipboardFormat());
    return PasteObject(block, point.x, point.y, nullptr);
    DEF_CATCH("CKestraneView::DropObject")
    return false;
}

// Text dropped on an existing object goes to that object; on empty sheet it becomes a new text box
// at the point.
bool CKestraneView::DropText(const QMimeData* data, DROPEFFECT effect, CPoint point)
{
    DEF_TRY
    if (!data || !IsDropAccepted(effect))
        return false;
    if (CTranspBaseClass* under = PtInObject(&point)) {
        // The previously active object is released before the drop, and the target becomes active
        // only after it has received the data. The drop then counts as handled, whatever the
        // target did with it.
        if (under != m_pActiveObject)
            DeactivateActiveObject();
        under->OnDrop(data, effect, point);
        ActivateObject(under);
        return true;
    }
    const CMemBlock text = GetMimeFormat(*data, CF_TEXT);
    if (text.IsNull())
        return false;
    // The block ends in its NUL; the box takes the text before it.
    const QByteArray bytes(reinterpret_cast<const char*>(text.Data()), qsizetype(text.Size()));
    // Bytes "abc", NUL, "xyz" give "abc". Without a NUL indexOf returns -1 and all the bytes are
    // used.
    CreateTextBoxDefault(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')).constData(), &point, true);
    return true;
    DEF_CATCH("CKestraneView::DropText")
    return false;
}

// The bitmap becomes an object of its own even when it lands on an existing one. True means that a
// block was present and handed on, since the result of the creation is not looked at.
bool CKestraneView::DropDIB(const QMimeData* data, DROPEFFECT effect, CPoint point)
{
    DEF_TRY
    if (!data || !IsDropAccepted(effect))
        return false;
    const CMemBlock dib = GetMimeFormat(*data, CF_DIB);
    if (dib.IsNull())
        return false;
    CreateDibObject(dib, &point, true);
    return true;
    DEF_CATCH("CKestraneView::DropDIB")
    return false;
}

bool CKestraneView::IsImageFileSupported(const char* path)
{
    return path && CKestraneDoc::IsImageFormatSupported(CString(path));
}

bool CKestraneView::IsDocumentFile(const char* path)
{
    if (!path)
        return false;
    // suffix() gives the part after the last dot, without the dot, and it is lowered here. The two
    // resource strings must have the same form to match. A name without an extension is never a
    // document.
    const QByteArray ext = QFileInfo(QString::fromUtf8(path)).suffix().toLower().toUtf8();
    return !ext.isEmpty() && (ext == LoadResString(IDS_DOCUMENT_EXT) || ext == LoadResString(IDS_TEMPLATE_EXT));
}

void CKestraneView::OnDropFiles(const QStringList& paths, CPoint point)
{
    // A point outside the viewport is replaced by its top left corner, so the pictures still land
    // in view.
    DEF_TRY
    if (!viewport()->rect().contains(QPoint(point.x, point.y)))
        point = CPoint(0, 0);
    for (const QString& path : paths) {
        // The UTF-8 bytes are held in a local because the calls below take pointers into them.
        const QByteArray name = path.toUtf8();
        // A dropped file is only ever read as a picture here, never run.
        if (IsImageFileSupported(name.constData()))
            CreateImageObject(name.constData(), &point, true);
        else if (!IsDocumentFile(name.constData()))
            ErrorBox(FormatDocumentText(IDS_IMAGE_TYPE_NOT_SUPPORTED, QString::fromUtf8(ExtractFileName(name))));
    }
    // The main window opens every dropped file as well, pictures included.
    ViewRelay().OpenDroppedFiles(paths);
    DEF_CATCH("CKestraneView::OnDropFiles")
}

void CKestraneView::OnEditInsertImage()
{
    DEF_TRY
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = QStringLiteral("bmp");
    request.filter = ResString(IDS_FILTER_ONE_PAGE) + ResString(IDS_FILTER_ONE_PAGE_MORE);
    request.initialDir = ViewRelay().GetGraphicInitialDir();
    // Cancelling ends the command before the remembered folder is changed.
    if (!Ui().FileDialog(request) || request.fileName.isEmpty())
        return;
    const QString folder = QFileInfo(request.fileName).absolutePath();
    // The folder is stored with exactly one closing slash added when needed: "/home/pics" becomes
    // "/home/pics/", while the root "/" stays as it is.
    ViewRelay().SetGraphicInitialDir(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    const CPoint origin(0, 0);
    // A file that does not load leaves the page as it was, without a message.
    CreateImageObject(request.fileName.toUtf8().constData(), &origin, true);
    DEF_CATCH("CKestraneView::OnEditInsertImage")
}

// ---------------------------------------------------------------------------------------
// Qt's drag events, turned into the key state and effects above.

namespace {

unsigned DragKeyState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier ? MK_CONTROL : 0u) | (modifiers & Qt::ShiftModifier ? MK_SHIFT : 0u);
}

// Actions other than copy and move, such as a link, become DROPEFFECT_NONE, which the drop
// functions refuse.
DROPEFFECT FromDropAction(Qt::DropAction action)
{
    return action == Qt::CopyAction ? DROPEFFECT_COPY : action == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

} // namespace

// Works out the effect for the event's position and modifier keys through OnDragOver. Entering,
// moving and dropping share it, so they follow the same rules.
void CKestraneView::AnswerDrag(QDropEvent* event)
{
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    // The shelf and the view itself offer copies only; a plain drag from them still copies.
    AnswerDropEvent(event, [&] { return OnDragOver(event->mimeData(), DragKeyState(event->modifiers()), point); });
}

void CKestraneView::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted at once so that moves over the view keep coming; each move answers its point.
    AnswerDrag(event);
    event->accept();
}

void CKestraneView::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

void CKestraneView::dragLeaveEvent(QDragLeaveEvent* event)
{
    OnDragLeave();
    event->accept();
}

void CKestraneView::dropEvent(QDropEvent* event)
{
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    // Local files are handled first and never reach OnDrop, even if the same data also carries
    // text or a bitmap.
    const QStringList files = DroppedLocalFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        OnDropFiles(files, point);
        return;
    }
    // The drop is answered once more for its final point and keys. This must come before
    // dropAction() is read below, as the answer settles whether and how the drop is taken.
    AnswerDrag(event);
    if (!event->isAccepted())
        return;
    // When nothing could be made of the data the acceptance is withdrawn, so that the drag's
    // source does not see a completed drop.
    if (!OnDrop(event->mimeData(), FromDropAction(event->dropAction()), point))
        event->ignore();
}
