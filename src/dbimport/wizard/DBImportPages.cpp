/*
 * Builds the wizard's pages and carries the user's choices from one to the next through the
 * sheet's public members. Page 1 opens the database, page 2 picks a table and loads its columns,
 * page 3 pairs these with the caller's fields, and the last page has the sheet open the result;
 * two plain text pages stand in between. Two flags tell a later page that its lists are stale:
 * page 1 sets m_bDatabaseChanged, which page 2 clears when it reloads the tables, and page 2 sets
 * m_bTableChanged, which page 3 clears when it rebuilds its lists. Without a new choice the lists
 * stay, so going back and forth loses no work. The rows of page 3 carry PairItemRecords, so its
 * pairing works on indexes and types and not on the texts shown.
 */
#include "dbimport/wizard/DBImportPages.h"

#include "dbimport/wizard/ControlIds.h"
#include "dbimport/wizard/DbImportUi.h"
#include "dbimport/wizard/DriverMatch.h"
#include "dbimport/wizard/ViewTableDlg.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/LanguageResources.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The role under which the first cell of a row keeps its PairItemRecord.
constexpr int kRecordRole = Qt::UserRole;

QLabel* MakeText(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    return label;
}

QLabel* MakeTitle(QWidget* parent, int id, unsigned text)
{
    QLabel* title = MakeText(parent, id, ResString(text));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(25);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::Serif);
    title->setFont(font);
    return title;
}

QPushButton* MakePageButton(QWidget* parent, int id, unsigned text)
{
    auto* button = new QPushButton(ResString(text), parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// Dropping the rows deletes their items but leaves the header labels, which QTableWidget::clear
// would remove as well.
void ClearList(QTableWidget* list) { list->setRowCount(0); }

// Clears the string after use, so that a password lives no longer than the connect call.
struct Wipe {
    CString& text;
    // As a destructor this runs on every way out of the scope, also when connecting throws.
    ~Wipe() { text.fill('\0'); }
};

QString TypeName(int type) { return QString::fromUtf8(VariantTypeName(type)); }
}

QTableWidget* MakeListControl(QWidget* parent, int id, const QStringList& headers)
{
    auto* list = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    list->setObjectName(QString::number(id));
    list->setHorizontalHeaderLabels(headers);
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked, but the pages act on the topmost one only, as FirstSelectedItem
    // returns it.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row order matters here: page 3 keeps its lists in index order. With sorting on, a row could
    // also move while SetRow is still filling its cells.
    list->setSortingEnabled(false);
    list->horizontalHeader()->setSectionsClickable(false);
    list->verticalHeader()->hide();
    return list;
}

namespace {
void SetRow(QTableWidget* list, int row, const QStringList& texts, const PairItemRecord* record)
{
    // Cells without a text get an empty item, so that later calls of item() on the row find one in
    // each column.
    for (int c = 0; c < list->columnCount(); ++c)
        list->setItem(row, c, new QTableWidgetItem(c < texts.size() ? texts[c] : QString()));
    if (record) {
        QTableWidgetItem* first = list->item(row, 0);
        // The four numbers are stored in the order in which ListItemRecord reads them; change both
        // together.
        first->setData(kRecordRole, QVariantList{record->target, record->column, record->targetType, record->columnType});
    }
}
}

// The record may be null, as for the lists of page 2, whose rows are only shown or read by their
// text.
int AppendListItem(QTableWidget* list, const QStringList& texts, const PairItemRecord* record)
{
    const int row = list->rowCount();
    list->insertRow(row);
    SetRow(list, row, texts, record);
    return row;
}

void InsertListItem(QTableWidget* list, int row, const QStringList& texts, const PairItemRecord& record)
{
    list->insertRow(row);
    SetRow(list, row, texts, &record);
}

// A row without a stored record yields the defaults: both indexes -1 and both types vtNull.
PairItemRecord ListItemRecord(const QTableWidget* list, int row)
{
    PairItemRecord record;
    const QTableWidgetItem* item = list->item(row, 0);
    const QVariantList values = item ? item->data(kRecordRole).toList() : QVariantList();
    if (values.size() == 4) {
        record.target = values[0].toInt();
        record.column = values[1].toInt();
        record.targetType = values[2].toInt();
        record.columnType = values[3].toInt();
    }
    return record;
}

// Qt promises no order for the selected rows, so the smallest is searched for: with rows 4 and 2
// selected the result is 2. Without a selection it is -1, which the callers test for.
int FirstSelectedItem(const QTableWidget* list)
{
    int first = -1;
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

// Used after a row was removed, to select the one that moved into its place. If row 2 of three was
// removed, two remain and 2 is cut down to 1, the new last row. An empty list is left without a
// selection.
void SelectListItem(QTableWidget* list, int row)
{
    list->clearSelection();
    if (list->rowCount() == 0)
        return;
    row = std::min(row, list->rowCount() - 1);
    list->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---- page 1: the data source

CDBImportPage1::CDBImportPage1(CDBImport* sheet) : CWizardPage(sheet, 321)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, IDC_TITLE_1, kStrTitle1));
    layout->addWidget(MakeText(this, IDC_TEXT_1_INTRO, ResString(kStrText1Intro)));
    layout->addWidget(MakeText(this, IDC_TEXT_1, ResString(sheet->PageText(kStrText1, kStrText1Alt))));
    QPushButton* odbc = MakePageButton(this, IDC_OPEN_ODBC, kStrOpenOdbc);
    QPushButton* file = MakePageButton(this, IDC_OPEN_FILE, kStrOpenFile);
    layout->addWidget(odbc);
    layout->addWidget(file);
    auto* row = new QHBoxLayout;
    m_label = MakeText(this, IDC_DATASOURCE_LABEL, ResString(kStrDataSourceLabel));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(IDC_DATASOURCE_NAME));
    // The field only displays the name of the open database; UpdatePage fills it, and the user
    // cannot type in it or focus it.
    m_name->setReadOnly(true);
    m_name->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_label);
    row->addWidget(m_name);
    layout->addLayout(row);
    layout->addStretch();
    connect(odbc, &QPushButton::clicked, this, [this] { OnOpenOdbc(); });
    connect(file, &QPushButton::clicked, this, [this] { OnOpenFile(); });
    // Label and name stay hidden until UpdatePage finds an open database.
    m_label->hide();
    m_name->hide();
}

