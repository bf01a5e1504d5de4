// Serial conversion of 100 photographs on one thread and on every core, through the same runner
// the conversion window and nubo-cli use. Pictures: NUBO_BENCH_PICTURES (a folder of JPEG
// photographs, default the desktop wallpapers).
#include "tools/conversion.h"
#include "tools/convertjob.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include <sys/resource.h>

namespace {

constexpr int kPictures = 100;

// CPU seconds of the whole process (every thread) so far.
double ProcessCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times a thread of the process gave up its core to wait (for a lock, a disk write ...).
long ProcessWaits()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

// 100 entries cycling through the distinct photographs of at least 200 KB (the wallpaper
// packages hold about 35, many of them under several names), each under a name of its own in a
// folder of links, so every output name differs. In name order, so every run converts the same.
const QStringList& Photos()
{
    static QTemporaryDir links;
    static const QStringList list = [] {
        QStringList roots { "/usr/share/backgrounds/mate", "/usr/share/wallpapers" };
        if (qEnvironmentVariableIsSet("NUBO_BENCH_PICTURES"))
            roots = { qEnvironmentVariable("NUBO_BENCH_PICTURES") };
        QStringList all;
        for (const QString& r : roots) {
            QDirIterator it(r, { "*.jpg", "*.jpeg" }, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                if (f.size() >= 200000 && !all.contains(f.canonicalFilePath()))
                    all << f.canonicalFilePath();
            }
        }
        all.sort();
        QStringList out;
        for (int i = 0; i < kPictures && all.size() >= 20; ++i) {
            const QString l = links.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            QFile::link(all[i % all.size()], l);
            out << l;
        }
        return out;
    }();
    return list;
}

void Serial(benchmark::State& state, const char* entry, int flavor)
{
    const QStringList& photos = Photos();
    if (photos.size() < kPictures) {
        state.SkipWithError("fewer than 20 photographs of 200 KB (install mate-backgrounds and "
                            "plasma-workspace-wallpapers, or set NUBO_BENCH_PICTURES)");
        return;
    }
    nubo::ConvJobSpec job;
    job.choices.formatIndex = nubo::ConversionFormatIndex(QString::fromLatin1(entry));
    job.choices.flavorIndex = flavor;
    job.choices.customQuality = 20;
    job.overwriteMode = false;
    job.previewBox = QSize(188, 138); // as the window: a preview per picture
    int failed = 0;
    double cpu = 0, wall = 0;
    long waits = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        job.outputFolder = out.path();
        nubo::ConversionRunner runner;
        const double cpu0 = ProcessCpuSeconds();
        const long waits0 = ProcessWaits();
        const auto t0 = std::chrono::steady_clock::now();
        runner.Start(photos, job, int(state.range(0)));
        runner.Wait();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - cpu0;
        waits += ProcessWaits() - waits0;
        failed += runner.Failed();
    }
    if (failed)
        state.SkipWithError("some pictures failed to convert");
    state.SetItemsProcessed(state.iterations() * photos.size());
    // On a shared machine the wall time depends on the other load; the CPU seconds a picture
    // costs and the cores kept busy (CPU over wall) do not, or much less.
    state.counters["cpu_s_per_picture"] = cpu / double(state.iterations() * photos.size());
    state.counters["cores_busy"] = wall > 0 ? cpu / wall : 0;
    // Workers that serialise on a lock wait far more often with two threads than with one.
    state.counters["waits_per_picture"] = double(waits) / double(state.iterations() * photos.size());
}

void BM_SerialToJfif422(benchmark::State& state)
{
    Serial(state, "JFIF", 1);
}
void BM_SerialToTifLzw(benchmark::State& state)
{
    Serial(state, "TIF", 1);
}

} // namespace

BENCHMARK(BM_SerialToJfif422)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SerialToTifLzw)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
