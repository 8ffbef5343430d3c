#include "document/DocumentShell.h"

#include "platform/ProcessState.h"

namespace {
CDocumentShell idle;
ProcessGlobal<CDocumentShell*> installed{nullptr};
}

CDocumentShell& DocumentShell() { return installed.get() ? *installed.get() : idle; }

void SetDocumentShell(CDocumentShell* shell) { installed = shell; }
