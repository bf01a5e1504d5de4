// Memory of whole command-line runs on hostile and large pictures: each case runs nubo-cli as a
// child whose data segment (heap and private mappings) is capped, so an allocation past the
// budget fails in the child whatever the load on the machine; the time limit only catches a run
// that never ends (speed is measured in bench/).
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

using namespace nubo;

namespace {

struct Run {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray err;
};

// The child may not grow its data (heap and private mappings) past limitMiB.
Run RunCli(const QStringList& args, int limitMiB, int timeoutMs = 180000)
{
    QProcess p;
    const rlim_t limit = rlim_t(limitMiB) * 1024 * 1024;
    p.setChildProcessModifier([limit] {
        const rlimit r { limit, limit };
        setrlimit(RLIMIT_DATA, &r);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NUBO_CLI_PATH), args);
    Run r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray Encoded(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    w.write(img);
    return out;
}

QImage Smooth(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            px[x] = qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 0xFF);
    }
    return img;
}

// The size fields of the first frame header (baseline or progressive) set to w x h.
QByteArray WithJpegSize(QByteArray jpeg, int w, int h)
{
    qsizetype sof = jpeg.indexOf("\xFF\xC2");
    if (sof < 0)
        sof = jpeg.indexOf("\xFF\xC0");
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

// An uncompressed 8-bit gray TIFF, its directory before its one strip.
QByteArray GrayTiff(int w, int h)
{
    QByteArray t("II*\0\x08\0\0\0", 8);
    auto le16 = [&](quint32 v) {
        t += char(v & 0xFF);
        t += char((v >> 8) & 0xFF);
    };
    auto le32 = [&](quint32 v) {
        le16(v & 0xFFFF);
        le16(v >> 16);
    };
    const quint32 tags[][3]
        = { { 256, 4, quint32(w) }, { 257, 4, quint32(h) }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 1 },
              { 273, 4, 8 + 2 + 9 * 12 + 4 }, { 277, 3, 1 }, { 278, 4, quint32(h) }, { 279, 4, quint32(w * h) } };
    le16(9);
    for (const auto& tag : tags) {
        le16(tag[0]);
        le16(tag[1]);
        le32(1);
        le32(tag[2]);
    }
    le32(0);
    for (int i = 0; i < w * h; ++i)
        t += char(i & 0xFF);
    return t;
}

QByteArray Le16(quint32 v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
QByteArray Le32(quint32 v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}
QByteArray Be16(quint32 v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}

// A BMP of `side` squared whose RLE data ends at once (rows skipped read as the first colour).
QByteArray RleBmp(int side, int compression)
{
    const int bits = compression == 1 ? 8 : 4;
    QByteArray info = Le32(40) + Le32(quint32(side)) + Le32(quint32(side)) + Le16(1) + Le16(quint32(bits))
        + Le32(quint32(compression)) + Le32(2) + Le32(2835) + Le32(2835) + Le32(2) + Le32(0);
    const QByteArray palette = Le32(0x000000) + Le32(0xFFFFFF);
    const QByteArray data("\x00\x01", 2); // end of the picture
    const quint32 offset = 14 + 40 + 8;
    return "BM" + Le32(offset + 2) + Le32(0) + Le32(offset) + info + palette + data;
}

// A GEM image of one plane declaring side x side, its few lines replicated.
QByteArray GemImage(int side)
{
    QByteArray g
        = Be16(1) + Be16(8) + Be16(1) + Be16(2) + Be16(0x55) + Be16(0x55) + Be16(quint32(side)) + Be16(quint32(side));
    for (int i = 0; i < 200; ++i)
        g += QByteArray("\x00\x00\xff\xff\x00\x7f\xaa\x55", 8); // a line repeated 255 times
    return g;
}

// A one-strip TIFF of side x side, LZW-coded, its strip a few bytes.
QByteArray LzwTiff(int side)
{
    QByteArray t("II*\0\x08\0\0\0", 8);
    const quint32 stripAt = 8 + 2 + 9 * 12 + 4;
    const quint32 tags[][3] = { { 256, 4, quint32(side) }, { 257, 4, quint32(side) }, { 258, 3, 1 }, { 259, 3, 5 },
        { 262, 3, 1 }, { 273, 4, stripAt }, { 277, 3, 1 }, { 278, 4, quint32(side) }, { 279, 4, 4 } };
    t += Le16(9);
    for (const auto& tag : tags)
        t += Le16(tag[0]) + Le16(tag[1]) + Le32(1) + Le32(tag[2]);
    t += Le32(0);
    t += QByteArray("\x80\x00\x20\x20", 4); // clear, then data that runs out
    return t;
}

} // namespace

