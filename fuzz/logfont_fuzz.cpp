// fuzz-deps: platform
// A font description as it comes from a document record or a clipboard block (60 bytes),
// followed here by a text to draw: any bytes must make a font that measures and draws, turned
// or not, without fault or an unbounded glyph.
#include "FuzzReach.h"
#include "platform/DeviceContext.h"
#include "platform/ProcessState.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "logfont_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    ResetProcessState();

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LOGFONT font = LogFontFromBytes(bytes);
    QByteArray record = bytes.left(kLogFontSize);
    record.append(QByteArray(kLogFontSize - record.size(), '\0'));
    if (LogFontToBytes(font) != record)
        __builtin_trap();

    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC dc(image, 300, 300);
    const CString text = bytes.mid(kLogFontSize, 256);
    CFont asGiven;
    asGiven.CreateFontIndirect(&font);
    CFont inPoints;
    inPoints.CreatePointFontIndirect(&font, &dc);
    for (const CFont& f : {asGiven, inPoints}) {
        dc.SelectObject(f);
        dc.SetBkMode(text.size() % 2 ? OPAQUE : TRANSPARENT);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        const CSize whole = dc.GetTextExtent(text);
        if (whole.cx > 0)
            fuzzreach::Reached();
        if (whole.cx < 0 || whole.cy != tm.tmHeight)
            __builtin_trap();
        dc.TextOut(3, 20, text);
    }
    return 0;
}
