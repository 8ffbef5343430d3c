/*
 * Lets callers address UTF-8 text by character position while the strings stay byte arrays.
 * Positions and counts become byte offsets by walking the text from its start, one sequence at a
 * time, and the string's own byte operations then do the work. Such a call takes longer the
 * further along the position is. The archive functions at the end deal in bytes only.
 */
#include "foundation/UtilFn.h"

#include "foundation/ErrorLog.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// The bytes of the character at p; a byte that starts no well-formed sequence is one.
qsizetype sequenceLength(const char* p, qsizetype avail)
{
    // The minimum of 1 keeps the loops moving when the decoder recognises nothing.
    return std::max(1, DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(p), avail));
}

// The byte offset `chars` characters on from the byte offset `from`, never past `size`.
qsizetype advance(const char* s, qsizetype size, qsizetype from, int chars)
{
    // A negative count leaves the offset at from, so a negative position acts as 0. In "aéb" two
    // characters from offset 0 end at offset 3, because é takes two bytes.
    for (int i = 0; i < chars && from < size; ++i)
        from += sequenceLength(s + from, size - from);
    return from;
}

int countChars(const char* s, qsizetype size)
{
    int n = 0;
    for (qsizetype at = 0; at < size; ++n)
        at += sequenceLength(s + at, size - at);
    return n;
}

int countChars(const CString& s) { return countChars(s.constData(), s.size()); }

// The byte offset and byte length of `count` characters from character `pos`.
struct ByteSpan {
    qsizetype start;
    qsizetype length;
};
ByteSpan spanOf(const CString& s, int pos, int count)
{
    const qsizetype start = advance(s.constData(), s.size(), 0, pos);
    return {start, advance(s.constData(), s.size(), start, count) - start};
}
}

int GetCharCount(const char* s) { return s ? countChars(s, static_cast<qsizetype>(std::strlen(s))) : 0; }

int ConvertCharToByte(const char* s, int* pos, int* count)
{
    if (!pos || !count)
        return 0;
    const qsizetype size = s ? static_cast<qsizetype>(std::strlen(s)) : 0;
    // The byte count is measured from this start. For "aéb", position 1 and count 1 become offset
    // 1 and 2 bytes.
    const qsizetype start = advance(s, size, 0, *pos);
    *count = static_cast<int>(advance(s, size, start, *count) - start);
    *pos = static_cast<int>(start);
    return *count;
}

CString ExtractMidChar(const CString& s, int pos, int count)
{
    DEF_TRY
    const ByteSpan span = spanOf(s, pos, count);
    return s.mid(span.start, span.length);
    DEF_CATCH("ExtractMidChar")
    return CString();
}

CString ExtractLeftChar(const CString& s, int count) { return ExtractMidChar(s, 0, count); }

CString ExtractLeftBytes(const CString& s, int maxBytes)
{
    qsizetype end = 0;
    while (end < s.size()) {
        // A character that would cross the limit is left out whole: 2 bytes of "aé" give "a".
        const qsizetype next = end + sequenceLength(s.constData() + end, s.size() - end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return s.left(end);
}

CString ExtractRightChar(const CString& s, int count)
{
    if (count <= 0)
        return CString();
    // A count larger than the text makes the position negative, which reads as 0, so the whole
    // text comes back.
    return ExtractMidChar(s, countChars(s) - count, count);
}

int DeleteChar(CString& s, int pos, int count)
{
    DEF_TRY
    const ByteSpan span = spanOf(s, pos, count);
    s.remove(span.start, span.length);
    return countChars(s);
    DEF_CATCH("DeleteChar")
    return 0;
}

char GetCharAt(const CString& s, int pos)
{
    const qsizetype at = advance(s.constData(), s.size(), 0, pos);
    return at < s.size() ? s.at(at) : '\0';
}

int InsertChar(CString& s, int pos, char ch, char lead)
{
    DEF_TRY
    const qsizetype at = advance(s.constData(), s.size(), 0, pos);
    // Both inserts use the same offset, so the second byte goes in first and lead then pushes it
    // along.
    s.insert(at, ch);
    if (lead != 0)
        s.insert(at, lead);
    return countChars(s);
    DEF_CATCH("InsertChar")
    return 0;
}

int InsertChar(CString& s, int pos, const char* text)
{
    DEF_TRY
    if (text)
        s.insert(advance(s.constData(), s.size(), 0, pos), text);
    return countChars(s);
    DEF_CATCH("InsertChar 2")
    return 0;
}

int FindNextWord(const CString& s, int pos, bool backward)
{
    DEF_TRY
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < s.size(); at += sequenceLength(s.constData() + at, s.size() - at))
        starts.push_back(at);
    const auto n = static_cast<long long>(starts.size());
    const long long step = backward ? -1 : 1;
    // Only the space counts as a blank.
    long long p = pos + step;
    // A word start is a non-blank right after a blank. In "ab cd" the search from 0 forwards stops
    // at 3, and from 3 backwards it runs down to 0. The bounds come first, since starts[p - 1]
    // needs p above 0.
    while (p > 0 && p < n && !(s[starts[p]] != ' ' && s[starts[p - 1]] == ' '))
        p += step;
    return static_cast<int>(std::clamp(p, 0LL, n));
    DEF_CATCH("FindNextWord")
    return 0;
}

int GetStringByteSize(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

void ReadString(CArchive& ar, CString& out)
{
    std::int32_t length = 0;
    ar >> length;
    out = ar.ReadBytes(length);
}

void WriteString(CArchive& ar, const char* s)
{
    const std::size_t n = s ? std::strlen(s) : 0;
    // The length is checked before anything is written, so a refused string leaves no partial
    // record in the archive.
    if (n > static_cast<std::size_t>(INT32_MAX))
        throw CArchiveException(CArchiveException::genericException);
    ar << static_cast<std::int32_t>(n);
    ar.Write(s, static_cast<qint64>(n));
}
