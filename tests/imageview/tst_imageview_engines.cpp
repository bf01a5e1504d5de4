/*
 * Checks the image viewer's layout, settings, save, resize-dialog, decoding and animation routines
 * with fixed sizes, so each expected value can be worked out by hand. Geometry tests start from
 * the shared Layout() and let one routine update the ViewLayout in place. Settings tests read and
 * write ini files under the test home. Resize tests drive ResizeModel and SizeDialogModel the way
 * typing into a box or moving its bar would. Decoding tests write small JPEG and GIF files or use
 * shipped test data, skipping when that data is absent.
 */
#include "core/filetypes.h"
#include "core/inistore.h"
#include "imageview/gifanimation.h"
#include "imageview/resizerules.h"
#include "imageview/savepolicy.h"
#include "imageview/viewgeometry.h"
#include "imageview/viewloader.h"
#include "imageview/viewsequence.h"
#include "imageview/viewsettings.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/jpegio.h"
#include "testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace nubo;

class TstImageViewEngines : public QObject {
    Q_OBJECT
private slots:
    void fitWindow_data();
    void fitWindow();
    void stretchKeepsAspect_data();
    void stretchKeepsAspect();
    void resizeHandler();
    void frameMillimetres();
    void displayToPicture_data();
    void displayToPicture();
    void viewportPieceIsProportionalToViewport();

    void settingsDefaults();
    void settingsRoundTripWithOddSpellings();
    void timerInterval_data();
    void timerInterval();
    void viewerKeys_data();
    void viewerKeys();

    void saveParams_data();
    void saveParams();
    void saveAsFormat_data();
    void saveAsFormat();
    void saveAsFilterAndUnchangedOverwrite();

    void resizeOpens();
    void resizeActions_data();
    void resizeActions();
    void resizeWidePictureIgnoresMagnificationBeyondRange();
    void sizeDialog_data();
    void sizeDialog();

    void decodeLargeJpegAtCoveringScale();
    void decodeKinds_data();
    void decodeKinds();
    void loaderPrefetchServesRequest();
    void gifAnimationFramesAndDelays();
    void relimitToWorkArea_data();
    void relimitToWorkArea();
};

// ---- geometry ------------------------------------------------------------------------------

static ViewLayout Layout()
{
    // A 10 x 40 border leaves at most 990 x 660 of the 1000 x 700 work area for the client, which
    // is where the wide and tall fitWindow rows get their limits.
    ViewLayout l;
    l.workArea = QRect(0, 0, 1000, 700);
    l.border = QSize(10, 40);
    l.client = QSize(544, 314);
    l.frame = QRect(0, 0, 265, 302);
    return l;
}

void TstImageViewEngines::fitWindow_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("scroll");
    // A 400 x 300 client has an outer size of 410 x 340, and centring that in 1000 x 700 places it
    // at ((1000 - 410) / 2, (700 - 340) / 2) = (295, 180).
    QTest::newRow("small: window around it, centred") << QSize(400, 300) << QSize(400, 300) << QPoint(295, 180) << false;
    // A width of 3000 exceeds the 990 available, so the client stops at 990, sits at x = 0, and
    // scroll bars are needed. The height still centres at 180.
    QTest::newRow("wide: limited in width") << QSize(3000, 300) << QSize(990, 300) << QPoint(0, 180) << true;
    QTest::newRow("tall: limited in height") << QSize(400, 2000) << QSize(400, 660) << QPoint(295, 0) << true;
    QTest::newRow("exactly the work area fits") << QSize(990, 660) << QSize(990, 660) << QPoint(0, 0) << false;
}

void TstImageViewEngines::fitWindow()
{
    QFETCH(QSize, picture);
    ViewLayout l = Layout();
    // The picture is always shown at real size. Only the client and frame follow the work area,
    // and the frame always fills the client from its origin.
    FitWindowToPicture(l, ViewModes(), picture);
    QTEST(l.client, "client");
    QTEST(l.windowPos, "pos");
    QTEST(l.scrollBars, "scroll");
    QCOMPARE(l.display, picture);
    QCOMPARE(l.frame.topLeft(), QPoint(0, 0));
    QCOMPARE(l.frame.size(), l.client);
}

