/*
 * Tests the catalog's window-free helpers: the information list state, slide show stepping and
 * geometry, wallpaper setting, and catalog option storage and cache clearing. Hand-driven fakes
 * stand in for the show's timer, the external command runner and the desktop, so each test makes
 * calls one by one and checks what was recorded. makeApp builds an AppContext over the test home
 * with a ScriptedPrompter. Every dialog a test triggers must then match the prompter's script in
 * order, and NUBO_VERIFY_SCRIPT checks this at the end. catalog(n) gives n identical 640×480
 * 24-bit JPEG entries shown in listing order.
 */
#include "core/liststate.h"
#include "catalog/catalogoptions.h"
#include "catalog/imageinfo.h"
#include "catalog/slideshow.h"
#include "catalog/wallpaper.h"
#include "core/appcontext.h"
#include "core/inistore.h"
#include "core/startup.h"
#include "imaging/formatnames.h"
#include "imaging/picturecodec.h"
#include "testsupport.h"

#include <QImage>

using namespace nubo;

namespace {
// The show's clock, stepped by the test.
struct ManualClock : SlideClock {
    // Last Start argument in milliseconds; showSteps expects 3000 for a FlameTime of 3.
    int interval = 0;
    // True from Start until Stop; showKeys reads it to see that Space paused the show.
    bool active = false;
    void Start(int ms) override
    {
        interval = ms;
        active = true;
    }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
};

// A stand-in for the desktop tools: records every call and answers from a table.
struct RecordingRunner : CommandRunner {
    QStringList calls;
    QMap<QString, QByteArray> outputs; // call text -> standard output
    int exitCode = 0;
    // Joins the program and its arguments with single spaces into one key, records it, and answers
    // from outputs by that exact text, so a key must match argument order and spacing. An unknown
    // call gets empty output. The one exitCode is returned for every call, so setting it fails all
    // later calls at once.
    int Run(const QString& program, const QStringList& args, QByteArray* out) override
    {
        const QString call = (QStringList { program } + args).join(QLatin1Char(' '));
        calls << call;
        // Callers that only set something pass no output buffer.
        if (out)
            *out = outputs.value(call);
        return exitCode;
    }
};

// A desktop that remembers what it was set to.
struct FakeDesktop : DesktopWallpaper {
    // Starts with a wallpaper so a session has an opening wallpaper to report and to restore on
    // Cancel.
    std::optional<QString> current = QStringLiteral("/old/wall.png");
    QStringList sets;
    // When set, Set fails without recording the path or changing current, which lets tests reach
    // the session's failure path.
    bool refuse = false;
    QString Name() const override { return QStringLiteral("fake"); }
    std::optional<QString> Current() override { return current; }
    bool Set(const QString& path) override
    {
        if (refuse)
            return false;
        sets << path;
        current = path;
        return true;
    }
};

// Picture i is /p/(i+1).jpg with the given selected flag, so positions count from 1; e.g. {false,
// true} gives an unselected /p/1.jpg and a selected /p/2.jpg.
QList<SlidePicture> pictures(const QList<bool>& selected)
{
    QList<SlidePicture> out;
    for (int i = 0; i < selected.size(); ++i)
        out.append({ QStringLiteral("/p/%1.jpg").arg(i + 1), QString(), selected[i] });
    return out;
}
} // namespace

// The information list, the slideshow, the wallpaper and the catalog options without windows.
class TestCatalogTools : public QObject {
    Q_OBJECT

    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        // Settings are loaded before the context is handed out, so tests see the loaded values,
        // which optionDefaultsMatchLoader compares with the key defaults.
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        return app;
    }
    CatalogListState catalog(int n)
    {
        CatalogListState c;
        for (int i = 0; i < n; ++i) {
            CatalogEntry e;
            e.name = QStringLiteral("p%1.jpg").arg(i + 1);
            e.extension = QStringLiteral("jpg");
            e.width = 640;
            e.height = 480;
            e.bits = 24;
            e.formatCode = fmt::kJpeg;
            c.CatalogList.append(e);
            // Display order equals listing order, so row r shows entry r-1.
            c.DisplayOrder.append(i);
        }
        c.EntryCount = n;
        return c;
    }

