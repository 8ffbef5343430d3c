/*
 * Carries a document through its life: a template makes it, takes ownership and fills it, either
 * as new or from a file, and commands later save or close it. Opening and saving both run
 * Serialize over a CArchive on the file and turn exceptions into a message box and a false answer.
 * Closing goes from OnCloseDocument back into the owning template's Destroy, which frees the
 * object. View notices walk a copy of the view list, so listeners may leave while they are being
 * told.
 */
#include "platform/FrameworkDocument.h"

#include "platform/Archive.h"
#include "platform/LanguageResources.h"
#include "platform/ProcessState.h"
#include "platform/Progress.h"
#include "platform/RecentFiles.h"
#include "platform/RegularFile.h"
#include "platform/UiService.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace {

// What a save gathers before writing, so that a document is written in a few large pieces
// (a disk syncs a file made of many small writes more slowly); more would only touch fresh
// memory on every save, which costs more than it saves (measured on 20-page forms).
constexpr qint64 kSaveBufferBytes = qint64(1) << 17;
ProcessGlobal<SaveFileNamePrompt> savePrompt{SaveFileNamePrompt{}};

QString LocalPath(const CString& path) { return QString::fromUtf8(path); }

QString FileTitle(const CString& path) { return QFileInfo(LocalPath(path)).fileName(); }

// The framework's texts carry the file name as %1.
QString FrameworkText(unsigned id, const QString& name)
{
    // When the resource has no text, the name alone is returned, so the message still says which
    // file it is about.
    QString text = ResString(id);
    return text.isEmpty() ? name : text.replace(QLatin1String("%1"), name);
}

// Format damage shows as such; anything else as a plain failure to open.
unsigned OpenFailureText(const CArchiveException& e)
{
    switch (e.cause()) {
    case CArchiveException::endOfFile:
    case CArchiveException::badIndex:
    case CArchiveException::badClass:
    case CArchiveException::badSchema: return IDP_FRAMEWORK_INVALID_FORMAT;
    default: return IDP_FRAMEWORK_FAILED_TO_OPEN;
    }
}

// OnCmdMsg and OnUpdateCmdUI both read this table, so a command added here reaches handling and
// enabling alike; the count in the type must grow with it.
const std::array<CommandEntry<CDocument>, 3> kCommands{{
    {ID_FILE_CLOSE, &CDocument::OnFileClose},
    {ID_FILE_SAVE, &CDocument::OnFileSave},
    {ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs},
}};
}

void SetSaveFileNamePrompt(SaveFileNamePrompt prompt) { savePrompt = std::move(prompt); }

CDocument::CDocument() = default;

CDocument::~CDocument() = default;

void CDocument::SetTitle(const CString& title)
{
    m_strTitle = title;
    // The copy keeps the loop valid when a listener changes m_views, and the contains test skips a
    // view that an earlier listener removed. A view added meanwhile is not told this time.
    const QList<CDocumentListener*> views = m_views;
    for (CDocumentListener* view : views)
        if (m_views.contains(view))
            view->OnTitleChanged(this);
}

void CDocument::SetPathName(const CString& path, bool addToRecent)
{
    // An empty path only forgets the file: the title and the recent-file list stay as they are.
    if (path.isEmpty()) {
        m_strPathName.clear();
        return;
    }
    // The path is stored before the title is set, so a listener hearing of the new title already
    // reads the new path.
    m_strPathName = QFileInfo(LocalPath(path)).absoluteFilePath().toUtf8();
    SetTitle(FileTitle(m_strPathName).toUtf8());
    if (addToRecent)
        AppRecentFileList().Add(LocalPath(m_strPathName));
}

void CDocument::AddView(CDocumentListener* view)
{
    // Null and a view already listed are ignored, so each view hears of a change once.
    if (view && !m_views.contains(view))
        m_views.append(view);
}

void CDocument::RemoveView(CDocumentListener* view) { m_views.removeAll(view); }

void CDocument::UpdateAllViews(CDocumentListener* sender, const DocChange& change)
{
    const QList<CDocumentListener*> views = m_views;
    for (CDocumentListener* view : views)
        if (view != sender && m_views.contains(view))
            view->OnUpdate(sender, change);
}

