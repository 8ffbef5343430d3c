// The templates bar: a tab for each template of the user's templates folder. A tab acts as a
// button (none stays selected): it makes a new document from its template or, when the user
// so chooses, merges the template into the active document. Its menu opens or deletes the
// template file.
#pragma once

#include "platform/CommandIds.h"

#include <QList>
#include <QString>
#include <QToolBar>

class QAction;
class QMenu;

// What the bar needs of the program: the folder, the documents and the template question.
class CTemplatesHost {
public:
    virtual ~CTemplatesHost() = default;
    // The user's templates folder (made and seeded on first use); empty when there is none.
    virtual QString GetTemplateDir() = 0;
    virtual bool HasActiveDocument() = 0;
    // Asks between a new document (0) and merging into the active document (1), the
    // previous answer preselected; false when the user cancels.
    virtual bool AskTemplateUse(int& answer) = 0;
    virtual void CreateDocFromTemplate(const QString& path) = 0;
    virtual void MergeIntoActiveDocument(const QString& path) = 0;
    virtual void OpenDocumentFile(const QString& path) = 0;
};

class CTemplatesBar final : public QToolBar {
    Q_OBJECT
public:
    enum : unsigned { IDD = 252, IDR_MENU = 255 };

    explicit CTemplatesBar(QWidget* parent);
    // Reads the templates folder and makes the tabs. False when there is no folder to read.
    bool Create(CTemplatesHost* host);

    bool LoadTemplates();
    QString GetTemplateDir() const;
    // The template's full path; empty for an index without a tab.
    QString GetTemplatePath(int index) const;
    // A template just saved: a tab for it when it lies in the templates folder and its name
    // is not listed yet.
    void AddTemplate(const QString& path);
    bool IsExists(const QString& path) const;

    void CreateDocument(int index);
    void OpenTemplate(int index);
    // Deletes the file, and the tab once the file is gone; false (after a message) otherwise.
    bool DeleteTemplate(int index);

    // A click on a tab, as the user makes it.
    void OnClickTemplatesTab(int index);
    // The tab menu for a right click on that tab (the caller owns it); null for no tab.
    QMenu* CreateTabMenu(int index);
    void OnTemplatemenuOpen() { OpenTemplate(m_rightClicked); }
    void OnTemplatebarDelete() { DeleteTemplate(m_rightClicked); }

    // An unused name "templNNN.<ext>" in the folder.
    QString GetNewTemplateFileName() const;

    int TabCount() const { return int(m_templates.size()); }
    QString TabText(int index) const;
    QAction* TabAction(int index) const;
    int LastAnswer() const { return m_lastAnswer; }

private:
    void AppendTab(const QString& name);
    QString Extension() const;

    CTemplatesHost* m_host = nullptr;
    // The file names, in tab order; the tabs are the bar's actions in the same order.
    QList<QString> m_templates;
    QList<QAction*> m_tabs;
    int m_rightClicked = -1;
    int m_lastAnswer = 0;
};
