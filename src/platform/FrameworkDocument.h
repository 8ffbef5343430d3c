// The framework's document and document template: a document's title, path and modified
// flag, its views (told of changes through one listener interface), the new, open, save and
// close paths, and the template that makes, owns and discards documents.
#pragma once

#include "platform/CommandIds.h"
#include "platform/CommandUpdate.h"
#include "platform/StringIds.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CDocTemplate;
class CDocument;
// A form object: defined by the layers above; a notice only carries it.
class CTranspBaseClass;

// What changed in a document, for the views and bars that show it.
enum class DocChangeKind {
    Everything,         // redraw and re-read all of it
    ProgramMode,        // the current tool changed: cursors, handles, the active object
    PrinterSettings,    // the printer's page and margins changed
    Records,            // another record is shown, or records were added or removed
    PageImages,         // page images were replaced (page -1: every page)
};

struct DocChange {
    DocChangeKind kind = DocChangeKind::Everything;
    int page = -1;                          // -1: every page
    CTranspBaseClass* object = nullptr;     // null: not about one object
    friend bool operator==(const DocChange&, const DocChange&) = default;
};

// What a view (or anything else showing a document) is told. Listeners are not owned; one
// that goes away removes itself first.
class CDocumentListener {
public:
    virtual ~CDocumentListener() = default;
    // The document changed. `sender` is the listener that made the change, which is not
    // told.
    virtual void OnUpdate(CDocumentListener* sender, const DocChange& change) = 0;
    // The title changed: frames and tabs show it.
    virtual void OnTitleChanged(CDocument* /*doc*/) {}
    // The document is closing: the listener lets go of it (RemoveView) and its frame closes.
    virtual void OnDocumentClosing(CDocument* /*doc*/) {}
};

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title);
    // "" for a document never saved or opened.
    const CString& GetPathName() const { return m_strPathName; }
    // Takes the path made absolute, the file's name as the title, and with addToRecent puts
    // the file on the application's recent-file list.
    virtual void SetPathName(const CString& path, bool addToRecent = true);

    virtual bool IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void AddView(CDocumentListener* view);
    // Closing the last view's frame closes the document; that is the frame's call
    // (OnCloseDocument), not a side effect of removing a view.
    void RemoveView(CDocumentListener* view);
    const QList<CDocumentListener*>& GetViews() const { return m_views; }
    // Tells every view but the sender; views may come and go while they are told.
    void UpdateAllViews(CDocumentListener* sender, const DocChange& change = {});

    // A new document: empties it and clears the modified flag.
    virtual bool OnNewDocument();
    // Reads the file through Serialize. A file that cannot be read shows a message and gives
    // false; the contents may then be half-read, and the caller discards the document.
    virtual bool OnOpenDocument(const CString& path);
    // Writes the file through Serialize to a temporary file beside it, which replaces the
    // file only when everything was written. On any failure the old file stays as it was,
    // the modified flag is unchanged, a message is shown and the answer is false.
    virtual bool OnSaveDocument(const CString& path);
    // Tells the views, empties the document and, when a template owns it, destroys it:
    // the document must not be used after this call.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // The contents in both directions; a failure throws (CArchiveException or any other).
    virtual void Serialize(CArchive& archive);

    // Asks whether to save a modified document: Yes saves (false when that fails), No goes
    // on without saving, Cancel gives false. True at once for an unmodified document.
    virtual bool SaveModified();
    // Saves to path, asking for a file when path is "". With replace the document takes
    // the new path; without it a copy is written and the document, its path and its
    // modified flag stay as they were.
    virtual bool DoSave(const CString& path, bool replace = true);
    // File Save: to the document's own file, or asking for one when it has none or cannot
    // write it.
    virtual bool DoFileSave();

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;

protected:
    // A framework message naming a file: the text of `id` with %1 replaced by the path.
    static void ReportFileError(unsigned id, const CString& path, const QString& reason = QString());

    CString m_strTitle;
    CString m_strPathName;
    bool m_bModified = false;

private:
    friend class CDocTemplate;

    CDocTemplate* m_pDocTemplate = nullptr;
    QList<CDocumentListener*> m_views;
    bool m_closing = false;
};

// Asks for the file to save a document to (the Save As dialog). fileName comes in with the
// proposal and goes out with the choice; replace is false for saving a copy. False when the
// user cancelled. The application installs the dialog; without one every prompt is cancelled.
using SaveFileNamePrompt = std::function<bool(CDocument& doc, CString& fileName, bool replace)>;
void SetSaveFileNamePrompt(SaveFileNamePrompt prompt);

// Makes documents of one kind, owns them while they are open and discards those that could
// not be made. The document strings are the template's resource string: fields separated by
// '\n' in the order of DocStringIndex.
class CDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    using Factory = std::function<std::unique_ptr<CDocument>()>;

    CDocTemplate(const CString& docStrings, Factory factory);
    virtual ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    CString GetDocString(DocStringIndex index) const;

    // An empty path makes a new document (default title, then OnNewDocument); a path opens
    // that file (OnOpenDocument, then SetPathName). A document that fails either way is
    // destroyed and the answer is null.
    virtual CDocument* OpenDocumentFile(const CString& path, bool addToRecent = true);
    // The document name with a running number ("Form1", "Form2" ...), or the framework's
    // "untitled" text when the template names no document.
    virtual void SetDefaultTitle(CDocument* doc);

    // Hooks around the document list; a document is added before it is filled and removed
    // just before it is destroyed.
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    // The frame and views of a new document, made before it is filled (false fails the new
    // or open), and their first update after it was filled. Without a window system there
    // are none.
    virtual bool CreateNewFrame(CDocument* /*doc*/) { return true; }
    virtual void InitialUpdateFrame(CDocument* /*doc*/) {}

    QList<CDocument*> GetDocuments() const;
    // Asks about every modified document in turn; false as soon as one answer cancels.
    bool SaveAllModified();
    void CloseAllDocuments();

private:
    friend class CDocument;
    CDocument* Adopt(std::unique_ptr<CDocument> doc);
    void Destroy(CDocument* doc);

    QList<CString> m_docStrings;
    Factory m_factory;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    int m_untitledCount = 0;
};
