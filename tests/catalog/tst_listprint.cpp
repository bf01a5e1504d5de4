#include "catalog/listprint.h"
#include "core/printoptions.h"
#include "core/inistore.h"
#include "core/settings.h"
#include "fileops/printoutput.h"
#include "pdfcheck.h"
#include "testsupport.h"

#include <QFile>
#include <QGuiApplication>

using namespace nubo;

// List printing without a window: the grid, the fitting, and the printed PDF read from outside.
class TestListPrint : public QObject {
    Q_OBJECT

    // A folder of `count` solid blue pictures, wide and tall in turn, named p00.jpg ...
    QString makePictures(const QString& name, int count)
    {
        const QString dir = QDir(test::Home()).filePath(name);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (int i = 0; i < count; ++i) {
            QImage img(i % 2 ? 100 : 200, i % 2 ? 200 : 100, QImage::Format_RGB32);
            img.fill(QColor(0, 0, 255));
            img.save(QString("%1/p%2.jpg").arg(dir).arg(i, 2, 10, QChar('0')), "JPEG", 95);
        }
        return dir;
    }

private Q_SLOTS:
    // 600 dpi printer, 96 dpi screen: the sizes keep their screen size.
    void measures()
    {
        PrintOptions o;
        QVERIFY(PrepareListPrintOptions(o));
        PaperState a4;
        a4.Choose(9);
        const ListPrintMeasures m = MeasureListPrint(o, a4, 15, 15, 2.4, 2.4);
        QCOMPARE(m.PW, 4961);
        QCOMPARE(m.PH, 7017);
        QCOMPARE(m.MX, 62.5);
        QCOMPARE(m.RX, 750);
        QCOMPARE(m.GX, 25);
        QCOMPARE(m.BW, 875);
        QCOMPARE(m.BH, 875);

        // A3 at 2400 dpi does not fit 16 bits.
        PaperState a3;
        a3.Choose(8);
        QCOMPARE(MeasureListPrint(o, a3, 15, 15, 0.6, 0.6).PH, 39690);
    }

