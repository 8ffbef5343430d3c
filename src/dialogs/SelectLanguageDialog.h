// The proofing-tools speller's language choice: the installed languages by name.
#pragma once

#include "spelling/SpellChecker.h"

#include <QDialog>

class QListWidget;

class CSelectLanguageDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 276, IDC_LANGUAGE_LIST = 1132 };

    explicit CSelectLanguageDialog(QWidget* parent = nullptr);

    LCID m_initialLanguage = -1; // set by the caller; -1 for none
    LCID m_chosenLanguage = -1;  // the result

    // IDOK or IDCANCEL; the chosen language stays the initial one on cancel.
    int DoModal();
    bool OnInitDialog();
    LCID GetCurLID() const;
    void SetCurLID(LCID lcid);
    void OnOK();
    // Escape and the close box give the framework's cancel result.
    void reject() override;

private:
    QListWidget* m_list;
};
