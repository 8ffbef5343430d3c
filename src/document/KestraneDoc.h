// The document: one open form with its pages. It fills itself from the application's pending
// new-document request, keeps the pages' images with their undo and caches, the records of
// the form's fields and the exchange of values between the current record and the objects.
// Its views and bars hear of changes only through the framework document's listeners, told
// what kind of change on which page (DocChange).
#pragma once

#include "document/DocFileFormat.h"
#include "platform/CommandIds.h"
#include "document/DocFileReader.h"
#include "document/DocFileWriter.h"
#include "platform/FrameworkDocument.h"
#include "platform/Geometry.h"
#include "document/PageInfo.h"
#include "platform/StringIds.h"
#include "platform/WinTypes.h"

#include <QList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CTranspBaseClass;
class CTranspText;
class CViewHost;
class LBitmapBase;
class LBitmapList;

// The kinds that name objects, in the order of the name counters.
enum ObjectNameKind : int {
    NAME_TEXT,
    NAME_CHECKMARK,
    NAME_CIRCLE,
    NAME_ELLIPSE,
    NAME_FREEHAND,
    NAME_IMAGE,
    NAME_LINE,
    NAME_RECTANGLE,
    NAME_KIND_COUNT
};
static_assert(int(NAME_KIND_COUNT) == int(DOCFILE_NAME_COUNTERS), "the file holds one name counter per named kind");

class CKestraneDoc : public CDocument, private CDocFileBuilder, private CDocFileContent {
public:
    CKestraneDoc();
    ~CKestraneDoc() override;

    // ---- Pages and lists. Page indexes are 0-based; an index naming no page gives null or
    // false, and the other per-page operations do nothing for it.
    int GetPageCount() const { return m_nPageCount; }
    PAGEINFO* GetPageInfo(int page) const;
    // Read only: a page's objects change through its own methods (PAGEINFO::AddObject ...).
    const CTranspObjectList* GetObjectsList(int page) const;
    const QList<CTranspText*>* GetFieldObjectsList(int page) const;
    CEraseList* GetErasedList(int page) const;
    bool AreObjectsPresent() const;
    // No page has an image and no page holds an object.
    bool IsEmpty() const;
    // For the file readers: onto the page the object's page index names (during a merge onto
    // the current page, the view's page), a form field also onto the field-object list.
    // Null, with the object destroyed, when there is no such page.
    CTranspBaseClass* AddObjectToList(std::unique_ptr<CTranspBaseClass> object);
    // Deletes an object of the page its page index names, as PAGEINFO::RemoveObject does;
    // false when that page does not hold it.
    bool RemoveObject(CTranspBaseClass* object);
    void UpdateAllObjectsPageNumbers();
    // Moves the page at `from` to index `to` (the page commands' move left and right): the
    // pages that changed place have their images marked modified, so that they are written
    // again, the objects get their new page indexes and the document is modified. False for
    // an index naming no page.
    bool MovePage(int from, int to);
    // Refused for the only page and for an index naming no page. The caller fixes the page
    // indexes of later pages' objects (UpdateAllObjectsPageNumbers).
    bool DeletePage(int page);
    int GetPageNumber(const PAGEINFO* page) const;
    void DeleteAllObjectsAndPages();

    // ---- Filling a document.
    bool OnNewDocument() override;
    bool OnOpenDocument(const CString& path) override;
    bool SaveModified() override;
    void MergeToDoc(const CString& path);
    bool IsMergeMode() const { return m_bMergeMode; }
    bool IsMergePageByPage() const { return m_bMergePageByPage; }
    void SetMergePageByPage(bool byPage) { m_bMergePageByPage = byPage; }

