// List printing: a page of 48 pictures into a PDF file at 600 dpi, against decoding the same
// 48 pictures alone.
#include "catalog/listprint.h"
#include "fileops/printoutput.h"
#include "imaging/jpegio.h"
#include "imaging/loadpicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// Points at the QTemporaryDir owned by main, and is valid only while main runs.
QTemporaryDir* g_dir = nullptr;
QList<ListPrintCell> g_cells; // 48 JPEGs of 1600 x 1200

// Writes 48 synthetic pictures through EncodeJpeg. The pattern depends on i, so no two are alike.
// Each one becomes a cell whose path is also its displayed file name.
void MakePictures()
{
    for (int i = 0; i < 48; ++i) {
        QImage img(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = qRgb((x * 7 + i * 31) & 255, (y * 5 + x / 3) & 255, ((x ^ y) + i) & 255);
        }
        QByteArray data;
        (void)EncodeJpeg(img, false, 12, JpegSampling::S422, &data);
        // Zero-padded to two digits, giving p00 to p47.
        const QString path = g_dir->filePath(QString("p%1.jpg").arg(i, 2, 10, QChar('0')));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        g_cells.append({ path, QString(), QFileInfo(path).fileName(), true });
    }
}

// Baseline: decoding alone through the same LoadPicture that the print hook uses. The gap to
// BM_PrintPage48 is therefore layout and PDF output.
void BM_Decode48(benchmark::State& state)
{
    for (auto _ : state)
        for (const ListPrintCell& c : g_cells)
            benchmark::DoNotOptimize(LoadPicture(c.path).image.width());
}
BENCHMARK(BM_Decode48)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintPage48(benchmark::State& state)
{
    PrintOptions o;
    o.FileNamePaste = true;
    o.PasteBMPSizeWidth = o.PasteBMPSizeHeight = 80; // 8 x 6 boxes on A4
    // Run once, before the timed loop, so preparing the options is not measured.
    PrepareListPrintOptions(o);
    PaperState paper;
    paper.Choose(kDefaultSheetIndex);
    // Never set, so every print runs to the end.
    const std::atomic<bool> stop { false };
    ListPrintHooks hooks;
    hooks.load = [](const ListPrintCell& c) { return LoadPicture(c.path); };
    const QString pdf = g_dir->filePath("page.pdf");
    for (auto _ : state) {
        // A new output each iteration writes over the same page.pdf.
        auto out = MakePdfOutput(pdf, QSizeF(210, 297), 600);
        const ListPrintResult r = PrintCatalogList(*out, o, paper, 15, 15, g_cells, stop, hooks);
        // A page that loses a picture would time less work, so the run is marked as an error.
        if (r.printed != 48)
            state.SkipWithError("not every picture printed");
    }
    // Size of the PDF left by the last iteration.
    state.counters["PDF bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_PrintPage48)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    MakePictures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
