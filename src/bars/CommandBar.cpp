#include "bars/CommandBar.h"

#include "platform/CommandIds.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTabBar>

namespace {
enum : unsigned {
    IDR_MAINBAR = 128, IDR_TEXTSTYLEBAR = 193, IDR_DRAWINGTOOLSBAR = 224, IDR_GROUPBAR = 243,
    IDR_MULTIPAGEBAR = 307, IDR_DATABASEBAR = 311,
};

struct ResourceButton {
    bool separator = false;
    unsigned id = 0;
    QString tip;
    QIcon icon;
};

// "toolbars/<id>.txt": "<id> TAB <tip> TAB <label>" or SEPARATOR per line (BOX lines mark
// where a box will stand); "toolbars/<id>.png" holds the images side by side.
QList<ResourceButton> ReadToolbar(unsigned id)
{
    QList<ResourceButton> buttons;
    QFile file(LanguageResourcePath(QStringLiteral("toolbars/%1.txt").arg(id)));
    if (!file.open(QIODevice::ReadOnly))
        return buttons;
    const QImage strip(LanguageResourcePath(QStringLiteral("toolbars/%1.png").arg(id)));
    int image = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("BOX")))
            continue;
        ResourceButton button;
        if (line == QLatin1String("SEPARATOR")) {
            button.separator = true;
        } else {
            const QStringList fields = line.split(QLatin1Char('\t'));
            button.id = fields.value(0).toUInt();
            button.tip = fields.value(1);
            const int side = strip.height();
            if (side > 0 && (image + 1) * side <= strip.width())
                button.icon = QIcon(QPixmap::fromImage(strip.copy(image * side, 0, side, side)));
            ++image;
        }
        buttons.append(button);
    }
    return buttons;
}
}

CCommandBar::CCommandBar(unsigned resourceId, const QString& title, QWidget* parent)
    : QToolBar(title, parent), m_resourceId(resourceId), m_tools(this)
{
    setObjectName(QStringLiteral("Bar%1").arg(resourceId));
    setIconSize(QSize(16, 16));
    m_tools.setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

bool CCommandBar::Create(const ActionForCommand& actionFor, const QList<unsigned>& checkGroup,
                         const QList<unsigned>& checkBoxes, const QList<QList<unsigned>>& choiceGroups)
{
    for (qsizetype i = m_choices.size(); i < choiceGroups.size(); ++i)
        m_choices.append(new QActionGroup(this));
    const QList<ResourceButton> buttons = ReadToolbar(m_resourceId);
    if (!actionFor)
        return false;
    for (const ResourceButton& button : buttons) {
        if (button.separator) {
            addSeparator();
            continue;
        }
        QAction* action = actionFor(button.id, button.tip);
        if (!action)
            return false;
        if (action->icon().isNull())
            action->setIcon(button.icon);
        if (action->toolTip().isEmpty() || action->toolTip() == action->text())
            action->setToolTip(button.tip);
        if (checkGroup.contains(button.id)) {
            action->setCheckable(true);
            m_tools.addAction(action);
        } else if (checkBoxes.contains(button.id)) {
            action->setCheckable(true);
        }
        for (qsizetype i = 0; i < choiceGroups.size(); ++i) {
            if (choiceGroups[i].contains(button.id)) {
                action->setCheckable(true);
                m_choices[i]->addAction(action);
            }
        }
        addAction(action);
        m_buttons.append(action);
    }
    return true;
}

void CCommandBar::ResetButtons()
{
    // An exclusive group lets go of its checked action only when it is unchecked itself.
    for (QAction* action : m_tools.actions())
        action->setChecked(false);
}

QAction* CCommandBar::ButtonAction(unsigned id) const
{
    for (QAction* action : m_buttons)
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

CMainBar::CMainBar(QWidget* parent) : CCommandBar(IDR_MAINBAR, ResString(IDS_MAIN_BAR), parent) {}

bool CMainBar::Create(const ActionForCommand& actionFor)
{
    return CCommandBar::Create(actionFor, {32866, 32881, 32968, 32872, 32875, 33050, 33051});
}

CTextStyleBar::CTextStyleBar(QWidget* parent) : CCommandBar(IDR_TEXTSTYLEBAR, ResString(IDS_TEXT_STYLE_BAR), parent) {}

bool CTextStyleBar::Create(const ActionForCommand& actionFor)
{
    // The text tool is a group of one: the program's other tools live on other bars.
    return CCommandBar::Create(actionFor, {32917}, {32858, 32859, 32860, 32862},
                               {{32958, 32959, 32960}, {32963, 32961, 32962}});
}

CDrawingToolsBar::CDrawingToolsBar(QWidget* parent)
    : CCommandBar(IDR_DRAWINGTOOLSBAR, ResString(IDS_DRAWING_TOOLS_BAR), parent)
{
}

bool CDrawingToolsBar::Create(const ActionForCommand& actionFor)
{
    return CCommandBar::Create(actionFor, {32901, 32919, 32902, 32903, 32904, 32906, 32970, 32971, 32915, 32916});
}

CGroupBar::CGroupBar(QWidget* parent) : CCommandBar(IDR_GROUPBAR, ResString(IDS_GROUP_BAR), parent) {}

bool CGroupBar::Create(const ActionForCommand& actionFor)
{
    return CCommandBar::Create(actionFor, {}, {ID_SNAP_TO_GRID});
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

CDocumentsBar::CDocumentsBar(QWidget* parent)
    : QToolBar(ResString(IDS_DOCUMENTS_BAR), parent), m_tabs(new QTabBar(this))
{
    setObjectName(QStringLiteral("Bar253"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    addWidget(m_tabs);
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            emit DocumentChosen(m_tabs->tabData(index).value<const void*>());
    });
}

int CDocumentsBar::IndexOf(const void* doc) const
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabData(i).value<const void*>() == doc)
            return i;
    return -1;
}

void CDocumentsBar::DocumentAdded(const void* doc, const QString& title)
{
    if (IndexOf(doc) >= 0)
        return;
    const int index = m_tabs->addTab(title);
    m_tabs->setTabData(index, QVariant::fromValue(doc));
}

void CDocumentsBar::DocumentRemoved(const void* doc)
{
    const int index = IndexOf(doc);
    if (index >= 0)
        m_tabs->removeTab(index);
}

void CDocumentsBar::DocumentActivated(const void* doc)
{
    const int index = IndexOf(doc);
    if (index >= 0 && m_tabs->currentIndex() != index) {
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

int CDocumentsBar::TabCount() const { return m_tabs->count(); }

QString CDocumentsBar::TabText(int index) const { return m_tabs->tabText(index); }
