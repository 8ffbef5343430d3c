// The main frame's side of the text style bar: the current style the bar shows, the bar's
// changes taken into it and handed to the active view, and the bar's stored choices.
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "bars/DrawingToolsBar.h"
#include "bars/TextStyleBar.h"
#include "foundation/ErrorLog.h"
#include "foundation/Units.h"

#include <QAction>
#include <QLineEdit>

namespace {
const QString kSettings = QString::fromLatin1(Profile::kSettingsSection);

// The style buttons the frame answers: what each shows of the current style.
struct StyleButton {
    unsigned id;
    // A plain function pointer is enough because the lambdas in the table capture nothing, which
    // also lets the table be constexpr.
    bool (*isDown)(const TEXTSTYLE& style);
};
// Bold is a threshold, not one weight: 600 and 700 show the button down, 500 does not. The
// alignment buttons each test for a different value of one field, as do the orientation buttons,
// so at most one in each group is down.
constexpr StyleButton kStyleButtons[] = {
    {CTextStyleBar::ID_BOLD, [](const TEXTSTYLE& s) { return s.lf.lfWeight >= FW_SEMIBOLD; }},
    {CTextStyleBar::ID_ITALIC, [](const TEXTSTYLE& s) { return s.lf.lfItalic != 0; }},
    {CTextStyleBar::ID_UNDERLINE, [](const TEXTSTYLE& s) { return s.lf.lfUnderline != 0; }},
    {CTextStyleBar::ID_CHAR_PITCH, [](const TEXTSTYLE& s) { return s.stepped != 0; }},
    {CTextStyleBar::ID_ALIGN_LEFT, [](const TEXTSTYLE& s) { return s.alignment == TEXT_ALIGN_LEFT; }},
    {CTextStyleBar::ID_ALIGN_CENTER, [](const TEXTSTYLE& s) { return s.alignment == TEXT_ALIGN_CENTER; }},
    {CTextStyleBar::ID_ALIGN_RIGHT, [](const TEXTSTYLE& s) { return s.alignment == TEXT_ALIGN_RIGHT; }},
    {CTextStyleBar::ID_HORIZONTAL, [](const TEXTSTYLE& s) { return s.orientation == TEXT_HORIZONTAL; }},
    {CTextStyleBar::ID_ROTATED_UP, [](const TEXTSTYLE& s) { return s.orientation == TEXT_ROTATED_UP; }},
    {CTextStyleBar::ID_ROTATED_DOWN, [](const TEXTSTYLE& s) { return s.orientation == TEXT_ROTATED_DOWN; }},
};
}

// Makes the bar from its stored record and font name, then fills m_textStyle from it, so frame and
// bar start out agreeing. False means that the bar's Create failed, and the style is then left as
// it was.
bool CMainFrame::CreateTextStyleBar(const ActionForCommand& actionFor)
{
    TextStyleBarSettings settings;
    // The buffer has its full size before the read, because GetProfileData writes straight into it
    // and is told that size.
    QByteArray stored(TextStyleBarSettings::kBytes, '\0');
    if (!Profile::GetProfileData(kSettings, QString::fromLatin1(kTextStyleBarSettingsValue), stored.data(),
                                 std::size_t(stored.size()))
        || !settings.FromBytes(stored)) {
        // Reached when nothing could be read or the record was refused. Assigning a fresh object
        // clears whatever a failed FromBytes may have left behind.
        settings = TextStyleBarSettings();
    }
    m_textStyleBar = new CTextStyleBar(this, settings);
    if (!m_textStyleBar->Create(actionFor, Profile::GetString(kSettings, QString::fromLatin1(kLastFontNameValue))))
        return false;
    // Connected only after Create has succeeded, so no signal sent while the bar is being filled
    // reaches the handlers.
    connect(m_textStyleBar, &CTextStyleBar::ControlChanged, this, &CMainFrame::OnTextStyleBarControl);
    connect(m_textStyleBar, &CTextStyleBar::PitchSpun, this, &CMainFrame::OnPitchSpin);

    // The bar's choices are the style until the default style is set.
    m_textStyleBar->GetLogFont(&m_textStyle.lf);
    m_textStyleBar->GetFontSize(&m_textStyle.size);
    // The pitch goes the other way from its neighbours: the bar takes the switch and step from
    // m_textStyle.
    SetCharPitch();
    m_textStyle.alignment = m_textStyleBar->GetTextAlignment();
    m_textStyle.orientation = m_textStyleBar->GetTextOrientation();
    return true;
}

void CMainFrame::WriteTextStyleBarSettings()
{
    if (!m_textStyleBar)
        return;
    const QByteArray record = m_textStyleBar->SettingsToStore().ToBytes();
    Profile::WriteProfileData(kSettings, QString::fromLatin1(kTextStyleBarSettingsValue), record.constData(),
                              std::size_t(record.size()));
    Profile::WriteString(kSettings, QString::fromLatin1(kLastFontNameValue), m_textStyleBar->FontNameToStore());
}

// Makes a style current and shows it on the bars. It does not call TextStyleChanged, so the style
// is not sent on to the active view from here.
void CMainFrame::SetTextStyle(const TEXTSTYLE* style)
{
    if (!style)
        return;
    // The copy comes first because SetCharPitch below takes the pitch from m_textStyle, not from
    // the argument. The style and the line colour are set even when there is no text style bar.
    m_textStyle = *style;
    SetLineColor(style->color);
    if (!m_textStyleBar)
        return;
    m_textStyleBar->SetLogFont(style->lf);
    m_textStyleBar->SetFontSize(style->size);
    SetCharPitch();
    m_textStyleBar->SetTextAlignment(style->alignment);
    m_textStyleBar->SetTextOrientation(style->orientation);
}

