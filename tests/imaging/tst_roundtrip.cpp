// Every writable format and depth: saved by nubo, read back by an independent reader
// (GraphicsMagick's command, netpbm or Qt) to the same pixels, or within JPEG's loss.
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <thread>

using namespace nubo;

namespace {

// Blocks of eight pure colours, 16 pixels a side, so that palettes, 16-bit pixels and chroma
// subsampling all keep them.
QImage TestPicture()
{
    const QRgb colours[] = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
        qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255) };
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, colours[((x / 16) + (y / 16) * 4) % 8]);
    return img;
}

QImage BlackAndWhite()
{
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img;
}

// The name each format's files carry, so readers that go by name find them.
QString Extension(int format)
{
    switch (format) {
    case fmt::kJpeg:
    case fmt::kJpeg411:
    case fmt::kJpeg422:
        return QStringLiteral("jpg");
    case fmt::kFaxG31d:
    case fmt::kFaxG32d:
    case fmt::kFaxG4:
        return QStringLiteral("fax");
    case fmt::kTga:
        return QStringLiteral("tga");
    case fmt::kCals:
        return QStringLiteral("cal");
    case fmt::kPict:
        return QStringLiteral("pct");
    case fmt::kMacPaint:
        return QStringLiteral("mac");
    case fmt::kMsp:
        return QStringLiteral("msp");
    case fmt::kGemImg:
        return QStringLiteral("img");
    case fmt::kEps:
        return QStringLiteral("eps");
    case fmt::kWmf:
        return QStringLiteral("wmf");
    case fmt::kWpg:
        return QStringLiteral("wpg");
    case fmt::kPsd:
        return QStringLiteral("psd");
    case fmt::kSun:
        return QStringLiteral("ras");
    case fmt::kPcx:
        return QStringLiteral("pcx");
    case fmt::kPng:
        return QStringLiteral("png");
    case fmt::kBmp:
    case fmt::kOs2Bmp:
        return QStringLiteral("bmp");
    case fmt::kGif:
        return QStringLiteral("gif");
    default:
        return QStringLiteral("tif");
    }
}

struct Reader {
    const char* name = "";
    double tolerance = 0;
};

// The program that reads back each written kind, and how far lossy kinds may stray.
Reader ReaderFor(int format, int bits)
{
    switch (format) {
    case fmt::kJpeg:
        return { "qt", 3 };
    case fmt::kJpeg422:
        return { "qt", 4 };
    case fmt::kJpeg411:
        return { "qt", 5 };
    case fmt::kTiffJpeg:
        return { "gm", 3 };
    case fmt::kTiffJpeg422:
        return { "gm", 4 };
    case fmt::kTiffJpeg411:
        return { "gm", 5 };
    case fmt::kFaxG31d:
        return { "gm-fax", 0 };
    case fmt::kFaxG32d:
    case fmt::kFaxG4:
        return { "own", 0 };
    case fmt::kEps:
        return { "gm", 6 };
    case fmt::kBmp:
    case fmt::kPng:
        return { "qt", 0 };
    case fmt::kPcx:
        return { "pcxtoppm", 0 };
    case fmt::kGemImg:
        // gemtopnm ignores the palette of 4 planes and cannot read 8; the codec tests check those files' layout.
        return { bits == 1 ? "gemtopnm" : "own", 0 };
    case fmt::kMacPaint:
        return { "macptopbm", 0 };
    case fmt::kMsp:
        return { "pil", 0 };
    case fmt::kPsd:
        // Python's imaging library reads bitmap-mode files with 1 as white, against the format.
        return { bits == 1 ? "own" : "pil", 0 };
    case fmt::kWmf:
        return { "gm-96dpi", 8 }; // the reader renders the bitmap with its own filter
    default: // TIFF kinds, CALS, PICT, OS/2 BMP, Sun, TGA, WPG, GIF
        return { "gm", 0 };
    }
}

double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(x.constScanLine(r)[i]) - int(y.constScanLine(r)[i]));
    return sum / (double(x.width()) * x.height() * 3);
}

