// The text style bar with its font box, the fonts they list, and the bar's stored choices.
// The bar holds no style of its own: the main frame reads its controls when one changes and
// shows a style in them when another text box becomes active.
#pragma once

#include "bars/CommandBar.h"
#include "bars/TipWnd.h"
#include "platform/Font.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QComboBox>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>

class QLineEdit;
class QToolButton;

// ---- The bar's stored choices: six little-endian int32 under "Settings".
struct TextStyleBarSettings {
    static constexpr int kBytes = 24;
    std::int32_t reserved0 = 0;  // never set; written back as read
    std::int32_t sizeIndex = 4;  // row of the size box (12 points)
    std::int32_t reserved8 = 0;
    std::int32_t alignment = 0;     // -1: no button was down
    std::int32_t orientation = 0;   // -1: no button was down
    std::int32_t charSetIndex = 0;  // row of the character set box

    QByteArray ToBytes() const;
    // False, and nothing changed, unless `bytes` is exactly kBytes long.
    bool FromBytes(const QByteArray& bytes);
    // An alignment or orientation outside 0..2 shows as the first button.
    void RepairValues();
    bool operator==(const TextStyleBarSettings&) const = default;
};
inline constexpr char kTextStyleBarSettingsValue[] = "TEXTSTYLEBARSETTINGS";
inline constexpr char kLastFontNameValue[] = "LastFontName";

// ---- The tables of the boxes.
struct CharSetRow {
    const char* text;
    std::uint8_t charset;
};
inline constexpr CharSetRow kCharSetRows[] = {
    {"ANSI", 0},       {"BALTIC", 186}, {"CHINESEBIG5", 136}, {"DEFAULT", 1},  {"EASTEUROPE", 238},
    {"GB2312", 134},   {"GREEK", 161},  {"HANGUL", 129},      {"MAC", 77},     {"OEM", 255},
    {"RUSSIAN", 204},  {"SHIFTJIS", 128}, {"SYMBOL", 2},      {"TURKISH", 162}, {"JOHAB", 130},
    {"HEBREW", 177},   {"ARABIC", 178}, {"THAI", 222},
};
inline constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// ---- The fonts a character set offers.
enum FontKind : int { FONT_TRUETYPE = 1, FONT_DEVICE = 2 };

struct FontFace {
    LOGFONT lf;  // the face name, charset and pitch as the enumeration gave them
    int kind = FONT_TRUETYPE;
};

// Lists the fonts for a character set; tests put a fixed list in place of the system's.
class CFontProvider {
public:
    virtual ~CFontProvider() = default;
    virtual QList<FontFace> Enumerate(std::uint8_t charset) = 0;
    // The face that draws in place of a face the system lacks ("Arial" may draw as "Liberation
    // Sans"); the name itself when there is none.
    virtual QString Substitute(const QString& face) { return face; }
};
// The provider in use: the one set, else the system's fonts (scalable outline fonts only; the
// bitmap fonts stand for the raster fonts the bar leaves out).
CFontProvider& FontProvider();
// nullptr goes back to the system's fonts. The provider is not owned.
void SetFontProvider(CFontProvider* provider);

// ---- The face box.
struct CFontObj {
    int recent = 0;  // 1: in the recent section at the top
    int kind = FONT_TRUETYPE;
    LOGFONT lf;
    QString FaceName() const;
};

class CFontCombo final : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kRecentMax = 6;
    // Item data of the rows of the recent section.
    static constexpr int kRecentRole = Qt::UserRole;

    explicit CFontCombo(QWidget* parent = nullptr);
    ~CFontCombo() override;

    // Fills the box with the faces of a character set: device fonts first in byte order, then
    // outline fonts in the box's sorted order. The recent section starts empty.
    void Initialize(std::uint8_t charset);
    bool GetCurrentLogFont(LOGFONT* font) const;
    // Selects the face with that name and charset; a face the box does not hold changes nothing.
    void SetCurrentLogFont(const LOGFONT& font);
    // Selects the row with exactly that text, else the first row.
    void SetLastFontName(const QString& name);
    // Puts a face at the top of the recent section, keeping at most kRecentMax there.
    void SetFontInUse(const QString& name);
    void ClearFonts();

    // The user chose a face (the drop-down closed on it).
    void OnCloseUp();
    const CFontObj* Font(const QString& name) const;
    bool IsRecentRow(int row) const;
    const QImage& Icons() const { return m_icons; }

    // The list closes on a choice or without one; either way the face shown becomes recent.
    void hidePopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void AddFont(const FontFace& face);
    // When no row is chosen, the text the box had when it got the focus comes back.
    void SetCurrentFont();

    CTipWnd m_tip;
    QString m_savedText;
    // The list has just closed and its close-up is still to be handled.
    bool m_closing = false;
    QImage m_icons;  // 15-pixel icons: 0 device font, 1 outline font
    std::map<QString, CFontObj> m_fonts;
};

