/*
 * Drives the album's print settings dialog, its preview window and the position-and-size dialog
 * against a scripted prompter. Each test builds an AppContext with makeApp, fills an AlbumModel by
 * hand, then checks window titles, field texts, values stored in app->ini and the model once a
 * dialog closes. Modal dialogs opened from the menu are answered by a ModalRunnerScope callback
 * that types into the fields and presses OK or Esc.
 */
#include "album/ui/albumprintdlg.h"
#include "album/ui/print1.h"
#include "album/ui/print2.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "fileops/ui/printer.h"
#include "core/routines.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>

using namespace nubo;

// The album's print dialog and preview.
class TestAlbumPrintDlg : public QObject {
    Q_OBJECT
    QString home;

    // Each test gets its own AppContext over the test home. Settings are loaded so a dialog can
    // read values stored by an earlier one.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        app->printer = std::make_shared<ProgramPrinter>(false);
        return app;
    }

private Q_SLOTS:
    void initTestCase() { home = test::Home(); }

    // Printing closes the dialog; closing stores the origin in tenths (12.34 -> 123).
    void printAndOrigin()
    {
        const QString pdf = home + "/album.pdf";
        ScriptedPrompter p;
        // The prompter is told to expect a save-file request with this path, and
        // NUBO_VERIFY_SCRIPT checks the script afterwards.
        p.ExpectSaveFile(pdf);
        auto app = makeApp(p);
        album::AlbumModel m;
        const int i = m.NewPictureItem();
        m.Picture(i).image = QImage(40, 20, QImage::Format_RGB32);
        m.Picture(i).image.fill(Qt::blue);
        m.Picture(i).width = 1000;
        m.Picture(i).height = 1000;
        print3 dlg(*app, m);
        QCOMPARE(dlg.windowTitle(), QString("印刷設定"));
        QCOMPARE(dlg.Text1[0]->text(), QString("0"));
        // 12.34 mm is stored as 123 tenths, and -2 as -20.
        dlg.Text1[0]->setText("12.34");
        dlg.Text1[1]->setText("-2");
        // Print returns 0, writes the PDF and leaves the dialog accepted.
        QCOMPARE(dlg.Print(), 0);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(app->ini.ReadIniString("PrintPic", "PrintLeft", ""), QString("123"));
        QCOMPARE(app->ini.ReadIniString("PrintPic", "PrintTop", ""), QString("-20"));

        // Cancel stores too.
        print3 again(*app, m);
        // A new dialog shows the stored 123 tenths as 12.3.
        QCOMPARE(again.Text1[0]->text(), QString("12.3"));
        again.Text1[0]->setText("1");
        again.CmdCancel->click();
        // Cancel also stores the field, so 1 mm becomes 10.
        QCOMPARE(app->ini.ReadIniString("PrintPic", "PrintLeft", ""), QString("10"));
    }

    // The preview is the sheet at screen size; zoom 1.2 makes a copy 1.2 times as large.
    void previewZoom()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        album::AlbumModel m;
        PrePrint pre(*app, m);
        QCOMPARE(pre.windowTitle(), QString("ﾌﾟﾚ印刷"));
        const QSize sheet = pre.Sheet().size();
        // The sheet is the paper size in twips divided by twips per pixel, rounded with RoundEven.
        // Zoomed sizes are relative to it.
        QCOMPARE(sheet, QSize(RoundEven(app->paper.State().PaperWidth / TwipsPerPixelX()), RoundEven(app->paper.State().PaperHeight / TwipsPerPixelY())));
        // Zoom index 6 hides Picture1 and shows the sheet 1.2 times as large in Picture2. Index 0
        // gives 0.3.
        pre.Zoom(6);
        QVERIFY(pre.Picture1->isHidden());
        QCOMPARE(pre.Picture2->size(), QSize(RoundEven(sheet.width() * 1.2), RoundEven(sheet.height() * 1.2)));
        pre.Zoom(0);
        QCOMPARE(pre.Picture2->width(), RoundEven(sheet.width() * 0.3));
    }

    // "位置と大きさ(&S)..." on the selected picture: the boxes and bars follow each other, OK
    // moves and sizes it; Esc changes nothing. Without a target the dialog does not open.
    void positionAndSize_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("ok") << true << QRect(700, 879, 1134, 301);
        QTest::newRow("esc") << false << QRect(300, 300, 900, 600);
    }
    void positionAndSize()
    {
        QFETCH(bool, ok);
        ScriptedPrompter p;
        auto app = makeApp(p);
        Print1 w(*app);
        // w lives on the stack, so it must not delete itself when closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // Menu print commands are passed to RunAlbumPrintCommand with this window.
        w.printCommand = [&](const QString& command) { RunAlbumPrintCommand(*app, w, command); };
        album::AlbumModel& m = w.Model();
        // Aspect is off, so the typed width and height are kept independently.
        m.SetAspect(false);
        int opened = 0;
        // Modal dialogs are handed to this callback, and one that is not a Print2 is rejected.
        ModalRunnerScope runner([&](QDialog& d) {
            auto* dlg = qobject_cast<Print2*>(&d);
            if (!dlg)
                return int(QDialog::Rejected);
            ++opened;
            // The checks run in an inner lambda because QCOMPARE and QVERIFY return without a
            // value on failure, which this int-returning callback cannot do.
            [&] {
                QCOMPARE(dlg->windowTitle(), QString("位置と大きさ"));
                // The picture's left of 300 twips is 300 / 56.7 ≈ 5.29 mm, shown as 5.3.
                QCOMPARE(dlg->Text1[0]->text(), QString("5.3"));
                QVERIFY(!dlg->Frame2->isHidden());
                QVERIFY(dlg->Text2->isHidden());
                dlg->Text1[0]->selectAll();
                QTest::keyClicks(dlg->Text1[0], "12.34");
                // The bar follows the box in tenths, so 12.34 gives 123, while the typed text
                // stays as typed.
                QCOMPARE(dlg->VScroll1[0]->value(), 123);
                QCOMPARE(dlg->Text1[0]->text(), QString("12.34"));
                dlg->VScroll1[1]->setValue(155);
                QCOMPARE(dlg->Text1[1]->text(), QString("15.5"));
                dlg->Text1[4]->selectAll();
                // 0.5 in the fifth box halves both sides. The width of 900 twips, about 15.9 mm,
                // becomes 7.9, and the height of 600 twips, about 10.6 mm, becomes 5.3, which is
                // 53 on its bar.
                QTest::keyClicks(dlg->Text1[4], "0.5");
                QCOMPARE(dlg->Text1[2]->text(), QString("7.9"));
                QCOMPARE(dlg->VScroll1[3]->value(), 53);
                dlg->Text1[2]->selectAll();
                QTest::keyClicks(dlg->Text1[2], "20");
            }();
            if (ok)
                dlg->cmdOK->click();
            else
                QTest::keyClick(dlg, Qt::Key_Escape);
            return dlg->result();
        });
        // Nothing is selected yet, so the command opens no dialog.
        w.MenuItem("mnuEPosSize")->trigger();
        QCOMPARE(opened, 0);
        const int i = m.NewPictureItem();
        m.Picture(i).image = QImage(40, 20, QImage::Format_RGB32);
        m.Picture(i).left = m.Picture(i).top = 300;
        m.Picture(i).width = 900;
        m.Picture(i).height = 600;
        m.Select({ album::Kind::Picture, i });
        // Modified is cleared so the last check shows whether the dialog itself changed the album.
        m.SetModified(false);
        w.MenuItem("mnuEPosSize")->trigger();
        QCOMPARE(opened, 1);
        QTEST(m.Picture(i).Rect(), "rect");
        // OK marks the album modified, while Esc leaves both the rect and the flag as they were.
        QCOMPARE(m.AlbumModified(), ok);
    }
};

NUBO_TEST_MAIN_UI(TestAlbumPrintDlg)
#include "tst_albumprintdlg.moc"
