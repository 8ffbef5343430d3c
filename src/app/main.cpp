// The program's entry: the application's start-up, the event loop and the exit.
#include "app/KestraneApp.h"
#include "platform/widgets/WidgetUiService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halden Corvid"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Orlin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vesktal"));
    WidgetUiService ui;
    SetUiService(&ui);

    // Stays 1 when InitInstance fails; the event loop and ExitInstance are then skipped.
    int exitCode = 1;
    {
        // The inner block destroys the application object before the UI service is withdrawn, so
        // its destructor still finds the service installed.
        CKestraneApp app;
        if (app.InitInstance(QApplication::arguments().mid(1))) {
            QApplication::exec();
            exitCode = app.ExitInstance();
        }
    }
    SetUiService(nullptr);
    return exitCode;
}
