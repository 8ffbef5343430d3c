/*
 * Builds a dialog with two radio buttons on the stack, runs it and hands the choice back through
 * m_nValue, which also decides the button checked at the start. The widgets live for one DoModal
 * call, so a second call on the same object opens on the last accepted choice.
 */
#include "dialogs/WhatSaveDialog.h"

#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

int CWhatSaveDialog::DoModal()
{
    QDialog dialog(m_pParent);
    dialog.setObjectName(QString::number(IDD));
    dialog.setWindowTitle(ResString(IDS_WHAT_SAVE_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    // The group's first button carries the group's id, as the choice's control.
    auto* with = new QRadioButton(ResString(IDS_WHAT_SAVE_WITH_IMAGES), &dialog);
    with->setObjectName(QString::number(IDC_CHOICE));
    auto* without = new QRadioButton(ResString(IDS_WHAT_SAVE_WITHOUT_IMAGES), &dialog);
    without->setObjectName(QString::number(IDC_CHOICE) + QStringLiteral("_1"));
    QButtonGroup group;
    group.addButton(with, WITH_IMAGES);
    group.addButton(without, WITHOUT_IMAGES);
    (m_nValue == WITHOUT_IMAGES ? without : with)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(with);
    layout->addWidget(without);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // m_nValue is written only after OK. Any id but WITHOUT_IMAGES, such as the -1 of a group with
    // nothing checked, counts as WITH_IMAGES.
    m_nValue = group.checkedId() == WITHOUT_IMAGES ? WITHOUT_IMAGES : WITH_IMAGES;
    return IDOK;
}
