// The text box and check mark of the oldest documents: read once from such a file and at once
// converted into the current objects, so only what that conversion needs is here. The older
// editor it once carried (drawing, keys, mouse, clipboard, undo and redo) has no caller.
#pragma once

#include "platform/Font.h"
#include "platform/Geometry.h"
#include "objects/TextStyle.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

class CArchive;

// The style before alignment and orientation existed: the first 76 bytes of TEXTSTYLE.
struct OLDTEXTSTYLE {
    LOGFONT lf;
    std::int32_t size = 0;       // points
    COLORREF color = 0;
    std::int32_t stepped = 0;
    std::int32_t step = 0;       // text units

    friend bool operator==(const OLDTEXTSTYLE&, const OLDTEXTSTYLE&) = default;
};

inline constexpr int kOldTextStyleSize = 76;

// Reads 76 bytes; a shorter input leaves the missing fields zero.
OLDTEXTSTYLE OldTextStyleFromBytes(const QByteArray& bytes);
// Left-aligned and horizontal, the only layout the older style knew.
TEXTSTYLE TextStyleFromOld(const OLDTEXTSTYLE& old);

class CTransparentEdit {
public:
    // The name and schema under which the object stream announces the class.
    static constexpr const char* CLASS_NAME = "CTransparentEdit";
    static constexpr std::uint16_t SCHEMA = 0;

    CTransparentEdit();

    // Reads the object's tagged blocks. Loading only: nothing writes this class any more. A
    // damaged or short object throws CArchiveException and leaves the object as it was, since
    // the stream after it could no longer be trusted.
    void Serialize(CArchive& ar);

    bool IsCheckMark() const { return m_checkMark; }
    CPoint GetPosition() const { return m_position; }
    void GetTextStyle(OLDTEXTSTYLE* out) const;
    bool IsStepped() const { return m_style.stepped != 0; }
    // The lines joined by CR LF; "" for the placeholder line of an empty object.
    CString GetText() const;
    // Text units: as wide and tall as the first line measured on the screen in the stored
    // font, with its lower left corner at the position. Empty when it cannot be measured.
    CRect GetCheckMarkRect() const;

private:
    struct CUndoElement {
        CString text;
        CPoint caret;   // column, line
    };
    void AddUndoText();

    CPoint m_position;
    CPoint m_caret;
    QList<CString> m_lines;
    // Newest first; the cursor counts the states undone.
    QList<CUndoElement> m_undo;
    int m_undoCursor = 0;
    OLDTEXTSTYLE m_style;
    bool m_checkMark = false;
};
