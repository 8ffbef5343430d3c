// The wizard's dialogs answered by the test: the file and data source choices from fields,
// a modal run by a function that drives the dialog while it is "open".
#pragma once

#include "dbimport/wizard/DbImportUi.h"

#include <QDialog>

#include <functional>

class ScriptedDbDialogs final : public DbImportDialogs {
public:
    ScriptedDbDialogs() { SetDbDialogs(this); }
    ~ScriptedDbDialogs() override { SetDbDialogs(nullptr); }

    bool ChooseFile(const CString& filter, CString& path, int& filterIndex) override
    {
        filters.push_back(filter);
        if (!fileChosen)
            return false;
        path = filePath;
        filterIndex = fileFilterIndex;
        return true;
    }
    bool ChooseDataSource(const std::vector<DataSourceEntry>& sources, CString& name, CString& password) override
    {
        offered = sources;
        if (dataSource.isEmpty())
            return false;
        name = dataSource;
        password = dataSourcePassword;
        return true;
    }
    int RunModal(QDialog& dialog) override
    {
        if (!run)
            return QDialog::Rejected;
        run(dialog);
        return dialog.result();
    }

    bool fileChosen = false;
    CString filePath;
    int fileFilterIndex = 0;
    std::vector<CString> filters;
    CString dataSource;
    CString dataSourcePassword;
    std::vector<DataSourceEntry> offered;
    std::function<void(QDialog&)> run;
};
