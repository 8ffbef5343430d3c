/*
 * Converts numbers, measurements, text and file names, and shows values in message boxes.
 * Conversions from double to int end in TruncateToInt, so they saturate instead of overflowing,
 * and the two functions that split a name share lastSeparator, so path plus file name gives back
 * the input. Functions wrapped in DEF_TRY log an exception and then return the neutral value after
 * DEF_CATCH. The C locale, made on first use, is the only state kept between calls.
 */
#include "foundation/MyProcs.h"

#include "foundation/ErrorLog.h"
#include "platform/UiService.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The white space strtod skips in the C locale.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Gives StrToDouble a decimal point whatever locale the process runs in. The object is made once
// and never freed; if that failed, every call throws, which StrToDouble turns into false.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!c)
        throw std::runtime_error("no C locale");
    return c;
}

// The last "\" or "/", or when there is none the last ":"; -1 when the name has none.
qsizetype lastSeparator(const CString& name)
{
    const qsizetype slash = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
    return slash >= 0 ? slash : name.lastIndexOf(':');
}

void showDebugBox(const QString& text) { Ui().MessageBox({text, ApplicationTitle(), MB_OK, 0}); }
}

// Drops the fraction toward zero. NaN gives 0 and values out of range give the nearest limit,
// because casting either to int is undefined behaviour.
int TruncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
int Round(double x) { return TruncateToInt(std::floor(x + 0.5)); }

int Floor(double x) { return TruncateToInt(std::floor(x)); }

double Frac(double x)
{
    double whole = 0;
    return std::modf(x, &whole);
}

// Rounds halves away from zero, judged on the exact binary value: 0.125 with 2 decimals gives
// 0.13, and -0.125 gives -0.13. Infinities and NaN skip that step and come out as to_chars spells
// them.
CString FormatFixed(double value, int decimals)
{
    DEF_TRY
    decimals = std::clamp(decimals, 0, 100);
    // Room for the exact expansion of any double: 309 integer digits, 1074 decimals.
    char buffer[1500];
    if (std::isfinite(value)) {
        const auto exact = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1074);
        // Points at the first digit to be dropped. Only a 5 followed by nothing but zeros is an
        // exact half.
        char* const rest = std::find(buffer, exact.ptr, '.') + 1 + decimals;
        // to_chars rounds an exact half to even; step off the half so it goes away from zero.
        if (rest < exact.ptr && *rest == '5' && std::all_of(rest + 1, exact.ptr, [](char c) { return c == '0'; }))
            value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return CString(buffer, done.ptr - buffer);
    DEF_CATCH("FormatFixed")
    return CString();
}

// True only when the whole text is a number; leading white space is allowed, trailing is not. On
// failure out still receives the number read so far, so "12abc" stores 12 and returns false. Empty
// text or a lone sign counts as 0 and succeeds.
bool StrToDouble(const CString& text, double* out)
{
    DEF_TRY
    if (!out)
        return false;
    if (text == "+" || text == "-") {
        *out = 0;
        return true;
    }
    // Scanned by hand so that only decimal syntax counts: strtod alone would also take
    // hexadecimal numbers, "inf" and "nan".
    const char* const end = text.constData() + text.size();
    const char* p = text.constData();
    while (p < end && isCSpace(*p))
        ++p;
    const char* const number = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    auto skipDigits = [&p, end] {
        const char* from = p;
        while (p < end && isDigit(*p))
            ++p;
        return p - from;
    };
    auto mantissaDigits = skipDigits();
    if (p < end && *p == '.') {
        ++p;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0) {
        *out = 0;
        return text.isEmpty();
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* mark = p++;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        // An exponent mark without digits is not part of the number: "3e+" goes back to the "e",
        // stores 3 and returns false.
        if (skipDigits() == 0)
            p = mark;
    }
    // The copy ends where the scan ended, so strtod_l cannot read further, as it would into the
    // "x10" of "0x10".
    const std::string digits(number, p);
    const int savedErrno = errno;
    // strtod_l sets errno on a range error but never clears it, so it must start at 0. The
    // caller's value is put back afterwards. Underflow also reports ERANGE, hence the test for
    // infinity.
    errno = 0;
    const double value = strtod_l(digits.c_str(), nullptr, cLocale());
    const bool overflow = errno == ERANGE && std::isinf(value);
    errno = savedErrno;
    // A number too large for a double is not a value anyone can use.
    *out = overflow ? 0.0 : value;
    return !overflow && p == end;
    DEF_CATCH("StrToDouble")
    return false;
}

// Empty text and a lone sign pass too, and StrToInt reads them as 0.
bool IsValidInt(const CString& text)
{
    const qsizetype start = text.startsWith('+') || text.startsWith('-') ? 1 : 0;
    return std::all_of(text.begin() + start, text.end(), isDigit);
}

