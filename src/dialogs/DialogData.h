// The split every dialog here keeps: a plain class holds the fields, reads and checks them and
// answers the user's actions, and a thin window shows them. While a window is attached, the
// class reads the controls into its fields and shows its fields through it, as a framework's
// data exchange would; without one it works on the fields alone, which is how tests drive it.
#pragma once

class CDialogWindow {
public:
    virtual ~CDialogWindow() = default;
    // Copies what the controls hold into the fields; false when a control cannot be read.
    virtual bool ReadControls() = 0;
    virtual void ShowFields() = 0;
    // The page-modified mark changed (property pages only).
    virtual void ModifiedChanged(bool /*modified*/) {}
};

class CDialogData {
public:
    virtual ~CDialogData() = default;

    // save: the controls into the fields, else the fields into the controls. True without a
    // window.
    bool UpdateData(bool save = true);
    bool HasWindow() const { return m_pWindow != nullptr; }
    // The window attaches itself while it exists and detaches before it goes.
    void AttachWindow(CDialogWindow* window) { m_pWindow = window; }

    // The page-modified mark of the property pages.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_bModified; }

private:
    CDialogWindow* m_pWindow = nullptr;
    bool m_bModified = false;
};