void CDBImportPage1::OnSetActive()
{
    m_pSheet->SetTitle(ResString(m_pSheet->PageText(kStrSheetTitle1, kStrSheetTitle1Alt)));
    UpdatePage();
}

// Reads the state from the database itself and not from what the last click tried, so a failed
// connect takes Next away again.
void CDBImportPage1::UpdatePage()
{
    DEF_TRY
    CDatabase& db = m_pSheet->m_database;
    if (db.IsOpen()) {
        m_pSheet->SetWizardButtons(PSWIZB_NEXT);
        m_name->setText(QString::fromUtf8(db.GetDatabaseName()));
        m_name->show();
        m_label->show();
    } else {
        m_pSheet->SetWizardButtons(0);
        m_name->clear();
        m_name->hide();
        m_label->hide();
    }
    DEF_CATCH("CDBImportPage1::UpdatePage")
}

// The old connection is closed before the dialog appears, so cancelling leaves the wizard without
// a source. UpdatePage stands after the catch to show the outcome of a failed connect too.
void CDBImportPage1::OnOpenOdbc()
{
    DEF_TRY
    CDatabase& db = m_pSheet->m_database;
    if (db.IsOpen())
        db.Close();
    CString name, password;
    // Declared after the password, so it is destroyed first and still has a string to overwrite.
    const Wipe wipe{password};
    const bool chosen = DbDialogs().ChooseDataSource(ListDataSources(), name, password);
    // Set even when nothing was chosen, because the tables page 2 lists belong to the connection
    // just closed.
    m_pSheet->m_bDatabaseChanged = true;
    // The password goes to OpenEx as its own argument and is not written into the connect string.
    if (chosen)
        db.OpenEx("DSN=" + ConnectValue(name) + ';', password);
    DEF_CATCH("CDBImportPage1::OnOpenOdbc")
    UpdatePage();
}