void TstImageViewEngines::stretchKeepsAspect_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    // The window's surplus side shrinks to match the picture's 4:3. A 400-wide window needs 300 in
    // height, and a 300-high window needs 400 in width.
    QTest::newRow("taller window shortened") << QSize(400, 400) << QSize(640, 480) << QSize(400, 300);
    QTest::newRow("wider window shortened") << QSize(800, 300) << QSize(640, 480) << QSize(400, 300);
    QTest::newRow("already in proportion") << QSize(320, 240) << QSize(640, 480) << QSize(320, 240);
    // A 10000 x 1 picture at width 300 would be 0.03 pixels high, and the result keeps at least
    // one pixel.
    QTest::newRow("thin picture keeps a pixel") << QSize(300, 300) << QSize(10000, 1) << QSize(300, 1);
}

void TstImageViewEngines::stretchKeepsAspect()
{
    QFETCH(QSize, window);
    QFETCH(QSize, picture);
    QTEST(ZoomScaleProc(window, picture), "expected");
}

void TstImageViewEngines::resizeHandler()
{
    // Stretch mode: the client keeps the picture's proportions and the picture fills it.
    ViewLayout l = Layout();
    ViewModes m;
    m.formFit = false;
    m.formFit2 = true;
    l.client = QSize(600, 600);
    // In stretch mode, a 600 x 600 client becomes 600 x 450, since 600 x 480 / 640 = 450, and the
    // zoom is 600 / 640 = 0.9375.
    OnWindowResized(l, m, QSize(640, 480));
    QCOMPARE(l.client, QSize(600, 450));
    QCOMPARE(l.display, QSize(600, 450));
    QCOMPARE(l.frame, QRect(0, 0, 600, 450));
    QCOMPARE(StretchZoom(l, QSize(640, 480)), 600.0 / 640);

    // Neither fit mode: a centred frame follows the window.
    m.formFit2 = false;
    l.client = QSize(500, 400);
    l.frame = QRect(7, 9, 100, 50);
    // The 100 x 50 frame is centred in the 500 x 400 client at ((500 - 100) / 2, (400 - 50) / 2) =
    // (200, 175). Its old position does not matter.
    OnWindowResized(l, m, QSize(640, 480));
    QCOMPARE(l.frame, QRect(200, 175, 100, 50));

    // Minimised or maximised: nothing moves.
    l.normal = false;
    l.client = QSize(900, 600);
    OnWindowResized(l, m, QSize(640, 480));
    QCOMPARE(l.frame, QRect(200, 175, 100, 50));
}

void TstImageViewEngines::frameMillimetres()
{
    // The design frame of 3969 x 4536 twips is 70 x 80 mm; 15 twips a pixel.
    QCOMPARE(MmOfPixels(PixelsOfTwips(3969, 15), 15), 70);
    QCOMPARE(MmOfPixels(PixelsOfTwips(4536, 15), 15), 80);
    QCOMPARE(PixelsOfMm(64, 15), 242); // 64 x 56.7 / 15 = 241.9
    QCOMPARE(PixelsOfMm(1000, 15), 3780);
    QCOMPARE(ZoomedSize(QSize(640, 480), 0.5), QSize(320, 240));
    // 1.5 rounds to 2 under round-half-to-even. A zero zoom still yields a 1 x 1 size.
    QCOMPARE(ZoomedSize(QSize(3, 3), 0.5), QSize(2, 2)); // halves to even
    QCOMPARE(ZoomedSize(QSize(640, 480), 0), QSize(1, 1));
    // The scroll range is the picture size minus the viewport, and never less than zero.
    QCOMPARE(ScrollRange(QSize(6000, 4000), QSize(1000, 700)), QSize(5000, 3300));
    QCOMPARE(ScrollRange(QSize(600, 400), QSize(1000, 700)), QSize(0, 0));
}

void TstImageViewEngines::displayToPicture_data()
{
    QTest::addColumn<QRect>("shown");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("real size") << QRect(10, 20, 30, 40) << QSize(640, 480) << QRect(10, 20, 30, 40);
    // A display at half the picture's size maps each shown pixel to two picture pixels, so every
    // coordinate doubles.
    QTest::newRow("zoom 50 doubles") << QRect(10, 20, 30, 40) << QSize(320, 240) << QRect(20, 40, 60, 80);
    QTest::newRow("zoom 200 halves") << QRect(10, 20, 30, 40) << QSize(1280, 960) << QRect(5, 10, 15, 20);
    // 600 + 100 passes the picture's 640 width and is cut to 40. 400 + 100 passes its 480 height
    // and is cut to 80.
    QTest::newRow("clipped to the picture") << QRect(600, 400, 100, 100) << QSize(640, 480) << QRect(600, 400, 40, 80);
    // An empty shown rectangle, or one wholly outside the picture, maps to a null rectangle.
    QTest::newRow("no width") << QRect(10, 20, 0, 40) << QSize(640, 480) << QRect();
    QTest::newRow("outside") << QRect(700, 500, 10, 10) << QSize(640, 480) << QRect();
}

