// Every message box (and every modal dialog) goes through one UI service, so tests can
// answer them from a script and nothing ever blocks on a window.
#pragma once

#include <QString>

#include <functional>

class QObject;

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

// A file dialog. The filter has the framework's form "Name|*.ext;*.ext2|Name|*.x||"; the
// filter index is 1-based and comes back with the user's choice.
struct FileDialogRequest {
    bool open = true;          // false: a save dialog
    QString title;
    QString filter;
    QString defaultExt;
    QString initialDir;
    int filterIndex = 1;
    QString fileName;          // in: the proposal; out: the chosen path
};

// A modal dialog of the program. `dialog` is the dialog object itself, so that a scripted
// answer can set its controls the way a user would; `run` shows it and gives its result.
struct ModalRequest {
    QString name;
    QObject* dialog = nullptr;
    std::function<int()> run;
};

class UiService {
public:
    virtual ~UiService() = default;
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    // False when the user cancelled.
    virtual bool FileDialog(FileDialogRequest& /*request*/) { return false; }
    // IDOK, IDCANCEL or the dialog's own result.
    virtual int DoModal(const ModalRequest& /*request*/) { return IDCANCEL; }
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