// Unlike OnOpenOdbc this keeps the current connection until a file has been chosen and found to
// exist. The early returns therefore change nothing and need no UpdatePage.
void CDBImportPage1::OnOpenFile()
{
    DEF_TRY
    std::vector<InstalledDriver> drivers;
    // Caught here, ahead of the general handler, so that the user gets a message of its own when
    // the drivers cannot be listed.
    try {
        drivers = EnumerateDrivers();
    } catch (const CDBException&) {
        DbImportErrorBox(kStrNoEnvironment);
        return;
    }
    const DriverChoices choices = MatchDrivers(drivers);
    const DbFileFilter filter = BuildFileFilter(choices);
    // No file type in the filter means no usable driver, and the file dialog is not opened.
    if (filter.types.empty()) {
        DbImportErrorBox(kStrNoDriver);
        return;
    }
    CString path;
    int entry = 0;
    if (!DbDialogs().ChooseFile(filter.filter, path, entry))
        return;
    if (entry < 0 || entry >= static_cast<int>(filter.types.size()))
        return;
    if (!FileExists(path.constData())) {
        DbImportErrorBox(kStrFileMissing);
        return;
    }
    // The dialog returns a position in the filter, not a type. If filter.types held 0 and 3, entry
    // 1 would mean type 3, and the driver is then taken from choices[3].
    const int type = filter.types[static_cast<std::size_t>(entry)];
    const CString connect = BuildFileConnect(type, choices[static_cast<std::size_t>(type)].description, path);
    CDatabase& db = m_pSheet->m_database;
    if (db.IsOpen())
        db.Close();
    // Set before OpenEx, which may throw: the old connection is gone either way, and page 2 must
    // reload.
    m_pSheet->m_bDatabaseChanged = true;
    db.OpenEx(connect);
    DEF_CATCH("CDBImportPage1::OnOpenFile")
    UpdatePage();
}

// ---- the text pages

CDBImportTextPage::CDBImportTextPage(CDBImport* sheet, int templateId, int textId, unsigned text, unsigned title)
    : CWizardPage(sheet, templateId), m_title(title)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeText(this, textId, ResString(text)));
    layout->addStretch();
}

// A text page has nothing to fill in, so both directions are open at once.
void CDBImportTextPage::OnSetActive()
{
    m_pSheet->SetTitle(ResString(m_title));
    m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

// Takes the same sheet title as page 2, which it introduces; CDBImportPage_2_3 does the same for
// page 3.
CDBImportPage_1_2::CDBImportPage_1_2(CDBImport* sheet)
    : CDBImportTextPage(sheet, 324, IDC_TEXT_1_2, sheet->PageText(kStrText12, kStrText12Alt),
                        sheet->PageText(kStrSheetTitle2, kStrSheetTitle2Alt))
{
}

CDBImportPage_2_3::CDBImportPage_2_3(CDBImport* sheet)
    : CDBImportTextPage(sheet, 325, IDC_TEXT_2_3, kStrText23, sheet->PageText(kStrSheetTitle3, kStrSheetTitle3Alt))
{
}

// ---- page 2: the table

CDBImportPage2::CDBImportPage2(CDBImport* sheet) : CWizardPage(sheet, 322)
{
    auto* layout = new QVBoxLayout(this);
    m_tables = MakeListControl(this, IDC_TABLES, {ResString(kStrTablesHeader)});
    m_tables->horizontalHeader()->setStretchLastSection(true);
    m_columnsList = MakeListControl(this, IDC_COLUMNS, {ResString(kStrColumnHeader), ResString(kStrTypeHeader)});
    m_columnsList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_status = MakeText(this, IDC_TABLE_STATUS, QString());
    m_preview = MakePageButton(this, IDC_PREVIEW, kStrPreview);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_tables);
    lists->addWidget(m_columnsList);
    layout->addLayout(lists);
    layout->addWidget(m_status);
    layout->addWidget(m_preview);
    connect(m_tables, &QTableWidget::itemSelectionChanged, this, [this] {
        // Clearing the list can change the selection too; only a change that leaves a row selected
        // counts as picking a table and makes the lists of page 3 stale.
        if (FirstSelectedItem(m_tables) >= 0) {
            m_pSheet->m_bTableChanged = true;
            UpdatePage();
        }
    });
    connect(m_preview, &QPushButton::clicked, this, [this] { OnPreview(); });
}

