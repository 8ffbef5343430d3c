// The application's document template: documents of the form kind, whose removal also takes
// the document's tab off the documents bar.
#pragma once

#include "platform/FrameworkDocument.h"

class CMyDocTemplate : public CDocTemplate {
public:
    // The document strings come from the language resource `resourceId`.
    CMyDocTemplate(unsigned resourceId, Factory factory);

    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
};
