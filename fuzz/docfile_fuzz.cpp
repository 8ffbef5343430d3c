// fuzz-deps: document
// A document file from outside, read from memory as a document and as a template: any bytes
// must be read or refused, never crash, hang or allocate without bound; what was read must
// be written again, and merging the bytes into a document must never leave it half-changed.
#include "FuzzReach.h"
#include "FixedTextMetrics.h"
#include "document/KestraneDoc.h"
#include "imaging/ImageLimits.h"
#include "platform/Archive.h"
#include "platform/LanguageResources.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Read, Refused or Cancelled; -1 for damage the archive threw for.
int Read(CKestraneDoc& doc, const QByteArray& bytes, docfile::Kind kind, bool merge)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive archive(&buffer, CArchive::load);
        return doc.ReadDocFile(archive, DocFileSource{CString(), kind, merge}).status;
    } catch (const CArchiveException&) {
        return -1;
    }
}

bool Write(CKestraneDoc& doc, docfile::Kind kind)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        CArchive archive(&buffer, CArchive::store);
        doc.WriteDocFile(archive, kind);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetImageByteLimit(qint64(64) << 20);
        // Older files measure their text to place check marks; real fonts need a GUI application.
        SetTextMetricsProvider(std::make_shared<FixedTextMetrics>());
        // The messages and the names of the document's kinds of file.
        return LoadLanguageResources(QStringLiteral(VESKTAL_LANGUAGE_FILE));
    }();
    if (!ready)
        std::abort();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const docfile::Kind kind : {docfile::DOCUMENT_FILE, docfile::TEMPLATE_FILE}) {
        CKestraneDoc doc;
        if (Read(doc, bytes, kind, false) != DocFileResult::Read)
            continue;
        fuzzreach::Reached();
        if (!Write(doc, kind))
            std::abort();
    }
    CKestraneDoc target;
    const int before = target.GetPageCount();
    if (Read(target, bytes, docfile::DOCUMENT_FILE, true) != DocFileResult::Read
        && (target.GetPageCount() != before || target.AreObjectsPresent()))
        std::abort();
    return 0;
}
