/*
 * Converts fixed-size settings records to and from little-endian bytes and moves them through the
 * profile. Reading yields either the complete stored record or the record's defaults, never a
 * mixture. Word values are not checked on the way in: RepairValues is a separate step that has to
 * follow reading the program options. The template bodies live here, so the instantiations at the
 * end decide which records other code can use.
 */
#include "app/SettingsRecords.h"

#include "app/Profile.h"

#include <QtEndian>

template <int Words> QByteArray Int32Record<Words>::ToBytes() const
{
    QByteArray bytes(kBytes, '\0');
    // Word i goes to byte 4 * i in little-endian order whatever the machine, so offset 24 in a
    // record is word 6.
    for (int i = 0; i < Words; ++i)
        qToLittleEndian<std::int32_t>(w[std::size_t(i)], bytes.data() + 4 * i);
    return bytes;
}

template <int Words> bool Int32Record<Words>::FromBytes(const QByteArray& bytes)
{
    // The length is tested before the first word is assigned, so a refused array leaves the record
    // as it was.
    if (bytes.size() != kBytes)
        return false;
    for (int i = 0; i < Words; ++i)
        w[std::size_t(i)] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
    return true;
}

OptionsBlock OptionsBlock::Defaults()
{
    // The array starts zeroed, so the options not set below are off or 0.
    OptionsBlock block;
    block.Set(ShowStartBox, 1);
    block.Set(WarnOutsidePrintable, 1);
    block.Set(OpenMaximized, 1);
    block.Set(JpegQuality, 7);
    block.Set(FileOpenFilterIndex, 9);
    // 14 points in text units, truncated.
    block.Set(GridStepX, 19444);
    block.Set(GridStepY, 19444);
    block.Set(OpenTemplateAtStart, 1);
    return block;
}

void OptionsBlock::RepairValues()
{
    const OptionsBlock defaults = Defaults();
    // Each word is judged alone: a JPEG quality of 12 goes back to 7 and a filter index of 0 to 9,
    // while valid neighbours stay. Options without a line below are not checked.
    auto keepIf = [&](int offset, bool accepted) {
        if (!accepted)
            Set(offset, defaults.At(offset));
    };
    keepIf(CurrentUnit, At(CurrentUnit) >= 0 && At(CurrentUnit) <= 2);
    keepIf(TiffOption, At(TiffOption) >= 0 && At(TiffOption) <= 1);
    keepIf(JpegQuality, At(JpegQuality) >= 0 && At(JpegQuality) <= 9);
    keepIf(FileOpenFilterIndex, At(FileOpenFilterIndex) >= 1);
    keepIf(GridStepX, At(GridStepX) > 0);
    keepIf(GridStepY, At(GridStepY) > 0);
}

PDFOptionsBlock PDFOptionsBlock::Defaults()
{
    PDFOptionsBlock block;
    // Offsets are in bytes, so these are words 3, 4 and 5; the other twelve stay 0.
    block.Set(12, 1);
    block.Set(16, 1);
    block.Set(20, 1);
    return block;
}

PDFOptionsBlock2 PDFOptionsBlock2::Defaults()
{
    PDFOptionsBlock2 block;
    block.Set(0, 1);
    block.Set(4, 2);
    return block;
}

WindowPlacement WindowPlacement::Make(const CRect& normal, int showCmd)
{
    WindowPlacement placement;
    // The record states its own size, 11 * 4 = 44 bytes. Flags is not set and stays 0.
    placement.Set(Length, kBytes);
    placement.Set(ShowCmd, showCmd);
    placement.Set(MinX, -1);
    placement.Set(MinY, -1);
    placement.Set(MaxX, -1);
    placement.Set(MaxY, -1);
    placement.Set(Left, normal.left);
    placement.Set(Top, normal.top);
    placement.Set(Right, normal.right);
    placement.Set(Bottom, normal.bottom);
    return placement;
}

namespace {
// WindowPlacement has no Defaults(), so a missing placement reads as all zeros. Its Length of 0
// tells it from one built by Make, which has 44.
template <typename Record> Record DefaultsOf()
{
    if constexpr (requires { Record::Defaults(); })
        return Record::Defaults();
    else
        return Record{};
}
}

template <typename Record> Record ReadSettingsRecord(const char* value)
{
    QByteArray bytes(Record::kBytes, '\0');
    Record record;
    // GetProfileData accepts only a stored array of exactly the buffer's length, which is the
    // record's own size.
    if (!Profile::GetProfileData(QString::fromLatin1(Profile::kSettingsSection), QString::fromLatin1(value),
                                 bytes.data(), std::size_t(bytes.size()))
        || !record.FromBytes(bytes))
        return DefaultsOf<Record>();
    return record;
}

template <typename Record> bool WriteSettingsRecord(const char* value, const Record& record)
{
    const QByteArray bytes = record.ToBytes();
    return Profile::WriteProfileData(QString::fromLatin1(Profile::kSettingsSection), QString::fromLatin1(value),
                                     bytes.constData(), std::size_t(bytes.size()));
}

// A new record type or word count needs its own lines here, or code in other source files that
// uses it will not link.
template struct Int32Record<14>;
template struct Int32Record<15>;
template struct Int32Record<12>;
template struct Int32Record<11>;
template OptionsBlock ReadSettingsRecord<OptionsBlock>(const char*);
template PDFOptionsBlock ReadSettingsRecord<PDFOptionsBlock>(const char*);
template PDFOptionsBlock2 ReadSettingsRecord<PDFOptionsBlock2>(const char*);
template WindowPlacement ReadSettingsRecord<WindowPlacement>(const char*);
template bool WriteSettingsRecord<OptionsBlock>(const char*, const OptionsBlock&);
template bool WriteSettingsRecord<PDFOptionsBlock>(const char*, const PDFOptionsBlock&);
template bool WriteSettingsRecord<PDFOptionsBlock2>(const char*, const PDFOptionsBlock2&);
template bool WriteSettingsRecord<WindowPlacement>(const char*, const WindowPlacement&);
