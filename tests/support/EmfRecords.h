// The records of a metafile file as tests read them back: how often each type occurs, and the
// texts of its wide text records in order. Header-only, with no library behind it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include <map>

namespace emftest {

struct Records {
    std::map<quint32, int> counts;
    QStringList texts;
    int Count(quint32 type) const
    {
        const auto it = counts.find(type);
        return it == counts.end() ? 0 : it->second;
    }
};

inline Records ReadRecords(const QByteArray& bytes)
{
    constexpr quint32 kExtTextOutW = 84;
    Records out;
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        const quint32 type = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (size < 8 || at + size > bytes.size())
            break;
        ++out.counts[type];
        if (type == kExtTextOutW && size >= 52) {
            const char* r = bytes.constData() + at;
            const quint32 chars = qFromLittleEndian<quint32>(r + 44);
            const quint32 offset = qFromLittleEndian<quint32>(r + 48);
            if (quint64(offset) + 2ull * chars <= size)
                out.texts << QString::fromUtf16(reinterpret_cast<const char16_t*>(r + offset), chars);
        }
        at += size;
    }
    return out;
}

} // namespace emftest
