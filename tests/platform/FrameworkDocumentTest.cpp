/*
 * Drives documents and their template against real files under the test root: saving, opening,
 * numbering, closing, telling views and routing commands. TestDoc supplies contents and fails on
 * demand, TestTemplate makes such documents and attaches a RecordingView, and PromptScript plays
 * the Save As dialog. Message boxes end up in testenv::Ui(): an answer has to be queued before the
 * call that asks, and the boxes shown are read after it. That record outlasts a single case, so
 * the loops over failures clear it before each one.
 */
#include "platform/Archive.h"
#include "platform/FrameworkDocument.h"
#include "platform/RecentFiles.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A document whose contents are a byte string, written in 100-byte pieces so that a
// failure can strike after part of the file is out.
class TestDoc : public CDocument {
public:
    QByteArray content = QByteArray(1000, 'n');
    // The default of -1 matches no piece index, so storing succeeds. With 1000 bytes the indexes
    // run from 0 to 9, and a value of 10 or more would not fail either.
    int failAfterPieces = -1;  // storing: throws after this many pieces
    bool throwFormatError = false;
    bool throwOther = false;
    bool newResult = true;
    int deleteContentsCalls = 0;

    // One method for both directions. When storing, the failure point is checked before each
    // piece, so 4 means that 400 bytes have gone to the archive when it throws, and 0 that none
    // have. When loading, the exceptions come before anything is read: one is the archive's own
    // type and the other is unrelated to it, so the caller has to deal with both.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            for (int i = 0; i * 100 < content.size(); ++i) {
                if (i == failAfterPieces)
                    throw CArchiveException(CArchiveException::genericException);
                ar.Write(content.mid(i * 100, 100));
            }
            return;
        }
        if (throwFormatError)
            throw CArchiveException(CArchiveException::badSchema);
        if (throwOther)
            throw std::runtime_error("reader failed");
        content = ar.ReadBytes(ar.BytesRemaining());
    }
    void DeleteContents() override
    {
        ++deleteContentsCalls;
        content.clear();
    }
    // The base class runs first, so a false newResult fails a document that has already been set
    // up as new.
    bool OnNewDocument() override { return CDocument::OnNewDocument() && newResult; }
};

// One notification as it was received. The change is copied, because the reference handed to
// OnUpdate need not outlive the call.
struct Update {
    CDocumentListener* sender;
    DocChange change;
};

class RecordingView : public CDocumentListener {
public:
    QList<Update> updates;
    int titleChanges = 0;
    int closings = 0;
    // Runs inside the notification, after it has been recorded, so a test can change the
    // document's views while the document is still going through them.
    std::function<void()> onUpdate;

    void OnUpdate(CDocumentListener* sender, const DocChange& change) override
    {
        updates.append({sender, change});
        if (onUpdate)
            onUpdate();
    }
    void OnTitleChanged(CDocument*) override { ++titleChanges; }
    void OnDocumentClosing(CDocument* doc) override
    {
        ++closings;
        // The view detaches itself during the call, so the document's list of views shrinks while
        // the document is telling them that it closes.
        doc->RemoveView(this);
    }
};

// A template whose documents are TestDocs, set up by a hook before they are filled; it gives
// each document a view, as the application's frames will.
class TestTemplate : public CDocTemplate {
public:
    // Called on each new document before the template receives it. Tests use it to arm a failure
    // or to note the document's address.
    std::function<void(TestDoc&)> prepare;
    // Shared by every document of the template, so its counts add up over all of them.
    RecordingView view;
    QList<CDocument*> added;
    // A removed document may be gone already, so the pointers in this list are compared and not
    // followed.
    QList<CDocument*> removed;
    int initialUpdates = 0;