    // ---- Names and document values.
    // The next name for the object's kind ("Text0", "CheckMark0" ...); with unique, the first
    // such name no object of the document has. Empty for an object of no named kind.
    CString GetUniqueObjectName(CTranspBaseClass* object, bool unique);
    std::int32_t GetNameCounter(int kind) const;
    void SetNameCounter(int kind, std::int32_t value);
    double GetScale() const { return m_dScale; }
    CPoint GetPrintOffset() const { return m_PrintOffset; }
    void SetPrintOffset(CPoint offset) { m_PrintOffset = offset; }
    bool IsAutoCreated() const { return m_bAutoCreated; }
    bool IsFromVirtualPrinter() const { return m_bFromVirtualPrinter; }
    CPoint GetScreenResolution() const { return m_ScreenResolution; }
    const CString& GetSourceImagePath() const { return m_strSourceImagePath; }
    void SetSourceImagePath(const CString& path) { m_strSourceImagePath = path; }
    const CString& GetBaseTitle() const { return m_strBaseTitle; }
    // The shown title is the title and, when the pages came from an image file, " - " and
    // that file's name.
    void SetTitle(const CString& title) override;
    void UpdateTitle() { SetTitle(m_strBaseTitle); }
    // Only document and template files become the document's path (only documents go on the
    // recent-file list); the main frame retitles the document's tab either way.
    void SetPathName(const CString& path, bool addToRecent = true) override;
    void ProgramModeChanged();
    void UpdatePrinterSettings();

    // The text box the view created last, which it may still remove when it is left empty.
    // Cleared when the document destroys that box.
    CTranspText* GetNewTextBox() const { return m_pNewTextBox; }
    void SetNewTextBox(CTranspText* box) { m_pNewTextBox = box; }

    // ---- Page images.
    LBitmapBase* GetBitmapPage(int page) const;
    LBitmapBase* GetCurrentBitmap(int page) const;
    bool IsImageAvailable(int page) const;
    bool IsImageAvailable() const;
    bool IsImageModified() const;
    void SetImageModified(bool modified);
    CPoint GetPageSize(int page) const;
    // Never 0: a page without an image, or whose image knows no resolution, has the screen's.
    CPoint GetPageResolution(int page) const;
    // Values below 1 are refused.
    void SetPageResolution(int page, const CPoint* dpi);
    CPoint GetPageImagePos(int page) const;
    void SetPageImagePos(int page, int x, int y);
    void SetPageImagePos(int page, const CPoint* pos);
    void SavePageAsUndo(int page);
    void UndoPage(int page);
    bool IsPageUndo(int page) const;
    // Each changes the page image with progress and Esc. On success the undo image holds the
    // image before the change and the page and the document are modified; a failed or
    // cancelled change leaves the page, its undo image and the flags as they were.
    bool DoCropPage(int page, const CRect* rect);
    bool RotatePage(int page, int degrees);
    bool RotatePage(int page, double radians);
    // Any angle, in hundredths of a degree.
    bool RotatePageHundredths(int page, int hundredths);
    bool FlipImage(int page);
    bool ReverseImage(int page);
    bool InvertImage(int page);
    bool SetImageBrightness(int page, int value);
    bool SetImageContrast(int page, int value);
    bool DoColorCorrectionA(int page, const CRect* rect);
    bool DoColorCorrectionB(int page, const CRect* rect);
    // bmp, tif, tiff, pcx, jpg or png.
    static bool IsImageFormatSupported(const CString& path);
    // The format code by extension, asking the TIFF or JPEG options; false for Cancel or an
    // extension of no format.
    bool GetImageFormatParams(const CString& path, int bitsPerPixel, int* format, int* quality);
    // Every page image into one file, replacing it only once the whole file is written; asks
    // for the file when path is empty.
    bool SaveImage(const CString& path, const CString& fileName);

    // ---- Records.
    int GetCurrentRecord() const { return m_nCurrentRecord; }
    // Kept within the records the pages have.
    void SetCurrentRecord(int record);
    int GetRecordsCount() const;
    int InsertRecord(int position);
    int AddRecord() { return InsertRecord(-1); }
    void RecordsCreateNew(bool duplicate);
    void InitPageDBTable(PAGEINFO* page);
    void AddDBField(CTranspBaseClass* object, int page);
    // Removes the field of the object at that index of the page's object list.
    void DeleteDBField(int position, int page);
    bool AllValuesOfDBFieldIsNull(CTranspBaseClass* object);
    // save: the objects' values into the current record; otherwise the current record's
    // values into the objects.
    void DoFieldsExchange(bool save);
    int CorrectFieldsCount();
    void CorrectBug();

