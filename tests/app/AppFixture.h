// A running application for tests: the language resource file and the start template in the
// test's own program folder, printers from a fake, and helpers that make image and document
// files to open.
#pragma once

#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "app/PrinterSettings.h"
#include "app/SettingsRecords.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

class CKestraneDoc;

// Printers as a test says: queues by name with their metrics; the default queue; the answer
// of the page set-up dialog.
class FakePrinters final : public CPrinterProvider {
public:
    QString defaultQueue;
    std::map<QString, PrinterMetrics> queues;
    std::optional<PrinterChoice> setupAnswer;
    int metricsAsked = 0;
    // The queues as the print system lists them, in its order.
    QStringList listed;

    QString DefaultQueue() override { return defaultQueue; }
    QStringList Queues() override { return listed; }
    bool QueueExists(const QString& queue) override { return queues.count(queue) > 0; }
    std::optional<PrinterMetrics> Metrics(const PrinterChoice& choice) override;
    bool PageSetup(PrinterChoice& choice) override;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application with these arguments; asserts the start-up's answer.
    CKestraneApp& Start(const QStringList& arguments = {}, bool expectStarted = true);
    // Starts with neither the start template nor the start box, so a test sees only its own
    // documents and windows.
    void StartWithoutTemplateOrStartBox();
    // Ends the run as the program does after its event loop.
    void Stop();
    CMainFrame& Frame() { return *app->MainFrame(); }
    QList<CKestraneDoc*> Documents() const;
    // Runs the queued work (the start box, command updates).
    static void ProcessEvents();

    // Stores options as a previous run would have left them.
    static void StoreOptions(const std::function<void(OptionsBlock&)>& change);
    // A one-page image file (the extension names its format) of the given size.
    static QString MakeImage(const QString& name, int width = 80, int height = 60);
    // A saved document file of `pages` pages built from images.
    QString MakeDocument(const QString& name, int pages = 1);
    // The start template is missing from the program folder.
    static void RemoveStartTemplate();

    FakePrinters printers;
    std::unique_ptr<CKestraneApp> app;
};