    // The parts between the newlines are the framework's usual ones: window title, document name,
    // name for File New, filter text, filter extensions and two registration names. The tests rest
    // on the name Form, which becomes Form1 and Form2 in titles, and on the first extension, .fdc,
    // which Save As adds to its proposal.
    TestTemplate()
        : CDocTemplate("\nForm\nForm\nForm files (*.fdc)\n.fdc;.qvt\nForm.Document\nForm Document",
                       [this] {
                           // The lambda is handed to the base class before prepare has been
                           // constructed, so it must not run until the template is complete.
                           auto doc = std::make_unique<TestDoc>();
                           if (prepare)
                               prepare(*doc);
                           return doc;
                       })
    {
    }
    void AddDocument(CDocument* doc) override
    {
        CDocTemplate::AddDocument(doc);
        added.append(doc);
    }
    void RemoveDocument(CDocument* doc) override
    {
        CDocTemplate::RemoveDocument(doc);
        removed.append(doc);
    }
    // The frame comes before the contents are read. That is why a failed open finds the view
    // attached and sends it one closing.
    bool CreateNewFrame(CDocument* doc) override
    {
        doc->AddView(&view);
        return true;
    }
    // Counted because it should follow a successful open once and a failed one not at all.
    void InitialUpdateFrame(CDocument*) override { ++initialUpdates; }
};

QString Folder() { return testenv::Root() + QStringLiteral("/docs"); }

// Creates the docs folder but no folder named inside the argument. The case of the missing folder
// depends on that: "missing/new.fdc" gets a path whose parent does not exist.
CString DocPath(const char* name)
{
    QDir().mkpath(Folder());
    return (Folder() + QLatin1Char('/') + QLatin1String(name)).toUtf8();
}

// Hidden and system files are listed too, so a leftover temporary file shows even under a dotted
// name.
QStringList FolderEntries() { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// Records the Save As proposals and answers with a scripted choice.
struct PromptScript {
    QList<CString> proposals;
    QList<bool> replaceFlags;
    CString answer;
    bool accept = true;

    void Install()
    {
        // The prompt keeps a pointer to this script, so the script has to live as long as a save
        // may ask. The name comes in as the proposal and goes out as the choice.
        SetSaveFileNamePrompt([this](CDocument&, CString& name, bool replace) {
            proposals.append(name);
            replaceFlags.append(replace);
            // A refusal leaves the proposal as it was.
            if (accept)
                name = answer;
            return accept;
        });
    }
};

// --- Saving -------------------------------------------------------------------------------

TEST(FrameworkDocumentSave, WritesTheWholeFileAndTakesThePathOnlyWhenReplacing)
{
    TestDoc doc;
    doc.SetModifiedFlag(true);
    const CString path = DocPath("a.fdc");
    ASSERT_TRUE(doc.DoSave(path));
    EXPECT_EQ(testenv::ReadFile(QString::fromUtf8(path)), doc.content);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "a.fdc");
    EXPECT_EQ(AppRecentFileList().Files(), QStringList{QString::fromUtf8(path)});
    EXPECT_EQ(FolderEntries(), QStringList{"a.fdc"});

    // A copy leaves the document's own path and its modified state alone.
    doc.SetModifiedFlag(true);
    const CString copy = DocPath("copy.fdc");
    ASSERT_TRUE(doc.DoSave(copy, false));
    EXPECT_EQ(testenv::ReadFile(QString::fromUtf8(copy)), doc.content);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "a.fdc");
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

