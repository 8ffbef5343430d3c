// The database import wizard: a sheet of six pages that opens a data source, picks a table and
// pairs the caller's fields with its columns, and afterwards the result through which the
// caller reads the paired values record by record.
#pragma once

#include "dbimport/wizard/Catalog.h"

#include <QDialog>
#include <QList>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class CDBImport;

struct FIELDNAMEANDTYPE {
    int type = vtNull;
    CString name;
};

struct FIELDNUMBERSCOLLATION {
    int target = 0;
    int column = 0;
};

// What an item of the pairing lists carries: for a field or a column its index and type, for
// a pair both indexes and both types.
struct PairItemRecord {
    int target = -1;
    int column = -1;
    int targetType = vtNull;
    int columnType = vtNull;
};

// A page of the wizard sheet.
class CWizardPage : public QWidget {
public:
    CWizardPage(CDBImport* sheet, int templateId);
    virtual void OnSetActive() {}
    // False keeps the sheet on this page.
    virtual bool OnWizardNext() { return true; }
    virtual bool OnWizardFinish() { return true; }
    int TemplateId() const { return m_templateId; }

protected:
    CDBImport* m_pSheet;
    int m_templateId;
};

class CDBImportPage1;
class CDBImportPage_1_2;
class CDBImportPage2;
class CDBImportPage_2_3;
class CDBImportPage3;
class CDBImportPageEnd;

class CDBImport : public QDialog {
public:
    explicit CDBImport(QWidget* parent = nullptr);
    ~CDBImport() override;

    int DoModal();
    void Close();

    int InsertField(const char* name, int type) { return InsertField(-1, name, type); }
    int InsertField(int position, const char* name, int type);
    bool DeleteField(int index);
    void DeleteAllFields();
    CString GetFieldName(int index) const;
    int GetFieldNumber(const char* name) const;
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    int GetImportedFieldCount() const { return static_cast<int>(m_pairs.size()); }
    bool FieldIsImported(int index) const;
    bool FieldIsImported(const char* name) const;
    int GetImportedFields(int* indexes, int max) const;

    bool CreateResultRecordset();
    void CloseResultSet();
    bool IsResultSetOpen() const;
    CString GetStrFieldValue(int index) const;
    CVariant GetVarFieldValue(int index) const;
    void GetListFieldValues(QList<CString>* list) const;
    bool SetFieldValue(int index, CVariant value);
    bool MoveFirst();
    bool MoveNext();
    bool MovePrev();
    bool IsResultSetEOF() const;
    bool IsResultSetBOF() const;

    // The sheet in wizard mode.
    void SetWizardButtons(unsigned flags);
    unsigned WizardButtons() const { return m_wizardButtons; }
    int GetActiveIndex() const;
    CWizardPage* GetPage(int index) const;
    void SetActivePage(int index);
    void PressBack();
    void PressNext();
    void PressFinish();
    void SetTitle(const QString& title);

    // The page text of the current text set: the first number when it is not 0, else the second.
    unsigned PageText(unsigned first, unsigned second) const { return m_nTextSet != 0 ? first : second; }

    CDatabase m_database;
    std::unique_ptr<CSQLRecordset> m_pResult;
    CString m_strTableName;
    bool m_bTableChanged = true;
    bool m_bDatabaseChanged = true;
    std::vector<FIELDNAMEANDTYPE> m_columns;
    std::vector<FIELDNAMEANDTYPE> m_fields;
    std::vector<FIELDNUMBERSCOLLATION> m_pairs;
    CDBImportPage1* m_pPage1;
    CDBImportPage_1_2* m_pPage_1_2;
    CDBImportPage2* m_pPage2;
    CDBImportPage_2_3* m_pPage_2_3;
    CDBImportPage3* m_pPage3;
    CDBImportPageEnd* m_pPageEnd;
    int m_nTextSet = 1;

private:
    // The result's end or beginning flag; TRUE when there is no open result.
    bool ResultFlag(bool (CRecordset::*flag)() const, const char* function) const;
    void AddPage(CWizardPage* page);
    void Activate(int index);

    QStackedWidget* m_stack;
    QList<CWizardPage*> m_pages;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    unsigned m_wizardButtons = 0;
};

// The stop box of the wizard: the string of that number, captioned with the wizard's caption.
void DbImportErrorBox(unsigned id);
