/*
 * Runs the wizard's sheet and keeps what its pages work out: the open database, the table, its
 * columns, the caller's fields and the pairs between them. The caller inserts fields and calls
 * DoModal; the pages then fill the rest, and the last one has CreateResultRecordset open a
 * recordset over the paired columns. After that the caller steps through the records with the Move
 * methods and reads values by position until Close drops everything. Pages steer the sheet through
 * SetWizardButtons, whose stored flags also decide whether PressBack, PressNext and PressFinish
 * act at all.
 */
#include "dbimport/wizard/DBImport.h"

#include "dbimport/wizard/ControlIds.h"
#include "dbimport/wizard/DBImportPages.h"
#include "dbimport/wizard/DbImportUi.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>


void DbImportErrorBox(unsigned id)
{
    Ui().MessageBox({ResString(id), ResString(kStrCaption), MB_OK | MB_ICONSTOP, id});
}

CWizardPage::CWizardPage(CDBImport* sheet, int templateId) : m_pSheet(sheet), m_templateId(templateId)
{
    setObjectName(QString::number(templateId));
}

namespace {
QPushButton* MakeButton(QWidget* parent, int id, unsigned text)
{
    auto* button = new QPushButton(ResString(text), parent);
    button->setObjectName(QString::number(id));
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them.
    button->setAutoDefault(false);
    return button;
}
}

