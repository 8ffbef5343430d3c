// Reading document and template files of versions 3 to 8 into a builder.
#include "document/DocFileReader.h"

#include "document/PageInfo.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "objects/TranspTextField.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// More pages than any form has; a header asking for more is damaged.
constexpr std::int32_t kMaxPages = 10000;

// Makes no range check of its own: the caller must hold at least at + 4 bytes.
std::int32_t Int32At(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + at);
}

// Gives null for a tag without an object class. The text tag yields a plain text box here, so
// ReadObjectBlock has to rule out a text field first.
std::unique_ptr<CTranspBaseClass> MakeObject(std::int32_t tag)
{
    switch (tag) {
    case TAG_TEXT: return std::make_unique<CTranspText>(nullptr, 0);
    case TAG_CHECKMARK: return std::make_unique<CTranspCheckMark>(nullptr, 0);
    case TAG_RECTANGLE: return std::make_unique<CTranspRectangle>(nullptr, 0);
    case TAG_ELLIPSE: return std::make_unique<CTranspEllipse>(nullptr, 0);
    case TAG_LINE: return std::make_unique<CTranspLine>(nullptr, 0);
    case TAG_FREEHAND: return std::make_unique<CTranspFreehand>(nullptr, 0);
    case TAG_CIRCLE: return std::make_unique<CTranspCircle>(nullptr, 0);
    case TAG_PICTURE: return std::make_unique<CTranspImage>(nullptr, 0);
    default: return nullptr;
    }
}

// Text boxes and text fields share the text tag; the record's own length tells them apart.
bool IsTextFieldRecord(CArchive& archive, std::int32_t tag, qint64 extent)
{
    // The two numbers read below take 8 bytes; a shorter record cannot hold them and counts as a
    // plain text box.
    if (tag != TAG_TEXT || extent < 8)
        return false;
    const qint64 at = docfile::Position(archive);
    std::int32_t total = 0, recordLength = 0;
    archive >> total >> recordLength;
    // The object reads its record from the first byte, so this look ahead has to be undone.
    docfile::SeekTo(archive, at);
    return recordLength == CTranspTextField::RECORD_SIZE;
}

// Keep in step with MakeObject: a tag listed here but not made there is read past, name included,
// and its object dropped.
bool IsObjectTag(std::int32_t tag)
{
    switch (tag) {
    case TAG_TEXT:
    case TAG_CHECKMARK:
    case TAG_RECTANGLE:
    case TAG_ELLIPSE:
    case TAG_LINE:
    case TAG_FREEHAND:
    case TAG_PICTURE:
    case TAG_CIRCLE: return true;
    default: return false;
    }
}

} // namespace

// Never returns, so the code after a call can rely on the check having passed.
void CDocFileReader::Refuse(unsigned message) { throw Refusal{message}; }

void CDocFileReader::ReadString(CArchive& archive, CString& out)
{
    // All the counted bytes are consumed even when the text ends earlier: a count of 5 over "abc"
    // and two NULs gives "abc", and the archive still stands at the next item.
    std::int32_t count = 0;
    archive >> count;
    docfile::CheckCount(archive, count);
    const QByteArray bytes = archive.ReadBytes(count);
    const qsizetype nul = bytes.indexOf('\0');
    out = nul < 0 ? bytes : bytes.left(nul);
}

CDocFileReader::Header CDocFileReader::ReadHeader(CArchive& archive)
{
    QByteArray raw = archive.ReadBytes(DOCFILE_HEADER_SIZE);
    // The fourth byte takes no part in the check: it is overwritten so that the comparison covers
    // the three letters alone.
    raw[3] = '\0';
    if (std::memcmp(raw.constData(), "KSD", 4) != 0)
        Refuse(IDS_DOCFILE_NOT_A_DOCUMENT);
    Header header;
    header.version = Int32At(raw, 4);
    std::memcpy(&header.scale, raw.constData() + 8, sizeof header.scale);
    header.scale = qFromLittleEndian(header.scale);
    header.printOffset = CPoint(Int32At(raw, 16), Int32At(raw, 20));
    header.imageOffset = CPoint(Int32At(raw, 24), Int32At(raw, 28));
    header.fromVirtualPrinter = Int32At(raw, 32) != 0;
    header.pageCount = Int32At(raw, 36);
    // Every text-unit conversion divides by the scale, and the offsets take part in sums.
    if (!CTranspBaseClass::IsValidTextunitSize(header.scale) || header.pageCount < 0 || header.pageCount > kMaxPages
        || !CTranspBaseClass::IsValidCoordinate(header.printOffset.x)
        || !CTranspBaseClass::IsValidCoordinate(header.printOffset.y))
        Refuse(IDS_DOCFILE_BAD_VERSION);
    return header;
}

