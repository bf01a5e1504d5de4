// A 42-item album (30 pictures, 12 texts): loading it, drawing the sheet and saving it again.
#include "album/albumfile.h"
#include "album/albumpaint.h"
#include "core/paths.h"
#include "core/prompter.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;
using namespace nubo::album;

namespace {

// Yes to every question (overwrite), nothing else asked.
class YesPrompter : public Prompter {
public:
    Answer Ask(const QString&, Buttons, Icon, const QString&) override { return Answer::Yes; }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest&) override { return {}; }
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest&) override { return {}; }
    std::optional<QString> PickFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> PickColor(const QColor&) override { return {}; }
    std::optional<QFont> PickFont(const QFont&) override { return {}; }
};

// Builds the album once and writes it into a temporary folder, which also holds every iteration's
// output and is removed with the fixture.
struct Fixture {
    QTemporaryDir dir;
    QString album;
    YesPrompter prompter;
    Fixture()
    {
        AlbumModel m;
        AlbumDocument doc(m);
        // Width and height are the millimetre sizes times 56.7, e.g. 210 × 56.7 = 11907; the
        // picture size 1701 x 1247 uses the same scale (30 × 56.7, 22 × 56.7).
        doc.paper = AlbumPaper { 9, QStringLiteral("A4、210 x 297 mm"), 210 * 56.7, 297 * 56.7 };
        m.SetAspect(false);
        // Column steps of 1900 and row steps of 1500: the last picture, i = 29, sits at (9800,
        // 6300) and ends at x 11501, inside the 11907 width.
        for (int i = 0; i < 30; ++i) {
            QImage img(640, 480, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 12, 200, 220));
            // Pictures of 30 x 22 mm, six to a row.
            m.AddPictureItem(img, QPoint(300 + (i % 6) * 1900, 300 + (i / 6) * 1500), QString(), QSize(1701, 1247));
        }
        for (int i = 0; i < 12; ++i) {
            // The returned index addresses the new item in Text, MoveItem and SetText.
            const int t = m.NewTextItem();
            m.Text(t).fontName = QStringLiteral("ＭＳ 明朝");
            m.MoveItem({ Kind::Text, t }, QPoint(300 + (i % 4) * 2800, 8500 + (i / 4) * 900));
            m.SetText(t, QStringLiteral("写真 %1, 旅行の記録").arg(i + 1));
        }
        album = JoinPath(dir.path(), QStringLiteral("bench.alf"));
        if (!WriteAlbumFile(doc, album, prompter))
            qFatal("cannot write the album");
    }
};

// Set in main before any benchmark runs; every iteration reads the album path through it.
Fixture* fixture = nullptr;

void BM_AlbumLoadDrawSave(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        AlbumModel m;
        AlbumDocument doc(m);
        // SkipWithError does not leave the loop, so a failed iteration still draws and saves.
        if (!LoadAlbum(doc, fixture->album, fixture->prompter) || m.LivePictures() != 30 || m.LiveTexts() != 12)
            state.SkipWithError("load failed");
        // The sheet on a 96 DPI screen.
        QImage sheet(794, 1123, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        // A scale of 1/15 maps the paper onto the sheet: 11907 / 15 ≈ 794.
        PaintAlbumItems(p, m, 1 / 15.0, 1 / 15.0);
        p.end();
        // A new folder each time: a save over an album would also time the trash.
        const QString folder = JoinPath(fixture->dir.path(), QString::number(n++));
        QDir().mkpath(folder);
        const QString out = JoinPath(folder, QStringLiteral("out.alf"));
        if (!WriteAlbumFile(doc, out, fixture->prompter))
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(sheet.constBits());
    }
}
BENCHMARK(BM_AlbumLoadDrawSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform the caller chose; otherwise offscreen, so no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Lives on main's stack until return, so the fixture pointer stays valid through every
    // benchmark.
    Fixture f;
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
