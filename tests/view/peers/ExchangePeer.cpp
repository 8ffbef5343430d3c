// One running copy of the form view for the tests of exchange between two processes: a view
// on a one-page document, on whatever display the process is started on.
//
//   exchange_peer <language file> copy-group <out>    copies a selected group of every kind
//   exchange_peer <language file> copy-picture <out>  copies an active picture
//   exchange_peer <language file> paste <out>         waits for something to paste, pastes
//
// A copying peer writes what it copied, says "ready" on its standard output and keeps the
// clipboard until its standard input ends. The pasting peer writes what it received and
// made, each pasted picture's pixels to <out>.picture<n>.png and its window to <out>.view.png.
// Every wait has a deadline; a peer that runs out of time exits with status 2.
#include "../ViewTestSupport.h"
#include "ServeUntilReleased.h"

#include "imaging/LBitmapBase.h"
#include "objects/TranspBaseClass.h"
#include "objects/TranspImage.h"
#include "platform/Clipboard.h"
#include "platform/CommandIds.h"
#include "platform/CommandUpdate.h"
#include "platform/LanguageResources.h"
#include "view/ObjectListBlock.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <typeinfo>

using namespace viewtest;

namespace {

constexpr int kWaitMs = 20000;

QByteArray Hex(const CMemBlock& block) { return block.Bytes().toHex(); }

CRect Ref(CTranspBaseClass* object)
{
    CRect r;
    object->GetPasteRefPoints(&r);
    return r;
}

QByteArray RectText(const CRect& r)
{
    return QByteArray::number(r.left) + ' ' + QByteArray::number(r.top) + ' ' + QByteArray::number(r.right) + ' ' +
           QByteArray::number(r.bottom);
}

// One line per object: its kind, flags, paste reference rectangle and data block.
void WriteObject(QTextStream& out, CTranspBaseClass* object, const QByteArray& extra = {})
{
    out << "object " << CTranspBaseClass::GetObDataKind(object->GetObData()) << ' ' << (object->IsSelected() ? 1 : 0)
        << ' ' << (object->IsFocused() ? 1 : 0) << ' ' << RectText(Ref(object)) << ' ' << Hex(object->GetObData());
    if (!extra.isEmpty())
        out << ' ' << extra;
    out << '\n';
}

CTranspBaseClass* Picture(ViewFixture& f, CPoint at, int w, int h, bool activate)
{
    LBitmapBase bitmap;
    if (bitmap.SetImage(CellImage(w, h), 300, 300) != IMG_SUCCESS)
        return nullptr;
    return f.view->CreateDibObject(bitmap.ConvertToDIB(), &at, activate);
}

bool PasteEnabled(ViewFixture& f)
{
    CCmdUI ui(ID_EDIT_PASTE);
    return f.view->OnUpdateCmdUI(ui) && ui.IsEnabled();
}

int CopyGroup(ViewFixture& f, QTextStream& out)
{
    const CRect box(40, 40, 100, 80), ellipse(120, 40, 180, 90);
    const CPoint a(30, 150), b(90, 190), centre(200, 200), mark(250, 60), text(60, 250);
    const std::vector<CTranspBaseClass*> objects = {
        f.view->CreateRectangle(&box, false),
        f.view->CreateEllipse(&ellipse, false),
        f.view->CreateLine(&a, &b, false),
        f.view->CreateCircle(&centre, 20, false),
        f.view->CreateCheckMark(&mark, false),
        f.view->CreateTextBox("text from the other program", &text, false),
        Picture(f, CPoint(300, 150), 30, 20, false),
    };
    for (CTranspBaseClass* object : objects) {
        if (!object)
            return 3;
        object->SetSelected(true);
    }
    f.view->DeactivateActiveObject();
    if (!f.view->OnCmdMsg(ID_EDIT_COPY))
        return 3;
    for (CTranspBaseClass* object : f.page->Objects())
        WriteObject(out, object);
    if (!OpenClipboard())
        return 3;
    out << "block " << Hex(GetClipboardData(CTranspBaseClass::GetClipboardFormat2())) << '\n';
    CloseClipboard();
    out.flush();
    return ServeUntilReleased(kWaitMs);
}

int CopyPicture(ViewFixture& f, QTextStream& out)
{
    CTranspBaseClass* picture = Picture(f, CPoint(60, 60), 37, 23, true);
    if (!picture || !f.view->OnEditCopy())
        return 3;
    WriteObject(out, picture);
    out.flush();
    return ServeUntilReleased(kWaitMs);
}

int Paste(ViewFixture& f, QTextStream& out, const QString& outPath)
{
    out << "enabled-at-start " << (PasteEnabled(f) ? 1 : 0) << '\n';
    out.flush();
    std::fputs("waiting\n", stdout);
    std::fflush(stdout);
    // The other program's copy reaches us as a change of the clipboard's owner.
    const QDeadlineTimer deadline(kWaitMs);
    while (!PasteEnabled(f)) {
        if (deadline.hasExpired())
            return 2;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    if (!OpenClipboard())
        return 3;
    const CMemBlock block = GetClipboardData(CTranspBaseClass::GetClipboardFormat2());
    CloseClipboard();
    out << "block " << Hex(block) << '\n';
    f.doc.SetModifiedFlag(false);
    f.relay.mode = MODE_TEXT;
    f.view->OnCmdMsg(ID_EDIT_PASTE);
    out << "mode " << f.relay.mode << '\n' << "modified " << (f.doc.IsModified() ? 1 : 0) << '\n';
    std::vector<ObjectListRecord> records;
    ParseObjectList(block, &records);
    const CTranspObjectList& made = f.page->Objects();
    for (qsizetype i = 0; i < made.size(); ++i) {
        CTranspBaseClass* object = made.at(i);
        // Its data once moved back onto the reference corner it was copied from: what is left
        // of any difference is not the placement.
        QByteArray movedBack = "-";
        if (std::size_t(i) < records.size()) {
            const CRect at = Ref(object), from = records[std::size_t(i)].ref;
            object->MoveBy(from.left - at.left, from.top - at.top);
            movedBack = Hex(object->GetObData());
            object->MoveBy(at.left - from.left, at.top - from.top);
        }
        WriteObject(out, object, movedBack);
        LBitmapBase pixels;
        if (auto* picture = dynamic_cast<CTranspImage*>(object); picture && picture->GetBitmap(&pixels))
            pixels.ToImage().save(outPath + QStringLiteral(".picture%1.png").arg(i));
    }
    f.view->grab().save(outPath + QStringLiteral(".view.png"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halden Corvid"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Orlin"));
    if (argc != 4 || !LoadLanguageResources(QString::fromLocal8Bit(argv[1])))
        return 4;
    const QByteArray mode = argv[2];
    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 4;
    QTextStream out(&file);
    CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    CTranspBaseClass::SetClipboardFormat2(RegisterClipboardFormat("Corvid Applications Transparent Objects Fmt 2"));
    int status = 4;
    {
        ViewFixture f(CellImage(1200, 1200), 300);
        f.relay.modeChanged = [&f] { f.doc.ProgramModeChanged(); };
        if (mode == "copy-group")
            status = CopyGroup(f, out);
        else if (mode == "copy-picture")
            status = CopyPicture(f, out);
        else if (mode == "paste")
            status = Paste(f, out, file.fileName());
    }
    out.flush();
    return status;
}