// Follows the order of the file: template flag, current record and name counters, options, then
// the blocks. The state set on the way has to be complete before ReadBlocks, which sizes nothing
// itself and indexes the per-page vectors by page.
void CDocFileReader::ReadBody(CArchive& archive, const Header& header, CDocFileBuilder& builder)
{
    builder.SetFileValues(header.scale, header.printOffset, header.fromVirtualPrinter);
    m_state.version = header.version;
    const bool templateExtension = m_source.kind == docfile::TEMPLATE_FILE;

    // These files carry no template flag, so the file's extension decides.
    if (m_state.version < 7) {
        m_state.isTemplate = templateExtension;
    } else {
        std::int32_t flag = 0;
        archive >> flag;
        // An unmarked file under the template extension is accepted as a legacy template in
        // version 7 and refused in version 8.
        if (flag == 0 && templateExtension) {
            if (m_state.version > 7)
                Refuse(IDS_DOCFILE_TEMPLATE_NOT_MARKED);
            m_state.legacyTemplate = true;
        }
        m_state.isTemplate = flag != 0 || m_state.legacyTemplate;
        if (flag == 0) {
            std::int32_t record = 0;
            archive >> record;
            builder.SetStoredCurrentRecord(record);
            std::array<std::int32_t, DOCFILE_NAME_COUNTERS>& counters = builder.NameCounters();
            for (std::int32_t& counter : counters)
                archive >> counter;
            // The stored counters had to be read to get past them. The names of a legacy template
            // are dropped too, so numbering starts afresh.
            if (m_state.legacyTemplate)
                counters.fill(0);
        }
    }
    // A marked template holds no names; a legacy template does, and they must be read although
    // they are not used.
    m_state.namesStored = m_state.version >= 7 && (!m_state.isTemplate || m_state.legacyTemplate);
    if (m_state.version > 7)
        builder.DocOptions().SetBytes(archive.ReadBytes(DOCOPTIONS::SIZE));

    // A header count of 0 still gives one page.
    const int pages = std::max(1, int(header.pageCount));
    // Fields the builder's pages already have count as noted, so the trimming at the end leaves
    // them alone.
    for (int i = 0; i < builder.PageCount(); ++i)
        m_state.notedFields.push_back(builder.Page(i)->m_DBTable.GetFieldCount());
    while (builder.PageCount() < pages) {
        builder.AppendNewPage();
        m_state.notedFields.push_back(0);
    }
    m_state.eraseListRead.assign(size_t(builder.PageCount()), false);

    if (m_state.version == 2) {
        ReadVersion2(archive, header, builder);
        return;
    }
    if (m_state.version < 3 || m_state.version > DOCFILE_VERSION)
        Refuse(IDS_DOCFILE_BAD_VERSION);
    ReadBlocks(archive, builder);

    // Waits until the blocks are read, because the image block supplies the path. A merge keeps
    // the document's own source image and opens nothing.
    if (m_state.version < 6 && m_state.imageBlockRead && !m_source.merge) {
        if (!builder.OpenSourceImage(builder.SourceImagePath()))
            throw CArchiveException(CArchiveException::genericException);
    }
    // A table may bring more fields than text boxes and check marks were read for its page. The
    // surplus goes from the end: with 3 noted and 5 in the table, the last two are removed.
    for (int i = 0; i < builder.PageCount(); ++i) {
        CDynTable& table = builder.Page(i)->m_DBTable;
        while (table.GetFieldCount() > m_state.notedFields[size_t(i)])
            table.RemoveField(table.GetFieldCount() - 1);
    }
}

