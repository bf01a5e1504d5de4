// Decodes other programs got wrong and damaged files that used to pass as pictures: each case
// builds the smallest file that shows the fault.
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/loadpicture.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "imaging/thumbnail.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

using namespace nubo;

namespace {

quint32 Crc32(const QByteArray& d)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : d) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

QByteArray Be32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

QByteArray Chunk(const char* type, const QByteArray& body)
{
    const QByteArray tb = QByteArray(type) + body;
    return Be32(quint32(body.size())) + tb + Be32(Crc32(tb));
}

// A 16-bit RGB PNG, w x 2, whose pixel (0, 0) is the transparent colour (tRNS).
QByteArray Png16WithTrns(int w)
{
    QByteArray ihdr = Be32(quint32(w)) + Be32(2);
    ihdr += char(16);
    ihdr += char(2);
    ihdr += QByteArray(3, '\0');
    QByteArray raw;
    for (int y = 0; y < 2; ++y) {
        raw += char(0);
        for (int x = 0; x < w; ++x) {
            const quint16 r = quint16(x == 0 && y == 0 ? 0x1234 : 0xFFFF), g = quint16(y ? 0x8000 : 0x0000),
                          b = quint16(x * 0x1000);
            for (quint16 v : { r, g, b }) {
                raw += char(v >> 8);
                raw += char(v & 0xFF);
            }
        }
    }
    const QByteArray z = qCompress(raw).mid(4); // the zlib stream without Qt's length
    QByteArray trns;
    for (quint16 v : { quint16(0x1234), quint16(0), quint16(0) }) {
        trns += char(v >> 8);
        trns += char(v & 0xFF);
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("tRNS", trns) + Chunk("IDAT", z)
        + Chunk("IEND", QByteArray());
}

struct GifCode {
    int code;
    int width;
};

// LZW codes packed least significant bit first, as GIF stores them.
QByteArray PackCodes(const QList<GifCode>& codes)
{
    QByteArray data;
    quint64 acc = 0;
    int n = 0;
    for (const GifCode& c : codes) {
        acc |= quint64(c.code) << n;
        n += c.width;
        while (n >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            n -= 8;
        }
    }
    if (n > 0)
        data += char(acc & 0xFF);
    return data;
}

// Image data of a 4 x 4 block of one colour index, coded with 3-bit codes: a clear code before
// every two pixels keeps the code size from growing.
QByteArray GifBlockData(int index, int pixels)
{
    QList<GifCode> codes;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            codes.append({ 4, 3 }); // clear
        codes.append({ index, 3 });
    }
    codes.append({ 5, 3 }); // end
    const QByteArray bytes = PackCodes(codes);
    return QByteArray(1, char(2)) + char(bytes.size()) + bytes + QByteArray(1, '\0');
}

// A literal code for every pixel of a 4-colour picture, with the code size growing as a reader
// expects; once the table holds 4096 entries the codes stay 12 bits wide, unless a faulty writer
// keeps widening them.
QList<GifCode> LiteralCodes(int pixels, bool widenPastTwelve = false)
{
    QList<GifCode> codes { { 4, 3 } };
    int width = 3, next = 6;
    for (int i = 0; i < pixels; ++i) {
        codes.append({ (i / 8) % 4, width });
        if (i > 0 && (next < 4096 || widenPastTwelve) && ++next == (1 << width) && (width < 12 || widenPastTwelve))
            ++width;
    }
    codes.append({ 5, width });
    return codes;
}

QByteArray GifFromCodes(int w, int h, int minSize, const QList<GifCode>& codes)
{
    const QByteArray data = PackCodes(codes);
    QByteArray g("GIF89a", 6);
    g += char(w & 0xFF);
    g += char(w >> 8);
    g += char(h & 0xFF);
    g += char(h >> 8);
    g += QByteArray("\x81\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 15);
    g += QByteArray("\x2c\x00\x00\x00\x00", 5);
    g += char(w & 0xFF);
    g += char(w >> 8);
    g += char(h & 0xFF);
    g += char(h >> 8);
    g += char(0);
    g += char(minSize);
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray part = data.mid(i, 255);
        g += char(part.size());
        g += part;
    }
    g += char(0);
    g += char(0x3B);
    return g;
}

