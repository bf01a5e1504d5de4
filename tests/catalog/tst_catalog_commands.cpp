/*
 * Runs the catalog's file commands against real files under the test home: four pictures a to d in
 * pics, whose contents are their own names so read() shows where each one landed, plus a cache
 * file for a.jpg. Each case builds an AppContext around a ScriptedPrompter holding the exact
 * questions expected, fills a CatalogListState with fill(), wraps it in a CatalogModel and records
 * the summary confirmations through accept(). XDG_DATA_HOME points below home, so trashed pictures
 * appear in home/xdg/Trash/files, and init() rebuilds every folder before each case.
 */
#include "fileops/safecopy.h"
#include "core/liststate.h"
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/startup.h"
#include "fileops/thumbnails.h"
#include "testsupport.h"

#include <QFileInfo>

#include <cerrno>

using namespace nubo;

namespace {
// Returns an empty string when the file cannot be opened, so a missing file never matches a
// picture's name.
QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// The catalog's delete, copy and move commands and the renames made in place.
class TestCatalogCommands : public QObject {
    Q_OBJECT
    QString home, dir, dest;

    // The cache root must be marked before any command runs, or the test stops; CopyDir set to
    // dest makes dest the target of copy and move.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        app->settings.env.CacheDir = home + "/cache";
        // As start-up leaves it: a cache folder nubo made and marked.
        QDir().mkpath(home + "/cache");
        if (!MarkCacheRoot(home + "/cache"))
            qFatal("cannot mark the cache folder");
        app->settings.env.CopyDir = dest;
        return app;
    }
    // Pictures a b c d (.jpg) in the catalog, the given ones selected.
    void fill(CatalogListState& cat, const QList<int>& selected)
    {
        // Every entry is chosen (-1), the listed ones are selected (-1), display order follows the
        // list and EntryCount is 4.
        cat.CatalogList.clear();
        for (const char* n : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }) {
            CatalogEntry e;
            e.name = n;
            e.chosen = -1;
            cat.CatalogList << e;
        }
        for (int i : selected)
            cat.CatalogList[i].selected = -1;
        cat.DisplayOrder = { 0, 1, 2, 3 };
        cat.EntryCount = 4;
    }
    // The confirmation callback appends each summary it is shown to seen and answers ok; passing
    // ok false declines the command.
    ConfirmFn accept(QList<CatalogConfirm>* seen, bool ok = true)
    {
        return [seen, ok](const CatalogConfirm& c) {
            seen->append(c);
            return ok;
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        // Set once before any AppContext exists, so every trash operation in this class lands
        // under home/xdg.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }
    void init()
    {
        dir = home + "/pics";
        dest = home + "/dest";
        QDir(dir).removeRecursively();
        QDir(dest).removeRecursively();
        QDir(home + "/xdg").removeRecursively();
        QDir().mkpath(dest);
        for (const char* n : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
            test::WriteFile(dir + "/" + n, n);
        // The cache path repeats the picture's absolute folder below the cache root.
        test::WriteFile(home + "/cache" + dir + "/a.jpg", "thumb");
    }

    void deleteQuestions_data()
    {
        QTest::addColumn<QList<int>>("answers"); // per question: 6 Yes, 7 No, 2 Cancel
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes, then yes to all") << QList<int> { 6, 6 } << QStringList { "d.jpg" };
        // Traced: a Yes, then No to the all-question; b No; c Yes, then No again, so a and c go.
        QTest::newRow("yes, no to all, then each") << QList<int> { 6, 7, 7, 6, 7 } << QStringList { "b.jpg", "d.jpg" };
        // a Yes, No to all, b Yes, then Cancel on the all-question after it: b stays, so a file
        // leaves only once that question is answered.
        QTest::newRow("cancel stops before the file") << QList<int> { 6, 7, 6, 2 } << QStringList { "b.jpg", "c.jpg", "d.jpg" };
        // a No brings no all-question; b Yes, then Yes to all removes b and c without asking about
        // c.
        QTest::newRow("no to the first") << QList<int> { 7, 6, 6 } << QStringList { "a.jpg", "d.jpg" };
    }
    void deleteQuestions()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, left);
        ScriptedPrompter p;
        // The questions alternate: "<name>を削除…" then, after a Yes, "全て削除…".
        const QStringList names { "a.jpg", "b.jpg", "c.jpg" };
        int n = 0;
        bool askAll = false;
        // Builds the expected questions from the answers: a Yes to a file is followed by the
        // all-question, and Yes to all ends the questions because the remaining files go without
        // asking.
        for (int a : answers) {
            if (askAll) {
                p.ExpectAsk("全て削除してもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer(a));
                askAll = false;
                if (a == 6)
                    break;
            } else {
                p.ExpectAsk(names[n++] + "を削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(),
                    Answer(a));
                askAll = a == 6;
            }
        }
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 0, 1, 2 });
        CatalogModel s(cat);
        QList<CatalogConfirm> seen;
        const bool changed = CatalogDeleteCommand(*app, s, dir, accept(&seen), {});
        NUBO_VERIFY_SCRIPT(p);
        // One summary confirmation comes before any per-file question, naming the three selected
        // pictures.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].caption, QString("削除の確認"));
        QCOMPARE(seen[0].line1, QString("3個の画像ﾌｧｲﾙを削除します。"));
        QCOMPARE(QDir(dir).entryList(QDir::Files), left);
        // changed is true exactly when at least one picture left the folder.
        QCOMPARE(changed, left.size() < 4);
        // Deleted pictures are in the trash and their cache files are gone.
        if (!left.contains("a.jpg")) {
            QCOMPARE(read(home + "/xdg/Trash/files/a.jpg"), QString("a.jpg"));
            QVERIFY(!QFileInfo::exists(home + "/cache" + dir + "/a.jpg"));
        }
    }

    // No trash to be had: the catalog asks, as the main window does, before deleting for good.
    void deleteAsksWhenTrashFails_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("kept") << int(Answer::No);
        QTest::newRow("deleted for good") << int(Answer::Yes);
    }
    void deleteAsksWhenTrashFails()
    {
        QFETCH(int, answer);
        // A plain file where the trash folder would be makes the move to the trash fail.
        test::WriteFile(home + "/xdg/Trash", "not a folder: no trash can be made");
        ScriptedPrompter p;
        p.ExpectAsk("b.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::Yes)
            .ExpectAsk("b.jpgはごみ箱に移せません。\r\nごみ箱に移せないものは完全に削除します。よろしいですか？",
                Buttons::YesNo, Icon::Exclamation, QString(), Answer(answer));
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 1 });
        CatalogModel s(cat);
        QList<CatalogConfirm> seen;
        const bool changed = CatalogDeleteCommand(*app, s, dir, accept(&seen), {});
        NUBO_VERIFY_SCRIPT(p);
        // Only a Yes to the second question deletes b.jpg for good and counts as a change.
        QCOMPARE(changed, answer == int(Answer::Yes));
        QCOMPARE(QFileInfo::exists(dir + "/b.jpg"), answer != int(Answer::Yes));
        // Removes the file that blocked the trash.
        QFile::remove(home + "/xdg/Trash");
    }

    void cancelledDeleteKeepsMarks()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 1 });
        CatalogModel s(cat);
        QList<CatalogConfirm> seen;
        // No question is scripted and the summary is declined, so the command returns false and
        // nothing is deleted.
        QVERIFY(!CatalogDeleteCommand(*app, s, dir, accept(&seen, false), {}));
        // The selected entry carries the delete mark the command set before asking, and declining
        // leaves it there.
        QCOMPARE(cat.CatalogList[1].mark2, 1);
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 4);
    }

    void copyOverwriteQuestions_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("replaced");
        QTest::newRow("yes to all") << QList<int> { 6, 6 } << QStringList { "a.jpg", "b.jpg" };
        // a No; b Yes, then No to all: only b is replaced.
        QTest::newRow("no to the first") << QList<int> { 7, 6, 7 } << QStringList { "b.jpg" };
        // Cancel on the all-question after a's Yes stops the copy before a, so nothing is replaced
        // and c.jpg is never copied.
        QTest::newRow("cancel") << QList<int> { 6, 2 } << QStringList {};
    }
    void copyOverwriteQuestions()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, replaced);
        // a.jpg and b.jpg already exist in dest with the text old; c.jpg has no clash and is
        // copied without a question.
        test::WriteFile(dest + "/a.jpg", "old");
        test::WriteFile(dest + "/b.jpg", "old");
        ScriptedPrompter p;
        const QStringList names { "a.jpg", "b.jpg" };
        int n = 0;
        bool askAll = false;
        for (int a : answers) {
            if (askAll) {
                p.ExpectAsk("全て上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer(a));
                askAll = false;
                // Both Yes and Cancel on the all-question end the questions; only No goes on to
                // the next file.
                if (a != 7)
                    break;
            } else {
                p.ExpectAsk(names[n++] + "を上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(),
                    Answer(a));
                askAll = a == 6;
            }
        }
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 0, 1, 2 });
        CatalogModel s(cat);
        // fill() only marks entries; the model's selected count is set directly.
        s.CatalogSelectedCount = 3;
        QList<CatalogConfirm> seen;
        CatalogCopyCommand(*app, s, dir, accept(&seen), {}, FileWriter::System());
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(seen[0].line1, QString("3個の画像ﾌｧｲﾙを複写します。"));
        QCOMPARE(seen[0].line2, QString("複写先ﾃﾞｨﾚｸﾄﾘ："));
        for (const QString& name : names)
            QCOMPARE(read(dest + "/" + name), replaced.contains(name) ? name : QString("old"));
        const bool cancelled = answers.last() == 2;
        // c.jpg arrives unless the run was cancelled.
        QCOMPARE(QFileInfo::exists(dest + "/c.jpg"), !cancelled);
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 4); // a copy leaves the pictures
    }

    // A picture whose copy did not reach the destination is never deleted; the error is told.
    void moveKeepsWhatDidNotArrive()
    {
        QDir().mkpath(dest + "/a.jpg"); // a folder where the picture should go
        ScriptedPrompter p;
        // One error message, with the detail text given, is the only question asked.
        p.ExpectAsk(ErrorDescription(ErrPathFileAccess) + ".\r\n\r\n", Buttons::Ok, Icon::None, "imgCopyErr err=75",
            Answer::Ok);
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 0, 1 });
        CatalogModel s(cat);
        s.CatalogSelectedCount = 2;
        QList<CatalogConfirm> seen;
        // The failed copy ends the move: it returns false, no picture leaves pics, and b.jpg is
        // not copied either.
        QVERIFY(!CatalogMoveCommand(*app, s, dir, accept(&seen), {}, FileWriter::System()));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(seen[0].line1, QString("2個の画像ﾌｧｲﾙを移動します。画像一覧画面は閉じられます。"));
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 4);
        QVERIFY(!QFileInfo::exists(dest + "/b.jpg"));
        // Without the obstacle both arrive and leave the folder.
        QDir(dest + "/a.jpg").removeRecursively();
        // The same model and confirmation list are reused; a's cache file goes with its picture.
        QVERIFY(CatalogMoveCommand(*app, s, dir, accept(&seen), {}, FileWriter::System()));
        QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList { "c.jpg", "d.jpg" }));
        QCOMPARE(read(dest + "/a.jpg"), QString("a.jpg"));
        QVERIFY(!QFileInfo::exists(home + "/cache" + dir + "/a.jpg"));
    }

    // Marks alone decide what the combined command touches.
    void allProcActsOnMarksOnly()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        CatalogListState cat;
        fill(cat, { 3 }); // selected earlier, no mark
        cat.CatalogList[0].mark2 = 1; // delete
        cat.CatalogList[1].mark1 = 1; // copy
        cat.CatalogList[2].mark1 = cat.CatalogList[2].mark2 = 1; // move
        CatalogModel s(cat);
        QList<CatalogConfirm> seen;
        // Nothing is scripted: the combined command asks only through the summary, which counts
        // each kind of mark.
        QVERIFY(CatalogAllProcCommand(*app, s, dir, accept(&seen), {}, FileWriter::System()));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(seen[0].line1, QString("画像ﾌｧｲﾙを削除(1)･複写(1)･移動(1)します。\r\n画像一覧画面は閉じられます。"));
        // a went to the trash, b was copied and stays, c was moved; d, selected but unmarked, is
        // untouched.
        QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList { "b.jpg", "d.jpg" }));
        QCOMPARE(QDir(dest).entryList(QDir::Files), (QStringList { "b.jpg", "c.jpg" }));
        QCOMPARE(read(home + "/xdg/Trash/files/a.jpg"), QString("a.jpg"));
    }

    void pendingRenames()
    {
        CatalogListState cat;
        fill(cat, {});
        // formerName holds the name on disk and name the wanted one; ApplyPendingRenames returns
        // one failure per rename it could not make.
        cat.CatalogList[0].formerName = "a.jpg";
        cat.CatalogList[0].name = "z.jpg"; // free: renamed
        cat.CatalogList[1].formerName = "b.jpg";
        cat.CatalogList[1].name = "c.jpg"; // taken: never replaced
        cat.CatalogList[3].formerName = "d.jpg";
        cat.CatalogList[3].name = "d.jpg"; // back to its name: nothing to do
        const QList<RenameFailure> f = ApplyPendingRenames(cat, dir);
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].from, QString("b.jpg"));
        // b.jpg keeps its name because c.jpg exists, and c.jpg keeps its own content.
        QCOMPARE(f[0].error, int(ErrFileExists));
        QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList { "b.jpg", "c.jpg", "d.jpg", "z.jpg" }));
        QCOMPARE(read(dir + "/c.jpg"), QString("c.jpg"));
    }

    void sortDisplayOrder_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("shown");
        // Traced with entry 2 left out: name descending z, m, b gives 0, 3, 1; size ascending 5,
        // 20, 300 gives 3, 0, 1; date descending gives 1, 3, 0.
        QTest::newRow("entry order") << 0 << 1 << QList<int> { 0, 1, 3 };
        QTest::newRow("name descending") << 1 << 2 << QList<int> { 0, 3, 1 };
        QTest::newRow("size") << 3 << 1 << QList<int> { 3, 0, 1 };
        QTest::newRow("date descending") << 4 << 2 << QList<int> { 1, 3, 0 };
    }
    void sortDisplayOrder()
    {
        QFETCH(int, key);
        QFETCH(int, order);
        QFETCH(QList<int>, shown);
        CatalogListState cat;
        const QStringList names { "z.jpg", "b.png", "x.jpg", "m.bmp" };
        const QList<qint64> sizes { 20, 300, 1, 5 };
        const QStringList dates { "2020/01/01 10:00", "2024/01/01 10:00", "2019/01/01 10:00", "2022/05/01 10:00" };
        for (int i = 0; i < 4; ++i) {
            CatalogEntry e;
            e.name = names[i];
            e.size = sizes[i];
            e.dateText = dates[i];
            e.chosen = i == 2 ? 0 : -1; // not chosen: never shown
            cat.CatalogList << e;
        }
        SelListSort(cat, key, order);
        QCOMPARE(cat.DisplayOrder, shown);
        // EntryCount counts only the chosen entries that reached DisplayOrder.
        QCOMPARE(cat.EntryCount, 3);
    }
};

NUBO_TEST_MAIN(TestCatalogCommands)
#include "tst_catalog_commands.moc"