void CDocFileReader::ReadBlocks(CArchive& archive, CDocFileBuilder& builder)
{
    for (;;) {
        std::int32_t tag = 0;
        archive >> tag;
        // The end tag stands alone; reading a length after it would run past the file's last item.
        if (tag == TAG_END)
            return;
        // Read for every other tag, but used as a length just for objects, TAG_ERASE_LIST and
        // unknown tags.
        std::int32_t length = 0;
        archive >> length;
        if (IsObjectTag(tag)) {
            ReadObjectBlock(archive, tag, length, builder);
            continue;
        }
        switch (tag) {
        case TAG_IMAGES: {
            // Neither the image block nor the erase list of page 0 and the record table
            // carry a length to go on after: damage in them refuses the file.
            try {
                ReadImageBlock(archive, builder);
            } catch (const CArchiveException& e) {
                // Esc: the user knows why the file did not open; it is not damaged.
                if (e.cause() == CArchiveException::genericException)
                    throw;
                Refuse(IDS_DOCFILE_BAD_VERSION);
            } catch (const std::exception&) {
                Refuse(IDS_DOCFILE_BAD_VERSION);
            }
            m_state.imageBlockRead = true;
            break;
        }
        case TAG_ERASE_LIST_PAGE0: {
            CEraseList list;
            try {
                list.Serialize(archive, 0);
            } catch (const std::exception&) {
                Refuse(IDS_DOCFILE_BAD_VERSION);
            }
            builder.Page(0)->m_EraseList = std::move(list);
            // Recorded apart from the list itself, so that CommitMerge can tell an empty list in
            // the file from no list at all.
            m_state.eraseListRead[0] = true;
            break;
        }
        case TAG_ERASE_LIST: {
            docfile::CheckCount(archive, length);
            // Taken before the page number, which the length includes. With the end known, a
            // damaged list is reported and left out while the load goes on.
            const qint64 end = docfile::Position(archive) + length;
            try {
                std::int32_t page = 0;
                archive >> page;
                CEraseList list;
                list.Serialize(archive, page);
                if (page >= 0 && page < builder.PageCount()) {
                    builder.Page(page)->m_EraseList = std::move(list);
                    m_state.eraseListRead[size_t(page)] = true;
                }
            } catch (const std::exception&) {
                ReportException(__FILE__, __LINE__, "CKestraneDoc::LoadingSerialize (erase list)");
            }
            docfile::SeekTo(archive, end);
            break;
        }
        case TAG_RECORD_TABLE: {
            // A legacy template may carry a table: it is read to get past it and then discarded
            // below.
            if (m_state.isTemplate && !m_state.legacyTemplate)
                Refuse(IDS_DOCFILE_TABLE_IN_TEMPLATE);
            std::int32_t page = 0;
            archive >> page;
            CDynTable table;
            try {
                table.Serialize(archive);
            } catch (const std::exception&) {
                Refuse(IDS_DOCFILE_BAD_VERSION);
            }
            // Emptying the list and the count starts a new run, so the objects after this table
            // are matched with the next one. This happens even when the table is then discarded.
            const std::vector<int> dropped = std::exchange(m_state.droppedFields, {});
            m_state.recordObjectsInRun = 0;
            // Goes from the highest place down, so that a removal does not shift the places still
            // to come. With 1 and 3 dropped, removing 1 first would move field 3 to place 2 and
            // the wrong one would go.
            for (auto field = dropped.rbegin(); field != dropped.rend(); ++field)
                if (*field < table.GetFieldCount())
                    table.RemoveField(*field);
            if (m_state.legacyTemplate || page < 0 || page >= builder.PageCount())
                break;
            CDynTable& own = builder.Page(page)->m_DBTable;
            if (own.GetFieldCount() > 0)
                own.Append(table);
            else
                own = table;
            break;
        }
        // An unknown block is passed over by its length, and the rest of the file is still read.
        default: docfile::Skip(archive, length); break;
        }
    }
}