// A save happens completely or not at all. Whether the writer throws after 400 bytes or before the
// first, or the target cannot be created, the document keeps its state, the recent list stays
// empty and exactly one box names the target.
TEST(FrameworkDocumentSave, FailureKeepsTheOldFileThePathAndTheModifiedFlag)
{
    struct Case {
        const char* name;
        bool oldFileExists;
        int failAfterPieces;     // -1: the writer succeeds
        const char* target;      // relative to the docs folder
        unsigned message;
    };
    const Case cases[] = {
        {"throw midway over an old file", true, 4, "old.fdc", IDP_FRAMEWORK_FAILED_TO_SAVE},
        {"throw before anything", true, 0, "old.fdc", IDP_FRAMEWORK_FAILED_TO_SAVE},
        {"throw midway, no old file", false, 4, "new.fdc", IDP_FRAMEWORK_FAILED_TO_SAVE},
        {"folder missing", false, -1, "missing/new.fdc", IDP_FRAMEWORK_CANNOT_CREATE_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        // Without this, files of the previous case could pass for leftovers of this one. DocPath
        // creates the folder again.
        QDir(Folder()).removeRecursively();
        const CString target = DocPath(c.target);
        const QByteArray oldBytes("the old file, which must survive");
        if (c.oldFileExists)
            testenv::WriteFile(QStringLiteral("docs/") + QLatin1String(c.target), oldBytes);
        // Taken after the old file is written and before the save, so a difference afterwards is
        // the save's doing.
        const QStringList before = FolderEntries();

        TestDoc doc;
        const CString ownPath = DocPath("own.fdc");
        // Unlike the target, so a path or title wrongly taken over would show. The false keeps
        // this path out of the recent list, which is expected to be empty below.
        doc.SetPathName(ownPath, false);
        doc.SetModifiedFlag(true);
        doc.failAfterPieces = c.failAfterPieces;

        EXPECT_FALSE(doc.DoSave(target));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetPathName(), ownPath);
        EXPECT_EQ(doc.GetTitle(), "own.fdc");
        // No temporary file is left beside the target.
        EXPECT_EQ(FolderEntries(), before);
        if (c.oldFileExists)
            EXPECT_EQ(testenv::ReadFile(QString::fromUtf8(target)), oldBytes);
        else
            EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(target)));
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, c.message);
        EXPECT_TRUE(testenv::Ui().Boxes()[0].text.contains(QString::fromUtf8(target)));
        EXPECT_TRUE(AppRecentFileList().Files().isEmpty());
    }
}

TEST(FrameworkDocumentSave, SaveAsProposesTheTitleWithTheTemplateExtension)
{
    TestTemplate tmpl;
    // An empty path makes a new document instead of opening a file. The cast holds because the
    // template's factory makes nothing but TestDocs.
    auto* doc = static_cast<TestDoc*>(tmpl.OpenDocumentFile(CString()));
    ASSERT_NE(doc, nullptr);
    PromptScript prompt;
    prompt.Install();

    struct Case {
        CString title;
        CString proposal;
    };
    // The title is cut at the slash or the colon before the extension is added: "a/b" leaves "a"
    // and "c:\x" leaves "c", so a title cannot steer the file into another folder.
    const Case cases[] = {{"Form1", "Form1.fdc"}, {"a/b", "a.fdc"}, {"c:\\x", "c.fdc"}};
    for (const Case& c : cases) {
        doc->SetTitle(c.title);
        prompt.accept = false;
        EXPECT_FALSE(doc->DoSave(CString()));
        EXPECT_EQ(prompt.proposals.last(), c.proposal);
    }
    // The refusals came before any file was created.
    EXPECT_TRUE(FolderEntries().isEmpty());

    // Accepted: saved under the chosen name, which the document takes.
    prompt.accept = true;
    prompt.answer = DocPath("chosen.fdc");
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->DoSave(CString()));
    EXPECT_EQ(doc->GetPathName(), prompt.answer);
    EXPECT_FALSE(doc->IsModified());

    // Saving a copy proposes the document's own path and says it is a copy.
    prompt.accept = false;
    EXPECT_FALSE(doc->DoSave(CString(), false));
    EXPECT_EQ(prompt.proposals.last(), prompt.answer);
    EXPECT_FALSE(prompt.replaceFlags.last());
}

