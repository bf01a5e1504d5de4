// Pictures made by other programs decode to their reference pixels.
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>

using namespace nubo;

namespace {

// Pillow's measure: the mean absolute difference over every channel of every pixel.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Both pictures become RGBA8888, so each row is a run of R,G,B,A bytes. The sum is divided by
    // pixels times four; for example, one channel off by 10 in a 2x1 picture gives 10/8 = 1.25.
    // Callers must check that the sizes are equal first.
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const uchar* p = x.constScanLine(r);
        const uchar* q = y.constScanLine(r);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 4);
}

QImage Reference(const QString& path)
{
    QImageReader r(path);
    // With auto-transform off, orientation metadata is not applied, so the reference keeps its
    // stored pixel order.
    r.setAutoTransform(false);
    return r.read();
}

// Pixels with no coverage differ only in their colour, which no reader agrees on.
QImage Unpremultiplied(const QImage& img)
{
    // Fully transparent pixels get RGB 0; partly covered pixels keep their colour.
    QImage out = img.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x)
            if (p[4 * x + 3] == 0)
                p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = 0;
    }
    return out;
}

} // namespace

class TestConformance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the bmp table, each row holds an input name, its reference name and a tolerance string;
    // several inputs, such as the RLE, top-down and OS/2 variants of pal8, share one reference.
    void references_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<double>("tolerance");
        const char* bmp[][3] = {
            { "pal1", "pal1", "5" },
            { "pal1bg", "pal1bg", "5" },
            { "pal1wb", "pal1", "5" },
            { "pal4", "pal4", "5" },
            { "pal4rle", "pal4", "5" },
            { "pal8", "pal8", "5" },
            { "pal8-0", "pal8", "5" },
            { "pal8rle", "pal8", "5" },
            { "pal8topdown", "pal8", "5" },
            { "pal8nonsquare", "pal8nonsquare-e", "5" },
            { "pal8os2", "pal8", "5" },
            { "pal8v4", "pal8", "5" },
            { "pal8v5", "pal8", "5" },
            { "pal8w124", "pal8w124", "5" },
            { "pal8w125", "pal8w125", "5" },
            { "pal8w126", "pal8w126", "5" },
            { "rgb16", "rgb16", "5" },
            { "rgb16-565", "rgb16-565", "5" },
            { "rgb16-565pal", "rgb16-565", "5" },
            { "rgb24", "rgb24", "5" },
            { "rgb24pal", "rgb24", "5" },
            { "rgb32", "rgb24", "5" },
            { "rgb32bf", "rgb24", "5" },
        };
        for (const auto& row : bmp)
            QTest::newRow(row[0]) << QStringLiteral("bmp/g/%1.bmp").arg(row[0])
                                  << QStringLiteral("bmp/html/%1.png").arg(row[1]) << QString(row[2]).toDouble();
        QTest::newRow("pal8os2sp") << "bmp/q/pal8os2sp.bmp"
                                   << "bmp/html/pal8.png" << 5.0;
        QTest::newRow("pal8os2v2") << "bmp/q/pal8os2v2.bmp"
                                   << "bmp/html/pal8.png" << 5.0;
        QTest::newRow("pal8os2v2-16") << "bmp/q/pal8os2v2-16.bmp"
                                      << "bmp/html/pal8.png" << 5.0;
        // The loops make 24 rows, 6 kinds by 2 origins by 2 packings, each with tolerance 0
        // against its kind's single PNG. Bottom-left and top-left origins, raw and RLE, must
        // therefore decode to identical pixels.
        for (const char* kind : { "1x1_l", "200x32_l", "200x32_la", "200x32_p", "200x32_rgb", "200x32_rgba" })
            for (const char* origin : { "bl", "tl" })
                for (const char* packing : { "raw", "rle" })
                    QTest::newRow(qPrintable(QStringLiteral("%1_%2_%3").arg(kind, origin, packing)))
                        << QStringLiteral("tga/common/%1_%2_%3.tga").arg(kind, origin, packing)
                        << QStringLiteral("tga/common/%1.png").arg(kind) << 0.0;
        QTest::newRow("sun raster") << "hopper.ras"
                                    << "hopper.ppm" << 5.0;
        QTest::newRow("dcx") << "hopper.dcx"
                             << "hopper.ppm" << 0.0;
        QTest::newRow("g4") << "hopper_g4_500.tif"
                            << "hopper_bw_500.png" << 0.0;
        QTest::newRow("g4 fill order") << "g4-fillorder-test.tif"
                                       << "g4-fillorder-test.png" << 0.0;
        QTest::newRow("icon mask") << "hopper_mask.ico"
                                   << "hopper_mask.png" << 0.0;
        QTest::newRow("psd") << "hopper.psd"
                             << "hopper.ppm" << 4.8;
        QTest::newRow("psd rgba") << "rgba.psd"
                                  << "imagedraw_square.png" << 0.0;
        QTest::newRow("eps") << "eps/zero_bb.eps"
                             << "eps/zero_bb.png" << 5.0;
        QTest::newRow("eps box off the origin") << "eps/non_zero_bb.eps"
                                                << "eps/non_zero_bb.png" << 10.0;
        // It never shows its page: the placing program is expected to.
        QTest::newRow("eps without showpage") << "eps/reqd_showpage.eps"
                                              << "eps/reqd_showpage.png" << 6.0;
    }
    void references()
    {
        QFETCH(QString, input);
        QFETCH(QString, reference);
        QFETCH(double, tolerance);
        NUBO_TESTDATA_PATH(in, "images");
        const QString inPath = in + QLatin1Char('/') + input;
        const QString refPath = in + QLatin1Char('/') + reference;
        // A missing reference skips the row; a missing input is not skipped and fails at Load.
        if (!QFileInfo::exists(refPath))
            QSKIP("reference picture not in the test data");
        ImageSurface s;
        const int rc = s.Load(inPath);
        QCOMPARE(rc, 0);
        const QImage ref = Reference(refPath);
        QVERIFY(!ref.isNull());
        // Sizes are compared before MeanDifference, which walks both pictures assuming the same
        // size.
        QCOMPARE(s.Image().size(), ref.size());
        const double d = MeanDifference(Unpremultiplied(s.Image()), Unpremultiplied(ref));
        // The 1e-9 absorbs floating rounding, so tolerance 0.0 rows still demand identical pixels.
        QVERIFY2(d <= tolerance + 1e-9, qPrintable(QStringLiteral("mean difference %1").arg(d)));
    }

    void magSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("16 colours") << "test.mag";
        QTest::newRow("200-line") << "test2.mag";
    }
    // Both samples: the size the header promises, and more than one colour on the picture.
    void magSizes()
    {
        QFETCH(QString, file);
        NUBO_TESTDATA_PATH(path, "mag");
        PictureInfo info;
        const int rc = GetFileInfo(path + QLatin1Char('/') + file, &info);
        QCOMPARE(rc, 0);
        QCOMPARE(info.format, fmt::kMag);
        QCOMPARE(info.width, 640);
        QCOMPARE(info.height, 400);
        ImageSurface s;
        QCOMPARE(s.Load(path + QLatin1Char('/') + file), 0);
        QCOMPARE(s.Image().size(), QSize(640, 400));
        QSet<QRgb> colours;
        // The scan samples every 7th row and 5th column, 58 rows by 128 columns, and needs at
        // least three distinct colours.
        for (int y = 0; y < 400; y += 7)
            for (int x = 0; x < 640; x += 5)
                colours.insert(s.Image().pixel(x, y));
        QVERIFY(colours.size() > 2);
    }

    // Headers of every kind; a folder of pictures is classified from headers alone.
    void infoOfEveryKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        // The format column holds the integer code GetFileInfo reports for each kind.
        QTest::newRow("jpeg") << "hopper.jpg" << 10 << 128 << 128 << 24;
        QTest::newRow("png 1-bit") << "hopper_bw_500.png" << 75 << 500 << 500 << 1;
        QTest::newRow("gif") << "hopper.gif" << 2 << 128 << 128 << 8;
        QTest::newRow("bmp") << "bmp/g/pal4.bmp" << 6 << 127 << 64 << 4;
        QTest::newRow("os2 1") << "bmp/g/pal8os2.bmp" << 14 << 127 << 64 << 8;
        QTest::newRow("os2 2") << "bmp/q/pal8os2v2.bmp" << 74 << 127 << 64 << 8;
        QTest::newRow("tiff g4") << "hopper_g4.tif" << 3 << 128 << 128 << 1;
        QTest::newRow("pcx") << "pil184.pcx" << 1 << 447 << 144 << 1;
        QTest::newRow("dcx") << "hopper.dcx" << 1 << 128 << 128 << 24;
        QTest::newRow("sun") << "hopper.ras" << 55 << 128 << 128 << 24;
        QTest::newRow("tga") << "tga/common/200x32_p_bl_raw.tga" << 4 << 200 << 32 << 8;
        QTest::newRow("photo cd") << "hopper.pcd" << 57 << 768 << 512 << 24;
        QTest::newRow("eps") << "eps/zero_bb.eps" << 16 << 460 << 352 << 24;
        QTest::newRow("wmf") << "drawing.wmf" << 15 << 110 << 110 << 24;
        QTest::newRow("icon") << "hopper.ico" << 80 << 16 << 16 << 8;
    }
    void infoOfEveryKind()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bits);
        NUBO_TESTDATA_PATH(path, "images");
        PictureInfo info;
        QCOMPARE(GetFileInfo(path + QLatin1Char('/') + file, &info), 0);
        QCOMPARE(info.format, format);
        QCOMPARE(QSize(info.width, info.height), QSize(width, height));
        QCOMPARE(info.bits, bits);
    }

    // A bounding box is text: sizes that are not finite or do not fit are refused, not converted.
    void epsBoundingBox_data()
    {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("size");
        QTest::newRow("plain") << QByteArray("0 0 100 50") << 0 << QSize(100, 50);
        // The span of 9.5 by 7.2 points must give a size of 10 by 8.
        QTest::newRow("fraction") << QByteArray("10.5 0 20 7.2") << 0 << QSize(10, 8);
        QTest::newRow("huge") << QByteArray("0 0 1e300 10") << imgerr::kBadSize << QSize();
        QTest::newRow("span") << QByteArray("-1e300 0 1e300 10") << imgerr::kBadSize << QSize();
    }
    void epsBoundingBox()
    {
        QFETCH(QByteArray, box);
        QFETCH(int, code);
        QFETCH(QSize, size);
        QBuffer buf;
        // A minimal header is built in memory and read as "eps" without touching the disk.
        buf.setData("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: " + box + "\n%%EndComments\n");
        buf.open(QIODevice::ReadOnly);
        PictureInfo info;
        QCOMPARE(ReadPictureHeader(&buf, QStringLiteral("eps"), &info), code);
        if (code == 0)
            QCOMPARE(QSize(info.width, info.height), size);
    }

    // A TGA far too short for its declared size is refused as damaged, without a fallback
    // reader setting up the whole size first.
    void tgaTooShortForItsSize_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("raw") << 2;
        QTest::newRow("run length") << 10;
    }
    void tgaTooShortForItsSize()
    {
        QFETCH(int, type);
        // Byte 2 holds the image type: 2 is uncompressed and 10 is run-length true colour. Width
        // and height are stored little-endian at 12 and 14, and 16000 gives bytes 0x80 0x3E. Byte
        // 16 sets 24 bits per pixel, so the pixels would need 768,000,000 bytes against the 10
        // that follow.
        QByteArray tga(18, '\0');
        tga[2] = char(type);
        tga[12] = char(16000 & 0xFF);
        tga[13] = char(16000 >> 8);
        tga[14] = tga[12];
        tga[15] = tga[13];
        tga[16] = 24;
        tga += QByteArray(10, '\x7F');
        PictureInfo info;
        // The info is filled in by hand, so DecodePictureData runs without reading a header.
        info.format = fmt::kTga;
        info.width = info.height = 16000;
        QImage img;
        QCOMPARE(DecodePictureData(tga, info, &img), imgerr::kRead);
        QVERIFY(img.isNull());
    }

    // Bad files end in an error code: unknown content, truncation, a size beyond the limit.
    void refusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::newRow("text") << "bmp/README.txt" << imgerr::kBadFormat;
        QTest::newRow("huge bmp") << "bmp/b/reallybig.bmp" << imgerr::kNoMemory;
        QTest::newRow("zero width") << "bmp/b/badwidth.bmp" << imgerr::kBadSize;
        // A code of -1 accepts any error code of 20000 or more.
        QTest::newRow("truncated tga") << "cross_scan_line_truncated.tga" << -1;
    }
    void refusals()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        NUBO_TESTDATA_PATH(path, "images");
        const QString p = path + QLatin1Char('/') + file;
        if (!QFileInfo::exists(p))
            QSKIP("not in the test data");
        ImageSurface s;
        const int rc = s.Load(p);
        if (code < 0)
            QVERIFY(rc >= 20000);
        else
            QCOMPARE(rc, code);
        // A failed load must leave no bitmap behind.
        QVERIFY(!s.HasBitmap());
    }
};

NUBO_TEST_MAIN(TestConformance)
#include "tst_conformance.moc"
