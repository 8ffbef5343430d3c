// The spelling component's own windows: the correction dialog and the language choice. Both
// are shown through the program's UI service, so tests answer them from a script.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace speller {

class CorrectionDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's results beside Rejected (cancel).
    enum Choice { Change = 10, Ignore = 11, AddWord = 12 };

    CorrectionDialog(const QString& word, const QStringList& suggestions, QWidget* parent = nullptr);
    // The word to put in place after Change: the edit's text, which follows the list.
    QString ChangeTo() const;
    // Shows the dialog through the UI service and answers one of the choices or Rejected.
    int Run();

private:
    QListWidget* m_list;
    QLineEdit* m_changeTo;
    QPushButton* m_change;
};

class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    // names: installed dictionaries; current is selected when installed, else the first row.
    LanguageDialog(const QStringList& names, const QString& current, QWidget* parent = nullptr);
    // The chosen name; empty when nothing is selected.
    QString Chosen() const;
    int Run();

private:
    QListWidget* m_list;
};

// "en_US" as a reader sees it: "English (United States) - en_US".
QString DisplayName(const QString& dictionary);

}
