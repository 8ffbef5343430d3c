// Every message box (and every modal dialog) goes through one UI service, so tests can
// answer them from a script and nothing ever blocks on a window.
#pragma once

#include <QString>

// Message box styles and answers with their Win32 values, which callers compare against.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_ICONHAND = 0x10, MB_ICONSTOP = MB_ICONHAND, MB_ICONERROR = MB_ICONHAND,
    MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONINFORMATION = 0x40,
    MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    QString text;
    QString title;
    unsigned style = MB_OK;    // buttons | icon
    unsigned helpId = 0;       // the string id for the numbered forms, else 0
};

class UiService {
public:
    virtual ~UiService() = default;
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
};

// The installed service; without one, a headless service that prints to stderr and answers
// the choice that changes nothing (OK for a lone button, Cancel or No otherwise).
UiService& Ui();
// Installs a service (not owned); nullptr goes back to the headless one.
void SetUiService(UiService* service);

// The title every message box carries: the application's title.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The answer that changes nothing for a box of this style.
int CautiousAnswer(unsigned style);
