/*
 * Edits the program options with one set of controls that serves both a modal dialog and a
 * property page. The fields of COptionsEditor stand between the widgets and COptionsAccess:
 * OnInitDialog loads them, the handlers keep them in step with the widgets, and UpdateOptions
 * writes them back once both grid steps pass. A grid step is kept as text in the shown unit and
 * becomes a whole number of text units when it is spun or applied. A window must be made before
 * OnInitDialog runs, since that call also shows the fields.
 */
#include "dialogs/OptionsDialog.h"

#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "foundation/Units.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/SpinButton.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The number at the start of a text, 0 when there is none; whether the whole text was a
// number does not matter here.
double LeadingNumber(const CString& text)
{
    double value = 0.0;
    StrToDouble(text, &value);
    // An infinite value or NaN becomes 0, so the conversions that follow start from a finite
    // number.
    return std::isfinite(value) ? value : 0.0;
}

CString FormatInUnit(double value, int unit) { return unitGetStrValue(value, unit); }

// The controls of the options editor, on the dialog or on the page.
class COptionsControls final : public CDialogWindow {
public:
    // The widgets are children of owner, which deletes them, and owner is also the context of the
    // connections, so these end with it. The members are plain pointers that own nothing.
    COptionsControls(COptionsEditor& editor, QWidget& owner) : m_editor(editor)
    {
        auto check = [&owner](int id, unsigned text) {
            auto* box = new QCheckBox(ResString(text), &owner);
            box->setObjectName(QString::number(id));
            return box;
        };
        m_showStartBox = check(COptionsEditor::IDC_SHOW_START_BOX, IDS_OPTIONS_SHOW_START_BOX);
        m_warnOutside = check(COptionsEditor::IDC_WARN_OUTSIDE, IDS_OPTIONS_WARN_OUTSIDE);
        m_openMaximized = check(COptionsEditor::IDC_OPEN_MAXIMIZED, IDS_OPTIONS_OPEN_MAXIMIZED);
        m_snap = check(COptionsEditor::IDC_SNAP, IDS_OPTIONS_SNAP);
        m_newDocAtStart = check(COptionsEditor::IDC_NEW_DOC_AT_START, IDS_OPTIONS_NEW_DOC_AT_START);
        m_templateAtStart = check(COptionsEditor::IDC_TEMPLATE_AT_START, IDS_OPTIONS_TEMPLATE_AT_START);
        m_unit = new QComboBox(&owner);
        m_unit->setObjectName(QString::number(COptionsEditor::IDC_UNIT));
        // The entries in the order of the unit kinds, so an index is a kind.
        m_unit->addItems({ResString(IDS_OPTIONS_UNIT_INCH), ResString(IDS_OPTIONS_UNIT_MM), ResString(IDS_OPTIONS_UNIT_POINT)});
        m_gridX = new QLineEdit(&owner);
        m_gridX->setObjectName(QString::number(COptionsEditor::IDC_GRID_X));
        m_gridY = new QLineEdit(&owner);
        m_gridY->setObjectName(QString::number(COptionsEditor::IDC_GRID_Y));
        m_spinX = new CSpinButton(&owner);
        m_spinX->setObjectName(QString::number(COptionsEditor::IDC_SPIN_X));
        m_spinY = new CSpinButton(&owner);
        m_spinY->setObjectName(QString::number(COptionsEditor::IDC_SPIN_Y));

        auto* grid = new QGroupBox(ResString(IDS_OPTIONS_GRID), &owner);
        auto* gridForm = new QFormLayout(grid);
        gridForm->addRow(ResString(IDS_OPTIONS_UNIT), m_unit);
        auto edits = [grid](QLineEdit* edit, CSpinButton* spin) {
            auto* row = new QHBoxLayout;
            row->addWidget(edit);
            row->addWidget(spin);
            return row;
        };
        gridForm->addRow(ResString(IDS_OPTIONS_GRID_X), edits(m_gridX, m_spinX));
        gridForm->addRow(ResString(IDS_OPTIONS_GRID_Y), edits(m_gridY, m_spinY));
        gridForm->addRow(m_snap);
        auto* start = new QGroupBox(ResString(IDS_OPTIONS_START), &owner);
        auto* startLayout = new QVBoxLayout(start);
        for (QCheckBox* box : {m_showStartBox, m_newDocAtStart, m_templateAtStart})
            startLayout->addWidget(box);
        // Made without a parent: the window that holds the controls has to install it through
        // Layout(), as both windows below do.
        m_layout = new QVBoxLayout;
        m_layout->addWidget(start);
        m_layout->addWidget(m_openMaximized);
        m_layout->addWidget(m_warnOutside);
        m_layout->addWidget(grid);

        QObject::connect(m_gridX, &QLineEdit::textChanged, &owner, [this] { m_editor.OnChangeGridEdit(COptionsEditor::IDC_GRID_X); });
        QObject::connect(m_gridY, &QLineEdit::textChanged, &owner, [this] { m_editor.OnChangeGridEdit(COptionsEditor::IDC_GRID_Y); });
        QObject::connect(m_spinX, &CSpinButton::deltaPos, &owner,
                         [this](int delta) { m_editor.OnDeltaPosSpin(COptionsEditor::IDC_SPIN_X, delta); });
        QObject::connect(m_spinY, &CSpinButton::deltaPos, &owner,
                         [this](int delta) { m_editor.OnDeltaPosSpin(COptionsEditor::IDC_SPIN_Y, delta); });
        // Connected after addItems, which selects the first entry of an empty box and would
        // otherwise call OnSelChangeUnit during construction.
        QObject::connect(m_unit, &QComboBox::currentIndexChanged, &owner, [this] { m_editor.OnSelChangeUnit(); });
        // The clicked signal comes from a click and not from setChecked, so ShowFields can set the
        // boxes without blocking them as it does the edits and the unit list.
        for (QCheckBox* box : Checks())
            QObject::connect(box, &QCheckBox::clicked, &owner, [this] { m_editor.OnClickCheck(); });
    }