TEST(FrameworkDocumentSave, WithoutAnInstalledDialogSaveAsIsCancelled)
{
    TestDoc doc;
    doc.SetTitle("Form1");
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.DoSave(CString()));
    EXPECT_TRUE(doc.IsModified());
    // A cancelled save is the user's choice and not an error, so it returns false without a box,
    // unlike a failed write.
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST(FrameworkDocumentSave, FileSaveAsksOnlyWhenTheDocumentHasNoFileToWrite)
{
    PromptScript prompt;
    prompt.accept = false;
    prompt.Install();
    TestDoc doc;
    doc.SetTitle("Form1");

    // Never saved: asks.
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_EQ(prompt.proposals.size(), 1);

    // Its file exists: written in place without asking.
    const CString path = DocPath("own.fdc");
    testenv::WriteFile("docs/own.fdc", "old");
    doc.SetPathName(path, false);
    EXPECT_TRUE(doc.DoFileSave());
    // The count staying at 1 is the proof that this save did not ask.
    EXPECT_EQ(prompt.proposals.size(), 1);
    EXPECT_EQ(testenv::ReadFile(QString::fromUtf8(path)), doc.content);

    // Its file went away meanwhile: asks, proposing the old path.
    QFile::remove(QString::fromUtf8(path));
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(prompt.proposals.size(), 2);
    EXPECT_EQ(prompt.proposals[1], path);
}

TEST(FrameworkDocumentSave, SaveModifiedActsOnEachAnswer)
{
    struct Case {
        const char* name;
        int answer;
        bool failSave;
        bool result;
        bool written;
        bool modifiedAfter;
    };
    // The result says whether the caller may go on, not whether a file was written: No gives true
    // with the old file untouched. Only a save that worked clears the modified flag. An answer the
    // box does not offer counts as a refusal to go on.
    const Case cases[] = {
        {"yes saves", IDYES, false, true, true, false},
        {"yes, but the save fails", IDYES, true, false, false, true},
        {"no discards", IDNO, false, true, false, true},
        {"cancel stops", IDCANCEL, false, false, false, true},
        {"an unexpected answer stops", IDOK, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        QDir(Folder()).removeRecursively();
        const CString path = DocPath("form.fdc");
        testenv::WriteFile("docs/form.fdc", "old");
        TestDoc doc;
        doc.SetPathName(path, false);
        doc.SetModifiedFlag(true);
        // The failing save throws after 200 bytes, with the old file still expected to be whole
        // afterwards.
        doc.failAfterPieces = c.failSave ? 2 : -1;
        testenv::Ui().QueueAnswer(c.answer);

        EXPECT_EQ(doc.SaveModified(), c.result);
        // Not exactly one, because a save that fails adds its own error box after the question.
        ASSERT_GE(testenv::Ui().Boxes().size(), 1);
        const MessageBoxRequest& box = testenv::Ui().Boxes()[0];
        // The mask leaves only the set of buttons, so the icon and other style bits are free to
        // change.
        EXPECT_EQ(box.style & MB_TYPEMASK, unsigned(MB_YESNOCANCEL));
        EXPECT_EQ(box.helpId, unsigned(IDP_FRAMEWORK_ASK_TO_SAVE));
        EXPECT_TRUE(box.text.contains(QStringLiteral("form.fdc")));
        EXPECT_EQ(testenv::ReadFile(QString::fromUtf8(path)), c.written ? doc.content : QByteArray("old"));
        EXPECT_EQ(doc.IsModified(), c.modifiedAfter);
    }

    // An unmodified document is not asked about; one never saved is named by its title.
    testenv::Ui().Clear();
    TestDoc clean;
    EXPECT_TRUE(clean.SaveModified());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    clean.SetTitle("Form7");
    clean.SetModifiedFlag(true);
    testenv::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(clean.SaveModified());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes()[0].text.contains(QStringLiteral("Form7")));
}

// --- Opening and new documents --------------------------------------------------------------

