// Pictures inside archives as the loader, the catalog's thumbnails and its file commands see
// them: each through a work copy of its own that is gone afterwards, and changes to a member
// made by rewriting its archive.
#include "archive/lharchive.h"
#include "archive/workextract.h"
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/slideshow.h"
#include "fileops/thumbnails.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/startup.h"
#include "fileops/safecopy.h"
#include "imaging/imagingerrors.h"
#include "imaging/loadpicture.h"
#include "testsupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>

#include <utime.h>

using namespace nubo;

namespace {

QStringList leftIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QStringList members(const QString& archive)
{
    return lha::PictureMembers(archive, [](const QString&) { return true; });
}

} // namespace

class TestLhaMembers : public QObject {
    Q_OBJECT
    QString home, dir, work, dest, arc;

    CatalogArchiveHooks hooks() const
    {
        CatalogArchiveHooks h;
        const QString w = work;
        h.extract = [w](const QString& a, const QString& m, QString* out) { return lha::WorkExtract(w, a, m, out); };
        h.remove = [](const QString& a, const QString& m) { return lha::DeleteMember(a, m); };
        h.rename = [](const QString& a, const QString& m, const QString& n) { return lha::RenameMember(a, m, n); };
        return h;
    }
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        app->settings.env.WorkDir = work;
        app->settings.env.CopyDir = dest;
        app->settings.env.CacheDir = home + "/cache";
        QDir().mkpath(home + "/cache");
        if (!MarkCacheRoot(home + "/cache"))
            qFatal("cannot mark the cache folder");
        return app;
    }
    // The members of p.lzh in the catalog, the given ones selected.
    void fill(CatalogListState& cat, const QList<int>& selected)
    {
        cat.CatalogList.clear();
        for (const char* n : { "a.png", "b.png" }) {
            CatalogEntry e;
            e.name = n;
            e.archiveName = "p.lzh";
            e.extension = "lzh";
            e.chosen = -1;
            cat.CatalogList << e;
        }
        for (int i : selected)
            cat.CatalogList[i].selected = -1;
        cat.DisplayOrder = { 0, 1 };
        cat.EntryCount = 2;
    }
    ConfirmFn accept()
    {
        return [](const CatalogConfirm&) { return true; };
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }
    // p.lzh holds a.png (64 x 48, red), pics/b.png (20 x 10, green) and a text file.
    void init()
    {
        dir = home + "/pics";
        work = home + "/work";
        dest = home + "/dest";
        for (const QString& d : { dir, work, dest, home + "/src", home + "/cache" })
            QDir(d).removeRecursively();
        for (const QString& d : { dir, work, dest, home + "/src/pics" })
            QDir().mkpath(d);
        QImage a(64, 48, QImage::Format_RGB32);
        a.fill(Qt::red);
        QImage b(20, 10, QImage::Format_RGB32);
        b.fill(Qt::green);
        QVERIFY(a.save(home + "/src/a.png"));
        QVERIFY(b.save(home + "/src/pics/b.png"));
        test::WriteFile(home + "/src/t.txt", "text");
        arc = dir + "/p.lzh";
        QString err;
        QVERIFY2(lha::Add(arc,
                     { { home + "/src/a.png", "a.png" }, { home + "/src/pics/b.png", "pics/b.png" },
                         { home + "/src/t.txt", "t.txt" } },
                     lha::AddMode::Add, &err),
            qPrintable(err));
    }

    // A slideshow shows a member out of its archive, never a plain file of the member's name
    // beside it, and leaves no copy behind.
    void slideShowsMember()
    {
        QImage plain(10, 10, QImage::Format_RGB32);
        plain.fill(Qt::blue);
        QVERIFY(plain.save(dir + "/a.png"));
        const SlidePicture member { dir + "/a.png", "p.lzh", false, 0 };
        QVERIFY(SlidePictureExists(member));
        const QImage shown = LoadSlidePicture(member, true, hooks().extract, work);
        QCOMPARE(shown.size(), QSize(64, 48));
        QCOMPARE(QColor(shown.pixel(0, 0)), QColor(Qt::red));
        QCOMPARE(leftIn(work), QStringList());
        QVERIFY(SlidePictureExists({ dir + "/b.png", "p.lzh", false, 1 })); // no plain file of its name
        QVERIFY(!SlidePictureExists({ dir + "/a.png", "gone.lzh", false, 0 }));
        QVERIFY(LoadSlidePicture({ dir + "/c.png", "p.lzh", false, 2 }, true, hooks().extract, work).isNull());
    }

    // The loader reads a member from a copy of its own and removes it; a member that cannot be
    // extracted leaves nothing to show.
    void loaderReadsMember_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("error");
        QTest::newRow("top level") << "a.png" << QSize(64, 48) << 0;
        QTest::newRow("in a folder") << "b.png" << QSize(20, 10) << 0;
        QTest::newRow("missing") << "c.png" << QSize(0, 0) << imgerr::kUnavailable;
    }
    void loaderReadsMember()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, error);
        LoadOptions o;
        o.archiveName = "p.lzh";
        o.workDir = work;
        o.extract = hooks().extract;
        const LoadedPicture lp = LoadPicture(dir + "/" + name, o);
        QCOMPARE(lp.error, error);
        QCOMPARE(lp.image.size(), size);
        QCOMPARE(lp.path.isEmpty(), error != 0);
        QCOMPARE(leftIn(work), QStringList());
        // Without the archiver nothing is loaded.
        LoadOptions noArchiver;
        noArchiver.archiveName = "p.lzh";
        noArchiver.workDir = work;
        QCOMPARE(LoadPicture(dir + "/" + name, noArchiver).error, imgerr::kUnavailable);
    }

    // A member's thumbnail is cached under its member name; the cache serves until the archive
    // changes; the work folder stays empty.
    void memberThumbnails()
    {
        ThumbnailOptions o;
        o.cacheDir = home + "/cache";
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir));
        ThumbnailRequest r;
        r.folder = dir;
        r.name = "a.png";
        r.archiveName = "p.lzh";
        r.memberSuffix = "12$";
        QCOMPARE(MakeThumbnail(o, r).error, imgerr::kUnavailable); // no archiver: nothing
        o.extract = hooks().extract;
        const ThumbnailResult first = MakeThumbnail(o, r);
        QCOMPARE(first.error, 0);
        QVERIFY(!first.fromCache);
        QCOMPARE(first.image.size(), QSize(64, 48));
        QVERIFY(first.size > 0);
        const QString cache = CatalogCacheFile(o, r);
        QVERIFY(cache.endsWith("/p.lzh/a.png.12$"));
        QVERIFY(QFileInfo::exists(cache));
        QVERIFY(MakeThumbnail(o, r).fromCache);
        // The archive rewritten after the cache file: made again.
        struct utimbuf t { 1000000000, 1000000000 };
        QVERIFY(::utime(QFile::encodeName(cache).constData(), &t) == 0);
        QVERIFY(!MakeThumbnail(o, r).fromCache);
        QCOMPARE(leftIn(work), QStringList());
    }

    // Copy, move (copy then delete from the archive), delete and rename of members.
    void memberCommands()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 1 });
        CatalogModel s(cat);
        s.CatalogSelectedCount = 1;
        CatalogCopyCommand(*app, s, dir, accept(), hooks(), FileWriter::System());
        QCOMPARE(QImage(dest + "/b.png").size(), QSize(20, 10));
        QCOMPARE(members(arc), (QStringList { "a.png", "pics/b.png", "t.txt" }));
        QCOMPARE(leftIn(work), QStringList());

        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        QVERIFY(CatalogMoveCommand(*app, s, dir, accept(), hooks(), FileWriter::System()));
        QCOMPARE(QImage(dest + "/b.png").size(), QSize(20, 10));
        QCOMPARE(members(arc), (QStringList { "a.png", "t.txt" }));
        QCOMPARE(leftIn(work), QStringList());

        // A member renamed in place is renamed inside its archive, never onto a taken name.
        fill(cat, {});
        cat.CatalogList[0].formerName = "a.png";
        cat.CatalogList[0].name = "z.png";
        cat.CatalogList[1].formerName = "b.png"; // gone from the archive
        cat.CatalogList[1].name = "y.png";
        const QList<RenameFailure> f = ApplyPendingRenames(cat, dir, hooks());
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].from, QString("b.png"));
        QCOMPARE(members(arc), (QStringList { "z.png", "t.txt" }));
        QVERIFY(cat.CatalogList[0].formerName.isEmpty());
        QCOMPARE(leftIn(dir), QStringList { "p.lzh" }); // no extracted copy left beside it

        // Delete asks nothing for members and removes them from the archive.
        fill(cat, {});
        cat.CatalogList[0].name = "z.png";
        QSet<int> deleted;
        QVERIFY(DeleteMarkedFiles(*app, cat, dir, { 0 }, 1, hooks(), &deleted));
        QCOMPARE(deleted, QSet<int> { 0 });
        QCOMPARE(members(arc), QStringList { "t.txt" });
        QVERIFY(!DeleteMarkedFiles(*app, cat, dir, { 0 }, 1, hooks(), &deleted));
        NUBO_VERIFY_SCRIPT(p);
    }

    // A member that cannot be extracted is not copied and keeps a move from deleting anything.
    void failedExtractionStopsTheDeletes()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 0, 1 });
        cat.CatalogList[0].name = "nothere.png";
        CatalogModel s(cat);
        s.CatalogSelectedCount = 2;
        QVERIFY(!CatalogMoveCommand(*app, s, dir, accept(), hooks(), FileWriter::System()));
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList { "b.png" });
        QCOMPARE(members(arc), (QStringList { "a.png", "pics/b.png", "t.txt" }));
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN(TestLhaMembers)
#include "tst_lhamembers.moc"