class TestPictureMemory : public QObject {
    Q_OBJECT

    QString dir;

    // nubo-cli thumbnail|convert of a picture of these bytes into *out (PNG), inside 512 MiB.
    Run runOn(const QString& command, const QString& name, const QByteArray& data, QString* out)
    {
        const QString in = test::WriteFile(dir + QLatin1Char('/') + name, data);
        *out = dir + QStringLiteral("/out-") + name + QStringLiteral(".png");
        QStringList args { command, in, *out };
        if (command == QLatin1String("convert"))
            args << QStringLiteral("--format") << QStringLiteral("75");
        return RunCli(args, 512);
    }

private Q_SLOTS:
    void initTestCase()
    {
        dir = test::Home() + QStringLiteral("/pics");
        QDir().mkpath(dir);
    }

    // Each hostile file fails with its error, inside 512 MiB.
    void hostileHeaders_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("error");
        const QByteArray jpeg = Encoded(Smooth(64, 64), "jpeg");
        QTest::newRow("JPEG 64250 squared, thumbnail")
            << "thumbnail"
            << "huge.jpg" << WithJpegSize(jpeg, 64250, 64250) << QByteArray("20001");
        QTest::newRow("JPEG 16384 squared, convert")
            << "convert"
            << "big.jpg" << WithJpegSize(jpeg, 16384, 16384) << QByteArray("20007");
        QByteArray bmp = Encoded(Smooth(128, 96), "bmp");
        bmp[18] = 0;
        bmp[19] = char(0x40);
        bmp[22] = 0;
        bmp[23] = char(0x40);
        QTest::newRow("BMP 16384 squared, convert") << "convert"
                                                    << "big.bmp" << bmp << QByteArray("20007");
        // Codings that bind no size to the file's length: skipped rows, replicated lines, LZW.
        QTest::newRow("RLE8 BMP 16384 squared, thumbnail") << "thumbnail"
                                                           << "rle8.bmp" << RleBmp(16384, 1) << QByteArray("20007");
        QTest::newRow("RLE4 BMP 16384 squared, thumbnail") << "thumbnail"
                                                           << "rle4.bmp" << RleBmp(16384, 2) << QByteArray("20007");
        QTest::newRow("GEM 16000 squared, thumbnail") << "thumbnail"
                                                      << "big.img" << GemImage(16000) << QByteArray("20007");
        QTest::newRow("GEM 16000 squared, convert") << "convert"
                                                    << "big2.img" << GemImage(16000) << QByteArray("20007");
        QTest::newRow("LZW TIFF 16000 squared, thumbnail") << "thumbnail"
                                                           << "lzw.tif" << LzwTiff(16000) << QByteArray("20007");
        QTest::newRow("LZW TIFF 16000 squared, convert") << "convert"
                                                         << "lzw2.tif" << LzwTiff(16000) << QByteArray("20007");
        // A progressive JPEG keeps coefficients for the whole picture; made by gm when there.
        const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
        if (!gm.isEmpty()) {
            const QString base = dir + QStringLiteral("/base.png");
            const QString prog = dir + QStringLiteral("/prog.jpg");
            QFile::remove(prog);
            test::WriteFile(base, Encoded(Smooth(64, 64), "png"));
            QProcess::execute(
                gm, { QStringLiteral("convert"), base, QStringLiteral("-interlace"), QStringLiteral("Line"), prog });
            QFile f(prog);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray p = f.readAll();
                QTest::newRow("progressive JPEG 64250 squared, thumbnail")
                    << "thumbnail"
                    << "huge-p.jpg" << WithJpegSize(p, 64250, 64250) << QByteArray("20001");
                QTest::newRow("progressive JPEG 16000 squared, thumbnail")
                    << "thumbnail"
                    << "big-p.jpg" << WithJpegSize(p, 16000, 16000) << QByteArray("20007");
            }
        }
    }
    void hostileHeaders()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, error);
        QString out;
        const Run r = runOn(command, name, data, &out);
        QVERIFY2(r.finished, "still running after 3 minutes");
        QVERIFY2(!r.crashed, r.err.constData());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(error), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    // Large pictures that really are in a small file are made within the same bounds: a grey or
    // 1-bit picture is never widened to 32 bits at full size, and a drawing is rendered at the
    // size that fits.
    void largeButRealInBudget_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QImage grey(16000, 16000, QImage::Format_Grayscale8);
        grey.fill(200);
        QTest::newRow("grey PNG 16000 squared, convert") << "convert"
                                                         << "grey.png" << Encoded(grey, "png");
        grey = QImage();
        QImage mono(16000, 16000, QImage::Format_Mono);
        mono.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        mono.fill(1);
        const QByteArray monoPng = Encoded(mono, "png");
        QTest::newRow("1-bit PNG 16000 squared, convert") << "convert"
                                                          << "mono.png" << monoPng;
        QTest::newRow("1-bit PNG 16000 squared, thumbnail") << "thumbnail"
                                                            << "mono2.png" << monoPng;
        if (!QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) {
            const QByteArray eps("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 14400 14400\n"
                                 "0 0 moveto 14400 14400 lineto stroke\n");
            QTest::newRow("EPS 14400 squared, thumbnail") << "thumbnail"
                                                          << "big.eps" << eps;
            QTest::newRow("EPS 14400 squared, convert") << "convert"
                                                        << "big2.eps" << eps;
        }
    }
    void largeButRealInBudget()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QVERIFY(data.size() < 1024 * 1024);
        QString out;
        const Run r = runOn(command, name, data, &out);
        QVERIFY2(r.finished, "still running after 3 minutes");
        QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
        QVERIFY(QFile::exists(out));
        if (command == QLatin1String("convert") && name.endsWith(QLatin1String(".png"))) {
            QImageReader written(out);
            QCOMPARE(written.size(), QSize(16000, 16000)); // the whole picture, not a reduced one
        }
        QFile::remove(out);
    }

    // A picture that fits as it is but not widened to 24 bits for an encoder that needs that
    // fails with the memory error, writing nothing, and never aborts the program.
    void wideningPastBudgetFailsCleanly()
    {
        QImage mono(16000, 16000, QImage::Format_Mono);
        mono.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        mono.fill(1);
        const QString in = test::WriteFile(dir + QStringLiteral("/wide.png"), Encoded(mono, "png"));
        mono = QImage();
        const QString out = dir + QStringLiteral("/wide.bmp");
        const Run r = RunCli({ QStringLiteral("convert"), in, out, QStringLiteral("--format"), QStringLiteral("6"),
                                 QStringLiteral("--bits"), QStringLiteral("24") },
            512);
        QVERIFY2(r.finished && !r.crashed, r.err.constData());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("20001"), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    // A 20-megapixel PNG makes its thumbnail without ever holding the whole picture.
    void pngThumbnailInLittleMemory()
    {
        const QString in = test::WriteFile(dir + QStringLiteral("/20mp.png"), Encoded(Smooth(5472, 3648), "png"));
        const QString out = dir + QStringLiteral("/20mp-t.jpg");
        const Run r = RunCli({ QStringLiteral("thumbnail"), in, out }, 48);
        QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
        QVERIFY(QFile::exists(out));
    }

    // Damaged pictures fail conversion with their error, write nothing, and no library speaks.
    void damagedPictureFailsConversionQuietly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QByteArray png = Encoded(Smooth(256, 256), "png");
        const qsizetype idat = png.indexOf("IDAT");
        png[idat + 40] = char(png[idat + 40] ^ 0x5A);
        QTest::newRow("PNG bad CRC") << "crc.png" << png;
        const QByteArray tiff = GrayTiff(256, 256);
        QTest::newRow("TIFF half") << "half.tif" << tiff.left(tiff.size() / 2);
    }
    void damagedPictureFailsConversionQuietly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const QString in = test::WriteFile(dir + QLatin1Char('/') + name, data);
        const QString out = dir + QStringLiteral("/damaged.bmp");
        const Run r
            = RunCli({ QStringLiteral("convert"), in, out, QStringLiteral("--format"), QStringLiteral("6") }, 512);
        QVERIFY(r.finished && !r.crashed);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.trimmed().split('\n').size(), 1); // our one line, nothing from the libraries
        QVERIFY2(r.err.contains("20007"), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    // A good picture whose library warns (an icon holding a PNG with a faulty colour profile)
    // converts with nothing on stderr.
    void libraryWarningsStayQuiet()
    {
        NUBO_TESTDATA_PATH(in, "images/pillow.ico");
        const QString out = dir + QStringLiteral("/pillow.bmp");
        const Run r
            = RunCli({ QStringLiteral("convert"), in, out, QStringLiteral("--format"), QStringLiteral("6") }, 512);
        QVERIFY(r.finished && !r.crashed);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        QVERIFY(QFile::exists(out));
    }
};

NUBO_TEST_MAIN(TestPictureMemory)
#include "tst_picturememory.moc"
