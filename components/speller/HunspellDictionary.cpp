/*
 * Checks spelling through Hunspell, translating between Qt's Unicode strings and the byte encoding
 * the loaded dictionary declares. The constructor loads the affix and word files and records that
 * encoding, which both conversion directions then consult. Words go in through ToDictionary and
 * suggestions come back through FromDictionary; UTF-8 dictionaries skip iconv.
 */
#include "HunspellDictionary.h"

#include <hunspell/hunspell.hxx>

#include <QFile>

#include <cerrno>
#include <iconv.h>

namespace speller {
namespace {

bool IsUtf8(const QString& encoding)
{
    return encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// iconv from one encoding to another; false when a character has no form in the target.
bool Convert(const QByteArray& from, const QByteArray& to, const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == iconv_t(-1))
        return false;
    // The output buffer is fixed before the call, at four bytes per input byte plus 16, so a
    // 5-byte word gets 36.
    std::string result(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = result.data();
    size_t dstLeft = result.size();
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Leftover input also counts as failure, so a partly converted word is not passed on.
    if (done == size_t(-1) || srcLeft != 0)
        return false;
    result.resize(result.size() - dstLeft);
    *out = std::move(result);
    return true;
}

}

HunspellDictionary::HunspellDictionary(const QString& affPath, const QString& dicPath)
    : m_speller(std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                           QFile::encodeName(dicPath).constData()))
{
    m_encoding = QString::fromStdString(m_speller->get_dict_encoding());
    // Fallback for a dictionary that reports no encoding; iconv needs a name to open.
    if (m_encoding.isEmpty())
        m_encoding = QStringLiteral("ISO8859-1");
}

HunspellDictionary::~HunspellDictionary() = default;

bool HunspellDictionary::ToDictionary(const QString& word, std::string* out) const
{
    const QByteArray utf8 = word.toUtf8();
    if (IsUtf8(m_encoding)) {
        *out = utf8.toStdString();
        return true;
    }
    return Convert("UTF-8", m_encoding.toLatin1(), utf8.toStdString(), out);
}

QString HunspellDictionary::FromDictionary(const std::string& bytes) const
{
    if (IsUtf8(m_encoding))
        return QString::fromStdString(bytes);
    std::string utf8;
    // An empty string signals failure here, and Suggest drops such entries.
    if (!Convert(m_encoding.toLatin1(), "UTF-8", bytes, &utf8))
        return QString();
    return QString::fromStdString(utf8);
}

bool HunspellDictionary::Spell(const QString& word) const
{
    std::string bytes;
    // A word the dictionary's encoding cannot express is reported as misspelled without asking
    // Hunspell.
    return ToDictionary(word, &bytes) && m_speller->spell(bytes);
}

QStringList HunspellDictionary::Suggest(const QString& word) const
{
    std::string bytes;
    QStringList list;
    if (!ToDictionary(word, &bytes))
        return list;
    for (const std::string& s : m_speller->suggest(bytes)) {
        const QString text = FromDictionary(s);
        if (!text.isEmpty())
            list.append(text);
    }
    return list;
}

void HunspellDictionary::Add(const QString& word)
{
    std::string bytes;
    // An unconvertible word is ignored silently. Added words live in this Hunspell object, not in
    // the dictionary file.
    if (ToDictionary(word, &bytes))
        m_speller->add(bytes);
}

}
