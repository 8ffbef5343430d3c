// The PDF-writing component behind the binding's ProgID: pages are painted with QPainter on
// QPdfWriter at a fixed resolution; page images are carried into the file without being
// encoded again (a PNG's compressed data becomes the image stream as it is), placed beneath
// each page's drawing by a pass over the finished file, which also adds the document
// information and the text form fields. The file appears under its name only when complete.
#pragma once

#include "pdfwriter/Dispatch.h"

#include <QString>

#include <memory>

// Registers the component's factory under the binding's ProgID.
void RegisterPdfWriterComponent();

// The component's canvas resolution in dots per inch.
inline constexpr int kPdfCanvasResolution = 600;

class CPdfWriterComponent final : public IDispatch {
public:
    CPdfWriterComponent();
    ~CPdfWriterComponent() override;
    COleVariant Invoke(DISPID dispid, DispatchKind kind, const QList<COleVariant>& args) override;

private:
    struct State;
    std::unique_ptr<State> d;
};

// The compressed image data of a PNG that a PDF image stream can carry as it is, with what the
// stream's dictionary needs. Found only for a non-interlaced PNG without alpha or transparency.
struct PngPassThrough {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colors = 0;          // samples per pixel
    bool indexed = false;
    QByteArray palette;      // RGB triples for an indexed image
};
// Reads the PNG at `path`, writing its image data to `out`; false (with `out` untouched or
// partly written) when the file is not a PNG that can pass through.
bool ReadPngPassThrough(const QString& path, PngPassThrough& info, class QIODevice& out);