bool CDocument::OnNewDocument()
{
    // Emptying comes before clearing the flag, so a DeleteContents that marks the document
    // modified does not leave it so.
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const CString& path)
{
    // The file is opened before anything is emptied: if that fails, the current contents are
    // untouched.
    platform::CRegularFile file;
    if (const int error = file.Open(LocalPath(path)); error != 0) {
        // A FIFO or a device named as the document is refused without reading from it.
        ReportFileError(IDP_FRAMEWORK_FAILED_TO_OPEN, path, platform::OpenErrorText(error));
        return false;
    }
    DeleteContents();
    // Half-read contents are never clean.
    SetModifiedFlag(true);
    // Zero means no failure. The catch blocks only note the message to show, so the archive is
    // already gone when the contents are emptied and the message box runs.
    unsigned failure = 0;
    try {
        CArchive archive(&file, CArchive::load);
        Serialize(archive);
    } catch (const CArchiveException& e) {
        failure = OpenFailureText(e);
    } catch (...) {
        failure = IDP_FRAMEWORK_FAILED_TO_OPEN;
    }
    if (failure) {
        // What was read so far is dropped, but the modified flag set above is not cleared here.
        DeleteContents();
        ReportFileError(failure, path);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const CString& path)
{
    if (path.isEmpty()) {
        ReportFileError(IDP_FRAMEWORK_CANNOT_CREATE_FILE, path);
        return false;
    }
    QSaveFile file(LocalPath(path));
    if (!file.open(QIODevice::WriteOnly)) {
        ReportFileError(IDP_FRAMEWORK_CANNOT_CREATE_FILE, path, file.errorString());
        return false;
    }
    try {
        CArchive archive(&file, CArchive::store, kSaveBufferBytes);
        Serialize(archive);
        // Flushing inside the try brings out a late write error while the save can still be
        // cancelled.
        archive.Flush();
    } catch (...) {
        // The reason is read before cancelWriting, which sets an error of its own. When Serialize
        // throws without a file error, the message carries no reason.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        file.cancelWriting();
        ReportFileError(IDP_FRAMEWORK_FAILED_TO_SAVE, path, reason);
        return false;
    }
    // Only commit puts the new file in place of the old one, and it also fails if an earlier write
    // did, so the modified flag must wait for it.
    if (!file.commit()) {
        ReportFileError(IDP_FRAMEWORK_FAILED_TO_SAVE, path, file.errorString());
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument()
{
    // A listener closing its frame in answer to OnDocumentClosing may call this again. Without the
    // flag, that inner call could destroy the document while the outer loop still runs.
    if (m_closing)
        return;
    m_closing = true;
    const QList<CDocumentListener*> views = m_views;
    for (CDocumentListener* view : views)
        if (m_views.contains(view))
            view->OnDocumentClosing(this);
    m_views.clear();
    DeleteContents();
    // Reset for a document without a template, which outlives this call and can be closed again.
    // With a template, Destroy deletes this object, so no member may be touched afterwards.
    m_closing = false;
    if (m_pDocTemplate)
        m_pDocTemplate->Destroy(this);
}

void CDocument::Serialize(CArchive&) {}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    QString name;
    if (m_strPathName.isEmpty()) {
        name = QString::fromUtf8(m_strTitle);
        if (name.isEmpty())
            name = ResString(IDS_FRAMEWORK_UNTITLED);
    } else {
        name = FileTitle(m_strPathName);
    }
    MessageBoxRequest request;
    request.text = FrameworkText(IDP_FRAMEWORK_ASK_TO_SAVE, name);
    request.title = ApplicationTitle();
    request.style = MB_YESNOCANCEL | MB_ICONQUESTION;
    request.helpId = IDP_FRAMEWORK_ASK_TO_SAVE;
    switch (Ui().MessageBox(request)) {
    // Cancelling the file prompt also counts as a failed save, so the document stays open.
    case IDYES: return DoFileSave();
    case IDNO: return true;
    // Anything but a plain No keeps the changes: closing goes no further.
    default: return false;
    }
}

bool CDocument::DoSave(const CString& path, bool replace)
{
    // A path passed in is used without asking. Otherwise the prompt starts from the document's own
    // path or, when it has none and is not saving a copy, from its title.
    CString newName = path;
    if (newName.isEmpty()) {
        newName = m_strPathName;
        if (replace && newName.isEmpty()) {
            // Propose the title as a file name, cut before anything that reads as a folder.
            newName = m_strTitle;
            // A title of "Tax 3/4" is proposed as "Tax 3"; with no such character the search ends
            // at the end of the name and nothing is cut.
            const auto bad = std::find_if(newName.begin(), newName.end(),
                                          [](char c) { return c == '/' || c == '\\' || c == ':'; });
            newName.truncate(int(bad - newName.begin()));
            if (m_pDocTemplate) {
                // The field may list several extensions: from ".abc;.xyz" the first, ".abc", is
                // taken. One without a leading dot is not added.
                const CString ext = m_pDocTemplate->GetDocString(CDocTemplate::filterExt).split(';').value(0);
                if (ext.startsWith('.'))
                    newName += ext;
            }
        }
        const SaveFileNamePrompt& prompt = savePrompt.get();
        if (!prompt || !prompt(*this, newName, replace))
            return false;
    }
    CWaitCursor wait;
    // A successful OnSaveDocument clears the flag, so its state is noted first to be put back
    // after saving a copy.
    const bool wasModified = IsModified();
    if (!OnSaveDocument(newName))
        return false;
    if (replace)
        SetPathName(newName);
    else
        // A copy saves nothing of the document's own file.
        SetModifiedFlag(wasModified);
    return true;
}

bool CDocument::DoFileSave()
{
    const QFileInfo info(LocalPath(m_strPathName));
    // A file that has since been deleted or made read-only also leads to the prompt, where DoSave
    // proposes the old path again.
    if (m_strPathName.isEmpty() || !info.exists() || !info.isWritable())
        return DoSave(CString());
    return DoSave(m_strPathName);
}

void CDocument::OnFileClose()
{
    // Closing may destroy this object, so nothing can follow it here.
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(CString()); }

bool CDocument::OnCmdMsg(unsigned id) { return RouteCommand<CDocument>(*this, kCommands, id); }

bool CDocument::OnUpdateCmdUI(CCmdUI& ui) { return RouteUpdate<CDocument>(*this, kCommands, ui); }

void CDocument::ReportFileError(unsigned id, const CString& path, const QString& reason)
{
    MessageBoxRequest request;
    request.text = FrameworkText(id, LocalPath(path));
    if (!reason.isEmpty())
        request.text += QLatin1String("\n\n") + reason;
    request.title = ApplicationTitle();
    request.style = MB_OK | MB_ICONEXCLAMATION;
    request.helpId = id;
    Ui().MessageBox(request);
}

CDocTemplate::CDocTemplate(const CString& docStrings, Factory factory)
    : m_docStrings(docStrings.split('\n')), m_factory(std::move(factory))
{
}

CDocTemplate::~CDocTemplate()
{
    // The documents are freed with m_documents after this body, without OnCloseDocument. Clearing
    // the pointer first leaves them no way back to a template that is going away.
    for (const std::unique_ptr<CDocument>& doc : m_documents)
        doc->m_pDocTemplate = nullptr;
}

// A field beyond the end of the template string comes back empty, so a short string is allowed.
CString CDocTemplate::GetDocString(DocStringIndex index) const { return m_docStrings.value(index); }

CDocument* CDocTemplate::OpenDocumentFile(const CString& path, bool addToRecent)
{
    std::unique_ptr<CDocument> made = m_factory ? m_factory() : nullptr;
    if (!made)
        return nullptr;
    // The list owns the document before any later step can fail, because discard relies on Destroy
    // finding it there.
    CDocument* doc = Adopt(std::move(made));
    // Whatever way this ends short of success (a false answer or an exception), the
    // half-made document and its frame go.
    auto discard = qScopeGuard([doc] { doc->OnCloseDocument(); });
    if (!CreateNewFrame(doc))
        return nullptr;
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument())
            return nullptr;
        ++m_untitledCount;
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(path))
            return nullptr;
        // The path is set only after a successful read, so a failed open adds nothing to the
        // recent-file list here.
        doc->SetPathName(path, addToRecent);
    }
    // From here on the document counts as open: an exception in the first update no longer
    // discards it.
    discard.dismiss();
    InitialUpdateFrame(doc);
    return doc;
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    // With m_untitledCount at 2, the name "Form" gives "Form3". The count goes up only after
    // OnNewDocument succeeds, so a failed attempt uses up no number.
    CString name = GetDocString(docName);
    if (name.isEmpty())
        name = LoadResString(IDS_FRAMEWORK_UNTITLED);
    else
        name += CString::number(m_untitledCount + 1);
    doc->SetTitle(name);
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }

