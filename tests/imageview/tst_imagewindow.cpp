/*
 * Tests the picture viewer window and its sizing dialogs through ImageWindows, FrmPic2, SizeDlg
 * and ResizeDlg, using real files, key and mouse events, the clipboard and the trash. Before each
 * test, init gives it an empty home directory named after it. The helpers build an AppContext on
 * that home and write small generated pictures under its pics folder. Each ScriptedPrompter is
 * given the expected questions and file-dialog answers beforehand, and NUBO_VERIFY_SCRIPT checks
 * the script at the end. Pictures finish loading after the window is shown, so layout checks come
 * after waitReady or a QTRY_ macro.
 */
#include "core/about.h"
#include "core/appcontext.h"
#include "core/routines.h"
#include "core/startup.h"
#include "imageview/ui/frmpic2.h"
#include "imageview/ui/imagewindows.h"
#include "imageview/ui/pictureframe.h"
#include "imageview/ui/resizedlg.h"
#include "imageview/ui/sizedlg.h"
#include "imageview/ui/zoomdlg.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QScreen>
#include <QStatusBar>

using namespace nubo;

class TstImageWindow : public QObject {
    Q_OBJECT
    QString home;

    // Builds the context on the per-test home so that settings are read from, and written to, a
    // directory that init has just emptied.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        return app;
    }
    QString picture(const QString& name, QSize size, const char* format = "PNG")
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        // Draws a diagonal red stroke so the picture is not a single colour; the modulo keeps x
        // inside the width when the height exceeds it.
        for (int y = 0; y < size.height(); ++y)
            img.setPixel(y % size.width(), y, qRgb(200, 0, 0));
        const QString path = home + QStringLiteral("/pics/") + name;
        QDir().mkpath(home + QStringLiteral("/pics"));
        // The JPEG branch goes through the project's encoder and writes the bytes itself; any
        // other format name is passed to QImage::save.
        if (QByteArray(format) == "JPEG") {
            QByteArray data;
            (void)EncodeJpeg(img, false, 20, JpegSampling::S422, &data);
            return test::WriteFile(path, data);
        }
        img.save(path, format);
        return path;
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void waitReady(FrmPic2& w)
    {
        // Polls until the window reports ready and its first frame holds the loaded picture rather
        // than a placeholder.
        QTRY_VERIFY(w.PictureReady() && !w.Lead1()->Picture().placeholder);
    }

