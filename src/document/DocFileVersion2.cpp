// Reading version 2 files: the page image's name and the older text objects, converted into
// text boxes and check marks.
#include "document/DocFileReader.h"

#include "document/PageInfo.h"
#include "platform/Archive.h"
#include "foundation/MyProcs.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspText.h"
#include "objects/TransparentEdit.h"

#include <QSet>

#include <cmath>
#include <memory>

namespace {

enum : std::int32_t { ENTRY_END = 0, ENTRY_OBJECT = 1 };

// The framework's object stream as these files hold it: the one class is announced by a
// class record in front of its first object and named by its index after that. Only new
// objects of that class are taken; a null object or a reference to an object read before
// would hand the reader nothing, or an object it has already converted and destroyed.
class OldObjectStream {
public:
    std::unique_ptr<CTransparentEdit> ReadObject(CArchive& ar)
    {
        std::uint16_t tag = 0;
        ar >> tag;
        std::uint32_t classIndex = 0;
        if (tag == kNewClassTag) {
            std::uint16_t schema = 0, length = 0;
            ar >> schema >> length;
            if (length >= kMaxClassName || ar.ReadBytes(length) != CTransparentEdit::CLASS_NAME)
                throw CArchiveException(CArchiveException::badClass);
            if (schema != CTransparentEdit::SCHEMA)
                throw CArchiveException(CArchiveException::badSchema);
            classIndex = m_mapCount++;
            m_classIndexes.insert(classIndex);
        } else if (tag == kBigObjectTag) {
            std::uint32_t big = 0;
            ar >> big;
            if (!(big & kBigClassBit))
                throw CArchiveException(CArchiveException::badIndex);
            classIndex = big & ~kBigClassBit;
        } else if (tag & kClassBit) {
            classIndex = tag & ~kClassBit;
        } else {
            throw CArchiveException(CArchiveException::badIndex);
        }
        if (!m_classIndexes.contains(classIndex))
            throw CArchiveException(CArchiveException::badIndex);
        // The object takes the next index, as the stream's writer counted.
        ++m_mapCount;
        auto object = std::make_unique<CTransparentEdit>();
        object->Serialize(ar);
        return object;
    }

private:
    static constexpr std::uint16_t kNewClassTag = 0xFFFF;
    static constexpr std::uint16_t kBigObjectTag = 0x7FFF;
    static constexpr std::uint16_t kClassBit = 0x8000;
    static constexpr std::uint32_t kBigClassBit = 0x80000000u;
    static constexpr std::uint16_t kMaxClassName = 64;

    // Index 0 stands for the null object.
    std::uint32_t m_mapCount = 1;
    QSet<std::uint32_t> m_classIndexes;
};

std::unique_ptr<CTranspBaseClass> Convert(const CTransparentEdit& old)
{
    OLDTEXTSTYLE oldStyle;
    old.GetTextStyle(&oldStyle);
    if (old.IsCheckMark())
        return std::make_unique<CTranspCheckMark>(nullptr, old.GetCheckMarkRect(), oldStyle.color, 0, 0);
    const TEXTSTYLE style = TextStyleFromOld(oldStyle);
    const CPoint at = old.GetPosition();
    return std::make_unique<CTranspText>(nullptr, at.x, at.y, &style, old.GetText().constData(), 0, true);
}

// Page pixels from the header's text units, refused when no page could hold them.
int ImageOrigin(std::int32_t units, double scale, int dpi)
{
    const double pixels = std::floor(units * scale * dpi + 0.5);
    if (!(std::abs(pixels) <= CTranspBaseClass::MAX_COORDINATE))
        throw CArchiveException(CArchiveException::badSchema);
    return int(pixels);
}

} // namespace

void CDocFileReader::ReadVersion2(CArchive& archive, const Header& header, CDocFileBuilder& builder)
{
    const CString storedName = archive.ReadCString();
    OldObjectStream objects;
    std::int32_t entry = ENTRY_END;
    archive >> entry;
    while (entry != ENTRY_END) {
        if (entry == ENTRY_OBJECT) {
            const std::unique_ptr<CTransparentEdit> old = objects.ReadObject(archive);
            builder.AddLoadedObject(Convert(*old));
        }
        archive >> entry;
    }

    if (!m_source.merge) {
        // The stored name was the image's path on the machine that wrote the file.
        if (!builder.OpenSourceImage(BesideDocument(storedName)))
            throw CArchiveException(CArchiveException::genericException);
    }
    const CPoint dpi = builder.PageResolution(0);
    builder.Page(0)->m_ImagePos = CPoint(ImageOrigin(header.imageOffset.x, header.scale, dpi.x),
                                         ImageOrigin(header.imageOffset.y, header.scale, dpi.y));
}