    QVBoxLayout* Layout() const { return m_layout; }

    bool ReadControls() override
    {
        m_editor.m_bShowStartBox = m_showStartBox->isChecked();
        m_editor.m_bWarnOutside = m_warnOutside->isChecked();
        m_editor.m_bOpenMaximized = m_openMaximized->isChecked();
        m_editor.m_nUnit = m_unit->currentIndex();
        m_editor.m_strGridX = m_gridX->text().toUtf8();
        m_editor.m_strGridY = m_gridY->text().toUtf8();
        m_editor.m_bSnapToGrid = m_snap->isChecked();
        m_editor.m_bNewDocAtStart = m_newDocAtStart->isChecked();
        m_editor.m_bOpenTemplateAtStart = m_templateAtStart->isChecked();
        return true;
    }

    void ShowFields() override
    {
        // Showing is not a change the user made.
        const QSignalBlocker x(m_gridX), y(m_gridY), unit(m_unit);
        m_showStartBox->setChecked(m_editor.m_bShowStartBox != 0);
        m_warnOutside->setChecked(m_editor.m_bWarnOutside != 0);
        m_openMaximized->setChecked(m_editor.m_bOpenMaximized != 0);
        // An index outside the list, such as 3 with the three units, shows as no selection;
        // ReadControls then reads -1.
        m_unit->setCurrentIndex(m_editor.m_nUnit >= 0 && m_editor.m_nUnit < m_unit->count() ? m_editor.m_nUnit : -1);
        m_gridX->setText(QString::fromUtf8(m_editor.m_strGridX));
        m_gridY->setText(QString::fromUtf8(m_editor.m_strGridY));
        m_snap->setChecked(m_editor.m_bSnapToGrid != 0);
        m_newDocAtStart->setChecked(m_editor.m_bNewDocAtStart != 0);
        m_templateAtStart->setChecked(m_editor.m_bOpenTemplateAtStart != 0);
    }

private:
    QList<QCheckBox*> Checks() const
    {
        return {m_showStartBox, m_warnOutside, m_openMaximized, m_snap, m_newDocAtStart, m_templateAtStart};
    }

    COptionsEditor& m_editor;
    QCheckBox* m_showStartBox;
    QCheckBox* m_warnOutside;
    QCheckBox* m_openMaximized;
    QCheckBox* m_snap;
    QCheckBox* m_newDocAtStart;
    QCheckBox* m_templateAtStart;
    QComboBox* m_unit;
    QLineEdit* m_gridX;
    QLineEdit* m_gridY;
    CSpinButton* m_spinX;
    CSpinButton* m_spinY;
    QVBoxLayout* m_layout;
};

