/*
 * Qt Test cases that build an AppContext over a scripted prompter and the test home, open each
 * catalog tool window, check its caption and starting control states, then drive its controls and
 * check what the buttons write to the ini store and the settings. Modal windows are driven from a
 * QTimer callback, because the code under test blocks in its own event loop until a button ends
 * it. FakeDesktop records the wallpaper calls, so the wallpaper test can check them without
 * changing the real desktop.
 */
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/imageinfolist.h"
#include "catalog/ui/slideshowdlg.h"
#include "catalog/ui/wallpaperdlg.h"
#include "core/appcontext.h"
#include "core/inistore.h"
#include "core/liststate.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

using namespace nubo;

namespace {
// Each path passed to Set is appended to sets and becomes the current wallpaper, and Set always
// reports success.
struct FakeDesktop : DesktopWallpaper {
    // The wallpaper test expects Label2 to show this path, both on opening and after Update.
    QString current = QStringLiteral("/old/wall.png");
    QStringList sets;
    QString Name() const override { return QStringLiteral("fake"); }
    std::optional<QString> Current() override { return current; }
    bool Set(const QString& path) override
    {
        sets << path;
        current = path;
        return true;
    }
};
} // namespace

// The catalog tools' windows: controls, captions and what their buttons do.
class TestCatalogToolsUi : public QObject {
    Q_OBJECT
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        // Settings are loaded before any window is built, so every test starts from the values the
        // windows read, such as the stamp factor shown as 20.
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        return app;
    }

