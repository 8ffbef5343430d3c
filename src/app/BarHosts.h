// What the templates bar asks of the program, answered by the application and the main frame.
#pragma once

#include "bars/TemplatesBar.h"

class CKestraneApp;
class CMainFrame;

class CAppTemplatesHost final : public CTemplatesHost {
public:
    CAppTemplatesHost(CKestraneApp& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}
    QString GetTemplateDir() override;
    bool HasActiveDocument() override;
    bool AskTemplateUse(int& answer) override;
    void CreateDocFromTemplate(const QString& path) override;
    void MergeIntoActiveDocument(const QString& path) override;
    void OpenDocumentFile(const QString& path) override;

private:
    CKestraneApp& m_app;
    CMainFrame& m_frame;
};
