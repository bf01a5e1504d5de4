// Every writable format and depth: saved by nubo, read back by an independent reader
// (GraphicsMagick's command, netpbm or Qt) to the same pixels, or within JPEG's loss.
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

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
    default:
        return QStringLiteral("tif");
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
        auto add = [](int format, QList<int> depths, const char* reader, double tol) {
            for (int b : depths)
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(format).arg(b)))
                    << format << b << QString(reader) << tol;
        };
        add(fmt::kJpeg, { 8, 24 }, "qt", 3);
        add(fmt::kJpeg422, { 24 }, "qt", 4);
        add(fmt::kJpeg411, { 24 }, "qt", 5);
        add(fmt::kTiffJpeg, { 24 }, "gm", 3);
        add(fmt::kTiffJpeg422, { 24 }, "gm", 4);
        add(fmt::kTiffJpeg411, { 24 }, "gm", 5);
        add(fmt::kTiff, { 1, 4, 8, 16, 24 }, "gm", 0);
        add(fmt::kTiffLzw, { 1, 4, 8, 16, 24 }, "gm", 0);
        for (int f : { fmt::kTiffCcitt, fmt::kTiffG31d, fmt::kTiffG32d, fmt::kTiffG4 })
            add(f, { 1 }, "gm", 0);
        add(fmt::kFaxG31d, { 1 }, "gm-fax", 0);
        add(fmt::kFaxG32d, { 1 }, "own", 0);
        add(fmt::kFaxG4, { 1 }, "own", 0);
        add(fmt::kCals, { 1 }, "gm", 0);
        add(fmt::kEps, { 8 }, "gm", 6);
        add(fmt::kPict, { 1, 4, 8, 24 }, "gm", 0);
        add(fmt::kOs2Bmp, { 1, 4, 8, 24 }, "gm", 0);
        add(fmt::kBmp, { 1, 4, 8, 24 }, "qt", 0);
        add(fmt::kPcx, { 1, 4, 8, 24 }, "pcxtoppm", 0);
        add(fmt::kPng, { 1, 4, 8, 24 }, "qt", 0);
        add(fmt::kSun, { 1, 4, 8, 24, 32 }, "gm", 0);
        add(fmt::kTga, { 8, 16, 24, 32 }, "gm", 0);
        add(fmt::kGemImg, { 1, 4, 8 }, "gemtopnm", 0);
        add(fmt::kMacPaint, { 1 }, "macptopbm", 0);
        add(fmt::kMsp, { 1 }, "own", 0);
        add(fmt::kPsd, { 1, 8, 24 }, "gm", 0);
        add(fmt::kWmf, { 8, 24 }, "gm", 0);
        add(fmt::kWpg, { 1, 4, 8 }, "gm", 0);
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
        if (rc == imgerr::kUnavailable)
            QSKIP("format built without its codec");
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
        for (int f : { fmt::kGif, fmt::kCmpSave, fmt::kCmpSave1, fmt::kWinfaxG31d, fmt::kWinfaxG4, fmt::kIocaG31d,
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
