/*
 * Builds and runs a small modal box with a text, a button that opens a web page, and a check box.
 * The public flag m_showAtStart carries the check box's state: DoModal copies it into the box
 * before the run and done copies it back on closing, so a caller sets the flag first and reads it
 * afterwards.
 */
#include "app/StartBox.h"

#include "app/CommandIds.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#ifndef VESKTAL_MAKER_URL
#define VESKTAL_MAKER_URL "https://www.example.org/"
#endif

QString MakerWebPage() { return QStringLiteral(VESKTAL_MAKER_URL); }

CStartBox::CStartBox(QWidget* parent) : QDialog(parent), m_check(new QCheckBox(ResString(IDS_START_BOX_CHECK), this))
{
    setObjectName(QStringLiteral("164"));
    setWindowTitle(ResString(IDS_START_BOX_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(ResString(IDS_START_BOX_TEXT), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* visit = new QPushButton(ResString(IDS_START_BOX_VISIT), this);
    visit->setObjectName(QStringLiteral("1029"));
    connect(visit, &QPushButton::clicked, this, &CStartBox::OnButtonVisitPage);
    layout->addWidget(visit);
    m_check->setObjectName(QStringLiteral("1031"));
    layout->addWidget(m_check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int CStartBox::DoModal()
{
    m_check->setChecked(m_showAtStart);
    // Ok ends in Accepted and so gives IDOK; Esc and the title bar's cross end in Rejected and
    // give IDCANCEL.
    return Ui().DoModal({QStringLiteral("StartBox"), this, [this] { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }});
}

void CStartBox::done(int result)
{
    // The check box counts however the box is closed, Esc and the title bar's cross too.
    m_showAtStart = m_check->isChecked();
    // The box is read before this call, which hides the dialog and ends exec.
    QDialog::done(result);
}

void CStartBox::OnButtonVisitPage() { QDesktopServices::openUrl(QUrl(MakerWebPage())); }
