// The six pages of the import wizard.
#pragma once

#include "dbimport/wizard/DBImport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The list controls of the pages: columns, grid lines and whole-row selection, headers that
// do not sort; each item may carry a record.
QTableWidget* MakeListControl(QWidget* parent, int id, const QStringList& headers);
int AppendListItem(QTableWidget* list, const QStringList& texts, const PairItemRecord* record = nullptr);
void InsertListItem(QTableWidget* list, int row, const QStringList& texts, const PairItemRecord& record);
PairItemRecord ListItemRecord(const QTableWidget* list, int row);
// The first selected row, -1 when none.
int FirstSelectedItem(const QTableWidget* list);
void SelectListItem(QTableWidget* list, int row);

class CDBImportPage1 : public CWizardPage {
public:
    explicit CDBImportPage1(CDBImport* sheet);
    void OnSetActive() override;
    void OnOpenOdbc();
    void OnOpenFile();
    void UpdatePage();

private:
    QLabel* m_label;
    QLineEdit* m_name;
};

// The pages that only show a text.
class CDBImportTextPage : public CWizardPage {
public:
    CDBImportTextPage(CDBImport* sheet, int templateId, int textId, unsigned text, unsigned title);
    void OnSetActive() override;

private:
    unsigned m_title;
};

class CDBImportPage_1_2 : public CDBImportTextPage {
public:
    explicit CDBImportPage_1_2(CDBImport* sheet);
};

class CDBImportPage_2_3 : public CDBImportTextPage {
public:
    explicit CDBImportPage_2_3(CDBImport* sheet);
};

class CDBImportPage2 : public CWizardPage {
public:
    explicit CDBImportPage2(CDBImport* sheet);
    void OnSetActive() override;
    void UpdatePage();
    void OnPreview();

    QTableWidget* m_tables;
    QTableWidget* m_columnsList;

private:
    QLabel* m_status;
    QPushButton* m_preview;
};

class CDBImportPage3 : public CWizardPage {
public:
    explicit CDBImportPage3(CDBImport* sheet);
    void OnSetActive() override;
    bool OnWizardNext() override;
    void OnAdd();
    void OnDelete();
    void UpdateButtons();

    QTableWidget* m_targets;
    QTableWidget* m_sourceColumns;
    QTableWidget* m_pairsList;

private:
    QPushButton* m_add;
    QPushButton* m_delete;
};

class CDBImportPageEnd : public CWizardPage {
public:
    explicit CDBImportPageEnd(CDBImport* sheet);
    void OnSetActive() override;
    bool OnWizardFinish() override;
};
