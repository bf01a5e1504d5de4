#include "browser/filelistmodel.h"
#include "browser/mainlist.h"
#include "testsupport.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

using namespace nubo;

// The one owner of the main list: every way of selecting lands in the one selection model, the
// entries and the count, whoever looks.
class TestMainList : public QObject {
    Q_OBJECT
    QString dir;

    // What each party sees as selected: the selection model (both views), the entries (the
    // engines and the catalog) and the count (the status bar).
    static QStringList seenBySelection(const MainList& l)
    {
        QStringList out;
        for (const QModelIndex& i : l.Selection()->selectedRows())
            out << l.State().EntryOfRow(i.row())->name;
        out.sort();
        return out;
    }
    static QStringList seenByEntries(const MainList& l)
    {
        QStringList out;
        for (const FileListEntry& e : l.State().FileList)
            if (e.selected != 0)
                out << e.name;
        out.sort();
        return out;
    }
    static void verifySame(const MainList& l, const QStringList& expected)
    {
        QCOMPARE(seenBySelection(l), expected);
        QCOMPARE(seenByEntries(l), expected);
        QCOMPARE(l.SelectedCount(), expected.size());
        QCOMPARE(l.SelectedRows().size(), expected.size());
    }
    void listed(MainList& l)
    {
        l.ListFolder(dir, true, 80, false, nullptr);
        QCOMPARE(l.RowCount(), 4); // a.bmp b.jpg c.txt d.bmp
    }
    // A click of a view: the view selects through the shared model with its row behaviour.
    static void viewClick(MainList& l, int row, QItemSelectionModel::SelectionFlags how)
    {
        l.Selection()->setCurrentIndex(l.Model()->index(row, 0), how | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    void init()
    {
        dir = test::Home() + "/pics";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        test::WriteFile(dir + "/a.bmp", QByteArray(30, 'a'));
        test::WriteFile(dir + "/b.jpg", QByteArray(10, 'b'));
        test::WriteFile(dir + "/c.txt", QByteArray(40, 'c'));
        test::WriteFile(dir + "/d.bmp", QByteArray(20, 'd'));
    }

    void viewsAndOwnerAgree_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("list view") << 0;
        QTest::newRow("detail view") << 1;
    }
    void viewsAndOwnerAgree()
    {
        QFETCH(int, view);
        MainList l;
        l.SetView(view);
        listed(l);
        QSignalSpy changed(&l, &MainList::SelectionChanged);
        viewClick(l, 1, QItemSelectionModel::Select);
        viewClick(l, 3, QItemSelectionModel::Select);
        verifySame(l, { "b.jpg", "d.bmp" });
        QCOMPARE(changed.size(), 2);
        QVERIFY(l.State().SelectionChanged);
        // Clicking a selected row again releases it (the views' multi-selection).
        viewClick(l, 1, QItemSelectionModel::Toggle);
        verifySame(l, { "d.bmp" });
        // Switching views keeps the one selection.
        l.SetView(1 - view);
        verifySame(l, { "d.bmp" });
        QCOMPARE(l.Model()->index(3, 0).data(FileListModel::RowTextRole).toString().contains('\t'), view == 0);
    }

    void keysToggleTheCurrentRow()
    {
        MainList l;
        listed(l);
        // Shift+arrow toggles the row the caret leaves and moves on without selecting.
        viewClick(l, 0, QItemSelectionModel::Select);
        l.Selection()->select(l.Selection()->currentIndex(), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        l.Selection()->setCurrentIndex(l.Model()->index(1, 0), QItemSelectionModel::NoUpdate);
        verifySame(l, {});
        l.Selection()->select(l.Selection()->currentIndex(), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        verifySame(l, { "b.jpg" });
    }

    void selectAllNoneAndWhere()
    {
        MainList l;
        listed(l);
        QSignalSpy changed(&l, &MainList::SelectionChanged);
        l.SelectAll();
        verifySame(l, { "a.bmp", "b.jpg", "c.txt", "d.bmp" });
        l.ReleaseAll();
        verifySame(l, {});
        QCOMPARE(changed.size(), 2);
        l.ReleaseAll(); // nothing to release: no announcement
        QCOMPARE(changed.size(), 2);
        QCOMPARE(l.SelectWhere([](const FileListEntry& e) { return e.name.endsWith(".bmp"); }), 2);
        verifySame(l, { "a.bmp", "d.bmp" });
        QCOMPARE(changed.size(), 3);
    }

    void byRowAndByEntry()
    {
        MainList l;
        listed(l);
        l.SelectRows({ 0, 2, 9, -1 }, true); // rows outside the list are ignored
        verifySame(l, { "a.bmp", "c.txt" });
        l.SelectRow(2, false);
        verifySame(l, { "a.bmp" });
        // The catalog mirrors its choice by entry, whatever row the entry has now.
        l.Sort(3, 1); // by size: b d a c
        QCOMPARE(l.State().EntryOfRow(0)->name, QString("b.jpg"));
        const int d = l.State().RowOrder[1];
        l.SelectEntry(d, true);
        verifySame(l, { "a.bmp", "d.bmp" });
        QVERIFY(l.IsRowSelected(1) && l.IsRowSelected(2) && !l.IsRowSelected(0));
        QCOMPARE(l.RowOfEntry(d), 1);
        QCOMPARE(l.RowOfEntry(99), -1);
    }

    void sortKeepsTheSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("name descending") << 1 << 2 << QStringList { "d.bmp", "c.txt", "b.jpg", "a.bmp" };
        QTest::newRow("size ascending") << 3 << 1 << QStringList { "b.jpg", "d.bmp", "a.bmp", "c.txt" };
    }
    void sortKeepsTheSelection()
    {
        QFETCH(int, key);
        QFETCH(int, order);
        QFETCH(QStringList, rows);
        MainList l;
        listed(l);
        viewClick(l, 1, QItemSelectionModel::Select); // b.jpg
        viewClick(l, 2, QItemSelectionModel::Select); // c.txt
        l.Sort(key, order);
        QStringList shown;
        for (int r = 0; r < l.RowCount(); ++r)
            shown << l.State().EntryOfRow(r)->name;
        QCOMPARE(shown, rows);
        verifySame(l, { "b.jpg", "c.txt" });
        for (int r = 0; r < l.RowCount(); ++r)
            QCOMPARE(l.Selection()->isRowSelected(r, {}), l.State().EntryOfRow(r)->name < "d" && l.State().EntryOfRow(r)->name > "b");
    }

    void fileCommandListsAgain()
    {
        // After a file command the folder is listed again: nothing selected anywhere, announced.
        MainList l;
        listed(l);
        l.SelectAll();
        QVERIFY(QFile::remove(dir + "/b.jpg"));
        QSignalSpy listedSpy(&l, &MainList::FolderListed);
        l.ListFolder(dir, false, 80, false, nullptr);
        QCOMPARE(listedSpy.size(), 1);
        QCOMPARE(l.RowCount(), 3);
        verifySame(l, {});
        viewClick(l, 2, QItemSelectionModel::Select);
        verifySame(l, { "d.bmp" });
        l.Clear();
        QCOMPARE(l.RowCount(), 0);
        verifySame(l, {});
    }
};

NUBO_TEST_MAIN(TestMainList)
#include "tst_mainlist.moc"
