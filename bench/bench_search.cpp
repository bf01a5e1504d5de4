// The attribute search over 100,000 files, and its list: filling the model and drawing the lines
// in view must not grow with the number of hits.
#include "search/attrsearch.h"
#include "search/ui/attrdlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString& Tree()
{
    // Built only on the first call: 100 folders of 1000 empty files, 100,000 names in all. The
    // static QTemporaryDir keeps them until the program exits.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int f = 0; f < 100; ++f) {
            const QString sub = dir.path() + QStringLiteral("/d%1").arg(f);
            QDir().mkpath(sub);
            for (int i = 0; i < 1000; ++i) {
                QFile file(sub + QStringLiteral("/picture%1.jpg").arg(i));
                (void)file.open(QIODevice::WriteOnly);
            }
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

nubo::CFiles& Searched()
{
    // Searched once and cached, so BM_FillList100k times only filling and drawing, not the search.
    // No search spec is set here, unlike BM_AttributeSearch100k.
    static nubo::CFiles files;
    if (files.Count() == 0) {
        files.SetSearchDir(Tree());
        files.Recurse = true;
        files.Refresh();
    }
    return files;
}

void BM_AttributeSearch100k(benchmark::State& state)
{
    nubo::CFiles files;
    files.SetSearchDir(Tree());
    // The files are named in lower case; the hits counter reports how many names this spec
    // actually matched.
    files.SetSearchSpec(QStringLiteral("*.JPG"));
    files.Recurse = true;
    for (auto _ : state) {
        // The tree is searched again on each iteration.
        files.Refresh();
        benchmark::DoNotOptimize(files.Count());
    }
    state.counters["hits"] = files.Count();
}
BENCHMARK(BM_AttributeSearch100k)->Unit(benchmark::kMillisecond);

void BM_FillList100k(benchmark::State& state)
{
    nubo::CFiles& files = Searched();
    nubo::AttrListModel model;
    for (auto _ : state) {
        model.Fill(&files, true, true);
        // What a view draws: one screen of lines.
        for (int r = 0; r < 40; ++r)
            benchmark::DoNotOptimize(model.index(r + model.rowCount() / 2).data());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_FillList100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
