#include "platform/UiService.h"

#include "platform/ProcessState.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
class HeadlessUi final : public UiService {
public:
    int MessageBox(const MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(request.text));
        return CautiousAnswer(request.style);
    }
};

HeadlessUi headless;
ProcessGlobal<UiService*> installed{nullptr};
ProcessGlobal<QString> title{QString()};
}

UiService& Ui() { return installed.get() ? *installed.get() : headless; }

void SetUiService(UiService* service) { installed = service; }

QString ApplicationTitle()
{
    return title.get().isEmpty() ? QCoreApplication::applicationName() : title.get();
}

void SetApplicationTitle(const QString& t) { title = t; }

int CautiousAnswer(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}
