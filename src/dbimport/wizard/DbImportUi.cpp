/*
 * Supplies the wizard's dialogs through one replaceable interface: callers ask DbDialogs for the
 * installed implementation and get the Qt widget one when none is installed. File choice runs
 * through CMyFileDlg, which turns a "|"-separated filter string into Qt name filters and tracks
 * the index of the selected one. Strings from the user go back to the caller as UTF-8, and a
 * cancelled choice leaves the caller's outputs unchanged.
 */
#include "dbimport/wizard/DbImportUi.h"

#include "dbimport/wizard/ControlIds.h"
#include "platform/LanguageResources.h"
#include "platform/ProcessState.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
class WidgetDialogs final : public DbImportDialogs {
public:
    bool ChooseFile(const CString& filter, CString& path, int& filterIndex) override
    {
        CMyFileDlg dialog(filter);
        // Records the filter selected at the start; filterSelected fires only on a change, so
        // without this an untouched filter would not be recorded.
        dialog.OnInitDialog();
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().constFirst().toUtf8();
        filterIndex = dialog.m_nFileType;
        return true;
    }

    bool ChooseDataSource(const std::vector<DataSourceEntry>& sources, CString& name, CString& password) override
    {
        QDialog dialog;
        dialog.setWindowTitle(ResString(kStrChooseDataSource));
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new QListWidget(&dialog);
        for (const DataSourceEntry& s : sources)
            list->addItem(QString::fromUtf8(s.name));
        auto* label = new QLabel(ResString(kStrPasswordLabel), &dialog);
        auto* secret = new QLineEdit(&dialog);
        secret->setEchoMode(QLineEdit::Password);
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(ResString(kStrOk), QDialogButtonBox::AcceptRole);
        buttons->addButton(ResString(kStrCancel), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(list);
        layout->addWidget(label);
        layout->addWidget(secret);
        layout->addWidget(buttons);
        // Accepting with no source selected counts as a cancel.
        if (dialog.exec() != QDialog::Accepted || !list->currentItem())
            return false;
        name = list->currentItem()->text().toUtf8();
        password = secret->text().toUtf8();
        return true;
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};

WidgetDialogs widgets;
ProcessGlobal<DbImportDialogs*> installed{nullptr};
}

DbImportDialogs& DbDialogs() { return installed.get() ? *installed.get() : widgets; }

// Only the pointer is kept, so the object must live while installed; null brings the widget
// dialogs back.
void SetDbDialogs(DbImportDialogs* dialogs) { installed = dialogs; }

QStringList QtNameFilters(const CString& filter)
{
    QStringList filters;
    const QList<QByteArray> parts = filter.split('|');
    // Parts come in pairs of description and patterns, and an empty description ends the list.
    // "Access (*.mdb)|*.mdb;*.accdb|All|*.*||" gives "Access (*.mdb *.accdb)" and "All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = QString::fromUtf8(parts[i + 1]);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = QString::fromUtf8(parts[i]);
        // Qt takes the patterns from the parentheses, so a pattern list already in the description
        // is dropped before the real one is added.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

CMyFileDlg::CMyFileDlg(const CString& filter, QWidget* parent) : QFileDialog(parent)
{
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setOption(QFileDialog::DontUseNativeDialog);
    setNameFilters(QtNameFilters(filter));
    connect(this, &QFileDialog::filterSelected, this, [this] { OnTypeChange(); });
}

void CMyFileDlg::OnInitDialog() { OnTypeChange(); }

void CMyFileDlg::OnTypeChange()
{
    m_strFileType = selectedNameFilter();
    // The index counts from 0 in the order of the filter string; a filter that is not found gives
    // -1, which is raised to 0.
    m_nFileType = std::max<int>(0, static_cast<int>(nameFilters().indexOf(m_strFileType)));
}
