// The document file's reader: versions 2 to 8 from an archive over any byte stream, filling
// a document through the narrow builder interface below. It shows nothing: what refuses a
// file comes back as a value (with the text the document shows for it), damage of the stream
// as the archive's exception, and a cancelled page image as a generic archive exception.
#pragma once

#include "document/DocFileFormat.h"
#include "document/DocFileShared.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <QList>

#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CTranspBaseClass;
class DOCOPTIONS;
class PAGEINFO;

// What the reader needs of the document it fills.
class CDocFileBuilder {
public:
    virtual ~CDocFileBuilder() = default;

    // The header's document values.
    virtual void SetFileValues(double scale, CPoint printOffset, bool fromVirtualPrinter) = 0;
    // The template part's current record, as stored (the load's end keeps it within the records).
    virtual void SetStoredCurrentRecord(std::int32_t record) = 0;
    virtual std::array<std::int32_t, DOCFILE_NAME_COUNTERS>& NameCounters() = 0;
    virtual DOCOPTIONS& DocOptions() = 0;

    virtual int PageCount() const = 0;
    virtual PAGEINFO* Page(int page) = 0;
    // A new page at the end, with as many records as the others.
    virtual void AppendNewPage() = 0;
    // Onto the page the object's page index names (during a merge onto the current page);
    // null, with the object destroyed, when there is no such page.
    virtual CTranspBaseClass* AddLoadedObject(std::unique_ptr<CTranspBaseClass> object) = 0;
    // The next name for the object's kind.
    virtual CString NextObjectName(CTranspBaseClass* object) = 0;
    virtual CPoint PageResolution(int page) const = 0;

    // Older files name the page images' file: the pages' images come from it, and it becomes
    // the document's source image named by a file. False when it cannot be opened (the
    // document has said why).
    virtual bool OpenSourceImage(const CString& path) = 0;
    // The image file a version 1 image block names, for Save Image.
    virtual void SetSourceImageFromFile(const CString& path) = 0;
    virtual CString SourceImagePath() const = 0;
};

// Where the bytes come from: the file's path (for the image file an older file names beside
// it; "" for bytes of no file), what kind of file it is, and whether it is being merged into
// an open document (its images are then neither opened nor named).
struct DocFileSource {
    CString path;
    docfile::Kind kind = docfile::DOCUMENT_FILE;
    bool merge = false;
};

// The reader's answer. Refused: the text `message` says why; Cancelled: Esc while a page
// image was decoded, or an older file's image file that the builder could not open and has
// told of.
struct DocFileResult {
    enum Status { Read, Refused, Cancelled };
    Status status = Read;
    unsigned message = 0;
};

class CDocFileReader {
public:
    struct Header {
        std::int32_t version = 0;
        double scale = 0.0;
        CPoint printOffset;
        CPoint imageOffset;     // text units; only version 2 files use it
        bool fromVirtualPrinter = false;
        std::int32_t pageCount = 0;
    };

    // What the reading learned, for the steps after it (repairs, a merge's commit).
    struct State {
        std::int32_t version = 0;
        // A template, or a version 7 file saved under the template extension as a document (a
        // legacy template: its records and names are read and dropped).
        bool isTemplate = false;
        bool legacyTemplate = false;
        bool namesStored = false;
        bool imageBlockRead = false;
        // Per page: the fields its table keeps (those it had plus one per text box and check
        // mark read), and whether the file gave the page an erase list.
        std::vector<int> notedFields;
        std::vector<bool> eraseListRead;
        // The text boxes and check marks read since the last record table, whose fields that
        // table holds in the same order, and the places of those the reader dropped: their
        // fields are taken out of the table, so that no other object takes their values.
        int recordObjectsInRun = 0;
        std::vector<int> droppedFields;
        // What the last image block read: how many pages got their position (and, from block
        // version 2 on, their image), and the block's version.
        int loadedImagePages = 0;
        int loadedImageVersion = 0;
    };

    explicit CDocFileReader(DocFileSource source) : m_source(std::move(source)) {}

    // The 48-byte header, checked; a refusal or damage throws (see Run).
    Header ReadHeader(CArchive& archive);
    // Everything after the header into the builder.
    void ReadBody(CArchive& archive, const Header& header, CDocFileBuilder& builder);
    // The page-image block (after its tag) into the builder's pages.
    void ReadImageBlock(CArchive& archive, CDocFileBuilder& builder);
    const State& GetState() const { return m_state; }

    // Runs the steps of a read: a refusal from them comes back as the result, a cancel as
    // Cancelled; the archive's other exceptions go on to the caller.
    template <typename Steps> static DocFileResult Run(Steps steps);
    // Ends a read with the refusal `message` (caught by Run).
    [[noreturn]] static void Refuse(unsigned message);

    static void ReadString(CArchive& archive, CString& out);

private:
    struct Refusal {
        unsigned message;
    };

    void ReadBlocks(CArchive& archive, CDocFileBuilder& builder);
    void ReadObjectBlock(CArchive& archive, std::int32_t tag, std::int32_t length, CDocFileBuilder& builder);
    void ReadVersion2(CArchive& archive, const Header& header, CDocFileBuilder& builder);
    // Where an image an older file names is looked for: its last part in the document's own
    // folder; "" for bytes of no file, which have no folder to look in.
    CString BesideDocument(const CString& stored) const;
    // Refuses a table shape of more values than the file's bytes could have stored, and
    // tables reshaped again and again beyond what one load of such a file moves.
    void CheckTableShape(qint64 records, qint64 fields);
    // The fields that objects read so far gave the page, added to its table in one step.
    void AddPendingFields(CDocFileBuilder& builder, int page);
    // The same for the whole document once every page's table is known, with a field for
    // each text box and check mark that will get one, as the load's end pads the tables.
    void CheckDocumentShape(CDocFileBuilder& builder);

    DocFileSource m_source;
    State m_state;
    qint64 m_valueBudget = 0;
    qint64 m_valuesMoved = 0;
    std::vector<QList<CString>> m_pendingFields;
};

template <typename Steps> DocFileResult CDocFileReader::Run(Steps steps)
{
    try {
        steps();
    } catch (const Refusal& refusal) {
        return {DocFileResult::Refused, refusal.message};
    } catch (const CArchiveException& e) {
        if (e.cause() != CArchiveException::genericException)
            throw;
        return {DocFileResult::Cancelled, 0};
    }
    return {};
}
