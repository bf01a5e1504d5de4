// Image window: stepping through a folder of large JPEGs with the next picture decoded ahead,
// against a bare decode; and the cost of redrawing a viewport of a 24-megapixel picture.
#include "imageview/viewgeometry.h"
#include "imageview/viewloader.h"
#include "imaging/jpegio.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

QTemporaryDir* g_dir = nullptr;
QStringList g_files; // 12-megapixel JPEGs
QString g_big;       // 24-megapixel JPEG

QString MakeJpeg(const QString& name, QSize size, int seed)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + seed * 31) & 255, (y * 5 + x / 3) & 255, ((x ^ y) + seed) & 255);
    }
    QByteArray data;
    (void)EncodeJpeg(img, false, 12, JpegSampling::S422, &data);
    const QString path = g_dir->filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

void Prepare()
{
    if (g_dir)
        return;
    g_dir = new QTemporaryDir;
    for (int i = 0; i < 4; ++i)
        g_files << MakeJpeg(QStringLiteral("p%1.jpg").arg(i), QSize(4000, 3000), i);
    g_big = MakeJpeg(QStringLiteral("big.jpg"), QSize(6000, 4000), 9);
}

void WaitFor(ViewLoader& loader, const QString& path, QSize display)
{
    while (!loader.Find(path, display))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

const QSize kScreen(1280, 900);

void BM_BareDecode(benchmark::State& state)
{
    Prepare();
    const bool fitted = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        const ViewPicture p = DecodeForView(g_files[i++ % g_files.size()], fitted ? kScreen : QSize());
        benchmark::DoNotOptimize(p.image.constBits());
    }
    state.SetLabel(fitted ? "12 MP, fitted (DCT scale)" : "12 MP, real size");
}
BENCHMARK(BM_BareDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// A step after the user looked at the picture for at least one decode time.
void BM_StepAfterPause(benchmark::State& state)
{
    Prepare();
    const QSize box = state.range(0) != 0 ? kScreen : QSize();
    ViewLoader loader;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString cur = g_files[i % g_files.size()];
        const QString next = g_files[(i + 1) % g_files.size()];
        ++i;
        loader.Request(cur, box);
        WaitFor(loader, cur, box);
        loader.Prefetch(next, box);
        loader.WaitIdle();
        state.ResumeTiming();
        loader.Request(next, box);
        WaitFor(loader, next, box);
    }
    state.SetLabel(state.range(0) != 0 ? "fitted" : "real size");
}
BENCHMARK(BM_StepAfterPause)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// A step at once: the decode of the next picture is already under way.
void BM_StepWithoutPause(benchmark::State& state)
{
    Prepare();
    const QSize box = state.range(0) != 0 ? kScreen : QSize();
    ViewLoader loader;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString cur = g_files[i % g_files.size()];
        const QString next = g_files[(i + 1) % g_files.size()];
        ++i;
        loader.Forget(next);
        loader.Request(cur, box);
        WaitFor(loader, cur, box);
        state.ResumeTiming();
        loader.Prefetch(next, box); // the window asks for it as soon as the current one shows
        loader.Request(next, box);  // ... and the user steps at once
        WaitFor(loader, next, box);
    }
    state.SetLabel(state.range(0) != 0 ? "fitted" : "real size");
}
BENCHMARK(BM_StepWithoutPause)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// Redrawing a 1000 x 700 viewport of a 24-megapixel picture at zoom 0.5, 1 and 2.
void BM_ViewportRedraw(benchmark::State& state)
{
    Prepare();
    static QImage big;
    if (big.isNull())
        big = DecodeForView(g_big, QSize()).image;
    const double zoom = state.range(0) / 100.0;
    const QSize display = ZoomedSize(big.size(), zoom);
    const QImage source = ReducedForDisplay(big, display); // once per zoom, as the window keeps it
    QImage target(1000, 700, QImage::Format_RGB32);
    int k = 0;
    for (auto _ : state) {
        const QPoint scroll((k * 97) % std::max(1, display.width() - 1000), (k * 61) % std::max(1, display.height() - 700));
        ++k;
        QPainter p(&target);
        DrawViewport(p, source, display, scroll, target.size());
    }
    state.SetLabel(QStringLiteral("24 MP at zoom %1").arg(zoom).toStdString());
}
BENCHMARK(BM_ViewportRedraw)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
