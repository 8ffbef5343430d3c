/*
 * Lets the user choose a text style and turns the choice into a LOGFONT and back. The character
 * set comes first: it decides which faces the font provider lists, so a change of it refills the
 * face box through UpdateComboFontName. The face box keeps a map of the listed fonts and shows
 * recently used faces as extra rows on top. Create builds the boxes and restores the stored
 * settings before it connects the signals; the setters and getters then carry styles between the
 * frame and the controls, and SettingsToStore collects the values to save.
 */
#include "bars/TextStyleBar.h"

#include "bars/DrawingToolsBar.h"

#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/LanguageResources.h"
#include "platform/ProcessState.h"
#include "platform/StringIds.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------------
// The stored record

QByteArray TextStyleBarSettings::ToBytes() const
{
    QByteArray bytes(kBytes, '\0');
    const std::int32_t words[] = {reserved0, sizeIndex, reserved8, alignment, orientation, charSetIndex};
    // Each field takes four bytes in the order of this array, low byte first on any machine, so
    // sizeIndex starts at byte 4 and charSetIndex at byte 20. FromBytes lists the fields in the
    // same order; a change to one list needs the same change in the other.
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<std::int32_t>(words[i], bytes.data() + 4 * i);
    return bytes;
}

bool TextStyleBarSettings::FromBytes(const QByteArray& bytes)
{
    // A record of another length is refused before any field is touched, so the values already
    // held survive.
    if (bytes.size() != kBytes)
        return false;
    std::int32_t* words[] = {&reserved0, &sizeIndex, &reserved8, &alignment, &orientation, &charSetIndex};
    for (int i = 0; i < 6; ++i)
        *words[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
    return true;
}

void TextStyleBarSettings::RepairValues()
{
    // Both values index the three-entry button tables of the bar. SettingsToStore writes -1 when
    // no button of a group is down, and that becomes 0 here at the next start. The size and
    // character set indices are checked in Create instead, where the row counts are known.
    if (alignment < 0 || alignment > 2)
        alignment = 0;
    if (orientation < 0 || orientation > 2)
        orientation = 0;
}

// ---------------------------------------------------------------------------------------
// The fonts

namespace {
// Linux lists fonts by the scripts they cover, not by Windows character sets.
QFontDatabase::WritingSystem WritingSystemFor(std::uint8_t charset)
{
    // Several character sets share one writing system: 0, 162, 186 and 238 all list the Latin
    // families. An unlisted value, such as 255, puts no limit on the script.
    switch (charset) {
    case 0: case 186: case 238: case 162: return QFontDatabase::Latin;
    case 136: return QFontDatabase::TraditionalChinese;
    case 134: return QFontDatabase::SimplifiedChinese;
    case 161: return QFontDatabase::Greek;
    case 129: case 130: return QFontDatabase::Korean;
    case 204: return QFontDatabase::Cyrillic;
    case 128: return QFontDatabase::Japanese;
    case 2: return QFontDatabase::Symbol;
    case 177: return QFontDatabase::Hebrew;
    case 178: return QFontDatabase::Arabic;
    case 222: return QFontDatabase::Thai;
    default: return QFontDatabase::Any;
    }
}

// Lists the installed families through QFontDatabase. Each face it returns is marked as TrueType,
// so with this provider the device section of the face box stays empty.
class SystemFonts final : public CFontProvider {
public:
    QList<FontFace> Enumerate(std::uint8_t charset) override
    {
        QList<FontFace> faces;
        for (const QString& family : QFontDatabase::families(WritingSystemFor(charset))) {
            // Families that Qt marks as private and those that cannot be scaled smoothly, such as
            // bitmap fonts, are not offered.
            if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
                continue;
            FontFace face;
            // The requested character set is recorded in the face, because SetCurrentLogFont later
            // accepts a face only if its character set matches.
            face.lf.lfCharSet = charset;
            face.lf.lfWeight = FW_NORMAL;
            face.lf.SetFaceName(family.toUtf8());
            face.kind = FONT_TRUETYPE;
            faces.append(face);
        }
        return faces;
    }

    // QFontInfo describes the font Qt really matched, so for a missing face this gives the family
    // that is drawn in its place.
    QString Substitute(const QString& face) override { return QFontInfo(QFont(face)).family(); }
};

ProcessGlobal<CFontProvider*> g_fontProvider(nullptr);
}

CFontProvider& FontProvider()
{
    // Built on first use and kept for the rest of the run. A provider set through SetFontProvider
    // takes precedence, and setting null brings this one back.
    static SystemFonts system;
    return g_fontProvider.get() ? *g_fontProvider.get() : system;
}

// The provider is not owned: it must stay alive until another one or null is set. Face boxes
// already filled keep their rows until their next Initialize.
void SetFontProvider(CFontProvider* provider) { g_fontProvider = provider; }

QString CFontObj::FaceName() const { return QString::fromUtf8(lf.FaceName()); }

// ---------------------------------------------------------------------------------------
// The face box

namespace {
// The icon strip is cut into squares of this side. The text starts at 17, which leaves 2 pixels
// between the icon and the name.
constexpr int kIconSide = 15;
constexpr int kTextIndent = 17;

// The face's kind icon, its name 17 pixels in, and under the last recent face a double line
// that closes the recent section.
class FontRowDelegate final : public QStyledItemDelegate {
public:
    explicit FontRowDelegate(CFontCombo& box) : QStyledItemDelegate(&box), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        if (row < 0 || row >= m_box.count())
            return;
        painter->save();
        const QRect rect = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(rect, selected ? palette.highlight() : palette.base());
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = rect;
            focus.palette = palette;
            m_box.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
        const QString name = m_box.itemText(row);
        if (const CFontObj* font = m_box.Font(name)) {
            // The number is the icon's place in the strip: 1 for TrueType, 0 for device fonts and
            // -1 for no icon. A face with both bits set counts as TrueType.
            int icon = -1;
            if (font->kind & FONT_TRUETYPE)
                icon = 1;
            else if (font->kind & FONT_DEVICE)
                icon = 0;
            const QImage& icons = m_box.Icons();
            // The strip must reach the icon's right edge: icon 1 takes columns 15 to 29 and so
            // needs a width of 30. A strip that failed to load has width 0 and draws nothing.
            if (icon >= 0 && icons.width() >= (icon + 1) * kIconSide)
                painter->drawImage(rect.topLeft(), icons, QRect(icon * kIconSide, 0, kIconSide, kIconSide));
        }
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(option.font);
        const QRect textRect = rect.adjusted(kTextIndent, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
        // Recent rows stand together at the top, so a recent row followed by one that is not
        // recent, or by the end of the list, is the last of them.
        if (m_box.IsRecentRow(row) && !m_box.IsRecentRow(row + 1)) {
            // The lines run just below the text. With a font height of 16 they lie at 16 and 18,
            // which is why sizeHint asks for at least the font height plus 3.
            const int y = rect.top() + painter->fontMetrics().height();
            painter->setPen(palette.text().color());
            painter->drawLine(rect.left(), y, rect.right(), y);
            painter->drawLine(rect.left(), y + 2, rect.right(), y + 2);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Room for the closing double line and the icon.
        size.setHeight(std::max(size.height(), std::max(kIconSide, option.fontMetrics.height() + 3)));
        size.setWidth(size.width() + kTextIndent);
        return size;
    }

private:
    CFontCombo& m_box;
};

// The icons with their magenta background made transparent.
QImage LoadFontIcons()
{
    QImage strip(LanguageResourcePath(QStringLiteral("bitmaps/285.png")));
    if (strip.isNull())
        return strip;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        // The mask drops the alpha byte, so the colour alone decides which pixels are cleared.
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == 0xFF00FFu)
                line[x] = 0;
    }
    return strip;
}
}

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent), m_icons(LoadFontIcons())
{
    setObjectName(QStringLiteral("32856"));
    setEditable(false);
    setItemDelegate(new FontRowDelegate(*this));
    setIconSize(QSize(kIconSide, kIconSide));
    // A choice in the open list arrives right after the list closed; arrow keys on the closed
    // box choose too, but do not make a face recent.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (std::exchange(m_closing, false))
            OnCloseUp();
    });
}

