// The catalog model in a sorted catalog: the display order is not the entry order, and every
// "current picture" (the information list's cursor, the slideshow's start and marks, the picture
// Enter opens) must be the entry the user pointed at, not the one at the same screen place.
#include "catalog/catalogmodel.h"
#include "catalog/imageinfo.h"
#include "catalog/slideshow.h"
#include "core/liststate.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace nubo;

class TestCatalogModel : public QObject {
    Q_OBJECT
    QString home;

    // Entries e0 ... e4 listed in that order, shown z-a: positions 1 ... 5 hold entries 4 ... 0.
    // The page has three cells: entries 4, 3 and 2.
    static CatalogListState sorted()
    {
        CatalogListState cat;
        for (int i = 0; i < 5; ++i) {
            CatalogEntry e;
            e.name = QString("e%1.jpg").arg(i);
            e.listRow = i;
            e.chosen = -1;
            cat.CatalogList << e;
            cat.DisplayOrder.prepend(i);
        }
        cat.EntryCount = 5;
        return cat;
    }
    // Page 1 of three cells (entries 4, 3, 2) or page 2 (entries 1, 0).
    static void fillPage(CatalogModel& m, int page = 1)
    {
        m.InitVariable();
        m.ClearCells(3);
        for (int cell = 1; cell <= 3 && m.EntryAt((page - 1) * 3 + cell) >= 0; ++cell)
            m.FillCell(cell, m.EntryAt((page - 1) * 3 + cell));
    }

private Q_SLOTS:
    void initTestCase() { home = test::Home(); }

    void translatesEntriesPositionsAndCells()
    {
        CatalogListState cat = sorted();
        CatalogModel m(cat);
        fillPage(m);
        QCOMPARE(m.EntryAt(1), 4);
        QCOMPARE(m.PositionOf(1), 4);
        QCOMPARE(m.CellOf(3), 2);
        QCOMPARE(m.CellOf(1), 0); // on a later page
        QCOMPARE(m.EntryAt(6), -1);
        // A click makes the entry under the cell current, and its cell is repainted.
        QSignalSpy cellsChanged(&m, &CatalogModel::CellsChanged);
        QVERIFY(m.ClickCell(2, true));
        QCOMPARE(m.CurrentEntry, 4); // entry 3, numbered from 1
        QCOMPARE(m.HighlightedEntry(), 3);
        QCOMPARE(m.CurrentFileName, QString("e3.jpg"));
        QVERIFY(cellsChanged.contains(QVariantList { 2, 2 }));
    }

