#include "support/SaneTestBackend.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <QProcess>
#include <QProcessEnvironment>

namespace sanetest {
namespace {
// One folder for the whole run: SANE reads SANE_CONFIG_DIR once per process and keeps it,
// so a folder per test would leave later tests with a deleted one. dll.conf and test.conf
// are read at every sane_init, so rewriting them is enough.
QString configDir()
{
    static QTemporaryDir dir(QFileInfo(testenv::Root()).absolutePath() + QStringLiteral("/vesktal-sane-XXXXXX"));
    return dir.path();
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(configDir() + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The header's next token, skipping blanks and comments.
QByteArray token(const QByteArray& data, qsizetype& pos)
{
    for (;;) {
        while (pos < data.size() && QChar::isSpace(uchar(data[pos])))
            ++pos;
        if (pos < data.size() && data[pos] == '#') {
            while (pos < data.size() && data[pos] != '\n')
                ++pos;
            continue;
        }
        break;
    }
    const qsizetype start = pos;
    while (pos < data.size() && !QChar::isSpace(uchar(data[pos])))
        ++pos;
    return data.mid(start, pos - start);
}

QImage parsePnm(const QByteArray& data)
{
    qsizetype pos = 0;
    const QByteArray magic = token(data, pos);
    const int width = token(data, pos).toInt();
    const int height = token(data, pos).toInt();
    const int maxval = magic == "P4" ? 1 : token(data, pos).toInt();
    ++pos;   // the single blank before the samples
    if (width <= 0 || height <= 0)
        return {};
    const uchar* samples = reinterpret_cast<const uchar*>(data.constData()) + pos;
    const qsizetype available = data.size() - pos;
    if (magic == "P4") {
        const int rowBytes = (width + 7) / 8;
        if (available < qsizetype(rowBytes) * height)
            return {};
        QImage image(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), samples + qsizetype(y) * rowBytes, rowBytes);
        return image;
    }
    const int channels = magic == "P6" ? 3 : 1;
    const int bytes = maxval > 255 ? 2 : 1;
    if (available < qsizetype(width) * height * channels * bytes)
        return {};
    QImage image(width, height, channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels; ++i)
            // PNM's 16-bit samples are big-endian: the high byte comes first.
            image.scanLine(y)[i] = samples[(qsizetype(y) * width * channels + i) * bytes];
    return image;
}
}  // namespace

// SANE loads the test backend at sane_init and unloads it at sane_exit, and the backend keeps
// some of its buffers to the end. Unloaded, they show as leaks from an unknown module; held
// loaded for the whole run they are the backend's own and named so (.ci/lsan.supp).
void holdBackendLoaded()
{
    static bool held = false;
    if (held)
        return;
    held = true;
    void* sane = dlopen("libsane.so.1", RTLD_NOW | RTLD_NOLOAD);
    Dl_info info{};
    void* init = sane ? dlsym(sane, "sane_init") : nullptr;
    if (init && dladdr(init, &info) && info.dli_fname) {
        const QString backend = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/sane/libsane-test.so.1");
        dlopen(QFile::encodeName(backend).constData(), RTLD_NOW | RTLD_NODELETE);
    }
    if (sane)
        dlclose(sane);
}

void Install(bool backend)
{
    holdBackendLoaded();
    WriteTestConf(QByteArrayLiteral("number_of_devices 1\n"));
    writeFile(QStringLiteral("dll.conf"), backend ? "test\n" : "");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(configDir()));
}

void WriteTestConf(const QByteArray& devices)
{
    writeFile(QStringLiteral("test.conf"), devices + "mode Gray\ndepth 8\nresolution 50\ntl_x 0\ntl_y 0\nbr_x 10\nbr_y 10\n");
}

QImage Reference(const Options& options)
{
    QStringList args{QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--format=pnm")};
    for (const auto& [name, value] : options)
        args << QStringLiteral("--%1=%2").arg(name, value);
    QProcess scanimage;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), configDir());
    scanimage.setProcessEnvironment(env);
    scanimage.start(QStringLiteral("scanimage"), args);
    if (!scanimage.waitForFinished(60000) || scanimage.exitStatus() != QProcess::NormalExit || scanimage.exitCode() != 0)
        return {};
    return parsePnm(scanimage.readAllStandardOutput());
}

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return false;
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}
}  // namespace sanetest
