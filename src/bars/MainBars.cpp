/*
 * Builds the command bars that carry a zoom box, a snap toggle or a record number, and the tab
 * strip of open documents. Boxes are made in the CreateBox overrides, and the accessors tolerate a
 * box that has not been made yet. In the documents bar each tab's data holds the document pointer,
 * which is compared and handed back but not dereferenced. Updates coming from the program block
 * the widget's signals, so that DocumentChosen reports what the user picked and not what the frame
 * has just set.
 */
#include "bars/MainBars.h"

#include "platform/CommandIds.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {
enum : unsigned { IDR_MAINBAR = 128, IDR_GROUPBAR = 243, IDR_MULTIPAGEBAR = 307, IDR_DATABASEBAR = 311 };

QString PercentText(int percent) { return QStringLiteral("%1%").arg(percent); }
}

// ---------------------------------------------------------------------------------------
// Main bar

CMainBar::CMainBar(QWidget* parent) : CCommandBar(IDR_MAINBAR, ResString(IDS_MAIN_BAR), parent) {}

bool CMainBar::Create(const ActionForCommand& actionFor)
{
    if (!CCommandBar::Create(actionFor, {32866, 32881, 32968, 32872, 32875, 33050, 33051}))
        return false;
    // CreateBox is what sets m_scaleBox, so a null here means the zoom box was not made and the
    // bar counts as not created.
    return m_scaleBox != nullptr;
}

QWidget* CMainBar::CreateBox(unsigned id)
{
    // A second request for the same id gets null too, so the bar never holds two zoom boxes.
    if (id != IDC_ZOOM_BOX || m_scaleBox)
        return nullptr;
    m_scaleBox = new QComboBox(this);
    m_scaleBox->setObjectName(QString::number(IDC_ZOOM_BOX));
    m_scaleBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_scaleBox->setMaxVisibleItems(15);
    m_scaleBox->setFocusPolicy(Qt::NoFocus);
    int percents[kInitialScaleRows];
    int row = 0;
    // The two loops must fill exactly kInitialScaleRows entries: 8 rows from 800 down to 100, then
    // 7 rows for 1/2 to 1/8. Row 7, the initial selection, is therefore 100%.
    for (int scale = 8; scale >= 1; --scale)
        percents[row++] = scale * 100;
    for (int scale = 2; scale <= 8; ++scale)
        percents[row++] = int(std::floor(100.0 / scale + 0.5));
    SetScaleList(percents, kInitialScaleRows, kInitialScaleSelection);
    connect(m_scaleBox, &QComboBox::activated, this, &CMainBar::ScaleChosen);
    return m_scaleBox;
}

void CMainBar::SetScaleList(const int* percents, int count, int selection)
{
    if (!percents || !m_scaleBox)
        return;
    // Clearing and refilling changes the current row several times; listeners must not hear of
    // these passing states.
    const QSignalBlocker quiet(m_scaleBox);
    m_scaleBox->clear();
    for (int i = 0; i < count; ++i)
        m_scaleBox->addItem(PercentText(percents[i]));
    // The selection is checked against the new list, and one outside it leaves no row selected.
    m_scaleBox->setCurrentIndex(selection >= 0 && selection < count ? selection : -1);
}

void CMainBar::SetScaleSelIndex(int index)
{
    if (!m_scaleBox)
        return;
    const QSignalBlocker quiet(m_scaleBox);
    m_scaleBox->setCurrentIndex(index >= 0 && index < m_scaleBox->count() ? index : -1);
}

int CMainBar::GetScaleSelIndex() const
{
    const int row = m_scaleBox ? m_scaleBox->currentIndex() : -1;
    return row < 0 ? 1 : row;
}

// ---------------------------------------------------------------------------------------
// Group, multipage and database bars

CGroupBar::CGroupBar(QWidget* parent) : CCommandBar(IDR_GROUPBAR, ResString(IDS_GROUP_BAR), parent) {}

bool CGroupBar::Create(const ActionForCommand& actionFor)
{
    return CCommandBar::Create(actionFor, {}, {ID_SNAP_TO_GRID});
}

bool CGroupBar::GetSnapToGrid() const
{
    const QAction* snap = ButtonAction(ID_SNAP_TO_GRID);
    // A missing action reads as snap off.
    return snap && snap->isChecked();
}

void CGroupBar::SetSnapToGrid(bool on)
{
    if (QAction* snap = ButtonAction(ID_SNAP_TO_GRID))
        snap->setChecked(on);
}

CMultipageToolBar::CMultipageToolBar(QWidget* parent)
    : CCommandBar(IDR_MULTIPAGEBAR, ResString(IDS_MULTIPAGE_BAR), parent)
{
}

