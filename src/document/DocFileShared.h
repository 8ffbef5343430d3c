// What the document file's writer and readers share.
#pragma once

#include "platform/WinTypes.h"

#include <QtGlobal>

class CArchive;

namespace docfile {

enum Kind { DOCUMENT_FILE, TEMPLATE_FILE, OTHER_FILE };

// By the extension alone, as the document and template extension strings name them.
Kind FileKind(const CString& path);
// The path of the file under the archive; "" for a device that is no file.
CString ArchivePath(const CArchive& archive);
// Shows the numbered error box, then ends the load with a generic archive exception.
[[noreturn]] void Refuse(unsigned id);
// Throws unless the count is within 0 and what remains.
void CheckCount(const CArchive& archive, qint64 count, qint64 itemSize = 1);
void Skip(CArchive& archive, qint64 count);
// Moves to an absolute position of the file.
void SeekTo(CArchive& archive, qint64 position);
qint64 Position(const CArchive& archive);

} // namespace docfile
