#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "catalog/checkingfill.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QImage>
#include <QSignalSpy>

using namespace nubo;

// The catalog's page fill while the main list is still being examined.
class TestCheckingFill : public QObject {
    Q_OBJECT
    QString dir;

    // Rows in name order: a.jpg b.txt c.jpg d.jpg e.txt f.jpg g.jpg (five pictures).
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p, const QList<int>& selectedRows = {})
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        app->settings.select.NOCHKView = true;
        FileListState& list = app->browser.list;
        BuildFileListEntries(list, app->browser.mask, dir, false, 80, false, nullptr);
        list.CurrentFolder = list.ListFolder;
        for (int r : selectedRows)
            list.EntryOfRow(r)->selected = -1;
        list.SelectedCount = int(selectedRows.size());
        ResetCatalogChecking(list, app->browser.catalog);
        return app;
    }
    static std::unique_ptr<CheckingFill> filler(AppContext& app)
    {
        auto f = std::make_unique<CheckingFill>(app);
        f->State().selectionOnly = !app.browser.list.CatalogAllFiles;
        return f;
    }
    struct Run {
        QStringList names; // in the order the cells were handed over
        QList<int> cells;
        bool finished = false;
        bool exhausted = false;
    };
    // Fills one page and waits for the end.
    Run fill(AppContext& app, CheckingFill& f, int page, int cells)
    {
        Run run;
        auto c1 = connect(&f, &CheckingFill::CellFound, this, [&](int cell, int entry) {
            run.cells << cell;
            run.names << app.browser.catalog.CatalogList[entry].name;
        });
        QSignalSpy done(&f, &CheckingFill::Finished);
        f.Start(page, cells, cells);
        if (done.isEmpty())
            done.wait(5000);
        disconnect(c1);
        run.finished = done.size() == 1;
        run.exhausted = run.finished && done.first().first().toBool();
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        dir = test::Home() + "/pics";
        QDir().mkpath(dir);
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::green);
        for (const char* n : { "a.jpg", "c.jpg", "d.jpg", "f.jpg", "g.jpg" })
            QVERIFY(img.save(dir + "/" + n, "JPEG"));
        test::WriteFile(dir + "/b.txt", "text");
        test::WriteFile(dir + "/e.txt", "text");
    }

    // Each page examines only the rows it needs, from where the last one stopped; a page shown
    // again comes from the display order without examining anything.
    void pagesExamineOnlyWhatTheyShow()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const CatalogListState& cat = app->browser.catalog;
        auto fp = filler(*app);
        CheckingFill& f = *fp;
        const CatalogChecking& state = f.State();
        struct Step {
            int page;
            QStringList names;
            int nextRow;
            bool exhausted;
        };
        const QList<Step> steps {
            { 1, { "a.jpg", "c.jpg" }, 3, false },
            { 2, { "d.jpg", "f.jpg" }, 6, false },
            { 3, { "g.jpg" }, 7, true },
            { 1, { "a.jpg", "c.jpg" }, 7, true },
            { 4, {}, 7, true },
        };
        for (const Step& s : steps) {
            const Run run = fill(*app, f, s.page, 2);
            QVERIFY2(run.finished, qPrintable(QString("page %1").arg(s.page)));
            QCOMPARE(run.names, s.names);
            QCOMPARE(run.cells.size(), s.names.size());
            for (int i = 0; i < run.cells.size(); ++i)
                QCOMPARE(run.cells[i], i + 1);
            QCOMPARE(state.NextListRow, s.nextRow);
            QCOMPARE(run.exhausted, s.exhausted);
            QCOMPARE(state.ListExhausted, s.exhausted);
        }
        QCOMPARE(cat.EntryCount, 5);
        QCOMPARE(cat.CatalogList[2].listRow, 3); // d.jpg
        QCOMPARE(cat.CatalogList[2].chosen, -1);
        QCOMPARE(app->browser.list.EntryOfRow(3)->catalogPosition, 3);
    }

    // Working on the main list's selection, only its chosen rows are examined.
    void selectionOnly()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, { 2, 4, 6 }); // c.jpg, e.txt, g.jpg
        auto fp = filler(*app);
        CheckingFill& f = *fp;
        const Run run = fill(*app, f, 1, 4);
        QCOMPARE(run.names, (QStringList { "c.jpg", "g.jpg" }));
        QVERIFY(run.exhausted);
        QVERIFY(!app->browser.list.CatalogAllFiles);
    }

    // A stopped fill hands over nothing more and does not finish; the next fill of the page goes
    // on from the rows examined. A list rebuilt meanwhile is not examined further.
    void cancelAndFrozenList()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        CatalogListState& cat = app->browser.catalog;
        auto fp = filler(*app);
        CheckingFill& f = *fp;
        const CatalogChecking& state = f.State();
        f.sliceMs = 0; // events between every two rows
        QStringList handed;
        bool stopAtFirst = true;
        QSignalSpy done(&f, &CheckingFill::Finished);
        connect(&f, &CheckingFill::CellFound, this, [&](int, int entry) {
            handed << cat.CatalogList[entry].name;
            if (stopAtFirst)
                f.Cancel();
        });
        f.Start(1, 4, 4);
        QTRY_COMPARE(handed.size(), 1);
        QTest::qWait(50);
        QCOMPARE(handed, QStringList { "a.jpg" });
        QVERIFY(done.isEmpty());
        QVERIFY(!f.Running());
        QCOMPARE(state.NextListRow, 1);
        QVERIFY(!state.ListExhausted);

        // The main list listed again under the catalog: only what was found is shown.
        app->browser.list.CatalogPagesFrozen = true;
        handed.clear();
        stopAtFirst = false;
        f.Start(1, 4, 4);
        QVERIFY(done.wait(5000));
        QCOMPARE(handed, QStringList { "a.jpg" });
        QVERIFY(done.first().first().toBool());
        QCOMPARE(state.NextListRow, 1);
        QVERIFY(!f.RowsLeft());
        app->browser.list.CatalogPagesFrozen = false;
        QVERIFY(f.RowsLeft());
        app->browser.list.ListFolder = dir + "/other/";
        QVERIFY(!f.RowsLeft());
    }

    // ---- the rows a hand-over left, examined on worker threads ----------------------------

    // The first picture handed over, the rest left for the examination.
    std::unique_ptr<AppContext> handedOver(ScriptedPrompter& p, const QList<int>& selectedRows = {})
    {
        auto app = makeApp(p, selectedRows);
        app->settings.select.NOCHKView = false;
        app->ops.CancelMark = false;
        app->browser.list.CatalogAllFiles = false; // as a listing leaves it: the catalog is built anew
        [&] { QVERIFY(!PrepareCatalog(*app, nullptr, HandOver::FirstPicture).cancelled); }();
        return app;
    }
    static QStringList shown(const AppContext& app)
    {
        QStringList out;
        for (int i : app.browser.catalog.DisplayOrder)
            out << app.browser.catalog.CatalogList[i].name;
        return out;
    }

    // A page started before the rows are examined waits for its positions and gets them in
    // list order; the list ends as the whole hand-over would have made it.
    void examinationFillsTheWaitingPage_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("every row") << QList<int> {} << QStringList { "a.jpg", "c.jpg", "d.jpg", "f.jpg", "g.jpg" };
        QTest::newRow("chosen rows") << QList<int> { 1, 3, 4, 6 } << QStringList { "d.jpg", "g.jpg" };
    }
    void examinationFillsTheWaitingPage()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, pictures);
        ScriptedPrompter p;
        auto app = handedOver(p, rows);
        QCOMPARE(app->browser.catalog.EntryCount, 1);
        CheckingFill f(*app);
        QSignalSpy examined(&f, &CheckingFill::Examined);
        f.StartExamining();
        QVERIFY(f.Examining());
        // More cells than pictures: the page can only end with the examination.
        const Run run = fill(*app, f, 1, 8);
        QVERIFY(run.finished);
        QVERIFY(run.exhausted);
        QCOMPARE(run.names, pictures);
        QCOMPARE(run.cells, (QList<int> { 1, 2, 3, 4, 5 }).mid(0, pictures.size()));
        QTRY_COMPARE(examined.size(), 1);
        QVERIFY(!f.Examining());
        QVERIFY(!f.RowsLeft());
        QCOMPARE(shown(*app), pictures);
        QCOMPARE(app->browser.catalog.EntryCount, pictures.size());
        QCOMPARE(app->browser.list.PictureCount, pictures.size());
        for (const CatalogEntry& e : app->browser.catalog.CatalogList) {
            QCOMPARE(app->browser.list.EntryOfRow(e.listRow)->name, e.name);
            QCOMPARE(e.chosen, -1);
            QVERIFY(e.size > 0);
        }
        QVERIFY(RowsLeftToExamine(app->browser.list).isEmpty());
        NUBO_VERIFY_SCRIPT(p);
    }

    // A command waits for the rest of the list; a stopped examination, or one whose main list
    // was listed again, appends nothing more.
    void finishStopAndListedAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("examinedSignals");
        QTest::newRow("finished") << "finish" << QStringList { "a.jpg", "c.jpg", "d.jpg", "f.jpg", "g.jpg" } << 1;
        QTest::newRow("stopped") << "stop" << QStringList { "a.jpg" } << 0;
        QTest::newRow("listed again") << "relisted" << QStringList { "a.jpg" } << 1;
    }
    void finishStopAndListedAgain()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, pictures);
        QFETCH(int, examinedSignals);
        ScriptedPrompter p;
        auto app = handedOver(p);
        int examined = 0;
        {
            CheckingFill f(*app);
            connect(&f, &CheckingFill::Examined, this, [&] { ++examined; });
            f.StartExamining();
            if (how == "stop")
                f.StopExamining();
            if (how == "relisted")
                app->browser.list.ListFolder = dir + "/other/";
            f.FinishExamining(); // returns at once when there is nothing to wait for
            QVERIFY(!f.Examining());
            QCOMPARE(shown(*app), pictures);
        } // the workers are done once the filler is gone
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown(*app), pictures);
        QCOMPARE(examined, examinedSignals);
    }
};

NUBO_TEST_MAIN(TestCheckingFill)
#include "tst_checkingfill.moc"