void TstImageViewEngines::displayToPicture()
{
    QFETCH(QRect, shown);
    QFETCH(QSize, display);
    QTEST(DisplayToPicture(shown, display, QSize(640, 480)), "picture");
}

void TstImageViewEngines::viewportPieceIsProportionalToViewport()
{
    // A 24-megapixel picture at zoom 200, scrolled: only the viewport's share is drawn.
    const QSize picture(6000, 4000);
    const QSize display = ZoomedSize(picture, 2.0);
    const ViewportDraw d = ViewportPiece(picture, display, QPoint(5000, 3000), QSize(800, 600));
    QCOMPARE(d.target, QRect(0, 0, 800, 600));
    // The display is 12000 x 8000, so the scroll offset (5000, 3000) and the 800 x 600 viewport
    // divide by 2 to give the source (2500, 1500, 400, 300).
    QCOMPARE(d.source, QRectF(2500, 1500, 400, 300));
    // A quarter-scale decode shown fitted: the whole decoded copy maps onto the display.
    const ViewportDraw f = ViewportPiece(QSize(1500, 1000), QSize(900, 600), QPoint(0, 0), QSize(1000, 700));
    QCOMPARE(f.target, QRect(0, 0, 900, 600));
    QCOMPARE(f.source, QRectF(0, 0, 1500, 1000));
    QVERIFY(DecodedCovers(QSize(1500, 1000), picture, QSize(900, 600)));
    QVERIFY(!DecodedCovers(QSize(1500, 1000), picture, picture));
    // A full-size decode counts as covering even a display four times larger than the picture.
    QVERIFY(DecodedCovers(picture, picture, ZoomedSize(picture, 4)));
}

// ---- settings, timer, keys ------------------------------------------------------------------

void TstImageViewEngines::settingsDefaults()
{
    // The file name is one no test writes, so every setting comes out at its default: FrmPic2Left
    // is -1, and the optional sizes are empty.
    IniStore ini(test::Home() + QStringLiteral("/none.ini"));
    const ImageViewSettings s = ImageViewSettings::Read(ini);
    QVERIFY(s.FormFit && s.FormCenter && s.Aspect && s.BitMapCenter);
    QVERIFY(!s.FormFit2 && !s.VFix);
    QCOMPARE(s.FrmPic2Left, -1);
    QVERIFY(!s.FrmPic2Width && !s.BitMapWidth && !s.FrmZoomLeft);
}

void TstImageViewEngines::settingsRoundTripWithOddSpellings()
{
    // The keys deliberately differ in case from the field names, and bitmapwidth is all lower
    // case. The read must still find each of them. FormFit=0 overrides its true default.
    const QString path = test::WriteFile(test::Home() + QStringLiteral("/odd.ini"),
        "[PicView2]\r\nWindowstate3=2\r\nDispinterval=45\r\nTimer=1\r\nbitmapwidth=3000\r\nFormFit=0\r\n");
    IniStore ini(path);
    ImageViewSettings s = ImageViewSettings::Read(ini);
    QCOMPARE(s.WindowState3, 2);
    QCOMPARE(s.BitMapWidth.value_or(0), 3000);
    QVERIFY(!s.FormFit);

    s.FrmPic2Left = 120;
    s.FrmPic2Width = 9000;
    s.FrmPic2Height = 6000;
    s.BitMapTop = 15;
    s.FormFit2 = true;
    s.Aspect = true;
    s.WindowState3 = 1;
    QVERIFY(s.WriteOnClose(ini));
    QVERIFY(WriteDisplayInterval(ini, 40, false));

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    // The writer's own spellings, and no second key for the reader's.
    QVERIFY(text.contains(QStringLiteral("Windowstate3=1")));
    QVERIFY(!text.contains(QStringLiteral("WindowState3")));
    QCOMPARE(text.count(QStringLiteral("ispinterval="), Qt::CaseInsensitive), 1);
    QVERIFY(text.contains(QStringLiteral("Dispinterval=40")));
    // True is stored as -1.
    QVERIFY(text.contains(QStringLiteral("FormFit2=-1")));
    // With the aspect kept the window size is not written on close.
    QVERIFY(!text.contains(QStringLiteral("FrmPic2Width")));

    const ImageViewSettings back = ImageViewSettings::Read(IniStore(path));
    QCOMPARE(back.FrmPic2Left, 120);
    QCOMPARE(back.BitMapTop.value_or(0), 15);
    QCOMPARE(back.BitMapWidth.value_or(0), 3000);
    QCOMPARE(back.WindowState3, 1);
    QVERIFY(back.FormFit2 && !back.FormFit);
    // DispInterval, in a different case again and with a default of 3, still reads the written 40.
    QCOMPARE(IniStore(path).ReadIniInt(QStringLiteral("PicView2"), QStringLiteral("DispInterval"), 3), 40);

    // The size memo writes the size whatever the aspect.
    QVERIFY(s.WriteWindowSize(ini));
    QCOMPARE(ImageViewSettings::Read(IniStore(path)).FrmPic2Width.value_or(0), 9000);
}

