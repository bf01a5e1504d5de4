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
};

NUBO_TEST_MAIN(TestCheckingFill)
#include "tst_checkingfill.moc"
