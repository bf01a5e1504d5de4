#include "browser/catalogbuild.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QImage>

using namespace nubo;

// The hand-over of the main list to the catalog.
class TestCatalogBuild : public QObject {
    Q_OBJECT
    QString dir;

    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        return app;
    }
    // Three pictures and a text file, listed in name order: a.bmp b.jpg c.txt d.bmp
    void list(AppContext& app)
    {
        BuildFileListEntries(app.browser.list, app.browser.mask, dir, false, 80, false, nullptr);
        QCOMPARE(app.browser.list.RowCount(), 4);
    }
    void select(AppContext& app, const QList<int>& rows)
    {
        FileListState& l = app.browser.list;
        for (FileListEntry& e : l.FileList)
            e.selected = 0;
        for (int r : rows)
            l.EntryOfRow(r)->selected = -1;
        l.SelectedCount = int(rows.size());
    }
    QStringList shownNames(const AppContext& app)
    {
        QStringList out;
        for (int i : app.browser.catalog.DisplayOrder)
            out << app.browser.catalog.CatalogList[i].name;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        dir = test::Home() + "/pics";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(dir + "/a.bmp"));
        QVERIFY(img.save(dir + "/b.jpg"));
        QVERIFY(img.scaled(8, 6).save(dir + "/d.bmp"));
        test::WriteFile(dir + "/c.txt", "text");
    }

    void chosenRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none chosen") << QList<int> {} << true << QStringList { "a.bmp", "b.jpg", "d.bmp" };
        QTest::newRow("some chosen") << QList<int> { 1, 2 } << false << QStringList { "b.jpg" };
        QTest::newRow("all chosen") << QList<int> { 0, 1, 2, 3 } << true << QStringList { "a.bmp", "b.jpg", "d.bmp" };
    }
    void chosenRows()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, allFiles);
        QFETCH(QStringList, shown);
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, rows);
        const PrepareResult r = PrepareCatalog(*app, nullptr);
        QVERIFY(!r.cancelled);
        QCOMPARE(app->browser.list.CatalogAllFiles, allFiles);
        QCOMPARE(shownNames(*app), shown);
        QCOMPARE(app->browser.catalog.EntryCount, shown.size());
        QCOMPARE(r.panel4, QString("4(%1)").arg(app->browser.catalog.CatalogList.size()));
        const CatalogEntry& b = app->browser.catalog.CatalogList[allFiles ? 1 : 0];
        QCOMPARE(b.name, QString("b.jpg"));
        QCOMPARE(b.width, 40);
        QCOMPARE(b.height, 30);
        QCOMPARE(b.formatCode, 10);
        QCOMPARE(b.listRow, 1);
        QCOMPARE(b.extension, QString("jpg"));
        QVERIFY(!b.dateText.isEmpty());
        QCOMPARE(b.chosen, -1);
        NUBO_VERIFY_SCRIPT(p);
    }

    void noPictureCancels()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, { 2 }); // the text file alone
        const PrepareResult r = PrepareCatalog(*app, nullptr);
        QVERIFY(r.cancelled);
        QVERIFY(app->ops.CancelMark);
        QCOMPARE(app->browser.catalog.EntryCount, 0);
    }

    void refreshFollowsSelection()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, {});
        PrepareCatalog(*app, nullptr);
        QVERIFY(app->browser.list.CatalogAllFiles);
        // The user chooses d.bmp, then sorts the list the other way round: positions still match.
        select(*app, { 3 });
        SortMainList(app->browser.list, 1, 2);
        PrepareCatalog(*app, nullptr);
        QCOMPARE(shownNames(*app), QStringList { "d.bmp" });
        QCOMPARE(app->browser.catalog.CatalogList.size(), 3); // refreshed, not rebuilt
        select(*app, {});
        UpdateCatalogChoice(app->browser.list, app->browser.catalog);
        QCOMPARE(app->browser.catalog.EntryCount, 3);
    }

    void reducedJpegQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("built");
        QTest::addColumn<bool>("saveStampAfter");
        QTest::newRow("yes") << int(Answer::Yes) << true << false;
        QTest::newRow("no") << int(Answer::No) << true << true;
        QTest::newRow("cancel") << int(Answer::Cancel) << false << true;
    }
    void reducedJpegQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, built);
        QFETCH(bool, saveStampAfter);
        ScriptedPrompter p;
        p.ExpectAsk("JPEGの縮小を保持するにチェックがあります。\r\nチェックがあると表示速度が遅くなります。\r\nチェック"
                    "を無視しますか？",
            Buttons::YesNoCancel, Icon::Exclamation, "", Answer(answer));
        auto app = makeApp(p);
        app->settings.select.SaveStamp = true;
        list(*app);
        const PrepareResult r = PrepareCatalog(*app, nullptr);
        QVERIFY(!r.cancelled);
        QCOMPARE(app->browser.catalog.CatalogList.size(), built ? 3 : 0);
        QCOMPARE(r.panel4.isEmpty(), !built);
        QCOMPARE(app->settings.select.SaveStamp, saveStampAfter);
        QCOMPARE(app->browser.catalog.SaveStampKept, built);
        NUBO_VERIFY_SCRIPT(p);
    }

    void vanishedFileReported()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        FileListState& l = app->browser.list;
        int count = 0;
        QFile::remove(dir + "/a.bmp");
        QCOMPARE(ImageStoreProc(app->browser.catalog, l, 0, l.RowOrder[0], count), 53);
        QCOMPARE(count, 1);
        QCOMPARE(l.FileList[l.RowOrder[0]].catalogPosition, 1);
    }
};

NUBO_TEST_MAIN(TestCatalogBuild)
#include "tst_catalogbuild.moc"
