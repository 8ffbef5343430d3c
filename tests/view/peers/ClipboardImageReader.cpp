// Another program on the desktop, built on QtGui alone: it waits for an image on the
// clipboard and saves it as PNG.
//
//   clipboard_image_reader <out.png>
//
// Exits 0 with the file written, 2 when no image arrived in time, 3 when it cannot be saved.
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 4;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && data->hasImage()) {
            const QImage image = QGuiApplication::clipboard()->image();
            if (image.isNull())
                return 3;
            std::printf("%s\n", data->formats().join(QLatin1Char(' ')).toLocal8Bit().constData());
            return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 3;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return 2;
}
