// What the document's tests share: bitmaps and image files to build pages from, a shell that
// records what the document asks of the application, a listener standing in for a view, and
// objects placed on a document's pages.
#pragma once

#include "document/DocumentShell.h"
#include "platform/FrameworkDocument.h"
#include "document/KestraneDoc.h"
#include "imaging/LMyBitmap.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTranspCheckMark;
class CTranspText;

namespace doctest {

// A 24-bit bitmap whose every pixel tells its place, so that any change of the pixels shows.
LMyBitmap PatternBitmap(int width, int height, int dpi, int seed = 0);
// Pixels and resolutions alike.
bool SameBitmap(const LBitmapBase& a, const LBitmapBase& b);

struct PageSpec {
    int width;
    int height;
    int dpi;   // 0: the file stores none
};
// A multi-page TIFF below the test's root.
QString WriteTiff(const QString& name, const std::vector<PageSpec>& pages);

// The page cache file's content, "" when the page has none.
QByteArray CacheContent(const PAGEINFO* page);
// The page image as the document writes it (int32 n and the PNG).
QByteArray StoredImage(PAGEINFO* page);

// A FIFO below the test's root. Were a reader to wait in its open for a writer, the guard
// lets it go after a while (it then reads an empty file) and says so, so that a test fails
// instead of hanging.
class FifoGuard {
public:
    explicit FifoGuard(const QString& name);
    ~FifoGuard();
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    const QString& Path() const { return m_path; }
    bool ReleasedAWaitingReader();

private:
    struct State;
    QString m_path;
    std::unique_ptr<State> m_state;
};

class FakeShell final : public CDocumentShell {
public:
    FakeShell() { SetDocumentShell(this); }
    ~FakeShell() override { SetDocumentShell(nullptr); }

    int updateTools = 0;
    int defaultDrawingAttr = 0;
    int deactivations = 0;
    QList<CKestraneDoc*> titleChanges;
    int activePage = 0;

    // The dialogs' answers; a prompt without a file name is cancelled.
    int tiffChoice = 0;
    int jpegLevel = 0;
    CString savePath;
    QList<SaveImageFileDialog> prompts;

    // The correction: null fails it as the library would.
    std::function<bool(const LBitmapBase&, LBitmapBase&)> correct;
    QList<ColCorrectionParams> corrections;

    void UpdateTools() override { ++updateTools; }
    void SetDefaultDrawingAttr() override { ++defaultDrawingAttr; }
    void DocumentTitleChanged(CKestraneDoc* doc) override { titleChanges.append(doc); }
    void DeactivateActiveObject() override { ++deactivations; }
    int GetActivePage(CKestraneDoc*) override { return activePage; }
    bool PromptSaveImageFile(SaveImageFileDialog& dialog) override;
    int AskTiffOptions() override { return tiffChoice; }
    int AskJpegOptions() override { return jpegLevel; }
    bool CorrectBitmap(const LBitmapBase& source, LBitmapBase& result, const ColCorrectionParams& params,
                       int argument) override;
};

// A view as the document sees it: it records what it was told.
class RecordingView final : public CDocumentListener {
public:
    explicit RecordingView(CDocument& doc) : m_doc(doc) { doc.AddView(this); }
    ~RecordingView() override { m_doc.RemoveView(this); }
    void OnUpdate(CDocumentListener*, const DocChange& change) override { changes.append(change); }

    QList<DocChange> changes;

private:
    CDocument& m_doc;
};

// Objects appended to a page of a document with names from the document, as the view makes
// them; text boxes and check marks also get their field.
CTranspText* AddText(CKestraneDoc& doc, int page, const char* text);
CTranspCheckMark* AddCheck(CKestraneDoc& doc, int page, bool checked);
// A text box that is a form field, as one comes back from a file.
CTranspText* AddFieldText(CKestraneDoc& doc, int page);
// The text boxes' texts and the check marks' states ("1"/"0") of a page, in list order.
QList<CString> ShownValues(const CKestraneDoc& doc, int page);
// The display texts of one record of a page's table.
QList<CString> RecordValues(const CKestraneDoc& doc, int page, int record);

} // namespace doctest
