// Listing a big folder in the list view against a bare read of the same folder.
#include "browser/filelist.h"
#include "browser/filelistmodel.h"
#include "browser/mainlist.h"
#include "browser/mask.h"

#include <QItemSelectionModel>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <dirent.h>

using namespace nubo;

namespace {
constexpr int kFiles = 20000;

const QString& folder()
{
    static QTemporaryDir dir;
    static const QString path = dir.path();
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kFiles; ++i) {
            // Names in no particular order, with a mix of extensions, as a camera dump would be.
            QFile f(dir.filePath(
                QStringLiteral("IMG_%1.%2").arg((i * 7919) % 100000, 5, 10, QChar('0')).arg(i % 3 ? "jpg" : "png")));
            f.open(QIODevice::WriteOnly);
        }
        made = true;
    }
    return path;
}

// The floor: opendir/readdir over every entry, nothing kept.
void BareDirectoryRead(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(folder());
    for (auto _ : state) {
        DIR* d = ::opendir(path.constData());
        int n = 0;
        while (const dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BareDirectoryRead)->Unit(benchmark::kMillisecond);

// The names alone (the folder read of the list view).
void ReadNames(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFolderNames(folder(), 0));
}
BENCHMARK(ReadNames)->Unit(benchmark::kMillisecond);

// The whole list view build: read, mask, sort by name.
void ListViewBuild(benchmark::State& state)
{
    MaskState mask;
    if (state.range(0)) {
        MaskSettings m { MaskFlags(kMaskFlagCount + 1, 0), true, QStringLiteral("jpg") };
        m.flags[1] = 1;
        ApplyMaskSettings(mask, {}, m);
    }
    FileListState list;
    for (auto _ : state) {
        BuildFileListEntries(list, mask, folder(), false, 80, true, nullptr);
        benchmark::DoNotOptimize(list.RowOrder.data());
    }
    state.counters["rows"] = list.RowCount();
}
BENCHMARK(ListViewBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The detail view reads every file's facts as well.
void DetailViewBuild(benchmark::State& state)
{
    FileListState list;
    for (auto _ : state)
        BuildFileListEntries(list, MaskState(), folder(), true, 80, true, nullptr);
}
BENCHMARK(DetailViewBuild)->Unit(benchmark::kMillisecond);

// Sorting by size once the details are in.
void SortBySize(benchmark::State& state)
{
    FileListState list;
    BuildFileListEntries(list, MaskState(), folder(), true, 80, true, nullptr);
    for (auto _ : state)
        SortMainList(list, 3, 2);
}
BENCHMARK(SortBySize)->Unit(benchmark::kMillisecond);

// The owner of the main list: listing through its model, as the window does.
void OwnerListFolder(benchmark::State& state)
{
    MainList rows;
    for (auto _ : state)
        rows.ListFolder(folder(), false, 80, true, nullptr);
    state.counters["rows"] = rows.RowCount();
}
BENCHMARK(OwnerListFolder)->Unit(benchmark::kMillisecond);

// Select all, then release all: the entries and the count follow the one selection model.
void OwnerSelectAllNone(benchmark::State& state)
{
    MainList rows;
    rows.ListFolder(folder(), false, 80, true, nullptr);
    for (auto _ : state) {
        rows.SelectAll();
        rows.ReleaseAll();
    }
}
BENCHMARK(OwnerSelectAllNone)->Unit(benchmark::kMillisecond);

// One click in a big folder: the cost must not grow with the folder.
void OwnerClickOneRow(benchmark::State& state)
{
    MainList rows;
    rows.ListFolder(folder(), false, 80, true, nullptr);
    int r = 0;
    for (auto _ : state) {
        rows.Selection()->select(rows.Model()->index(r, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        r = (r + 7919) % rows.RowCount();
    }
}
BENCHMARK(OwnerClickOneRow)->Unit(benchmark::kMicrosecond);

// Sorting with every other row selected: the selection is put back after the sort.
void OwnerSortKeepsSelection(benchmark::State& state)
{
    MainList rows;
    rows.ListFolder(folder(), true, 80, true, nullptr);
    rows.SelectWhere([](const FileListEntry& e) { return e.number % 2 == 0; });
    int order = 1;
    for (auto _ : state) {
        rows.Sort(3, order);
        order = 3 - order;
    }
}
BENCHMARK(OwnerSortKeepsSelection)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
