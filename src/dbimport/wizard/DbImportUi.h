// The dialogs the import wizard opens, behind one seam so that tests answer them from a
// script and no test waits on a window: the database file dialog, the data source chooser
// and the modal run of the sheet and the table preview.
#pragma once

#include "dbimport/wizard/Database.h"

#include <QFileDialog>

#include <vector>

class QDialog;

class DbImportDialogs {
public:
    virtual ~DbImportDialogs() = default;
    // The open-file dialog over a filter "description|patterns|...|"; false when cancelled.
    // The index is the 0-based filter entry the file was chosen under.
    virtual bool ChooseFile(const CString& filter, CString& path, int& filterIndex) = 0;
    // The user's and the system's data sources; false when cancelled. The password is for the
    // connect call only.
    virtual bool ChooseDataSource(const std::vector<DataSourceEntry>& sources, CString& name,
                                  CString& password) = 0;
    virtual int RunModal(QDialog& dialog) = 0;
};

// The installed dialogs; without any, the real widgets.
DbImportDialogs& DbDialogs();
// Installs dialogs (not owned); nullptr goes back to the real widgets.
void SetDbDialogs(DbImportDialogs* dialogs);

// The open-file dialog that remembers which file type the user chose.
class CMyFileDlg : public QFileDialog {
public:
    // The filter in the "description|patterns|" form.
    CMyFileDlg(const CString& filter, QWidget* parent = nullptr);
    void OnInitDialog();
    void OnTypeChange();

    QString m_strFileType;
    int m_nFileType = 0;
};

// Qt's name filters for a "description|patterns|...|" filter: the patterns, separated by
// ";", become Qt's space-separated list.
QStringList QtNameFilters(const CString& filter);