void TstImageViewEngines::timerInterval_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ms");
    QTest::newRow("default") << 3 << 3000;
    QTest::newRow("32") << 32 << 32000;
    // 33 x 1000 = 33000 lies beyond a signed 16-bit value's 32767, and it must come out exact.
    QTest::newRow("33 no longer overflows") << 33 << 33000;
    QTest::newRow("an hour") << 3600 << 3600000;
    QTest::newRow("largest") << kMaxDisplaySeconds << kMaxDisplaySeconds * 1000;
    // Zero or a negative number of seconds yields 0, meaning no timer.
    QTest::newRow("zero: no timer") << 0 << 0;
    QTest::newRow("negative: no timer") << -5 << 0;
}

void TstImageViewEngines::timerInterval()
{
    QFETCH(int, seconds);
    QTEST(TimerIntervalMs(seconds), "ms");
}

void TstImageViewEngines::viewerKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("step");
    const int next = int(SequenceStep::Next);
    QTest::newRow("Enter") << int(Qt::Key_Return) << 13 << int(ViewerKeyAction::Minimise) << next;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 27 << int(ViewerKeyAction::Close) << int(SequenceStep::End);
    QTest::newRow("Space") << int(Qt::Key_Space) << 32 << int(ViewerKeyAction::ToggleTimer) << next;
    QTest::newRow("Page Up: next") << int(Qt::Key_PageUp) << 33 << int(ViewerKeyAction::StopTimerAndClose) << next;
    QTest::newRow("Page Down: previous")
        << int(Qt::Key_PageDown) << 34 << int(ViewerKeyAction::StopTimerAndClose) << int(SequenceStep::Previous);
    QTest::newRow("a letter") << int(Qt::Key_A) << 65 << int(ViewerKeyAction::None) << next;
    QTest::newRow("right arrow") << int(Qt::Key_Right) << 39 << int(ViewerKeyAction::None) << next;
}

void TstImageViewEngines::viewerKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, code);
    // SystemKeyCode turns Qt keys into the codes the action and step tables use: 13 for Enter, 27
    // for Esc, 33 and 34 for Page Up and Down, and so on.
    QCOMPARE(SystemKeyCode(qtKey), code);
    QTEST(int(ActionOfViewerKey(code)), "action");
    QTEST(int(StepOfViewerKey(code)), "step");
    // Code 229 also toggles the timer, though no Qt key in these rows produces it.
    QCOMPARE(ActionOfViewerKey(229), ViewerKeyAction::ToggleTimer);
}

// ---- saves ---------------------------------------------------------------------------------

void TstImageViewEngines::saveParams_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("savedFormat");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("multipage");
    QTest::newRow("JPEG quality 2") << fmt::kJpeg << 1 << fmt::kJpeg << 2 << false;
    QTest::newRow("PNG") << fmt::kPng << 1 << fmt::kPng << 0 << false;
    QTest::newRow("multi-page TIFF") << fmt::kTiff << 3 << fmt::kTiff << 0 << true;
    // Format 0 has no name, so its parameters keep format 0 and the file is not overwritten in
    // another format.
    QTest::newRow("a format without a name is not overwritten") << 0 << 1 << 0 << 0 << false;
}

void TstImageViewEngines::saveParams()
{
    PictureInfo info;
    QFETCH(int, format);
    QFETCH(int, pages);
    info.format = format;
    info.pages = pages;
    // The picture depth stays fixed, so the page count alone decides between single-page and
    // multi-page TIFF.
    info.bits = 24;
    const PictureSaveParams p = ParamsOfFile(info);
    QTEST(p.format, "savedFormat");
    QTEST(p.quality, "quality");
    QTEST(p.multipage, "multipage");
}