// Destroy takes the entry out of the list before calling this, so the emptiness test no longer
// counts the closing document.
void CDocTemplate::RemoveDocument(CDocument* doc)
{
    doc->m_pDocTemplate = nullptr;
    // Numbering starts again once every document of the kind is closed.
    if (m_documents.empty())
        m_untitledCount = 0;
}

QList<CDocument*> CDocTemplate::GetDocuments() const
{
    QList<CDocument*> list;
    for (const std::unique_ptr<CDocument>& doc : m_documents)
        list.append(doc.get());
    return list;
}

bool CDocTemplate::SaveAllModified()
{
    const QList<CDocument*> docs = GetDocuments();
    // The first false ends the round; documents saved before it stay saved, and none is closed
    // here.
    return std::all_of(docs.begin(), docs.end(), [](CDocument* doc) { return doc->SaveModified(); });
}

void CDocTemplate::CloseAllDocuments()
{
    // GetDocuments returns a separate list, which is needed because each close erases an entry
    // from m_documents.
    for (CDocument* doc : GetDocuments())
        doc->OnCloseDocument();
}

CDocument* CDocTemplate::Adopt(std::unique_ptr<CDocument> doc)
{
    CDocument* raw = doc.get();
    m_documents.push_back(std::move(doc));
    AddDocument(raw);
    return raw;
}

void CDocTemplate::Destroy(CDocument* doc)
{
    const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                                 [doc](const std::unique_ptr<CDocument>& d) { return d.get() == doc; });
    if (it == m_documents.end())
        return;
    // The document is taken off the list but kept alive in this local, so RemoveDocument can still
    // use it; it is deleted when the function returns.
    std::unique_ptr<CDocument> owned = std::move(*it);
    m_documents.erase(it);
    RemoveDocument(doc);
}
