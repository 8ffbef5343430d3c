#include "platform/Clipboard.h"

#include "platform/ProcessState.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPainter>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtEndian>

namespace {

constexpr unsigned kFirstRegistered = 0xC000;
constexpr unsigned kLastRegistered = 0xFFFF;
constexpr char kDibMime[] = "application/x-vesktal-cf-dib";
constexpr char kRegisteredMimePrefix[] = "application/x-vesktal-format-";

// Registered names, the first at 0xC000.
ProcessGlobal<QList<QByteArray>> g_registered{QList<QByteArray>()};

struct Session {
    bool open = false;
    bool emptied = false;
    bool changed = false;
    // Formats put in this session, in order, by MIME type.
    QList<QPair<QString, QByteArray>> formats;
};
ProcessGlobal<Session> g_session{Session()};

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// What the system clipboard offers, asked once per change of its contents: menus ask for the
// paste state at every update, and when another program owns the clipboard each question
// is a round trip to that program.
struct Offer {
    bool known = false;
    QStringList formats;
    bool text = false;
    bool image = false;
};
ProcessGlobal<Offer> g_offer{Offer()};

void ForgetOffer() { g_offer.get().known = false; }

const Offer& CurrentOffer()
{
    Offer& offer = g_offer.get();
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) {
        offer = Offer();
        return offer;
    }
    static QPointer<QClipboard> watched;
    if (watched != clipboard) {
        watched = clipboard;
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, &ForgetOffer);
        offer.known = false;
    }
    if (!offer.known) {
        const QMimeData* data = clipboard->mimeData();
        offer.formats = data ? data->formats() : QStringList();
        offer.text = data && data->hasText();
        offer.image = data && data->hasImage();
        offer.known = true;
    }
    return offer;
}

bool IsText(unsigned format)
{
    return format == CF_TEXT;
}

// The text of a CF_TEXT block ends at its first NUL (or with the block).
QByteArray TextOfBlock(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Lines leave the program ending in LF, as the other programs on the desktop write them.
QString SystemText(QByteArray programText)
{
    return QString::fromUtf8(programText.replace("\r\n", "\n"));
}

// Lines come in ending in CR LF, whatever the other program wrote: a lone LF gains its CR.
QByteArray ProgramText(const QString& systemText)
{
    const QByteArray utf8 = systemText.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.count('\n'));
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            out.append('\r');
        out.append(utf8[i]);
    }
    return out;
}

// A packed DIB as the image other programs paste: the bytes of a BMP file are the DIB after
// a 14-byte file header that says where the pixels start. A DIB whose header does not add up
// is offered in our own form only.
QImage ImageOfPackedDib(const QByteArray& dib)
{
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(dib.constData() + at); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(dib.constData() + at); };
    if (dib.size() < 40)
        return {};
    const quint64 headerSize = u32(0);
    const unsigned bitCount = u16(14);
    const quint32 compression = u32(16);
    const quint64 colorsUsed = u32(32);
    if (headerSize < 40 || headerSize > static_cast<quint64>(dib.size()) || colorsUsed > 256)
        return {};
    const quint64 colors = colorsUsed ? colorsUsed : (bitCount <= 8 ? (1u << bitCount) : 0);
    constexpr quint32 kBitFields = 3;
    const quint64 masks = (compression == kBitFields && headerSize == 40) ? 12 : 0;
    const quint64 bitsOffset = 14 + headerSize + masks + 4 * colors;
    if (bitsOffset > 14 + static_cast<quint64>(dib.size()))
        return {};
    QByteArray file("BM");
    char field[4];
    qToLittleEndian<quint32>(static_cast<quint32>(14 + dib.size()), field);
    file.append(field, 4);
    file.append(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(bitsOffset), field);
    file.append(field, 4);
    file += dib;
    return QImage::fromData(file, "BMP");
}

// An image another program offers (PNG, BMP, JPEG...; Qt decodes it) as a packed DIB: the
// bytes of a 24-bit BMP file after its 14-byte file header. Transparent parts show white, as
// on paper.
QByteArray PackedDibOfImage(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setDotsPerMeterX(image.dotsPerMeterX());
    opaque.setDotsPerMeterY(image.dotsPerMeterY());
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray file;
    QBuffer buffer(&file);
    constexpr qsizetype kFileHeader = 14;
    if (!buffer.open(QIODevice::WriteOnly) || !opaque.save(&buffer, "BMP") || file.size() <= kFileHeader)
        return {};
    return file.mid(kFileHeader);
}

} // namespace

// Whether data offering these formats (`hasMime` per MIME type), text or an image holds the
// clipboard format: a bitmap also comes in as the image another program offers.
template <typename HasMime> static bool Offers(unsigned format, const HasMime& hasMime, bool text, bool image)
{
    const QString mime = ClipboardFormatMimeType(format);
    if (mime.isEmpty())
        return false;
    if (IsText(format))
        return text;
    return hasMime(mime) || (format == CF_DIB && image);
}

unsigned RegisterClipboardFormat(const QByteArray& name)
{
    if (name.isEmpty())
        return 0;
    QList<QByteArray>& names = g_registered.get();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return kFirstRegistered + static_cast<unsigned>(i);
    }
    if (kFirstRegistered + static_cast<unsigned>(names.size()) > kLastRegistered)
        return 0;
    names.append(name);
    return kFirstRegistered + static_cast<unsigned>(names.size() - 1);
}

