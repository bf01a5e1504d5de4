// Catalog page fills: from the cache against bare decoding of the cache files, a cold page on
// one worker against two, a page far into a long list against a page of a short one, and the
// rows a page examines while the list is checked, at the start of a short list and at the end of
// a long one; the hand-over of a folder's list to the catalog, examining every row before the
// window against the first picture alone (the catalog examines the rest while its window is up),
// on 1,000 and 10,000 rows.
// Photographs come from NUBO_BENCH_PHOTOS (default: the desktop wallpapers installed by
// mate-backgrounds and plasma-workspace-wallpapers).
#include "browser/catalogbuild.h"
#include "catalog/checkingfill.h"
#include "fileops/thumbnails.h"
#include "catalog/pagejobs.h"
#include "core/appcontext.h"
#include "core/prompter.h"
#include "core/startup.h"
#include "imaging/fileinfo.h"
#include "imaging/picturecodec.h"
#include "scriptedprompter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace nubo;

namespace {

constexpr int kCells = 48;

QStringList photos()
{
    static QStringList list = [] {
        QStringList roots;
        const QByteArray env = qgetenv("NUBO_BENCH_PHOTOS");
        if (!env.isEmpty())
            roots << QString::fromLocal8Bit(env);
        else
            roots << QStringLiteral("/usr/share/backgrounds") << QStringLiteral("/usr/share/wallpapers");
        QStringList out;
        for (const QString& r : roots) {
            QDirIterator it(r, { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg") }, QDir::Files,
                QDirIterator::Subdirectories);
            while (it.hasNext())
                out << it.next();
        }
        out.sort();
        return out;
    }();
    return list;
}

// A folder of 48 photographs (links to the installed files) with its catalog list.
struct Fixture {
    QTemporaryDir tmp;
    QString folder;
    ScriptedPrompter prompter;
    std::unique_ptr<AppContext> app;
    ThumbnailOptions options;

    explicit Fixture(int entries = kCells)
    {
        folder = tmp.path() + QStringLiteral("/pics");
        QDir().mkpath(folder);
        app = std::make_unique<AppContext>(prompter, MakeCoreState(tmp.path(), QString()));
        options.cacheDir = tmp.path() + QStringLiteral("/cache");
        QDir().mkpath(options.cacheDir);
        if (!MarkCacheRoot(options.cacheDir))
            qFatal("cannot mark the cache folder");
        const QStringList src = photos();
        CatalogListState& cat = app->browser.catalog;
        for (int i = 0; i < entries; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            if (i < kCells || entries <= kCells)
                QFile::link(src[i % src.size()], folder + QLatin1Char('/') + name);
            CatalogEntry e;
            e.name = name;
            e.chosen = -1;
            cat.CatalogList << e;
            cat.DisplayOrder << i;
        }
        cat.EntryCount = entries;
    }
    QList<ThumbnailJob> jobs(int page) const
    {
        return PageJobs(*app, folder, page, kCells, kCells, 0);
    }
    // Every cache file gone; the marked root stays.
    void clearCache() const
    {
        const QDir root(options.cacheDir);
        for (const QString& d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(root.filePath(d)).removeRecursively();
    }
};

bool enoughPhotos(benchmark::State& state)
{
    if (photos().size() >= kCells)
        return true;
    state.SkipWithError("need 48 JPEG photographs (install mate-backgrounds and plasma-workspace-wallpapers)");
    return false;
}

// Runs a batch on the queue; returns seconds to the first thumbnail and to the last.
std::pair<double, double> runBatch(ThumbnailQueue& q, const ThumbnailOptions& o, const QList<ThumbnailJob>& jobs)
{
    QEventLoop loop;
    QElapsedTimer t;
    double first = -1;
    auto c1 = QObject::connect(&q, &ThumbnailQueue::Ready, &loop, [&] {
        if (first < 0)
            first = t.nsecsElapsed() / 1e9;
    });
    auto c2 = QObject::connect(&q, &ThumbnailQueue::Finished, &loop, &QEventLoop::quit);
    t.start();
    q.Start(o, jobs);
    loop.exec();
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return { first, t.nsecsElapsed() / 1e9 };
}

void BM_PageFromCache(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    Fixture f;
    ThumbnailQueue q(nullptr, int(state.range(0)));
    runBatch(q, f.options, f.jobs(1)); // fills the cache
    for (auto _ : state) {
        const auto [first, all] = runBatch(q, f.options, f.jobs(1));
        state.SetIterationTime(all);
    }
}
BENCHMARK(BM_PageFromCache)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareCacheDecode(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    Fixture f;
    ThumbnailQueue q(nullptr, 2);
    runBatch(q, f.options, f.jobs(1));
    QStringList files;
    for (const ThumbnailJob& j : f.jobs(1))
        files << CatalogCacheFile(f.options, j.request);
    for (auto _ : state) {
        for (const QString& file : files) {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            const QByteArray data = in.readAll();
            PictureInfo info;
            (void)GetFileInfo(file, &info);
            QImage img;
            (void)DecodePictureData(data, info, &img);
            benchmark::DoNotOptimize(img);
        }
    }
}
BENCHMARK(BM_BareCacheDecode)->Unit(benchmark::kMillisecond);

// A cold page: nothing cached, every photograph decoded at a reduced scale and cached.
void BM_ColdPage(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    Fixture f;
    ThumbnailQueue q(nullptr, int(state.range(0)));
    double firstSum = 0;
    for (auto _ : state) {
        f.clearCache();
        sync();
        const auto [first, all] = runBatch(q, f.options, f.jobs(1));
        firstSum += first;
        state.SetIterationTime(all);
    }
    state.counters["first_ms"] = firstSum * 1000 / state.iterations();
}
BENCHMARK(BM_ColdPage)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One photograph's scaled decode, uncached: what the first thumbnail of a cold page may cost.
void BM_OneScaledDecode(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    const QStringList files = photos().mid(0, kCells);
    int i = 0;
    for (auto _ : state) {
        QImage img;
        QSize full;
        int notice = 0;
        LoadReducedPicture(
            files[i++ % files.size()], [](QSize s) { return ThumbnailSize(s, 15, 15); }, &img, &full, &notice);
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_OneScaledDecode)->Unit(benchmark::kMillisecond);

// Page 100 of a 10,000-picture list against page 1 of a 48-picture one, both from the cache.
void BM_PageOfLongList(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    const int entries = int(state.range(0));
    const int page = entries > kCells ? 100 : 1;
    Fixture f(entries);
    if (entries > kCells) {
        // Page 100's pictures are the same 48 photographs under their own names.
        const QStringList src = photos();
        for (int i = 0; i < kCells; ++i)
            QFile::link(src[i], f.folder + QStringLiteral("/p%1.jpg").arg((page - 1) * kCells + i, 5, 10, QLatin1Char('0')));
    }
    ThumbnailQueue q(nullptr, 2);
    runBatch(q, f.options, f.jobs(page));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<ThumbnailJob> jobs = f.jobs(page);
        runBatch(q, f.options, jobs);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_PageOfLongList)->Arg(kCells)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A page's rows examined while the catalog fills (no thumbnails): the 48 rows of a 48-row list
// against the last 48 rows of a 10,000-row one. Each row costs the same wherever it lies.
void BM_CheckingPage(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    const int rows = int(state.range(0));
    Fixture f(0);
    const QStringList src = photos();
    FileListState& list = f.app->browser.list;
    list.ListFolder = f.folder + QLatin1Char('/');
    list.CurrentFolder = list.ListFolder;
    for (int i = 0; i < rows; ++i) {
        FileListEntry e;
        e.number = i + 1;
        e.name = QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (i >= rows - kCells)
            QFile::link(src[i % kCells], f.folder + QLatin1Char('/') + e.name);
        list.FileList << e;
        list.RowOrder << i;
    }
    CheckingFill fill(*f.app);
    for (auto _ : state) {
        ResetCatalogChecking(list, f.app->browser.catalog);
        fill.State() = CatalogChecking { rows - kCells, false };
        QEventLoop loop;
        QObject::connect(&fill, &CheckingFill::Finished, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        fill.Start(1, kCells, kCells);
        loop.exec();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (f.app->browser.catalog.EntryCount != kCells)
            state.SkipWithError("the page did not fill");
    }
}
BENCHMARK(BM_CheckingPage)->Arg(kCells)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hand-over of every row of a folder of photographs (links to the installed files), the
// page cache warm: Whole examines every row before the catalog may open, FirstPicture stops at
// the first picture. Arguments: rows, 0 Whole / 1 FirstPicture.
void BM_HandOver(benchmark::State& state)
{
    if (!enoughPhotos(state))
        return;
    const int rows = int(state.range(0));
    const HandOver how = state.range(1) ? HandOver::FirstPicture : HandOver::Whole;
    Fixture f(0);
    const QStringList src = photos();
    FileListState& list = f.app->browser.list;
    list.ListFolder = f.folder + QLatin1Char('/');
    list.CurrentFolder = list.ListFolder;
    for (int i = 0; i < rows; ++i) {
        FileListEntry e;
        e.number = i + 1;
        e.name = QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile::link(src[i % src.size()], f.folder + QLatin1Char('/') + e.name);
        list.FileList << e;
        list.RowOrder << i;
    }
    for (auto _ : state) {
        f.app->ops.CancelMark = false;
        list.CatalogAllFiles = false; // as a listing leaves it: the catalog is built anew
        const PrepareResult r = PrepareCatalog(*f.app, nullptr, how);
        if (r.cancelled)
            state.SkipWithError("nothing handed over");
    }
    state.counters["entries"] = double(f.app->browser.catalog.CatalogList.size());
}
BENCHMARK(BM_HandOver)->Args({ 1000, 0 })->Args({ 1000, 1 })->Args({ 10000, 0 })->Args({ 10000, 1 })->Unit(
    benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
