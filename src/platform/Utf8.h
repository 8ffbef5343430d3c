// Recognising one UTF-8 character in a byte string; the procedure library and the text
// metrics must agree exactly on what counts as one character.
#pragma once

#include <QtGlobal>

// The length of the well-formed UTF-8 sequence at p (no overlong forms, no surrogates,
// nothing above U+10FFFF) that fits within `avail` bytes, with its code point; 0 when the
// bytes there are not one (a truncated or invalid sequence, a lone 0xB6).
inline int DecodeUtf8Sequence(const unsigned char* p, qsizetype avail, char32_t* code = nullptr)
{
    if (avail <= 0)
        return 0;
    const unsigned b = p[0];
    if (b < 0x80) {
        if (code)
            *code = b;
        return 1;
    }
    int n = 0;
    unsigned low = 0x80, high = 0xBF;    // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    }
    if (n == 0 || avail < n)
        return 0;
    char32_t c = b & (0x7Fu >> n);
    for (int i = 1; i < n; ++i) {
        const unsigned t = p[i];
        if (t < (i == 1 ? low : 0x80u) || t > (i == 1 ? high : 0xBFu))
            return 0;
        c = (c << 6) | (t & 0x3Fu);
    }
    if (code)
        *code = c;
    return n;
}