QByteArray GetClipboardFormatName(unsigned format)
{
    const QList<QByteArray>& names = g_registered.get();
    if (format < kFirstRegistered || format - kFirstRegistered >= static_cast<unsigned>(names.size()))
        return {};
    return names[static_cast<qsizetype>(format - kFirstRegistered)];
}

QString ClipboardFormatMimeType(unsigned format)
{
    if (format == CF_TEXT)
        return QStringLiteral("text/plain");
    if (format == CF_DIB)
        return QString::fromLatin1(kDibMime);
    const QByteArray name = GetClipboardFormatName(format);
    if (name.isEmpty())
        return {};
    // Letter case does not tell names apart, so it must not tell their types apart either;
    // percent-encoding keeps distinct names distinct and the type a valid token.
    return QString::fromLatin1(kRegisteredMimePrefix) + QString::fromLatin1(QUrl::toPercentEncoding(name.toLower()));
}

namespace {
// Puts one format's bytes (text already in the program's form) on outgoing data; a bitmap
// also goes as an image so other programs can paste it.
void PutOnMime(QMimeData& data, const QString& mime, const QByteArray& bytes)
{
    if (mime == ClipboardFormatMimeType(CF_TEXT)) {
        data.setText(SystemText(bytes));
        return;
    }
    data.setData(mime, bytes);
    if (mime == ClipboardFormatMimeType(CF_DIB)) {
        const QImage image = ImageOfPackedDib(bytes);
        if (!image.isNull())
            data.setImageData(image);
    }
}
}

bool SetMimeFormat(QMimeData& data, unsigned format, const CMemBlock& block)
{
    const QString mime = ClipboardFormatMimeType(format);
    if (block.IsNull() || mime.isEmpty())
        return false;
    PutOnMime(data, mime, IsText(format) ? TextOfBlock(block.Bytes()) : block.Bytes());
    return true;
}

bool HasMimeFormat(const QMimeData& data, unsigned format)
{
    return Offers(format, [&data](const QString& mime) { return data.hasFormat(mime); }, data.hasText(),
                  data.hasImage());
}

CMemBlock GetMimeFormat(const QMimeData& data, unsigned format)
{
    if (!HasMimeFormat(data, format))
        return CMemBlock();
    if (IsText(format))
        return CMemBlock(ProgramText(data.text()) + '\0');
    const QString mime = ClipboardFormatMimeType(format);
    if (format == CF_DIB && !data.hasFormat(mime)) {
        const QByteArray dib = PackedDibOfImage(qvariant_cast<QImage>(data.imageData()));
        return dib.isEmpty() ? CMemBlock() : CMemBlock(dib);
    }
    return CMemBlock(data.data(mime));
}

bool OpenClipboard()
{
    Session& s = g_session.get();
    if (s.open || !SystemClipboard())
        return false;
    s = Session();
    s.open = true;
    return true;
}

bool EmptyClipboard()
{
    Session& s = g_session.get();
    if (!s.open)
        return false;
    s.emptied = s.changed = true;
    s.formats.clear();
    return true;
}

bool SetClipboardData(unsigned format, const CMemBlock& block)
{
    Session& s = g_session.get();
    const QString mime = ClipboardFormatMimeType(format);
    if (!s.open || block.IsNull() || mime.isEmpty())
        return false;
    const QByteArray bytes = IsText(format) ? TextOfBlock(block.Bytes()) : block.Bytes();
    s.changed = true;
    for (auto& entry : s.formats) {
        if (entry.first == mime) {
            entry.second = bytes;
            return true;
        }
    }
    s.formats.append({mime, bytes});
    return true;
}

bool CloseClipboard()
{
    Session& s = g_session.get();
    if (!s.open)
        return false;
    QClipboard* clipboard = SystemClipboard();
    if (s.changed && clipboard) {
        auto data = std::make_unique<QMimeData>();
        const QMimeData* current = clipboard->mimeData();
        if (!s.emptied && current) {
            for (const QString& mime : current->formats())
                data->setData(mime, current->data(mime));
        }
        for (const auto& [mime, bytes] : s.formats)
            PutOnMime(*data, mime, bytes);
        clipboard->setMimeData(data.release());
        // Not every platform tells its own process of the change.
        ForgetOffer();
    }
    s = Session();
    return true;
}

bool IsClipboardFormatAvailable(unsigned format)
{
    const Offer& offer = CurrentOffer();
    return Offers(format, [&offer](const QString& mime) { return offer.formats.contains(mime); }, offer.text,
                  offer.image);
}

CMemBlock GetClipboardData(unsigned format)
{
    const Session& s = g_session.get();
    const QString mime = ClipboardFormatMimeType(format);
    if (!s.open || mime.isEmpty())
        return CMemBlock();
    // What this session put comes first, as the clipboard holds it from that moment.
    for (const auto& [type, bytes] : s.formats) {
        if (type == mime)
            return CMemBlock(IsText(format) ? bytes + '\0' : bytes);
    }
    const QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (s.emptied || !data)
        return CMemBlock();
    return GetMimeFormat(*data, format);
}