// The tables are read again only after the database changed, so the selected table survives a
// visit to another page. UpdatePage runs in any case and reloads the columns of the selection.
void CDBImportPage2::OnSetActive()
{
    DEF_TRY
    m_pSheet->SetTitle(ResString(m_pSheet->PageText(kStrSheetTitle2, kStrSheetTitle2Alt)));
    if (m_pSheet->m_bDatabaseChanged) {
        m_pSheet->m_bDatabaseChanged = false;
        ClearList(m_tables);
        ClearList(m_columnsList);
        CTables tables(&m_pSheet->m_database);
        // The type argument asks for ordinary tables, which leaves out views and system tables.
        if (tables.Open(nullptr, nullptr, nullptr, "TABLE", CRecordset::snapshot)) {
            while (!tables.IsEOF()) {
                AppendListItem(m_tables, {QString::fromUtf8(tables.m_strName)});
                tables.MoveNext();
            }
            tables.Close();
        }
    }
    DEF_CATCH("CDBImportPage2::OnSetActive")
    UpdatePage();
}

// Rebuilds the column list and m_columns from the selected table, and is called on activation and
// on each pick.
void CDBImportPage2::UpdatePage()
{
    DEF_TRY
    ClearList(m_columnsList);
    m_pSheet->m_columns.clear();
    const int selected = FirstSelectedItem(m_tables);
    // Without a table there is nothing to pair or preview, so only Back remains.
    if (selected < 0) {
        m_status->setText(ResString(kStrNoTableStatus));
        m_pSheet->SetWizardButtons(PSWIZB_BACK);
        m_preview->setEnabled(false);
        return;
    }
    const CString table = m_tables->item(selected, 0)->text().toUtf8();
    m_pSheet->m_strTableName = table;
    CColumns columns(&m_pSheet->m_database);
    if (columns.Open(nullptr, nullptr, table.constData(), nullptr, CRecordset::snapshot)) {
        while (!columns.IsEOF()) {
            // The table argument is a search pattern, in which "_" and "%" match other names too.
            if (columns.m_strTableName == table) {
                AppendListItem(m_columnsList, {QString::fromUtf8(columns.m_strColumnName),
                                               QString::fromUtf8(columns.m_strTypeName)});
                // Filled in step with the visible list, and the index in m_columns is what page 3
                // stores in its pairs. The SQL type is turned into a variant type here because
                // page 3 compares it with the types of the caller's fields.
                m_pSheet->m_columns.push_back({SqlTypeToVariantType(columns.m_nDataType), columns.m_strColumnName});
            }
            columns.MoveNext();
        }
        columns.Close();
    }
    m_status->setText(ResString(kStrTableStatus) + QString::fromUtf8(table));
    m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    m_preview->setEnabled(true);
    DEF_CATCH("CDBImportPage2::UpdatePage")
}

void CDBImportPage2::OnPreview()
{
    DEF_TRY
    CViewTableDlg preview(m_pSheet, this);
    preview.DoModal();
    DEF_CATCH("CDBImportPage2::OnPreview")
}

// ---- page 3: the pairs

CDBImportPage3::CDBImportPage3(CDBImport* sheet) : CWizardPage(sheet, 323)
{
    auto* layout = new QVBoxLayout(this);
    m_targets = MakeListControl(this, IDC_TARGETS, {ResString(kStrFieldHeader), ResString(kStrPairTypeHeader)});
    // The empty header is a place for the table's name, which is not known until OnSetActive.
    m_sourceColumns = MakeListControl(this, IDC_SOURCE_COLUMNS, {QString(), ResString(kStrPairTypeHeader)});
    m_pairsList = MakeListControl(this, IDC_PAIRS, {ResString(kStrFieldHeader), QString()});
    m_add = MakePageButton(this, IDC_ADD_PAIR, kStrAdd);
    m_delete = MakePageButton(this, IDC_DELETE_PAIR, kStrDelete);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_targets);
    lists->addWidget(m_sourceColumns);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    layout->addWidget(m_pairsList);
    for (QTableWidget* list : {m_targets, m_sourceColumns, m_pairsList})
        connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
}