void TstImageViewEngines::saveAsFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("png") << "/t/a.png" << fmt::kPng;
    // The extension decides regardless of case. A name with no extension, a MAG file, or an
    // unknown extension is saved as BMP.
    QTest::newRow("jpg") << "/t/a.JPG" << fmt::kJpeg;
    QTest::newRow("no extension") << "/t/picture" << fmt::kBmp;
    QTest::newRow("mag") << "/t/a.mag" << fmt::kBmp;
    QTest::newRow("unknown") << "/t/a.xyz" << fmt::kBmp;
}

void TstImageViewEngines::saveAsFormat()
{
    TypeTables t;
    BuildTypeTables(t);
    QFETCH(QString, name);
    QTEST(SaveAsFormat(t, name), "format");
}

void TstImageViewEngines::saveAsFilterAndUnchangedOverwrite()
{
    QCOMPARE(SaveAsFilter(QStringLiteral("/p/flower.jpg")),
        QStringLiteral("指定されたﾌｧｲﾙ(*.jpg)|*.jpg| ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|全て(*.*)|*.*|"));
    // An overwrite at 100 percent with no change flag set leaves the file as it was. A smaller
    // size or a set flag counts as a change.
    QVERIFY(OverwriteChangesNothing(100, false));
    QVERIFY(!OverwriteChangesNothing(50, false));
    QVERIFY(!OverwriteChangesNothing(100, true));
    // At 50 percent, 481 halves to 240.5, which rounds to 240.
    QCOMPARE(SavedSize(QSize(640, 481), 50), QSize(320, 240));
    QCOMPARE(RunTimeErrorMessage(13, QStringLiteral("型が一致しません")),
        QStringLiteral("実行時エラー '13' - 型が一致しません."));
}

// ---- resize dialogs ------------------------------------------------------------------------

void TstImageViewEngines::resizeOpens()
{
    ResizeModel m;
    m.Init(640, 480);
    QCOMPARE(m.text(ResizeModel::Width), QStringLiteral("640"));
    QCOMPARE(m.text(ResizeModel::Height), QStringLiteral("480"));
    QCOMPARE(m.text(ResizeModel::Mag), QStringLiteral("1.00"));
    QCOMPARE(m.bar(ResizeModel::Mag), 100);
    // The width and height bars run up to 16384 and 12288. The magnification bar holds hundredths,
    // so 1.00 shows as 100.
    QCOMPARE(m.barMax(ResizeModel::Width), 16384);
    QCOMPARE(m.barMax(ResizeModel::Height), 12288);
    QVERIFY(m.aspect());
}

void TstImageViewEngines::resizeActions_data()
{
    // Each row: a picture, the aspect box, one action (t = typed, m = moved) on a box.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("aspect");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("bars");
    const QSize vga(640, 480);
    // With the aspect kept, a typed width of 320 sets the height to 320 x 480 / 640 = 240 and the
    // magnification to 0.50.
    QTest::newRow("width typed keeps aspect") << vga << true << "t" << 0 << "320"
                                              << QStringList{ "320", "240", "0.50" } << QList<int>{ 320, 240, 50 };
    QTest::newRow("magnification typed") << vga << true << "t" << 2 << "1.5"
                                         << QStringList{ "960", "720", "1.5" } << QList<int>{ 960, 720, 150 };
    // A typed height of 120 gives a width of 120 x 640 / 480 = 160 and a magnification of 0.25.
    QTest::newRow("height typed keeps aspect") << vga << true << "t" << 1 << "120"
                                               << QStringList{ "160", "120", "0.25" } << QList<int>{ 160, 120, 25 };
    // A value beyond a bar's range, text that is no number, or an empty box stays as typed while
    // every bar keeps its value.
    QTest::newRow("width out of range changes nothing") << vga << true << "t" << 0 << "20000"
                                                        << QStringList{ "20000", "480", "1.00" }
                                                        << QList<int>{ 640, 480, 100 };
    QTest::newRow("text that is no number") << vga << true << "t" << 0 << "abc"
                                            << QStringList{ "abc", "480", "1.00" } << QList<int>{ 640, 480, 100 };
    QTest::newRow("empty box") << vga << true << "t" << 1 << ""
                               << QStringList{ "640", "", "1.00" } << QList<int>{ 640, 480, 100 };
    // Without the aspect, the magnification box is empty and its bar stays at 100. Only the
    // changed side moves.
    QTest::newRow("free width typed") << vga << false << "t" << 0 << "100"
                                      << QStringList{ "100", "480", "" } << QList<int>{ 100, 480, 100 };
    // Moving the width bar to 641 gives a height of 641 x 0.75 = 480.75, rounded to 481. The
    // magnification text is written without the fixed two decimals a typed value gets.
    QTest::newRow("width bar moved") << vga << true << "m" << 0 << "641"
                                     << QStringList{ "641", "481", "1" } << QList<int>{ 641, 481, 100 };
    QTest::newRow("height bar moved") << vga << true << "m" << 1 << "240"
                                      << QStringList{ "320", "240", "0.5" } << QList<int>{ 320, 240, 50 };
    QTest::newRow("magnification bar moved") << vga << true << "m" << 2 << "150"
                                             << QStringList{ "960", "720", "1.5" } << QList<int>{ 960, 720, 150 };
    QTest::newRow("free height bar moved") << vga << false << "m" << 1 << "10"
                                           << QStringList{ "640", "10", "" } << QList<int>{ 640, 10, 100 };
}

