// Thumbnail making against a bare libjpeg-turbo decode at the same DCT scale, and header-only
// classification of a folder. Pictures: NUBO_BENCH_PICTURES (a folder of JPEG photographs,
// default the desktop wallpapers) and NUBO_BENCH_FOLDER (any folder of pictures).
#include "imaging/fileinfo.h"
#include "imaging/thumbnail.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// Thumbnail box for ReduceIntoBox; BareDecode also uses it to choose its DCT scale, so both
// benchmarks aim at the same output size.
const QSize kBox(92, 68);

// Searches the fallback roots, or only the folder named by env when it is set, recursively for
// files that match filters. The list is sorted so every run visits the files in the same order. A
// missing root simply yields no files.
QStringList Pictures(const char* env, const QStringList& fallback, const QStringList& filters)
{
    QStringList roots = fallback;
    if (qEnvironmentVariableIsSet(env))
        roots = { qEnvironmentVariable(env) };
    QStringList out;
    for (const QString& r : roots) {
        QDirIterator it(r, filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    out.sort();
    return out;
}

const QStringList& Photos()
{
    // A function-local static, so the folder walk runs once, outside any timed loop, and both JPEG
    // benchmarks share one list.
    static const QStringList list = Pictures(
        "NUBO_BENCH_PICTURES", { "/usr/share/backgrounds/mate", "/usr/share/wallpapers" }, { "*.jpg", "*.jpeg" });
    return list;
}

// The practical limit: libjpeg-turbo decoding at the largest DCT scale that still covers the box.
void BareDecode(const QString& path)
{
    // A file that cannot be opened is skipped silently and adds no time.
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return;
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    // Denominators are tried from largest to smallest, and the first whose rounded-up output
    // covers both box sides wins. A 1920 x 1080 photo gives 240 x 135 at 8, which covers 92 x 68.
    // A 600 x 400 photo gives 75 x 50 at 8, too small, and 150 x 100 at 4, which is chosen. When
    // none fits, the scale stays as jpeg_read_header left it.
    for (unsigned d : { 8u, 4u, 2u, 1u }) {
        if ((c.image_width + d - 1) / d >= unsigned(kBox.width())
            && (c.image_height + d - 1) / d >= unsigned(kBox.height())) {
            c.scale_denom = d;
            break;
        }
    }
    // Four bytes per pixel, which matches the row buffer sized output_width * 4 below.
    c.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&c);
    // One scanline buffer is reused for every row; the pixels are thrown away, so only decoding is
    // timed.
    std::vector<unsigned char> row(size_t(c.output_width) * 4);
    while (c.output_scanline < c.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&c, &r, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
}

void BM_BareScaledDecode(benchmark::State& state)
{
    const QStringList& p = Photos();
    if (p.isEmpty()) {
        state.SkipWithError("no photographs");
        return;
    }
    for (auto _ : state)
        for (const QString& path : p)
            BareDecode(path);
    // One item per picture decoded, so the rate compares directly with BM_ReduceIntoBox.
    state.SetItemsProcessed(state.iterations() * p.size());
}
BENCHMARK(BM_BareScaledDecode)->Unit(benchmark::kMillisecond);

void BM_ReduceIntoBox(benchmark::State& state)
{
    const QStringList& p = Photos();
    if (p.isEmpty()) {
        state.SkipWithError("no photographs");
        return;
    }
    for (auto _ : state) {
        for (const QString& path : p) {
            QImage t;
            (void)nubo::ReduceIntoBox(path, kBox, &t);
            // Keeps the thumbnail alive so the call cannot be optimised away.
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * p.size());
}
BENCHMARK(BM_ReduceIntoBox)->Unit(benchmark::kMillisecond);

void BM_GetFileInfoFolder(benchmark::State& state)
{
    // Every file name is matched, because classification reads only headers and must cope with any
    // file.
    QStringList p = Pictures("NUBO_BENCH_FOLDER", { "/usr/share/backgrounds", "/usr/share/wallpapers" }, { "*" });
    if (p.isEmpty()) {
        state.SkipWithError("no pictures");
        return;
    }
    // A thousand files, repeating the folder's pictures as needed.
    QStringList thousand;
    // The list is padded by repeating the folder's pictures. With 300 pictures it grows 300, 600,
    // 900, and then mid(0, 100) brings it to 1000. With 1500 pictures one mid(0, 1000) is enough.
    while (thousand.size() < 1000)
        thousand << p.mid(0, 1000 - thousand.size());
    for (auto _ : state) {
        for (const QString& path : thousand) {
            nubo::PictureInfo info;
            benchmark::DoNotOptimize(nubo::GetFileInfo(path, &info));
        }
    }
    state.SetItemsProcessed(state.iterations() * thousand.size());
}
BENCHMARK(BM_GetFileInfoFolder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built so it starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
