// Pictures brought onto the album sheet from a web page or the catalog's page, and turned.
#include "album/albumimport.h"
#include "core/filenames.h"
#include "testsupport.h"
#include "weblist/webpage.h"

#include <QGuiApplication>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

using namespace nubo;
using namespace nubo::album;
using nubo::test::WriteFile;

namespace {

// Solid single-colour RGB32 image of the given size, red unless a colour is given; the tests use
// it as loaded picture content and as a known pixel colour to check after a turn.
QImage picture(int w, int h, QColor c = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Creates every folder up to the last '/' so the PNG can be written into a fresh tree, and returns
// the path so a caller can use the call inline.
QString savePicture(const QString& path, int w, int h)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    picture(w, h).save(path, "PNG");
    return path;
}

} // namespace

class TestAlbumImport : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a name as written in a page with the path it should resolve to against the
    // folder /web/page; an empty expected value means the name must be refused.
    void resolvePageName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "jpeg1/a b.jpg" << "/web/page/jpeg1/a b.jpg";
        QTest::newRow("up") << "../pics/a.jpg" << "/web/pics/a.jpg";
        // "." drops out and "x/.." cancels itself, so only a.jpg is left under /web/page.
        QTest::newRow("dots") << "./x/../a.jpg" << "/web/page/a.jpg";
        // Four ".." steps from /web/page climb past the root; the expected result stops at /
        // rather than being refused.
        QTest::newRow("above root") << "../../../../a.jpg" << "/a.jpg";
        QTest::newRow("absolute") << "/srv/p/../a.jpg" << "/srv/a.jpg";
        // A file URL resolves only with an empty host or localhost; any other host, like the other
        // schemes below, gives an empty result.
        QTest::newRow("file url") << "file:///srv/a.jpg" << "/srv/a.jpg";
        QTest::newRow("file localhost") << "file://localhost/srv/a.jpg" << "/srv/a.jpg";
        QTest::newRow("file other host") << "file://elsewhere/srv/a.jpg" << "";
        QTest::newRow("http") << "http://example.org/a.jpg" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("data") << "data:image/png;base64,AAAA" << "";
        // A colon inside a plain name is not taken as a scheme, so the name stays relative to the
        // page folder.
        QTest::newRow("colon in a name") << "a:b.jpg" << "/web/page/a:b.jpg";
        QTest::newRow("empty") << "" << "";
        // A name holding a NUL character is refused outright.
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral(".jpg") << "";
    }
    void resolvePageName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ResolvePageName(QStringLiteral("/web/page"), name), expected);
    }

    // A hostile page: only the regular picture files it names are read; a device, a FIFO (which
    // would block a reader), a folder, a text file and remote names give nothing.
    void hostilePageImportsOnlyPictures()
    {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("site"));
        // The name mixes quotes, an attribute-like fragment, percent, hash, ampersand and angle
        // bracket, so the file is reached only if EncodeLinkPath and the page reader carry every
        // one of them through unchanged.
        const QString odd = QStringLiteral("a\" onerror=alert(1) x=\"%#&<.png");
        savePicture(dir.filePath(QStringLiteral("site/jpeg1/")) + odd, 40, 30);
        // The FIFO must really exist, or the test would not cover the case where opening it would
        // block.
        QVERIFY(::mkfifo(qPrintable(dir.filePath(QStringLiteral("site/fifo.png"))), 0600) == 0);
        // notes.png ends in .png but holds text, so only decoding it can show it is not a picture.
        WriteFile(dir.filePath(QStringLiteral("site/notes.png")), "not a picture");
        QDir().mkpath(dir.filePath(QStringLiteral("site/folder.png")));
        QStringList lines = WebPageHeaderLines();
        auto cell = [](const QString& src) { return FormatPictureCell(true, src, src, 40, 30); };
        // Eight ".." steps from the site folder reach the root, so this name resolves to
        // /dev/zero.
        lines << cell(QStringLiteral("../../../../../../../../dev/zero"));
        lines << cell(QStringLiteral("fifo.png")) << cell(QStringLiteral("folder.png")) << cell(QStringLiteral("notes.png"));
        // /etc/passwd is absolute and resolves as it stands; it yields no picture because it does
        // not decode as one.
        lines << cell(QStringLiteral("http://example.org/x.png")) << cell(QStringLiteral("/etc/passwd"));
        lines << cell(QStringLiteral("jpeg1/") + EncodeLinkPath(odd));
        lines << WebPageFooterLines();
        // The cells joined with CRLF and written as UTF-8 form 1.htm inside the site folder, which
        // is also the folder every name resolves against.
        const QString path = WriteFile(page + QStringLiteral("/1.htm"), lines.join(QStringLiteral("\r\n")).toUtf8());

        QList<WebPageRecord> read;
        // ReadWebPage fills read with one record per picture cell; the test expects 0 for a page
        // it can parse.
        QCOMPARE(ReadWebPage(path, &read), 0);
        // Seven cells go in and only the http one resolves to nothing, so six records remain, none
        // of them loaded yet.
        const QList<ImportRecord> records = ImportListFromPage(page, read);
        QCOMPARE(records.size(), 6); // the http name leads nowhere
        AlbumModel m;
        QStringList loaded;
        // The site folder is the current folder and no album folder is given, so no fallback
        // applies; the loader lists each source that gave an image.
        const ImportOutcome out = PlaceImportList(m, records, {}, [&](const ImportRecord& r) {
            const ImportLoad l = LoadImportPicture(r, page, QString());
            if (!l.image.isNull())
                loaded << r.source;
            return l;
        });
        // Of the six records only the encoded odd name loads, so exactly one picture is placed.
        QCOMPARE(out.placed, 1);
        QCOMPARE(loaded, QStringList { page + QStringLiteral("/jpeg1/") + odd });
        QCOMPARE(m.LivePictures(), 1);
        // The placed picture's link keeps the resolved path, odd characters included.
        QCOMPARE(m.Picture(1).link, page + QStringLiteral("/jpeg1/") + odd);
    }

    void regularFilesOnly()
    {
        QTemporaryDir dir;
        const QString file = WriteFile(dir.filePath(QStringLiteral("f")), "x");
        // A symlink to a regular file also counts; a folder, a device and a missing name do not.
        QVERIFY(IsRegularFile(file));
        QVERIFY(::symlink(qPrintable(file), qPrintable(dir.filePath(QStringLiteral("link")))) == 0);
        QVERIFY(IsRegularFile(dir.filePath(QStringLiteral("link"))));
        QVERIFY(!IsRegularFile(dir.path()));
        QVERIFY(!IsRegularFile(QStringLiteral("/dev/zero")));
        QVERIFY(!IsRegularFile(dir.filePath(QStringLiteral("missing"))));
        // A Shift-JIS name that is not UTF-8.
        const QString sjis = NameFromNative(QByteArray("\x89\xe6\x91\x9c.png"));
        // Writing and checking through the QString name exercises the round trip back to the same
        // native bytes.
        WriteFile(dir.filePath(sjis), "x");
        QVERIFY(IsRegularFile(dir.filePath(sjis)));
        // The temporary folder cannot remove a name that is not UTF-8 itself.
        QCOMPARE(::unlink(NativeName(dir.filePath(sjis)).constData()), 0);
    }

    void fitIntoBox_data()
    {
        // Columns: the picture's own size, the size the page states (0 x 0 when none), and the
        // size expected inside a 140 x 140 box.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("stated");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fits: stated size") << QSize(100, 50) << QSize(100, 50) << QSize(100, 50);
        // A picture that fits takes the stated size even when that is larger than its own pixels.
        QTest::newRow("fits: page says larger") << QSize(100, 50) << QSize(120, 60) << QSize(120, 60);
        QTest::newRow("fits, nothing stated") << QSize(100, 50) << QSize(0, 0) << QSize(100, 50);
        // 280 x 140 is scaled by 140 / 280 = 0.5 to 140 x 70; the stated size no longer counts
        // once the picture is over the box.
        QTest::newRow("wide") << QSize(280, 140) << QSize(280, 140) << QSize(140, 70);
        QTest::newRow("tall") << QSize(140, 280) << QSize(0, 0) << QSize(70, 140);
        // Only the width is over: scale 140 / 150, so the height becomes 30 * 140 / 150 = 28.
        QTest::newRow("one side over") << QSize(150, 30) << QSize(150, 30) << QSize(140, 28);
        // A picture exactly the size of the box counts as fitting and is not scaled.
        QTest::newRow("exactly the box") << QSize(140, 140) << QSize(140, 140) << QSize(140, 140);
    }
    void fitIntoBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, stated);
        QFETCH(QSize, expected);
        QCOMPARE(FitIntoBox(picture, QSize(140, 140), stated), expected);
    }

    // Rows of paste boxes from the picture frame on; the sheet is cleared first; a row ends
    // before a picture would cross the right edge; the import stops before the bottom edge.
    void placesRowsUntilTheSheetIsFull()
    {
        AlbumModel m;
        m.SetSheet(QSize(15 * 500, 15 * 400)); // 500 x 400 pixels
        m.ResizeItem({ Kind::Picture, 0 }, QRect(150, 300, 1500, 1500)); // at (10, 20) pixels
        // This picture is cleared when the import starts, so the six placed ones are numbered 1 to
        // 6.
        m.AddPictureItem(picture(10, 10), QPoint(0, 0));
        QList<ImportRecord> records;
        for (int i = 0; i < 12; ++i)
            records.append({ QStringLiteral("p%1.png").arg(i), 100, 50, QString(), QString() });
        QList<QPoint> at;
        const ImportOutcome out = PlaceImportList(m, records, {}, [](const ImportRecord&) {
            // Every load gives a 100 x 50 image with error 0 and no stop request.
            return ImportLoad { picture(100, 50), 0, false };
        });
        // 144 pixels a column: 10, 154, 298 fit (298 + 140 <= 500); 442 would not. Rows every
        // 144 pixels from 20: 20, 164; a third row (308 + 144 > 400) does not fit.
        QCOMPARE(out.placed, 6);
        // sheetFull shows the import ended at the bottom edge, not because the twelve records ran
        // out.
        QVERIFY(out.sheetFull);
        QCOMPARE(m.LivePictures(), 6);
        for (int i = 1; i <= 6; ++i) {
            const AlbumPicture& p = m.Picture(i);
            // Column is (i - 1) % 3 and row is (i - 1) / 3; picture 5, for example, lands at
            // column 1, row 1: left 15 * 154, top 15 * 164.
            QCOMPARE(p.left, 15 * (10 + 144 * ((i - 1) % 3)));
            QCOMPARE(p.top, 15 * (20 + 144 * ((i - 1) / 3)));
            // 100 x 50 fits the box unscaled, so at 15 units a pixel it is 1500 x 750.
            QCOMPARE(QSize(p.width, p.height), QSize(1500, 750));
        }
        QCOMPARE(m.Picture(1).sourcePath, QStringLiteral("p0.png"));
    }

    void fileNamesUnderPictures()
    {
        AlbumModel m;
        // Stub measure of 60 units a character and 150 high, so text widths are known without any
        // real font.
        m.SetTextMeasure([](const QString& text, const QFont&) { return QSize(int(text.size()) * 60, 150); });
        // The frame is at the origin, so the first box starts at 0, 0.
        m.ResizeItem({ Kind::Picture, 0 }, QRect(0, 0, 1500, 1500));
        ImportLayout layout;
        layout.fileNames = true;
        layout.fontName = QStringLiteral("ＭＳ 明朝");
        layout.bold = true;
        const QList<ImportRecord> records {
            { QStringLiteral("/x/wide.png"), 0, 0, QString(), QString() },
            { QStringLiteral("/x/broken.png"), 0, 0, QString(), QString() },
            { QStringLiteral("/x/ab.png"), 0, 0, QString(), QString() },
        };
        const ImportOutcome out = PlaceImportList(m, records, layout, [](const ImportRecord& r) {
            if (r.source.contains(QLatin1String("broken")))
                return ImportLoad { QImage(), 20009, false };
            // Every other picture is 280 x 140 and is fitted to 140 x 70.
            return ImportLoad { picture(280, 140), 0, false };
        });
        QCOMPARE(out.placed, 2);
        QCOMPARE(m.LiveTexts(), 2); // none for the picture that did not load
        // The layout's font name reaches the model's text 0 unchanged.
        QCOMPARE(m.Text(0).fontName, QStringLiteral("ＭＳ 明朝"));
        const AlbumPicture& p = m.Picture(1);
        // 140 x 70 pixels at 15 units a pixel.
        QCOMPARE(QSize(p.width, p.height), QSize(15 * 140, 15 * 70));
        const AlbumText& t = m.Text(1);
        QCOMPARE(t.text, QStringLiteral("wide.png"));
        QVERIFY(t.bold);
        // "wide.png" is 8 characters, so it measures 480 wide and is centred at p.left + (2100 -
        // 480) / 2 = p.left + 810.
        QCOMPARE(t.left, p.left + (p.width - t.width) / 2);
        // The name sits 60 units below the picture's bottom edge.
        QCOMPARE(t.top, p.top + p.height + 60);
        // The failed picture's box stays empty: the next one is two columns on.
        QCOMPARE(m.Picture(2).left, 15 * 144 * 2);
        // Text numbers follow the record's position: the third record gives Text(3), while
        // LiveTexts is still 2.
        QCOMPARE(m.Text(3).text, QStringLiteral("ab.png"));
    }

    void stopEndsTheImport()
    {
        AlbumModel m;
        int calls = 0;
        const QList<ImportRecord> records(3, ImportRecord { QStringLiteral("a.png"), 0, 0, QString(), QString() });
        const ImportOutcome out = PlaceImportList(m, records, {}, [&](const ImportRecord&) {
            // The second call asks to stop, with a null image and error 0.
            return ++calls == 2 ? ImportLoad { QImage(), 0, true } : ImportLoad { picture(20, 20), 0, false };
        });
        QCOMPARE(out.placed, 1);
        QVERIFY(out.stopped);
        // Only two calls prove the third record was never loaded.
        QCOMPARE(calls, 2);
    }

    // Not in the current folder: the file name is looked for in the album folder.
    void loadFallsBackToTheAlbumFolder()
    {
        QTemporaryDir dir;
        savePicture(dir.filePath(QStringLiteral("album/p.png")), 8, 6);
        const ImportRecord r { QStringLiteral("gone/p.png"), 0, 0, QString(), QString() };
        // "cur" is never created, so the first look fails; the fallback drops "gone/" and looks
        // for p.png alone in the album folder.
        ImportLoad l = LoadImportPicture(r, dir.filePath(QStringLiteral("cur")), dir.filePath(QStringLiteral("album")));
        QCOMPARE(l.image.size(), QSize(8, 6));
        l = LoadImportPicture(r, dir.filePath(QStringLiteral("cur")), dir.filePath(QStringLiteral("none")));
        QVERIFY(l.image.isNull());
        // When neither folder has the name, the load gives a null image with error 20010.
        QCOMPARE(l.error, 20010);
    }

    void quarterTurns()
    {
        AlbumModel m;
        // AddPictureItem returns the new picture's number, used to select it and read it back.
        const int i = m.AddPictureItem(picture(300, 200), QPoint(0, 0));
        m.Select({ Kind::Picture, i });
        // Rotate acts on the selection: 300 x 200 becomes 200 x 300, and its size in units becomes
        // 200 * 15 x 300 * 15 = 3000 x 4500.
        m.Rotate(90);
        QCOMPARE(m.Picture(i).image.size(), QSize(200, 300));
        QCOMPARE(QSize(m.Picture(i).width, m.Picture(i).height), QSize(3000, 4500));
        m.Rotate(90);
        QCOMPARE(m.Picture(i).image.size(), QSize(300, 200));
        QVERIFY(m.AlbumModified());
    }

    void turnByAngle_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("grow");
        QTest::addColumn<QSize>("size");
        // The grown canvas must hold the turned square: 100 * (cos 45 + sin 45) = 141.4, and the
        // expected 142 shows the size is rounded up.
        QTest::newRow("45 grown") << 45.0 << true << QSize(142, 142);
        // Without growing, the canvas stays 100 x 100 and the turned corners are cut off.
        QTest::newRow("45 kept") << 45.0 << false << QSize(100, 100);
        // 100 * (cos 30 + sin 30) = 136.6, which gives 137.
        QTest::newRow("-30 grown") << -30.0 << true << QSize(137, 137);
        // A full turn leaves the size as it was.
        QTest::newRow("360") << 360.0 << true << QSize(100, 100);
    }
    void turnByAngle()
    {
        QFETCH(double, degrees);
        QFETCH(bool, grow);
        QFETCH(QSize, size);
        AlbumModel m;
        const int i = m.AddPictureItem(picture(100, 100, Qt::blue), QPoint(0, 0));
        // White is the fill for any area the turned picture no longer covers.
        QVERIFY(m.RotatePicture(i, degrees, grow, Qt::white));
        const QImage& img = m.Picture(i).image;
        QCOMPARE(img.size(), size);
        QCOMPARE(QSize(m.Picture(i).width, m.Picture(i).height), size * 15);
        // The centre stays blue at every angle.
        QCOMPARE(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::blue));
        // Only angles that are not multiples of 90 leave a corner uncovered, so 360 skips this
        // check.
        if (std::fmod(degrees, 90.0) != 0)
            QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white)); // the uncovered corner
    }
};

NUBO_TEST_MAIN(TestAlbumImport)
#include "tst_albumimport.moc"
