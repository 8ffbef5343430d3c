// The text box's record in the document, its object block, and its PDF form field.
#include "objects/TranspText.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "pdfwriter/PDFDocumentDriver.h"
#include "foundation/UtilFn.h"


namespace {
// With the font at 24 the style fields end at byte 112; the code here writes nothing to the 24
// bytes left.
constexpr std::int32_t kRecordSize = 136;
constexpr std::size_t kFontAt = 24;
// The same number as kFontAt but a different layout: the record in the file keeps single fields,
// the object block a whole TEXTSTYLE.
constexpr std::size_t kStyleAt = 24;
// The text begins right behind the 84 bytes of style: 24 + 84 = 108.
constexpr std::size_t kTextAt = 108;
}

// The fields after the LOGFONT, in the order both records keep them.
void CTranspText::StoreStyleFields(CMemBlock& record, std::size_t fontAt) const
{
    // Offsets count from fontAt, so a record whose font begins elsewhere can share this code. With
    // fontAt 24 the size lands at 84, the page at 100 and the field flag at 108.
    const QByteArray font = LogFontToBytes(m_style.lf);
    record.WriteRaw(fontAt, font.constData(), static_cast<std::size_t>(font.size()));
    PutInt32(record, fontAt + 60, m_style.size);
    PutInt32(record, fontAt + 64, static_cast<std::int32_t>(m_style.color));
    PutInt32(record, fontAt + 68, m_style.stepped);
    PutInt32(record, fontAt + 72, m_style.step);
    PutInt32(record, fontAt + 76, m_page);
    PutInt32(record, fontAt + 80, m_style.alignment);
    PutInt32(record, fontAt + 84, m_fieldObject ? 1 : 0);
}

// Must mirror StoreStyleFields offset for offset. The font has to be read before the orientation,
// which is worked out from it.
void CTranspText::LoadStyleFields(const CMemBlock& record, std::size_t fontAt)
{
    m_style.lf = LogFontFromBytes(record.Bytes().mid(static_cast<qsizetype>(fontAt), kLogFontSize));
    m_style.size = GetInt32(record, fontAt + 60);
    m_style.color = static_cast<COLORREF>(GetInt32(record, fontAt + 64));
    m_style.stepped = GetInt32(record, fontAt + 68);
    m_style.step = GetInt32(record, fontAt + 72);
    m_page = GetInt32(record, fontAt + 76);
    m_style.alignment = GetInt32(record, fontAt + 80);
    m_fieldObject = GetInt32(record, fontAt + 84) != 0;
    // The orientation is not stored: the font's turn carries it.
    m_style.orientation = OrientationFromEscapement(m_style.lf.lfOrientation);
}

// In save-fields mode every box not in the multi-selection is written as an empty form field;
// otherwise a field that has been filled in becomes an ordinary box and keeps its text.
void CTranspText::SettleFieldObject()
{
    // The request wins over the text. A box with text saved this way is marked as a field but
    // keeps its text in memory, so the next ordinary save finds it filled in and clears the mark.
    if (m_fieldSaveRequest)
        m_fieldObject = !m_selected;
    else if (m_fieldObject && !IsEmpty())
        m_fieldObject = false;
}

void CTranspText::StoreWithText(CArchive& ar, CMemBlock& record, std::size_t fontAt)
{
    // Has to run first, since both the flag in the record and the choice of text below depend on
    // it.
    SettleFieldObject();
    StoreStyleFields(record, fontAt);
    const CString text = m_fieldObject ? CString() : GetText();
    // The extra length covers what follows the record, a four-byte count and the text: 9 for
    // "Hello", 4 for an empty field.
    StoreRecord(ar, record, 4 + text.size());
    ar << static_cast<std::int32_t>(text.size());
    ar.Write(text);
    // The request holds for one save only.
    m_fieldSaveRequest = false;
}

void CTranspText::TakeLoaded(const CMemBlock& record, std::size_t fontAt, const CString& text)
{
    SetTextunitSize(RecordUnitSize(record));
    LoadStyleFields(record, fontAt);
    SetText(text.constData(), false);
}