// Leaves out untouched on failure.
bool StrToInt(const CString& text, int* out)
{
    if (!out || !IsValidInt(text))
        return false;
    const bool negative = text.startsWith('-');
    long long magnitude = 0;
    for (char c : text) {
        if (!isDigit(c))
            continue;
        magnitude = magnitude * 10 + (c - '0');
        // The limit is 2147483648, one above INT_MAX, so that INT_MIN can be read; the positive
        // case is refused below. Stopping here also keeps long digit strings from overflowing
        // magnitude.
        if (magnitude > -static_cast<long long>(INT_MIN))
            return false;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool StringToInt(const CString& text, int* out) { return StrToInt(text, out); }

// A name without a dot comes back whole, not empty.
CString ExtractFileExt(const CString& name)
{
    DEF_TRY
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.mid(dot + 1);
    DEF_CATCH("ExtractFileExt")
    return CString();
}

CString ExtractFileName(const CString& name)
{
    DEF_TRY
    return name.mid(lastSeparator(name) + 1);
    DEF_CATCH("ExtractFileName")
    return CString();
}

// Keeps the separator: "C:a.txt" gives "C:". Without one, lastSeparator's -1 makes the length 0
// and the path empty.
CString ExtractFilePath(const CString& name)
{
    DEF_TRY
    return name.left(lastSeparator(name) + 1);
    DEF_CATCH("ExtractFilePath")
    return CString();
}

// ext comes without its dot: "a.b.txt" with "png" gives "a.b.png". A name without a dot gets the
// extension appended.
CString ChangeFileExt(const char* name, const char* ext)
{
    DEF_TRY
    const CString whole(name ? name : "");
    const qsizetype dot = whole.lastIndexOf('.');
    return (dot < 0 ? whole : whole.left(dot)) + '.' + (ext ? ext : "");
    DEF_CATCH("ChangeFileExt")
    return CString();
}

bool FileExists(const char* path)
{
    DEF_TRY
    // A folder opens for reading here too, and opening a pipe could block: only regular
    // files count.
    struct stat info {};
    if (!path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Opening also tests read permission, so an unreadable file counts as absent. O_NONBLOCK keeps
    // the call from hanging if a pipe took the name after stat.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
    DEF_CATCH("FileExists")
    return false;
}

// unitSize is the length of one unit in inches: 1 inch at 0.01 gives 100 units.
int InchToTEXTUNIT(double inches, double unitSize) { return Round(inches / unitSize); }

double TEXTUNITToInch(int units, double unitSize) { return units * unitSize; }

int MMtoTEXTUNIT(double mm, double unitSize) { return InchToTEXTUNIT(mm / 25.4, unitSize); }

double TEXTUNITtoMM(int units, double unitSize) { return TEXTUNITToInch(units, unitSize) * 25.4; }

void ShowValue(const char* text, int value)
{
    DEF_TRY
    showDebugBox(QString::fromUtf8(text ? text : "") + QStringLiteral(": ") + QString::number(value));
    DEF_CATCH("ShowValue")
}

void MessageInt(int v)
{
    DEF_TRY
    showDebugBox(QString::number(v));
    DEF_CATCH("MessageInt")
}

void MessageHex(int v)
{
    DEF_TRY
    // The bits of a negative value, as "%x" shows them.
    showDebugBox(QString::number(static_cast<unsigned>(v), 16));
    DEF_CATCH("MessageHex")
}

void MessageDouble(double v)
{
    // Turns negative zero into plain zero, so no "-0" is shown. The zeros padding the 20 decimals
    // are then cut: 2.5 stays "2.5" and 3 loses its point as well.
    DEF_TRY
    CString text = FormatFixed(v == 0 ? 0.0 : v, 20);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    showDebugBox(QString::fromLatin1(text));
    DEF_CATCH("MessageDouble")
}

// Reads errno before building the message, which could change it; shows nothing when it is 0.
void ShowLastError(const char* text)
{
    DEF_TRY
    const int code = errno;
    if (code == 0)
        return;
    const QString message = QString::fromUtf8(text ? text : "") + QLatin1Char('\n') + QString::number(code)
        + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    Ui().MessageBox({message, QStringLiteral("Last error"), MB_OK | MB_ICONERROR, 0});
    DEF_CATCH("ShowLastError")
}

// Lays out seven little-endian int32 values (28 bytes), the text, then two zero bytes. For "abc"
// that is 33 bytes, with the length 3 at offset 24 and the text from 28. Text whose total would
// exceed INT_MAX gives an empty array.
QByteArray WPWriteComment(int kind, const CRect& r, const CString& text)
{
    DEF_TRY
    const qsizetype n = text.size();
    if (n > INT_MAX - 30)
        return QByteArray();
    QByteArray bytes(n + 30, '\0');
    const std::int32_t head[] = {kind, 120269, r.left, r.top, r.right, r.bottom, static_cast<std::int32_t>(n)};
    for (std::size_t i = 0; i < std::size(head); ++i)
        qToLittleEndian(head[i], bytes.data() + 4 * i);
    std::memcpy(bytes.data() + sizeof head, text.constData(), static_cast<std::size_t>(n));
    return bytes;
    DEF_CATCH("WPWriteComment")
    return QByteArray();
}

// Null gives a default-constructed block, while an empty string gives a block of one byte.
CMemBlock GetGlobalText(const char* s)
{
    DEF_TRY
    if (!s)
        return CMemBlock();
    const std::size_t n = std::strlen(s);
    CMemBlock block(n + 1);
    std::memcpy(block.Data(), s, n);
    return block;
    DEF_CATCH("GetGlobalText")
    return CMemBlock();
}

// Event handlers run before this returns, so callers must expect them to have changed shared
// state.
void ProcessMessages()
{
    DEF_TRY
    QCoreApplication::processEvents();
    DEF_CATCH("ProcessMessages")
}
