/*
 * Tests condition selection: the sentence ConditionText builds for a set of Conditions, the
 * MatchesValues test on width, height and bit depth, and the runs over the catalog and over a list
 * of paths. Each run test makes a fresh AppContext around a ScriptedPrompter and fills the catalog
 * and main list with the four pictures init writes. It then calls Step until it returns false and
 * checks the selection flags, the counts and what the Page host recorded. Stops are tested by
 * setting ops.StopRequested during a run, with the Yes or No answer scripted.
 */
#include "core/liststate.h"
#include "catalog/condition.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QImage>

using namespace nubo;

namespace {
// Ticks only the size test; the match data fix the codes as 0 greater (strict), 1 less, 2 equal, 3
// not equal, with sizeCombine 0 for and and 1 for or. Numbers are stored as text, the way an edit
// box holds them.
Conditions sized(int w, int wc, int h, int hc, bool widthOn = true, bool heightOn = true, int comb = 0)
{
    Conditions c;
    c.size = true;
    c.widthOn = widthOn;
    c.heightOn = heightOn;
    c.widthText = QString::number(w);
    c.heightText = QString::number(h);
    c.widthCompare = wc;
    c.heightCompare = hc;
    c.sizeCombine = comb;
    return c;
}

// A catalog page of cells over entries, recording what the run did to it.
struct Page : ConditionCatalogHost {
    // A cell number outside the list gives -1 through QList::value, so no entry is shown there.
    QList<int> cells; // cell k (1 based) shows entry cells[k-1]
    // Returned by DisplayHoldsAll; when false, the tests expect only cells whose entries are
    // selected to be examined.
    bool all = true;
    int selectedCount = 0;
    // Each PaintCell call in order, as (cell, selected), so a test can check which cell was
    // repainted and how.
    QList<QPair<int, bool>> painted;
    int FilledCells() const override { return int(cells.size()); }
    int CellEntry(int cell) const override { return cells.value(cell - 1, -1); }
    bool DisplayHoldsAll() const override { return all; }
    // Net change: a selection adds one and a release takes one away, so a run that only releases
    // leaves this below zero.
    void EntrySelectionChanged(int, bool selected) override { selectedCount += selected ? 1 : -1; }
    void PaintCell(int cell, bool selected) override { painted.append({ cell, selected }); }
};
} // namespace

// Condition selection: the sentence, the tests and the runs over the catalog and the main list.
class TestCondition : public QObject {
    Q_OBJECT
    QString dir;

    // Settings are loaded before the app is returned; the prompter passed in holds the scripted
    // answers for any question the run asks.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        return app;
    }
    void savePicture(const QString& name, int w, int h, QImage::Format f)
    {
        QImage img(w, h, f);
        // An indexed image needs its 256-entry grey table before fill(3) can set every pixel to
        // index 3; saved as BMP, this gives the 8-bit files the catalog test reads back.
        if (f == QImage::Format_Indexed8) {
            img.setColorCount(256);
            for (int i = 0; i < 256; ++i)
                img.setColor(i, qRgb(i, i, i));
            img.fill(3);
        } else {
            img.fill(Qt::blue);
        }
        QVERIFY(img.save(dir + "/" + name));
    }
    // Entries a.bmp 100x50 8 bit, b.bmp 40x80 24 bit, c.bmp 200x200 24 bit, d.bmp 10x10 8 bit,
    // shown in list order; each has its own main-list row.
    void fill(AppContext& app)
    {
        // CurrentFolder and ListFolder both point at the picture folder, ListFolder with a
        // trailing slash.
        FileListState& list = app.browser.list;
        list.CurrentFolder = dir;
        list.ListFolder = dir + "/";
        CatalogListState& cat = app.browser.catalog;
        const QStringList names = { "a.bmp", "b.bmp", "c.bmp", "d.bmp" };
        for (int i = 0; i < names.size(); ++i) {
            FileListEntry f;
            f.number = i + 1;
            f.name = names[i];
            list.FileList.append(f);
            list.RowOrder.append(i);
            CatalogEntry e;
            e.name = names[i];
            // listRow ties catalog entry i to main-list row i, so a catalog selection can be
            // mirrored into FileList and SelectedCount.
            e.listRow = i;
            cat.CatalogList.append(e);
            cat.DisplayOrder.append(i);
        }
        // EntryCount has to agree with the four entries appended above.
        cat.EntryCount = int(names.size());
    }

