#include "objects/TransparentEdit.h"

#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"
#include "objects/TranspBaseClass.h"
#include "objects/TranspText.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

enum : std::int32_t { TAG_END = 0, TAG_RECORD = 1, TAG_LINES = 2 };

// The record: length, x, y, 0, the style at 16, the check-mark flag at 92, zeros to 132.
constexpr std::int32_t kRecordSize = 132;
constexpr int kStyleAt = 16;
constexpr int kCheckMarkAt = 92;
constexpr int kMaxUndoStates = 10;
// These objects were measured against a fixed unit, whatever the document's scale.
constexpr double kOldInchesPerUnit = 0.00001;

std::int32_t Int32At(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + at);
}

// Passes over bytes already known to be there without holding them all at once.
void SkipBytes(CArchive& ar, qint64 count)
{
    std::array<char, 4096> buffer;
    while (count > 0) {
        const qint64 n = ar.Read(buffer.data(), std::min<qint64>(count, qint64(buffer.size())));
        if (n <= 0)
            throw CArchiveException(CArchiveException::endOfFile);
        count -= n;
    }
}

} // namespace

OLDTEXTSTYLE OldTextStyleFromBytes(const QByteArray& bytes)
{
    // The older layout is the current one without its last two fields.
    const TEXTSTYLE style = TextStyleFromBytes(bytes.left(kOldTextStyleSize));
    return {style.lf, style.size, style.color, style.stepped, style.step};
}

TEXTSTYLE TextStyleFromOld(const OLDTEXTSTYLE& old)
{
    TEXTSTYLE style;
    style.lf = old.lf;
    style.size = old.size;
    style.color = old.color;
    style.stepped = old.stepped;
    style.step = old.step;
    style.alignment = TEXT_ALIGN_LEFT;
    style.orientation = TEXT_HORIZONTAL;
    return style;
}

CTransparentEdit::CTransparentEdit() : m_lines{CString(1, kPlaceholderChar)} {}

void CTransparentEdit::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::genericException);
    QByteArray record(kRecordSize, '\0');
    QList<CString> lines = m_lines;
    std::int32_t tag = TAG_END;
    ar >> tag;
    // Any other tag carries nothing: the next four bytes are the next tag.
    while (tag != TAG_END) {
        if (tag == TAG_RECORD) {
            std::int32_t length = 0;
            ar >> length;
            if (length < 0)
                throw CArchiveException(CArchiveException::badSchema);
            ar.RequireBytes(length);
            const QByteArray kept = ar.ReadBytes(std::min(length, kRecordSize));
            record.replace(0, kept.size(), kept);
            SkipBytes(ar, length - kept.size());
        } else if (tag == TAG_LINES) {
            std::int32_t count = 0;
            ar >> count;
            // Every string takes at least its length byte.
            if (count < 0 || count > ar.BytesRemaining())
                throw CArchiveException(CArchiveException::badSchema);
            lines.clear();
            for (std::int32_t i = 0; i < count; ++i)
                lines.append(ar.ReadCString());
        }
        ar >> tag;
    }
    const CPoint position(Int32At(record, 4), Int32At(record, 8));
    if (!CTranspBaseClass::IsValidCoordinate(position.x) || !CTranspBaseClass::IsValidCoordinate(position.y))
        throw CArchiveException(CArchiveException::badSchema);
    m_position = position;
    m_style = OldTextStyleFromBytes(record.mid(kStyleAt, kOldTextStyleSize));
    m_checkMark = Int32At(record, kCheckMarkAt) != 0;
    m_lines = lines;
    AddUndoText();
}

void CTransparentEdit::GetTextStyle(OLDTEXTSTYLE* out) const
{
    if (out)
        *out = m_style;
}

CString CTransparentEdit::GetText() const
{
    DEF_TRY
    const CString text = m_lines.join("\r\n");
    return text == CString(1, kPlaceholderChar) ? CString() : text;
    DEF_CATCH("CTransparentEdit::GetText")
    return CString();
}

CRect CTransparentEdit::GetCheckMarkRect() const
{
    DEF_TRY
    // A memory device of the screen's resolution, with the stored font taken as it stands.
    QImage surface(1, 1, QImage::Format_RGB32);
    const int dpi = GetScreenLogPixelsY();
    CImageDC dc(surface, dpi, dpi);
    CFont font;
    if (!font.CreatePointFontIndirect(&m_style.lf, &dc))
        return CRect();
    dc.SelectObject(font);
    const CString first = m_lines.isEmpty() ? CString() : m_lines.first();
    const CSize extent = dc.GetTextExtent(first.constData(), int(std::min<qsizetype>(first.size(), INT_MAX)));
    const double w = std::floor(extent.cx / double(dc.GetDeviceCaps(LOGPIXELSX)) / kOldInchesPerUnit + 0.5);
    const double h = std::floor(extent.cy / double(dc.GetDeviceCaps(LOGPIXELSY)) / kOldInchesPerUnit + 0.5);
    // A long line in a huge font would reach beyond any page.
    const double right = m_position.x + w;
    const double top = m_position.y - h;
    const auto onPage = [](double v) { return std::abs(v) <= CTranspBaseClass::MAX_COORDINATE; };
    if (!onPage(right) || !onPage(top))
        return CRect();
    return CRect(m_position.x, int(top), int(right), m_position.y);
    DEF_CATCH("CTransparentEdit::GetCheckMarkRect")
    return CRect();
}

void CTransparentEdit::AddUndoText()
{
    m_undo.remove(0, std::clamp(m_undoCursor, 0, int(m_undo.size())));
    m_undoCursor = 0;
    m_undo.prepend({GetText(), m_caret});
    while (m_undo.size() > kMaxUndoStates + 1)
        m_undo.removeLast();
}