    void prepare_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("usedWidth");
        QTest::addColumn<int>("usedGap");
        QTest::newRow("zero box prints at 140") << 0 << 0 << true << 140 << 4;
        QTest::newRow("box of 5 refused") << 5 << 7 << false << 5 << 7;
        QTest::newRow("box of 10 taken") << 10 << 1 << true << 10 << 1;
    }
    void prepare()
    {
        QFETCH(int, width);
        QFETCH(int, gap);
        PrintOptions o;
        o.PasteBMPSizeWidth = width;
        o.BMPIntervalX = gap;
        QFETCH(bool, ok);
        QCOMPARE(PrepareListPrintOptions(o), ok);
        QTEST(o.PasteBMPSizeWidth, "usedWidth");
        QTEST(o.BMPIntervalX, "usedGap");
    }

    // Cells left out still move the column on; a row wraps when its start passes the paper less
    // the reserve; a row that would pass the bottom reserve ends the page.
    void grid()
    {
        ListPrintMeasures m;
        m.PW = 1000, m.PH = 700, m.MX = 10, m.MY = 20, m.RX = 100, m.RY = 100, m.GX = 10, m.GY = 5, m.BW = 200,
        m.BH = 150;
        ListGrid g(m);
        QPoint at;
        QVERIFY(g.Place(0, &at));
        QCOMPARE(at, QPoint(10, 20));
        g.Advance();
        g.Advance(); // cell 2 not printed: a gap
        QVERIFY(g.Place(0, &at));
        QCOMPARE(at, QPoint(430, 20));
        g.Advance();
        QVERIFY(g.Place(0, &at)); // 100 + 10 + 630 <= 1000
        QCOMPARE(at, QPoint(640, 20));
        g.Advance();
        QVERIFY(g.Place(0, &at)); // 100 + 10 + 840 <= 1000
        QCOMPARE(at, QPoint(850, 20));
        g.Advance();
        QVERIFY(g.Place(30, &at)); // 100 + 10 + 1050 > 1000: next row, with the name's height
        QCOMPARE(at, QPoint(10, 205));
        for (int i = 0; i < 5; ++i)
            g.Advance();
        QVERIFY(g.Place(30, &at));
        QCOMPARE(at, QPoint(10, 390));
        for (int i = 0; i < 5; ++i)
            g.Advance();
        QVERIFY(g.Place(30, &at)); // 100 + 575 <= 700
        QCOMPARE(at, QPoint(10, 575));
        for (int i = 0; i < 5; ++i)
            g.Advance();
        QVERIFY(!g.Place(30, &at)); // 100 + 760 > 700
    }

    void fit_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRect>("box");
        QTest::newRow("wide: full width, top") << 200 << 100 << QRect(10, 20, 100, 50);
        QTest::newRow("tall: full height, centred") << 100 << 200 << QRect(35, 20, 50, 100);
        QTest::newRow("square") << 30 << 30 << QRect(10, 20, 100, 100);
        QTest::newRow("no width") << 0 << 30 << QRect();
        QTest::newRow("no height") << 30 << 0 << QRect();
    }
    void fit()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRect, box);
        QCOMPARE(FitInListBox(QPoint(10, 20), 100, 100, w, h), box);
    }

    void nameAndUnits()
    {
        QCOMPARE(ListNamePosition(QPoint(10, 20), 100, 80, 40), QPoint(40, 104));
        QCOMPARE(ListNamePosition(QPoint(10, 20), 100, 80, 140), QPoint(10, 104)); // wider: at the left
        // 100 pixels at 15 twips per pixel show as 26 mm; 26 mm are 98 pixels again.
        QCOMPARE(OptionShownValue(100, 0, 1, 15, 12), 26);
        QCOMPARE(OptionShownValue(100, 1, 1, 15, 12), 21);
        QCOMPARE(OptionShownValue(100, 1, 0, 15, 12), 100);
        QCOMPARE(OptionPixels(26, 0, 1, 15, 12), 98);
        QCOMPARE(OptionPixels(26, 3, 0, 15, 12), 26);
    }

    // The name font is kept to 1..327 points, in the settings too (stored times 100).
    void fontSize_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("used");
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("plain") << 10.5 << 10.5;
        QTest::newRow("huge") << 1000.0 << 327.0;
    }
    void fontSize()
    {
        QFETCH(double, size);
        QFETCH(double, used);
        PrintOptions o;
        o.PrintFontSize = size;
        QCOMPARE(ListPrintFont(o).pointSizeF(), used);
        IniStore ini(QDir(test::Home()).filePath("font.ini"));
        WritePrintOptions(ini, o);
        QCOMPARE(ReadPrintOptions(ini).PrintFontSize, used);
        QCOMPARE(ini.ReadIniString("PrintOption", "PrintFontSize", ""), QString::number(int(used * 100)));
    }

    // 20 pictures with names: 20 boxes on the grid at 96 dpi, each name centred under its box.
    void printedPage()
    {
        NUBO_REQUIRE_POPPLER();
        const QString dir = makePictures("twenty", 20);
        const QString pdf = QDir(test::Home()).filePath("list.pdf");
        auto out = MakePdfOutput(pdf, QSizeF(210, 297.0018));
        const ListPrintResult r = PrintFolderList(dir, *out, true);
        QCOMPARE(int(r.end), int(ListPrintEnd::Done));
        QCOMPARE(r.printed, 20);
        QCOMPARE(test::PdfPageCount(pdf), 1);

        const QImage page = test::RenderPdfPage(pdf, 96);
        QVERIFY(!page.isNull());
        QList<QRect> boxes = test::ColourBoxes(page, QColor(0, 0, 255), 80, 200);
        QCOMPARE(boxes.size(), 20);
        std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        // Five columns 144 pixels apart from 10; rows share one pitch.
        const double pitch = (boxes[15].top() - boxes[0].top()) / 3.0;
        QVERIFY2(pitch > 144, qPrintable(QString::number(pitch)));
        for (int i = 0; i < 20; ++i) {
            const QRect b = boxes[i];
            const int column = i % 5, row = i / 5;
            const bool wide = i % 2 == 0;
            const int left = 10 + 144 * column + (wide ? 0 : 35);
            QVERIFY2(std::abs(b.left() - left) <= 1 && std::abs(b.top() - (10 + pitch * row)) <= 1.5,
                qPrintable(QString("box %1 at %2,%3").arg(i).arg(b.left()).arg(b.top())));
            QVERIFY2(std::abs(b.width() - (wide ? 140 : 70)) <= 1 && std::abs(b.height() - (wide ? 70 : 140)) <= 1,
                qPrintable(QString("box %1 is %2x%3").arg(i).arg(b.width()).arg(b.height())));
        }
        // Names in points: under each box, centred across it.
        const QList<test::PdfWord> words = test::PdfWords(pdf);
        QCOMPARE(words.size(), 20);
        for (int i = 0; i < 20; ++i) {
            const test::PdfWord& w = words[i];
            QCOMPARE(w.text, QString("p%1.jpg").arg(i, 2, 10, QChar('0')));
            const double boxLeft = (10 + 144 * (i % 5)) * 0.75, boxBottom = (10 + pitch * (i / 5) + 140) * 0.75;
            QVERIFY2(std::abs(w.box.center().x() - (boxLeft + 140 * 0.75 / 2)) <= 1.5,
                qPrintable(QString("name %1 centred at %2").arg(i).arg(w.box.center().x())));
            QVERIFY2(w.box.top() >= boxBottom - 1.5 && w.box.top() < boxBottom + 20,
                qPrintable(QString("name %1 top %2, box bottom %3").arg(i).arg(w.box.top()).arg(boxBottom)));
        }
    }

    // A stop between pictures, and a picture that does not load, cancel the job: no file is left,
    // and a file already there stays as it was.
    void cancelledJobs_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("stopped") << false;
        QTest::newRow("picture fails") << true;
    }
    void cancelledJobs()
    {
        QFETCH(bool, broken);
        const QString dir = makePictures("six", 6);
        if (broken)
            test::WriteFile(dir + "/p03.jpg", "not a picture");
        const QString pdf = QDir(test::Home()).filePath("cancel.pdf");
        QFile::remove(pdf);
        QList<ListPrintCell> cells;
        for (int i = 0; i < 6; ++i)
            cells.append({ QString("%1/p%2.jpg").arg(dir).arg(i, 2, 10, QChar('0')), {}, QString::number(i), true });
        PrintOptions o;
        PrepareListPrintOptions(o);
        PaperState paper;
        paper.Choose(9);
        std::atomic<bool> stop { false };
        int seen = 0;
        ListPrintHooks hooks;
        hooks.load = [](const ListPrintCell& c) { return LoadPicture(c.path); };
        hooks.eachCell = [&] {
            if (++seen == 3 && !broken)
                stop = true;
        };
        auto out = MakePdfOutput(pdf, QSizeF(210, 297));
        const ListPrintResult r = PrintCatalogList(*out, o, paper, 15, 15, cells, stop, hooks);
        QCOMPARE(int(r.end), int(broken ? ListPrintEnd::LoadFailed : ListPrintEnd::Stopped));
        QCOMPARE(r.printed, broken ? 3 : 2);
        QVERIFY(!QFile::exists(pdf));
        const QStringList left = QDir(test::Home()).entryList({ "*cancel*" }, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
        if (broken)
            QCOMPARE(r.failedPath, dir + "/p03.jpg");

        // A stop before the first picture: nothing at all.
        stop = true;
        auto again = MakePdfOutput(pdf, QSizeF(210, 297));
        QCOMPARE(int(PrintCatalogList(*again, o, paper, 15, 15, cells, stop, {}).end), int(ListPrintEnd::Stopped));
        QVERIFY(!QFile::exists(pdf));
    }

    // An output that cannot start is reported, not passed over.
    void outputFails()
    {
        const QString dir = makePictures("two", 2);
        auto out = MakePdfOutput(QDir(test::Home()).filePath("missing/folder/x.pdf"), QSizeF(210, 297));
        const ListPrintResult r = PrintFolderList(dir, *out, false);
        QCOMPARE(int(r.end), int(ListPrintEnd::OutputFailed));
        QVERIFY(!r.errorText.isEmpty());
    }
};

NUBO_TEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