CDatabaseBar::CDatabaseBar(QWidget* parent) : CCommandBar(IDR_DATABASEBAR, ResString(IDS_DATABASE_BAR), parent) {}

bool CDatabaseBar::Create(const ActionForCommand& actionFor)
{
    return CCommandBar::Create(actionFor) && m_recNum != nullptr;
}

QWidget* CDatabaseBar::CreateBox(unsigned id)
{
    if (id != IDC_RECORD_NUMBER || m_recNum)
        return nullptr;
    m_recNum = new QLineEdit(this);
    m_recNum->setObjectName(QString::number(IDC_RECORD_NUMBER));
    // Seven digits fit the visible width, with 8 pixels to spare for the frame. The length limit
    // of 10 lets the largest 32-bit number, 2147483647, be held in full.
    m_recNum->setFixedWidth(m_recNum->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    m_recNum->setMaxLength(10);
    // The number is shown, never typed: the records are stepped with the record commands.
    m_recNum->setReadOnly(true);
    m_recNum->setFocusPolicy(Qt::NoFocus);
    return m_recNum;
}

void CDatabaseBar::SetRecNum(int number)
{
    if (m_recNum)
        m_recNum->setText(QString::number(number));
}

// The text is the only store of the number, so a box emptied by EnableRecNumEdit(false) reads as
// 0.
int CDatabaseBar::GetRecNum() const { return m_recNum ? m_recNum->text().toInt() : 0; }

void CDatabaseBar::EnableRecNumEdit(bool enable)
{
    if (!m_recNum)
        return;
    m_recNum->setEnabled(enable);
    if (!enable)
        m_recNum->clear();
}

// ---------------------------------------------------------------------------------------
// Documents bar

CDocumentsBar::CDocumentsBar(QWidget* parent)
    : QToolBar(ResString(IDS_DOCUMENTS_BAR), parent), m_tabs(new QTabBar(this))
{
    setObjectName(QStringLiteral("Bar253"));
    m_tabs->setObjectName(QStringLiteral("DocumentTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    addWidget(m_tabs);
    // A click on the tab that is already selected still brings its window forward.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            emit DocumentChosen(m_tabs->tabData(index).value<const void*>());
    });
    // This also catches selection changes made without a click, such as with the arrow keys or the
    // wheel. The document methods below block the tab bar's signals, so their changes do not
    // arrive here.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) { ActivateSelDocument(); });
}

int CDocumentsBar::IndexOf(const void* doc) const
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabData(i).value<const void*>() == doc)
            return i;
    return -1;
}

void CDocumentsBar::DocumentAdded(const void* doc, const QString& title, int position)
{
    // A document has at most one tab, which is why IndexOf can stop at its first match; null is
    // refused as a key.
    if (!doc || IndexOf(doc) >= 0)
        return;
    // The first tab put into an empty bar becomes current at once, before its data is set. Without
    // the block, DocumentChosen would go out with a null document.
    const QSignalBlocker quiet(m_tabs);
    // The clamp makes a position of -1 insert in front and a position of 9 among 3 tabs append at
    // the end.
    const int index = m_tabs->insertTab(std::clamp(position, 0, m_tabs->count()), title);
    m_tabs->setTabData(index, QVariant::fromValue(doc));
}

void CDocumentsBar::DocumentRemoved(const void* doc)
{
    const int index = IndexOf(doc);
    if (index < 0)
        return;
    // Removing the selected tab selects another one; that is no choice of the user's.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->removeTab(index);
}

void CDocumentsBar::DocumentActivated(const void* doc)
{
    const int index = IndexOf(doc);
    if (index >= 0 && m_tabs->currentIndex() != index) {
        // The window is already active here; an unblocked change would ask for it again through
        // ActivateSelDocument.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
}

void CDocumentsBar::DocumentTitleChanged(const void* doc, const QString& title)
{
    const int index = IndexOf(doc);
    if (index >= 0)
        m_tabs->setTabText(index, title);
}

void CDocumentsBar::ActivateSelDocument()
{
    const int index = m_tabs->currentIndex();
    if (index >= 0)
        emit DocumentChosen(TabDocument(index));
}

int CDocumentsBar::TabCount() const { return m_tabs->count(); }

QString CDocumentsBar::TabText(int index) const { return m_tabs->tabText(index); }

// An index without a tab has an invalid QVariant as its data, which converts to null.
const void* CDocumentsBar::TabDocument(int index) const { return m_tabs->tabData(index).value<const void*>(); }

int CDocumentsBar::CurrentTab() const { return m_tabs->currentIndex(); }
