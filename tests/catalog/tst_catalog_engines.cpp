/*
 * Checks the catalog's engines from plain arithmetic outward: the cell grid and page arithmetic,
 * thumbnail sizing and cache file names first, then MakeThumbnail writing and reading cache files
 * below a marked root, stamps inside JPEG files, the ThumbnailQueue's batches and ahead work
 * watched through QSignalSpy, and last CatalogModel's cell clicks, modes, marks and renames. Files
 * are written below the test home, most cases with a cache root of their own so one case's cache
 * files cannot serve another. setMtime forces file times wherever a case depends on a picture
 * being older or newer than its cache file.
 */
#include "catalog/cataloggrid.h"
#include "catalog/catalogmodel.h"
#include "fileops/thumbnails.h"
#include "catalog/pagejobs.h"
#include "core/appcontext.h"
#include "core/liststate.h"
#include "core/startup.h"
#include "fileops/fileengine.h"
#include "imaging/stamp.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <sys/stat.h>
#include <utime.h>

using namespace nubo;

namespace {
// Sets both access and modification time to secs; a failing utime fails the calling test through
// QVERIFY.
void setMtime(const QString& path, qint64 secs)
{
    struct utimbuf t { secs, secs };
    QVERIFY(::utime(QFile::encodeName(path).constData(), &t) == 0);
}
// Creates the folder, fills one colour and saves as JPEG; the path is returned so calls can be
// nested.
QString makeJpeg(const QString& path, QSize size, QColor c = Qt::blue)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    img.save(path, "JPEG");
    return path;
}
} // namespace

// Page layout, the thumbnail cache, modes and selection of the catalog.
class TestCatalogEngines : public QObject {
    Q_OBJECT
    QString home;

private Q_SLOTS:
    void initTestCase() { home = test::Home(); }