// Reads one object with its name and hands it to the builder. A damaged object costs itself and
// its field, not the file, since the block's end is known beforehand.
void CDocFileReader::ReadObjectBlock(CArchive& archive, std::int32_t tag, std::int32_t length, CDocFileBuilder& builder)
{
    // The length is the object's own first field and covers the rest of its record; a
    // picture's falls 4 short of it, since it leaves out the picture's own size field.
    if (length < 4)
        Refuse(IDS_DOCFILE_BAD_VERSION);
    const qint64 extent = qint64(length) + (tag == TAG_PICTURE ? 4 : 0);
    docfile::CheckCount(archive, extent);
    const qint64 end = docfile::Position(archive) + extent;
    std::unique_ptr<CTranspBaseClass> object;
    if (IsTextFieldRecord(archive, tag, extent))
        object.reset(static_cast<CTranspText*>(new CTranspTextField()));
    else
        object = MakeObject(tag);
    if (object) {
        try {
            object->Serialize(archive);
        } catch (const std::exception&) {
            ReportException(__FILE__, __LINE__, "CKestraneDoc::LoadingSerialize (object)");
            object.reset();
        }
    }
    // Whatever the object made of its block, the next item starts where the block ends.
    docfile::SeekTo(archive, end);
    CString name;
    // True when the stored name is the one to use; a legacy template's name is read and replaced.
    const bool named = m_state.namesStored && !m_state.legacyTemplate;
    if (m_state.namesStored)
        ReadString(archive, name);
    const bool recordObject = tag == TAG_TEXT || tag == TAG_CHECKMARK;
    // Counted before it is known whether the object survives, because the record table holds a
    // field for it either way.
    const int fieldInRun = recordObject ? m_state.recordObjectsInRun++ : -1;
    CTranspBaseClass* added = object ? builder.AddLoadedObject(std::move(object)) : nullptr;
    // Either the record could not be read or the builder did not take the object. If the second of
    // three text boxes is lost, place 1 is noted and ReadBlocks takes that field out of the table.
    if (!added) {
        if (recordObject && named)
            m_state.droppedFields.push_back(fieldInRun);
        return;
    }
    const int page = added->GetPage();
    // One more field of this page survives the trimming in ReadBody. The page must be one the
    // builder has, as the index is not checked.
    if (recordObject)
        ++m_state.notedFields[size_t(page)];
    // Without a usable stored name the object gets a new one, and a text box or check mark also
    // gets a field of that name, which ties the two together.
    if (!named) {
        name = builder.NextObjectName(added);
        if (recordObject)
            builder.Page(page)->m_DBTable.AddField(name.constData());
    }
    added->SetObjectName(name.constData());
}

// Reads the header, then each page's position, followed by its image in versions above 1. Older
// blocks end with the path of a source image instead. What is thrown here reaches ReadBlocks,
// which turns it into a refusal unless its cause is generic.
void CDocFileReader::ReadImageBlock(CArchive& archive, CDocFileBuilder& builder)
{
    std::int32_t headerSize = 0;
    archive >> headerSize;
    // The header's page count lies at 16; a longer header than ours has its surplus skipped.
    if (headerSize < 20)
        throw CArchiveException(CArchiveException::badSchema);
    docfile::CheckCount(archive, headerSize);
    // A header of 56 bytes is read up to 40 and 16 are skipped. One of 20 is still enough, as the
    // page count ends exactly there.
    const QByteArray header = archive.ReadBytes(std::min<std::int32_t>(headerSize, DOCFILE_IMAGE_HEADER_SIZE));
    docfile::Skip(archive, headerSize - header.size());
    const std::int32_t version = Int32At(header, 4);
    const std::int32_t count = Int32At(header, 16);
    // Images for pages the document lacks would be left unread in the middle of the file.
    if (count < 0 || count > builder.PageCount())
        throw CArchiveException(CArchiveException::badSchema);
    std::shared_ptr<const CPageBytesFile> imageBytes;
    std::vector<PAGEINFO*> imagePages;
    for (int i = 0; i < count; ++i) {
        PAGEINFO* page = builder.Page(i);
        std::int32_t x = 0, y = 0;
        archive >> x >> y;
        if (!CTranspBaseClass::IsValidCoordinate(x) || !CTranspBaseClass::IsValidCoordinate(y))
            throw CArchiveException(CArchiveException::badSchema);
        page->m_ImagePos = CPoint(x, y);
        if (version > 1) {
            page->ReadBitmapPNG(archive, imageBytes);
            imagePages.push_back(page);
        }
    }
    // Decoding starts once all pages are read, so a block damaged halfway is rejected before any
    // image is decoded.
    PAGEINFO::DecodeReadImages(imagePages);
    // CommitMerge goes by these two: how many pages to take over, and whether they bring images or
    // positions alone.
    m_state.loadedImagePages = count;
    m_state.loadedImageVersion = version;
    if (version > 1)
        return;
    std::int32_t length = 0;
    archive >> length;
    docfile::CheckCount(archive, length);
    CString path = archive.ReadBytes(length);
    // The path was read to get past it; a merge leaves the document's own source path in place.
    if (m_source.merge)
        return;
    // When the stored path leads nowhere, a file of the same name beside the document is taken
    // instead. Its existence is not checked here; for versions before 6 ReadBody opens it and
    // fails the load if it cannot.
    if (!FileExists(path.constData()))
        path = ExtractFilePath(m_source.path) + ExtractFileName(path);
    builder.SetSourceImageFromFile(path);
}