void CFontCombo::hidePopup()
{
    QComboBox::hidePopup();
    // The flag makes OnCloseUp run once per closing. If a row was chosen, the activated handler
    // runs first and clears the flag, so the queued call finds nothing to do. If the list was
    // dismissed without a choice, activated does not come and the queued call does the work.
    m_closing = true;
    QMetaObject::invokeMethod(this, [this] {
        if (std::exchange(m_closing, false))
            OnCloseUp();
    }, Qt::QueuedConnection);
}

CFontCombo::~CFontCombo() { ClearFonts(); }

void CFontCombo::ClearFonts()
{
    clear();
    m_fonts.clear();
}

void CFontCombo::AddFont(const FontFace& face)
{
    CFontObj font;
    font.kind = face.kind;
    font.lf = face.lf;
    // A face listed twice keeps what it was listed with last.
    m_fonts[font.FaceName()] = font;
}

void CFontCombo::Initialize(std::uint8_t charset)
{
    ClearFonts();
    for (const FontFace& face : FontProvider().Enumerate(charset))
        AddFont(face);
    QStringList outline;
    QList<QByteArray> device;
    // A kind that is not exactly FONT_TRUETYPE puts the face into the device section, which is
    // listed first.
    for (const auto& [name, font] : m_fonts) {
        if (font.kind == FONT_TRUETYPE)
            outline.append(name);
        else
            device.append(name.toUtf8());
    }
    // Outline names follow the user's language in their order, while the device names below are
    // compared byte by byte in UTF-8.
    std::sort(outline.begin(), outline.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    std::sort(device.begin(), device.end());
    const QSignalBlocker quiet(this);
    for (const QByteArray& name : device)
        addItem(QString::fromUtf8(name), 0);
    for (const QString& name : outline)
        addItem(name, 0);
    // Qt selects the first row added to an empty box by itself; this undoes it, so that the caller
    // decides which face is current.
    setCurrentIndex(-1);
}

const CFontObj* CFontCombo::Font(const QString& name) const
{
    const auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : &it->second;
}

bool CFontCombo::IsRecentRow(int row) const
{
    return row >= 0 && row < count() && itemData(row, kRecentRole).toInt() == 1;
}

bool CFontCombo::GetCurrentLogFont(LOGFONT* font) const
{
    // The caller's font is written only on success; without a selected, known face it keeps its
    // value.
    if (!font || currentIndex() < 0 || currentText().isEmpty())
        return false;
    const CFontObj* obj = Font(currentText());
    if (!obj)
        return false;
    *font = obj->lf;
    return true;
}

void CFontCombo::SetCurrentLogFont(const LOGFONT& font)
{
    const QString name = QString::fromUtf8(font.FaceName());
    const CFontObj* obj = Font(name);
    // The same face name under another character set is not taken as a match, and the selection
    // stays as it was.
    if (!obj || obj->lf.lfCharSet != font.lfCharSet)
        return;
    // For a recent face this finds the copy at the top and not the face's own row, as the search
    // starts at row 0.
    const int row = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QSignalBlocker quiet(this);
    if (row >= 0)
        setCurrentIndex(row);
    else
        setCurrentIndex(findText(m_savedText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CFontCombo::SetLastFontName(const QString& name)
{
    const int row = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QSignalBlocker quiet(this);
    // A name that is not listed falls back to the first row, so a filled box always ends up with a
    // face selected.
    setCurrentIndex(row >= 0 ? row : (count() > 0 ? 0 : -1));
}

void CFontCombo::SetFontInUse(const QString& name)
{
    auto it = m_fonts.find(name);
    if (it == m_fonts.end())
        return;
    const QSignalBlocker quiet(this);
    CFontObj& font = it->second;
    if (font.recent) {
        // The recent copy stands above the face's own row, so the first match is it.
        const int row = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (row >= 0)
            removeItem(row);
        // Choosing a recent face again moves its copy to the top, and its own row further down
        // remains. Row 0 is then selected explicitly, since the row just removed may have been the
        // current one.
        insertItem(0, name, 1);
        setCurrentIndex(0);
        return;
    }
    font.recent = 1;
    // The new row is a copy marked with 1; the face keeps its ordinary row as well. The selection
    // moves down with the row it was on, so the current text does not change.
    insertItem(0, name, 1);
    // Recent rows may fill 0 to kRecentMax - 1, so a recent row at kRecentMax is one too many. If
    // A, B and C fill the section and D is chosen, the rows become D, A, B, C and C goes.
    if (IsRecentRow(kRecentMax)) {
        // The name is read from the row before the row is removed. Clearing the flag matters: with
        // it still set, the next use of this face would take the branch above and delete the
        // face's own row as if it were the recent copy.
        if (auto old = m_fonts.find(itemText(kRecentMax)); old != m_fonts.end())
            old->second.recent = 0;
        removeItem(kRecentMax);
    }
}

void CFontCombo::SetCurrentFont()
{
    // Acts when no row is selected: the face saved when the box got the focus is chosen again, if
    // it is still listed.
    if (currentIndex() >= 0)
        return;
    if (findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(findText(m_savedText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void CFontCombo::OnCloseUp()
{
    DEF_TRY
    SetCurrentFont();
    // Runs after SetCurrentFont, so that a restored face is the one counted as used. A name
    // missing from the map changes nothing.
    SetFontInUse(currentText());
    DEF_CATCH("CFontCombo::OnCloseUp")
}

void CFontCombo::focusInEvent(QFocusEvent* event)
{
    // Remembered as the face to return to if the box is left without a selection.
    m_savedText = currentText();
    QComboBox::focusInEvent(event);
}

void CFontCombo::focusOutEvent(QFocusEvent* event)
{
    SetCurrentFont();
    QComboBox::focusOutEvent(event);
}

// ---------------------------------------------------------------------------------------
// The bar

namespace {
enum : unsigned { IDR_TEXTSTYLEBAR = 193 };
// The position in these tables is the stored value: alignment 0 is left, 1 centre and 2 right.
// Reordering the entries would change the meaning of saved settings.
constexpr unsigned kAlignmentIds[3] = {CTextStyleBar::ID_ALIGN_LEFT, CTextStyleBar::ID_ALIGN_CENTER,
                                       CTextStyleBar::ID_ALIGN_RIGHT};
constexpr unsigned kOrientationIds[3] = {CTextStyleBar::ID_HORIZONTAL, CTextStyleBar::ID_ROTATED_UP,
                                         CTextStyleBar::ID_ROTATED_DOWN};
constexpr int kPitchMaxChars = 10;
}

CTextStyleBar::CTextStyleBar(QWidget* parent, const TextStyleBarSettings& settings)
    : CCommandBar(IDR_TEXTSTYLEBAR, ResString(IDS_TEXT_STYLE_BAR), parent), m_settings(settings)
{
    m_settings.RepairValues();
}

bool CTextStyleBar::Create(const ActionForCommand& actionFor, const QString& lastFontName)
{
    // The text tool is a group of one: the program's other tools live on other bars.
    if (!CCommandBar::Create(actionFor, {ID_TEXT_TOOL}, {ID_BOLD, ID_ITALIC, ID_UNDERLINE, ID_CHAR_PITCH},
                             {{ID_ALIGN_LEFT, ID_ALIGN_CENTER, ID_ALIGN_RIGHT},
                              {ID_HORIZONTAL, ID_ROTATED_UP, ID_ROTATED_DOWN}}))
        return false;
    // These two actions are the anchors for the boxes placed below, so the bar cannot be built
    // without them.
    QAction* bold = ButtonAction(ID_BOLD);
    QAction* pitch = ButtonAction(ID_CHAR_PITCH);
    if (!bold || !pitch)
        return false;

    m_charSetBox = new QComboBox(this);
    m_charSetBox->setObjectName(QString::number(ID_CHARSET_BOX));
    m_charSetBox->setFixedWidth(86);
    for (const CharSetRow& row : kCharSetRows)
        m_charSetBox->addItem(QString::fromLatin1(row.text), int(row.charset));
    m_charSetBox->view()->setMinimumWidth(120);
    // A stored index outside the table selects nothing; GetCharSet then answers ANSI_CHARSET, and
    // the face box is filled for that.
    m_charSetBox->setCurrentIndex(m_settings.charSetIndex >= 0 && m_settings.charSetIndex < m_charSetBox->count()
                                      ? m_settings.charSetIndex
                                      : -1);

    m_faceBox = new CFontCombo(this);
    m_faceBox->setFixedWidth(176);
    m_faceBox->view()->setMinimumWidth(204);

    m_colorBox = new CColorComboBox(ID_TEXT_COLOR_BOX, this);

    m_sizeBox = new QComboBox(this);
    m_sizeBox->setObjectName(QString::number(ID_SIZE_BOX));
    m_sizeBox->setFixedWidth(56);
    for (int points : kFontSizes)
        m_sizeBox->addItem(QString::number(points), points);
    m_sizeBox->setCurrentIndex(m_settings.sizeIndex >= 0 && m_settings.sizeIndex < m_sizeBox->count()
                                   ? m_settings.sizeIndex
                                   : -1);

    // Each insertion goes directly before the bold button, so the order of the calls is the order
    // on the bar: character set, face, colour, size, separator.
    insertWidget(bold, m_charSetBox);
    insertWidget(bold, m_faceBox);
    insertWidget(bold, m_colorBox);
    insertWidget(bold, m_sizeBox);
    insertSeparator(bold);

    // The pitch edit and its spin follow the pitch button.
    const QList<QAction*> all = actions();
    const qsizetype pitchAt = all.indexOf(pitch);
    // With the pitch button last on the bar this is null, and insertWidget then appends at the
    // end.
    QAction* afterPitch = pitchAt + 1 < all.size() ? all[pitchAt + 1] : nullptr;
    m_pitchEdit = new QLineEdit(this);
    m_pitchEdit->setObjectName(QString::number(ID_PITCH_EDIT));
    m_pitchEdit->setMaxLength(kPitchMaxChars);
    m_pitchEdit->setFixedWidth(42);
    auto* spin = new QWidget(this);
    spin->setObjectName(QString::number(ID_PITCH_SPIN));
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    m_pitchUp = new QToolButton(spin);
    m_pitchDown = new QToolButton(spin);
    for (QToolButton* button : {m_pitchUp, m_pitchDown}) {
        button->setArrowType(button == m_pitchUp ? Qt::UpArrow : Qt::DownArrow);
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        spinLayout->addWidget(button);
    }
    insertWidget(afterPitch, m_pitchEdit);
    insertWidget(afterPitch, spin);

    SetTextAlignment(m_settings.alignment);
    SetTextOrientation(m_settings.orientation);
    // Reads the character set box, so this has to come after that box has its stored row.
    UpdateComboFontName(lastFontName);

    // The boxes' activated signal and the edit's textEdited come from user input alone, so the
    // setters of this class do not cause ControlChanged through them.
    connect(m_charSetBox, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSelchangeComboFontCharSet(); });
    // The face box connected its own handler to this signal in its constructor, and that one runs
    // first. After a choice from the open list the recent rows are already rearranged when
    // ControlChanged goes out.
    connect(m_faceBox, qOverload<int>(&QComboBox::activated), this, [this](int) { emit ControlChanged(ID_FACE_BOX); });
    connect(m_sizeBox, qOverload<int>(&QComboBox::activated), this, [this](int) { emit ControlChanged(ID_SIZE_BOX); });
    connect(m_colorBox, qOverload<int>(&QComboBox::activated), this,
            [this](int) { emit ControlChanged(ID_TEXT_COLOR_BOX); });
    connect(m_pitchEdit, &QLineEdit::textEdited, this, [this] { emit ControlChanged(ID_PITCH_EDIT); });
    connect(m_pitchUp, &QToolButton::clicked, this, [this] { emit PitchSpun(1); });
    connect(m_pitchDown, &QToolButton::clicked, this, [this] { emit PitchSpun(-1); });
    return true;
}

bool CTextStyleBar::IsDown(unsigned id) const
{
    const QAction* action = ButtonAction(id);
    return action && action->isChecked();
}

void CTextStyleBar::SetDown(unsigned id, bool down)
{
    if (QAction* action = ButtonAction(id))
        action->setChecked(down);
}

int CTextStyleBar::FirstDown(const unsigned (&ids)[3]) const
{
    for (int i = 0; i < 3; ++i)
        if (IsDown(ids[i]))
            return i;
    // No button is down, or the actions do not exist.
    return -1;
}

bool CTextStyleBar::GetLogFont(LOGFONT* font) const
{
    DEF_TRY
    if (!font || !m_faceBox || m_charSetBox->currentIndex() < 0)
        return false;
    LOGFONT chosen;
    if (!m_faceBox->GetCurrentLogFont(&chosen))
        return false;
    // The face's listed record supplies the name and the remaining fields; the bar's own controls
    // overrule the character set and the style. The weight comes back as one of two values, so a
    // semi-bold style set earlier reads as FW_BOLD.
    chosen.lfCharSet = GetCharSet();
    chosen.lfWeight = IsDown(ID_BOLD) ? FW_BOLD : FW_NORMAL;
    chosen.lfItalic = IsDown(ID_ITALIC) ? 1 : 0;
    chosen.lfUnderline = IsDown(ID_UNDERLINE) ? 1 : 0;
    *font = chosen;
    return true;
    DEF_CATCH("CTextStyleBar::GetLogFont")
    return false;
}

void CTextStyleBar::SetLogFont(const LOGFONT& font)
{
    DEF_TRY
    if (!m_charSetBox)
        return;
    const int row = m_charSetBox->findData(int(font.lfCharSet));
    // A character set outside the table leaves the whole bar unchanged, buttons included.
    if (row < 0)
        return;
    {
        const QSignalBlocker quiet(m_charSetBox);
        // Must precede UpdateComboFontName, which lists the faces of the character set selected
        // here.
        m_charSetBox->setCurrentIndex(row);
    }
    const QString name = QString::fromUtf8(font.FaceName());
    UpdateComboFontName(name);
    LOGFONT shown = font;
    if (!m_faceBox->Font(name)) {
        // A style naming a face this system lacks shows the face that draws it.
        const QString drawnWith = FontProvider().Substitute(name);
        // The substitute is shown only if this character set lists it; otherwise the row picked by
        // UpdateComboFontName stays.
        if (drawnWith != name && m_faceBox->Font(drawnWith)) {
            shown.SetFaceName(drawnWith.toUtf8());
            m_faceBox->SetLastFontName(drawnWith);
        }
    }
    // For a face that is listed nowhere this call does nothing, so the fallback row chosen before
    // it remains selected.
    m_faceBox->SetCurrentLogFont(shown);
    // Semi-bold and heavier draw bold; "don't care" (0) and light weights do not.
    SetDown(ID_BOLD, font.lfWeight >= FW_SEMIBOLD);
    SetDown(ID_ITALIC, font.lfItalic != 0);
    SetDown(ID_UNDERLINE, font.lfUnderline != 0);
    DEF_CATCH("CTextStyleBar::SetLogFont")
}

bool CTextStyleBar::GetFontSize(int* points) const
{
    // A size shown as placeholder text has no row, so it is reported as no size and the caller's
    // value stays.
    if (!points || !m_sizeBox || m_sizeBox->currentIndex() < 0)
        return false;
    *points = m_sizeBox->currentData().toInt();
    return true;
}

void CTextStyleBar::SetFontSize(int points)
{
    if (!m_sizeBox)
        return;
    const QSignalBlocker quiet(m_sizeBox);
    const int row = m_sizeBox->findData(points);
    m_sizeBox->setCurrentIndex(row);
    // A drop-down list cannot show a text of its own; a size outside the table shows as its
    // number while no row is chosen.
    if (row < 0)
        m_sizeBox->setPlaceholderText(QString::number(points));
}

bool CTextStyleBar::GetCharPitch(bool* on, double* pitch) const
{
    if (!on || !pitch || !m_pitchEdit)
        return false;
    *on = IsDown(ID_CHAR_PITCH);
    // By this point the button state has been handed out, even if the text then turns out to be
    // unusable. The pitch is written only for a number of 0 or more.
    double value = 0;
    const QByteArray text = m_pitchEdit->text().toUtf8();
    if (!StrToDouble(text, &value) || value < 0)
        return false;
    *pitch = value;
    return true;
}

void CTextStyleBar::SetCharPitch(bool on, const QString& text)
{
    SetDown(ID_CHAR_PITCH, on);
    if (!m_pitchEdit)
        return;
    m_pitchEdit->setText(text);
    // The spin buttons are made together with the edit in Create, so the check above covers them
    // as well. All three follow the pitch button.
    m_pitchEdit->setEnabled(on);
    m_pitchUp->setEnabled(on);
    m_pitchDown->setEnabled(on);
}

int CTextStyleBar::GetTextAlignment() const { return FirstDown(kAlignmentIds); }

void CTextStyleBar::SetTextAlignment(int alignment)
{
    if (alignment >= 0 && alignment <= 2)
        SetDown(kAlignmentIds[alignment], true);
}

int CTextStyleBar::GetTextOrientation() const { return FirstDown(kOrientationIds); }

void CTextStyleBar::SetTextOrientation(int orientation)
{
    if (orientation >= 0 && orientation <= 2)
        SetDown(kOrientationIds[orientation], true);
}

std::uint8_t CTextStyleBar::GetCharSet() const
{
    if (!m_charSetBox || m_charSetBox->currentIndex() < 0)
        return ANSI_CHARSET;
    return std::uint8_t(m_charSetBox->currentData().toInt());
}

// Releases the tool alone; the other buttons describe the style and keep their state.
void CTextStyleBar::ResetButtons() { SetDown(ID_TEXT_TOOL, false); }

void CTextStyleBar::UpdateComboFontName(const QString& faceName)
{
    DEF_TRY
    if (!m_faceBox)
        return;
    // Initialize drops the selection and the recent rows along with the old list, so the face has
    // to be selected again by name.
    m_faceBox->Initialize(GetCharSet());
    m_faceBox->SetLastFontName(faceName);
    // A character set without faces leaves an empty box, which is disabled until a later refill
    // finds some.
    m_faceBox->setEnabled(m_faceBox->count() > 0);
    DEF_CATCH("CTextStyleBar::UpdateComboFontName")
}

void CTextStyleBar::OnSelchangeComboFontCharSet()
{
    DEF_TRY
    LOGFONT font;
    // The name must be read before the refill, which clears the list. If the new character set has
    // the face too, it stays selected; otherwise the first row is taken.
    const QString face = m_faceBox->GetCurrentLogFont(&font) ? QString::fromUtf8(font.FaceName()) : QString();
    UpdateComboFontName(face);
    // The frame reads the style once this change has finished, as after a posted notice.
    QMetaObject::invokeMethod(this, [this] { emit ControlChanged(ID_CHARSET_BOX); }, Qt::QueuedConnection);
    DEF_CATCH("CTextStyleBar::OnSelchangeComboFontCharSet")
}

TextStyleBarSettings CTextStyleBar::SettingsToStore() const
{
    // Starting from the loaded record carries the reserved fields through unchanged, and boxes
    // that were not created keep their stored index.
    TextStyleBarSettings settings = m_settings;
    if (m_sizeBox)
        settings.sizeIndex = m_sizeBox->currentIndex();
    settings.alignment = GetTextAlignment();
    settings.orientation = GetTextOrientation();
    if (m_charSetBox)
        settings.charSetIndex = m_charSetBox->currentIndex();
    return settings;
}

QString CTextStyleBar::FontNameToStore() const { return m_faceBox ? m_faceBox->currentText() : QString(); }

bool CTextStyleBar::GetLineColor(COLORREF* color) const
{
    return m_colorBox && m_colorBox->GetColor(color);
}

void CTextStyleBar::SetLineColor(COLORREF color)
{
    if (m_colorBox)
        m_colorBox->SetColor(color);
}
