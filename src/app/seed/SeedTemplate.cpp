// Build tool: writes the start template "template1.qvt" shipped with the program, an empty
// form template made by the program's own writer, so that it always matches the format the
// program reads. Usage: vesktal_seed_template <Vesktal.eng> <output path>
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "document/NewDocRequest.h"
#include "platform/LanguageResources.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {
class SeedShell final : public CDocumentShell {
public:
    explicit SeedShell(const QString& path) : m_path(path) {}
    bool PromptSaveTemplateFile(SaveTemplateFileDialog& dialog) override
    {
        dialog.fileName = m_path.toUtf8();
        return true;
    }

private:
    QString m_path;
};
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3 || !LoadLanguageResources(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: vesktal_seed_template <Vesktal.eng> <output>\n");
        return 2;
    }
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir().mkpath(QFileInfo(out).absolutePath());
    SeedShell shell(out);
    SetDocumentShell(&shell);
    CKestraneDoc doc;
    RequestEmptyDoc(false);
    const bool made = doc.OnNewDocument() && doc.SaveAsTemplate() && QFileInfo::exists(out);
    SetDocumentShell(nullptr);
    return made ? 0 : 1;
}
