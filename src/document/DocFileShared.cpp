// Helpers of the document file's writer and readers.
#include "document/DocFileShared.h"

#include "platform/Archive.h"
#include "document/DocFileFormat.h"
#include "foundation/ErrorLog.h"
#include "document/KestraneDoc.h"
#include "platform/LanguageResources.h"
#include "foundation/MyProcs.h"

#include <QFileDevice>

#include <algorithm>
#include <array>

namespace docfile {

Kind FileKind(const CString& path)
{
    // Both sides are lowered before they are compared, so the case of the path or of a resource
    // string does not matter.
    const CString ext = ExtractFileExt(path).toLower();
    // Tested first, so that a path without an extension could not match an extension string that
    // came back empty.
    if (ext.isEmpty())
        return OTHER_FILE;
    if (ext == LoadResString(IDS_DOCUMENT_EXT).toLower())
        return DOCUMENT_FILE;
    if (ext == LoadResString(IDS_TEMPLATE_EXT).toLower())
        return TEMPLATE_FILE;
    return OTHER_FILE;
}

CString ArchivePath(const CArchive& archive)
{
    const auto* file = qobject_cast<const QFileDevice*>(archive.GetFile());
    return file ? file->fileName().toUtf8() : CString();
}

void Refuse(unsigned id)
{
    ErrorBox(id);
    throw CArchiveException(CArchiveException::genericException);
}

void CheckCount(const CArchive& archive, qint64 count, qint64 itemSize)
{
    // Dividing what remains avoids the overflow that count * itemSize could have: with 10 bytes
    // left and items of 4, 10 / 4 gives 2, so a count of 3 is refused.
    if (count < 0 || itemSize <= 0 || count > archive.BytesRemaining() / itemSize)
        throw CArchiveException(CArchiveException::badSchema);
}

void Skip(CArchive& archive, qint64 count)
{
    // Checked before the addition, so a negative count cannot move backwards.
    CheckCount(archive, count);
    SeekTo(archive, Position(archive) + count);
}

void SeekTo(CArchive& archive, qint64 position)
{
    QIODevice* device = archive.GetFile();
    // A position equal to the size is accepted: it is the end of the file.
    if (!device || position < 0 || position > device->size() || !device->seek(position))
        throw CArchiveException(CArchiveException::badSchema);
}

qint64 Position(const CArchive& archive) { return archive.GetFile() ? archive.GetFile()->pos() : 0; }

} // namespace docfile