void TstImageViewEngines::resizeActions()
{
    QFETCH(QSize, picture);
    QFETCH(bool, aspect);
    QFETCH(QString, action);
    QFETCH(int, box);
    QFETCH(QString, value);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, bars);
    ResizeModel m;
    m.Init(picture.width(), picture.height());
    if (!aspect) {
        m.SetAspect(false);
        // Unticking the aspect box empties the magnification text before any action.
        QCOMPARE(m.text(ResizeModel::Mag), QString()); // unticking empties the magnification
    }
    const auto b = ResizeModel::Box(box);
    if (action == QLatin1String("t"))
        m.Typed(b, value);
    else
        m.Moved(b, value.toInt());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m.text(ResizeModel::Box(i)), texts[i]);
        QCOMPARE(m.bar(ResizeModel::Box(i)), bars[i]);
    }
}

void TstImageViewEngines::resizeWidePictureIgnoresMagnificationBeyondRange()
{
    ResizeModel m;
    m.Init(10000, 100);
    // Twice 10000 is 20000, beyond the width bar's 16384, so the typed magnification changes no
    // bar.
    m.Typed(ResizeModel::Mag, QStringLiteral("2"));
    QCOMPARE(m.bar(ResizeModel::Width), 10000);
    QCOMPARE(m.bar(ResizeModel::Mag), 100);
    // A picture wider than the bars can hold opens at their limit and saves the boxes' size.
    m.Init(20000, 1000);
    QCOMPARE(m.bar(ResizeModel::Width), 16384);
    int w = 0, h = 0;
    QVERIFY(m.TargetSize(&w, &h));
    // The 20000-wide picture opens with its width at 16384, and the height follows as 1000 x 16384
    // / 20000 = 819.2, truncated to 819.
    QCOMPARE(QSize(w, h), QSize(16384, 819));
    m.Typed(ResizeModel::Width, QStringLiteral("1e12"));
    // A width typed far beyond range leaves no valid target size, so TargetSize refuses.
    QVERIFY(!m.TargetSize(&w, &h));
    // Re-ticking sets the height from the width by the picture's proportions.
    m.Init(640, 480);
    m.SetAspect(false);
    m.Typed(ResizeModel::Height, QStringLiteral("100"));
    QCOMPARE(m.bar(ResizeModel::Width), 640);
    m.SetAspect(true);
    // Re-ticking recomputes the height from the kept width of 640, giving 480 and a magnification
    // of 1.00. The 100 typed earlier is discarded.
    QCOMPARE(m.bar(ResizeModel::Height), 480);
    QCOMPARE(m.text(ResizeModel::Height), QStringLiteral("480"));
    QCOMPARE(m.text(ResizeModel::Mag), QStringLiteral("1.00"));
}

void TstImageViewEngines::sizeDialog_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("bar0");
    QTest::addColumn<bool>("accepted");
    // Values outside mode 3's range, whether the preset 1200 or anything below 5, leave the first
    // bar at 64 and are not accepted.
    QTest::newRow("mode 3 preset beyond range") << 3 << "1200" << "70" << 64 << false;
    QTest::newRow("mode 3 within range") << 3 << "70" << "80" << 70 << true;
    QTest::newRow("mode 3 lower limit") << 3 << "5" << "1000" << 5 << true;
    QTest::newRow("mode 3 below") << 3 << "4" << "10" << 64 << false;
    // Mode 5 rounds 12.6 to 13. An empty box or a non-number is rejected, and the bar stays at
    // 100.
    QTest::newRow("mode 5 fraction rounds") << 5 << "12.6" << "92" << 13 << true;
    QTest::newRow("mode 5 empty box") << 5 << "" << "92" << 100 << false;
    QTest::newRow("mode 5 no number") << 5 << "x" << "92" << 100 << false;
}

