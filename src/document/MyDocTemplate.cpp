/*
 * Leaves the bookkeeping of open documents to the framework's template and adds one step on
 * removal: the document frame link is told afterwards.
 */
#include "document/MyDocTemplate.h"

#include "document/DocumentShell.h"
#include "platform/LanguageResources.h"

#include <utility>

CMyDocTemplate::CMyDocTemplate(unsigned resourceId, Factory factory)
    : CDocTemplate(LoadResString(resourceId), std::move(factory))
{
}

void CMyDocTemplate::AddDocument(CDocument* doc) { CDocTemplate::AddDocument(doc); }

void CMyDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    DocFrameLink().DocumentRemoved(doc);
}