void CTranspText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMemBlock record = NewRecord(kRecordSize, 1);
        PutInt32(record, 16, m_position.x);
        PutInt32(record, 20, m_position.y);
        StoreWithText(ar, record, kFontAt);
        return;
    }
    const CMemBlock record = LoadRecord(ar, kRecordSize);
    const CPoint position(GetInt32(record, 16), GetInt32(record, 20));
    if (!IsValidCoordinate(position.x) || !IsValidCoordinate(position.y))
        throw CArchiveException(CArchiveException::badSchema);
    CString text;
    ReadString(ar, text);
    // Assigned only after the coordinates have passed and the text has been read, so an exception
    // from either step leaves the old position in place.
    m_position = position;
    TakeLoaded(record, kFontAt, text);
}

// The text goes in whole even when the box is marked as a form field, and neither the page nor
// that mark is written here. "abc" at 108 makes a block of 116 bytes: text to 110, NUL at 111,
// zeros to 115.
CMemBlock CTranspText::TextObData(std::int32_t kind, std::size_t textAt)
{
    const CString text = GetText();
    // The text's NUL and four zero bytes follow it.
    CMemBlock block = NewObData(textAt + 5 + static_cast<std::size_t>(text.size()), kind, 1);
    const QByteArray style = TextStyleToBytes(m_style);
    block.WriteRaw(kStyleAt, style.constData(), kTextStyleSize);
    block.WriteRaw(textAt, text.constData(), static_cast<std::size_t>(text.size()));
    return block;
}

CMemBlock CTranspText::GetObData()
{
    DEF_TRY
    return TextObData(OBDATA_TEXT, kTextAt);
    DEF_CATCH("CTranspText::GetObData")
    return CMemBlock();
}

void CTranspText::TakeTextBlock(const CMemBlock& block, std::size_t textAt)
{
    SetTextunitSize(ObDataUnitSize(block));
    // Unlike the file record, the block holds the orientation itself, so it isn't derived from the
    // font.
    m_style = TextStyleFromBytes(block.Bytes().mid(kStyleAt, kTextStyleSize));
    // Up to the text's NUL and never past the block, whatever the block says.
    const QByteArray tail = block.Bytes().mid(static_cast<qsizetype>(textAt));
    const qsizetype nul = tail.indexOf('\0');
    SetText((nul < 0 ? tail : tail.left(nul)).constData(), false);
}

bool CTranspText::SetObData(const CMemBlock& block)
{
    DEF_TRY
    if (!CheckObData(block, OBDATA_TEXT, kTextAt))
        return false;
    // Reached only once the block has passed the check, so a refused one replaces neither style
    // nor text. The position is not taken from the block.
    TakeTextBlock(block, kTextAt);
    return true;
    DEF_CATCH("CTranspText::SetObData")
    return false;
}

void CTranspText::CreateOnPDFPage(CPDFDocumentDriver* driver, bool withText)
{
    DEF_TRY
    if (!driver)
        return;
    const std::int32_t resolution = driver->GetResolution();
    CRect r;
    GetTextRect(&r);
    // Compared before the conversions below, which change r to other units. A height of 60 against
    // a line of 20 is multiline; 20 against 20 is not.
    const bool multiline = r.Height() > GetStringSize("").cy;
    ClientToPageRc(&r);
    PageToUnitRc(&r);
    const double unit = GetTextunitSize();
    // Starting from a double keeps the product from overflowing an int. At resolution 600, 100000
    // units of 0.00001 give 600.
    auto canvas = [&](int v) { return Round(static_cast<double>(resolution) * v * unit); };
    // The setters that follow take no field name, so they must stay behind this call.
    driver->AddTextField(GetObjectName(), canvas(r.left), canvas(r.top), canvas(r.right), canvas(r.bottom));
    driver->SetFieldFontCharset(m_style.lf.lfCharSet);
    driver->SetFieldFontSize(m_style.size);
    driver->SetFieldFontName(m_style.lf.FaceName());
    driver->SetFieldFontItalic(m_style.lf.lfItalic != 0);
    driver->SetFieldFontUnderline(m_style.lf.lfUnderline != 0);
    driver->SetFieldFontStrikeOut(m_style.lf.lfStrikeOut != 0);
    driver->SetFieldFontColor(static_cast<std::int32_t>(m_style.color));
    driver->SetProperty208(multiline);
    driver->SetProperty178(0xFFFFFF);
    driver->SetFieldValue(withText ? GetText() : CString());
    DEF_CATCH("CTranspText::CreateOnPDFPage")
}
