// Scanning through SANE's test device, and the frames a scanner may hand over.
#include "album/scanner.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace nubo::album;

Q_DECLARE_METATYPE(nubo::album::ScanResult)

namespace {

using Options = QList<QPair<QString, QString>>;

// The test device at 50 dpi over 80 x 100 mm.
constexpr QSize kTestPage(157, 196);

bool allPixels(const QImage& img, QColor c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() != c.rgb())
                return false;
    return true;
}

} // namespace

class TestScanner : public QObject {
    Q_OBJECT
    QTemporaryDir config_;

private slots:
    void initTestCase()
    {
        // Only the test backend: without a private configuration every installed backend loads.
        QVERIFY(config_.isValid());
        nubo::test::WriteFile(config_.filePath(QStringLiteral("dll.conf")), "test\n");
        // Without its own file the test device starts at a resolution of a fraction of a dot.
        nubo::test::WriteFile(config_.filePath(QStringLiteral("test.conf")), "resolution 50.0\n");
        qputenv("SANE_CONFIG_DIR", config_.path().toUtf8());
        qRegisterMetaType<ScanResult>();
    }

    void listsTheTestDevices()
    {
        QList<ScanSource> sources;
        QCOMPARE(ListScanSources(&sources), 0);
        QStringList names;
        for (const ScanSource& s : sources)
            names << s.name;
        QCOMPARE(names, (QStringList { QStringLiteral("test:0"), QStringLiteral("test:1") }));
        QVERIFY(sources[0].Label().contains(QLatin1String("frontend-tester")));
        QVERIFY(sources[0].Label() != sources[1].Label());
    }