// Runs a converter and reads the picture it prints (PNG or PNM).
QImage Run(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QImage();
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage::fromData(p.readAllStandardOutput());
}

} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("reader"); // gm, qt, gemtopnm, macptopbm, pcxtoppm, own
        QTest::addColumn<double>("tolerance");
        // Every code and depth the format table writes, with the independent reader of each.
        for (int format : WritableFormats()) {
            for (int b : SaveDepths(format)) {
                const Reader r = ReaderFor(format, b);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 at %3").arg(format).arg(FormatDisplayName(format)).arg(b)))
                    << format << b << QString::fromLatin1(r.name) << r.tolerance;
            }
        }
    }
    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(int, bits);
        QFETCH(QString, reader);
        QFETCH(double, tolerance);
        ImageSurface s;
        s.SetImage(bits == 1 ? BlackAndWhite() : TestPicture(), 24);
        const QString path = test::Home() + QStringLiteral("/rt_%1_%2.").arg(format).arg(bits) + Extension(format);
        const int rc = s.Save(path, format, bits, 2);
        QCOMPARE(rc, 0);

        QImage expected;
        QCOMPARE(ConvertToBits(s.Image(), bits, &expected), 0);
        const bool jpeg = format == fmt::kJpeg || format == fmt::kJpeg411 || format == fmt::kJpeg422;
        if (jpeg && bits == 8) // JPEG has no palette: 8 bits is gray
            expected = s.Image().convertToFormat(QImage::Format_Grayscale8);
        QImage back;
        if (reader == QLatin1String("qt"))
            back = QImage(path);
        else if (reader == QLatin1String("gm"))
            back = Run(QStringLiteral("gm"),
                { QStringLiteral("convert"), path + QStringLiteral("[0]"), QStringLiteral("png:-") });
        else if (reader == QLatin1String("gm-96dpi")) // metafiles are sized in inches
            back = Run(QStringLiteral("gm"),
                { QStringLiteral("convert"), QStringLiteral("-density"), QStringLiteral("96x96"), path,
                    QStringLiteral("png:-") });
        else if (reader == QLatin1String("pil")) // Debian's python3-pil; the first python3 on PATH may lack it
            back = Run(QStringLiteral("/usr/bin/python3"),
                { QStringLiteral("-c"),
                    QStringLiteral("import sys; from PIL import Image; "
                                   "Image.open(sys.argv[1]).convert('RGB').save(sys.stdout.buffer, 'PNG')"),
                    path });
        else if (reader == QLatin1String("gm-fax"))
            back = Run(QStringLiteral("gm"),
                { QStringLiteral("convert"), QStringLiteral("fax:") + path, QStringLiteral("png:-") });
        else if (reader == QLatin1String("own")) {
            ImageSurface t;
            QCOMPARE(t.Load(path), 0);
            back = t.Image();
        } else {
            back = Run(reader, { path });
        }
        QVERIFY2(!back.isNull(), qPrintable(reader + QStringLiteral(" could not read ") + path));
        // Pages of fixed size (MacPaint, fax) hold the picture in their top left corner.
        if (back.size() != expected.size() && back.width() >= expected.width() && back.height() >= expected.height())
            back = back.copy(QRect(QPoint(0, 0), expected.size()));
        QCOMPARE(back.size(), expected.size());
        const double d = MeanDifference(back, expected);
        QVERIFY2(d <= tolerance + 1e-9, qPrintable(QStringLiteral("mean difference %1").arg(d)));
    }

    void refusedFormats_data()
    {
        QTest::addColumn<int>("format");
        for (int f : { fmt::kCmpSave, fmt::kCmpSave1, fmt::kWinfaxG31d, fmt::kWinfaxG4, fmt::kIocaG31d,
                 fmt::kIocaG32d, fmt::kIocaG4 })
            QTest::newRow(qPrintable(QString::number(f))) << f;
    }
    void refusedFormats()
    {
        QFETCH(int, format);
        ImageSurface s;
        s.SetImage(TestPicture(), 24);
        const QString path = test::Home() + QStringLiteral("/refused.out");
        QCOMPARE(s.Save(path, format, PresetDepth(format) ? PresetDepth(format) : 1, 20), imgerr::kUnavailable);
        QVERIFY(!QFileInfo::exists(path));
    }

    // Transparency is laid on white where the target has no alpha channel.
    void transparencyOnWhite_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bits");
        QTest::newRow("PNG 24") << int(fmt::kPng) << 24;
        QTest::newRow("BMP 24") << int(fmt::kBmp) << 24;
        QTest::newRow("JPEG 24") << int(fmt::kJpeg) << 24;
        QTest::newRow("PNG 8") << int(fmt::kPng) << 8;
    }
    void transparencyOnWhite()
    {
        QFETCH(int, format);
        QFETCH(int, bits);
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                img.setPixel(x, y, qRgba(200, 0, 0, 255));
        ImageSurface s;
        s.SetImage(img, 32);
        const QString path = test::Home() + QStringLiteral("/alpha_%1_%2.").arg(format).arg(bits) + Extension(format);
        QCOMPARE(s.Save(path, format, bits, 2), 0);
        const QImage back(path);
        QVERIFY(!back.isNull());
        QVERIFY2(qRed(back.pixel(1, 1)) > 245 && qGreen(back.pixel(1, 1)) > 245 && qBlue(back.pixel(1, 1)) > 245,
            qPrintable(QColor(back.pixel(1, 1)).name()));
        QVERIFY(qRed(back.pixel(16, 16)) > 180 && qGreen(back.pixel(16, 16)) < 40);
    }

    // Adding to a TIFF puts a new page behind the old ones; other formats hold one picture.
    void addImageAppendsTiffPage_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bits");
        QTest::newRow("TIF") << int(fmt::kTiff) << 24;
        QTest::newRow("TIF LZW") << int(fmt::kTiffLzw) << 8;
        QTest::newRow("CCITT G4") << int(fmt::kTiffG4) << 1;
    }
    void addImageAppendsTiffPage()
    {
        QFETCH(int, format);
        QFETCH(int, bits);
        const QString path = test::Home() + QStringLiteral("/pages_%1.tif").arg(format);
        ImageSurface s;
        s.SetImage(bits == 1 ? BlackAndWhite() : TestPicture(), 24);
        QCOMPARE(s.Save(path, format, bits, 2, true), 0); // no file yet: one page
        ImageSurface small;
        small.SetImage(TestPicture().scaled(32, 24), 24);
        QCOMPARE(small.Save(path, format, bits, 2, true), 0);
        QCOMPARE(small.Save(path, format, bits, 2, true), 0);
        PictureInfo info;
        QCOMPARE(GetFileInfo(path, &info), 0);
        QCOMPARE(info.pages, 3);
        QCOMPARE(QSize(info.width, info.height), QSize(64, 48)); // the first page is unchanged
        const QImage third = Run(QStringLiteral("gm"),
            { QStringLiteral("convert"), path + QStringLiteral("[2]"), QStringLiteral("png:-") });
        if (!third.isNull())
            QCOMPARE(third.size(), QSize(32, 24));
        // No temporary file stays behind.
        QCOMPARE(QDir(test::Home()).entryList({ QStringLiteral("pages_%1*").arg(format) }, QDir::Files).size(), 1);
        // A PNG target is replaced by the one picture.
        const QString png = test::Home() + QStringLiteral("/one.png");
        QCOMPARE(s.Save(png, fmt::kPng, 24, 2, true), 0);
        QCOMPARE(small.Save(png, fmt::kPng, 24, 2, true), 0);
        QCOMPARE(QImage(png).size(), QSize(32, 24));
    }

    // A failed save leaves the target as it was and no temporary file behind; saves running at
    // once into one folder never share a temporary name.
    void failedSaveKeepsTarget()
    {
        const QString folder = test::Home() + QStringLiteral("/keep");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/t.tif");
        const QByteArray before("not a picture, but the user's file");
        test::WriteFile(path, before);
        ImageSurface s;
        s.SetImage(TestPicture(), 24);
        QCOMPARE(s.Save(path, fmt::kTiff, 24, 2, true), imgerr::kRead); // cannot add a page to it
        QCOMPARE(s.Save(path, fmt::kJpeg, 4, 20), imgerr::kBadBits);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

        std::atomic<int> failures { 0 };
        auto save = [&](int k) {
            ImageSurface t;
            t.SetImage(TestPicture(), 24);
            for (int i = 0; i < 20; ++i)
                if (t.Save(folder + QStringLiteral("/c%1.png").arg(k), fmt::kPng, 24, 2) != 0)
                    ++failures;
        };
        std::thread a(save, 1), b(save, 2);
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void badParameters()
    {
        ImageSurface s;
        QCOMPARE(s.Save(test::Home() + QStringLiteral("/x.jpg"), fmt::kJpeg, 24, 20), imgerr::kNoBitmap);
        s.SetImage(TestPicture(), 24);
        QCOMPARE(s.Save(test::Home() + QStringLiteral("/x.jpg"), fmt::kJpeg, 4, 20), imgerr::kBadBits);
        QCOMPARE(s.Save(test::Home() + QStringLiteral("/x.jpg"), fmt::kJpeg, 24, 1), imgerr::kBadQFactor);
    }
};

NUBO_TEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