void TstImageViewEngines::sizeDialog()
{
    QFETCH(int, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    SizeDialogModel d;
    // The first box opens with the mode's start value as text.
    QVERIFY(d.Init(mode));
    QCOMPARE(d.text(0), QString::number(d.mode().start1));
    d.Typed(0, first);
    d.Typed(1, second);
    QCOMPARE(d.text(0), first); // the box keeps the text as typed
    QTEST(d.bar(0), "bar0");
    QTEST(d.Ok(), "accepted");
    QTEST(d.accepted(), "accepted");
    // A moved bar always shows its value in its box.
    d.Moved(0, d.mode().maximum);
    QCOMPARE(d.text(0), QString::number(d.mode().maximum));
    // 4 is not a mode the dialog accepts, so Init refuses it.
    QVERIFY(!d.Init(4));
}

// ---- decoding ------------------------------------------------------------------------------

static QString WriteJpeg(const QString& name, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray data;
    // The JPEG uses quality 40 and 4:2:2 sampling. An encoding failure returns an empty path,
    // which the callers check.
    if (EncodeJpeg(img, false, 40, JpegSampling::S422, &data) != 0)
        return QString();
    return test::WriteFile(test::Home() + QLatin1Char('/') + name, data);
}

void TstImageViewEngines::decodeLargeJpegAtCoveringScale()
{
    const QString path = WriteJpeg(QStringLiteral("big.jpg"), QSize(4000, 3000));
    QVERIFY(!path.isEmpty());
    const ViewPicture fitted = DecodeForView(path, QSize(900, 600));
    QCOMPARE(fitted.error, 0);
    QCOMPARE(fitted.full, QSize(4000, 3000));
    // Among the reduced sizes, 1/8 gives 500 x 375, which is smaller than 900 x 600, while 1/4
    // gives 1000 x 750, which covers it. The coarser of the covering scales is chosen.
    QCOMPARE(fitted.image.size(), QSize(1000, 750)); // 1/4 covers 900 x 600, 1/8 would not
    QVERIFY(fitted.covers(QSize(900, 600)));
    QVERIFY(!fitted.covers(QSize(4000, 3000)));
    // An empty display size asks for the picture at full size.
    const ViewPicture whole = DecodeForView(path, QSize());
    QCOMPARE(whole.image.size(), QSize(4000, 3000));
}

void TstImageViewEngines::decodeKinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("notice");
    QTest::newRow("PNG with transparency") << "images/tga/common/200x32_rgba.png" << QSize(200, 32) << false << 0;
    QTest::newRow("MAG") << "mag/test.mag" << QSize(640, 400) << false << 0;
    QTest::newRow("PSD") << "images/hopper.psd" << QSize(128, 128) << false << 0;
    QTest::newRow("multi-size icon: the largest") << "images/hopper_256x256.ico" << QSize(256, 256) << true << 0;
    QTest::newRow("GIF") << "images/hopper.gif" << QSize(128, 128) << false << 0;
}

void TstImageViewEngines::decodeKinds()
{
    QFETCH(QString, file);
    NUBO_TESTDATA_PATH(path, "");
    const QString full = path + QLatin1Char('/') + file;
    // Shipped test data may be missing, which skips the row instead of failing it.
    if (!QFileInfo::exists(full))
        QSKIP(qPrintable(QStringLiteral("test data missing: ") + full));
    const ViewPicture p = DecodeForView(full, QSize());
    QCOMPARE(p.error, 0);
    QTEST(p.full, "size");
    QTEST(p.icon, "icon");
    QTEST(int(p.notice), "notice");
    // A picture decoded without a notice is the real image at its full size, not a placeholder.
    if (p.notice == ViewPicture::Notice::None) {
        QVERIFY(!p.placeholder);
        QCOMPARE(p.image.size(), p.full);
    }
}

