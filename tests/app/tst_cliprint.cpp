/*
 * Runs the nubo-cli program named by NUBO_CLI as a separate process and checks the PDF files it
 * writes by reading them from outside: test helpers render a page at 96 dpi, find boxes of one
 * colour and list the page's words. The album test builds one album file under the test home only
 * if it is absent, so both data rows print the same file and differ only in the --origin value.
 * The list test writes twenty pictures, checks their grid and the name under each box, and then
 * checks that an unreadable folder ends with exit code 1 and no PDF.
 */
#include "album/albumfile.h"
#include "core/paths.h"
#include "pdfcheck.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QProcess>

using namespace nubo;
using namespace nubo::album;

// nubo-cli print-album and print-list, their PDF files read from outside.
class TestCliPrint : public QObject {
    Q_OBJECT

    static int mm(double v) { return int(std::nearbyint(v * 56.7)); }
    // Waits up to 120 seconds; a timeout, or a process that never started, gives -1, so a
    // comparison against 0 or 1 fails instead of hanging. Otherwise the CLI's exit code is
    // returned.
    static int run(const QStringList& args)
    {
        QProcess cli;
        cli.start(QStringLiteral(NUBO_CLI), args);
        if (!cli.waitForFinished(120000))
            return -1;
        return cli.exitCode();
    }

private Q_SLOTS:
    // A picture item at 10, 20 mm prints there with origin 0 and 5 mm further right and down
    // with origin 5 mm, within a pixel at 96 dpi.
    void album_data()
    {
        // The origin string goes to --origin as given, and shift is how many millimetres the
        // picture should move right and down because of it.
        QTest::addColumn<QString>("origin");
        QTest::addColumn<double>("shift");
        QTest::newRow("origin 0") << "0,0" << 0.0;
        QTest::newRow("origin 5 mm") << "5,5" << 5.0;
    }
    void album()
    {
        NUBO_REQUIRE_POPPLER();
        QFETCH(QString, origin);
        QFETCH(double, shift);
        const QString folder = JoinPath(test::Home(), QStringLiteral("albums"));
        const QString path = JoinPath(folder, QStringLiteral("trip, day.alf"));
        // The file is written only when missing, so the second data row reuses the first row's
        // album. The green here is the colour searched for in the rendered page.
        if (!QFile::exists(path)) {
            QDir().mkpath(folder);
            AlbumModel m;
            AlbumDocument doc(m);
            QImage green(200, 100, QImage::Format_RGB32);
            green.fill(QColor(0, 160, 0));
            m.AddPictureItem(green, QPoint(mm(10), mm(20)), QString(), QSize(mm(50), mm(25)));
            ScriptedPrompter p;
            QVERIFY(WriteAlbumFile(doc, path, p));
        }
        const QString pdf = JoinPath(test::Home(), QStringLiteral("album %1.pdf").arg(origin));
        QCOMPARE(run({ "print-album", path, "--pdf", pdf, "--origin", origin }), 0);
        const QList<QRect> boxes = test::ColourBoxes(test::RenderPdfPage(pdf, 96), QColor(0, 160, 0), 70, 100);
        QCOMPARE(boxes.size(), 1);
        // Converts millimetres to 96-dpi pixels at 25.4 mm per inch. For example, with the 5 mm
        // origin the left edge is expected at (10 + 5) * 96 / 25.4 ≈ 56.7 pixels.
        const auto px = [](double millimetres) { return millimetres * 96 / 25.4; };
        const QRect r = boxes[0];
        QVERIFY2(std::abs(r.left() - px(10 + shift)) <= 1 && std::abs(r.top() - px(20 + shift)) <= 1,
            qPrintable(QString("%1,%2").arg(r.left()).arg(r.top())));
        // Size gets two pixels of slack rather than one, since both of its edges can round.
        QVERIFY2(std::abs(r.width() - px(50)) <= 2 && std::abs(r.height() - px(25)) <= 2,
            qPrintable(QString("%1x%2").arg(r.width()).arg(r.height())));
    }

    // Twenty pictures with --names: twenty boxes in rows of five, each name centred under its box;
    // a folder that cannot be read fails without leaving a file.
    void list()
    {
        NUBO_REQUIRE_POPPLER();
        const QString dir = JoinPath(test::Home(), QStringLiteral("twenty"));
        QDir().mkpath(dir);
        for (int i = 0; i < 20; ++i) {
            QImage img(200, 100, QImage::Format_RGB32);
            img.fill(QColor(0, 0, 255));
            // Names are zero-padded to two digits, p00.jpg to p19.jpg, so that word i on the page
            // can be matched to the name for index i.
            QVERIFY(img.save(QString("%1/p%2.jpg").arg(dir).arg(i, 2, 10, QChar('0')), "JPEG", 95));
        }
        const QString pdf = JoinPath(test::Home(), QStringLiteral("list.pdf"));
        QCOMPARE(run({ "print-list", dir, "--pdf", pdf, "--names" }), 0);
        QCOMPARE(test::PdfPageCount(pdf), 1);
        QList<QRect> boxes = test::ColourBoxes(test::RenderPdfPage(pdf, 96), QColor(0, 0, 255), 80, 200);
        QCOMPARE(boxes.size(), 20);
        // Sorts the boxes row by row, then left to right, so that box i sits in row i / 5 and
        // column i % 5.
        std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        const QList<test::PdfWord> words = test::PdfWords(pdf);
        QCOMPARE(words.size(), 20);
        for (int i = 0; i < 20; ++i) {
            // i / 5 * 5 is the first box of i's row and i % 5 is the box in the same column of the
            // first row. For i = 7 these are boxes 5 and 2.
            QCOMPARE(boxes[i].top(), boxes[i / 5 * 5].top()); // rows of five
            QCOMPARE(boxes[i].left(), boxes[i % 5].left());
            const test::PdfWord& w = words[i];
            QCOMPARE(w.text, QString("p%1.jpg").arg(i, 2, 10, QChar('0')));
            // Word boxes are in PDF points, 72 per inch, and are scaled by 96 / 72 into the
            // rendered page's pixels.
            const double centre = w.box.center().x() * 96 / 72, top = w.box.top() * 96 / 72;
            // The picture fills the top of its 140-pixel box; the name goes under the box.
            const int boxBottom = boxes[i].top() + 140;
            // The name's centre must be within 2 pixels of the box centre. Its top may be at most
            // one pixel above the box bottom and must be less than 30 pixels below it.
            QVERIFY2(std::abs(centre - boxes[i].center().x()) <= 2 && top >= boxBottom - 1 && top < boxBottom + 30,
                qPrintable(QString("name %1 at %2,%3, box %4,%5").arg(i).arg(centre).arg(top).arg(boxes[i].center().x()).arg(boxBottom)));
        }

        const QString none = JoinPath(test::Home(), QStringLiteral("none.pdf"));
        // A folder that does not exist must give exit code 1 and leave no PDF behind.
        QCOMPARE(run({ "print-list", JoinPath(test::Home(), QStringLiteral("missing")), "--pdf", none }), 1);
        QVERIFY(!QFile::exists(none));
    }
};

NUBO_TEST_MAIN(TestCliPrint)
#include "tst_cliprint.moc"