private Q_SLOTS:
    // ---- information list
    void infoRows()
    {
        CatalogListState c = catalog(3);
        c.CatalogList[1].bits = 32;
        // A zero format code with load state 53 models an unreadable file for row 3.
        c.CatalogList[2].formatCode = 0;
        c.CatalogList[2].loadState = 53;
        // The second argument is the mode (1 here, as in infoClicks) and the third the current
        // entry counted from 1.
        InfoListState s(c, 1, 0);
        QCOMPARE(s.Rows(), 3);
        QCOMPARE(s.CountLabel(), QString("画像ファイル数：3個"));
        // Rows and columns count from 1: column 1 is the row number, 3 the size, 4 the colour
        // name, 5 the bit depth and 6 the format name.
        QCOMPARE(s.Text(1, 1), QString("1"));
        QCOMPARE(s.Text(1, 3), QString("640 × 480"));
        QCOMPARE(s.Text(1, 4), QString("16M"));
        QCOMPARE(s.Text(1, 6), QString("JPEG 互換フォーマット"));
        QCOMPARE(s.Text(2, 4), QString()); // 32 bits has no colour name
        QCOMPARE(s.Text(2, 5), QString("32"));
        QCOMPARE(s.Text(3, 6), QString()); // an unreadable file has no format name
        int total = 0;
        for (int i = 0; i < kInfoColumns; ++i)
            total += InfoListColumn(i).percent;
        // The column percentages add up to 110, not 100.
        QCOMPARE(total, 110);
        QCOMPARE(QString::fromUtf8(InfoListColumn(6).header), QString("ﾌｫｰﾏｯﾄﾀｲﾌﾟ"));
    }

    // Entry 0 starts selected and current. In view mode the clicks only move the cursor, ending on
    // row 2, so row 1 shows just "*". In select mode each click turns its row on. In
    // copy-delete-move mode the clicks are ignored and closing reports no entries at all.
    void infoClicks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("marks"); // after clicking rows 3 and 2, then closing
        QTest::addColumn<QList<bool>>("selected");
        QTest::newRow("view: the cursor moves, the selection stays")
            << 0 << QStringList { "*", ">", "" } << QList<bool> { true, false, false };
        QTest::newRow("select: clicks toggle") << 1 << QStringList { "*", "*", "*" } << QList<bool> { true, true, true };
        QTest::newRow("copy-delete-move: nothing") << 2 << QStringList { "*", "", "" } << QList<bool> {};
    }
    void infoClicks()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, marks);
        QFETCH(QList<bool>, selected);
        CatalogListState c = catalog(3);
        // A nonzero value marks entry 0 as selected before the list opens.
        c.CatalogList[0].selected = -1;
        InfoListState s(c, mode, 1);
        s.Click(3);
        s.Click(2);
        QCOMPARE((QStringList { s.Mark(1), s.Mark(2), s.Mark(3) }), marks);
        QList<bool> after;
        // Only the on flags are compared, in the order the pairs are returned.
        for (const auto& [entry, on] : s.SelectionOnClose())
            after << on;
        QCOMPARE(after, selected);
    }

    void infoErrorsAndCursor()
    {
        CatalogListState c = catalog(30);
        // Entries 4 and 9 carry nonzero load states, shown on rows 5 and 10.
        c.CatalogList[4].loadState = 53;
        c.CatalogList[9].loadState = 7;
        InfoListState s(c, 0, 10);
        QCOMPARE(s.Mark(10), QString(">"));
        s.SelectErrors();
        QCOMPARE(s.Mark(5), QString("*"));
        // Row 10 is both selected and under the cursor, so it shows both marks as ">>".
        QCOMPARE(s.Mark(10), QString(">>"));
        QCOMPARE(s.CursorEntry(), 9);
        QCOMPARE(s.TopRow(), 10);
        InfoListState end(c, 0, 25);
        // With 30 rows, a cursor on row 25 does not scroll to the top; the top row stops at 13 so
        // the view stays filled to the last row.
        QCOMPARE(end.TopRow(), 13);
        QCOMPARE(InfoListState(catalog(5), 0, 3).TopRow(), 1);
        s.ClearSelection();
        QCOMPARE(s.Mark(5), QString());
        // In select mode there is no cursor entry.
        QCOMPARE(InfoListState(catalog(3), 1, 2).CursorEntry(), -1);
    }

    // ---- slideshow
    void pictureRect_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("rect");
        const QSize client(400, 300);
        Q_UNUSED(client);
        // Rule 0 keeps the size and centres: x = (400 − 100) / 2 = 150, y = (300 − 50) / 2 = 125.
        QTest::newRow("normal keeps size, centred") << 0 << QSize(100, 50) << QRect(150, 125, 100, 50);
        // A wider picture keeps its size under rule 1 and goes off the left edge: x = (400 − 800)
        // / 2 = −200.
        QTest::newRow("normal larger than the window") << 1 << QSize(800, 300) << QRect(-200, 0, 800, 300);
        QTest::newRow("shrink leaves a small one") << 2 << QSize(100, 50) << QRect(150, 125, 100, 50);
        // Rule 2 shrinks only pictures that do not fit, keeping the aspect: 800×200 scaled by
        // 400/800 gives 400×100 at y = 100.
        QTest::newRow("shrink a wide one") << 2 << QSize(800, 200) << QRect(0, 100, 400, 100);
        // Rule 3 also enlarges: 100×200 scaled by min(400/100, 300/200) = 1.5 gives 150×300 at x =
        // 125.
        QTest::newRow("fit enlarges a tall one") << 3 << QSize(100, 200) << QRect(125, 0, 150, 300);
    }
    void pictureRect()
    {
        QFETCH(int, rule);
        QFETCH(QSize, picture);
        QFETCH(QRect, rect);
        QCOMPARE(SlidePictureRect(rule, QSize(400, 300), picture), rect);
    }

    // SlideSelect 2 goes through every picture. The third constructor argument is the starting
    // position, and a FlameTime of 3 runs the clock at 3000 ms. A tick moves one step in the
    // current direction, and a tick with nothing further in that direction closes the show.
    void showSteps()
    {
        ManualClock clock;
        SlideOptions o;
        o.FlameChk3 = true;
        o.FlameTime = 3;
        o.SlideSelect = 2;
        SlideShow show(pictures({ false, false, false }), o, 2, {}, clock);
        QList<int> shown;
        int closed = 0;
        show.show = [&](int p) { shown << p; };
        show.close = [&] { ++closed; };
        show.Start();
        QCOMPARE(shown, (QList<int> { 2 }));
        QVERIFY(clock.active);
        QCOMPARE(clock.interval, 3000);
        show.TimerTick();
        QCOMPARE(show.Position(), 3);
        show.Forward(); // past the end: nothing more is shown
        QCOMPARE(show.Position(), 3);
        QCOMPARE(shown.size(), 2);
        show.TimerTick(); // the timer passing the end closes the show
        QCOMPARE(closed, 1);
        show.Back();
        show.Back();
        show.Back(); // never below 1
        QCOMPARE(show.Position(), 1);
        QCOMPARE(shown.last(), 1);
        show.TimerTick(); // going backwards at the first picture closes
        QCOMPARE(closed, 2);
    }

    // SlideSelect 0 shows only selected pictures, but the reported positions still count in the
    // full list. With none selected Start shows nothing; with 2 and 4 selected, Forward skips 3.
    void showSelectedOnly()
    {
        ManualClock clock;
        SlideOptions o;
        o.SlideSelect = 0;
        QList<int> shown;
        SlideShow none(pictures({ false, false }), o, 1, {}, clock);
        none.show = [&](int p) { shown << p; };
        none.Start();
        QVERIFY(shown.isEmpty());
        SlideShow some(pictures({ false, true, false, true }), o, 0, {}, clock);
        some.show = [&](int p) { shown << p; };
        some.Start();
        some.Forward();
        some.Back();
        QCOMPARE(shown, (QList<int> { 2, 4, 2 }));
    }

    void showKeys()
    {
        ManualClock clock;
        SlideOptions o;
        o.FlameChk1 = true;
        o.FlameChk3 = true;
        o.SlideSelect = 2;
        // PageUp from 2 reaches 5 and then 9, the first positions of pages of four, matching the
        // first value of the braced list.
        SlideShow show(pictures(QList<bool>(10, false)), o, 1, { 4, 1, 3 }, clock);
        QList<int> shown;
        int options = 0;
        show.show = [&](int p) { shown << p; };
        show.openOptions = [&] { ++options; };
        show.Start();
        show.Key(SlideKey::Space); // advances and pauses
        QCOMPARE(show.Position(), 2);
        QVERIFY(!clock.active);
        show.Key(SlideKey::Tab);
        show.Key(SlideKey::Right);
        show.Key(SlideKey::Tab);
        show.Key(SlideKey::Down);
        show.Key(SlideKey::Tab);
        show.Key(SlideKey::ShiftTab);
        // The key sequence leaves marks on positions 2 and 3 only.
        QCOMPARE(show.MarkedPositions(), (QList<int> { 2, 3 }));
        show.Key(SlideKey::PageUp);
        QCOMPARE(show.Position(), 5); // first of page 2
        show.Key(SlideKey::PageUp);
        QCOMPARE(show.Position(), 9);
        show.Key(SlideKey::PageUp); // no page after the last
        QCOMPARE(show.Position(), 9);
        show.Key(SlideKey::PageDown);
        QCOMPARE(show.Position(), 5);
        show.Key(SlideKey::Left);
        QCOMPARE(show.Position(), 4);
        show.Key(SlideKey::Control);
        QCOMPARE(options, 1);
        show.ClickOnPicture(SlideButton::Left); // the mouse does not advance unless asked
        QCOMPARE(show.Position(), 4);
        // Only the right button moves, one picture back.
        show.ClickOnPicture(SlideButton::Right);
        QCOMPARE(show.Position(), 3);
    }

    // Until WriteSlideArea stores a rect, SlideWindowArea gives nothing. The area rect is stored
    // and read back apart from the other options.
    void slideOptionsRoundTrip()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        SlideShowOptions o = ReadSlideOptions(app->ini);
        QCOMPARE(o.base.FlameSize, 1);
        QVERIFY(!SlideWindowArea(o));
        o.base.FlameSize = 3;
        o.ScreenWidth = 5800;
        o.base.FlameChk2 = true;
        QVERIFY(WriteSlideOptions(app->ini, o));
        QVERIFY(WriteSlideArea(app->ini, QRect(10, 20, 5800, 5200)));
        const SlideShowOptions back = ReadSlideOptions(app->ini);
        QCOMPARE(*SlideWindowArea(back), QRect(10, 20, 5800, 5200));
        QVERIFY(back.base.FlameChk2);
    }

    // ---- wallpaper
    void walPath_data()
    {
        // Only the file name is cut, at its first dot after a leading one, and ".WAL" is added. So
        // "x.tar.gz" loses both extensions, ".bg" stays whole, and a name with no dot just gets
        // the suffix.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("wal");
        QTest::newRow("plain") << "/a/b.jpg" << "/a/b.WAL";
        QTest::newRow("dot in a folder") << "/my.pics/x.jpg" << "/my.pics/x.WAL";
        QTest::newRow("two dots") << "/a/x.tar.gz" << "/a/x.WAL";
        QTest::newRow("no extension") << "/a.b/noext" << "/a.b/noext.WAL";
        QTest::newRow("hidden file") << "/a/.bg.png" << "/a/.bg.WAL";
    }
    void walPath()
    {
        QFETCH(QString, picture);
        QFETCH(QString, wal);
        QCOMPARE(WalPathOf(picture), wal);
    }

    void coverScreen()
    {
        // The picture is scaled to cover the screen, keeping its aspect: 400×600 takes
        // max(1024/400, 768/600) = 2.56 to give 1024×1536, and 2000×500 takes 1.536 to give
        // 3072×768.
        QCOMPARE(CoverScreenSize(QSize(640, 480), QSize(1024, 768)), QSize(1024, 768));
        QCOMPARE(CoverScreenSize(QSize(400, 600), QSize(1024, 768)), QSize(1024, 1536));
        QCOMPARE(CoverScreenSize(QSize(2000, 500), QSize(1024, 768)), QSize(3072, 768));
    }

    void desktopCommands_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("setCalls");
        const QString p = "/pics/a b.jpg";
        // A desktop name like "ubuntu:GNOME" picks the GNOME commands. GNOME and Cinnamon take a
        // file URI with the space percent-encoded, and GNOME sets both the light and the dark key.
        QTest::newRow("gnome") << "ubuntu:GNOME"
                               << QStringList { "gsettings set org.gnome.desktop.background picture-uri file:///pics/a%20b.jpg",
                                      "gsettings set org.gnome.desktop.background picture-uri-dark file:///pics/a%20b.jpg" };
        QTest::newRow("cinnamon") << "X-Cinnamon"
                                  << QStringList { "gsettings set org.cinnamon.desktop.background picture-uri file:///pics/a%20b.jpg" };
        QTest::newRow("mate") << "MATE" << QStringList { "gsettings set org.mate.background picture-filename " + p };
        // Xfce first lists its properties, then sets each listed last-image property. Two of the
        // three canned lines end in last-image, so two set calls follow.
        QTest::newRow("xfce") << "XFCE"
                              << QStringList { "xfconf-query -c xfce4-desktop -l",
                                     "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/last-image -s " + p,
                                     "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorHDMI/workspace0/last-image -s " + p };
        QTest::newRow("kde") << "KDE" << QStringList { "plasma-apply-wallpaperimage " + p };
        QTest::newRow("lxqt") << "LXQt" << QStringList { "pcmanfm-qt --set-wallpaper " + p };
        // An empty desktop name falls back to feh. The path goes as one argument; the space shows
        // only in the joined call text.
        QTest::newRow("anything else") << "" << QStringList { "feh --bg-fill " + p };
    }
    void desktopCommands()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, setCalls);
        RecordingRunner r;
        r.outputs["xfconf-query -c xfce4-desktop -l"]
            = "/backdrop/screen0/monitor0/workspace0/last-image\n/backdrop/screen0/monitor0/workspace0/image-style\n"
              "/backdrop/screen0/monitorHDMI/workspace0/last-image\n";
        auto d = MakeDesktopWallpaper(desktop, r, test::Home());
        QVERIFY(d->Set("/pics/a b.jpg"));
        QCOMPARE(r.calls, setCalls);
        // A failing exit code makes Set report failure.
        r.exitCode = -1;
        QVERIFY(!d->Set("/pics/x.jpg"));
    }

    void desktopReads()
    {
        RecordingRunner r;
        r.outputs["gsettings get org.gnome.desktop.background picture-uri"] = "'file:///usr/share/back%20grounds/it\\'s.jpg'\n";
        r.outputs["gsettings get org.mate.background picture-filename"] = "'/usr/share/m.png'\n";
        QCOMPARE(*MakeDesktopWallpaper("GNOME", r, test::Home())->Current(), QString("/usr/share/back grounds/it's.jpg"));
        QCOMPARE(*MakeDesktopWallpaper("MATE", r, test::Home())->Current(), QString("/usr/share/m.png"));
        // The fallback reads the quoted path from the feh script under the home folder.
        test::WriteFile(test::Home() + "/.fehbg", "#!/bin/sh\nfeh --no-fehbg --bg-fill '/home/u/x y.png' \n");
        QCOMPARE(*MakeDesktopWallpaper("", r, test::Home())->Current(), QString("/home/u/x y.png"));
        test::WriteFile(test::Home() + "/.config/pcmanfm-qt/lxqt/settings.conf", "[Desktop]\nWallpaper=/w/l.jpg\n");
        QCOMPARE(*MakeDesktopWallpaper("LXQt", r, test::Home())->Current(), QString("/w/l.jpg"));
        r.exitCode = 1;
        // A failing gsettings call gives no current wallpaper rather than an empty path.
        QVERIFY(!MakeDesktopWallpaper("GNOME", r, test::Home())->Current());
    }

    // A picture the desktop reads is set as it is: no copy, no question.
    void wallpaperDirect()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString pic = test::Home() + "/w/direct.bmp";
        QDir().mkpath(test::Home() + "/w");
        QVERIFY(QImage(20, 10, QImage::Format_RGB32).save(pic));
        FakeDesktop d;
        WallpaperSession s(*app, d, QSize(1024, 768));
        QCOMPARE(s.Opening(), QString("/old/wall.png"));
        // Spaces around the path are trimmed, and a BMP is set directly with no WAL copy made.
        QVERIFY(s.Update("  " + pic + " ", false));
        QCOMPARE(d.sets, QStringList { pic });
        QVERIFY(!QFileInfo::exists(WalPathOf(pic)));
        s.Cancel(pic);
        QCOMPARE(d.sets.last(), QString("/old/wall.png"));
        QVERIFY(!s.Changed());
        s.Cancel(pic); // nothing changed: nothing happens
        QCOMPARE(d.sets.size(), 2);
        // The empty script proves that no dialog was shown.
        NUBO_VERIFY_SCRIPT(p);
    }

    // A picture the desktop cannot read gets a copy beside it; a second change asks before
    // overwriting; Cancel puts the opening wallpaper back and removes the copy it made.
    void wallpaperCopy()
    {
        const QString title = "壁紙変更 ";
        const QString convert = "壁紙用のﾌｧｲﾙﾌｫｰﾏｯﾄでないので、拡張子を\"WAL\"として作成します。\r\n画像が大きいと少し時間がかかります。";
        // The dot in the folder name checks that the WAL name is taken from the file name only.
        const QString dir = test::Home() + "/w.x";
        const QString pic = dir + "/shot.pcx";
        const QString wal = dir + "/shot.WAL";
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::green);
        QByteArray bytes;
        QCOMPARE(EncodePicture(img, fmt::kPcx, 24, 0, &bytes), 0);
        test::WriteFile(pic, bytes);
        ScriptedPrompter p;
        p.ExpectAsk(convert, Buttons::YesNo, Icon::Exclamation, title, Answer::Yes)
            .ExpectAsk(convert, Buttons::YesNo, Icon::Exclamation, title, Answer::Yes)
            .ExpectAsk("既にﾌｧｲﾙがあります。上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, title + wal, Answer::No)
            .ExpectAsk(convert, Buttons::YesNo, Icon::Exclamation, title, Answer::No)
            .ExpectMessage("現在、既に設定されています");
        auto app = makeApp(p);
        FakeDesktop d;
        WallpaperSession s(*app, d, QSize(128, 128));
        QVERIFY(s.Update(pic, true));
        QCOMPARE(d.sets, QStringList { wal });
        PictureInfo info;
        QCOMPARE(GetFileInfo(wal, &info), 0);
        QCOMPARE(info.format, fmt::kBmp);
        // The copy is a BMP sized to cover 128×128: 64×48 scaled by max(128/64, 128/48) ≈ 2.667
        // gives 170.67, rounded to 171 by 128.
        QCOMPARE(QSize(info.width, info.height), QSize(171, 128));
        // The second update asks to convert again, then asks to overwrite the WAL, whose path is
        // in the title. The answer No fails the update.
        QVERIFY(!s.Update(pic, false)); // overwrite refused
        QVERIFY(!s.Update(pic, false)); // conversion refused
        // The path of the opening wallpaper is refused with the scripted message and nothing is
        // set.
        QVERIFY(!s.Update("/old/wall.png", false));
        QCOMPARE(d.sets.size(), 1);
        QVERIFY(QFileInfo::exists(pic));
        s.Cancel(pic);
        QCOMPARE(d.sets.last(), QString("/old/wall.png"));
        // Cancel restores the opening wallpaper and deletes only the copy it made, keeping the
        // source.
        QVERIFY(!QFileInfo::exists(wal));
        QVERIFY(QFileInfo::exists(pic));
        NUBO_VERIFY_SCRIPT(p);
    }

    // A copy the user agreed to overwrite was not made by the dialog: Cancel leaves it.
    // A desktop that refuses: the message, and the fresh copy is gone again.
    void wallpaperUsersFileAndFailure()
    {
        const QString dir = test::Home() + "/w2";
        const QString pic = dir + "/a.pcx";
        const QString pic2 = dir + "/b.pcx";
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QCOMPARE(EncodePicture(img, fmt::kPcx, 24, 0, &bytes), 0);
        test::WriteFile(pic, bytes);
        test::WriteFile(pic2, bytes);
        // A WAL file made before the session, so updating a.pcx must ask to overwrite it.
        test::WriteFile(dir + "/a.WAL", "user's own");
        const QString convert = "壁紙用のﾌｧｲﾙﾌｫｰﾏｯﾄでないので、拡張子を\"WAL\"として作成します。\r\n画像が大きいと少し時間がかかります。";
        ScriptedPrompter p;
        p.ExpectAsk(convert, Buttons::YesNo, Icon::Exclamation, "壁紙変更 ", Answer::Yes)
            .ExpectAsk("既にﾌｧｲﾙがあります。上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation,
                "壁紙変更 " + dir + "/a.WAL", Answer::Yes)
            .ExpectAsk(convert, Buttons::YesNo, Icon::Exclamation, "壁紙変更 ", Answer::Yes)
            .ExpectAsk("壁紙の変更ができません", Buttons::Ok, Icon::Exclamation, "Error", Answer::Ok)
            .ExpectAsk(convert, Buttons::YesNo, Icon::Exclamation, "壁紙変更 ", Answer::Yes)
            .ExpectAsk("壁紙の変更ができません", Buttons::Ok, Icon::Exclamation, "Error", Answer::Ok);
        auto app = makeApp(p);
        FakeDesktop d;
        WallpaperSession s(*app, d, QSize(100, 100));
        QVERIFY(s.Update(pic, false));
        s.Cancel(pic);
        QVERIFY(QFileInfo::exists(dir + "/a.WAL"));
        d.refuse = true;
        // A refused Set shows the error and removes the copy just made.
        QVERIFY(!s.Update(pic2, false));
        QVERIFY(!QFileInfo::exists(dir + "/b.WAL"));
        d.refuse = false;
        test::WriteFile(dir + "/broken.pcx", "not a picture at all");
        QVERIFY(!s.Update(dir + "/broken.pcx", false)); // a picture that cannot be read: said so
        QVERIFY(!QFileInfo::exists(dir + "/broken.WAL"));
        // Every failed update left the restored opening wallpaper in place.
        QCOMPARE(d.current, std::optional<QString>("/old/wall.png"));
        NUBO_VERIFY_SCRIPT(p);
    }

    // ---- catalog options
    void optionDefaultsMatchLoader()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Each of the 17 fields, in both the loaded settings and a fresh read, must equal its key
        // default.
        const SelectOptions table = ReadSelectOptions(app->ini);
        for (const SelectOptionField& k : SelectOptionFields()) {
            QCOMPARE(OptionValue(app->settings.select, k), int(k.key->def));
            QCOMPARE(OptionValue(table, k), int(k.key->def));
        }
        QCOMPARE(SelectOptionFields().size(), 17);
    }

    void optionsWrite()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->settings.select.FDelete = true;
        app->settings.select.ErrMsg = false;
        app->imaging.NoticeSwitches = { false, false };
        SelectOptions edited = app->settings.select;
        QVERIFY(ApplyCatalogOptions(*app, edited)); // OK without changes
        QStringList keys;
        for (const SelectOptionField& k : SelectOptionFields()) {
            QVERIFY2(app->ini.Has(*k.key), k.key->key);
            // A fallback of −5 tells a missing key apart from any stored value.
            QCOMPARE(int(app->ini.ReadIniInt("SelectOption", k.key->Key(), -5)), OptionValue(edited, k));
        }
        QCOMPARE(ReadSelectOptions(app->ini).FDelete, true);
        // Applying unchanged options leaves the selection untouched.
        QVERIFY(!app->browser.list.SelectionChanged);
        edited.ErrMsg = true;
        edited.LHADisp = true;
        edited.SaveStamp = true;
        QVERIFY(ApplyCatalogOptions(*app, edited));
        // After ErrMsg and LHADisp are turned on, both notice switches read true, and the changed
        // archive setting marks the selection changed.
        QCOMPARE(app->imaging.NoticeSwitches, (std::array<bool, 2> { true, true }));
        QVERIFY(app->browser.list.SelectionChanged);
        QVERIFY(app->browser.catalog.SavedSaveStamp);
        app->browser.list.SelectionChanged = false;
        QVERIFY(ApplyCatalogOptions(*app, edited)); // the same archive setting marks nothing
        QVERIFY(!app->browser.list.SelectionChanged);
    }

    void numberBoxes()
    {
        QCOMPARE(StampFactorFromText("3"), std::optional<int>(3));
        QCOMPARE(StampFactorFromText("30"), std::optional<int>(30));
        QCOMPARE(StampFactorFromText("300"), std::nullopt);
        QCOMPARE(StampFactorFromText("1"), std::nullopt);
        // Stamp factors are rounded, so 2.6 becomes 3, and 1 and 300 are rejected.
        QCOMPARE(StampFactorFromText("2.6"), std::optional<int>(3));
        QCOMPARE(StampFactorFromText("abc"), std::nullopt);
        QCOMPARE(PageTimerFromText("abc"), 0);
        QCOMPARE(PageTimerFromText(" 5 "), 5);
        // Page timers are truncated instead, so 2.5 becomes 2. Text that is not a number, or a
        // negative value, gives 0, and large values stop at 32767.
        QCOMPARE(PageTimerFromText("2.5"), 2);
        QCOMPARE(PageTimerFromText("99999"), 32767);
        QCOMPARE(PageTimerFromText("-4"), 0);
    }

    void clearCache_data()
    {
        QTest::addColumn<int>("sizeAnswer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cleared");
        // Cancelling the size question clears nothing. No with mode 0 clears every cached file,
        // and mode 1 with nothing selected clears nothing.
        QTest::newRow("cancelled") << int(Answer::Cancel) << 0 << false;
        QTest::newRow("all files") << int(Answer::No) << 0 << true;
        QTest::newRow("selected, none selected") << int(Answer::No) << 1 << false;
    }
    void clearCache()
    {
        QFETCH(int, sizeAnswer);
        QFETCH(int, mode);
        QFETCH(bool, cleared);
        ScriptedPrompter p;
        p.ExpectAsk("クリアする前に、現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？\r\n大きさによっては少々時間がかかります。",
            Buttons::YesNoCancel, Icon::Exclamation, "", Answer(sizeAnswer));
        auto app = makeApp(p);
        const QString cached = test::WriteFile(app->settings.env.CacheDir + "/pics/a.jpg", "x");
        (void)ClearCacheCommand(*app, mode, {});
        QCOMPARE(!QFileInfo::exists(cached), cleared);
        // The cache folder itself survives clearing.
        QVERIFY(QFileInfo(app->settings.env.CacheDir).isDir());
        NUBO_VERIFY_SCRIPT(p);
    }

    void clearCacheRefusesHome()
    {
        ScriptedPrompter p;
        p.ExpectAsk("クリアする前に、現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？\r\n大きさによっては少々時間がかかります。",
            Buttons::YesNoCancel, Icon::Exclamation, "", Answer::No);
        auto app = makeApp(p);
        const QString mine = test::WriteFile(test::Home() + "/keep.txt", "x");
        // Pointing the cache at the home folder must make clearing refuse and leave other files
        // there.
        app->settings.env.CacheDir = test::Home();
        QVERIFY(!ClearCacheCommand(*app, 0, {}));
        QVERIFY(QFileInfo::exists(mine));
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN(TestCatalogTools)
#include "tst_catalogtools.moc"