void CDBImportPage3::OnSetActive()
{
    DEF_TRY
    m_pSheet->SetTitle(ResString(m_pSheet->PageText(kStrSheetTitle3, kStrSheetTitle3Alt)));
    // Rebuilding also empties the pairs list, as its column indexes refer to the former table. If
    // the table did not change, the pairs the user made are kept.
    if (m_pSheet->m_bTableChanged) {
        m_pSheet->m_bTableChanged = false;
        for (QTableWidget* list : {m_targets, m_sourceColumns, m_pairsList})
            ClearList(list);
        const QString columnsOf = ResString(kStrColumnsOfHeader).replace(QStringLiteral("%s"), QString::fromUtf8(m_pSheet->m_strTableName));
        m_sourceColumns->setHorizontalHeaderLabels({columnsOf, ResString(kStrPairTypeHeader)});
        m_pairsList->setHorizontalHeaderLabels({ResString(kStrFieldHeader), columnsOf});
        for (int i = 0; i < static_cast<int>(m_pSheet->m_fields.size()); ++i) {
            const FIELDNAMEANDTYPE& f = m_pSheet->m_fields[static_cast<std::size_t>(i)];
            // A field's record has no column yet, so that side is -1 and vtNull; the column
            // records below are the mirror image.
            const PairItemRecord record{i, -1, f.type, vtNull};
            AppendListItem(m_targets, {QString::fromUtf8(f.name), TypeName(f.type)}, &record);
        }
        for (int i = 0; i < static_cast<int>(m_pSheet->m_columns.size()); ++i) {
            const FIELDNAMEANDTYPE& c = m_pSheet->m_columns[static_cast<std::size_t>(i)];
            const PairItemRecord record{-1, i, vtNull, c.type};
            AppendListItem(m_sourceColumns, {QString::fromUtf8(c.name), TypeName(c.type)}, &record);
        }
        for (QTableWidget* list : {m_targets, m_sourceColumns}) {
            const int w = list->viewport()->width();
            // The name gets two thirds of the width and the type one third. The division comes
            // first and cuts off, which the extra pixel partly makes up for: a width of 302 gives
            // 200 and 101.
            list->setColumnWidth(0, w / 3 * 2);
            list->setColumnWidth(1, w / 3 + 1);
        }
        const int w = m_pairsList->viewport()->width();
        m_pairsList->setColumnWidth(0, w / 2);
        m_pairsList->setColumnWidth(1, w / 2);
    }
    DEF_CATCH("CDBImportPage3::OnSetActive")
    UpdateButtons();
}