// An 8 x 8 GIF made of four 4 x 4 image blocks, none with a delay: red, green, blue, white.
QByteArray TiledGif()
{
    QByteArray g("GIF89a", 6);
    g += QByteArray("\x08\x00\x08\x00\x81\x00\x00", 7); // 8 x 8, global table of 4 colours
    g += QByteArray("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    const int xs[] = { 0, 4, 0, 4 }, ys[] = { 0, 0, 4, 4 };
    for (int t = 0; t < 4; ++t) {
        g += char(0x2C);
        g += char(xs[t]);
        g += char(0);
        g += char(ys[t]);
        g += char(0);
        g += QByteArray("\x04\x00\x04\x00\x00", 5);
        g += GifBlockData(t, 16);
    }
    g += char(0x3B);
    return g;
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

QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return img;
}

// Pixels that do not compress, so a file cut in half still holds many rows.
QImage Noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 v = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1103515245u + 12345u;
            img.setPixel(x, y, QRgb(v >> 8) | 0xFF000000u);
        }
    return img;
}

QImage Smooth(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), 128));
    return img;
}

int Decode(const QString& path, QImage* out)
{
    PictureInfo info;
    const int rc = GetFileInfo(path, &info);
    return rc != 0 ? rc : DecodePictureFile(path, info, out);
}

} // namespace

class TestPictureFaults : public QObject {
    Q_OBJECT

    QString dir;

private Q_SLOTS:
    void initTestCase()
    {
        dir = test::Home() + QStringLiteral("/pics");
        QDir().mkpath(dir);
    }

    // Qt's reader draws these as stripes with a black right quarter.
    void png16WithTransparentColour()
    {
        const QString path = test::WriteFile(dir + QStringLiteral("/t16.png"), Png16WithTrns(8));
        QImage img;
        QCOMPARE(Decode(path, &img), 0);
        QCOMPARE(img.size(), QSize(8, 2));
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        for (int x = 1; x < 8; ++x) {
            QCOMPARE(img.pixel(x, 0), qRgba(0xFF, 0x00, x * 0x10, 255));
            QCOMPARE(img.pixel(x, 1), qRgba(0xFF, 0x80, x * 0x10, 255));
        }
    }

    // The blocks of the first frame are composed, not only the first of them.
    void gifTilesComposed()
    {
        const QString path = test::WriteFile(dir + QStringLiteral("/tiles.gif"), TiledGif());
        QImage img;
        QCOMPARE(Decode(path, &img), 0);
        QCOMPARE(img.size(), QSize(8, 8));
        QCOMPARE(QColor(img.pixel(1, 1)), QColor(255, 0, 0));
        QCOMPARE(QColor(img.pixel(6, 1)), QColor(0, 255, 0));
        QCOMPARE(QColor(img.pixel(1, 6)), QColor(0, 0, 255));
        QCOMPARE(QColor(img.pixel(6, 6)), QColor(255, 255, 255));
    }

    // A true-colour TGA whose first bytes also read as an icon directory.
    void tgaThatLooksLikeAnIcon()
    {
        QByteArray tga(18, '\0');
        tga[2] = 2; // true colour, no map
        tga[5] = 1; // a stray map length: bytes 4-5 read as an icon count
        tga[12] = 2;
        tga[14] = 2;
        tga[16] = 24;
        tga += QByteArray(2 * 2 * 3, char(0x40));
        const QString path = test::WriteFile(dir + QStringLiteral("/look.tga"), tga);
        PictureInfo info;
        QCOMPARE(GetFileInfo(path, &info), 0);
        QCOMPARE(info.format, int(fmt::kTga));
        QImage img;
        QCOMPARE(DecodePictureFile(path, info, &img), 0);
        QCOMPARE(img.size(), QSize(2, 2));
        // Under another name the weak signature still finds the icon reader (which refuses it).
        const QString other = test::WriteFile(dir + QStringLiteral("/look.bin"), tga);
        QCOMPARE(GetFileInfo(other, &info), 0);
        QCOMPARE(info.format, int(fmt::kIcon));
    }

