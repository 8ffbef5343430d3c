// A property sheet: tabbed pages with OK, Cancel and Apply, where Apply is enabled while a
// page carries the modified mark. A page's logic is a CPropertyPageData; its window a
// CPropertyPage that the sheet shows in a tab.
#pragma once

#include "dialogs/DialogData.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QTabWidget;

class CPropertyPageData : public CDialogData {
public:
    // Leaving the page and before Apply or OK: reads the controls; false keeps the page up.
    virtual bool OnKillActive() { return UpdateData(true); }
    // Apply, and every page at OK: false keeps the sheet open on this page.
    virtual bool OnApply()
    {
        SetModified(false);
        return true;
    }
};

class CPropertySheet;

class CPropertyPage : public QWidget, public CDialogWindow {
    Q_OBJECT
public:
    CPropertyPage(CPropertyPageData& data, int templateId, QWidget* parent = nullptr);
    ~CPropertyPage() override;
    CPropertyPageData& Data() { return m_data; }
    int TemplateId() const { return m_templateId; }
    void ModifiedChanged(bool modified) override;

signals:
    void modifiedChanged(bool modified);

private:
    CPropertyPageData& m_data;
    int m_templateId;
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    // The button ids, as the buttons' object names.
    enum { ID_APPLY_NOW = 0x3021 };

    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);
    // The sheet takes the page; the pages' own fields show once the sheet runs.
    void AddPage(CPropertyPage* page, const QString& title);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.value(index); }
    // IDOK or IDCANCEL, through the UI service under `name`.
    int DoModal(const QString& name);

    // The buttons' actions, also for tests that press them.
    bool PressApply();
    void PressOk();

private:
    // Runs the check of every page; false (with that page shown) at the first that refuses.
    bool ApplyPages();
    void UpdateApply();

    QTabWidget* m_tabs;
    QPushButton* m_apply;
    QList<CPropertyPage*> m_pages;
};