class COptionsDialogWindow final : public QDialog, public CDialogWindow {
public:
    COptionsDialogWindow(COptionsDialog& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog), m_controls(dialog, *this)
    {
        setObjectName(QString::number(COptionsDialog::IDD));
        setWindowTitle(ResString(IDS_OPTIONS_TITLE));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(m_controls.Layout());
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
        // OnOK answers false when a grid step is refused; without accept the window stays open
        // with the texts as typed, ready to be corrected.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (m_dialog.OnOK())
                accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        m_dialog.AttachWindow(this);
    }
    ~COptionsDialogWindow() override { m_dialog.AttachWindow(nullptr); }

    bool ReadControls() override { return m_controls.ReadControls(); }
    void ShowFields() override { m_controls.ShowFields(); }

private:
    COptionsDialog& m_dialog;
    COptionsControls m_controls;
};

// The same controls as a page. It has no OK or Cancel of its own, because applying comes through
// COptionsPropPageGeneral::OnApply.
class COptionsPageWindow final : public CPropertyPage {
public:
    COptionsPageWindow(COptionsPropPageGeneral& page, QWidget* parent)
        : CPropertyPage(page, COptionsPropPageGeneral::IDD, parent), m_controls(page, *this)
    {
        setLayout(m_controls.Layout());
    }

    bool ReadControls() override { return m_controls.ReadControls(); }
    void ShowFields() override { m_controls.ShowFields(); }

private:
    COptionsControls m_controls;
};

} // namespace

bool COptionsEditor::OnInitDialog()
{
    DEF_TRY
    m_bShowStartBox = m_owner.GetShowStartBox();
    m_bWarnOutside = m_owner.GetWarnOutsidePrintable();
    m_bOpenMaximized = m_owner.GetOpenMaximized();
    m_bSnapToGrid = m_owner.GetSnapToGrid();
    m_bNewDocAtStart = m_owner.GetNewDocAtStart();
    m_bOpenTemplateAtStart = m_owner.GetOpenTemplateAtStart();
    // Read before the grid step is formatted, since both texts are written in this unit.
    m_nUnit = m_owner.GetCurrentUnit();
    const CSize step = m_owner.GetGridStep();
    m_strGridX = FormatInUnit(unitConvertTextunitTo(step.cx, m_nUnit), m_nUnit);
    m_strGridY = FormatInUnit(unitConvertTextunitTo(step.cy, m_nUnit), m_nUnit);
    UpdateData(false);
    return true;
    DEF_CATCH("COptionsEditor::OnInitDialog")
    return false;
}

void COptionsEditor::OnChangeGridEdit(int editId)
{
    DEF_TRY
    CString& text = GridText(editId);
    // The reference names the field itself, which UpdateData(true) overwrites with the edit's new
    // content, so the last accepted text must be copied first.
    const CString kept = text;
    UpdateData(true);
    double value = 0.0;
    // Typing cannot go past the edit's limit either; a paste that would is taken back whole.
    if (!StrToDouble(text, &value) || text.size() > kGridTextLimit) {
        // With a limit of 10, pasting "12345678901" is refused for its 11 characters although it
        // is a number, and the edit returns to its earlier text.
        text = kept;
        UpdateData(false);
    }
    Changed();
    DEF_CATCH("COptionsEditor::OnChangeGridEdit")
}

int COptionsEditor::OnDeltaPosSpin(int spinId, int iDelta)
{
    DEF_TRY
    UpdateData(true);
    CString& text = GridText(spinId);
    // Held as long long so that a step beyond the int range does not overflow before the clamp
    // brings it back; the conversion to text below takes an int.
    const long long units = unitConvertToTextunit(LeadingNumber(text), m_nUnit);
    // Just the sign of iDelta counts, not its size: with units 100 and delta 10, both -1 and -3
    // give 110, while 1 gives 90.
    const long long delta = unitGetDelta(m_nUnit);
    // No bound but the one the number itself has.
    const long long stepped = std::clamp<long long>(iDelta <= 0 ? units + delta : units - delta, INT_MIN, INT_MAX);
    // The minimum step is not applied here: CheckGridStep tests it when the options are applied.
    text = FormatInUnit(unitConvertTextunitTo(int(stepped), m_nUnit), m_nUnit);
    UpdateData(false);
    // ShowFields blocks the signals of the edits, so the new text does not come back through
    // OnChangeGridEdit and the change has to be reported here.
    Changed();
    DEF_CATCH("COptionsEditor::OnDeltaPosSpin")
    return 0;
}

