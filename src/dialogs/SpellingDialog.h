// The proofing-tools speller's correction dialog: the word in its context, the suggestions and
// the text to put in its place.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

class CSpellingDialog : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 270,
        IDC_SPELLING_CHANGE_TO = 1128,
        IDC_SPELLING_SUGGESTIONS = 1129,
        IDC_SPELLING_CHANGE = 1131,
        IDC_SPELLING_CONTEXT = 1133,
        IDC_SPELLING_IGNORE = 5,
    };
    // The word's colour in the context: red, as a COLORREF.
    static constexpr COLORREF WORD_COLOR = 0x0000FF;

    explicit CSpellingDialog(QWidget* parent = nullptr);

    // Set by the caller before DoModal.
    QStringList m_suggestions;
    CString m_context;
    int m_nWordStart = 0; // byte offsets into m_context
    int m_nWordEnd = 0;
    // After IDC_SPELLING_CHANGE: the word to put in place.
    QString m_strChangeTo;

    // IDC_SPELLING_CHANGE, IDC_SPELLING_IGNORE or IDCANCEL.
    int DoModal();
    bool OnInitDialog();
    void OnSelchangeSpellingSuggestions();
    void OnChangeSpellingChangeTo();
    void OnChange();
    void OnIgnore();

    // Escape and the close box give the framework's cancel result.
    void reject() override;

    QTextEdit* ContextBox() const { return m_context_box; }

private:
    QTextEdit* m_context_box;
    QPushButton* m_change;
    QListWidget* m_list;
    QLineEdit* m_edit;
};
