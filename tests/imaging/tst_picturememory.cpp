// Memory and time of whole command-line runs on hostile and large pictures: each case runs
// nubo-cli as a child with its data segment capped and a time limit, and checks how it ended.
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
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
Run RunCli(const QStringList& args, int limitMiB, int timeoutMs = 20000)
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

} // namespace

class TestPictureMemory : public QObject {
    Q_OBJECT

    QString dir;

private Q_SLOTS:
    void initTestCase()
    {
        dir = test::Home() + QStringLiteral("/pics");
        QDir().mkpath(dir);
    }

    // Each hostile file fails at once with its error, inside 512 MiB and 20 s.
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
        const QString in = test::WriteFile(dir + QLatin1Char('/') + name, data);
        const QString out = dir + QStringLiteral("/out-") + name + QStringLiteral(".png");
        QStringList args { command, in, out };
        if (command == QLatin1String("convert"))
            args << QStringLiteral("--format") << QStringLiteral("75");
        const Run r = RunCli(args, 512);
        QVERIFY2(r.finished, "still running after 20 s");
        QVERIFY2(!r.crashed, r.err.constData());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(error), r.err.constData());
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
