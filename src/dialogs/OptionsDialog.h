// The program options: COptionsDialog, which the main frame's Options command runs, and
// COptionsPropPageGeneral, the same editor as a property page. Both read the options through
// COptionsAccess when they open and write them back through it when they apply.
#pragma once

#include "dialogs/PropertySheet.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

class QWidget;

// The main frame's option accessors.
class COptionsAccess {
public:
    virtual ~COptionsAccess() = default;
    virtual bool GetShowStartBox() = 0;
    virtual void SetShowStartBox(bool on) = 0;
    virtual bool GetWarnOutsidePrintable() = 0;
    virtual void SetWarnOutsidePrintable(bool on) = 0;
    virtual bool GetOpenMaximized() = 0;
    virtual void SetOpenMaximized(bool on) = 0;
    virtual int GetCurrentUnit() = 0;
    virtual void SetCurrentUnit(int unit) = 0;
    // X and Y in text units.
    virtual CSize GetGridStep() = 0;
    virtual void SetGridStep(CSize step) = 0;
    virtual bool GetSnapToGrid() = 0;
    virtual void SetSnapToGrid(bool on) = 0;
    virtual bool GetNewDocAtStart() = 0;
    virtual void SetNewDocAtStart(bool on) = 0;
    virtual bool GetOpenTemplateAtStart() = 0;
    virtual void SetOpenTemplateAtStart(bool on) = 0;
};

// What the dialog and the page share: the fields, opening, the edits, spins and unit list,
// and applying.
class COptionsEditor : public CPropertyPageData {
public:
    enum {
        IDC_SHOW_START_BOX = 1067, IDC_WARN_OUTSIDE = 1068, IDC_OPEN_MAXIMIZED = 1084, IDC_UNIT = 1069,
        IDC_GRID_X = 1102, IDC_GRID_Y = 1103, IDC_SPIN_X = 1104, IDC_SPIN_Y = 1106, IDC_SNAP = 1111,
        IDC_NEW_DOC_AT_START = 1114, IDC_TEMPLATE_AT_START = 1115,
    };
    // The longest text a grid edit takes.
    static constexpr int kGridTextLimit = 10;
    // The smallest grid step, 0.01 inch as typed (stored truncated, like every length typed
    // here): below it snapping and the grid drawing stop making sense.
    static int MinGridStep();

    explicit COptionsEditor(COptionsAccess& owner) : m_owner(owner) {}

    // Loads the fields from the owner and shows them.
    bool OnInitDialog();
    // A grid edit's text changed; a text that is not a number goes back to what it was.
    void OnChangeGridEdit(int editId);
    // A spin click: iDelta 0 or below adds one unit step to the number shown, above 0
    // subtracts it. Answers the notification result.
    int OnDeltaPosSpin(int spinId, int iDelta);
    // The unit list's selection changed: both grid texts are converted to the new unit.
    void OnSelChangeUnit();
    // A check box was clicked.
    virtual void OnClickCheck() {}
    // Reads the controls, checks the grid step and applies every option in order; false,
    // with a numbered message shown and no option changed, when the grid step is refused.
    bool UpdateOptions();

    CString& GridText(int id) { return id == IDC_GRID_Y || id == IDC_SPIN_Y ? m_strGridY : m_strGridX; }

    int m_bShowStartBox = 0;
    int m_bWarnOutside = 0;
    int m_bOpenMaximized = 0;
    int m_nUnit = -1;
    CString m_strGridX;
    CString m_strGridY;
    int m_bSnapToGrid = 0;
    int m_bNewDocAtStart = 0;
    int m_bOpenTemplateAtStart = 0;

protected:
    // Every change of a control (the page marks itself modified).
    virtual void Changed() {}

private:
    // The grid text as text units in the current unit; false with its message shown when it
    // is out of range or below the minimum.
    bool CheckGridStep(const CString& text, int* units);

    COptionsAccess& m_owner;
};

class COptionsDialog : public COptionsEditor {
public:
    enum { IDD = 180 };
    using COptionsEditor::COptionsEditor;
    // IDOK after the options were applied, IDCANCEL with nothing changed.
    int DoModal(QWidget* parent = nullptr);
    // OK: false keeps the dialog open.
    bool OnOK();
};

// Nothing puts this page on a sheet; it is complete so that a sheet can.
class COptionsPropPageGeneral : public COptionsEditor {
public:
    enum { IDD = 332 };
    using COptionsEditor::COptionsEditor;
    // The page's window, for a sheet to show; it opens (OnInitDialog) as it is made.
    CPropertyPage* CreatePage(QWidget* parent = nullptr);
    void OnClickCheck() override { Changed(); }
    bool OnApply() override;

protected:
    void Changed() override { SetModified(true); }
};
