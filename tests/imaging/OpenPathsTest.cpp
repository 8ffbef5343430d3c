// Image files are opened only when they are regular files: a FIFO or a device named as an
// image is refused at once, without waiting for a writer or reading without end.
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "imaging/LMyBitmap.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OpenPaths, FifosAndDevicesAreRefusedWithoutWaitingOrReading)
{
    const QString fifo = testenv::Root() + "/pipe.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = testenv::Root() + "/zero.png";
    ASSERT_TRUE(QFile::link("/dev/zero", device));

    // Were a load to wait in its open, this lets it go after a while, and the test fails.
    std::atomic<bool> done = false, released = false;
    std::thread watch([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int fd = done ? -1 : ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            released = true;
            ::close(fd);
        }
    });
    const struct {
        const char* name;
        std::function<int(const QString&)> load;
    } loads[] = {
        {"image file", [](const QString& path) { return LBitmapBase().Load(path); }},
        {"metafile", [](const QString& path) { return LMyBitmap().LoadEMF(path); }},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        for (const QString& path : {fifo, device})
            EXPECT_NE(load.load(path), IMG_SUCCESS) << path.toStdString();
    }
    done = true;
    watch.join();
    EXPECT_FALSE(released);
}