private Q_SLOTS:
    void init()
    {
        dir = test::Home() + "/pics";
        // The folder is rebuilt before every test, so deleted or changed files do not carry over;
        // notes.txt is the file that is not a picture, which the main-list run must skip.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        savePicture("a.bmp", 100, 50, QImage::Format_Indexed8);
        savePicture("b.bmp", 40, 80, QImage::Format_RGB888);
        savePicture("c.bmp", 200, 200, QImage::Format_RGB888);
        savePicture("d.bmp", 10, 10, QImage::Format_Indexed8);
        test::WriteFile(dir + "/notes.txt", "not a picture");
    }

    void sentence_data()
    {
        QTest::addColumn<Conditions>("c");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // With nothing ticked, the sentence cannot be confirmed, and ConditionsSet must also
        // report false.
        QTest::newRow("nothing ticked") << Conditions() << 40 << 0 << "条件が設定されていません" << false;
        QTest::newRow("width and height")
            << sized(640, 0, 480, 0) << 40 << 0
            << "全ﾌｧｲﾙから\r\n横ｻｲｽﾞ:640ﾋﾟｸｾﾙより大きい かつ\r\n縦ｻｲｽﾞ:480ﾋﾟｸｾﾙより大きい 画像を選択します" << true;
        // Code 41 with range 1 changes both the opening phrase and the closing verb compared with
        // code 40 and range 0. The equal wording here lacks the particle that the both-equal row
        // below has.
        QTest::newRow("width only, equal, no ni")
            << sized(640, 2, 0, 0, true, false) << 41 << 1 << "表示画面から\r\n横ｻｲｽﾞ:640ﾋﾟｸｾﾙ等しい  画像を非選択にします"
            << true;
        QTest::newRow("both equal, with ni")
            << sized(64, 2, 48, 3, true, true, 1) << 40 << 0
            << "全ﾌｧｲﾙから\r\n横ｻｲｽﾞ:64ﾋﾟｸｾﾙに等しい または\r\n縦ｻｲｽﾞ:48ﾋﾟｸｾﾙ等しくない 画像を選択します" << true;
        QTest::newRow("height only") << sized(0, 0, 30, 1, false, true) << 40 << 0
                                     << "全ﾌｧｲﾙから\r\n縦ｻｲｽﾞ:30ﾋﾟｸｾﾙより小さい 画像を選択します" << true;
        Conditions depth;
        depth.depth = true;
        depth.depthIndex = 4;
        QTest::newRow("depth only") << depth << 40 << 0 << "全ﾌｧｲﾙから\r\n色の階層:24ﾋﾞｯﾄ 画像を選択します" << true;
        Conditions both = sized(640, 0, 480, 1);
        both.depth = true;
        both.depthIndex = 0;
        both.depthCombine = 1;
        QTest::newRow("size and depth, or")
            << both << 40 << 0
            << "全ﾌｧｲﾙから\r\n(横ｻｲｽﾞ:640ﾋﾟｸｾﾙより大きい かつ\r\n縦ｻｲｽﾞ:480ﾋﾟｸｾﾙより小さい) または\r\n色の階層:１ﾋﾞｯﾄ 画像を選択します"
            << true;
        // The width box is cleared, so it counts as 0. Depth is ticked with the default
        // depthIndex, which the expected text shows as 8 bits.
        Conditions widthDepth = sized(0, 2, 0, 0, true, false);
        widthDepth.widthText.clear();
        widthDepth.depth = true;
        QTest::newRow("empty box is 0, width with depth")
            << widthDepth << 40 << 0 << "全ﾌｧｲﾙから\r\n横ｻｲｽﾞ:0ﾋﾟｸｾﾙに等しい かつ\r\n色の階層:８ﾋﾞｯﾄ 画像を選択します" << true;
    }
    void sentence()
    {
        QFETCH(Conditions, c);
        QFETCH(int, code);
        QFETCH(int, range);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const ConditionSentence s = ConditionText(c, code, range);
        QCOMPARE(s.text, text);
        QCOMPARE(s.confirmable, ok);
        // ConditionsSet must agree with the sentence's confirmable flag in every row.
        QCOMPARE(ConditionsSet(c), ok);
    }

    void matches_data()
    {
        QTest::addColumn<Conditions>("c");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("match");
        QTest::newRow("nothing ticked never matches") << Conditions() << 10 << 10 << 8 << false;
        // Width 100 against "greater than 100" fails, because equality does not count.
        QTest::newRow("greater is strict") << sized(100, 0, 0, 0, true, false) << 100 << 1 << 8 << false;
        QTest::newRow("less") << sized(100, 1, 0, 0, true, false) << 99 << 1 << 8 << true;
        QTest::newRow("equal") << sized(100, 2, 0, 0, true, false) << 100 << 1 << 8 << true;
        QTest::newRow("not equal") << sized(100, 3, 0, 0, true, false) << 100 << 1 << 8 << false;
        // Width 20 passes >10 but height 5 fails >10, so and rejects; the same values with or
        // accept.
        QTest::newRow("and needs both") << sized(10, 0, 10, 0) << 20 << 5 << 8 << false;
        QTest::newRow("or needs one") << sized(10, 0, 10, 0, true, true, 1) << 20 << 5 << 8 << true;
        QTest::newRow("height alone") << sized(10, 0, 10, 0, false, true) << 5 << 20 << 8 << true;
        Conditions d;
        d.depth = true;
        d.depthIndex = 5;
        // depthIndex 5 matches only 32 bits: 32 matches and 24 does not.
        QTest::newRow("32 bits") << d << 1 << 1 << 32 << true;
        QTest::newRow("not 24") << d << 1 << 1 << 24 << false;
        Conditions sd = sized(10, 0, 0, 0, true, false);
        sd.depth = true;
        QTest::newRow("size and depth: and") << sd << 20 << 1 << 24 << false;
        sd.depthCombine = 1;
        QTest::newRow("size and depth: or") << sd << 20 << 1 << 24 << true;
    }
    void matches()
    {
        QFETCH(Conditions, c);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, bits);
        QFETCH(bool, match);
        QCOMPARE(MatchesValues(c, w, h, bits), match);
    }

    // Width above 50 over the whole list: a, c match; a was already selected.
    void catalogRunSelects()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        fill(*app);
        CatalogListState& cat = app->browser.catalog;
        // Entry a starts selected in both the catalog and the main list, with SelectedCount 1, so
        // the run must count it as matched without selecting it again.
        cat.CatalogList[0].selected = -1;
        app->browser.list.FileList[0].selected = -1;
        app->browser.list.SelectedCount = 1;
        Page page;
        page.cells = { 2, 3 }; // c and d are on the page
        // Range 0 with select true runs over the whole list (Total 4). Width above 50 matches a
        // (100) and c (200); only c changes, so selectedCount and SelectedCount each rise by one.
        // Of the page cells {2, 3}, c sits in cell 1 and is the only cell painted.
        CatalogConditionRun run(*app, cat, page, sized(50, 0, 0, 0, true, false), 0, true);
        QCOMPARE(run.Total(), 4);
        while (run.Step()) { }
        QVERIFY(run.Finished());
        QCOMPARE(run.Matched(), 2);
        QCOMPARE(page.selectedCount, 1); // the already selected one is counted as matched only
        QCOMPARE(cat.CatalogList[2].selected, -1);
        QCOMPARE(cat.CatalogList[1].selected, 0);
        QCOMPARE(app->browser.list.FileList[2].selected, -1);
        QCOMPARE(app->browser.list.SelectedCount, 2);
        QCOMPARE(page.painted, (QList<QPair<int, bool>> { { 1, true } })); // c sits in cell 1
        // The run stores each file's width and bits in its entry as it reads them.
        QCOMPARE(cat.CatalogList[0].width, 100);
        QCOMPARE(cat.CatalogList[0].bits, 8);
        QCOMPARE(cat.CatalogList[2].bits, 24);
        NUBO_VERIFY_SCRIPT(p);
    }

    // Releasing on the page leaves the other pages' entries; a partial display examines only selected cells.
    void pageRunReleases()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        fill(*app);
        CatalogListState& cat = app->browser.catalog;
        for (CatalogEntry& e : cat.CatalogList)
            e.selected = -1;
        Page page;
        page.all = false; // every cell is selected, so every cell is examined
        page.cells = { 2, 3 };
        Conditions depth;
        depth.depth = true;
        depth.depthIndex = 2; // 8 bits: a and d; only d is on the page
        // Range 1 with select false releases on the page only, so Total is the two page cells. Of
        // those, only d (entry 3) has 8 bits and is released; c stays selected, and a is off the
        // page. That leaves {0, 1, 2} selected and selectedCount at -1.
        CatalogConditionRun run(*app, cat, page, depth, 1, false);
        QCOMPARE(run.Total(), 2);
        while (run.Step()) { }
        QList<int> selected;
        for (int i = 0; i < cat.CatalogList.size(); ++i)
            if (cat.CatalogList[i].selected)
                selected << i;
        QCOMPARE(selected, (QList<int> { 0, 1, 2 }));
        QCOMPARE(page.selectedCount, -1);
        NUBO_VERIFY_SCRIPT(p);
    }

    // Unselected cells of a partial display are not examined when selecting by page.
    void partialPageSkipsUnselected()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        fill(*app);
        Page page;
        page.all = false;
        // Cells show a and c, but only c is selected, so only c is examined. It matches width
        // above 1 and counts once, while a stays unselected even though it would match.
        page.cells = { 0, 2 };
        app->browser.catalog.CatalogList[2].selected = -1;
        CatalogConditionRun run(*app, app->browser.catalog, page, sized(1, 0, 0, 0, true, false), 1, true);
        while (run.Step()) { }
        QCOMPARE(run.Matched(), 1);
        QCOMPARE(app->browser.catalog.CatalogList[0].selected, 0);
    }

    // A file that cannot be read keeps its earlier facts and is tested with them.
    void unreadableKeepsFacts()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        fill(*app);
        CatalogEntry& gone = app->browser.catalog.CatalogList[1];
        // With b.bmp deleted, the stored 999x7 at 4 bits is what gets tested: only b is wider than
        // 500 (a 100, c 200, d 10), so Matched is 1 and the width stays 999.
        QVERIFY(QFile::remove(dir + "/b.bmp"));
        gone.width = 999;
        gone.height = 7;
        gone.bits = 4;
        Page page;
        CatalogConditionRun run(*app, app->browser.catalog, page, sized(500, 0, 0, 0, true, false), 0, true);
        while (run.Step()) { }
        QCOMPARE(run.Matched(), 1);
        QCOMPARE(gone.selected, -1);
        QCOMPARE(gone.width, 999);
    }

    // Esc during a run: the question with the processed count; No goes on with the next entry, Yes ends.
    void stopQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("done");
        QTest::newRow("no goes on") << int(Answer::No) << 4;
        QTest::newRow("yes ends") << int(Answer::Yes) << 2;
    }
    void stopQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, done);
        ScriptedPrompter p;
        // One Step runs before the stop is set, and the question reports 2 processed. With No, all
        // four entries are processed; with Yes, the run ends at 2. Every entry is wider than 1, so
        // Matched equals Done. The stop flag is cleared once the question is answered.
        p.ExpectAsk("条件選択を中止しますか？　処理済件数 2", Buttons::YesNo, Icon::Question, "", Answer(answer));
        auto app = makeApp(p);
        fill(*app);
        Page page;
        CatalogConditionRun run(*app, app->browser.catalog, page, sized(1, 0, 0, 0, true, false), 0, true);
        QVERIFY(run.Step());
        app->ops.StopRequested = true;
        while (run.Step()) { }
        QCOMPARE(run.Done(), done);
        QCOMPARE(run.Matched(), done);
        QVERIFY(!app->ops.StopRequested);
        NUBO_VERIFY_SCRIPT(p);
    }

    // The main window's run reads headers only, skips what is not a picture and only selects.
    void mainListRun()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QStringList paths = { dir + "/a.bmp", dir + "/notes.txt", dir + "/b.bmp", dir + "/c.bmp" };
        QList<int> rows;
        // The callback gets the index into paths. Index 1 (notes.txt) is skipped, and b (40 wide)
        // fails width above 50, leaving rows 0 and 3.
        ListConditionRun run(*app, paths, sized(50, 0, 0, 0, true, false), [&](int row) { rows << row; });
        while (run.Step()) { }
        QCOMPARE(rows, (QList<int> { 0, 3 }));
        QCOMPARE(run.Matched(), 2);
        NUBO_VERIFY_SCRIPT(p);
    }

    void mainListStopCountsRows()
    {
        ScriptedPrompter p;
        p.ExpectAsk("条件選択を中止しますか？　処理済件数 1", Buttons::YesNo, Icon::Question, "", Answer::Yes);
        auto app = makeApp(p);
        const QStringList paths = { dir + "/a.bmp", dir + "/b.bmp", dir + "/c.bmp" };
        QList<int> rows;
        ListConditionRun run(*app, paths, sized(1, 0, 0, 0, true, false), [&](int row) { rows << row; });
        // The stop is set before the first Step, yet the question reports 1 and row 0 is selected:
        // the first path is handled before the stop is checked, and Yes then ends the run.
        app->ops.StopRequested = true;
        while (run.Step()) { }
        QCOMPARE(rows, (QList<int> { 0 }));
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN(TestCondition)
#include "tst_condition.moc"
