/*
 * Keeps a row of text buttons in step with the template files of one folder. m_templates and
 * m_tabs are parallel lists: AppendTab and DeleteTemplate change both together, and an index means
 * the same template in each. Create must come first, since it stores the host through which the
 * folder is found and documents are created, opened or merged. Clicks and menu requests look up
 * their tab's index at the moment they happen, because deleting a tab moves the later ones down.
 */
#include "bars/TemplatesBar.h"

#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/MenuResource.h"
#include "platform/StringIds.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

CTemplatesBar::CTemplatesBar(QWidget* parent) : QToolBar(ResString(IDS_TEMPLATES_BAR), parent)
{
    setObjectName(QStringLiteral("Bar252"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setContentsMargins(10, 0, 10, 0);
}

bool CTemplatesBar::Create(CTemplatesHost* host)
{
    DEF_TRY
    m_host = host;
    if (!LoadTemplates())
        return false;
    // LoadTemplates has put the names into m_templates, but AppendTab adds each name again along
    // with its tab. Taking the list out first keeps the names from being doubled and the two lists
    // equally long.
    const QList<QString> names = std::exchange(m_templates, {});
    for (const QString& name : names)
        AppendTab(name);
    return true;
    DEF_CATCH("CTemplatesBar::Create")
    return false;
}

QString CTemplatesBar::Extension() const { return ResString(IDS_TEMPLATE_EXT); }

QString CTemplatesBar::GetTemplateDir() const
{
    DEF_TRY
    return m_host ? m_host->GetTemplateDir() : QString();
    DEF_CATCH("CTemplatesBar::GetTemplateDir")
    return QString();
}

bool CTemplatesBar::LoadTemplates()
{
    DEF_TRY
    const QString dir = GetTemplateDir();
    if (dir.isEmpty())
        return false;
    // The names come in whatever order the folder yields them, and that becomes the tab order.
    // Matching is case-sensitive, so a file whose extension differs in case gets no tab.
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("*.") + Extension()}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
    for (const QString& name : names)
        m_templates.append(name);
    return true;
    DEF_CATCH("CTemplatesBar::LoadTemplates")
    return false;
}

QString CTemplatesBar::GetTemplatePath(int index) const
{
    if (index < 0 || index >= m_templates.size())
        return QString();
    const QString dir = GetTemplateDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(m_templates.at(index));
}

QString CTemplatesBar::TabText(int index) const
{
    return index >= 0 && index < m_templates.size() ? m_templates.at(index) : QString();
}

QAction* CTemplatesBar::TabAction(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

void CTemplatesBar::AppendTab(const QString& name)
{
    m_templates.append(name);
    QAction* tab = addAction(name);
    tab->setObjectName(name);
    m_tabs.append(tab);
    // The action is captured instead of its index. With tabs A, B and C, deleting A makes C's
    // index 1, and indexOf finds that at click time.
    connect(tab, &QAction::triggered, this, [this, tab] { OnClickTemplatesTab(int(m_tabs.indexOf(tab))); });
    if (QWidget* button = widgetForAction(tab)) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [this, tab, button](const QPoint& at) {
            // CreateTabMenu hands over ownership, so the menu is destroyed once exec returns. exec
            // blocks until the menu closes.
            std::unique_ptr<QMenu> menu(CreateTabMenu(int(m_tabs.indexOf(tab))));
            if (menu)
                menu->exec(button->mapToGlobal(at));
        });
    }
}

bool CTemplatesBar::IsExists(const QString& path) const
{
    // Just the file name counts: a path in another folder with a listed name is reported as
    // existing.
    return m_templates.contains(QFileInfo(path).fileName());
}

void CTemplatesBar::AddTemplate(const QString& path)
{
    DEF_TRY
    if (path.isEmpty() || IsExists(path))
        return;
    // The tabs name files of the templates folder only: a template saved elsewhere would get
    // a tab pointing at a different (or no) file of the same name there.
    const QString dir = QDir(GetTemplateDir()).canonicalPath();
    const QFileInfo saved(path);
    // Canonical paths have symbolic links and ".." resolved, so two spellings of the same folder
    // compare equal.
    if (dir.isEmpty() || QDir(saved.absolutePath()).canonicalPath() != dir)
        return;
    AppendTab(saved.fileName());
    DEF_CATCH("CTemplatesBar::AddTemplate")
}