    void grid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // scroll bar 255, toolbar 390: height less 390 + 435.
        QTest::newRow("narrower than one cell") << 1500 + 254 << 3000 << 0 << 1;
        QTest::newRow("exactly one cell") << 1500 + 255 << 825 + 1380 << 1 << 1;
        QTest::newRow("design size") << 10920 << 7110 << 7 << 4;
        QTest::newRow("lower than one cell") << 9000 << 825 + 1379 << 5 << 0;
        // Sizes below the bars give 0, not negative counts.
        QTest::newRow("smaller than the bars") << 100 << 100 << 0 << 0;
    }
    void grid()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        QFETCH(int, rows);
        const CatalogGrid g = ComputeCatalogGrid(width, height, 255, 390);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.rows, rows);
    }

    void pages_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page exactly") << 28 << 28 << 1;
        QTest::newRow("one more") << 29 << 28 << 2;
        QTest::newRow("empty list") << 0 << 28 << 1;
        QTest::newRow("no cell: left alone") << 10 << 0 << 0;
        // Pages round up: 10000 / 48 is 208.3, so 209; an empty list still has one page, while
        // zero cells give 0.
        QTest::newRow("ten thousand") << 10000 << 48 << 209;
    }
    void pages()
    {
        QFETCH(int, entries);
        QFETCH(int, cells);
        QFETCH(int, pages);
        QCOMPARE(CatalogPageCount(entries, cells), pages);
    }

    // The scroll bar while the list is still being examined reaches one page past the last full
    // one, never below the page shown, and no further than the pages found once all is examined.
    void checkingPages_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("pages");
        // With 12 cells: while examining, entries / 12 + 1, so 12 gives 2 and 36 gives 4; once
        // done, the rounded-up count, so 36 gives 3; either way at least the current page, so 24
        // done on page 3 stays at 3.
        QTest::newRow("nothing examined yet") << 0 << false << 1 << 1;
        QTest::newRow("first page full") << 12 << false << 1 << 2;
        QTest::newRow("part of the second found") << 15 << false << 2 << 2;
        QTest::newRow("back on page one keeps the pages found") << 36 << false << 1 << 4;
        QTest::newRow("all examined, last page partly full") << 15 << true << 2 << 2;
        QTest::newRow("all examined from page one") << 36 << true << 1 << 3;
        QTest::newRow("all examined on an empty page") << 24 << true << 3 << 3;
        QTest::newRow("no picture at all") << 0 << true << 1 << 1;
    }
    void checkingPages()
    {
        QFETCH(int, entries);
        QFETCH(bool, done);
        QFETCH(int, current);
        QFETCH(int, pages);
        QCOMPARE(CheckingPageCount(entries, 12, done, current), pages);
        // Without cells the count is 0 whatever the other arguments.
        QCOMPARE(CheckingPageCount(entries, 0, done, current), 0);
    }

    void pageEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        // Zero or an empty entry returns 0, which leaves the page as it is; larger numbers are
        // clamped to the last page.
        QTest::newRow("zero leaves the page") << "0" << 0;
        QTest::newRow("empty leaves the page") << "" << 0;
        QTest::newRow("above the last") << "999" << 7;
        QTest::newRow("inside") << "3" << 3;
        QTest::newRow("last") << "7" << 7;
    }
    void pageEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        QCOMPARE(PageFromEntry(text, 7), page);
    }

    void relayout()
    {
        // Page 3 of 28 cells starts at 57; with 12 cells that position is on page 5.
        QCOMPARE(PageRangeOf(3, 28).first, 57);
        QCOMPARE(PageRangeOf(3, 28).last, 84);
        // Position 57 at 12 cells per page falls on (57 − 1) / 12 + 1 = 5.
        QCOMPARE(PageAfterRelayout(57, 60, 12), 5);
        // Beyond the end of the list: page 1.
        QCOMPARE(PageAfterRelayout(57, 50, 12), 1);
        // Cell 9 with 7 columns is the second cell of the second row: one cell width (1500) in,
        // one cell height (1380) below the 390 toolbar.
        QCOMPARE(CellOrigin(9, 7, 390), QPoint(1500, 390 + 1380));
    }

    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("twips");
        QTest::addColumn<QSize>("thumb");
        // The picture is fitted into 92 x 68 pixels at 15 twips per pixel, keeping its aspect and
        // rounding: 640 x 480 scales by 68/480 to 90.7, so 91; 1080 · 92/1920 = 51.75 gives 52.
        QTest::newRow("640x480") << QSize(640, 480) << 15.0 << QSize(91, 68);
        QTest::newRow("16:9") << QSize(1920, 1080) << 15.0 << QSize(92, 52);
        QTest::newRow("fits: kept") << QSize(92, 68) << 15.0 << QSize(92, 68);
        // Pictures that already fit are never enlarged.
        QTest::newRow("small: kept") << QSize(40, 30) << 15.0 << QSize(40, 30);
        QTest::newRow("tall") << QSize(100, 1000) << 15.0 << QSize(7, 68);
        // Halving the twips doubles the box to 184 x 136: 640 · 136/480 = 181.3, so 181.
        QTest::newRow("hidpi twips") << QSize(640, 480) << 7.5 << QSize(181, 136);
        // A side never drops below one pixel, though 1 · 92/5000 would round to 0.
        QTest::newRow("a line") << QSize(5000, 1) << 15.0 << QSize(92, 1);
    }
    void thumbnailSize()
    {
        QFETCH(QSize, picture);
        QFETCH(double, twips);
        QFETCH(QSize, thumb);
        QCOMPARE(ThumbnailSize(picture, twips, twips), thumb);
    }

    void cacheNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("cacheFile");
        // The cache file repeats the picture's folder below the cache directory, the slash of
        // "/c/" and the folder's leading one ending up as one, and keeps the name exactly as
        // given.
        QTest::newRow("jpg") << "/p/Cats" << "a.jpg" << "" << "/c/p/Cats/a.jpg";
        QTest::newRow("bmp beside it") << "/p/Cats" << "a.bmp" << "" << "/c/p/Cats/a.bmp";
        QTest::newRow("dotted folder, upper extension") << "/p/my.pics"
                                                        << "A.Tar.JPG"
                                                        << ""
                                                        << "/c/p/my.pics/A.Tar.JPG";
        QTest::newRow("trailing blank") << "/p"
                                        << "y.jpg "
                                        << ""
                                        << "/c/p/y.jpg ";
        QTest::newRow("no dot") << "/p" << "README" << "" << "/c/p/README";
        // An archive member goes into a folder named after its archive, with the shown suffix
        // added to its name, so the same member in two archives never shares a file.
        QTest::newRow("member") << "/p"
                                << "x.gif"
                                << "one.lzh"
                                << "/c/p/one.lzh/x.gif.09$";
        QTest::newRow("member, upper case") << "/p"
                                            << "x.GIF"
                                            << "one.lzh"
                                            << "/c/p/one.lzh/x.GIF.09$";
        QTest::newRow("same member, other archive") << "/p"
                                                    << "x.gif"
                                                    << "two.lzh"
                                                    << "/c/p/two.lzh/x.gif.09$";
    }
    void cacheNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, archive);
        QFETCH(QString, cacheFile);
        ScriptedPrompter p;
        AppContext app(p, MakeCoreState(home, QString()));
        CatalogEntry e;
        e.name = name;
        e.archiveName = archive;
        ThumbnailOptions o;
        o.cacheDir = "/c/";
        // ThumbnailRequest::Of builds the request from the folder and the entry; only cacheDir is
        // set in the options.
        QCOMPARE(CatalogCacheFile(o, ThumbnailRequest::Of(app, folder, e, 0)), cacheFile);
    }

    // The first fill writes the cache; the next one reads it; a changed picture is made again.
    void cacheFilledAndRebuiltWhenStale()
    {
        const QString dir = home + "/stale";
        makeJpeg(dir + "/a.jpg", QSize(640, 480), Qt::blue);
        // An old time keeps the picture older than the cache file written next.
        setMtime(dir + "/a.jpg", 1000000000);
        ThumbnailOptions o;
        o.cacheDir = home + "/cache";
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir)); // cache files are written only below a marked root
        ThumbnailRequest r;
        r.folder = dir;
        r.name = "a.jpg";
        ThumbnailResult first = MakeThumbnail(o, r);
        QCOMPARE(first.error, 0);
        QVERIFY(!first.fromCache);
        QCOMPARE(first.image.size(), QSize(91, 68));
        const QString cache = CatalogCacheFile(o, r);
        QVERIFY(QFileInfo::exists(cache));
        QVERIFY(QDir(QFileInfo(cache).path()).entryList(QDir::Files).size() == 1); // no temporary left

        ThumbnailResult second = MakeThumbnail(o, r);
        QVERIFY(second.fromCache);
        QCOMPARE(second.image.size(), QSize(91, 68));

        makeJpeg(dir + "/a.jpg", QSize(480, 640), Qt::red); // changed, now newer than its cache file
        ThumbnailResult third = MakeThumbnail(o, r);
        QVERIFY(!third.fromCache);
        // 480 x 640 fits as 480 · 68/640 = 51 wide, and the red centre shows the new picture was
        // read, not the old cache file.
        QCOMPARE(third.image.size(), QSize(51, 68));
        QVERIFY(qRed(third.image.pixel(25, 34)) > 200);
    }

    // Pictures whose names differ only in case or a trailing blank keep a cache file each:
    // neither shows the other's thumbnail, and deleting one keeps the other's.
    void cacheFilePerExactName()
    {
        const QString dir = home + "/exactcache";
        const QStringList names { "x.jpg", "x.JPG", "x.jpg " };
        const QList<QColor> colours { Qt::red, Qt::green, Qt::blue };
        for (int i = 0; i < names.size(); ++i)
            makeJpeg(dir + "/" + names[i], QSize(200, 150), colours[i]);
        ThumbnailOptions o;
        o.cacheDir = home + "/exactcache-root";
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir));
        auto request = [&](const QString& name) {
            ThumbnailRequest r;
            r.folder = dir;
            r.name = name;
            return r;
        };
        // The first round writes three cache files and reads none, so no name found another's
        // file.
        for (const QString& n : names)
            QVERIFY(!MakeThumbnail(o, request(n)).fromCache);
        for (int i = 0; i < names.size(); ++i) {
            const ThumbnailResult t = MakeThumbnail(o, request(names[i]));
            QVERIFY(t.fromCache);
            const QColor got = t.image.pixelColor(t.image.width() / 2, t.image.height() / 2);
            // The thumbnails pass through JPEG, so each centre colour only needs to lie within 40
            // of its picture's own.
            QVERIFY2(qAbs(got.red() - colours[i].red()) < 40 && qAbs(got.green() - colours[i].green()) < 40
                    && qAbs(got.blue() - colours[i].blue()) < 40,
                qPrintable(names[i]));
        }
        ScriptedPrompter p;
        AppContext app(p, MakeCoreState(home, QString()));
        app.settings.env.CacheDir = o.cacheDir;
        // Deleting by full path removes only the cache file of that exact name.
        DeleteCacheFileOf(app, dir + "/x.JPG");
        QVERIFY(!QFileInfo::exists(CatalogCacheFile(o, request("x.JPG"))));
        QVERIFY(QFileInfo::exists(CatalogCacheFile(o, request("x.jpg"))));
        QVERIFY(QFileInfo::exists(CatalogCacheFile(o, request("x.jpg "))));
    }

    // A semi-transparent picture is drawn over the cell's gray before it is cached, so the
    // cell read back from the cache looks like the one made fresh (no black silhouette).
    void transparentPictureCachedAsShown()
    {
        const QString dir = home + "/alpha";
        QDir().mkpath(dir);
        QImage img(200, 150, QImage::Format_ARGB32);
        img.fill(QColor(255, 0, 0, 128));
        QVERIFY(img.save(dir + "/half.png", "PNG"));
        ThumbnailOptions o;
        o.cacheDir = home + "/cache-alpha";
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir));
        ThumbnailRequest r;
        r.folder = dir;
        r.name = "half.png";
        const ThumbnailResult fresh = MakeThumbnail(o, r);
        QCOMPARE(fresh.error, 0);
        QVERIFY(!fresh.fromCache);
        const ThumbnailResult cached = MakeThumbnail(o, r);
        QVERIFY(cached.fromCache);
        QCOMPARE(cached.image.size(), fresh.image.size());
        const QPoint mid(fresh.image.width() / 2, fresh.image.height() / 2);
        const QColor a = fresh.image.pixelColor(mid), b = cached.image.pixelColor(mid);
        // Red at alpha 128 over gray 192 mixes to about 255 · 0.5 + 192 · 0.5 ≈ 223 red and 192 ·
        // 0.5 = 96 green, which the fresh thumbnail must show.
        QVERIFY2(qAbs(a.red() - 223) <= 3 && qAbs(a.green() - 96) <= 3, qPrintable(a.name()));
        // The cached copy may differ from the fresh one by at most 8 per channel.
        QVERIFY2(qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8,
            qPrintable(a.name() + " " + b.name()));
    }

    // A photo taken turned is cached upright; with the option off it is cached as stored.
    void uprightThumbnailCached()
    {
        const QString dir = home + "/upright";
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // Orientation 6 stores the 640 x 480 pixels turned, so upright it is 480 x 640 and fits as
        // 51 x 68.
        test::WriteFile(dir + "/p.jpg", test::JpegWithOrientation(img, 6));
        ThumbnailOptions o;
        o.cacheDir = home + "/cache-upright";
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir));
        ThumbnailRequest r;
        r.folder = dir;
        r.name = "p.jpg";
        QCOMPARE(MakeThumbnail(o, r).image.size(), QSize(51, 68));
        const ThumbnailResult cached = MakeThumbnail(o, r);
        QVERIFY(cached.fromCache);
        QCOMPARE(cached.image.size(), QSize(51, 68));
        // With upright off and skipCache set, the cached upright file is not used, and the stored
        // 640 x 480 fits as 91 x 68.
        o.upright = false;
        r.skipCache = 1;
        QCOMPARE(MakeThumbnail(o, r).image.size(), QSize(91, 68));
        // The stamp of such a photo is turned like the photo.
        QCOMPARE(AddStampToJpeg(dir + "/p.jpg", QSize(80, 60)), 0);
        // Cache off, so the stamp now provides the thumbnail.
        o.cache = false;
        o.upright = true;
        r.skipCache = 0;
        QCOMPARE(MakeThumbnail(o, r).image.size(), QSize(51, 68)); // unturned it would be 80 x 60
    }

    void stampShownWithoutCache()
    {
        const QString dir = home + "/stamp";
        const QString pic = makeJpeg(dir + "/s.jpg", QSize(400, 300));
        // With the cache off the thumbnail is the stamp's own 80 x 60, and no cache file appears.
        QCOMPARE(AddStampToJpeg(pic, QSize(80, 60)), 0);
        ThumbnailOptions o;
        o.cacheDir = home + "/cache2";
        o.cache = false;
        ThumbnailRequest r;
        r.folder = dir;
        r.name = "s.jpg";
        const ThumbnailResult t = MakeThumbnail(o, r);
        QCOMPARE(t.error, 0);
        QCOMPARE(t.image.size(), QSize(80, 60));
        QVERIFY(!QFileInfo::exists(CatalogCacheFile(o, r)));
    }

    // The stamp goes in without touching the picture's bytes or its date.
    void stampSaveKeepsPictureAndDate()
    {
        const QString pic = makeJpeg(home + "/keep/k.jpg", QSize(640, 480), Qt::green);
        setMtime(pic, 1200000000);
        // Decoded before the stamp goes in, to compare pixels afterwards.
        QImage before(pic);
        int err = -1;
        const QByteArray original = [&] {
            QFile f(pic);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // StampSaveProc returns true when it stored the stamp; err receives its error code, 0
        // here.
        QVERIFY(StampSaveProc(pic, 91, 68, &err));
        QCOMPARE(err, 0);
        // The version without the stamp is in the trash.
        QFile trashed(home + "/xdg/Trash/files/k.jpg");
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), original);
        QCOMPARE(QFileInfo(pic).lastModified().toSecsSinceEpoch(), 1200000000);
        QImage stamp;
        QCOMPARE(ReadStamp(pic, &stamp), 0);
        QCOMPARE(stamp.size(), QSize(91, 68));
        // The picture still decodes to the same pixels.
        QCOMPARE(QImage(pic), before);
        // Not a JPEG: left alone, no error.
        QImage(10, 10, QImage::Format_RGB32).save(home + "/keep/b.bmp");
        QVERIFY(!StampSaveProc(home + "/keep/b.bmp", 5, 5, &err));
        QCOMPARE(err, 0);
    }

    void queueReportsEachCellAndDropsCancelled()
    {
        const QString dir = home + "/queue";
        for (int i = 0; i < 6; ++i)
            makeJpeg(dir + QString("/%1.jpg").arg(i), QSize(320, 240));
        ThumbnailQueue q(nullptr, 2);
        ThumbnailOptions o;
        o.cacheDir = home + "/cache3";
        QList<ThumbnailJob> jobs;
        for (int i = 0; i < 6; ++i) {
            ThumbnailJob j;
            j.cell = i + 1;
            j.entry = i;
            j.request.folder = dir;
            j.request.name = QString("%1.jpg").arg(i);
            jobs << j;
        }
        QSignalSpy ready(&q, &ThumbnailQueue::Ready);
        QSignalSpy finished(&q, &ThumbnailQueue::Finished);
        // Start returns an id for its batch; starting a second batch drops the first, so only the
        // second reports Ready and Finished.
        const quint64 dropped = q.Start(o, jobs);
        const quint64 batch = q.Start(o, jobs.mid(0, 3));
        QVERIFY(finished.wait(5000));
        // Waiting for idle and processing events lets any late signal of the dropped batch arrive
        // before the spies are read.
        q.WaitForIdle();
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toULongLong(), batch);
        QSet<int> cells;
        // Each Ready carries the batch id first and the cell number second.
        for (const auto& args : ready) {
            QCOMPARE(args[0].toULongLong(), batch);
            QVERIFY(args[0].toULongLong() != dropped);
            cells.insert(args[1].toInt());
        }
        // Only the three cells of the second batch were reported.
        QCOMPARE(cells, (QSet<int> { 1, 2, 3 }));
    }

    // A batch whose jobs come one by one finishes only once sealed and every job is in.
    void queueOpenBatchFinishesWhenSealed()
    {
        const QString dir = home + "/queue2";
        makeJpeg(dir + "/0.jpg", QSize(64, 48));
        ThumbnailQueue q(nullptr, 2);
        ThumbnailOptions o;
        o.cacheDir = home + "/cache4";
        QSignalSpy ready(&q, &ThumbnailQueue::Ready);
        QSignalSpy finished(&q, &ThumbnailQueue::Finished);
        // Begin opens a batch with no jobs; the queue stays busy until that batch is sealed and
        // done.
        const quint64 batch = q.Begin(o);
        QVERIFY(q.Busy());
        ThumbnailJob j;
        j.cell = 1;
        j.request.folder = dir;
        j.request.name = "0.jpg";
        q.Add(j);
        QVERIFY(ready.wait(5000));
        QCoreApplication::processEvents();
        // The job's Ready came, yet Finished waits for Seal.
        QVERIFY(finished.isEmpty());
        QVERIFY(q.Busy());
        q.Seal();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toULongLong(), batch);
        QVERIFY(!q.Busy());
        // Sealed with nothing added: finished all the same.
        const quint64 empty = q.Begin(o);
        q.Seal();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().first().toULongLong(), empty);
    }

    // The rest of the folder goes into the cache: missing and outdated files are made, a
    // current one is not read again; a new page drops what is left of it.
    void aheadMakesMissingCacheFilesOnly()
    {
        const QString dir = home + "/ahead";
        QList<ThumbnailRequest> requests;
        for (int i = 0; i < 5; ++i) {
            makeJpeg(dir + QString("/%1.jpg").arg(i), QSize(320, 240));
            setMtime(dir + QString("/%1.jpg").arg(i), 1000000000);
            ThumbnailRequest r;
            r.folder = dir;
            r.name = QString("%1.jpg").arg(i);
            requests << r;
        }
        ThumbnailOptions o;
        o.cacheDir = home + "/cache-ahead";
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir));
        // Cache files for pictures 0 and 1 are faked: 0's is written now, newer than its picture,
        // and 1's is then set older than its picture.
        const QString current = CatalogCacheFile(o, requests[0]), stale = CatalogCacheFile(o, requests[1]);
        test::WriteFile(current, "kept as it is");
        test::WriteFile(stale, "older than its picture");
        setMtime(stale, 900000000);
        ThumbnailQueue q(nullptr, 2);
        QSignalSpy done(&q, &ThumbnailQueue::AheadFinished);
        QSignalSpy ready(&q, &ThumbnailQueue::Ready);
        // Ahead work reports only AheadFinished; it fills cache files and sends nothing to cells.
        q.StartAhead(o, requests);
        QVERIFY(q.AheadBusy());
        QVERIFY(done.wait(10000));
        QCOMPARE(done.size(), 1);
        QVERIFY(!q.AheadBusy());
        QVERIFY(ready.isEmpty()); // nothing for the cells
        QFile kept(current);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The current cache file was not rewritten, while the other four were made as real 91 x 68
        // JPEGs.
        QCOMPARE(kept.readAll(), QByteArray("kept as it is"));
        for (int i = 1; i < 5; ++i) {
            QImage img;
            QVERIFY2(img.load(CatalogCacheFile(o, requests[i]), "JPEG"), qPrintable(requests[i].name));
            QCOMPARE(img.size(), QSize(91, 68));
        }

        // Dropped by the next page: no end is reported for it.
        for (ThumbnailRequest& r : requests)
            r.name.replace(".jpg", "b.jpg");
        for (int i = 0; i < 5; ++i)
            makeJpeg(dir + QString("/%1b.jpg").arg(i), QSize(320, 240));
        // Begin for a new page stops the ahead work at once, and the dropped run never reports
        // AheadFinished.
        q.StartAhead(o, requests);
        q.Begin(o);
        QVERIFY(!q.AheadBusy());
        q.Seal();
        q.WaitForIdle();
        QCoreApplication::processEvents();
        // Still only the single AheadFinished of the first run.
        QCOMPARE(done.size(), 1);
    }

    // The following pages first, then the earlier ones; archive members wait for their page.
    void aheadOrder_data()
    {
        QTest::addColumn<int>("pageFirst");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QStringList>("names");
        // Display order p6 p5 p4 p3 m2 p1 p0 (m2 a member).
        QTest::newRow("middle page") << 3 << 2 << QStringList { "p1", "p0", "p6", "p5" };
        // Page p6 p5 p4, so only later entries: p3, p1, p0.
        QTest::newRow("first page") << 1 << 3 << QStringList { "p3", "p1", "p0" };
        // Position 7 shows p0, so all earlier entries but the member come, in display order.
        QTest::newRow("last page") << 7 << 2 << QStringList { "p6", "p5", "p4", "p3", "p1" };
        QTest::newRow("no cells") << 1 << 0 << QStringList {};
    }
    void aheadOrder()
    {
        QFETCH(int, pageFirst);
        QFETCH(int, cells);
        QFETCH(QStringList, names);
        ScriptedPrompter p;
        AppContext app(p, MakeCoreState(home, QString()));
        CatalogListState& cat = app.browser.catalog;
        for (int i = 0; i < 7; ++i) {
            CatalogEntry e;
            e.name = QString(i == 2 ? "m%1" : "p%1").arg(i);
            if (i == 2)
                e.archiveName = "a.lzh";
            cat.CatalogList << e;
            // Prepending reverses the order, so display position 1 holds entry 6.
            cat.DisplayOrder.prepend(i);
        }
        cat.EntryCount = 7;
        QStringList got;
        for (const ThumbnailRequest& r : AheadRequests(app, home, pageFirst, cells)) {
            got << r.name;
            // Ahead requests never skip the cache.
            QCOMPARE(r.skipCache, 0);
        }
        QCOMPARE(got, names);
    }

    // A picture's header comes with its thumbnail, fresh or from the cache, upright.
    void infoComesWithThumbnail_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("upright");
        QTest::addColumn<QSize>("size");
        QTest::newRow("plain") << 1 << true << QSize(640, 480);
        QTest::newRow("turned photo") << 6 << true << QSize(480, 640);
        QTest::newRow("turned photo, as stored") << 6 << false << QSize(640, 480);
    }
    void infoComesWithThumbnail()
    {
        QFETCH(int, orientation);
        QFETCH(bool, upright);
        QFETCH(QSize, size);
        // A folder per row keeps one row's cache from answering another's.
        const QString dir = home + "/info" + QString::number(orientation) + (upright ? "u" : "s");
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::green);
        test::WriteFile(dir + "/p.jpg", test::JpegWithOrientation(img, orientation));
        ThumbnailOptions o;
        o.cacheDir = dir + "/cache";
        o.upright = upright;
        QDir().mkpath(o.cacheDir);
        QVERIFY(MarkCacheRoot(o.cacheDir));
        ThumbnailRequest r;
        r.folder = dir;
        r.name = "p.jpg";
        r.wantInfo = true;
        // The same header comes fresh and from the cache, with width and height swapped for the
        // turned photo only when upright is on.
        for (bool cached : { false, true }) {
            const ThumbnailResult t = MakeThumbnail(o, r);
            QCOMPARE(t.fromCache, cached);
            QCOMPARE(QSize(t.info.width, t.info.height), size);
            QCOMPARE(t.info.bits, 24);
            QVERIFY(t.info.format != 0);
        }
        r.wantInfo = false;
        // Without wantInfo the header stays empty, format 0.
        QCOMPARE(MakeThumbnail(o, r).info.format, 0);
    }

    void highlightToggles()
    {
        CatalogListState cat;
        for (int i = 0; i < 3; ++i) {
            CatalogEntry e;
            e.name = QString("p%1.jpg").arg(i);
            cat.CatalogList << e;
            cat.DisplayOrder << i;
        }
        cat.EntryCount = 3;
        CatalogModel s(cat);
        s.InitVariable();
        s.ClearCells(4);
        // Cells 1 to 3 hold entries 0 to 2; cell 4 stays empty.
        for (int i = 1; i <= 3; ++i)
            s.FillCell(i, i - 1);
        s.EnterViewMode();
        s.panel0[0] = "before";
        // A left click in view mode highlights the cell and puts its number and name in panel 0.
        QVERIFY(s.ClickCell(2, true));
        QCOMPARE(s.cells[1].colours, cellcolour::kHighlighted);
        QCOMPARE(s.Panel0Text(), QString("No.2  p1.jpg"));
        QCOMPARE(s.CurrentFileName, QString("p1.jpg"));
        // Another cell moves the highlight; clicking it again removes it.
        QVERIFY(s.ClickCell(3, true));
        QCOMPARE(s.cells[1].colours, cellcolour::kPlain);
        QVERIFY(s.ClickCell(3, true));
        QCOMPARE(s.highlighted, 0);
        QCOMPARE(s.cells[2].colours, cellcolour::kPlain);
        // Removing the highlight restores the panel 0 text that was there before it.
        QCOMPARE(s.Panel0Text(), QString("before"));
        // An empty cell does nothing.
        QVERIFY(!s.ClickCell(4, true));
        // The right button selects, and the main list follows.
        QList<QPair<int, bool>> synced;
        s.mainListSync = [&](int row, bool v) { synced << qMakePair(row, v); };
        // Entry 0 is given main list row 7, which the sync must report.
        cat.CatalogList[0].listRow = 7;
        QVERIFY(s.ClickCell(1, false));
        QCOMPARE(s.cells[0].colours, cellcolour::kSelected);
        QCOMPARE(s.CatalogSelectedCount, 1);
        QCOMPARE(synced, (QList<QPair<int, bool>> { { 7, true } }));
    }

    void selectionAndMarks()
    {
        CatalogListState cat;
        for (int i = 0; i < 4; ++i) {
            CatalogEntry e;
            e.name = QString("p%1.jpg").arg(i);
            e.listRow = i;
            cat.CatalogList << e;
            cat.DisplayOrder << i;
        }
        cat.EntryCount = 4;
        cat.CatalogList[3].listRow = -1; // no row: cannot be selected
        CatalogModel s(cat);
        s.InitVariable();
        s.ClearCells(4);
        for (int i = 1; i <= 4; ++i)
            s.FillCell(i, i - 1);
        s.EnterSelectMode();
        s.ClickCell(1, true);
        // Cell 4's entry has no row, so only cell 1 becomes selected.
        s.ClickCell(4, true);
        QCOMPARE(s.CatalogSelectedCount, 1);
        // SelectPage selects the page's selectable entries: three of the four.
        s.SelectPage(0);
        QCOMPARE(s.CatalogSelectedCount, 3);
        QCOMPARE(s.ToolButtonEnable(false).value("PicDelete"), true);
        // In this mode clicks set marks instead of selecting, and the delete button is off.
        s.EnterCopyDeleteMoveMode();
        QCOMPARE(s.ToolButtonEnable(false).value("PicDelete"), false);
        s.ClickCell(2, true); // delete mark
        s.ClickCell(2, false); // and copy mark: a move
        QCOMPARE(s.cells[1].colours, cellcolour::kMoveMark);
        QCOMPARE(s.panel3, QString("2"));
        // With a mark set, AllProc is enabled.
        QCOMPARE(s.ToolButtonEnable(false).value("AllProc"), true);
        // Leaving the marking mode clears both marks.
        s.EnterViewMode();
        QCOMPARE(cat.CatalogList[1].mark1 + cat.CatalogList[1].mark2, 0);
        // GroupedNumber groups by thousands with commas and returns an empty string for 0.
        QCOMPARE(GroupedNumber(1234567), QString("1,234,567"));
        QCOMPARE(GroupedNumber(0), QString());
    }

    void renameTwiceKeepsFirstFormerName()
    {
        CatalogListState cat;
        CatalogEntry e;
        e.name = "a.jpg";
        cat.CatalogList << e;
        CatalogModel s(cat);
        s.ClearCells(1);
        s.FillCell(1, 0);
        // A second rename keeps the name still on disk in formerName, so a pending rename goes
        // from a.jpg straight to c.jpg.
        s.CommitRename(1, "b.jpg");
        s.CommitRename(1, "c.jpg");
        QCOMPARE(cat.CatalogList[0].formerName, QString("a.jpg"));
        QCOMPARE(cat.CatalogList[0].name, QString("c.jpg"));
        QVERIFY(s.renamesPending);
    }
};

NUBO_TEST_MAIN(TestCatalogEngines)
#include "tst_catalog_engines.moc"
