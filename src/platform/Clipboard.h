// The clipboard as a session: open, empty, put formats, close; closing puts everything put
// since the opening onto the system clipboard as one QMimeData. Formats are numbered as on
// Win32: standard ones below 0xC000, registered names from 0xC000 up, each carried under a
// MIME type of its own.
#pragma once

#include "platform/MemBlock.h"

#include <QByteArray>
#include <QString>

class QMimeData;

// Standard formats. CF_TEXT blocks are the text's UTF-8 bytes with lines ending in CR LF, and
// a NUL. On the system clipboard and in drags (text/plain) the lines end in LF, as other
// programs on this desktop expect; text coming in has every lone LF turned into CR LF.
// CF_DIB blocks are packed DIBs; they also go out as an image, and an image another program
// offers (with no DIB of ours) comes in as a 24-bit packed DIB.
enum : unsigned {
    CF_TEXT = 1,
    CF_DIB = 8,
};

// The id of a named format, the same id for the same name (letter case aside, as on Win32);
// 0 for an empty name or when the id range is used up.
unsigned RegisterClipboardFormat(const QByteArray& name);
// The registered name of an id; empty for standard or unknown ids.
QByteArray GetClipboardFormatName(unsigned format);
// The MIME type that carries a format; empty for an unknown id.
QString ClipboardFormatMimeType(unsigned format);

// A session belongs to the whole process: a second OpenClipboard before CloseClipboard fails.
bool OpenClipboard();
// Starts an empty clipboard: what is put afterwards replaces everything on it.
bool EmptyClipboard();
// Puts a block under a format; a later block of the same format replaces it. Without
// EmptyClipboard the formats are added to what the clipboard already holds. Fails when the
// clipboard is not open, for a null block or an unknown format.
bool SetClipboardData(unsigned format, const CMemBlock& block);
// Ends the session and publishes what was emptied or put. False when not open.
bool CloseClipboard();

// Reading: whether the system clipboard holds the format (what it offers is asked once after
// each change of its contents, not at every question), and its block (a copy). A CF_TEXT
// block gets its NUL. GetClipboardData needs an open clipboard and answers a null block
// otherwise or when the format is not there.
bool IsClipboardFormatAvailable(unsigned format);
CMemBlock GetClipboardData(unsigned format);

// The same mapping for drag-and-drop data and drops: put a block into mime data, take one
// out (a null block when the format is not there).
bool SetMimeFormat(QMimeData& data, unsigned format, const CMemBlock& block);
CMemBlock GetMimeFormat(const QMimeData& data, unsigned format);
bool HasMimeFormat(const QMimeData& data, unsigned format);
