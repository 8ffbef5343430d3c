// fuzz-deps: document
// A document file from outside: any bytes must open or be refused with a message, never
// crash, hang or allocate without bound; one that opens must save again, and merging it into
// a document must never leave the document half-changed.
#include "FixedTextMetrics.h"
#include "imaging/ImageLimits.h"
#include "document/KestraneDoc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    // Older files measure their text to place check marks; real fonts need a GUI application.
    static const bool metrics = (SetTextMetricsProvider(std::make_shared<FixedTextMetrics>()), true);
    (void)metrics;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.fdc"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        CKestraneDoc doc;
        if (doc.OnOpenDocument(path.toUtf8()) && !doc.OnSaveDocument(dir.filePath(QStringLiteral("out.fdc")).toUtf8()))
            std::abort();
    }
    CKestraneDoc target;
    const int before = target.GetPageCount();
    target.MergeToDoc(path.toUtf8());
    if (!target.IsModified() && (target.GetPageCount() != before || target.AreObjectsPresent()))
        std::abort();
    return 0;
}