void CDBImportPage3::UpdateButtons()
{
    // Next needs at least one pair, since the result gets its fields from the pairs.
    m_pSheet->SetWizardButtons(m_pairsList->rowCount() > 0 ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    m_add->setEnabled(FirstSelectedItem(m_targets) >= 0 && FirstSelectedItem(m_sourceColumns) >= 0);
    m_delete->setEnabled(FirstSelectedItem(m_pairsList) >= 0);
}

void CDBImportPage3::OnAdd()
{
    DEF_TRY
    const int t = FirstSelectedItem(m_targets);
    const int c = FirstSelectedItem(m_sourceColumns);
    if (t < 0 || c < 0)
        return;
    const PairItemRecord target = ListItemRecord(m_targets, t);
    const PairItemRecord column = ListItemRecord(m_sourceColumns, c);
    // The variant types must be equal, as no conversion is made between a column and its field. On
    // a mismatch the lists stay as they were.
    if (target.targetType != column.columnType) {
        DbImportErrorBox(kStrTypeMismatch);
        return;
    }
    const PairItemRecord pair{target.target, column.column, target.targetType, column.columnType};
    // The texts are taken from both rows before these are removed below.
    AppendListItem(m_pairsList, {m_targets->item(t, 0)->text(), m_sourceColumns->item(c, 0)->text()}, &pair);
    // A paired field and column leave their lists, so neither can be used in a second pair until
    // OnDelete puts it back.
    m_targets->removeRow(t);
    m_sourceColumns->removeRow(c);
    // The rows that moved up are selected, so that repeated Add pairs the lists row by row.
    SelectListItem(m_targets, t);
    SelectListItem(m_sourceColumns, c);
    DEF_CATCH("CDBImportPage3::OnAdd")
    UpdateButtons();
}

namespace {
// Before the first item whose index in its array is larger, so the list keeps the array's order.
int PlaceFor(const QTableWidget* list, int index, bool byTarget)
{
    // In a list holding the targets 0, 1 and 4, index 2 goes to row 2, ahead of 4, and index 5 to
    // the end, row 3.
    for (int row = 0; row < list->rowCount(); ++row) {
        const PairItemRecord r = ListItemRecord(list, row);
        if ((byTarget ? r.target : r.column) > index)
            return row;
    }
    return list->rowCount();
}
}

// Undoes OnAdd: splits the pair's record into a field record and a column record and puts both
// rows back where their indexes belong, whatever order the pairs were made in.
void CDBImportPage3::OnDelete()
{
    DEF_TRY
    const int p = FirstSelectedItem(m_pairsList);
    if (p < 0)
        return;
    const PairItemRecord pair = ListItemRecord(m_pairsList, p);
    const QString targetName = m_pairsList->item(p, 0)->text();
    const QString columnName = m_pairsList->item(p, 1)->text();
    // The pair's row shows only the two names, so the type text is made again from the type in its
    // record.
    InsertListItem(m_targets, PlaceFor(m_targets, pair.target, true), {targetName, TypeName(pair.targetType)},
                   {pair.target, -1, pair.targetType, vtNull});
    InsertListItem(m_sourceColumns, PlaceFor(m_sourceColumns, pair.column, false),
                   {columnName, TypeName(pair.columnType)}, {-1, pair.column, vtNull, pair.columnType});
    m_pairsList->removeRow(p);
    SelectListItem(m_pairsList, p);
    DEF_CATCH("CDBImportPage3::OnDelete")
    UpdateButtons();
}

// Hands the pairs over to the sheet. Until then they exist only as rows, so changes made here do
// not reach m_pairs before Next is pressed.
bool CDBImportPage3::OnWizardNext()
{
    DEF_TRY
    std::vector<FIELDNUMBERSCOLLATION>& pairs = m_pSheet->m_pairs;
    // Next can be pressed again after coming back, and the old pairs must not stay beside the new
    // ones.
    pairs.clear();
    for (int row = 0; row < m_pairsList->rowCount(); ++row) {
        const PairItemRecord r = ListItemRecord(m_pairsList, row);
        // Inserts before the first pair with a larger target, which sorts the pairs by the
        // caller's field order. The rows (2,0), (0,1), (1,3) become (0,1), (1,3), (2,0), and the
        // result's fields and GetImportedFields follow that order.
        auto at = std::find_if(pairs.begin(), pairs.end(), [&](const FIELDNUMBERSCOLLATION& s) { return s.target > r.target; });
        pairs.insert(at, {r.target, r.column});
    }
    DEF_CATCH("CDBImportPage3::OnWizardNext")
    return true;
}

// ---- the last page

CDBImportPageEnd::CDBImportPageEnd(CDBImport* sheet) : CWizardPage(sheet, 326)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, IDC_TITLE_END, kStrTitleEnd));
    layout->addWidget(MakeText(this, IDC_TEXT_END, ResString(sheet->PageText(kStrTextEnd, kStrTextEndAlt))));
    layout->addStretch();
}

void CDBImportPageEnd::OnSetActive()
{
    m_pSheet->SetTitle(ResString(kStrSheetTitleEnd));
    // The finish flag puts Finish in the place of Next; going back brings Next again, as the page
    // before sets its own flags.
    m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

// The recordset is opened only now, when table, columns and pairs are settled. The sheet closes
// whatever CreateResultRecordset returns, so the caller asks IsResultSetOpen before reading.
bool CDBImportPageEnd::OnWizardFinish()
{
    m_pSheet->CreateResultRecordset();
    return true;
}