    void scansEveryKindOfFrame_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QImage::Format>("format");
        const QString pic = QStringLiteral("test-picture"), mode = QStringLiteral("mode"), depth = QStringLiteral("depth");
        QTest::newRow("grey 8 black") << Options { { pic, "Solid black" } } << QColor(Qt::black) << QImage::Format_Grayscale8;
        QTest::newRow("grey 8 white") << Options { { pic, "Solid white" } } << QColor(Qt::white) << QImage::Format_Grayscale8;
        QTest::newRow("line art black") << Options { { depth, "1" }, { pic, "Solid black" } } << QColor(Qt::black)
                                        << QImage::Format_Grayscale8;
        QTest::newRow("line art white") << Options { { depth, "1" }, { pic, "Solid white" } } << QColor(Qt::white)
                                        << QImage::Format_Grayscale8;
        QTest::newRow("grey 16 white") << Options { { depth, "16" }, { pic, "Solid white" } } << QColor(Qt::white)
                                       << QImage::Format_Grayscale16;
        QTest::newRow("colour 8 white") << Options { { mode, "Color" }, { pic, "Solid white" } } << QColor(Qt::white)
                                        << QImage::Format_RGB32;
        QTest::newRow("colour 16 white") << Options { { mode, "Color" }, { depth, "16" }, { pic, "Solid white" } }
                                         << QColor(Qt::white) << QImage::Format_RGBX64;
        QTest::newRow("three passes white")
            << Options { { mode, "Color" }, { "three-pass", "1" }, { pic, "Solid white" } } << QColor(Qt::white)
            << QImage::Format_RGB32;
    }
    void scansEveryKindOfFrame()
    {
        QFETCH(Options, options);
        QFETCH(QColor, colour);
        QFETCH(QImage::Format, format);
        const ScanResult r = ScanPicture(QStringLiteral("test:0"), options);
        QCOMPARE(r.error, 0);
        QCOMPARE(r.image.size(), kTestPage);
        QCOMPARE(r.image.format(), format);
        QVERIFY(allPixels(r.image, colour));
    }

    // The colour pattern comes out the same in one pass and in three, in any order, at 8 and
    // 16 bits.
    void colourPatternAgrees_data()
    {
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("order");
        QTest::newRow("8 bits") << "8" << "RGB";
        QTest::newRow("8 bits, blue first") << "8" << "BGR";
        QTest::newRow("16 bits, green first") << "16" << "GRB";
    }
    void colourPatternAgrees()
    {
        QFETCH(QString, depth);
        QFETCH(QString, order);
        const Options base { { "mode", "Color" }, { "depth", depth }, { "test-picture", "Color pattern" } };
        const ScanResult one = ScanPicture(QStringLiteral("test:0"), base);
        QCOMPARE(one.error, 0);
        const ScanResult three
            = ScanPicture(QStringLiteral("test:0"), base + Options { { "three-pass", "1" }, { "three-pass-order", order } });
        QCOMPARE(three.error, 0);
        QCOMPARE(three.image, one.image);
        QVERIFY(!allPixels(one.image, one.image.pixelColor(0, 0))); // a pattern, not one colour
    }

    // A hand scanner does not know its lines until the scan ends: the picture grows.
    void handScannerGrows()
    {
        const ScanResult r = ScanPicture(QStringLiteral("test:0"),
            { { "mode", "Color" }, { "hand-scanner", "1" }, { "test-picture", "Solid white" } });
        QCOMPARE(r.error, 0);
        QVERIFY(r.image.height() > 1);
        QVERIFY(allPixels(r.image, Qt::white));
    }

    void deviceErrorsAreReported_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("error");
        QTest::newRow("no such source") << "test:9" << Options {} << 20082;
        QTest::newRow("jammed") << "test:0" << Options { { "read-return-value", "SANE_STATUS_JAMMED" } } << 20080;
        QTest::newRow("cancelled by the device")
            << "test:0" << Options { { "read-return-value", "SANE_STATUS_CANCELLED" } } << 20090;
    }
    void deviceErrorsAreReported()
    {
        QFETCH(QString, source);
        QFETCH(Options, options);
        QFETCH(int, error);
        const ScanResult r = ScanPicture(source, options);
        QCOMPARE(r.error, error);
        QVERIFY(r.image.isNull());
    }

    // A scan on the worker thread reports progress to the end, and a cancel stops a slow one.
    void jobRunsOnAWorkerAndCancels()
    {
        ScanJob job;
        QSignalSpy progress(&job, &ScanJob::Progress);
        QSignalSpy done(&job, &ScanJob::Finished);
        job.Start(QStringLiteral("test:0"), { { "test-picture", "Solid white" } });
        QVERIFY(job.Running());
        QVERIFY(done.wait(60000));
        QVERIFY(!job.Running());
        QCOMPARE(done.first().first().value<ScanResult>().error, 0);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first().toInt(), 100);

        done.clear();
        // One byte a millisecond at best: over thirty seconds, far longer than the cancel takes.
        job.Start(QStringLiteral("test:0"),
            { { "read-limit", "1" }, { "read-limit-size", "1" }, { "read-delay", "1" },
                { "read-delay-duration", "1000" } });
        job.Cancel();
        QVERIFY(done.wait(60000));
        const ScanResult r = done.first().first().value<ScanResult>();
        QCOMPARE(r.error, 20090);
        QVERIFY(r.image.isNull());
    }

    // Frames that cannot be a picture are refused before anything is allocated.
    void badFramesAreRefused_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bytesPerLine");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("depth");
        QTest::newRow("line shorter than its pixels") << 1 << 10 << 10 << 5 << 8;
        QTest::newRow("depth 4") << 0 << 10 << 10 << 5 << 4;
        QTest::newRow("unknown format") << 7 << 10 << 10 << 5 << 8;
        QTest::newRow("no pixels") << 0 << 10 << 0 << 5 << 8;
        QTest::newRow("huge") << 0 << 1 << 1 << 2000000000 << 1;
    }
    void badFramesAreRefused()
    {
        QFETCH(int, format);
        QFETCH(int, bytesPerLine);
        QFETCH(int, pixels);
        QFETCH(int, lines);
        QFETCH(int, depth);
        FrameAssembler a;
        QVERIFY(!a.Begin({ format, true, bytesPerLine, pixels, lines, depth }));
        QVERIFY(a.Error() != 0);
        QVERIFY(a.Picture().isNull());
    }

    // Lines arrive in pieces of any size; padding at a line's end is skipped; line art packs
    // eight pixels a byte, most significant first, a set bit black.
    void assemblesLinesFromPieces()
    {
        FrameAssembler a;
        QVERIFY(a.Begin({ ScanFrame::Gray, true, 2, 10, 2, 1 }));
        const char bytes[] = { char(0x80), char(0x40), char(0x01), char(0x00) };
        for (char b : bytes)
            a.Add(&b, 1);
        a.End();
        const QImage img = a.Picture();
        QCOMPARE(img.size(), QSize(10, 2));
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(img.pixelColor(1, 0), QColor(Qt::white));
        QCOMPARE(img.pixelColor(9, 0), QColor(Qt::black));
        QCOMPARE(img.pixelColor(7, 1), QColor(Qt::black));
        QCOMPARE(img.pixelColor(8, 1), QColor(Qt::white));
    }
};

NUBO_TEST_MAIN(TestScanner)
#include "tst_scanner.moc"