    // The cursor goes to the current entry's row; the rows keep the display order.
    void infoListCursorOnCurrentEntry_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("row");
        QTest::newRow("first listed, last shown") << 0 << 5;
        QTest::newRow("second listed, fourth shown") << 1 << 4;
        QTest::newRow("last listed, first shown") << 4 << 1;
    }
    void infoListCursorOnCurrentEntry()
    {
        QFETCH(int, entry);
        QFETCH(int, row);
        CatalogListState cat = sorted();
        CatalogModel m(cat);
        m.SetCurrent(entry);
        InfoListState list(cat, 0, m.CurrentEntry);
        QCOMPARE(list.CursorRow(), row);
        QCOMPARE(list.Mark(row), QString(">"));
        QCOMPARE(list.CursorEntry(), entry);
        QCOMPARE(list.EntryOfRow(row), entry);
        QCOMPARE(list.Text(row, 2), QString("e%1.jpg").arg(entry));
    }

    // The show starts at the current picture, counted among the pictures it goes through.
    void slideStartsAtCurrentPicture_data()
    {
        QTest::addColumn<int>("kind"); // SlideSelect
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("start");
        QTest::newRow("every picture") << 2 << 1 << 0 << 4;
        QTest::newRow("every picture, the first shown") << 2 << 4 << 0 << 1;
        QTest::newRow("the page") << 1 << 3 << 0 << 2;
        QTest::newRow("the selected on the page") << 0 << 2 << 0 << 3;
        QTest::newRow("current not on the page") << 1 << 0 << 0 << 1;
        QTest::newRow("select mode starts at the first") << 2 << 1 << 1 << 1;
    }
    void slideStartsAtCurrentPicture()
    {
        QFETCH(int, kind);
        QFETCH(int, entry);
        QFETCH(int, mode);
        QFETCH(int, start);
        CatalogListState cat = sorted();
        CatalogModel m(cat);
        fillPage(m);
        m.EnterMode(mode);
        m.SetCurrent(entry);
        const SlideSource s = SlideSource::Of(m, home, { 3, 1, 2 });
        QCOMPARE(s.StartPosition(kind), start);
        if (mode == 0 && (kind == 2 || m.CellOf(entry) > 0)) // the picture the show opens with
            QCOMPARE(s.For(kind).at(start - 1).path, home + QString("/e%1.jpg").arg(entry));
    }

    // Marks made in the show select the entries shown when they were made; an entry that is not
    // on the page changes nothing.
    void slideMarksSelectTheirEntries_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("selected"); // entries selected afterwards
        QTest::addColumn<QList<int>>("rows"); // main-list rows that followed
        QTest::newRow("every picture") << 1 << 2 << QList<int> { 1, 4 } << QList<int> { 4 } << QList<int> { 4 };
        QTest::newRow("every picture, page 2") << 2 << 2 << QList<int> { 1, 4 } << QList<int> { 1 } << QList<int> { 1 };
        QTest::newRow("every picture, page 2, its last")
            << 2 << 2 << QList<int> { 5 } << QList<int> { 0 } << QList<int> { 0 };
        QTest::newRow("the page") << 1 << 1 << QList<int> { 2, 3 } << QList<int> { 2, 3 } << QList<int> { 3, 2 };
        QTest::newRow("page 2") << 2 << 1 << QList<int> { 2 } << QList<int> { 0 } << QList<int> { 0 };
    }
    void slideMarksSelectTheirEntries()
    {
        QFETCH(int, page);
        QFETCH(int, kind);
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, rows);
        CatalogListState cat = sorted();
        CatalogModel m(cat);
        QList<int> synced;
        m.mainListSync = [&](int row, bool on) {
            if (on)
                synced << row;
        };
        fillPage(m, page);
        const SlideSource s = SlideSource::Of(m, home, { 3, page, 2 });
        m.ApplySlideMarks(s.MarkedEntries(kind, positions));
        QList<int> now;
        for (int k = 0; k < cat.CatalogList.size(); ++k)
            if (cat.CatalogList[k].selected)
                now << k;
        QCOMPARE(now, selected);
        QCOMPARE(synced, rows);
        QCOMPARE(m.CatalogSelectedCount, selected.size());
        for (int k : selected)
            QCOMPARE(m.cells[m.CellOf(k) - 1].colours, cellcolour::kSelected);

        // In copy-delete-move mode the marks change nothing.
        CatalogListState cat2 = sorted();
        CatalogModel m2(cat2);
        fillPage(m2, page);
        m2.EnterCopyDeleteMoveMode();
        m2.ApplySlideMarks(SlideSource::Of(m2, home, { 3, page, 2 }).MarkedEntries(kind, positions));
        QCOMPARE(m2.CatalogSelectedCount, 0);
    }

    // Enter opens the highlighted picture: an archive member from a copy of its own, never a
    // file of the member's name beside the archive (which may not exist, or be another picture).
    void viewPathOfHighlightedMember()
    {
        const QString folder = home + "/pics", work = home + "/work";
        QDir().mkpath(folder);
        QDir().mkpath(work);
        CatalogListState cat = sorted();
        cat.CatalogList[3].archiveName = "a.lzh";
        test::WriteFile(folder + "/e3.jpg", "a plain file of the member's name");
        test::WriteFile(folder + "/e4.jpg", "plain");
        CatalogModel m(cat);
        fillPage(m);
        QStringList asked;
        int copies = 0;
        const CatalogModel::Extract extract = [&](const QString& archive, const QString& member, QString* out) {
            asked << archive + "|" + member;
            *out = work + QString("/copy%1").arg(++copies);
            test::WriteFile(*out, "member");
            return 0;
        };
        QVERIFY(m.ClickCell(2, true));
        QCOMPARE(m.HighlightedEntry(), 3);
        const QString first = m.ViewPath(m.HighlightedEntry(), folder, extract);
        QCOMPARE(first, work + "/copy1");
        QCOMPARE(asked, QStringList { folder + "/a.lzh|e3.jpg" });
        // The next view drops the copy made before.
        QCOMPARE(m.ViewPath(3, folder, extract), work + "/copy2");
        QVERIFY(!QFileInfo::exists(first));
        m.DropMemberCopy();
        QVERIFY(!QFileInfo::exists(work + "/copy2"));
        // A member that cannot be extracted, and a plain file gone, give nothing to open.
        QVERIFY(m.ViewPath(3, folder, [](const QString&, const QString&, QString*) { return 1; }).isEmpty());
        QCOMPARE(m.ViewPath(4, folder, extract), folder + "/e4.jpg");
        QVERIFY(m.ViewPath(2, folder, extract).isEmpty());
    }
};

NUBO_TEST_MAIN(TestCatalogModel)
#include "tst_catalogmodel.moc"