TEST(FrameworkDocumentOpen, OpenedDocumentIsCleanWithPathTitleAndRecentEntry)
{
    const QString path = testenv::WriteFile("docs/in.fdc", "file contents");
    TestTemplate tmpl;
    CDocument* opened = tmpl.OpenDocumentFile(path.toUtf8());
    ASSERT_NE(opened, nullptr);
    auto* doc = static_cast<TestDoc*>(opened);
    EXPECT_EQ(doc->content, "file contents");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path.toUtf8());
    EXPECT_EQ(doc->GetTitle(), "in.fdc");
    EXPECT_EQ(doc->GetDocTemplate(), &tmpl);
    EXPECT_EQ(tmpl.GetDocuments(), QList<CDocument*>{doc});
    EXPECT_EQ(tmpl.initialUpdates, 1);
    EXPECT_EQ(AppRecentFileList().Files(), QStringList{path});
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // Without a recent entry when the caller says so.
    const QString other = testenv::WriteFile("docs/other.fdc", "x");
    ASSERT_NE(tmpl.OpenDocumentFile(other.toUtf8(), false), nullptr);
    EXPECT_EQ(AppRecentFileList().Files(), QStringList{path});
}

TEST(FrameworkDocumentOpen, FailedOpenDiscardsTheDocument)
{
    struct Case {
        const char* name;
        bool fileExists;
        bool formatError;
        bool otherError;
        unsigned message;
    };
    // An archive exception for a bad schema is reported as an invalid format. A missing file and
    // an exception of a foreign type share the general message.
    const Case cases[] = {
        {"missing file", false, false, false, IDP_FRAMEWORK_FAILED_TO_OPEN},
        {"format error", true, true, false, IDP_FRAMEWORK_INVALID_FORMAT},
        {"other exception", true, false, true, IDP_FRAMEWORK_FAILED_TO_OPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        QString path = testenv::Root() + QStringLiteral("/docs/bad.fdc");
        QFile::remove(path);
        if (c.fileExists)
            path = testenv::WriteFile("docs/bad.fdc", "damaged");
        TestTemplate tmpl;
        // Filled in by the hook and afterwards only compared as an address, because the document
        // behind it is discarded when the open fails.
        TestDoc* made = nullptr;
        tmpl.prepare = [&](TestDoc& doc) {
            made = &doc;
            doc.throwFormatError = c.formatError;
            doc.throwOther = c.otherError;
        };

        EXPECT_EQ(tmpl.OpenDocumentFile(path.toUtf8()), nullptr);
        EXPECT_TRUE(tmpl.GetDocuments().isEmpty());
        // Added and removed again; its view was told to let go.
        EXPECT_EQ(tmpl.added, QList<CDocument*>{made});
        EXPECT_EQ(tmpl.removed, QList<CDocument*>{made});
        EXPECT_EQ(tmpl.view.closings, 1);
        EXPECT_EQ(tmpl.initialUpdates, 0);
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, c.message);
        EXPECT_TRUE(AppRecentFileList().Files().isEmpty());
    }
}

TEST(FrameworkDocumentOpen, NewDocumentsAreNumberedAndAFailedOneIsDiscarded)
{
    TestTemplate tmpl;
    CDocument* first = tmpl.OpenDocumentFile(CString());
    CDocument* second = tmpl.OpenDocumentFile(CString());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "Form1");
    EXPECT_EQ(second->GetTitle(), "Form2");
    EXPECT_TRUE(first->GetPathName().isEmpty());
    EXPECT_FALSE(first->IsModified());

    // A new document that fails is gone, and its number is used again.
    tmpl.prepare = [](TestDoc& doc) { doc.newResult = false; };
    EXPECT_EQ(tmpl.OpenDocumentFile(CString()), nullptr);
    EXPECT_EQ(tmpl.GetDocuments(), (QList<CDocument*>{first, second}));
    // Without the hook the next document succeeds again.
    tmpl.prepare = nullptr;
    CDocument* third = tmpl.OpenDocumentFile(CString());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetTitle(), "Form3");

    // Once every document is closed, numbering starts again.
    tmpl.CloseAllDocuments();
    EXPECT_TRUE(tmpl.GetDocuments().isEmpty());
    CDocument* again = tmpl.OpenDocumentFile(CString());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTitle(), "Form1");

    // A template that names no document gives the framework's untitled text.
    CDocTemplate plain(CString(), [] { return std::make_unique<TestDoc>(); });
    CDocument* untitled = plain.OpenDocumentFile(CString());
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(untitled->GetTitle(), "Untitled");
}