// ---- The bar.
class CColorComboBox;

class CTextStyleBar final : public CCommandBar {
    Q_OBJECT
public:
    enum : unsigned {
        ID_CHARSET_BOX = 33031, ID_FACE_BOX = 32856, ID_SIZE_BOX = 32857, ID_PITCH_EDIT = 32863,
        ID_PITCH_SPIN = 32864, ID_TEXT_TOOL = 32917, ID_BOLD = 32858, ID_ITALIC = 32859, ID_UNDERLINE = 32860,
        ID_CHAR_PITCH = 32862, ID_ALIGN_LEFT = 32958, ID_ALIGN_CENTER = 32959, ID_ALIGN_RIGHT = 32960,
        ID_HORIZONTAL = 32963, ID_ROTATED_UP = 32961, ID_ROTATED_DOWN = 32962, ID_TEXT_COLOR_BOX = 33037,
    };

    // `settings` is the stored record as read (the defaults when there was none).
    CTextStyleBar(QWidget* parent, const TextStyleBarSettings& settings = {});
    bool Create(const ActionForCommand& actionFor, const QString& lastFontName = QString());

    bool GetLogFont(LOGFONT* font) const;
    void SetLogFont(const LOGFONT& font);
    bool GetFontSize(int* points) const;
    void SetFontSize(int points);
    // False when the pitch text is not a number or is negative.
    bool GetCharPitch(bool* on, double* pitch) const;
    void SetCharPitch(bool on, const QString& text);
    int GetTextAlignment() const;
    void SetTextAlignment(int alignment);
    int GetTextOrientation() const;
    void SetTextOrientation(int orientation);
    // The selected row's charset; ANSI when no row is selected.
    std::uint8_t GetCharSet() const;
    // The text colour is the drawing tools bar's line colour shown a second time: false
    // without a selected row; a colour not in the table changes nothing.
    bool GetLineColor(COLORREF* color) const;
    void SetLineColor(COLORREF color);
    void ResetButtons() override;
    void UpdateComboFontName(const QString& faceName);

    // What the bar keeps when it goes: the record and the face shown.
    TextStyleBarSettings SettingsToStore() const;
    QString FontNameToStore() const;

    QComboBox* CharSetBox() const { return m_charSetBox; }
    CFontCombo* FaceBox() const { return m_faceBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    CColorComboBox* TextColorBox() const { return m_colorBox; }
    QLineEdit* PitchEdit() const { return m_pitchEdit; }
    QToolButton* PitchUp() const { return m_pitchUp; }
    QToolButton* PitchDown() const { return m_pitchDown; }

    void OnSelchangeComboFontCharSet();

signals:
    // A box or the pitch edit changed through the user; the main frame reads the bar again.
    void ControlChanged(unsigned id);
    // The pitch spin: +1 up, -1 down.
    void PitchSpun(int delta);

private:
    bool IsDown(unsigned id) const;
    void SetDown(unsigned id, bool down);
    int FirstDown(const unsigned (&ids)[3]) const;

    QComboBox* m_charSetBox = nullptr;
    CFontCombo* m_faceBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    CColorComboBox* m_colorBox = nullptr;
    QLineEdit* m_pitchEdit = nullptr;
    QToolButton* m_pitchUp = nullptr;
    QToolButton* m_pitchDown = nullptr;
    TextStyleBarSettings m_settings;
};
