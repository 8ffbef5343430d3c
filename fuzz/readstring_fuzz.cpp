// fuzz-deps: foundation
// Length-prefixed archive strings from a damaged file, then the character helpers on what
// they hold: lengths must be refused as format errors and no helper may read past a string.
#include "FuzzReach.h"
#include "foundation/UtilFn.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        for (;;) {
            CString s;
            ReadString(ar, s);
            // The string's bytes without a NUL after them, so a read past the end is caught.
            const CString exact = CString::fromRawData(s.constData(), s.size());
            const int n = GetCharCount(s.constData());
            if (n > 0)
                fuzzreach::Reached();
            for (int pos = -1; pos <= n + 1; ++pos) {
                ExtractMidChar(exact, pos, 2);
                GetCharAt(exact, pos);
                FindNextWord(exact, pos, pos % 2 == 0);
            }
            CString edited = exact;
            DeleteChar(edited, n / 2, 1);
            InsertChar(edited, n / 2, '\xA9', '\xC3');
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
