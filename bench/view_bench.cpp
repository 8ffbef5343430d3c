// One full repaint of a 300 dpi A4 page (2480 x 3508, 24-bit and bilevel) in a 1600 x 1000
// view: at 100 % outside form view, at scale 1 in form view and fitted to the window. Each is
// printed beside one QPainter::drawImage of the same page area scaled to the same target, the
// yardstick the view's own nearest-neighbour paint is held to.
#include "BenchResources.h"
#include "document/KestraneDoc.h"
#include "view/widget/KestraneView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;
const QRect kClient(0, 0, 1600, 1000);

// A form-like page: text strokes in lines on white, specks of dirt.
QImage FormPage(bool bilevel)
{
    QImage page(kWidth, kHeight, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    quint32 state = 2463534242u;
    auto next = [&](int range) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return int(state % quint32(range));
    };
    for (int i = 0; i < kWidth * kHeight / 200; ++i)
        p.fillRect(next(kWidth), next(kHeight), 1, 1, QColor(next(256), next(256), next(256)));
    for (int line = 300; line < kHeight - 300; line += 70)
        for (int x = 250; x < kWidth - 250; x += 200)
            p.fillRect(x, line, 40 + next(120), 30, QColor(20, 20, 60));
    p.end();
    return bilevel ? page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : page;
}

enum Case { PlainHundred, FormScaleOne, FitPage };

struct Setup {
    std::unique_ptr<CKestraneDoc> doc;
    std::unique_ptr<CKestraneView> view;
    QImage image;
    // What the view shows of the image, and where.
    QRect source;
    QRect target;
};

Setup Make(bool bilevel, Case c)
{
    Setup s;
    s.image = FormPage(bilevel);
    s.doc = std::make_unique<CKestraneDoc>();
    s.doc->GetPageInfo(0)->Image().SetImage(s.image, 300, 300);
    s.view = std::make_unique<CKestraneView>();
    s.view->setFrameShape(QFrame::NoFrame);
    s.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.view->resize(kClient.size());
    s.view->show();
    s.view->SetScreenResolution(CPoint(96, 96));
    s.view->OnCreate(s.doc.get());
    s.view->OnInitialUpdate();
    switch (c) {
    case PlainHundred:
        s.view->OnToolbarFormview();
        s.view->SetViewScale(1);
        // 0.32 of the image's pixels: 794 x 1123 on the screen, cut by the window.
        s.target = QRect(0, 0, 794, 1000);
        s.source = QRect(0, 0, kWidth, 3125);
        break;
    case FormScaleOne:
        s.view->SetViewScale(1);
        s.target = kClient;
        s.source = kClient;
        break;
    case FitPage: {
        s.view->FitPageToWindow();
        const int r = -s.view->GetViewScale();
        s.target = QRect(0, 0, kWidth / r, std::min(kHeight / r, kClient.height()));
        s.source = QRect(0, 0, s.target.width() * r, s.target.height() * r);
        break;
    }
    }
    return s;
}

void BM_ViewRepaint(benchmark::State& state)
{
    Setup s = Make(state.range(0) != 0, Case(state.range(1)));
    s.view->RenderClientArea(kClient); // the bilevel image's colour copy is made once
    for (auto _ : state)
        benchmark::DoNotOptimize(s.view->RenderClientArea(kClient));
}

void BM_QPainterDrawImage(benchmark::State& state)
{
    Setup s = Make(state.range(0) != 0, Case(state.range(1)));
    QImage target(kClient.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(s.target, s.image, s.source);
        p.end();
        benchmark::DoNotOptimize(target.bits());
    }
}

// Arguments: bilevel, case (0: 100 % outside form view, 1: scale 1 in form view, 2: fit page).
void Cases(benchmark::internal::Benchmark* b)
{
    for (int bilevel : {0, 1})
        for (int c : {PlainHundred, FormScaleOne, FitPage})
            b->Args({bilevel, c});
    b->ArgNames({"bilevel", "case"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ViewRepaint)->Apply(Cases);
BENCHMARK(BM_QPainterDrawImage)->Apply(Cases);

} // namespace

// The view's context menu comes from the language resource file in bin/ beside bench/.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarksWithResources(argc, argv);
}
