/*
 * Builds a toolbar from a text resource and a strip of pictures. ReadToolbar turns the lines into
 * rows, and Create walks these in order, adding a separator, a box from the virtual CreateBox, or
 * the action the caller supplies for the id. Create must therefore run once the derived object is
 * constructed, not from this base constructor, or the derived CreateBox would not be reached.
 * ResetButtons and ButtonAction work on the actions that Create collected.
 */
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
    IDR_MAINBAR = 128, IDR_DRAWINGTOOLSBAR = 224, IDR_GROUPBAR = 243,
    IDR_MULTIPAGEBAR = 307, IDR_DATABASEBAR = 311,
};

// One parsed line: a separator, a box that carries only its id, or, with neither flag set, a
// button.
struct ResourceButton {
    bool separator = false;
    bool box = false;
    unsigned id = 0;
    QString tip;
    QIcon icon;
};

// "toolbars/<id>.txt": "<id> TAB <tip> TAB <label>" or SEPARATOR per line ("BOX TAB <id>"
// marks where the box of that control id stands); "toolbars/<id>.png" holds the images side
// by side.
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
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ResourceButton button;
        if (line.startsWith(QLatin1String("BOX"))) {
            button.box = true;
            button.id = line.mid(3).trimmed().toUInt();
        } else if (line == QLatin1String("SEPARATOR")) {
            button.separator = true;
        } else {
            // value() answers an empty string for a missing field, so a line with only an id still
            // makes a button.
            const QStringList fields = line.split(QLatin1Char('\t'));
            button.id = fields.value(0).toUInt();
            button.tip = fields.value(1);
            // Pictures are squares as high as the strip: at 16 pixels, the third button takes x 32
            // to 47 and needs a strip at least 48 wide.
            const int side = strip.height();
            if (side > 0 && (image + 1) * side <= strip.width())
                button.icon = QIcon(QPixmap::fromImage(strip.copy(image * side, 0, side, side)));
            // Counts buttons even when no picture was found; separators and boxes use up no
            // picture.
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
    // Tops the list up to one group per choice set, so the index into m_choices below is always
    // valid.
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
        if (button.box) {
            if (QWidget* box = CreateBox(button.id))
                addWidget(box);
            continue;
        }
        QAction* action = actionFor(button.id, button.tip);
        // Stops at once; what was added before this button stays in the bar.
        if (!action)
            return false;
        if (action->icon().isNull())
            action->setIcon(button.icon);
        // Qt derives a missing tip from the action's text, so a tip equal to the text counts as
        // unset.
        if (action->toolTip().isEmpty() || action->toolTip() == action->text())
            action->setToolTip(button.tip);
        if (checkGroup.contains(button.id)) {
            action->setCheckable(true);
            m_tools.addAction(action);
        } else if (checkBoxes.contains(button.id)) {
            action->setCheckable(true);
        }
        // A QAction belongs to one group at a time, so an id that is also in `checkGroup` ends up
        // in the choice group.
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

QWidget* CCommandBar::CreateBox(unsigned) { return nullptr; }

// Matches on the action's data, which Create does not set: the supplier of the actions must store
// the command id there.
QAction* CCommandBar::ButtonAction(unsigned id) const
{
    for (QAction* action : m_buttons)
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