    // ---- Building pages.
    bool OpenImage(const CString& path);
    bool CreateFromBitmap(const LBitmapBase* bitmap, int x, int y);
    // Empties the list.
    bool CreateFromBitmapList(LBitmapList* list);
    bool CreateFromPagesList(const QList<PAGEINFO*>& pages);
    bool AppendPagesFromPagesList(const QList<PAGEINFO*>& pages);
    bool AppendPageFromBitmap(const LBitmapBase* bitmap);
    bool AppendPagesFromBitmapList(LBitmapList* list);
    // Takes ownership of the page.
    bool AppendPage(PAGEINFO* page);
    bool InitAbsentBitmaps(const LBitmapBase* bitmap);

    // The document's first view as the objects know it; null without one.
    CViewHost* GetFirstView() const;

    // ---- The document file (DocFile*.cpp). Reading refuses damage with a message and an
    // archive exception; a merge reads into a staging document and changes this one only when
    // the whole file was read. Writing throws on any failure so that the framework's save
    // keeps the old file. The file's kind comes from the archive's file name.
    void Serialize(CArchive& archive) override;
    // Reads a document or template from any byte stream (a file's or a buffer's), merging it
    // when the source says so, and shows nothing of the reader's: a refusal comes back with
    // its text, damage of the stream as the archive's exception.
    DocFileResult ReadDocFile(CArchive& archive, const DocFileSource& source);
    // Writes the document onto any byte stream as that kind of file (a template for a
    // template file); throws on any failure and shows nothing.
    void WriteDocFile(CArchive& archive, docfile::Kind kind);
    void StoringSerialize(CArchive& archive);
    void LoadingSerialize(CArchive& archive);
    void SerializeImage(CArchive& archive);
    static void ReadStringFromArchive(CArchive& archive, CString& out);
    static void WriteStringInArchive(CArchive& archive, const CString& text);
    // The extension is checked before any file is touched.
    bool OnSaveDocument(const CString& path) override;
    bool IsTemplate() const { return m_bIsTemplate; }
    bool IsSaveFieldsMode() const { return m_bSaveFieldsMode; }
    bool IsTemplateWithoutImage() const { return m_bTemplateWithoutImage; }
    void SetTemplateWithoutImage(bool without) { m_bTemplateWithoutImage = without; }
    const DOCOPTIONS& GetDocOptions() const { return m_DocOptions; }
    void SetDocOptions(const DOCOPTIONS& options) { m_DocOptions = options; }
    // The source image path came from a file, not from the user: Save Image asks for the
    // file to write instead of overwriting it.
    bool IsSourcePathFromFile() const { return m_bSourcePathFromFile; }
    bool SaveAsTemplate();
    void OnFileSaveAsTemplate();
    void OnFileSaveFields();
    void OnDocProperties();

    // ---- Export and Save as PDF (DocExport.cpp).
    void OnFileExportTo();
    void ExportTo(const CString& path, bool document);
    void WriteToGraphicFile(const CString& path, bool document);
    void WriteToEmf(const CString& path);
    // 1 after a complete PDF, -1 on failure (the old file, if any, unchanged). firstPage below
    // 0: from the first page; pageCount below 0: to the last.
    int SaveAsPDF(const CString& path, int firstPage, int pageCount, bool forMail);
    // 0 when the user cancels, else SaveAsPDF's result.
    int OnSaveAsPDF();
    void OnFileSaveAsPDFCommand() { OnSaveAsPDF(); }
    // Mail: the pages in the chosen format as attachments made in the private temporary
    // folder, kept there until the program ends. Fax: the document printed on the chosen
    // printer.
    void OnFileSendByMail();
    void OnFileSendByFax();
    const CString& GetLastPdfName() const { return m_strLastPdfName; }