    // A G3 page from another writer ends in its return-to-control codes, not in empty lines.
    void g3PageHasItsOwnRows()
    {
        const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
        if (gm.isEmpty())
            QSKIP("gm is not installed");
        const QString pbm = dir + QStringLiteral("/page.pbm"), g3 = dir + QStringLiteral("/page.g3");
        QCOMPARE(QProcess::execute(gm,
                     { QStringLiteral("convert"), QStringLiteral("-size"), QStringLiteral("1728x621"),
                         QStringLiteral("xc:white"), QStringLiteral("-fill"), QStringLiteral("black"),
                         QStringLiteral("-draw"), QStringLiteral("rectangle 100,100 600,620"), pbm }),
            0);
        QCOMPARE(QProcess::execute(gm, { QStringLiteral("convert"), pbm, QStringLiteral("fax:") + g3 }), 0);
        QImage img;
        QCOMPARE(Decode(g3, &img), 0);
        QCOMPARE(img.size(), QSize(1728, 621));
        QCOMPARE(img.pixel(99, 620), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(100, 620), qRgb(0, 0, 0)); // the last row is the page's own
    }

    // LZW codes that name no entry, grow past 12 bits or stop short make a damaged GIF; what
    // other readers accept (a full table kept at 12 bits, pixels past the block, no end code)
    // still decodes.
    void gifCodes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("error");
        const int w = 64, h = 80; // 5120 literals: the table fills up
        QTest::newRow("full table") << GifFromCodes(w, h, 2, LiteralCodes(w * h)) << 0;
        QTest::newRow("pixels past the block") << GifFromCodes(w, h, 2, LiteralCodes(w * h + 90)) << 0;
        QList<GifCode> noEnd = LiteralCodes(w * h);
        noEnd.removeLast();
        QTest::newRow("no end code") << GifFromCodes(w, h, 2, noEnd) << 0;
        QList<GifCode> beyond = LiteralCodes(w * h);
        beyond[20].code = 31; // the table holds 25 entries here
        QTest::newRow("code beyond the table") << GifFromCodes(w, h, 2, beyond) << int(imgerr::kRead);
        QList<GifCode> first = LiteralCodes(w * h);
        first[1].code = 6; // right after a clear only single pixels are known
        QTest::newRow("entry code after clear") << GifFromCodes(w, h, 2, first) << int(imgerr::kRead);
        QTest::newRow("codes past 12 bits") << GifFromCodes(w, h, 2, LiteralCodes(w * h, true)) << int(imgerr::kRead);
        QTest::newRow("too few pixels") << GifFromCodes(w, h, 2, LiteralCodes(w * h - 100)) << int(imgerr::kRead);
        QTest::newRow("code size 12") << GifFromCodes(w, h, 12, { { 4096, 13 }, { 1, 13 }, { 4097, 13 } })
                                      << int(imgerr::kRead);
    }
    void gifCodes()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, error);
        const QString path = test::WriteFile(dir + QStringLiteral("/codes.gif"), data);
        QImage img;
        QCOMPARE(Decode(path, &img), error);
        if (error == 0) {
            QCOMPARE(img.size(), QSize(64, 80));
            QCOMPARE(QColor(img.pixel(0, 0)), QColor(255, 0, 0));
            QCOMPARE(QColor(img.pixel(63, 79)), QColor(255, 255, 255)); // pixel 5119 is index 3
        }
    }

    // Truncated or corrupt files are errors; where a picture was partly decoded the loader
    // keeps it for showing, marked damaged.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("partial");
        const QByteArray png = Encoded(Noise(256, 256), "png");
        QByteArray badCrc = png;
        const qsizetype idat = badCrc.indexOf("IDAT");
        badCrc[idat + 8] = char(badCrc[idat + 8] ^ 0x55); // inside the compressed data, so the CRC fails
        QTest::newRow("PNG bad CRC") << "crc.png" << badCrc << false;
        QTest::newRow("PNG half") << "half.png" << png.left(png.size() / 2) << true;
        const QByteArray bmp = Encoded(Gradient(150, 103), "bmp");
        QTest::newRow("BMP half") << "half.bmp" << bmp.left(bmp.size() / 2) << false;
        QTest::newRow("BMP header only") << "head.bmp" << bmp.left(60) << false;
        QImage pal = Gradient(64, 64).convertToFormat(QImage::Format_Indexed8);
        const QByteArray gif = Encoded(pal, "gif");
        if (!gif.isEmpty())
            QTest::newRow("GIF half") << "half.gif" << gif.left(gif.size() / 2) << false;
        QTest::newRow("GIF tiles cut") << "cut.gif" << TiledGif().left(TiledGif().size() - 20) << false;
        const QByteArray jpeg = Encoded(Gradient(256, 256), "jpeg");
        QTest::newRow("JPEG half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << true;
        QByteArray ico = Encoded(Gradient(16, 16), "ico");
        ico[6 + 12] = char(0x7F); // the picture's offset points past the end
        ico[6 + 13] = char(0x7F);
        QTest::newRow("icon directory") << "bad.ico" << ico << false;
    }
    void damagedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(bool, partial);
        const QString path = test::WriteFile(dir + QLatin1Char('/') + name, data);
        QImage img;
        const int rc = Decode(path, &img);
        QVERIFY2(rc == imgerr::kRead, qPrintable(QString::number(rc)));
        ImageSurface s;
        QCOMPARE(s.Load(path), imgerr::kRead);
        QVERIFY(!s.HasBitmap());
        if (name.endsWith(QLatin1String(".gif")))
            return; // the loader does not show GIF files
        const LoadedPicture lp = LoadPicture(path);
        QCOMPARE(lp.error, int(imgerr::kRead));
        if (partial) {
            QVERIFY(lp.damaged);
            QVERIFY(!lp.image.isNull());
            QVERIFY(!lp.placeholder);
        }
    }

    // Headers that promise far more than their file can hold are refused before decoding.
    void declaredSizeBeyondTheData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("error");
        QByteArray jpeg = Encoded(Gradient(64, 64), "jpeg");
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        QByteArray big = jpeg;
        big[sof + 5] = char(0x40); // 16384 x 16384
        big[sof + 6] = 0;
        big[sof + 7] = char(0x40);
        big[sof + 8] = 0;
        QTest::newRow("JPEG 16384 squared") << "big.jpg" << big << int(imgerr::kRead);
        QByteArray huge = jpeg;
        huge[sof + 5] = char(0xFA); // 64250 x 64250
        huge[sof + 6] = char(0xFA);
        huge[sof + 7] = char(0xFA);
        huge[sof + 8] = char(0xFA);
        QTest::newRow("JPEG 64250 squared") << "huge.jpg" << huge << int(imgerr::kNoMemory);
        QByteArray bmp = Encoded(Gradient(64, 64), "bmp");
        bmp[18] = 0; // 16384 x 16384
        bmp[19] = char(0x40);
        bmp[22] = 0;
        bmp[23] = char(0x40);
        QTest::newRow("BMP 16384 squared") << "big.bmp" << bmp << int(imgerr::kRead);
        QByteArray png = Encoded(Gradient(64, 64), "png");
        QByteArray pbig = png;
        pbig.replace(16, 8, Be32(16384) + Be32(16384));
        pbig.replace(29, 4, Be32(Crc32(pbig.mid(12, 17))));
        QTest::newRow("PNG 16384 squared") << "big.png" << pbig << int(imgerr::kRead);
    }
    void declaredSizeBeyondTheData()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, error);
        const QString path = test::WriteFile(dir + QLatin1Char('/') + name, data);
        QImage img;
        QCOMPARE(Decode(path, &img), error);
        QCOMPARE(ReduceIntoBox(path, QSize(92, 68), &img), error);
    }

    // PNG thumbnails are reduced while the rows are decoded, to the same picture as a full
    // decode and a smooth reduction would give, within rounding.
    void pngThumbnailReducedWhileDecoding()
    {
        const QImage src = Smooth(920, 680);
        const QString path = test::WriteFile(dir + QStringLiteral("/g.png"), Encoded(src, "png"));
        QImage t;
        QCOMPARE(ReduceIntoBox(path, QSize(92, 68), &t), 0);
        QCOMPARE(t.size(), QSize(92, 68));
        const QImage ref = src.scaled(92, 68, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int worst = 0;
        for (int y = 2; y < 66; ++y)
            for (int x = 2; x < 90; ++x)
                worst = std::max(worst, std::abs(qGreen(t.pixel(x, y)) - qGreen(ref.pixel(x, y))));
        QVERIFY2(worst <= 12, qPrintable(QString::number(worst)));
    }
};

NUBO_TEST_MAIN(TestPictureFaults)
#include "tst_picturefaults.moc"
