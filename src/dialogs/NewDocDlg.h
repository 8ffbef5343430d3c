// The two radio-button questions about a new document: CNewDocDlg (File New: empty, from an
// image file or from a template file) and CNewDocTemplateDlg (a template chosen while a
// document is open: a new document from it, or apply it to the active document).
#pragma once

#include <QList>
#include <QString>

class QWidget;

// A modal question answered by one radio button of a group; the group's first button
// carries the group's id as its object name, the others "<id>_<index>".
class CRadioChoiceDlg {
public:
    // IDOK with the chosen button's index in m_nChoice, or IDCANCEL with m_nChoice as it was.
    int DoModal(QWidget* parent = nullptr);
    int m_nChoice = 0;

protected:
    CRadioChoiceDlg(const char* name, int templateId, int groupId, unsigned title, QList<unsigned> texts)
        : m_name(QString::fromLatin1(name)), m_templateId(templateId), m_groupId(groupId), m_title(title), m_texts(std::move(texts))
    {
    }

private:
    QString m_name;
    int m_templateId;
    int m_groupId;
    unsigned m_title;
    QList<unsigned> m_texts;
};

class CNewDocDlg : public CRadioChoiceDlg {
public:
    enum { IDD = 156, IDC_CHOICE = 1113 };
    CNewDocDlg();
    // The new-document request's mode of the choice: 0 empty, 2 image file, 1 template file.
    int GetResult() const;
};

class CNewDocTemplateDlg : public CRadioChoiceDlg {
public:
    enum { IDD = 293, IDC_CHOICE = 1011 };
    CNewDocTemplateDlg();
    // TRUE: apply the template to the active document; FALSE: a new document from it.
    int GetResult() const { return m_nChoice == 1 ? 1 : 0; }
};
