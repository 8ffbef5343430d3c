// fuzz-deps: imaging
// Enhanced metafiles: the header, libUEMF's record checks and the player drawing with QPainter.
#include "FuzzReach.h"
#include "imaging/ImagingErrors.h"
#include "imaging/EmfPlayer.h"
#include "imaging/ImageLimits.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text needs the font database, which needs an application.
    static int argc = 1;
    static char name[] = "emf_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    SetImageByteLimit(qint64(16) << 20);
    BitmapData out;
    if (emf::Rasterise(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), out) == IMG_SUCCESS)
        fuzzreach::Reached();
    return 0;
}