private Q_SLOTS:
    void conditionDialog()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        JokenDlg* d = JokenDlg::Of(*app);
        // Of hands back the same dialog object on every call for one AppContext.
        QCOMPARE(JokenDlg::Of(*app), d); // one dialog for the run
        QCOMPARE(d->windowTitle(), QString("自動削除・複写の条件"));
        QVERIFY(d->findChild<QRadioButton*>("Option4_2")->isChecked());
        QVERIFY(d->Check1[1]->isHidden());
        d->Check1[0]->setChecked(true);
        d->Check2[1]->setChecked(false);
        d->Text1[0]->setText("640");
        d->findChild<QRadioButton*>("Option1_2")->setChecked(true);
        d->OptComb3[1]->setChecked(true);
        // Current reads the controls back: with width on and height off, Option1_2 gives
        // widthCompare 2 and OptComb3[1] gives depthCombine 1.
        const Conditions c = d->Current();
        QVERIFY(c.size && c.widthOn && !c.heightOn && !c.depth);
        QCOMPARE(c.widthCompare, 2);
        QCOMPARE(c.depthCombine, 1);
        QCOMPARE(LimitValue(c.widthText), 640);
        // Ask blocks until a button closes it, so the click is queued with a zero timer that fires
        // inside Ask's loop. Ask then returns true and hides the dialog instead of deleting it.
        QTimer::singleShot(0, d->cmdSelect, &QPushButton::click);
        QVERIFY(d->Ask());
        QVERIFY(d->isHidden());
        QCOMPARE(JokenDlg::Of(*app)->Current().widthText, QString("640")); // kept for the run
    }

    void optionsDialog()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // FDelete is set beforehand so that OK has a true value to write, stored as 1.
        app->settings.select.FDelete = true;
        Optiondlg d(*app, {});
        QCOMPARE(d.windowTitle(), QString("ｵﾌﾟｼｮﾝ画面"));
        QVERIFY(d.Check1[5]->isHidden());
        QCOMPARE(d.Text1->text(), QString("20"));
        d.Text1->clear();
        // Typing 300 moves the bar to 30 but leaves the text as typed. Moving the bar to 40
        // rewrites the text, and that bar value is what OK stores as StampFactor.
        QTest::keyClicks(d.Text1, "300");
        QCOMPARE(d.HScroll1->value(), 30);
        QCOMPARE(d.Text1->text(), QString("300"));
        d.HScroll1->setValue(40);
        QCOMPARE(d.Text1->text(), QString("40"));
        // The text x is not a number, so it is stored as PageTimer 0.
        d.Text2->setText("x");
        d.cmdOK->click();
        // Each default passed to ReadIniInt differs from the expected value, so every check proves
        // the key was really written.
        QCOMPARE(int(app->ini.ReadIniInt("SelectOption", "StampFactor", 0)), 40);
        QCOMPARE(int(app->ini.ReadIniInt("SelectOption", "PageTimer", 9)), 0);
        QCOMPARE(int(app->ini.ReadIniInt("SelectOption", "FDelete", 0)), 1);
        QCOMPARE(int(app->ini.ReadIniInt("SelectOption", "Cache", 0)), 1);
        NUBO_VERIFY_SCRIPT(p);
        // Photos upright by their EXIF orientation: on unless turned off here.
        Optiondlg again(*app, {});
        // The setting is stored as ExifRotate and applied to app->settings at once.
        QCOMPARE(again.Check1[14]->text(), QString("写真をEXIFの向きで表示する"));
        QVERIFY(again.Check1[14]->isChecked());
        again.Check1[14]->setChecked(false);
        again.cmdOK->click();
        QCOMPARE(int(app->ini.ReadIniInt("SelectOption", "ExifRotate", 1)), 0);
        QVERIFY(!app->settings.select.ExifRotate);
        // The following pages made ahead: on unless turned off here, on the cache page.
        Optiondlg third(*app, {});
        QCOMPARE(third.Check1[15]->text(), QString("次のﾍﾟｰｼﾞのｷｬｯｼｭﾌｧｲﾙを先に作成する"));
        QVERIFY(third.Check1[15]->isChecked());
        // Both boxes share a parent, which shows they sit on the same page.
        QVERIFY(third.Check1[4]->parentWidget() == third.Check1[15]->parentWidget());
        third.Check1[15]->setChecked(false);
        third.cmdOK->click();
        QCOMPARE(int(app->ini.ReadIniInt("SelectOption", "CacheAhead", 1)), 0);
        QVERIFY(!app->settings.select.CacheAhead);
        // Reading the ini again confirms the value was written to the store, not only changed in
        // memory.
        QVERIFY(!ReadSelectOptions(app->ini).CacheAhead);
    }

    void infoListWindow()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Three entries with listRow -1 and display order 0, 1, 2.
        CatalogListState cat;
        for (int i = 0; i < 3; ++i) {
            CatalogEntry e;
            e.name = QString("p%1.jpg").arg(i);
            e.listRow = -1;
            cat.CatalogList.append(e);
            cat.DisplayOrder.append(i);
        }
        cat.EntryCount = 3;
        InfoList w(*app, cat, 1, 0);
        QCOMPARE(w.windowTitle(), QString("ファイル情報リスト"));
        QCOMPARE(w.lblTotalCount->text(), QString("画像ファイル数：3個"));
        QCOMPARE(w.Grid1->horizontalHeaderItem(3)->text(), QString("図形の大きさ"));
        // Clicking a cell in row 1 marks that row with an asterisk in column 0.
        emit w.Grid1->cellClicked(1, 2);
        QCOMPARE(w.Grid1->item(1, 0)->text(), QString("*"));
        InfoList empty(*app, CatalogListState(), 0, 0);
        // Even with no entries the grid still shows 7 rows.
        QCOMPARE(empty.Grid1->rowCount(), 7);
        // Sorted, a double click opens the row's own picture, not the entry of the row's number.
        CatalogListState sorted = cat;
        // The display order is reversed, so grid row 0 shows entry 2. The double click must report
        // 2, not the row number 0.
        sorted.DisplayOrder = { 2, 1, 0 };
        InfoList z(*app, sorted, 0, 0);
        int opened = -1;
        z.openPicture = [&](int entry) { opened = entry; };
        emit z.Grid1->cellDoubleClicked(0, 2);
        QCOMPARE(z.Grid1->item(0, 2)->text(), QString("p2.jpg"));
        QCOMPARE(opened, 2);
    }

    void slideOptionsDialog()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The 4 passed here is offered as the start in Text3, and StartPosition still returns it
        // after OK.
        SlideDlg d(*app, 4);
        QCOMPARE(d.windowTitle(), QString("ｽﾗｲﾄﾞｵﾌﾟｼｮﾝ"));
        QCOMPARE(d.Text3->text(), QString("4"));
        QCOMPARE(d.Text2[0]->text(), QString("5800"));
        QVERIFY(d.Option2[1]->isChecked());
        QVERIFY(d.Option3[2]->isChecked());
        d.Check1->setChecked(true);
        d.Option2[3]->setChecked(true);
        d.Text1->setText("5");
        d.cmdOK->click();
        // Option2[3] is stored as FlameSize 3, Text1's 5 as FlameTime, and the ticked Check1 as
        // Slidechk 1.
        QCOMPARE(int(app->ini.ReadIniInt("SlideOption", "FlameSize", 0)), 3);
        QCOMPARE(int(app->ini.ReadIniInt("SlideOption", "FlameTime", 0)), 5);
        QCOMPARE(int(app->ini.ReadIniInt("SlideOption", "Slidechk", 0)), 1);
        QCOMPARE(d.StartPosition(), 4);
    }

    // The start proposed is the current picture's place among the pictures the chosen kind of
    // show goes through (here sorted: entry 1 is fourth of all and not on the page); a number
    // typed in stays when the kind changes.
    void slideStartFollowsKind()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        SlideSource source;
        for (int entry : { 4, 3, 2, 1, 0 })
            source.entries << SlidePicture { QString("/x/e%1.jpg").arg(entry), QString(), false, entry };
        // cells holds the page on show, which is the first two entries.
        source.cells = source.entries.mid(0, 2);
        source.currentEntry = 2;
        source.viewMode = true;
        QStringList seen;
        // RunSlideShow opens the dialog modally, so this runs from a zero timer and finds the
        // dialog as the active modal widget. The sequence is: default kind gives 4, Option3[1]
        // gives 1, Option3[2] gives 4 again, and then a typed 3 survives the switch to Option3[0].
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<SlideDlg*>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen << d->Text3->text();
            d->Option3[1]->setChecked(true);
            seen << d->Text3->text();
            d->Option3[2]->setChecked(true);
            seen << d->Text3->text();
            d->Text3->setText("3");
            d->Option3[0]->setChecked(true);
            seen << d->Text3->text();
            d->cmdcancel->click();
        });
        // Cancel ends the run without a show, so the result is empty.
        QVERIFY(RunSlideShow(*app, source, nullptr).isEmpty());
        QCOMPARE(seen, (QStringList { "4", "1", "4", "3" }));
    }

    // The show window: the first picture decoded and fitted, Tab marks, Esc ends.
    void showWindow()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString dir = test::Home() + "/show";
        QDir().mkpath(dir);
        QList<SlidePicture> pics;
        for (int i = 0; i < 3; ++i) {
            QImage img(80, 40, QImage::Format_RGB32);
            img.fill(Qt::yellow);
            QVERIFY(img.save(QString("%1/%2.png").arg(dir).arg(i)));
            pics.append({ QString("%1/%2.png").arg(dir).arg(i), QString(), false });
        }
        SlideShowOptions o;
        o.base.FlameSize = 3;
        o.base.FlameChk3 = false;
        // A 3000 by 3000 screen at the origin leaves the 80 by 40 pictures room to be fitted.
        o.ScreenLeft = 0;
        o.ScreenTop = 0;
        o.ScreenWidth = 3000;
        o.ScreenHeight = 3000;
        // The show starts at position 1, the second picture.
        ScreenDlg s(*app, pics, o, 1, {}, nullptr);
        // The 50 ms delay lets Run enter its loop and show the first picture before any keys
        // arrive. Tab marks position 1, Right moves to 2, and Escape makes Run return.
        QTimer::singleShot(50, &s, [&] {
            QCOMPARE(s.Show().Position(), 1);
            QTest::keyClick(&s, Qt::Key_Tab);
            QTest::keyClick(&s, Qt::Key_Right);
            QCOMPARE(s.Show().Position(), 2);
            QTest::keyClick(&s, Qt::Key_Escape);
        });
        s.Run();
        QCOMPARE(s.Show().MarkedPositions(), QList<int> { 1 });
    }

    void wallpaperDialog()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString pic = test::Home() + "/w/a.bmp";
        QDir().mkpath(test::Home() + "/w");
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(pic));
        auto desktop = std::make_unique<FakeDesktop>();
        FakeDesktop* d = desktop.get();
        // WallDlg takes ownership of the desktop, so the raw pointer d is kept beforehand to
        // inspect the calls.
        WallDlg* w = new WallDlg(*app, pic, std::move(desktop));
        w->show();
        QCOMPARE(WallDlg::Open(), w);
        QCOMPARE(w->windowTitle(), QString("壁紙の選択"));
        QCOMPARE(w->Label2->text(), QString("/old/wall.png"));
        // Update calls Set with the picture, yet Label2 keeps showing the previous wallpaper.
        w->cmdUpdate->click();
        QCOMPARE(d->sets, QStringList { pic });
        QCOMPARE(w->Label2->text(), QString("/old/wall.png"));
        // Cancel puts the previous wallpaper back as current.
        w->cmdCancel->click();
        QCOMPARE(d->current, QString("/old/wall.png"));
        w->cmdExit->click();
        // Pending events are let run after Exit, so Open then reports no dialog.
        QTest::qWait(10);
        QVERIFY(!WallDlg::Open());
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN_UI(TestCatalogToolsUi)
#include "tst_catalogtools_ui.moc"
