/*
 * Puts a radio-button question to the user in a dialog built anew for a run.
 * CRadioChoiceDlg::DoModal does the work for both derived classes, whose constructors just supply
 * the name, ids and texts. The answer stays in m_nChoice as a button index, so a second run on the
 * same object opens on the last accepted choice, and GetResult turns it into the caller's value.
 */
#include "dialogs/NewDocDlg.h"

#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

int CRadioChoiceDlg::DoModal(QWidget* parent)
{
    DEF_TRY
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(m_templateId));
    dialog.setWindowTitle(ResString(m_title));
    auto* layout = new QVBoxLayout(&dialog);
    QButtonGroup group;
    for (int i = 0; i < m_texts.size(); ++i) {
        auto* button = new QRadioButton(ResString(m_texts[i]), &dialog);
        button->setObjectName(QString::number(m_groupId) + (i == 0 ? QString() : QStringLiteral("_%1").arg(i)));
        group.addButton(button, i);
        layout->addWidget(button);
    }
    // An index without a button, say 5 among three, finds null here and leaves the group
    // unchecked; an OK with nothing checked stores -1, the answer of checkedId in that case.
    if (QAbstractButton* chosen = group.button(m_nChoice))
        chosen->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const int result = Ui().DoModal({m_name, &dialog, [&dialog] { return dialog.exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL); }});
    if (result == IDOK)
        m_nChoice = group.checkedId();
    return result;
    DEF_CATCH("CRadioChoiceDlg::DoModal")
    return IDCANCEL;
}

CNewDocDlg::CNewDocDlg()
    : CRadioChoiceDlg("NewDoc", IDD, IDC_CHOICE, IDS_NEW_DOC_TITLE, {IDS_NEW_DOC_EMPTY, IDS_NEW_DOC_IMAGE, IDS_NEW_DOC_TEMPLATE})
{
}

int CNewDocDlg::GetResult() const
{
    // Button order and mode numbers differ: index 1, the image button, gives 2 and index 2, the
    // template button, gives 1. Anything else counts as an empty document.
    switch (m_nChoice) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

CNewDocTemplateDlg::CNewDocTemplateDlg()
    : CRadioChoiceDlg("NewDocTemplate", IDD, IDC_CHOICE, IDS_NEW_DOC_TEMPLATE_TITLE,
                      {IDS_NEW_DOC_TEMPLATE_NEW, IDS_NEW_DOC_TEMPLATE_APPLY})
{
}
