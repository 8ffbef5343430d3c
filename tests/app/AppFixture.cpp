/*
 * Builds the surroundings an application test needs and runs the application inside them. SetUp
 * puts the resource file and template in the program folder, Start creates the application over
 * the fake printers, and TearDown stops it if the test has not. Options must be stored before
 * Start to count as a previous run's. The image and document helpers write under the test's root
 * folder and return the path, and MakeDocument builds its pages from MakeImage files.
 */
#include "app/AppFixture.h"

#include "document/KestraneDoc.h"
#include "document/NewDocRequest.h"
#include "imaging/ImageFileFormat.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "imaging/LBitmapList.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

std::optional<PrinterMetrics> FakePrinters::Metrics(const PrinterChoice& choice)
{
    ++metricsAsked;
    const auto it = queues.find(choice.queue);
    // A queue the test has not described has no metrics, though the question is still counted.
    if (it == queues.end())
        return std::nullopt;
    return it->second;
}

bool FakePrinters::PageSetup(PrinterChoice& choice)
{
    // Without a prepared answer the dialog counts as cancelled and the choice is left as it was.
    if (!setupAnswer)
        return false;
    choice = *setupAnswer;
    return true;
}

void AppTest::SetUp()
{
    const QString program = testenv::ProgramDir();
    const QString built = testenv::LanguageResourceFile();
    // QFile::copy does not overwrite, so the program folder must not hold these files yet.
    ASSERT_TRUE(QFile::copy(built, program + QStringLiteral("/Vesktal.eng")));
    QDir(program).mkpath(QStringLiteral("Templates"));
    ASSERT_TRUE(QFile::copy(QFileInfo(built).absolutePath() + QStringLiteral("/Templates/template1.qvt"),
                            program + QStringLiteral("/Templates/template1.qvt")));
}

void AppTest::TearDown()
{
    if (app)
        Stop();
}

CKestraneApp& AppTest::Start(const QStringList& arguments, bool expectStarted)
{
    app = std::make_unique<CKestraneApp>(&printers);
    EXPECT_EQ(app->InitInstance(arguments), expectStarted);
    return *app;
}

void AppTest::Stop()
{
    // ExitInstance runs only when a main window exists, so a start that was refused is simply
    // destroyed.
    if (app && app->MainFrame())
        app->ExitInstance();
    app.reset();
}

QList<CKestraneDoc*> AppTest::Documents() const
{
    QList<CKestraneDoc*> docs;
    if (app)
        for (CDocument* doc : app->GetDocumentsList())
            docs.append(dynamic_cast<CKestraneDoc*>(doc));
    return docs;
}

void AppTest::ProcessEvents()
{
    // Handling one event may queue another, hence several rounds.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void AppTest::StoreOptions(const std::function<void(OptionsBlock&)>& change)
{
    // The whole record is read, changed and written back, so options the test does not touch keep
    // their values.
    OptionsBlock options = ReadSettingsRecord<OptionsBlock>(kOptionsValue);
    change(options);
    ASSERT_TRUE(WriteSettingsRecord(kOptionsValue, options));
}

void AppTest::StartWithoutTemplateOrStartBox()
{
    StoreOptions([](OptionsBlock& o) {
        o.Set(OptionsBlock::OpenTemplateAtStart, 0);
        o.Set(OptionsBlock::ShowStartBox, 0);
    });
    Start();
}

QString AppTest::MakeImage(const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A black line across the middle row keeps the page from being blank: at the default height of
    // 60 it is row 30.
    for (int x = 0; x < width; ++x)
        image.setPixel(x, height / 2, qRgb(0, 0, 0));
    LBitmapBase bitmap;
    EXPECT_EQ(bitmap.SetImage(image, 100, 100), IMG_SUCCESS);
    const QString path = testenv::Root() + QLatin1Char('/') + name;
    const QString ext = QFileInfo(name).suffix().toLower();
    // Both tif and tiff match the first test; an extension that is neither TIFF nor bmp gives a
    // PNG.
    const int format = ext.startsWith(QLatin1String("tif")) ? IMG_FORMAT_TIFF
                       : ext == QLatin1String("bmp")        ? IMG_FORMAT_BMP
                                                            : IMG_FORMAT_PNG;
    EXPECT_EQ(bitmap.Save(path, format, 0), IMG_SUCCESS);
    return path;
}

QString AppTest::MakeDocument(const QString& name, int pages)
{
    CKestraneDoc doc;
    LBitmapList list;
    for (int i = 0; i < pages; ++i) {
        LBitmapBase page;
        page.Load(MakeImage(QStringLiteral("page%1.png").arg(i)));
        list.InsertItem(page);
    }
    // The request is what OnNewDocument builds from, so it is set before that call and ended after
    // it. The list is passed by address and has to outlive both.
    RequestDocFromBitmapList(&list, nullptr);
    EXPECT_TRUE(doc.OnNewDocument());
    EndNewDocRequest();
    const QString path = testenv::Root() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(doc.OnSaveDocument(path.toUtf8()));
    return path;
}

void AppTest::RemoveStartTemplate()
{
    QFile::remove(testenv::ProgramDir() + QStringLiteral("/Templates/template1.qvt"));
}