CDBImport::CDBImport(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("DB Import Wizard"));
    m_stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_back = MakeButton(this, ID_WIZBACK, kStrBack);
    m_next = MakeButton(this, ID_WIZNEXT, kStrNext);
    m_finish = MakeButton(this, ID_WIZFINISH, kStrFinish);
    m_cancel = MakeButton(this, IDC_CANCEL, kStrCancel);
    for (QPushButton* b : {m_back, m_next, m_finish, m_cancel})
        row->addWidget(b);
    layout->addLayout(row);
    connect(m_back, &QPushButton::clicked, this, [this] { PressBack(); });
    connect(m_next, &QPushButton::clicked, this, [this] { PressNext(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { PressFinish(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The order of these calls is the order of the steps, as Next and Back only add or subtract
    // one from the index. The page constructors already call PageText on the half-built sheet,
    // which works because m_nTextSet has its initial value by then.
    AddPage(m_pPage1 = new CDBImportPage1(this));
    AddPage(m_pPage_1_2 = new CDBImportPage_1_2(this));
    AddPage(m_pPage2 = new CDBImportPage2(this));
    AddPage(m_pPage_2_3 = new CDBImportPage_2_3(this));
    AddPage(m_pPage3 = new CDBImportPage3(this));
    AddPage(m_pPageEnd = new CDBImportPageEnd(this));
    // Nothing can be pressed but Cancel until a page becomes active and sets its own flags.
    SetWizardButtons(0);
}

CDBImport::~CDBImport()
{
    Close();
}

void CDBImport::AddPage(CWizardPage* page)
{
    // The list and the stack grow together, so one index serves both. The stack becomes the page's
    // parent and deletes it; m_pages only holds plain pointers.
    m_pages.append(page);
    m_stack->addWidget(page);
}

// Starts a run with the database and result closed and the first page showing, but keeps the
// fields, which the caller must insert beforehand. IDOK comes only from an accepted dialog, which
// PressFinish brings about; Cancel rejects it.
int CDBImport::DoModal()
{
    DEF_TRY
    if (m_database.IsOpen())
        m_database.Close();
    CloseResultSet();
    Activate(0);
    return DbDialogs().RunModal(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
    DEF_CATCH("CDBImport::DoModal")
    return IDCANCEL;
}

// Clears the caller's fields too, so they have to be inserted again before another run. The
// destructor also comes through here.
void CDBImport::Close()
{
    DEF_TRY
    m_columns.clear();
    m_fields.clear();
    m_pairs.clear();
    // The result reads through the database, so it goes first.
    CloseResultSet();
    if (m_database.IsOpen())
        m_database.Close();
    DEF_CATCH("CDBImport::Close")
}

// Returns the index the field got. With three fields, position 1 inserts there and moves the later
// ones up, while -1 or 3 appends and returns 3. A null name is stored as an empty one.
int CDBImport::InsertField(int position, const char* name, int type)
{
    DEF_TRY
    FIELDNAMEANDTYPE field{type, CString(name ? name : "")};
    const int count = GetFieldCount();
    if (position < 0 || position >= count) {
        m_fields.push_back(field);
        return count;
    }
    m_fields.insert(m_fields.begin() + position, field);
    return position;
    DEF_CATCH("CDBImport::InsertField")
    return -1;
}

bool CDBImport::DeleteField(int index)
{
    if (index < 0 || index >= GetFieldCount())
        return false;
    m_fields.erase(m_fields.begin() + index);
    return true;
}

void CDBImport::DeleteAllFields() { m_fields.clear(); }

CString CDBImport::GetFieldName(int index) const
{
    return index >= 0 && index < GetFieldCount() ? m_fields[static_cast<std::size_t>(index)].name : CString();
}

// With duplicate names the lowest index wins; a null or unknown name gives -1.
int CDBImport::GetFieldNumber(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < GetFieldCount(); ++i) {
        if (m_fields[static_cast<std::size_t>(i)].name == name)
            return i;
    }
    return -1;
}

// Looks at the pairs, which page 3 writes when its Next is pressed, so before that no field counts
// as imported.
bool CDBImport::FieldIsImported(int index) const
{
    if (index < 0)
        return false;
    for (const FIELDNUMBERSCOLLATION& p : m_pairs) {
        if (p.target == index)
            return true;
    }
    return false;
}

bool CDBImport::FieldIsImported(const char* name) const
{
    if (!name)
        return false;
    for (const FIELDNUMBERSCOLLATION& p : m_pairs) {
        // GetFieldName returns an empty string for a bad index, so the range test keeps an empty
        // name from matching a pair that points at no field.
        if (GetFieldName(p.target) == name && p.target >= 0 && p.target < GetFieldCount())
            return true;
    }
    return false;
}

// Copies at most max targets in the order of the pairs. That is also the order of the result's
// fields, so indexes[i] tells which caller's field the result's item i belongs to.
int CDBImport::GetImportedFields(int* indexes, int max) const
{
    if (!indexes)
        return 0;
    int copied = 0;
    for (const FIELDNUMBERSCOLLATION& p : m_pairs) {
        if (copied >= max)
            break;
        indexes[copied++] = p.target;
    }
    return copied;
}

// Adds one result field per pair, in pair order. With the pairs {0,2} and {3,1}, result item 0
// reads table column 2 for the caller's field 0, and item 1 reads column 1 for field 3.
bool CDBImport::CreateResultRecordset()
{
    DEF_TRY
    CloseResultSet();
    m_pResult = std::make_unique<CSQLRecordset>(m_strTableName.constData(), &m_database);
    for (const FIELDNUMBERSCOLLATION& p : m_pairs) {
        // Pairs refer to m_columns by index, so they are only meaningful with the columns page 2
        // loaded for this table.
        if (p.column < 0 || p.column >= static_cast<int>(m_columns.size()))
            throw std::out_of_range("a pair names no table column");
        const FIELDNAMEANDTYPE& column = m_columns[static_cast<std::size_t>(p.column)];
        m_pResult->AddField(column.name.constData(), column.type);
    }
    return m_pResult->Open(CRecordset::snapshot, CRecordset::none);
    DEF_CATCH("CDBImport::CreateResultRecordset")
    return false;
}

void CDBImport::CloseResultSet()
{
    DEF_TRY
    if (m_pResult && m_pResult->IsOpen())
        m_pResult->Close();
    m_pResult.reset();
    DEF_CATCH("CDBImport::CloseResultSet")
}

bool CDBImport::IsResultSetOpen() const { return m_pResult && m_pResult->IsOpen(); }

// The index is a position among the result's fields, that is among the pairs, and not the caller's
// field index; GetImportedFields translates between them.
CString CDBImport::GetStrFieldValue(int index) const
{
    DEF_TRY
    if (m_pResult)
        return m_pResult->GetFieldItemValue(index).GetString();
    DEF_CATCH("CDBImport::GetStrFieldValue")
    return CString();
}

CVariant CDBImport::GetVarFieldValue(int index) const
{
    DEF_TRY
    if (m_pResult)
        return m_pResult->GetFieldItemValue(index);
    // Without a result the caller gets the number -1, not a null variant.
    DEF_CATCH("CDBImport::GetVarFieldValue")
    return CVariant(-1);
}

void CDBImport::GetListFieldValues(QList<CString>* list) const
{
    DEF_TRY
    if (!list)
        return;
    list->clear();
    if (!m_pResult)
        return;
    for (int i = 0; i < m_pResult->GetFieldCount(); ++i)
        list->append(m_pResult->GetFieldItemValue(i).GetString());
    DEF_CATCH("CDBImport::GetListFieldValues")
}

bool CDBImport::SetFieldValue(int index, CVariant value)
{
    DEF_TRY
    return m_pResult && m_pResult->SetFieldItemValue(index, &value);
    DEF_CATCH("CDBImport::SetFieldValue")
    return false;
}

namespace {
// A recordset that is at its beginning and its end at once holds no records, and moving in it is
// not attempted.
bool HasRecords(const CSQLRecordset* rs) { return rs && rs->IsOpen() && !(rs->IsBOF() && rs->IsEOF()); }
}

bool CDBImport::MoveFirst()
{
    DEF_TRY
    if (!HasRecords(m_pResult.get()))
        return false;
    m_pResult->MoveFirst();
    return true;
    DEF_CATCH("CDBImport::MoveFirst")
    return false;
}

// True means that a step was made, even if it went past the last record, so a reading loop has to
// test IsResultSetEOF before it takes values. MovePrev differs: it returns false once the step
// leaves the first record.
bool CDBImport::MoveNext()
{
    DEF_TRY
    if (!HasRecords(m_pResult.get()) || m_pResult->IsEOF())
        return false;
    m_pResult->MoveNext();
    return true;
    DEF_CATCH("CDBImport::MoveNext")
    return false;
}

bool CDBImport::MovePrev()
{
    DEF_TRY
    if (!HasRecords(m_pResult.get()))
        return false;
    m_pResult->MovePrev();
    return !m_pResult->IsBOF();
    DEF_CATCH("CDBImport::MovePrev")
    return false;
}

bool CDBImport::ResultFlag(bool (CRecordset::*flag)() const, const char* function) const
{
    try {
        if (m_pResult && m_pResult->IsOpen())
            return (m_pResult.get()->*flag)();
    } catch (...) {
        ReportException(__FILE__, __LINE__, function);
    }
    // Answering true without an open result, or after an exception, makes a loop that runs until
    // EOF or BOF stop at once.
    return true;
}

bool CDBImport::IsResultSetEOF() const { return ResultFlag(&CRecordset::IsEOF, "CDBImport::IsResultSetEOF"); }

bool CDBImport::IsResultSetBOF() const { return ResultFlag(&CRecordset::IsBOF, "CDBImport::IsResultSetBOF"); }

// Next and Finish take turns: either finish flag hides Next and shows Finish. PSWIZB_BACK |
// PSWIZB_FINISH, 0x5, gives Back and a working Finish, while PSWIZB_DISABLEDFINISH alone shows
// Finish greyed out.
void CDBImport::SetWizardButtons(unsigned flags)
{
    m_wizardButtons = flags;
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    m_back->setEnabled(flags & PSWIZB_BACK);
    m_next->setVisible(!finish);
    m_next->setEnabled(flags & PSWIZB_NEXT);
    m_finish->setVisible(finish);
    m_finish->setEnabled(flags & PSWIZB_FINISH);
}

int CDBImport::GetActiveIndex() const { return m_stack->currentIndex(); }

CWizardPage* CDBImport::GetPage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

void CDBImport::SetActivePage(int index) { Activate(index); }

void CDBImport::SetTitle(const QString& title) { setWindowTitle(title); }

// The page's OnSetActive runs after the switch and sets title and buttons for it. An index outside
// the pages is ignored.
void CDBImport::Activate(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_stack->setCurrentIndex(index);
    m_pages[index]->OnSetActive();
}

void CDBImport::PressBack()
{
    // The flags are tested here as well as on the button, since this method is public and can be
    // called without a click.
    if ((m_wizardButtons & PSWIZB_BACK) && GetActiveIndex() > 0)
        Activate(GetActiveIndex() - 1);
}

void CDBImport::PressNext()
{
    const int index = GetActiveIndex();
    // The last page is ruled out before OnWizardNext is called, so that a page's work for Next is
    // not done when there is nowhere to go.
    if (!(m_wizardButtons & PSWIZB_NEXT) || index + 1 >= m_pages.size())
        return;
    if (m_pages[index]->OnWizardNext())
        Activate(index + 1);
}

void CDBImport::PressFinish()
{
    if (!(m_wizardButtons & PSWIZB_FINISH))
        return;
    // Accepting ends the modal run, and DoModal turns that into IDOK.
    if (CWizardPage* page = GetPage(GetActiveIndex()); page && page->OnWizardFinish())
        accept();
}
