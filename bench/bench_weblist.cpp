// A web picture list of 1,000 photographs written on one thread and on two, through the same
// engine the window and nubo-cli use. Pictures: NUBO_BENCH_PICTURES (a folder of JPEG files,
// cycled through under 1,000 names) or generated 800 x 600 JPEG pictures.
#include "core/paths.h"
#include "core/settings.h"
#include "weblist/weblist.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include <sys/resource.h>

namespace {

constexpr int kPictures = 1000;

// User plus system CPU time of the whole process, so worker threads count too. For example, 1 s
// 200000 us user plus 0 s 300000 us system gives 1.5.
double ProcessCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The temporary folder and the 1,000 link names made in it; the links live as long as dir does.
struct Folder {
    QTemporaryDir dir;
    QStringList names;
};

Folder& Pictures()
{
    // A lambda-initialised static, so the folder is built once and shared by both thread counts.
    static Folder f = [] {
        Folder out;
        QStringList sources;
        if (qEnvironmentVariableIsSet("NUBO_BENCH_PICTURES")) {
            // Unlike the imaging benchmark, only the top level of the folder is searched.
            QDirIterator it(qEnvironmentVariable("NUBO_BENCH_PICTURES"), { "*.jpg", "*.jpeg" }, QDir::Files);
            while (it.hasNext())
                sources << it.next();
            sources.sort();
        }
        if (sources.isEmpty()) {
            // Twenty distinct photographs' worth of detail, each under fifty names.
            for (int k = 0; k < 20; ++k) {
                QImage img(800, 600, QImage::Format_RGB32);
                // Seeded with k + 1, so the noise in each generated picture is the same on every
                // run.
                QRandomGenerator rng(k + 1);
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        img.setPixel(x, y, qRgb((x + k * 13) & 255, (y * 3 + k) & 255, int(rng.bounded(256))));
                const QString p = out.dir.filePath(QStringLiteral("src%1.jpeg").arg(k));
                img.save(p, "JPEG", 85);
                sources << p;
            }
        }
        for (int i = 0; i < kPictures; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            // Symbolic links cycle through the sources. With the 20 generated pictures, p0021
            // links to src1, and each source appears under 50 names.
            QFile::link(sources[i % sources.size()], out.dir.filePath(name));
            out.names << name;
        }
        return out;
    }();
    return f;
}

void BM_WebList(benchmark::State& state)
{
    Folder& f = Pictures();
    nubo::HtmEditSettings h;
    // The folder name follows the thread count, jpeg1 or jpeg2, so the two runs write to different
    // places.
    h.IndexDir = QStringLiteral("jpeg%1").arg(state.range(0));
    double cpu = 0, wall = 0;
    int made = 0;
    for (auto _ : state) {
        const nubo::WebListPlace place = nubo::PlanWebList(f.dir.path(), h, h.HtmName);
        (void)nubo::MakeWebListFolders(place);
        // Only WriteWebList is measured for CPU and wall time; planning the place and making its
        // folders are left out.
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const nubo::WebListResult r
            = nubo::WriteWebList(place, h.HtmName, f.names, QSize(h.PanelWidth, h.Panelheight), int(state.range(0)));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - cpu0;
        made += r.made;
    }
    // Every picture of every iteration must be made, or the run is marked as an error.
    if (made != int(state.iterations()) * kPictures)
        state.SkipWithError("some thumbnails were not made");
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.counters["cpu_ms_per_picture"] = 1000 * cpu / double(state.iterations() * kPictures);
    // CPU seconds over wall seconds: 1.8 s of CPU in 1.0 s of wall time means about 1.8 cores were
    // busy.
    state.counters["cores_busy"] = wall > 0 ? cpu / wall : 0;
}

} // namespace

// One iteration for each thread count, 1 and 2, passed to WriteWebList as its last argument.
BENCHMARK(BM_WebList)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
