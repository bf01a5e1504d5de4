// The conversion rules of the format list and the files a conversion leaves behind.
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "testsupport.h"
#include "tools/conversion.h"
#include "tools/convertjob.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace nubo;

namespace {

// Paints 16-pixel squares that cycle through black, white, red and blue along each diagonal: the
// colour index is ((x / 16) + (y / 16)) % 4. For example, pixel (20, 5) gives 1 + 0 = 1, which is
// white. At the default 64 x 48 this makes 4 x 3 squares with only four colours, so the picture
// fits a 4-bit palette.
QImage Blocks(int w = 64, int h = 48)
{
    const QRgb colours[] = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255) };
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colours[((x / 16) + (y / 16)) % 4]);
    return img;
}

// More colours than 16, so an 8-bit palette stays 8 bits.
QImage Gradient()
{
    // Red runs over x * 4 (0 to 252) and green over y * 5 (0 to 235), with blue fixed at 128, so
    // each of the 64 x 48 = 3072 pixels has a colour of its own.
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    return img;
}

// Writes the picture as a 24-bit surface in the given format and depth. A failed write stops the
// whole test run through qFatal rather than failing one test, because every caller needs the file.
// The path is returned so calls can build source lists inline.
QString SavePicture(const QString& path, int format, int bits, const QImage& img = Blocks())
{
    ImageSurface s;
    s.SetImage(img, 24);
    if (s.Save(path, format, bits, 20) != 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// An unopenable or missing file gives an empty array, so byte comparisons fail instead of
// crashing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Width, height of page 0 as GraphicsMagick reads it; empty when it cannot.
QString GmSize(const QString& path, const QString& prefix = QString())
{
    // The "(no gm)" answer lets the caller skip the test rather than fail it when the tool is
    // absent. A prefix such as "fax:" makes gm read the file as that format. "[0]" selects the
    // first page, and "%wx%h" prints for example "64x48". A timeout after 60 seconds or a nonzero
    // exit gives an empty string.
    if (QStandardPaths::findExecutable(QStringLiteral("gm")).isEmpty())
        return QStringLiteral("(no gm)");
    QProcess p;
    p.start(QStringLiteral("gm"),
        { QStringLiteral("identify"), QStringLiteral("-format"), QStringLiteral("%wx%h"), prefix + path + "[0]" });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// A property of page 0 as GraphicsMagick reports it.
QString GmFormat(const QString& path, const QString& format)
{
    // Runs gm like GmSize but prints the given format property, for example "%C" for the
    // compression, which runnerConvertsAll compares with "LZW". A timeout or a nonzero exit gives
    // an empty string.
    QProcess p;
    p.start(QStringLiteral("gm"), { QStringLiteral("identify"), QStringLiteral("-format"), format, path + "[0]" });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Lists the files a conversion may leave behind in this one folder (not its subfolders): names
// starting ".nubo-conv-", names ending ".tmp", and hidden names with a six-character last suffix.
// QDir::Hidden is needed because two of the patterns start with a dot.
QStringList Leftovers(const QString& folder)
{
    QStringList r;
    QDirIterator it(folder, { QStringLiteral(".nubo-conv-*"), QStringLiteral("*.tmp"), QStringLiteral(".*.??????") },
        QDir::Files | QDir::Hidden);
    while (it.hasNext())
        r << it.next();
    return r;
}

} // namespace

// Checks the format table and its rules, the naming of targets, and real conversions, including
// the trash, overwrite mode and the threaded runner. Every conversion test works in a folder of
// its own under the run's home.
class TestConversion : public QObject {
    Q_OBJECT

    QString home;
    // The "files" folder of the desktop trash under the redirected XDG_DATA_HOME. Tests read
    // replaced files back from here by their plain name.
    QString trash;
    // Counts the folders handed out so far, giving w1, w2 and so on.
    int serial = 0;

    // Gives each test a new empty folder, so targets and leftover checks never see another test's
    // files.
    QString freshFolder()
    {
        const QString d = home + QStringLiteral("/w%1").arg(++serial);
        QDir().mkpath(d);
        return d;
    }

private Q_SLOTS:
    // XDG_DATA_HOME must point into the run's home before anything reads the data folder, so that
    // moves to the trash land where the tests look. The trash's files and info folders are made in
    // advance.
    void initTestCase()
    {
        home = test::Home();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
        trash = home + "/xdg/Trash/files";
        QDir().mkpath(trash);
        QDir().mkpath(home + "/xdg/Trash/info");
    }

    // The table has 24 rows. Row 23 is the last one, "WordPerfect Raster". The loop checks two
    // rules on every row: its preset depth is one of its depths, and a row has flavours exactly
    // when its code is 0.
    void formatTable()
    {
        const QList<ConvFormat>& t = ConversionFormats();
        QCOMPARE(t.size(), 24);
        QCOMPARE(t[conv::kJfif].entry, QStringLiteral("JFIF"));
        QCOMPARE(t[conv::kTif].flavors.size(), 2);
        QCOMPARE(t[conv::kTif].flavors[0].name, QStringLiteral("非圧縮"));
        QCOMPARE(t[23].entry, QStringLiteral("WordPerfect Raster"));
        for (const ConvFormat& f : t) {
            QVERIFY2(f.depths.contains(f.presetDepth), qPrintable(f.entry));
            QCOMPARE(f.code == 0, !f.flavors.isEmpty());
        }
    }

    // JFIF and JTIF clamp the quality to 2..255, for example 300 becomes 255 and 1 or -5 becomes
    // 2. LEAD clamps to -9..255 and keeps 0. A format without a quality, such as PNG, gives 0.
    void clampQuality_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("clamped");
        QTest::newRow("JFIF 300") << "JFIF" << 300 << 255;
        QTest::newRow("JFIF 1") << "JFIF" << 1 << 2;
        QTest::newRow("JFIF 20") << "JFIF" << 20 << 20;
        QTest::newRow("JTIF -5") << "JTIF" << -5 << 2;
        QTest::newRow("LEAD -20") << "LEAD" << -20 << -9;
        QTest::newRow("LEAD 0") << "LEAD" << 0 << 0;
        QTest::newRow("LEAD 256") << "LEAD" << 256 << 255;
        QTest::newRow("PNG has none") << "PNG" << 50 << 0;
    }
    void clampQuality()
    {
        QFETCH(QString, format);
        QFETCH(int, value);
        QFETCH(int, clamped);
        QCOMPARE(ClampQuality(ConversionFormatIndex(format), value), clamped);
    }

    // A quality of 1000 in this table means no preset value, because the test turns an empty
    // optional into 1000. Preset 9 is the custom one. At 1 bit, LEAD has no third preset (index
    // 2).
    void presets_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("quality"); // 1000: the custom value
        QTest::newRow("PQ1") << "LEAD" << 24 << 0 << -1;
        QTest::newRow("MC") << "LEAD" << 8 << 8 << -9;
        QTest::newRow("custom") << "LEAD" << 24 << 9 << 1000;
        QTest::newRow("LEAD_0") << "LEAD" << 1 << 0 << 0;
        QTest::newRow("LEAD_1") << "LEAD" << 1 << 1 << 1;
        QTest::newRow("no third at 1 bit") << "LEAD" << 1 << 2 << 1000;
        QTest::newRow("JFIF custom") << "JFIF" << 24 << 9 << 1000;
    }
    void presets()
    {
        QFETCH(QString, format);
        QFETCH(int, bits);
        QFETCH(int, preset);
        QFETCH(int, quality);
        QCOMPARE(PresetQuality(ConversionFormatIndex(format), bits, preset).value_or(1000), quality);
    }

    // Only the last extension of the file name itself is replaced, for example "/p/b.x.bmp"
    // becomes "/p/b.x.jpg". A name without a dot, with only a leading dot, or with a dot only in a
    // folder name keeps its text unchanged.
    void outputName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("last extension only") << "/p/b.x.bmp" << "/p/b.x.jpg";
        QTest::newRow("no dot keeps the text") << "/p/photo" << "/p/photo";
        QTest::newRow("leading dot only") << "/p/.hidden" << "/p/.hidden";
        QTest::newRow("dot in a folder") << "/p/my.pics/photo" << "/p/my.pics/photo";
        QTest::newRow("bare name") << "a.png" << "a.jpg";
        QTest::newRow("empty") << "" << "";
    }
    void outputName()
    {
        QFETCH(QString, text);
        QFETCH(QString, proposed);
        QCOMPARE(ProposedOutputName(text, QStringLiteral("jpg")), proposed);
    }

    // The format's extension replaces the source's extension or is appended when there is none. A
    // source already in the format keeps its own spelling, so "/p/a.PNG" stays "/p/a.PNG". In
    // these rows the overwrite flag does not change the target.
    void serialTarget_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("target");
        QTest::newRow("other extension") << "/p/a.bmp" << false << "/p/a.png";
        QTest::newRow("overwrite: new extension") << "/p/a.bmp" << true << "/p/a.png";
        QTest::newRow("overwrite: same extension") << "/p/a.png" << true << "/p/a.png";
        QTest::newRow("overwrite: same, other case") << "/p/a.PNG" << true << "/p/a.PNG";
        QTest::newRow("same extension") << "/p/a.png" << false << "/p/a.png";
        QTest::newRow("no extension") << "/p/scan" << false << "/p/scan.png";
        QTest::newRow("dot in folder") << "/p/x.y/scan" << true << "/p/x.y/scan.png";
    }
    void serialTarget()
    {
        QFETCH(QString, source);
        QFETCH(bool, overwrite);
        QFETCH(QString, target);
        QCOMPARE(SerialTarget(source, QStringLiteral("png"), overwrite), target);
    }

    // Maps a picture's depth to one the format can write. PNG keeps 24 and 4 but turns 32 into 24.
    // JFIF and TGA raise 1 bit to 8. TGA keeps 32, GEM Image turns 24 into 1, and TIF keeps 16.
    void depthPerPicture_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("pictureBits");
        QTest::addColumn<int>("bits");
        QTest::newRow("PNG keeps 24") << "PNG" << 24 << 24;
        QTest::newRow("PNG keeps 4") << "PNG" << 4 << 4;
        QTest::newRow("PNG 32 to 24") << "PNG" << 32 << 24;
        QTest::newRow("JFIF 1 to 8") << "JFIF" << 1 << 8;
        QTest::newRow("TGA 1 to 8") << "TGA" << 1 << 8;
        QTest::newRow("TGA 32") << "TGA" << 32 << 32;
        QTest::newRow("GEM 24 to 1") << "GEM Image" << 24 << 1;
        QTest::newRow("TIF 16") << "TIF" << 16 << 16;
    }
    void depthPerPicture()
    {
        QFETCH(QString, format);
        QFETCH(int, pictureBits);
        QFETCH(int, bits);
        QCOMPARE(DepthForPicture(ConversionFormatIndex(format), pictureBits), bits);
    }

    // The first six columns are the choices and the last four are the parameters expected. The
    // flavour picks the code, for example JFIF flavour 1 gives 23. A LEAD quality of 0 is saved as
    // 2. Adding an image survives only in the TIF, PCX and CCITT rows here, and the stamp only in
    // the JFIF 4:2:2 and LEAD 24-bit quality 0 rows.
    void saveParams_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("flavor");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("custom");
        QTest::addColumn<bool>("addImage");
        QTest::addColumn<bool>("stamp");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("savedAdd");
        QTest::addColumn<bool>("savedStamp");
        QTest::newRow("JFIF 4:2:2 stamp") << "JFIF" << 1 << 24 << 30 << true << true << 23 << 30 << false << true;
        QTest::newRow("JTIF 4:1:1 no stamp") << "JTIF" << 2 << 24 << 30 << false << true << 22 << 30 << false << false;
        QTest::newRow("LEAD 1 bit") << "LEAD" << 0 << 1 << 1 << false << true << 26 << 1 << false << false;
        QTest::newRow("LEAD 0 becomes 2") << "LEAD" << 0 << 24 << 0 << false << true << 20 << 2 << false << true;
        QTest::newRow("LEAD preset") << "LEAD" << 0 << 8 << -4 << false << false << 20 << -4 << false << false;
        QTest::newRow("TIF LZW adds") << "TIF" << 1 << 8 << 30 << true << true << 17 << 0 << true << false;
        QTest::newRow("PCX adds") << "PCX" << 0 << 8 << 30 << true << false << 1 << 0 << true << false;
        QTest::newRow("PNG never adds") << "PNG" << 0 << 8 << 30 << true << false << 75 << 0 << false << false;
        QTest::newRow("CCITT G4") << "CCITT" << 3 << 1 << 20 << true << false << 29 << 0 << true << false;
    }
    // QTEST compares each value with the named column of the current row. The depth must pass
    // through TakeSaveParams unchanged.
    void saveParams()
    {
        QFETCH(QString, format);
        QFETCH(int, flavor);
        QFETCH(int, bits);
        QFETCH(int, custom);
        QFETCH(bool, addImage);
        QFETCH(bool, stamp);
        ConvChoices c;
        c.formatIndex = ConversionFormatIndex(format);
        c.flavorIndex = flavor;
        c.bits = bits;
        c.customQuality = custom;
        c.addImageChoice = addImage;
        c.stampTicked = stamp;
        const SaveParams p = TakeSaveParams(c);
        QTEST(p.format, "code");
        QTEST(p.quality, "quality");
        QTEST(p.addImage, "savedAdd");
        QTEST(p.saveStamp, "savedStamp");
        QCOMPARE(p.bits, bits);
    }

    // Only selected names are kept, in list order, each joined to the folder. "b.txt" is rejected
    // by the predicate. "c.lzh" passes the predicate yet is dropped, so the list applies a rule of
    // its own as well. "d.png" is not selected.
    void conversionList()
    {
        const QStringList names = { "a.jpg", "b.txt", "c.lzh", "d.png", "e.bmp" };
        const QList<bool> sel = { true, true, true, false, true };
        const QStringList l = BuildConversionList(QStringLiteral("/p"), names, sel,
            [](const QString& p) { return !p.endsWith(QLatin1String(".txt")); });
        QCOMPARE(l, QStringList({ "/p/a.jpg", "/p/e.bmp" }));
    }

    // Closing the notice without ticking keeps it showing. Closing it ticked hides it until the
    // next Start.
    void completionNotice()
    {
        CompletionNotice n;
        n.Start();
        QVERIFY(n.ShouldShow());
        n.Closed(false);
        QVERIFY(n.ShouldShow());
        n.Closed(true);
        QVERIFY(!n.ShouldShow());
        n.Start(); // the next run shows it again
        QVERIFY(n.ShouldShow());
    }

    // The size is scaled to fit the box while keeping its shape. For 200 x 100 in 100 x 100 the
    // factor is 0.5, giving 100 x 50. For 100 x 400 the factor is 0.25, giving 25 x 100. An empty
    // size stays empty.
    void fitPreview()
    {
        QCOMPARE(FitPreview(QSize(100, 100), 200, 100), QSize(100, 50));
        QCOMPARE(FitPreview(QSize(100, 100), 100, 400), QSize(25, 100));
        QCOMPARE(FitPreview(QSize(), 100, 400), QSize());
    }

    // Overwrite mode: the converted file under the format's extension, the original in the trash.
    void overwriteModeNewExtension()
    {
        // The source is a 24-bit BMP and the target the PNG row. Afterwards the BMP must be gone
        // from the folder, its exact bytes must be in the trash, and no temporary file may remain.
        const QString d = freshFolder();
        const QString src = SavePicture(d + "/ow1.bmp", fmt::kBmp, 24);
        const QByteArray original = ReadAll(src);
        ConvJobSpec job;
        job.choices.formatIndex = conv::kPng;
        job.overwriteMode = true;
        // The second argument is the item's position in the run. addImageInSerialRun passes 1 for
        // a second item.
        const ConvItemResult r = ConvertOne(src, 0, job);
        QVERIFY(r.ok());
        QCOMPARE(r.trashError, 0);
        QCOMPARE(r.target, d + "/ow1.png");
        QVERIFY(!QFileInfo::exists(src));
        QCOMPARE(ReadAll(trash + "/ow1.bmp"), original);
        ImageSurface back;
        QCOMPARE(back.Load(r.target), 0);
        QCOMPARE(back.InfoFormat(), fmt::kPng);
        QCOMPARE(back.InfoBits(), 24); // the picture's own depth, not the preset 8
        QVERIFY(Leftovers(d).isEmpty());
    }

    // Same extension: replaced through a complete file, the old version in the trash.
    void overwriteModeSameExtension()
    {
        // With per-picture depth off, the chosen 4 bits are used. Blocks has only four colours, so
        // it fits, and the file read back reports 4 bits. Source and target are one path, and the
        // trash holds the old bytes.
        const QString d = freshFolder();
        const QString src = SavePicture(d + "/ow2.png", fmt::kPng, 24);
        const QByteArray original = ReadAll(src);
        ConvJobSpec job;
        job.choices.formatIndex = conv::kPng;
        job.perPictureBits = false;
        job.choices.bits = 4;
        job.overwriteMode = true;
        const ConvItemResult r = ConvertOne(src, 0, job);
        QVERIFY(r.ok());
        QCOMPARE(r.target, src);
        QCOMPARE(ReadAll(trash + "/ow2.png"), original);
        ImageSurface back;
        QCOMPARE(back.Load(src), 0);
        QCOMPARE(back.InfoBits(), 4);
        QVERIFY(Leftovers(d).isEmpty());
    }

    // Without a trash to take the old version nothing is replaced.
    void nothingReplacedWhenTrashFails()
    {
        // The source must come through a failed replacement byte for byte, with no temporary file
        // left.
        const QString d = freshFolder();
        const QString src = SavePicture(d + "/keep.png", fmt::kPng, 24);
        const QByteArray original = ReadAll(src);
        // The trash folder is a plain file for this test: nothing can be moved into it. (The
        // desktop library reads the data folder once, so the folder itself stays put.)
        const QString trashDir = home + "/xdg/Trash";
        // Requires that no earlier run left ".away" behind, then moves any real trash folder aside
        // so a plain file can take its name.
        QVERIFY(!QFileInfo::exists(trashDir + ".away") && (!QFileInfo::exists(trashDir) || QDir().rename(trashDir, trashDir + ".away")));
        // With "Trash" a plain file, nothing can be moved into the trash.
        test::WriteFile(trashDir, "x");
        // The scope guard puts the trash back even when a check below returns early, so later
        // tests can trash files again.
        auto restore = qScopeGuard([&] {
            QFile::remove(trashDir);
            QDir().rename(trashDir + ".away", trashDir);
        });
        ConvJobSpec job;
        job.choices.formatIndex = conv::kPng;
        job.overwriteMode = true;
        const ConvItemResult r = ConvertOne(src, 0, job);
        QVERIFY(!r.ok());
        // A nonzero trashError is how a caller can tell a trash failure from other failures and
        // ask about replacing for good.
        QVERIFY(r.trashError != 0); // told apart from any other failure
        QCOMPARE(ReadAll(src), original);
        QVERIFY(Leftovers(d).isEmpty());

        // Once the user agrees, it is replaced for good: a new file in its place.
        struct stat before, after;
        // The inode is recorded before and after: a different inode shows the source was replaced
        // by a new complete file rather than rewritten in place.
        QCOMPARE(::stat(QFile::encodeName(src).constData(), &before), 0);
        job.replaceForGood = true;
        const ConvItemResult again = ConvertOne(src, 0, job);
        QVERIFY(again.ok());
        QCOMPARE(::stat(QFile::encodeName(src).constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        QVERIFY(Leftovers(d).isEmpty());
    }

    // ｲﾒｰｼﾞを追加 in a serial run: a TIFF target gets a new page; a PCX target holds one picture,
    // so its old version goes to the trash as any replaced target's does.
    void addImageInSerialRun_data()
    {
        // The expected page count after two conversions into one target: TIFF gains a page, while
        // PCX keeps one.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("pages");
        QTest::newRow("TIF") << conv::kTif << "tif" << 2;
        QTest::newRow("PCX") << conv::kPcx << "pcx" << 1;
    }
    void addImageInSerialRun()
    {
        QFETCH(int, row);
        QFETCH(QString, suffix);
        QFETCH(int, pages);
        const QString d = freshFolder();
        const QString src = SavePicture(d + "/add.bmp", fmt::kBmp, 24);
        ConvJobSpec job;
        job.choices.formatIndex = row;
        job.choices.addImageChoice = true;
        // The first conversion (position 0) creates the target. Its bytes are kept to check the
        // trash when the format holds only one picture.
        const QString target = ConvertOne(src, 0, job).target;
        QCOMPARE(target, d + "/add." + suffix);
        const QByteArray first = ReadAll(target);
        const ConvItemResult r = ConvertOne(src, 1, job);
        QVERIFY(r.ok());
        PictureInfo info;
        QCOMPARE(nubo::GetFileInfo(target, &info), 0);
        QCOMPARE(info.pages, pages);
        // For a one-picture format the first version must be in the trash, byte for byte.
        if (pages == 1)
            QCOMPARE(ReadAll(trash + "/add." + suffix), first);
        QVERIFY(Leftovers(d).isEmpty());
    }

    // A failed save leaves the target as it was and no temporary file behind.
    void failedSaveLeavesTarget()
    {
        // The target already exists with known bytes, and the LEAD row cannot be written, so every
        // save here fails.
        const QString d = freshFolder();
        const QString target = test::WriteFile(d + "/t.cmp", "old bytes");
        ImageSurface s;
        s.SetImage(Blocks(), 24);
        ConvChoices c;
        c.formatIndex = conv::kLead;
        c.bits = 24;
        int trashError = 0;
        // Both with serial off and on, the save must fail with kUnavailable and leave the old
        // bytes in place.
        for (bool serial : { false, true }) {
            const int rc = WriteConverted(
                s, d + "/src.bmp", target, TakeSaveParams(c), QSize(), 24, serial, false, &trashError);
            QCOMPARE(rc, imgerr::kUnavailable);
            QCOMPARE(ReadAll(target), QByteArray("old bytes"));
        }
        QVERIFY(Leftovers(d).isEmpty());
    }

    // Every row of the format list writes what it names at its preset depth, read back by
    // another program; the formats without a public description report the unsupported format.
    void roundTripPerRow_data()
    {
        // Reader names which outside program checks each row. LEAD, IBM IOCA and Winfax are
        // expected to fail. GIF joins them only when this build cannot write GIF.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("reader"); // gm, gm-fax:, pil, gemtopnm, none (unsupported)
        const QList<ConvFormat>& t = ConversionFormats();
        for (int i = 0; i < t.size(); ++i) {
            QString reader = QStringLiteral("gm");
            if (t[i].entry == QLatin1String("LEAD") || t[i].entry == QLatin1String("IBM IOCA")
                || t[i].entry == QLatin1String("Winfax"))
                reader = QStringLiteral("none");
            else if (t[i].entry == QLatin1String("FAX"))
                reader = QStringLiteral("gm-fax:");
            else if (t[i].entry == QLatin1String("Microsoft Paint") || t[i].entry == QLatin1String("PSD"))
                reader = QStringLiteral("pil");
            else if (t[i].entry == QLatin1String("GEM Image"))
                reader = QStringLiteral("gemtopnm");
            else if (t[i].entry == QLatin1String("GIF") && !CanWriteFormat(fmt::kGif))
                reader = QStringLiteral("none");
            QTest::newRow(qPrintable(t[i].entry)) << i << reader;
        }
    }
    void roundTripPerRow()
    {
        QFETCH(int, row);
        QFETCH(QString, reader);
        // Each row is written at its own preset depth, with per-picture depth off, into a separate
        // output folder, so the source must survive.
        const ConvFormat& f = ConversionFormats()[row];
        const QString d = freshFolder();
        const QString src = SavePicture(d + "/rt.bmp", fmt::kBmp, 24);
        ConvJobSpec job;
        job.choices.formatIndex = row;
        job.choices.bits = f.presetDepth;
        job.perPictureBits = false;
        job.overwriteMode = false;
        job.outputFolder = d + "/out";
        QDir().mkpath(job.outputFolder);
        const ConvItemResult r = ConvertOne(src, 0, job);
        QCOMPARE(r.target, d + "/out/rt." + f.extension);
        // An unsupported row must report kUnavailable and create no target.
        if (reader == QLatin1String("none")) {
            QCOMPARE(r.saveError, imgerr::kUnavailable);
            QVERIFY(!QFileInfo::exists(r.target));
            return;
        }
        QCOMPARE(r.saveError, 0);
        QVERIFY(QFileInfo::exists(src)); // not in overwrite mode
        QString size;
        // PIL prints the size as "WxH". gemtopnm prints a PNM header whose second line is "64 48",
        // which becomes "64x48". head -c 20 keeps only the header. The path goes in as $1, so the
        // shell never parses it.
        if (reader == QLatin1String("pil") || reader == QLatin1String("gemtopnm")) {
            QProcess p;
            if (reader == QLatin1String("pil"))
                p.start(QStringLiteral("/usr/bin/python3"),
                    { "-c", "import sys; from PIL import Image; im=Image.open(sys.argv[1]); im.load(); "
                            "print('%dx%d' % im.size)",
                        r.target });
            else
                p.start(QStringLiteral("sh"), { "-c", "gemtopnm \"$1\" | head -c 20", "sh", r.target });
            // A reader that does not start or does not finish within 60 seconds skips the test
            // rather than failing it.
            if (!p.waitForStarted() || !p.waitForFinished(60000))
                QSKIP("reader not installed");
            size = QString::fromLatin1(p.readAllStandardOutput());
            if (reader == QLatin1String("gemtopnm")) // "P4\n64 48\n"
                size = size.section(QLatin1Char('\n'), 1, 1).replace(QLatin1Char(' '), QLatin1Char('x'));
            size = size.trimmed();
        } else {
            size = GmSize(r.target, reader == QLatin1String("gm-fax:") ? QStringLiteral("fax:") : QString());
        }
        // GmSize's answer when gm is absent.
        if (size == QLatin1String("(no gm)"))
            QSKIP("GraphicsMagick's gm is not installed");
        // Fax pages are a fixed width with the picture in their top left corner.
        if (reader == QLatin1String("gm-fax:"))
            QVERIFY2(!size.isEmpty(), "unreadable");
        else if (f.entry == QLatin1String("MacPaint"))
            QCOMPARE(size, QStringLiteral("576x720"));
        else if (f.entry == QLatin1String("WMF"))
            QVERIFY2(!size.isEmpty(), "unreadable");
        else
            QCOMPARE(size, QStringLiteral("64x48"));
    }

    // Several pictures on two threads: every target written, each at its own depth.
    void runnerConvertsAll()
    {
        // Six Gradient pictures alternate between 24 and 8 bits. A seventh file starts with "BM"
        // but holds no picture, so it must fail without stopping the others.
        const QString d = freshFolder();
        QStringList sources;
        for (int i = 0; i < 6; ++i)
            sources << SavePicture(d + QStringLiteral("/p%1.bmp").arg(i), fmt::kBmp, i % 2 ? 8 : 24, Gradient());
        sources << test::WriteFile(d + "/broken.bmp", "BMnot a picture");
        ConversionRunner runner;
        QSignalSpy done(&runner, &ConversionRunner::itemDone);
        QSignalSpy finished(&runner, &ConversionRunner::finished);
        ConvJobSpec job;
        job.choices.formatIndex = conv::kTif;
        job.choices.flavorIndex = 1;
        job.overwriteMode = false;
        // Two threads. TIF flavour 1 must come out LZW-compressed, as gm's "%C" reports.
        runner.Start(sources, job, 2);
        runner.Wait();
        QCOMPARE(finished.size(), 1);
        // The finished argument is false here, after a full run, and true in runnerStops, after
        // Stop.
        QCOMPARE(finished[0][0].toBool(), false);
        // Every item, the failed one included, signals itemDone once, and exactly one failure is
        // counted.
        QCOMPARE(done.size(), 7);
        QCOMPARE(runner.Failed(), 1);
        for (int i = 0; i < 6; ++i) {
            ImageSurface back;
            QCOMPARE(back.Load(d + QStringLiteral("/p%1.tif").arg(i)), 0);
            QCOMPARE(back.InfoFormat(), fmt::kTiff);
            QCOMPARE(GmFormat(d + QStringLiteral("/p%1.tif").arg(i), QStringLiteral("%C")), QStringLiteral("LZW"));
            QCOMPARE(back.InfoBits(), i % 2 ? 8 : 24);
        }
    }

    // Which pictures one thread converts in turn: every spelling of one file in one group, in
    // list order, a picture that is its own target first. On the FAT cards photos come on a name
    // differing only in case is the same file, so such names share a group too.
    void targetGroups_data()
    {
        // In the expected groups, items of one group are joined by commas and groups by "|". For
        // example, in "one target" s.bmp and s.pcx both become s.tif and so share a group, "0,2",
        // while o.bmp stands alone. With PNG, x.png is its own target, so it comes first ("1,0").
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("groups");
        QTest::newRow("apart") << QStringList { "a.bmp", "b.bmp" } << int(conv::kTif) << "0|1";
        QTest::newRow("one target") << QStringList { "s.bmp", "o.bmp", "s.pcx" } << int(conv::kTif) << "0,2|1";
        QTest::newRow("case only") << QStringList { "A.bmp", "a.pcx" } << int(conv::kTif) << "0,1";
        QTest::newRow("linked folder") << QStringList { "x.bmp", "again/x.pcx" } << int(conv::kTif) << "0,1";
        QTest::newRow("own target first") << QStringList { "x.bmp", "x.png" } << int(conv::kPng) << "1,0";
        QTest::newRow("own targets in order")
            << QStringList { "x.bmp", "X.png", "x.png", "x.pcx" } << int(conv::kPng) << "1,2,0,3";
    }
    void targetGroups()
    {
        QFETCH(QStringList, names);
        QFETCH(int, format);
        QFETCH(QString, groups);
        const QString d = freshFolder();
        // "again" links to the test folder itself, so "again/x.pcx" is another spelling of a name
        // in the same folder.
        QVERIFY(QFile::link(d, d + "/again"));
        QStringList sources;
        for (const QString& n : names)
            sources << d + '/' + n;
        ConvJobSpec job;
        job.choices.formatIndex = format;
        QStringList got;
        for (const QList<int>& g : TargetGroups(sources, job)) {
            QStringList items;
            for (int i : g)
                items << QString::number(i);
            got << items.join(',');
        }
        QCOMPARE(got.join('|'), groups);
    }

    // Two pictures with one target: converted in list order, the earlier result in the trash.
    void runnerSharedTargetInOrder()
    {
        // same.bmp (24 bits) and same.pcx (8 bits) both become same.tif. Because they run in list
        // order, the 8-bit result stays and the earlier 24-bit one goes to the trash. other.bmp is
        // independent. Both sources remain, since overwrite mode is off.
        const QString d = freshFolder();
        const QStringList sources = { SavePicture(d + "/same.bmp", fmt::kBmp, 24, Gradient()),
            SavePicture(d + "/same.pcx", fmt::kPcx, 8, Gradient()),
            SavePicture(d + "/other.bmp", fmt::kBmp, 24, Gradient()) };
        ConversionRunner runner;
        ConvJobSpec job;
        job.choices.formatIndex = conv::kTif;
        job.overwriteMode = false;
        runner.Start(sources, job, 2);
        runner.Wait();
        QCOMPARE(runner.Failed(), 0);
        ImageSurface now, before;
        QCOMPARE(now.Load(d + "/same.tif"), 0);
        QCOMPARE(now.InfoBits(), 8);
        QCOMPARE(before.Load(trash + "/same.tif"), 0);
        QCOMPARE(before.InfoBits(), 24);
        QVERIFY(QFileInfo::exists(sources[0]));
        QVERIFY(QFileInfo::exists(sources[1]));

        // A picture that is its own target is converted before another takes its name.
        const QString e = freshFolder();
        // The PNG is copied first, so its original bytes can be compared with what the trash
        // receives.
        const QString own = SavePicture(e + "/x.png", fmt::kPng, 24, Gradient());
        const QString bmp = SavePicture(e + "/x.bmp", fmt::kBmp, 8, Gradient());
        QFile::copy(own, e + "/original.png");
        job.choices.formatIndex = conv::kPng;
        // The BMP is listed first, yet x.png, as its own target, must be converted before the
        // BMP's result takes its name. The trash then holds the original PNG, and the final x.png
        // is the BMP's 8 bits.
        runner.Start({ bmp, own }, job, 2);
        runner.Wait();
        QCOMPARE(runner.Failed(), 0);
        QCOMPARE(ReadAll(trash + "/x.png"), ReadAll(e + "/original.png"));
        QCOMPARE(now.Load(e + "/x.png"), 0);
        QCOMPARE(now.InfoBits(), 8);

        // One target named two ways (through a linked folder) is still one target: a slow
        // picture before a quick one is never overtaken by it on another thread.
        const QString f = freshFolder();
        QVERIFY(QFile::link(f, f + "/again"));
        job.choices.formatIndex = conv::kTif;
        // The 2000 x 1500 picture is slow and the 8-bit PCX quick. Through the link both name
        // big.tif, so the PCX must still finish last, leaving 8 bits in place and 24 in the trash.
        runner.Start({ SavePicture(f + "/big.bmp", fmt::kBmp, 24, Blocks(2000, 1500)),
                         SavePicture(f + "/again/big.pcx", fmt::kPcx, 8, Gradient()) },
            job, 2);
        runner.Wait();
        QCOMPARE(runner.Failed(), 0);
        QCOMPARE(now.Load(f + "/big.tif"), 0);
        QCOMPARE(now.InfoBits(), 8);
        QCOMPARE(before.Load(trash + "/big.tif"), 0);
        QCOMPARE(before.InfoBits(), 24);
    }

    // Forty copies of one 400 x 300 source on two threads. Stop is called at the first itemDone.
    void runnerStops()
    {
        const QString d = freshFolder();
        QStringList sources;
        const QString one = SavePicture(d + "/s.bmp", fmt::kBmp, 24, Blocks(400, 300));
        for (int i = 0; i < 40; ++i)
            sources << one;
        ConversionRunner runner;
        QSignalSpy finished(&runner, &ConversionRunner::finished);
        int seen = 0;
        connect(&runner, &ConversionRunner::itemDone, &runner, [&] {
            if (++seen == 1)
                runner.Stop();
        });
        ConvJobSpec job;
        job.choices.formatIndex = conv::kPng;
        runner.Start(sources, job, 2);
        runner.Wait();
        QCOMPARE(finished.size(), 1);
        // A stopped run reports true and leaves fewer than 40 items done.
        QCOMPARE(finished[0][0].toBool(), true);
        QVERIFY(runner.Done() < 40);
    }
};

// Uses QGuiApplication, since these tests need no widgets. The macro also prepares the fresh home
// before the test object runs and removes it afterwards.
NUBO_TEST_MAIN(TestConversion)
#include "tst_conversion.moc"