void TstImageViewEngines::loaderPrefetchServesRequest()
{
    const QString a = WriteJpeg(QStringLiteral("a.jpg"), QSize(800, 600));
    const QString b = WriteJpeg(QStringLiteral("b.jpg"), QSize(800, 600));
    ViewLoader loader;
    QSignalSpy ready(&loader, &ViewLoader::Ready);
    // Neither file has been decoded yet, so the first request finds nothing ready. Both decodes
    // then finish, each signalling Ready once.
    QVERIFY(!loader.Request(a, QSize()));
    loader.Prefetch(b, QSize());
    loader.WaitIdle();
    QCOMPARE(ready.count(), 2);
    // The prefetched b is already held, so requesting it succeeds at once.
    QVERIFY(loader.Request(b, QSize()));   // kept from the prefetch
    QVERIFY(loader.Find(a, QSize(800, 600)));
    QVERIFY(loader.Find(b, QSize(400, 300))); // a full decode serves a smaller display
    loader.Forget(b);
    QVERIFY(!loader.Find(b, QSize(400, 300)));
    // A rewritten file is decoded again.
    QTest::qWait(1100);
    WriteJpeg(QStringLiteral("a.jpg"), QSize(400, 300));
    QVERIFY(!loader.Find(a, QSize(800, 600)));
}

// An animated GIF plays its frames in turn with their own delays (none: 100 ms), then again
// from the first; a still GIF is no animation.
void TstImageViewEngines::gifAnimationFramesAndDelays()
{
    const QString dir = test::Home() + QStringLiteral("/anim");
    // The three frames use colour indices 0, 1 and 2 with delays of 0, 5 and 20 hundredths of a
    // second, which become 100, 50 and 200 ms.
    const QString path = test::WriteFile(dir + QStringLiteral("/a.gif"), test::AnimatedGif({ 0, 1, 2 }, { 0, 5, 20 }));
    GifAnimation a;
    QVERIFY(a.Open(path));
    QCOMPARE(a.FrameCount(), 3);
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };
    const int delays[] = { 100, 50, 200 };
    // Two rounds show that after the third frame Next starts again from the first with the same
    // delays.
    for (int round = 0; round < 2; ++round) {
        for (int f = 0; f < 3; ++f) {
            QImage frame;
            int delay = 0;
            QVERIFY(a.Next(&frame, &delay));
            QCOMPARE(frame.size(), QSize(4, 4));
            QCOMPARE(frame.pixel(2, 2), colours[f]);
            QCOMPARE(delay, delays[f]);
        }
    }
    const QString still = test::WriteFile(dir + QStringLiteral("/s.gif"), test::AnimatedGif({ 1 }, { 0 }));
    // A one-frame GIF is refused, and the animation left open before is closed as well.
    QVERIFY(!a.Open(still));
    QVERIFY(!a.IsOpen());
    // A delay of 10 ms is raised to 100, while 30 ms is kept.
    QCOMPARE(GifFrameDelayMs(10), 100);
    QCOMPARE(GifFrameDelayMs(30), 30);
}

// The desktop's work area shrank (a panel added): the window moves and shrinks to lie inside
// it again, whatever the fitting mode.
void TstImageViewEngines::relimitToWorkArea_data()
{
    QTest::addColumn<bool>("formFit");
    QTest::addColumn<bool>("formFit2");
    QTest::newRow("fitted to the picture") << true << false;
    QTest::newRow("stretched") << false << true;
    QTest::newRow("neither") << false << false;
}

void TstImageViewEngines::relimitToWorkArea()
{
    QFETCH(bool, formFit);
    QFETCH(bool, formFit2);
    ViewLayout l = Layout();
    // A 900 x 600 client plus the 10 x 40 border is 910 x 640 at (50, 40). It can neither stay
    // where it is nor fit at its size into the 700 x 500 area starting at y = 100.
    l.client = QSize(900, 600);
    l.frame = QRect(0, 0, 900, 600);
    l.windowPos = QPoint(50, 40);
    ViewModes m;
    m.formFit = formFit;
    m.formFit2 = formFit2;
    l.workArea = QRect(0, 100, 700, 500);
    RelimitToWorkArea(l, m);
    const QRect outer(l.windowPos, l.outer());
    // The outer rectangle from the new position must lie wholly inside the work area. On failure,
    // its position and size are printed.
    QVERIFY2(l.workArea.contains(outer), qPrintable(QString("%1,%2 %3x%4").arg(outer.x()).arg(outer.y())
                                                          .arg(outer.width()).arg(outer.height())));
}

NUBO_TEST_MAIN(TstImageViewEngines)
#include "tst_imageview_engines.moc"
