/*
 * Tests the catalog window's print commands and its print-options dialog on a real PicView over a
 * freshly written folder of blue pictures. Each test builds an AppContext with makeApp, opens the
 * window at three by two cells with open, then drives menu items, cell clicks and a
 * ScriptedPrompter. The checks cover the prompter's expected messages, the printed PDF, values
 * written to the ini file and the album hook's calls. The printer writes PDF files, so printed
 * pictures can be found again by rendering the page and locating blue boxes.
 */
#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "catalog/cataloggrid.h"
#include "catalog/listprint.h"
#include "fileops/thumbnails.h"
#include "catalog/ui/picview.h"
#include "catalog/ui/printoptiondlg.h"
#include "core/appcontext.h"
#include "core/routines.h"
#include "core/startup.h"
#include "fileops/ui/printer.h"
#include "pdfcheck.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

using namespace nubo;

// The catalog's print commands and their dialogs.
class TestListPrintUi : public QObject {
    Q_OBJECT
    QString home, dir;

    // Each picture is a solid blue 80x60 PNG. The cache root must be marked before PrepareCatalog
    // runs, so a failure there stops the whole run with qFatal rather than letting later checks
    // fail obscurely.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p, int pictures)
    {
        // Removing the folder first keeps pictures from an earlier test out of this test's list.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (int i = 0; i < pictures; ++i) {
            QImage img(80, 60, QImage::Format_RGB32);
            img.fill(QColor(0, 0, 255));
            // Two-digit zero padding gives p00.png, p01.png and so on, so name order matches
            // creation order and cell order.
            img.save(QString("%1/p%2.png").arg(dir).arg(i, 2, 10, QChar('0')));
        }
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        app->printer = std::make_shared<ProgramPrinter>(false); // PDF files only
        app->settings.env.CacheDir = home + "/cache";
        QDir().mkpath(home + "/cache");
        if (!MarkCacheRoot(home + "/cache"))
            qFatal("cache root not marked");
        BuildFileListEntries(app->browser.list, app->browser.mask, dir, false, 80, false, nullptr);
        app->browser.list.CurrentFolder = app->browser.list.ListFolder;
        PrepareCatalog(*app, nullptr);
        return app;
    }
    // Sizes the window for exactly three columns and two rows of cells, then opens the catalog and
    // waits up to ten seconds for the first page when it fills in the background.
    void open(PicView& v)
    {
        v.show();
        v.layout()->activate();
        const QWidget* area = v.centralWidget();
        const int scroll = v.findChild<QScrollBar*>("VScroll1")->sizeHint().width();
        // Cell sizes are in twips, so dividing by twips per pixel gives pixels. The frame around
        // the central widget and the scroll bar's width are added on top.
        v.resize(int((3 * kCellWidth + 10) / TwipsPerPixelX()) + scroll + v.width() - area->width(),
            int((2 * kCellHeight + kStatusBarHeight + 10) / TwipsPerPixelY()) + v.height() - area->height());
        v.OpenCatalog(false);
        // The spy is made only while a fill is running, because waiting for PageFilled after the
        // page is already filled would time out.
        if (v.Filling()) {
            QSignalSpy filled(&v, &PicView::PageFilled);
            QVERIFY(filled.wait(10000));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        dir = home + "/pics";
    }

    // Selected cells 1 and 3: two pictures with one empty box between them.
    void printsSelectedCells()
    {
        NUBO_REQUIRE_POPPLER();
        const QString pdf = home + "/page.pdf";
        ScriptedPrompter p;
        p.ExpectSaveFile(pdf);
        auto app = makeApp(p, 5);
        PicView v(*app);
        open(v);
        // Select mode makes the clicks below select cells instead of only highlighting them, which
        // is why the count below is 2.
        v.MenuItem("mnuMSelect")->trigger();
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_1"), Qt::LeftButton);
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_3"), Qt::LeftButton);
        QCOMPARE(v.Model().CatalogSelectedCount, 2);
        v.MenuItem("mnuFPrintAll")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(v.isEnabled());
        QVERIFY(!v.Printing());
        QVERIFY(!v.findChild<PrintMsg*>() || !v.findChild<PrintMsg*>()->isVisible());

        QList<QRect> boxes = test::ColourBoxes(test::RenderPdfPage(pdf, 96), QColor(0, 0, 255), 80, 100);
        QCOMPARE(boxes.size(), 2);
        std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        // Default box 140, gap 4, start 10 screen pixels.
        QVERIFY2(std::abs(boxes[0].left() - 10) <= 1, qPrintable(QString::number(boxes[0].left())));
        // Cell 3 lies two boxes to the right of cell 1, and each box takes 140 plus a 4 gap. The
        // second box therefore starts at 10 + 2 × 144 = 298 pixels.
        QVERIFY2(std::abs(boxes[1].left() - (10 + 2 * 144)) <= 1, qPrintable(QString::number(boxes[1].left())));
        // Equal tops show that both pictures were printed on the same row.
        QCOMPARE(boxes[0].top(), boxes[1].top());
        v.close();
    }

    // The stop button during the first second: no picture, no file, the catalog enabled again.
    void stopAtOnce()
    {
        const QString pdf = home + "/stopped.pdf";
        ScriptedPrompter p;
        p.ExpectSaveFile(pdf);
        auto app = makeApp(p, 4);
        PicView v(*app);
        open(v);
        bool clicked = false;
        // The timer fires after 50 ms while printing runs its own event loop inside trigger(). The
        // lambda then finds the stop dialog and presses its stop button before trigger() returns.
        QTimer::singleShot(50, &v, [&] {
            auto* msg = v.findChild<PrintMsg*>();
            QVERIFY(msg && msg->isVisible());
            QCOMPARE(msg->windowTitle(), QString("印刷の中止"));
            msg->CmdStop->click();
            clicked = true;
        });
        v.MenuItem("mnuFPrintAll")->trigger();
        // trigger() returns only after printing has ended, so the stop click must already have
        // happened.
        QVERIFY(clicked);
        QVERIFY(app->ops.PrintStopRequested);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(v.isEnabled());
        NUBO_VERIFY_SCRIPT(p);
        v.close();
    }

    // Refusals before anything prints.
    void refusals()
    {
        ScriptedPrompter p;
        // The prompter expects these two messages in this order, one for each refused print below.
        p.ExpectMessage(kListPrintSizeTooSmall);
        p.ExpectMessage("用紙を変更してください(D サイズ シート)");
        auto app = makeApp(p, 2);
        PicView v(*app);
        open(v);
        // A picture width of 5 is refused as too small, which gives the first message.
        app->settings.print.PasteBMPSizeWidth = 5;
        v.MenuItem("mnuFPrintAll")->trigger();
        app->settings.print.PasteBMPSizeWidth = 0; // prints at 140
        // Sheet 25 is a paper the list print refuses, which gives the second message.
        app->paper.Choose(25);
        v.MenuItem("mnuFPrintAll")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        v.close();
    }

    // The options dialog: millimetres shown, paper and font taken on OK, kept between showings.
    void options()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 1);
        QWidget owner;
        int paperChanges = 0;
        int shown = 0;
        // The inner lambda lets a failing QCOMPARE return from that lambda only, so d.result() is
        // still returned and the dialog ends.
        ModalRunnerScope modal([&](QDialog& d) -> int {
            [&] {
                auto& dlg = static_cast<printoption&>(d);
                ++shown;
                if (shown == 1) {
                    QCOMPARE(dlg.windowTitle(), QString("一覧印刷ｵﾌﾟｼｮﾝ画面"));
                    QCOMPARE(dlg.Combo1->count(), 42);
                    QCOMPARE(dlg.Combo1->currentIndex(), 8);
                    QCOMPARE(dlg.Label2->text(), QString("210×297mm"));
                    QCOMPARE(dlg.Text1[0]->text(), QString("100")); // the dialog's own default
                    // Choosing millimetres converts the shown 100 pixels into millimetres. At 15
                    // twips per pixel this is 100 × 15 / 56.7 ≈ 26.5, and RoundEven gives 26.
                    dlg.Option1[1]->setChecked(true);
                    QCOMPARE(dlg.Text1[0]->text(), QString::number(RoundEven(100 * TwipsPerPixelX() / 56.7)));
                    dlg.Text1[2]->setText("2");
                    // setText emits no textEdited, so the signal is emitted by hand to make the
                    // dialog take the value. Back in pixels at 15 twips this is 2 × 56.7 / 15 ≈
                    // 7.56, which rounds to 8.
                    dlg.Text1[2]->textEdited("2");
                    QCOMPARE(dlg.Working(2), RoundEven(2 * 56.7 / TwipsPerPixelX()));
                    // Combo index 12 is stored as SheetIndex 13, as the checks after OK show.
                    dlg.Combo1->setCurrentIndex(12);
                    QCOMPARE(dlg.Label2->text(), QString("182×257mm"));
                    dlg.Combo3->setCurrentText("500");
                    dlg.Check1->setChecked(true);
                    dlg.cmdOK->click();
                } else {
                    QVERIFY(dlg.Option1[1]->isChecked()); // as left
                    QCOMPARE(dlg.Combo1->currentIndex(), 12);
                    QTest::keyClick(&dlg, Qt::Key_Escape);
                }
            }();
            return d.result();
        });
        // The first showing ends with OK, so the call returns true and runs the paper-change
        // callback once. The second showing ends with Escape, so it returns false.
        QVERIFY(ShowPrintOptions(*app, &owner, [&] { ++paperChanges; }));
        QCOMPARE(paperChanges, 1);
        QCOMPARE(app->paper.State().SheetIndex, 13);
        QCOMPARE(app->ini.ReadIniString("PicView", "SheetIndex", ""), QString("13"));
        QCOMPARE(app->ini.ReadIniString("PrintOption", "PrintFontSize", ""), QString("32700"));
        QCOMPARE(app->ini.ReadIniString("PrintOption", "PrintScale", ""), QString("1"));
        QCOMPARE(app->ini.ReadIniString("PrintOption", "FileNamePaste", ""), QString("1"));
        QCOMPARE(app->settings.print.BMPIntervalX, RoundEven(2 * 56.7 / TwipsPerPixelX()));
        QVERIFY(!ShowPrintOptions(*app, &owner));
        QCOMPARE(shown, 2);
    }

    // "印刷(&P)...": the current picture in view mode, the selected ones in select mode.
    void handsPicturesToAlbum()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 3);
        PicView v(*app);
        QList<QStringList> calls;
        // The hook records each list of paths handed to the album.
        v.albumHooks.print = [&](const QStringList& paths) { calls.append(paths); };
        open(v);
        // In view mode a click makes cell 2 current, so the first print hands over p01 alone.
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_2"), Qt::LeftButton);
        v.MenuItem("mnuFPrint")->trigger();
        v.MenuItem("mnuMSelect")->trigger();
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_3"), Qt::LeftButton);
        // Cell 3 is selected before cell 1, yet the paths arrive in catalog order, p00 before p02.
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_1"), Qt::LeftButton);
        v.MenuItem("mnuFPrint")->trigger();
        // With the album reported open, the third print hands over an empty list.
        v.albumOpen = [] { return true; };
        v.MenuItem("mnuFPrint")->trigger();
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0], QStringList { dir + "/p01.png" });
        QCOMPARE(calls[1], (QStringList { dir + "/p00.png", dir + "/p02.png" }));
        QVERIFY(calls[2].isEmpty());
        v.close();
    }
};

NUBO_TEST_MAIN_UI(TestListPrintUi)
#include "tst_listprint_ui.moc"