bool CMainFrame::GetCharPitch()
{
    bool on = false;
    double pitch = 0;
    if (!m_textStyleBar || !m_textStyleBar->GetCharPitch(&on, &pitch))
        return false;
    // Reached only with a valid number, so a bad entry leaves both the switch and the step as they
    // were. The step is held in text units, whatever unit the bar shows.
    m_textStyle.stepped = on ? 1 : 0;
    m_textStyle.step = CurrentToTextunit(pitch);
    return true;
}

void CMainFrame::SetCharPitch()
{
    if (!m_textStyleBar)
        return;
    const int unit = GetCurrentUnit();
    // The step is converted from text units and formatted for the current unit, so this must run
    // again whenever the unit changes, as OnOptions does.
    m_textStyleBar->SetCharPitch(m_textStyle.stepped != 0,
                                 QString::fromUtf8(unitGetStrValue(TextunitToCurrent(m_textStyle.step), unit)));
}

// The bar's buttons already hold the new state here, so each case reads it from the bar instead of
// toggling m_textStyle. An id outside these cases returns false, with the style unchanged and the
// view not told.
bool CMainFrame::OnTextStyleCommand(unsigned id)
{
    if (!m_textStyleBar)
        return false;
    switch (id) {
    case CTextStyleBar::ID_BOLD: case CTextStyleBar::ID_ITALIC: case CTextStyleBar::ID_UNDERLINE:
        m_textStyleBar->GetLogFont(&m_textStyle.lf);
        break;
    case CTextStyleBar::ID_CHAR_PITCH:
        // Reading and then writing back settles the bar: a valid number is taken and shown again
        // in the unit's format, while an invalid one leaves m_textStyle alone and the old switch
        // and number return.
        GetCharPitch();
        SetCharPitch();
        break;
    case CTextStyleBar::ID_ALIGN_LEFT: case CTextStyleBar::ID_ALIGN_CENTER: case CTextStyleBar::ID_ALIGN_RIGHT:
        m_textStyle.alignment = m_textStyleBar->GetTextAlignment();
        break;
    case CTextStyleBar::ID_HORIZONTAL: case CTextStyleBar::ID_ROTATED_UP: case CTextStyleBar::ID_ROTATED_DOWN:
        m_textStyle.orientation = m_textStyleBar->GetTextOrientation();
        break;
    default:
        return false;
    }
    TextStyleChanged(true);
    return true;
}

// The ticks come from m_textStyle, not from the buttons themselves, so a style set through
// SetTextStyle shows too. For an id not in the table, ui is left untouched.
bool CMainFrame::OnUpdateTextStyleCommand(CCmdUI& ui)
{
    for (const StyleButton& button : kStyleButtons) {
        if (button.id == ui.m_nID) {
            ui.Enable(true);
            ui.SetCheck(button.isDown(m_textStyle) ? 1 : 0);
            return true;
        }
    }
    return false;
}

void CMainFrame::OnTextStyleBarControl(unsigned id)
{
    DEF_TRY
    switch (id) {
    case CTextStyleBar::ID_FACE_BOX: case CTextStyleBar::ID_CHARSET_BOX:
        m_textStyleBar->GetLogFont(&m_textStyle.lf);
        TextStyleChanged(true);
        break;
    case CTextStyleBar::ID_SIZE_BOX:
        m_textStyleBar->GetFontSize(&m_textStyle.size);
        TextStyleChanged(true);
        break;
    case CTextStyleBar::ID_TEXT_COLOR_BOX: {
        // Text colour and line colour are one value: the choice goes the line colour's way.
        COLORREF color = 0;
        if (m_textStyleBar->GetLineColor(&color) && m_drawingToolsBar) {
            // The colour is put into the drawing tools bar first, and then handled as if the user
            // had chosen it there.
            m_drawingToolsBar->SetLineColor(color);
            OnSelchangeLineColor();
        }
        break;
    }
    case CTextStyleBar::ID_PITCH_EDIT:
        // The edit keeps the focus while the user types; a text that is no pitch goes back.
        if (GetCharPitch())
            TextStyleChanged(false);
        else
            SetCharPitch();
        break;
    default: break;
    }
    DEF_CATCH("CMainFrame::OnTextStyleBarControl")
}

// Only the sign of delta counts: 1 and 3 both add one step of the current unit, and 0 or less
// takes one away. The result stops at zero: a pitch of 4 lowered by a step of 10 would be -6 and
// becomes 0.
void CMainFrame::OnPitchSpin(int delta)
{
    const int step = unitGetDelta(GetCurrentUnit());
    m_textStyle.step += delta > 0 ? step : -step;
    if (m_textStyle.step < 0)
        m_textStyle.step = 0;
    // The text must be written before the call below, which reads the pitch back from the edit;
    // otherwise the old number would replace the new step.
    SetCharPitch();
    // The edit's new text applies as if typed.
    OnTextStyleBarControl(CTextStyleBar::ID_PITCH_EDIT);
}

void CMainFrame::TextStyleChanged(bool focusView)
{
    // Without an active document window the change simply stays in m_textStyle.
    if (CChildFrame* frame = ActiveChildFrame())
        frame->SetViewTextStyle(m_textStyle, focusView);
}