void COptionsEditor::OnSelChangeUnit()
{
    DEF_TRY
    const int oldUnit = m_nUnit;
    // This replaces m_nUnit with the new selection, so the old unit had to be saved above; without
    // it the numbers would keep their value and merely change their unit.
    UpdateData(true);
    for (CString* text : {&m_strGridX, &m_strGridY}) {
        // Text units are the middle step between the two units, kept as a double: 1 inch becomes
        // 25.4 millimetres before it is formatted.
        const double units = unitConvertUnits(LeadingNumber(*text), oldUnit, UNIT_TEXTUNIT);
        *text = FormatInUnit(unitConvertUnits(units, UNIT_TEXTUNIT, m_nUnit), m_nUnit);
    }
    UpdateData(false);
    Changed();
    DEF_CATCH("COptionsEditor::OnSelChangeUnit")
}

int COptionsEditor::MinGridStep() { return unitConvertToTextunit(0.01, UNIT_INCH); }

bool COptionsEditor::CheckGridStep(const CString& text, int* units)
{
    // Truncated while still a double, so the range is tested before the conversion to int, which
    // is undefined for a value that does not fit. A length of 20.9 text units is compared with the
    // minimum, and stored, as 20.
    const double value = std::trunc(unitConvertUnits(LeadingNumber(text), m_nUnit, UNIT_TEXTUNIT));
    if (!std::isfinite(value) || value > INT_MAX || value < INT_MIN) {
        ErrorBox(IDP_OPTIONS_GRID_OUT_OF_RANGE);
        return false;
    }
    // A negative number is refused here too, with the message for a step that is too small.
    if (value < MinGridStep()) {
        ErrorBox(IDP_OPTIONS_GRID_TOO_SMALL);
        return false;
    }
    *units = int(value);
    return true;
}

bool COptionsEditor::UpdateOptions()
{
    DEF_TRY
    UpdateData(true);
    // Both steps are checked before anything is applied, so a refusal changes nothing.
    CSize step;
    // The test stops at the first refusal, so when both steps are wrong just the message for X
    // appears.
    if (!CheckGridStep(m_strGridX, &step.cx) || !CheckGridStep(m_strGridY, &step.cy))
        return false;
    m_owner.SetShowStartBox(m_bShowStartBox != 0);
    m_owner.SetWarnOutsidePrintable(m_bWarnOutside != 0);
    m_owner.SetOpenMaximized(m_bOpenMaximized != 0);
    m_owner.SetCurrentUnit(m_nUnit);
    m_owner.SetNewDocAtStart(m_bNewDocAtStart != 0);
    m_owner.SetOpenTemplateAtStart(m_bOpenTemplateAtStart != 0);
    m_owner.SetSnapToGrid(m_bSnapToGrid != 0);
    // The step is in text units already, so the unit set above does not change its meaning.
    m_owner.SetGridStep(step);
    return true;
    DEF_CATCH("COptionsEditor::UpdateOptions")
    return false;
}

int COptionsDialog::DoModal(QWidget* parent)
{
    DEF_TRY
    COptionsDialogWindow window(*this, parent);
    // The window comes first because its constructor attaches it to this editor; when loading
    // fails it is never run and the options stay as they were.
    if (!OnInitDialog())
        return IDCANCEL;
    return Ui().DoModal({QStringLiteral("Options"), &window,
                         [&window] { return window.exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL); }});
    DEF_CATCH("COptionsDialog::DoModal")
    return IDCANCEL;
}

bool COptionsDialog::OnOK()
{
    DEF_TRY
    return UpdateOptions();
    DEF_CATCH("COptionsDialog::OnOK")
    return false;
}

CPropertyPage* COptionsPropPageGeneral::CreatePage(QWidget* parent)
{
    auto* page = new COptionsPageWindow(*this, parent);
    // Called after the page is made, so that the loaded fields have controls to appear in.
    OnInitDialog();
    return page;
}

bool COptionsPropPageGeneral::OnApply()
{
    DEF_TRY
    if (!UpdateOptions())
        return false;
    // Cleared after the options are written; a refused grid step returns earlier and leaves the
    // page marked as modified.
    SetModified(false);
    return true;
    DEF_CATCH("COptionsPropPageGeneral::OnApply")
    return false;
}
