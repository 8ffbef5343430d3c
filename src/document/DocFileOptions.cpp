// The document options record of a new document, its information strings and the
// scrambling-key setting.
#include "document/DocFileFormat.h"

#include "foundation/UtilFn.h"

#include <QSettings>

#include <cstring>

namespace {

// The four strings lie back to back after the 4-byte version word: 4 + 255 = 259, 259 + 255 = 514,
// 514 + 255 = 769.
constexpr int kInfoAt[DOCOPTIONS::INFO_COUNT] = {4, 259, 514, 769};
constexpr std::int32_t kRecordVersion = 0x01000002;
constexpr int kReservedWordAt = 2656;
constexpr std::int32_t kReservedWord = 0x31110002;

// Stores the low byte first whatever the machine's own order, so 0x01000002 goes in as 02 00 00
// 01.
void PutInt32(QByteArray& bytes, int at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
}

} // namespace

DOCOPTIONS::DOCOPTIONS() : m_bytes(SIZE, '\0')
{
    PutInt32(m_bytes, 0, kRecordVersion);
    SetInfoString(INFO_TITLE, "Untitled");
    SetInfoString(INFO_CREATOR, CString("Quorvane Orlin") + " " + "1.92.1");
    PutInt32(m_bytes, kReservedWordAt, kReservedWord);
}

CString DOCOPTIONS::GetInfoString(int index) const
{
    if (index < 0 || index >= INFO_COUNT)
        return CString();
    // A record taken over by SetBytes may fill a place without a NUL; the cut at 255 bytes keeps
    // the next string out of the result.
    const CString place = m_bytes.mid(kInfoAt[index], INFO_SIZE);
    const qsizetype nul = place.indexOf('\0');
    return nul < 0 ? place : place.left(nul);
}

void DOCOPTIONS::SetInfoString(int index, const CString& text)
{
    if (index < 0 || index >= INFO_COUNT)
        return;
    // A character cut in two would end the string in a byte no reader can show.
    const CString kept = ExtractLeftBytes(text, INFO_SIZE - 1);
    char* place = m_bytes.data() + kInfoAt[index];
    // Clearing the whole place first removes the tail of a longer earlier text and leaves the
    // closing NUL behind the copied bytes.
    std::memset(place, 0, INFO_SIZE);
    std::memcpy(place, kept.constData(), size_t(kept.size()));
}

bool DOCOPTIONS::SetBytes(const QByteArray& bytes)
{
    if (bytes.size() != SIZE)
        return false;
    m_bytes = bytes;
    return true;
}

CString DocOptionsScramblingKey()
{
    QSettings settings;
    return settings.value(QStringLiteral("Settings/DocOptionsKey"), QStringLiteral("QvtDocumentOptions20"))
        .toString()
        .toUtf8();
}
