/*
 * Tests the picture viewer's single-picture print: conversion of millimetre positions to device
 * pixels and origin tenths, and printDlg writing a PDF when no printer queue exists. Each dialog
 * test wraps a ScriptedPrompter whose queued answers and expected message boxes must be used up in
 * order. It then loads a generated red picture, edits the fields and calls Print or clicks OK. The
 * PDF page is rendered back and searched for the red box.
 */
#include "core/appcontext.h"
#include "core/startup.h"
#include "fileops/ui/printer.h"
#include "imageview/singleprint.h"
#include "imageview/ui/printdlg.h"
#include "imaging/imagingerrors.h"
#include "pdfcheck.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace nubo;

// The single-picture print: where the picture goes, and the dialog printing into a PDF file.
class TestPrintDlg : public QObject {
    Q_OBJECT
    QString home;

    // Settings load before the printer is replaced, so the ProgramPrinter(false) always wins and
    // Print has to take the save-dialog PDF route.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        app->printer = std::make_shared<ProgramPrinter>(false); // never a real queue
        return app;
    }
    // 150 px at 96 dpi is 150 / 96 x 25.4 = 39.69 mm, shown as 39.7; 75 px is 19.84 mm, shown as
    // 19.8.
    QString picture()
    {
        const QString path = home + "/red.png";
        QImage img(150, 75, QImage::Format_RGB32); // 39.7 x 19.8 mm at 96 dpi
        img.fill(QColor(255, 0, 0));
        img.save(path);
        return path;
    }

private Q_SLOTS:
    // Runs once before the first test, so home is set before makeApp and picture use it.
    void initTestCase() { home = test::Home(); }

    // Position less origin, at 600 dpi (2.4 twips per pixel); 32-bit values.
    void rect_data()
    {
        // One millimetre is 56.7 twips (see the width check below), so row one is (10 - 3) x 56.7
        // / 2.4 = 165.4, rounded to 165.
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("origin");
        QTest::addColumn<double>("perPixel");
        QTest::addColumn<int>("x");
        QTest::newRow("left 10, origin 3: 7 mm") << 10.0 << 3.0 << 2.4 << 165;
        QTest::newRow("at the printable corner") << 0.0 << 0.0 << 2.4 << 0;
        // The -5000 mm origin is held at -3276.7 mm, so x is 3276.7 x 56.7 / 2.4 = 77412.
        QTest::newRow("origin clamped") << 0.0 << -5000.0 << 2.4 << 77412;
        // 400 mm is 22680 twips, or 37800 pixels at 0.6, more than a signed 16-bit value holds.
        QTest::newRow("beyond 16 bits at 2400 dpi") << 400.0 << 0.0 << 0.6 << 37800;
    }
    void rect()
    {
        QFETCH(double, left);
        QFETCH(double, origin);
        QFETCH(double, perPixel);
        const QRect r = SinglePrintRect(left, 0, 50, 25, origin, 0, perPixel, perPixel);
        QTEST(r.x(), "x");
        QCOMPARE(r.width(), int(std::nearbyint(50 * 56.7 / perPixel)));
    }

    void originTenths()
    {
        // Tenths of a millimetre, clamped to plus or minus 32767: 12.34 gives 123 and 3276.7 is
        // exactly the top.
        QCOMPARE(OriginTenths(12.34), 123);
        QCOMPARE(OriginTenths(-4000), -32767);
        QCOMPARE(OriginTenths(3276.7), 32767);
        QCOMPARE(ZoomedMillimetres(150, 15, 1.0), QString("39.7"));
        QCOMPARE(ZoomedMillimetres(150, 15, 2.0), QString("79.4"));
    }

    // No printer queue: the save dialog names the PDF route; left 10, top 20 with origin 5, 5
    // lands at 5 mm, 15 mm; OK stores the origin, the dialog printing leaves it as it was.
    void printsIntoPdf()
    {
        NUBO_REQUIRE_POPPLER();
        const QString pdf = home + "/one.pdf";
        QFile::remove(pdf);
        ScriptedPrompter p;
        p.ExpectSaveFile(pdf);
        auto app = makeApp(p);
        printDlg dlg(*app);
        QVERIFY(dlg.LoadPicture(picture()));
        QCOMPARE(dlg.windowTitle(), QString("印刷設定 ") + home + "/red.png");
        QCOMPARE(dlg.Text1[2]->text(), QString("39.7"));
        QCOMPARE(dlg.Text1[3]->text(), QString("19.8"));
        QCOMPARE(dlg.Text1[4]->text(), QString("1.0"));
        dlg.Text1[4]->setText("2"); // the zoom writes the size
        QCOMPARE(dlg.Text1[2]->text(), QString("79.4"));
        dlg.Text1[0]->setText("10");
        dlg.Text1[1]->setText("20");
        dlg.Text2[0]->setText("5");
        dlg.Text2[1]->setText("5");
        QCOMPARE(dlg.Print(), 0);
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(p.FileRequests().value(0).title, kPdfSaveTitle);
        // Print stores no origin, so the key is still absent and the default comes back.
        QCOMPARE(app->ini.ReadIniString("printDlg", "PrtLeft", "none"), QString("none"));

        const QImage page = test::RenderPdfPage(pdf, 96);
        const QList<QRect> boxes = test::ColourBoxes(page, QColor(255, 0, 0), 80, 100);
        QCOMPARE(boxes.size(), 1);
        const QRect b = boxes[0];
        // Millimetres to pixels at 96 dpi: 5 mm is 18.9 px, 15 mm is 56.7 px.
        const auto mm = [](double v) { return v * 96 / 25.4; };
        QVERIFY2(std::abs(b.left() - mm(5)) <= 1 && std::abs(b.top() - mm(15)) <= 1,
            qPrintable(QString("%1,%2").arg(b.left()).arg(b.top())));
        // The zoom doubles both sides, so 79.4 x 39.7 mm is about 300 x 150 px.
        QVERIFY2(std::abs(b.width() - mm(79.4)) <= 2.5 && std::abs(b.height() - mm(39.7)) <= 2.5, // edges blend
            qPrintable(QString("%1x%2").arg(b.width()).arg(b.height())));

        // OK stores both origins in tenths: 12.34 becomes 123 and the untouched 5 becomes 50.
        dlg.Text2[0]->setText("12.34");
        dlg.cmdOK->click();
        QCOMPARE(app->ini.ReadIniString("printDlg", "PrtLeft", ""), QString("123"));
        QCOMPARE(app->ini.ReadIniString("printDlg", "PrtTop", ""), QString("50"));
    }

    // Cancelling the save dialog prints nothing; an output that cannot start is reported.
    void cancelAndFailure()
    {
        ScriptedPrompter p;
        // The first Print meets a cancelled save dialog, the second a path in a folder that does
        // not exist.
        p.ExpectSaveFile(std::nullopt);
        p.ExpectSaveFile(home + "/no/such/folder/x.pdf");
        PromptStep failure;
        failure.text = ImagingErrorMessage(20018) + "\n" + QString::fromLocal8Bit(strerror(ENOENT));
        failure.buttons = Buttons::Ok;
        failure.icon = Icon::Exclamation;
        p.Expect(failure);
        auto app = makeApp(p);
        printDlg dlg(*app);
        QVERIFY(dlg.LoadPicture(picture()));
        QCOMPARE(dlg.Print(), 0);
        QCOMPARE(dlg.Print(), 20018);
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN_UI(TestPrintDlg)
#include "tst_printdlg.moc"
