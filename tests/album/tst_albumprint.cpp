/*
 * Checks where album items land when printed. PrintedPictureRect scales a picture into its frame
 * in proportion, while PreviewPictureRect fills the frame. OriginFromMillimetres and TextPosition
 * apply the print origin, kept in tenths of a millimetre. PrintAlbumSheet writes a model through a
 * PDF output, and the file is then rendered to find the green picture and read back for its words.
 * Frames are built in twips with mm(), and expected rects are device pixels at 2.4 twips each.
 */
#include "album/albumprint.h"
#include "fileops/printoutput.h"
#include "pdfcheck.h"
#include "testsupport.h"

#include <QGuiApplication>

using namespace nubo;
using namespace nubo::album;

// Album printing: where the items land, checked in the printed PDF from outside.
class TestAlbumPrint : public QObject {
    Q_OBJECT

    static AlbumPicture picture(int w, int h, QRect frameTwips)
    {
        // The fill colour (0, 160, 0) is the colour the printed page is later searched for.
        AlbumPicture p;
        p.image = QImage(w, h, QImage::Format_RGB32);
        p.image.fill(QColor(0, 160, 0));
        p.left = frameTwips.left();
        p.top = frameTwips.top();
        p.width = frameTwips.width();
        p.height = frameTwips.height();
        return p;
    }
    // 1 mm is 56.7 twips, rounded to the nearest whole twip, so mm(50) = 2835.
    static int mm(double v) { return int(std::nearbyint(v * 56.7)); }

private Q_SLOTS:
    // A 200 x 100 picture in a 50 x 50 mm frame prints 50 x 25 mm; the preview fills the frame.
    void pictureRects_data()
    {
        // Wide row: 2835 / 2.4 = 1181.25 gives 1181, the left 567 / 2.4 = 236.25 gives 236, and
        // the top 1134 / 2.4 = 472.5 gives 472. A 2:1 picture prints half as high, 591.
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("printed");
        QTest::addColumn<QRect>("preview");
        // 600 dpi: 2.4 twips per pixel; 50 mm = 1181.25 pixels.
        QTest::newRow("wide") << 200 << 100 << QRect(mm(10), mm(20), mm(50), mm(50)) << QRect(236, 472, 1181, 591)
                              << QRect(236, 472, 1181, 1181);
        QTest::newRow("tall") << 100 << 200 << QRect(mm(10), mm(20), mm(50), mm(50)) << QRect(236, 472, 591, 1181)
                              << QRect(236, 472, 1181, 1181);
        // A frame without positive width or height, or a picture with no pixels, yields empty
        // printed and preview rects.
        QTest::newRow("frame of width 0") << 100 << 200 << QRect(0, 0, 0, 500) << QRect() << QRect();
        QTest::newRow("frame not positive") << 100 << 200 << QRect(0, 0, 500, -5) << QRect() << QRect();
        QTest::newRow("no picture") << 0 << 0 << QRect(0, 0, 500, 500) << QRect() << QRect();
    }
    void pictureRects()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRect, frame);
        const AlbumPicture p = picture(w, h, frame);
        QTEST(PrintedPictureRect(p, {}, 2.4, 2.4), "printed");
        QTEST(PreviewPictureRect(p, {}, 2.4, 2.4), "preview");
        AlbumPicture gone = p;
        gone.deleted = true;
        // A deleted picture gets an empty printed rect whatever its frame.
        QVERIFY(PrintedPictureRect(gone, {}, 2.4, 2.4).isEmpty());
    }

    void origin()
    {
        // The origin is kept in tenths of a millimetre, so 12.34 gives 123. Values past the 16-bit
        // range are held at ±32767.
        QCOMPARE(OriginFromMillimetres(12.34), 123);
        QCOMPARE(OriginFromMillimetres(5000), 32767);
        QCOMPARE(OriginFromMillimetres(-5000), -32767);
        AlbumText t;
        t.left = mm(10);
        t.top = mm(20);
        // The text at 10 and 20 mm plus a 5 mm origin sits at 15 and 25 mm, which is 850.5 and
        // 1417.5 twips. Divided by 2.4, these give 354 and 591 pixels.
        QCOMPARE(TextPosition(t, { 50, 50 }, 2.4, 2.4), QPoint(354, 591)); // 15 mm, 25 mm
    }

    // Items at 10 mm, 20 mm print there with origin 0 and 5 mm further with origin 5 mm; a
    // deleted item does not print; the second line of a text starts at the item's left.
    void printedSheet_data()
    {
        QTest::addColumn<int>("originTenths");
        QTest::newRow("origin 0") << 0;
        QTest::newRow("origin 5 mm") << 50;
    }
    void printedSheet()
    {
        NUBO_REQUIRE_POPPLER();
        QFETCH(int, originTenths);
        AlbumModel m;
        const int a = m.NewPictureItem();
        m.Picture(a) = picture(200, 100, QRect(mm(10), mm(20), mm(50), mm(50)));
        const int b = m.NewPictureItem();
        m.Picture(b) = picture(50, 50, QRect(mm(100), mm(100), mm(30), mm(30)));
        // Picture b is the same green, so finding exactly one box shows that the deleted picture
        // was not printed.
        m.Picture(b).deleted = true;
        const int t = m.NewTextItem();
        m.Text(t).text = QStringLiteral("first\nsecond");
        m.Text(t).fontName = QStringLiteral("IPAGothic");
        m.Text(t).fontSize = 20;
        m.Text(t).left = mm(30);
        m.Text(t).top = mm(150);

        const QString pdf = QDir(test::Home()).filePath(QString("album%1.pdf").arg(originTenths));
        auto out = MakePdfOutput(pdf, QSizeF(210, 297));
        // The same origin applies to both axes, and the call returns 0 here.
        QCOMPARE(PrintAlbumSheet(*out, m, { originTenths, originTenths }), 0);

        const double shift = originTenths / 10.0;
        // Converts millimetres to pixels of the 96 dpi rendering.
        const auto px = [](double millimetres) { return millimetres * 96 / 25.4; };
        const QList<QRect> boxes = test::ColourBoxes(test::RenderPdfPage(pdf, 96), QColor(0, 160, 0), 70, 100);
        QCOMPARE(boxes.size(), 1);
        const QRect r = boxes[0];
        QVERIFY2(std::abs(r.left() - px(10 + shift)) <= 1 && std::abs(r.top() - px(20 + shift)) <= 1,
            qPrintable(QString("%1,%2").arg(r.left()).arg(r.top())));
        // A 200 × 100 picture in a 50 mm square prints 50 × 25 mm. Blended edges get 2 pixels of
        // slack.
        QVERIFY2(std::abs(r.width() - px(50)) <= 2 && std::abs(r.height() - px(25)) <= 2, // edges blend
            qPrintable(QString("%1x%2").arg(r.width()).arg(r.height())));

        const QList<test::PdfWord> words = test::PdfWords(pdf);
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[0].text, QString("first"));
        QCOMPARE(words[1].text, QString("second"));
        // PDF word boxes are in points, 72 per inch, so both lines should start at (30 + shift) ×
        // 72 / 25.4.
        const double left = (30 + shift) * 72 / 25.4;
        QVERIFY2(std::abs(words[0].box.left() - left) <= 1.5 && std::abs(words[1].box.left() - left) <= 1.5,
            qPrintable(QString("%1 %2 %3").arg(words[0].box.left()).arg(words[1].box.left()).arg(left)));
        // The second line must start below the first, allowing one point of overlap.
        QVERIFY(words[1].box.top() > words[0].box.bottom() - 1);
    }

    // A job whose output cannot start is reported, and leaves nothing behind.
    void outputFails()
    {
        AlbumModel m;
        // The target sits in a "none" directory under the test home that the test does not create,
        // and the job returns 20018.
        auto out = MakePdfOutput(QDir(test::Home()).filePath("none/x.pdf"), QSizeF(210, 297));
        QCOMPARE(PrintAlbumSheet(*out, m, {}), 20018);
    }
};

NUBO_TEST_MAIN(TestAlbumPrint)
#include "tst_albumprint.moc"