    // ---- Commands.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;
    void OnFileSaveImage();
    void OnUpdateFileSaveImage(CCmdUI* ui);
    void OnFileSaveImageAs();
    void OnUpdateFileSaveImageAs(CCmdUI* ui);
    void OnFileRevertImage();
    void OnUpdateFileRevertImage(CCmdUI* ui);
    void OnDBMoveOnFirstRecord();
    void OnDBMoveOnPrevRecord();
    void OnUpdateDBMoveOnPrevRecord(CCmdUI* ui);
    void OnDBMoveOnNextRecord();
    void OnUpdateDBMoveOnNextRecord(CCmdUI* ui);
    void OnDBMoveOnLastRecord();
    void OnDBInsertRecordDuplicate();
    void OnDBDeleteRecord();
    void OnUpdateDBDeleteRecord(CCmdUI* ui);

private:
    // The builder the file reader fills (DocFileLoad.cpp); PageCount and Page also serve the
    // writer.
    void SetFileValues(double scale, CPoint printOffset, bool fromVirtualPrinter) override;
    void SetStoredCurrentRecord(std::int32_t record) override;
    std::array<std::int32_t, DOCFILE_NAME_COUNTERS>& NameCounters() override;
    DOCOPTIONS& DocOptions() override;
    int PageCount() const override;
    PAGEINFO* Page(int page) override;
    void AppendNewPage() override;
    CTranspBaseClass* AddLoadedObject(std::unique_ptr<CTranspBaseClass> object) override;
    CString NextObjectName(CTranspBaseClass* object) override;
    CPoint PageResolution(int page) const override;
    bool OpenSourceImage(const CString& path) override;
    void SetSourceImageFromFile(const CString& path) override;
    CString SourceImagePath() const override;
    // What the file writer reads (DocFileSave.cpp).
    Values FileValues() const override;
    void StoreFieldValues() override;
    CTranspText* PendingTextBox() const override;
    bool FieldNeverFilled(CTranspBaseClass* object) override;

    // The repairs and the field exchange that end every load, on the document that keeps
    // the result.
    void FinishLoad(const CDocFileReader::State& state);
    void CommitMerge(CKestraneDoc& staging, const CDocFileReader::State& state);
    PAGEINFO* NewPage();
    // Every page of an image file, decoded and cached apart from the document; an IMG_ code.
    int BuildPagesFromFile(const QString& path, std::vector<std::unique_ptr<PAGEINFO>>& out);
    // The page a loaded object goes to: during a merge onto the current page, the view's.
    PAGEINFO* PageForLoadedObject(CTranspBaseClass* object);
    // The frame every page-image operation shares: the page must have an image; `change`
    // runs on the page image with progress on and answers an imaging code.
    template <typename Change> bool ChangePageImage(int page, unsigned failureText, Change change);
    bool DoColorCorrection(int page, const CRect* rect, bool regionA);
    void MoveToRecord(int record);
    void RecordChanged();
    // Pads every page to the largest record count any page has.
    void PadRecords(int count);

    bool m_bFromVirtualPrinter = false;
    QList<PAGEINFO*> m_Pages;
    // The page whose image was asked for last and the way paging went to it, for reading
    // ahead.
    mutable int m_nLastPageAsked = 0;
    mutable int m_nPagingStep = 1;
    CString m_strSourceImagePath;
    int m_nCurrentRecord = 0;
    double m_dScale = 0.00001;
    CPoint m_PrintOffset;
    CString m_strBaseTitle;
    CPoint m_ScreenResolution;
    bool m_bAutoCreated = false;
    int m_nPageCount = 0;
    std::array<std::int32_t, NAME_KIND_COUNT> m_NameCounters{};
    CTranspText* m_pNewTextBox = nullptr;
    bool m_bMergeMode = false;
    bool m_bMergePageByPage = false;
    bool m_bIsTemplate = false;
    bool m_bSaveFieldsMode = false;
    bool m_bTemplateWithoutImage = false;
    bool m_bSourcePathFromFile = false;
    // A staging document of a merge: nothing outside it is opened, shown or changed.
    bool m_bMergeStaging = false;
    DOCOPTIONS m_DocOptions;
    CString m_strLastPdfName;
};