TEST(FrameworkDocumentOpen, ClosingAsksFirstAndCancelKeepsTheDocument)
{
    TestTemplate tmpl;
    CDocument* doc = tmpl.OpenDocumentFile(CString());
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);

    testenv::Ui().QueueAnswer(IDCANCEL);
    // True means that the command was handled, not that the document closed, so the result is the
    // same for Cancel here and for No below.
    EXPECT_TRUE(doc->OnCmdMsg(ID_FILE_CLOSE));
    EXPECT_EQ(tmpl.GetDocuments().size(), 1);
    EXPECT_EQ(tmpl.view.closings, 0);

    testenv::Ui().QueueAnswer(IDNO);
    // This call takes the document out of the template, so doc is not used after it.
    EXPECT_TRUE(doc->OnCmdMsg(ID_FILE_CLOSE));
    EXPECT_TRUE(tmpl.GetDocuments().isEmpty());
    EXPECT_EQ(tmpl.view.closings, 1);
    EXPECT_EQ(tmpl.removed.size(), 1);
}

TEST(FrameworkDocumentOpen, SaveAllModifiedStopsAtTheFirstCancel)
{
    TestTemplate tmpl;
    CDocument* a = tmpl.OpenDocumentFile(CString());
    CDocument* b = tmpl.OpenDocumentFile(CString());
    CDocument* c = tmpl.OpenDocumentFile(CString());
    ASSERT_TRUE(a && b && c);
    a->SetModifiedFlag(true);
    b->SetModifiedFlag(true);
    c->SetModifiedFlag(true);
    testenv::Ui().QueueAnswer(IDNO);
    testenv::Ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(tmpl.SaveAllModified());
    // The documents are asked about in turn: No on the first goes on, Cancel on the second stops,
    // and the third is not asked about.
    EXPECT_EQ(testenv::Ui().Boxes().size(), 2);

    testenv::Ui().Clear();
    // Answering No left the first document modified, so this round has three questions again and
    // needs three answers.
    for (int i = 0; i < 3; ++i)
        testenv::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(tmpl.SaveAllModified());
    EXPECT_EQ(testenv::Ui().Boxes().size(), 3);
}

// --- Views and commands ---------------------------------------------------------------------

TEST(FrameworkDocumentViews, UpdateAllViewsReachesEveryViewButTheSenderWithTheChange)
{
    TestDoc doc;
    RecordingView a, b, c;
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&c);
    doc.AddView(&b);  // once only
    // Just an address to carry along and compare. Nothing here follows the pointer, so it need not
    // point to a real object of that type.
    auto* object = reinterpret_cast<CTranspBaseClass*>(&doc);
    doc.UpdateAllViews(&b, {DocChangeKind::PageImages, 3, object});
    ASSERT_EQ(a.updates.size(), 1);
    EXPECT_TRUE(b.updates.isEmpty());
    ASSERT_EQ(c.updates.size(), 1);
    EXPECT_EQ(a.updates[0].sender, &b);
    EXPECT_EQ(a.updates[0].change, (DocChange{DocChangeKind::PageImages, 3, object}));

    // A view that goes while the others are told is not told afterwards.
    a.onUpdate = [&] { doc.RemoveView(&c); };
    // A null sender leaves no view out, so b gets its first update here. The change left out of
    // the call defaults to everything, with page -1 and no object.
    doc.UpdateAllViews(nullptr);
    EXPECT_EQ(a.updates.size(), 2);
    EXPECT_EQ(b.updates.size(), 1);
    EXPECT_EQ(b.updates[0].change.kind, DocChangeKind::Everything);
    EXPECT_EQ(b.updates[0].change.page, -1);
    EXPECT_EQ(b.updates[0].change.object, nullptr);
    EXPECT_EQ(c.updates.size(), 1);
    EXPECT_EQ(doc.GetViews(), (QList<CDocumentListener*>{&a, &b}));

    doc.SetTitle("Renamed");
    EXPECT_EQ(a.titleChanges, 1);
    EXPECT_EQ(c.titleChanges, 0);
}

