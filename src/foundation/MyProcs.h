// The procedure library's numbers, file names, clipboard text, event pump and the small
// diagnostic boxes. Numbers are read and written the same whatever the process locale.
#pragma once

#include "platform/Geometry.h"
#include "platform/MemBlock.h"
#include "platform/WinTypes.h"

// C's (int) cast made total: NaN gives 0 and values beyond the int range saturate, so a
// damaged measure can never turn into undefined behaviour.
int TruncateToInt(double x);
// floor(x + 0.5): halves go up, also for negatives (-2.5 gives -2).
int Round(double x);
int Floor(double x);
double Frac(double x);

// printf's "%.*f" in the C locale, except that an exact half rounds away from zero
// ("%.0f" of 2.5 gives "3").
CString FormatFixed(double value, int decimals);

// Decimal syntax only, with leading white space; *out gets the value read even when the
// answer is false (the text went on after the number, or the number does not fit a double).
// An empty text and a lone sign read as 0.
bool StrToDouble(const CString& text, double* out);
// An optional sign and then digits only; "", "+" and "-" count as valid.
bool IsValidInt(const CString& text);
// False, with *out unchanged, for text that is not IsValidInt or is outside the int range.
bool StrToInt(const CString& text, int* out);
bool StringToInt(const CString& text, int* out);

// File names split at "\", "/" and ":" byte by byte; nothing checks that the parts exist.
// The part after the last "." (a dot in a folder name counts too), else the whole name.
CString ExtractFileExt(const CString& name);
CString ExtractFileName(const CString& name);
CString ExtractFilePath(const CString& name);
CString ChangeFileExt(const char* name, const char* ext);
// True for a regular file that can be opened for reading.
bool FileExists(const char* path);

int InchToTEXTUNIT(double inches, double unitSize);
double TEXTUNITToInch(int units, double unitSize);
int MMtoTEXTUNIT(double mm, double unitSize);
double TEXTUNITtoMM(int units, double unitSize);

// Quick looks at values while debugging.
void ShowValue(const char* text, int value);
void MessageInt(int v);
void MessageHex(int v);
void MessageDouble(double v);
// Shows errno with its system message when it is not 0.
void ShowLastError(const char* text);

// The bytes of a drawing comment that marks an area of a page for the word processor:
// kind, 120269, the rectangle, the text length and the text with its NUL, in a zeroed buffer
// of the text length + 30 bytes.
QByteArray WPWriteComment(int kind, const CRect& r, const CString& text);

// A text block for the clipboard: the bytes and their NUL; a null block when memory runs out.
CMemBlock GetGlobalText(const char* s);
// Runs the events waiting in the event loop, then returns.
void ProcessMessages();
