// Another program on the desktop, built on QtGui alone, exchanging images through the
// clipboard.
//
//   plain_qt_clipboard read <out.png>   waits for an image on the clipboard and saves it
//   plain_qt_clipboard offer <in.png>   puts the image on the clipboard, says "ready" and keeps
//                                       it there until its standard input ends
//
// Exits 0 when done, 2 when time ran out, 3 when an image could not be read or saved.
#include "ServeUntilReleased.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kWaitMs = 20000;

int Read(const QString& path)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && data->hasImage()) {
            const QImage image = QGuiApplication::clipboard()->image();
            if (image.isNull())
                return 3;
            std::printf("%s\n", data->formats().join(QLatin1Char(' ')).toLocal8Bit().constData());
            return image.save(path, "PNG") ? 0 : 3;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return 2;
}

int Offer(const QString& path)
{
    const QImage image(path);
    if (image.isNull())
        return 3;
    QGuiApplication::clipboard()->setImage(image);
    return ServeUntilReleased(kWaitMs);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 4;
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    return mode == "read" ? Read(path) : mode == "offer" ? Offer(path) : 4;
}