private slots:
    void init()
    {
        // Each test function gets its own directory, wiped and recreated, so files and ini
        // settings from earlier runs cannot leak in.
        home = test::Home() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
        QDir(home).removeRecursively();
        QDir().mkpath(home);
    }

    void opensFittedAndCentredWithInformation()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("a.png"), QSize(200, 100));
        windows.ShowImageWindow(path, QString(), 3, false);
        FrmPic2* w = windows.Window();
        QVERIFY(w);
        waitReady(*w);
        // Windows opened through ShowImageWindow put the entry number and the path in square
        // brackets; windows opened through ImageDisplay use a different bracket form.
        QCOMPARE(w->windowTitle(), QStringLiteral("実サイズ画像 [No.3:") + path + QStringLiteral("]"));
        QCOMPARE(w->Layout().client, QSize(200, 100));
        QCOMPARE(w->Layout().display, QSize(200, 100));
        QVERIFY(!w->Layout().scrollBars);
        const QRect work = w->Layout().workArea;
        // Centred horizontally: for example, a 1920-wide work area starting at 0 with a 216-wide
        // outer frame gives x = (1920 - 216) / 2 = 852.
        QCOMPARE(w->Layout().windowPos.x(), work.left() + (work.width() - w->Layout().outer().width()) / 2);
        QCOMPARE(w->InfoLabel(QStringLiteral("lblImgWidth"))->text(), QStringLiteral("200"));
        QCOMPARE(w->InfoLabel(QStringLiteral("lblImgHeight"))->text(), QStringLiteral("100"));
        // The expected type label falls back to "png" when FormatName has no name for the format.
        QCOMPARE(w->InfoLabel(QStringLiteral("lblImgType"))->text(), FormatName(fmt::kPng).isEmpty()
                ? QStringLiteral("png") : FormatName(fmt::kPng));
        QCOMPARE(w->InfoLabel(QStringLiteral("lblImgZoom"))->text(), QStringLiteral("1"));
        QVERIFY(w->MenuItem(QStringLiteral("mnuFPrint"))->isEnabled());
        QVERIFY(w->MenuItem(QStringLiteral("mnuVFitness"))->isChecked());
        QVERIFY(!w->StatusPanel()->isVisible());
        // The information panel starts hidden and is shown by the Info menu item.
        w->MenuItem(QStringLiteral("mnuInfo"))->trigger();
        QVERIFY(w->StatusPanel()->isVisible());
        QVERIFY(app->core.ImageWindowFile == path);
        w->close();
        NUBO_VERIFY_SCRIPT(p);
    }

    void largePictureIsLimitedAndScrolls()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // The picture is 300 pixels wider than the available screen area, so it cannot fit without
        // scroll bars.
        const QString path = picture(QStringLiteral("big.png"), QSize(work.width() + 300, 50));
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        QVERIFY(w->Layout().scrollBars);
        QVERIFY(w->Layout().outer().width() <= work.width());
        // The picture is shown at full size inside a window that is limited to the screen, not
        // shrunk to fit.
        QCOMPARE(w->Layout().display.width(), work.width() + 300);
        QVERIFY(w->Lead1()->horizontalScrollBar()->maximum() > 0);
        w->close();
    }

    void keysLeaveTheirCodeForTheOpener_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        // Each row pairs a key with the code that ShowImageWindow returns when the window closes;
        // the arrows only step like this when the picture fits.
        QTest::newRow("Page Up: next") << int(Qt::Key_PageUp) << 33;
        QTest::newRow("Page Down: previous") << int(Qt::Key_PageDown) << 34;
        QTest::newRow("Esc: end") << int(Qt::Key_Escape) << 27;
        QTest::newRow("Right on a fitting picture: next") << int(Qt::Key_Right) << 33;
        QTest::newRow("Left on a fitting picture: previous") << int(Qt::Key_Left) << 34;
    }

    void keysLeaveTheirCodeForTheOpener()
    {
        QFETCH(int, key);
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Timer is switched on so the test can check that the stepping keys turn it off and Esc
        // leaves it on.
        app->settings.picView2.Timer = true;
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("k.png"), QSize(60, 40));
        // With its last argument true, ShowImageWindow returns only after the window closes, so
        // the key press is queued to run from inside that wait.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(windows.Window() && windows.Window()->isVisible());
            QTest::keyClick(windows.Window(), Qt::Key(key));
        });
        const int closedWith = windows.ShowImageWindow(path, QString(), 1, true);
        QTEST(closedWith, "code");
        // ImageWindowOpen must be false after the window has closed with its code.
        QVERIFY(!windows.State().ImageWindowOpen);
        // The stepping keys stop the automatic advance.
        QCOMPARE(app->settings.picView2.Timer, key == Qt::Key_Escape);
    }

    // On a picture larger than the window the arrows scroll it instead.
    void arrowsScrollALargePicture()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        const QString path = picture(QStringLiteral("wide.png"), QSize(work.width() + 300, 50));
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        // The picture is 300 pixels wider than the screen, so the horizontal bar has room to move
        // and Right scrolls it.
        QScrollBar* bar = w->Lead1()->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(w, Qt::Key_Right);
        QVERIFY(w->isVisible());
        QVERIFY(bar->value() > 0);
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(bar->value(), 0);
        w->close();
    }

    // A window opened from the catalog steps through the catalog's pictures with the sequence
    // keys and stays open; Esc closes it, whatever dialog was used before.
    void catalogWindowStepsAndEscCloses()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QStringList pics { picture(QStringLiteral("s0.png"), QSize(60, 40)),
            picture(QStringLiteral("s1.png"), QSize(80, 40)), picture(QStringLiteral("s2.png"), QSize(90, 40)) };
        int at = 0;
        // The window calls this with a step direction; at either end it returns false and leaves
        // at unchanged, otherwise it hands back the path and a 1-based entry number. For example,
        // at 0 with s = 1 it gives s1.png and entry 2.
        auto step = [&](int s, QString* path, int* entry) {
            if (at + s < 0 || at + s >= pics.size())
                return false;
            at += s;
            *path = pics[at];
            *entry = at + 1;
            return true;
        };
        windows.ImageDisplay(pics[0], 1, false, QString(), step);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        // Right steps +1 to s1.png; the title then shows No.2.
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_COMPARE(w->PictureSize(), QSize(80, 40));
        QCOMPARE(w->windowTitle(), QStringLiteral("実サイズ画像（No.2:") + pics[1] + QStringLiteral(")"));
        // Page Up also steps +1, here to s2.png, and Page Down steps back.
        QTest::keyClick(w, Qt::Key_PageUp);
        QTRY_COMPARE(w->PictureSize(), QSize(90, 40));
        // at is 2, and 2 + 1 reaches the list size 3, so the step callback refuses.
        QTest::keyClick(w, Qt::Key_Right); // the last: nothing happens
        QVERIFY(w->isVisible());
        QTest::keyClick(w, Qt::Key_PageDown);
        QTRY_COMPARE(w->PictureSize(), QSize(80, 40));
        // Stepping replaces the picture in the same window object rather than opening a new one.
        QCOMPARE(windows.Window(), w);
        waitReady(*w);
        // The zoom dialog used and closed: Esc still closes the window.
        QTimer::singleShot(0, w, [w] {
            w->ZoomDialog()->text1()->setText(QStringLiteral("50"));
            w->ZoomDialog()->reject();
        });
        w->MenuItem(QStringLiteral("mnuVZoom"))->trigger();
        // Activation comes back through the window system, so the focus may arrive a little later.
        QTRY_VERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() == w);
        // The key goes to whichever widget holds focus, or to the window when none does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(w),
            Qt::Key_Escape);
        QTRY_VERIFY(!windows.Window());
    }

    void spaceTogglesTheTimerAndTheTimerCloses()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // 40 seconds becomes 40000 ms, which is more than a signed 16-bit value can hold (32767).
        app->settings.picView2.DispInterval = 40; // beyond 32 s: no 16-bit overflow
        app->settings.picView2.Timer = false;
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("t.png"), QSize(60, 40));
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        QCOMPARE(w->Timer1()->interval(), 40000);
        QVERIFY(!w->Timer1()->isActive());
        QTest::keyClick(w, Qt::Key_Space);
        QVERIFY(w->Timer1()->isActive());
        QVERIFY(app->settings.picView2.Timer);
        // Space records 32 as the last viewer key.
        QCOMPARE(windows.State().LastViewerKey, 32);
        QTest::keyClick(w, Qt::Key_Space);
        QVERIFY(!app->settings.picView2.Timer);
        // A firing timer closes the window with the key left as it was.
        windows.State().LastViewerKey = 33;
        // The 40-second interval is cut to 10 ms so the firing happens within the test's wait.
        w->Timer1()->setInterval(10);
        w->Timer1()->start();
        QTRY_VERIFY(!windows.Window());
        QCOMPARE(windows.State().LastViewerKey, 33);
    }

    void mouseOnThePicture()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("m.png"), QSize(120, 80));
        // Left click: next; right click: previous; with the right button switched to dragging
        // it moves the frame and takes the window out of the centre.
        windows.ShowImageWindow(path, QString(), 1, false);
        QWidget* vp = windows.Window()->Lead1()->viewport();
        // A left click closes the window and leaves 33, the same code as Page Up.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!windows.Window());
        QCOMPARE(windows.State().LastViewerKey, 33);
        windows.ShowImageWindow(path, QString(), 1, false);
        // Only a press is needed: the right button acts on the press and leaves 34.
        QTest::mousePress(windows.Window()->Lead1()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!windows.Window());
        QCOMPARE(windows.State().LastViewerKey, 34);
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        // Checking this menu item switches the right button from previous to dragging.
        w->MenuItem(QStringLiteral("mnuVNextKey"))->setChecked(true);
        vp = w->Lead1()->viewport();
        const QPoint before = w->Lead1()->pos();
        QTest::mousePress(vp, Qt::RightButton, {}, QPoint(10, 10));
        // The move is built by hand so it carries the held right button in its buttons state; it
        // moves the pointer (20, 15) from the press point.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), vp->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
            Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::RightButton, {}, QPoint(30, 25));
        QVERIFY(w->isVisible());
        // The frame moves by exactly the drag: (30 - 10, 25 - 10) = (20, 15).
        QCOMPARE(w->Lead1()->pos(), before + QPoint(20, 15));
        QVERIFY(!w->MenuItem(QStringLiteral("mnuVFCenter"))->isChecked());
        // A double click closes the window and leaves 27, the same code as Esc.
        QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!windows.Window());
        QCOMPARE(windows.State().LastViewerKey, 27);
    }

    void selectionIsCopiedInPicturePixels()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("s.png"), QSize(200, 100));
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        // Outside select mode the whole picture.
        w->CopyToClipboard();
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(200, 100));
        // Zoom 2 doubles the display, from 200x100 to 400x200.
        w->ZoomTo(2.0);
        QCOMPARE(w->Layout().display, QSize(400, 200));
        w->SetSelectMode(true);
        // A selection without width is none: nothing is copied.
        QApplication::clipboard()->clear();
        // Both corners have x = 20, so the rectangle has no width.
        w->SelectRect(QPoint(20, 20), QPoint(20, 80));
        w->CopyToClipboard();
        QVERIFY(QApplication::clipboard()->image().isNull());
        w->SelectRect(QPoint(20, 20), QPoint(100, 80));
        // Screen corners are divided by the zoom: (20,20)-(100,80) at zoom 2 gives x 10, y 10,
        // width 80/2 = 40 and height 60/2 = 30.
        QCOMPARE(w->Selection(), QRect(10, 10, 40, 30));
        w->CopyToClipboard();
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(40, 30));
        w->close();
    }

    void overwriteSave()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        int rebuilt = 0;
        // Counts list rebuild requests; the test expects exactly one by the time the window has
        // closed.
        windows.SetListRebuild([&] { ++rebuilt; });
        const QString path = picture(QStringLiteral("o.jpg"), QSize(200, 100), "JPEG");
        const QByteArray before = bytes(path);
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        // At zoom 100 with nothing selected the file is the picture as it stands: untouched.
        w->OverwriteSave();
        QCOMPARE(bytes(path), before);
        // At 50 the file is halved, in its own format.
        QTimer::singleShot(0, w, [w] { w->ZoomDialog()->reject(); }); // closes the modal zoom dialog
        w->MenuItem(QStringLiteral("mnuVZoom"))->trigger();
        QVERIFY(w->ZoomDialog());
        w->ZoomDialog()->text1()->setText(QStringLiteral("50"));
        // Typing 50 moves the dialog's bar to 50, halves the 200x100 display to 100x50 and shows
        // 0.5 as the zoom.
        QCOMPARE(w->ZoomDialog()->VScroll1()->value(), 50);
        QCOMPARE(w->Layout().display, QSize(100, 50));
        QCOMPARE(w->InfoLabel(QStringLiteral("lblImgZoom"))->text(), QStringLiteral("0.5"));
        w->OverwriteSave();
        PictureInfo info;
        QCOMPARE(GetFileInfo(path, &info), 0);
        QCOMPARE(QSize(info.width, info.height), QSize(100, 50));
        QCOMPARE(info.format, int(fmt::kJpeg));
        // The full-size original is in the trash, and the status bar says so.
        QCOMPARE(bytes(test::Home() + QStringLiteral("/xdg/Trash/files/o.jpg")), before);
        QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("ごみ箱")));
        // A selection asks first; No leaves the file as it is.
        w->SetSelectMode(true);
        w->SelectRect(QPoint(0, 0), QPoint(20, 20));
        // The prompt is scripted to answer No, so the saved picture must keep the halved bytes
        // from the previous save.
        p.ExpectAsk(QStringLiteral("選択部分を上書き保存します"), Buttons::YesNoCancel, Icon::Exclamation,
            ProgramTitle(), Answer::No);
        const QByteArray halved = bytes(path);
        w->OverwriteSave();
        QCOMPARE(bytes(path), halved);
        w->close();
        QCOMPARE(rebuilt, 1);
        NUBO_VERIFY_SCRIPT(p);
    }

    void saveAs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        // Each row pairs a target name with the format the written file must have; a missing
        // extension and .mag both end up as BMP.
        QTest::newRow("PNG") << "copy.png" << int(fmt::kPng);
        QTest::newRow("no extension: BMP") << "copy" << int(fmt::kBmp);
        QTest::newRow("mag: BMP") << "copy.mag" << int(fmt::kBmp);
    }

    void saveAs()
    {
        QFETCH(QString, name);
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        int rebuilt = 0;
        windows.SetListRebuild([&] { ++rebuilt; });
        const QString path = picture(QStringLiteral("src.png"), QSize(64, 48));
        const QString target = home + QStringLiteral("/pics/") + name;
        // The save-file answer is scripted before the window opens; SaveAs consumes it.
        p.ExpectSaveFile(target);
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        w->SaveAs();
        // The filter offers the source's own extension first, then bitmap and all files; the
        // suggested name is the source file name.
        QCOMPARE(p.FileRequests().value(0).filter,
            QStringLiteral("指定されたﾌｧｲﾙ(*.png)|*.png| ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|全て(*.*)|*.*|"));
        QCOMPARE(p.FileRequests().value(0).fileName, QStringLiteral("src.png"));
        PictureInfo info;
        QCOMPARE(GetFileInfo(target, &info), 0);
        QTEST(info.format, "format");
        QCOMPARE(QSize(info.width, info.height), QSize(64, 48));
        // Cancelling the dialog writes nothing and asks nothing more.
        p.ExpectSaveFile(std::nullopt);
        w->SaveAs();
        w->close();
        QCOMPARE(rebuilt, 1);
        NUBO_VERIFY_SCRIPT(p);
    }

    void captureThenOverwriteSavesNothing()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("c.png"), QSize(64, 48));
        const QByteArray before = bytes(path);
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        const QSize frame = w->Lead1()->size();
        // Capture leaves the window untitled, so a later OverwriteSave has no file to write and
        // the original keeps its bytes.
        w->Capture();
        QCOMPARE(w->windowTitle(), QStringLiteral("実サイズ画像（無題)"));
        QCOMPARE(app->core.CurrentFileName, QStringLiteral("無題"));
        w->OverwriteSave();
        QCOMPARE(bytes(path), before);
        w->close();
        // The stored frame is the one from before the capture.
        const IniStore ini(app->ini.path());
        QCOMPARE(ini.ReadIniLong(QStringLiteral("PicView2"), QStringLiteral("BitMapWidth"), 0),
            qRound(frame.width() * TwipsPerPixelX()));
    }

    void settingsComeBack()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        const QString path = picture(QStringLiteral("r.png"), QSize(300, 200));
        windows.ShowImageWindow(path, QString(), 1, false);
        FrmPic2* w = windows.Window();
        waitReady(*w);
        // Fitness2 clears formFit and sets formFit2; reopening the same path shows that the choice
        // was saved and restored.
        w->MenuItem(QStringLiteral("mnuVFitness2"))->trigger();
        QVERIFY(!w->Modes().formFit && w->Modes().formFit2);
        w->close();
        QTRY_VERIFY(!windows.Window());
        windows.ShowImageWindow(path, QString(), 1, false);
        w = windows.Window();
        QVERIFY(w->MenuItem(QStringLiteral("mnuVFitness2"))->isChecked());
        QVERIFY(!w->MenuItem(QStringLiteral("mnuVFitness"))->isChecked());
        // Stretched with the aspect kept: the client has the picture's proportions.
        const QSize c = w->Layout().client;
        // The client must have the picture's 3:2 shape: w × 200 and h × 300 may differ by up to
        // 300, which is one pixel of height.
        QVERIFY(qAbs(c.width() * 200 - c.height() * 300) <= 300);
        QCOMPARE(w->Layout().display, c);
        w->close();
    }

    void frameMillimetresFromTheSizeDialog()
    {
        SizeDlg d;
        // InitTheForm must succeed for mode 3 before the boxes and bars are used.
        QVERIFY(d.InitTheForm(3));
        QCOMPARE(d.windowTitle(), QStringLiteral("画像の表示枠の寸法"));
        QCOMPARE(d.Frame(0)->title(), QStringLiteral("幅"));
        d.SetText(0, QStringLiteral("1200"));
        QCOMPARE(d.text1(0)->text(), QStringLiteral("1200"));
        QCOMPARE(d.HScroll1(0)->value(), 64);
        // The bar's move writes its box, without echoing back.
        d.HScroll1(1)->setValue(300);
        QCOMPARE(d.text1(1)->text(), QStringLiteral("300"));
        bool ok = true, resample = true;
        int a = 0, b = 0;
        // ok and resample start true, so reading false shows GetResults wrote them; the dialog was
        // never accepted. b carries the second bar's 300.
        d.GetResults(&ok, &a, &b, &resample);
        QVERIFY(!ok && !resample);
        QCOMPARE(b, 300);
    }

    void resizeDialogSaves()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString path = picture(QStringLiteral("z.png"), QSize(640, 480));
        // The list folder is set to the pics folder so that a save into it counts as a change to
        // the listed folder.
        app->browser.list.ListFolder = home + QStringLiteral("/pics/");
        QSize savedSize;
        int listRebuilt = 0;
        ResizeHooks hooks;
        hooks.saved = [&](QSize s, int) { savedSize = s; };
        hooks.listFolderChanged = [&] { ++listRebuilt; };
        {
            ResizeDlg d(*app, home + QStringLiteral("/pics"), QStringLiteral("z.png"), hooks);
            QCOMPARE(d.windowTitle(), QStringLiteral("z.pngｻｲｽﾞ変更 "));
            QCOMPARE(d.Text1(2)->text(), QStringLiteral("1.00"));
            QCOMPARE(d.VScroll1(1)->maximum(), 12288);
            // Typing 320 passes the height and the magnification on once.
            d.Text1(0)->setText(QStringLiteral("320"));
            QTest::keyClick(d.Text1(0), Qt::Key_Backspace);
            QTest::keyClicks(d.Text1(0), QStringLiteral("0"));
            QCOMPARE(d.Text1(1)->text(), QStringLiteral("240"));
            QCOMPARE(d.Text1(2)->text(), QStringLiteral("0.50"));
            QCOMPARE(d.VScroll1(0)->value(), 320);
            // Save as into the list folder: the list is rebuilt, the dialog stays.
            const QString copy = home + QStringLiteral("/pics/z-small.png");
            p.ExpectSaveFile(copy);
            d.SaveAs();
            PictureInfo info;
            QCOMPARE(GetFileInfo(copy, &info), 0);
            QCOMPARE(QSize(info.width, info.height), QSize(320, 240));
            QCOMPARE(listRebuilt, 1);
            // Save-as into the folder rebuilds the list but does not call the saved hook.
            QVERIFY(!savedSize.isValid());
            const QByteArray original = bytes(path);
            // Save replaces the original at 320x240, calls the saved hook and accepts the dialog.
            d.Save();
            QCOMPARE(GetFileInfo(path, &info), 0);
            QCOMPARE(QSize(info.width, info.height), QSize(320, 240));
            // The full-size picture went to the trash before it was replaced.
            QCOMPARE(bytes(test::Home() + QStringLiteral("/xdg/Trash/files/z.png")), original);
            QCOMPARE(savedSize, QSize(320, 240));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        NUBO_VERIFY_SCRIPT(p);
    }

    // The name exactly as listed: "y.png " is resized, its look-alike "y.png" stays as it was.
    void resizeKeepsTheExactName()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The trailing space is part of the file name; the look-alike without it must stay
        // untouched.
        const QString spaced = picture(QStringLiteral("y.png "), QSize(64, 48));
        const QString lookAlike = picture(QStringLiteral("y.png"), QSize(80, 60));
        const QByteArray untouched = bytes(lookAlike);
        ResizeDlg d(*app, home + QStringLiteral("/pics"), QStringLiteral("y.png "), {});
        // 3 set by text plus 2 typed gives 32, half of 64, so the height should become 24.
        d.Text1(0)->setText(QStringLiteral("3"));
        QTest::keyClicks(d.Text1(0), QStringLiteral("2"));
        d.Save();
        PictureInfo info;
        QCOMPARE(GetFileInfo(spaced, &info), 0);
        QCOMPARE(QSize(info.width, info.height), QSize(32, 24));
        QCOMPARE(bytes(lookAlike), untouched);
        NUBO_VERIFY_SCRIPT(p);
    }

    void resizeNeverWritesWhatItCouldNotRead()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // A photo cut short: its header reads, its picture does not.
        QByteArray cut = bytes(picture(QStringLiteral("h.jpg"), QSize(64, 48), "JPEG"));
        // Keeping only a third of the bytes is expected to leave the header readable but not the
        // picture.
        cut.truncate(cut.size() / 3);
        const QString path = test::WriteFile(home + QStringLiteral("/pics/h.jpg"), cut);
        const QByteArray before = bytes(path);
        ResizeDlg d(*app, home + QStringLiteral("/pics"), QStringLiteral("h.jpg"), {});
        d.Text1(0)->setText(QStringLiteral("32"));
        // Saving must report the read error under the save-error title and leave the file's bytes
        // as they were.
        p.ExpectAsk(ImagingErrorMessage(imgerr::kRead), Buttons::Ok, Icon::None, QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの保存ｴﾗｰ"),
            Answer::Ok);
        d.Save();
        QCOMPARE(bytes(path), before);
        NUBO_VERIFY_SCRIPT(p);
    }

    void iconShowsNoInformation()
    {
        NUBO_TESTDATA_PATH(ico, "images/hopper.ico");
        ScriptedPrompter p;
        auto app = makeApp(p);
        ImageWindows windows(*app, nullptr);
        // ImageDisplay is called without a step callback, and entry 7 appears in the title.
        windows.ImageDisplay(ico, 7, false);
        FrmPic2* w = windows.Window();
        QCOMPARE(w->windowTitle(), QStringLiteral("実サイズ画像（No.7:") + ico + QStringLiteral(")"));
        QTRY_VERIFY(w->PictureReady());
        QVERIFY(w->PictureSize().width() > 0);
        // The icon loads and has a size, but the information labels stay empty.
        QCOMPARE(w->InfoLabel(QStringLiteral("lblImgWidth"))->text(), QString());
        w->close();
    }
};

// Runs the test object under a test main with UI support; the moc include supplies the meta-object
// code for the Q_OBJECT class.
NUBO_TEST_MAIN_UI(TstImageWindow)
#include "tst_imagewindow.moc"