class CommandDoc : public TestDoc {
public:
    int runs = 0;
    bool canRun = false;
    void OnRun() { ++runs; }
    // Sets the enabled state, the check and the text together, so a case can tell that this
    // handler ran from values nobody set.
    void OnUpdateRun(CCmdUI* ui)
    {
        ui->Enable(canRun);
        ui->SetCheck(canRun ? 1 : 0);
        ui->SetText("Run now");
    }
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;
};

// An entry is an id, the method that runs the command and the one that updates its state. 33004
// has no method to run, so its state can be asked for but the command itself counts as unhandled.
constexpr CommandEntry<CommandDoc> kCommandDocTable[] = {
    {33003, &CommandDoc::OnRun, &CommandDoc::OnUpdateRun},
    {33004, nullptr, &CommandDoc::OnUpdateRun},
};

bool CommandDoc::OnCmdMsg(unsigned id)
{
    // The document's own table comes first, and an id it does not handle goes on to CDocument.
    // Without the second half the framework's own commands, such as File Save As, would stop
    // working for this class.
    return RouteCommand<CommandDoc>(*this, kCommandDocTable, id) || CDocument::OnCmdMsg(id);
}

bool CommandDoc::OnUpdateCmdUI(CCmdUI& ui)
{
    return RouteUpdate<CommandDoc>(*this, kCommandDocTable, ui) || CDocument::OnUpdateCmdUI(ui);
}

TEST(FrameworkDocumentCommands, TablesRouteCommandsAndUpdateState)
{
    CommandDoc doc;
    struct Case {
        unsigned id;
        bool canRun;
        bool handled;
        // Tells a command that was disabled on purpose from one nobody touched. 33003 with canRun
        // false gives true here and false for enabled, while 40000 gives false for both.
        bool enableChanged;
        bool enabled;
        // An empty optional means that no handler set the value, which is not the same as a check
        // of 0 or an empty text.
        std::optional<int> check;
        std::optional<CString> text;
    };
    const Case cases[] = {
        {33003, false, true, true, false, 0, CString("Run now")},
        {33003, true, true, true, true, 1, CString("Run now")},
        {33004, true, true, true, true, 1, CString("Run now")},
        // The framework's own commands have handlers and no update handlers: enabled.
        {ID_FILE_SAVE, false, true, true, true, std::nullopt, std::nullopt},
        {ID_FILE_SAVE_AS, false, true, true, true, std::nullopt, std::nullopt},
        // Nobody handles it: the frame will disable it.
        {40000, false, false, false, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doc.canRun = c.canRun;
        // A new object for each case, because it gathers what the handlers set and would carry one
        // case's values into the next.
        CCmdUI ui(c.id);
        EXPECT_EQ(doc.OnUpdateCmdUI(ui), c.handled);
        EXPECT_EQ(ui.EnableChanged(), c.enableChanged);
        EXPECT_EQ(ui.IsEnabled(), c.enabled);
        EXPECT_EQ(ui.Check(), c.check);
        EXPECT_EQ(ui.Text(), c.text);
    }

    EXPECT_TRUE(doc.OnCmdMsg(33003));
    EXPECT_EQ(doc.runs, 1);
    EXPECT_FALSE(doc.OnCmdMsg(33004));  // an update handler alone runs nothing
    EXPECT_FALSE(doc.OnCmdMsg(40000));

    // File Save As through the table reaches the Save As dialog.
    PromptScript prompt;
    prompt.accept = false;
    prompt.Install();
    doc.SetTitle("Form1");
    // Still true although the prompt refuses: the command found its handler, and the outcome of
    // the save is not part of the answer.
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_SAVE_AS));
    EXPECT_EQ(prompt.proposals.size(), 1);
}

} // namespace