void CTemplatesBar::CreateDocument(int index)
{
    DEF_TRY
    const QString path = GetTemplatePath(index);
    if (!path.isEmpty() && m_host)
        m_host->CreateDocFromTemplate(path);
    DEF_CATCH("CTemplatesBar::CreateDocument")
}

void CTemplatesBar::OpenTemplate(int index)
{
    DEF_TRY
    const QString path = GetTemplatePath(index);
    if (!path.isEmpty() && m_host)
        m_host->OpenDocumentFile(path);
    DEF_CATCH("CTemplatesBar::OpenTemplate")
}

bool CTemplatesBar::DeleteTemplate(int index)
{
    DEF_TRY
    const QString path = GetTemplatePath(index);
    if (path.isEmpty())
        return false;
    // The tab goes only with its file: a tab removed over a file that stays would come back
    // at the next start.
    if (!QFile::remove(path) && QFileInfo::exists(path)) {
        ErrorBox(ResString(IDS_TEMPLATE_DELETE_FAILED).replace(QLatin1String("%1"), path));
        return false;
    }
    // Name and action leave together, which keeps the lists parallel. The path was built from the
    // index before this point, as the index now means the next template.
    m_templates.removeAt(index);
    QAction* tab = m_tabs.takeAt(index);
    removeAction(tab);
    delete tab;
    // The remembered index is dropped once it points past the end: with 3 tabs, deleting index 2
    // leaves 2 tabs and resets it to -1.
    if (m_rightClicked >= m_templates.size())
        m_rightClicked = -1;
    return true;
    DEF_CATCH("CTemplatesBar::DeleteTemplate")
    return false;
}

void CTemplatesBar::OnClickTemplatesTab(int index)
{
    DEF_TRY
    if (!m_host || index < 0 || index >= m_templates.size())
        return;
    // Without an active document there is nothing to merge into, so the question is skipped, a new
    // document is made, and the last answer stays as it was.
    int choice = 0;
    if (m_host->HasActiveDocument()) {
        // The host works on a copy, so a cancelled question does not alter the answer preselected
        // next time.
        int answer = m_lastAnswer;
        if (!m_host->AskTemplateUse(answer))
            return;
        m_lastAnswer = answer;
        choice = answer;
    }
    if (choice == 0) {
        CreateDocument(index);
        return;
    }
    const QString path = GetTemplatePath(index);
    if (!path.isEmpty())
        m_host->MergeIntoActiveDocument(path);
    DEF_CATCH("CTemplatesBar::OnClickTemplatesTab")
}

QMenu* CTemplatesBar::CreateTabMenu(int index)
{
    // The menu's commands act on this index, so it is set before the menu exists.
    m_rightClicked = index;
    if (index < 0 || index >= m_templates.size())
        return nullptr;
    const QList<MenuItem> menus = LoadMenuResource(IDR_MENU);
    if (menus.isEmpty() || !menus.first().IsPopup())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(IDR_MENU));
    for (const MenuItem& entry : menus.first().children) {
        // Entries that are not plain commands, such as separators and submenus, are left out.
        if (entry.kind != MenuItem::Command)
            continue;
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::number(entry.id));
        const unsigned id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (id == ID_TEMPLATEMENU_OPEN)
                OnTemplatemenuOpen();
            else if (id == ID_TEMPLATEBAR_DELETE)
                OnTemplatebarDelete();
        });
    }
    return menu;
}

QString CTemplatesBar::GetNewTemplateFileName() const
{
    const QString dir = GetTemplateDir();
    // The list of tabs decides which names are taken. The number is padded to three digits, so 7
    // gives "templ007"; when all of 000 to 999 are listed the result is empty.
    for (int n = 0; n < 1000; ++n) {
        const QString name = QStringLiteral("templ%1.%2").arg(n, 3, 10, QLatin1Char('0')).arg(Extension());
        if (!m_templates.contains(name))
            return dir.isEmpty() ? QString() : QDir(dir).filePath(name);
    }
    return QString();
}
