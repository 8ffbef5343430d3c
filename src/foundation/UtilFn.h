// Text counted in characters rather than bytes, and the archive's length-prefixed strings.
// A character is one UTF-8 sequence; a truncated or invalid sequence (the empty text box's
// lone 0xB6 among them) counts as a one-byte character, so no step ever leaves the string.
#pragma once

#include "platform/Archive.h"
#include "platform/WinTypes.h"

int GetCharCount(const char* s);
// Turns the character position *pos into its byte offset and the character count *count
// (from there) into a byte count; answers the new *count. Both stop at the end of s.
int ConvertCharToByte(const char* s, int* pos, int* count);
CString ExtractMidChar(const CString& s, int pos, int count);
CString ExtractLeftChar(const CString& s, int count);
CString ExtractRightChar(const CString& s, int count);
// The whole characters at the start of s that fit into maxBytes bytes.
CString ExtractLeftBytes(const CString& s, int maxBytes);
// Both answer the new character count.
int DeleteChar(CString& s, int pos, int count);
// The first byte of the character at pos; 0 past the end.
char GetCharAt(const CString& s, int pos);
// Inserts the byte ch and, when lead is not 0, lead in front of it: a two-byte character
// passed as its second byte and its first.
int InsertChar(CString& s, int pos, char ch, char lead);
int InsertChar(CString& s, int pos, const char* text);
// The next word start after pos (or before it when backward), else the start or the end.
int FindNextWord(const CString& s, int pos, bool backward);
int GetStringByteSize(const char* s);

// An int32 byte length and the bytes. A negative length, or one beyond what the archive
// holds, is a damaged file: CArchiveException badSchema, before anything is allocated. These
// two are left unwrapped so the archive's exceptions reach the file reader and writer.
void ReadString(CArchive& ar, CString& out);
void WriteString(CArchive& ar, const char* s);
