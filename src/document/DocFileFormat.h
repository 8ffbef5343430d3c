// The document file's fixed parts: the block tags, the header, the document options record
// and the texts the file paths show.
#pragma once

#include "objects/TranspBaseClass.h"
#include "platform/CommandIds.h"
#include "platform/StringIds.h"
#include "platform/WinTypes.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class CArchive;

enum : std::int32_t {
    DOCFILE_VERSION = 8,
    DOCFILE_HEADER_SIZE = 48,
    DOCFILE_IMAGE_HEADER_SIZE = 40,
    // The document's name counters, one per named kind of object.
    DOCFILE_NAME_COUNTERS = 8,
};

// The tags of the blocks after the options; 0 ends the file. An object's block is tagged with
// its object type code.
enum DocBlockTag : std::int32_t {
    TAG_END = 0,
    TAG_TEXT = OBJTYPE_TEXT,
    TAG_CHECKMARK = OBJTYPE_CHECKMARK,
    TAG_RECTANGLE = OBJTYPE_RECTANGLE,
    TAG_ELLIPSE = OBJTYPE_ELLIPSE,
    TAG_LINE = OBJTYPE_LINE,
    TAG_FREEHAND = OBJTYPE_FREEHAND,
    TAG_IMAGES = 8,
    TAG_PICTURE = OBJTYPE_IMAGE,
    TAG_CIRCLE = OBJTYPE_CIRCLE,
    TAG_ERASE_LIST_PAGE0 = 11,
    TAG_ERASE_LIST = 12,
    TAG_RECORD_TABLE = 13,
};

// The document options record, kept whole as the file holds it. Only the four information
// strings are the document's to read and change; the rest, the security half above all, is
// carried through byte for byte and never interpreted here.
class DOCOPTIONS {
public:
    static constexpr int SIZE = 2720;
    static constexpr int INFO_COUNT = 4;
    static constexpr int INFO_SIZE = 255;
    enum InfoString { INFO_TITLE, INFO_B, INFO_C, INFO_CREATOR };

    // The record of a new document.
    DOCOPTIONS();

    // Up to the string's NUL, never past its 255 bytes.
    CString GetInfoString(int index) const;
    // At most 254 bytes are kept, so the string always ends with its NUL inside its place.
    void SetInfoString(int index, const CString& text);

    const QByteArray& Bytes() const { return m_bytes; }
    // False, and nothing changes, unless exactly SIZE bytes are given.
    bool SetBytes(const QByteArray& bytes);

    friend bool operator==(const DOCOPTIONS&, const DOCOPTIONS&) = default;

private:
    QByteArray m_bytes;
};

// The key with which the document-properties security page scrambles its passwords: a
// setting, so that no secret is built into the program.
CString DocOptionsScramblingKey();
