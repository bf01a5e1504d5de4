/*
 * Exercises the file-operation layer's walking, matching, copying and deleting routines against
 * real folders under the test home. Each test builds a tree below w, wraps a ScriptedPrompter in
 * an AppContext through makeApp, runs one routine, and checks both the returned result and what is
 * left on disk. NUBO_VERIFY_SCRIPT confirms that the prompter was asked exactly its scripted
 * questions. init empties w and the XDG data folder before every test, and initTestCase points
 * XDG_DATA_HOME there once, so trashed trees land under the test home. Tests that need a small
 * tmpfs skip when mounting is not permitted.
 */
#include "core/appcontext.h"
#include "core/startup.h"
#include "fileops/folderwalker.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <sys/mount.h>

using namespace nubo;

namespace {
// An unreadable or absent file yields "<missing>" rather than an empty array, so a file that
// vanished can never pass a comparison against empty expected content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestFolderWalker : public QObject {
    Q_OBJECT
    QString home, w;

    // Each test gets a fresh context whose core state is rooted at the test home, with the given
    // prompter answering every question the routine asks.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        return std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        // Set once for the whole run, so the trash used by DeleteFolderTree resolves to
        // home/xdg/Trash, which deleteTreeAsksOnceAndTrashes reads back.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }
    void init()
    {
        w = home + "/w";
        // Both folders are cleared before every test, so files, links and trash left by one test
        // cannot satisfy another test's checks.
        QDir(w).removeRecursively();
        QDir(home + "/xdg").removeRecursively();
        QDir().mkpath(home + "/xdg");
    }

    void like_data()
    {
        // In these patterns * matches any run, including an empty one, ? matches exactly one
        // character, # matches one digit, [a-c] matches a list or range, and [!a-c] matches
        // anything outside it. Matching is case-sensitive.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("star") << "a.jpg"
                              << "*.jpg" << true;
        QTest::newRow("case") << "a.jpg"
                              << "*.JPG" << false;
        QTest::newRow("question") << "ab.gif"
                                  << "a?.gif" << true;
        QTest::newRow("question needs one") << "a.gif"
                                            << "a?.gif" << false;
        QTest::newRow("digit") << "p7.bmp"
                               << "p#.bmp" << true;
        QTest::newRow("digit not letter") << "px.bmp"
                                          << "p#.bmp" << false;
        QTest::newRow("list range") << "c1.png"
                                    << "[a-c]#.png" << true;
        QTest::newRow("list outside") << "d1.png"
                                      << "[a-c]#.png" << false;
        QTest::newRow("negated list") << "d1.png"
                                      << "[!a-c]#.png" << true;
        QTest::newRow("negated list in") << "b1.png"
                                         << "[!a-c]#.png" << false;
        QTest::newRow("star empty run") << "abc"
                                        << "abc*" << true;
        // An empty pattern matches no name, and a list without its closing bracket matches
        // nothing, not even the identical text.
        QTest::newRow("empty pattern") << "abc"
                                       << "" << false;
        QTest::newRow("unclosed list") << "[a"
                                       << "[a" << false;
        // The first star must give up its shortest run. After "a" it takes nothing, and "bcd"
        // fails against "bcb". It retries from the next "b", so it swallows "bc" and "bcd" then
        // lines up with the second "bcd". The last star takes nothing before ".jpg".
        QTest::newRow("star retries") << "abcbcd.jpg"
                                      << "a*bcd*.jpg" << true;
        QTest::newRow("star with list") << "x12y3.png"
                                        << "*[0-9]y#.png" << true;
        // Backtracking into every star would not finish on this one.
        QTest::newRow("many stars") << QString(200, QLatin1Char('a')) << "*a*a*a*a*a*a*a*a*a*a*a*b" << false;
    }
    // LikeMatch must return within the test's time limit on the 200-character many-stars row,
    // which only a matcher that does not retry every star at every position can do.
    void like()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(LikeMatch(name, pattern), match);
    }

    void wildcard()
    {
        // Unlike LikeMatch, WildcardMatch ignores case, and "*.*" accepts a name without any dot.
        QVERIFY(WildcardMatch("A.JPG", "*.jpg"));
        QVERIFY(WildcardMatch("README", "*.*"));
        QVERIFY(!WildcardMatch("a.gif", "*.jpg"));
        QVERIFY(WildcardMatch("firefox", "firefox"));
    }

    void dates()
    {
        // One month before 31 March 2023 has no 31 February, and the result rolls over to 3 March:
        // February 2023 has 28 days, so day 31 is 3 days past its end. In the leap year 2024 it
        // lands on 2 March.
        QCOMPARE(MonthsBefore(QDate(2023, 3, 31), 1), QDate(2023, 3, 3));
        QCOMPARE(MonthsBefore(QDate(2024, 3, 31), 1), QDate(2024, 3, 2));
        QCOMPARE(MonthsBefore(QDate(2024, 2, 10), 14), QDate(2022, 12, 10));
        // A two-digit year maps 99 to 1999 and 05 to 2005, while a four-digit year is taken as
        // written.
        QCOMPARE(ParseShortDate("99/12/31"), QDate(1999, 12, 31));
        QCOMPARE(ParseShortDate("05/01/02"), QDate(2005, 1, 2));
        QCOMPARE(ParseShortDate("2024/02/29"), QDate(2024, 2, 29));
        QVERIFY(!ParseShortDate("yesterday").isValid());
        const QDate today(2024, 5, 20);
        // With the last field "0", the range holds today alone: yesterday falls outside it.
        const DateRange days0 = DateRangeFor(2, { "", "", "", "0" }, today);
        QVERIFY(days0.Contains(today));
        QVERIFY(!days0.Contains(today.addDays(-1)));
        // The third field "2" gives a range starting two months back, from 20 May to 20 March.
        const DateRange months = DateRangeFor(1, { "", "", "2", "" }, today);
        QCOMPARE(months.from, QDate(2024, 3, 20));
        // A negative kind yields a range that contains not even today.
        const DateRange none = DateRangeFor(-1, {}, today);
        QVERIFY(!none.Contains(today));
    }

    void searchListsHeadingsOnlyForMatches()
    {
        // Only a and b/c hold .jpg files. b itself has only text files, and b/link leads outside w
        // to o.jpg.
        test::WriteFile(w + "/a/x.jpg", "x");
        test::WriteFile(w + "/a/y.txt", "y");
        test::WriteFile(w + "/b/z.txt", "z");
        test::WriteFile(w + "/b/c/Q.JPG", "q");
        QDir().mkpath(home + "/outside");
        test::WriteFile(home + "/outside/o.jpg", "o");
        QVERIFY(QFile::link(home + "/outside", w + "/b/link"));
        ScriptedPrompter p;
        auto app = makeApp(p);
        FolderWalker walker(*app);
        walker.SearchFiles({ w }, "*.jpg");
        // Each folder with a hit adds a heading ending in "---> " followed by its padded file
        // names. b gets no heading, and o.jpg is absent, so the walk does not follow the folder
        // link. Q.JPG is found despite its case.
        QCOMPARE(walker.results, QStringList({ w + "/a---> ", "x.jpg        ", w + "/b/c---> ", "Q.JPG        " }));
        QCOMPARE(walker.matchCount, 2);
    }

    void browserFoundOncePerTree()
    {
        // d1 holds prog twice, at bin and at bin/sub, and d2 once.
        test::WriteFile(w + "/d1/bin/prog", "p");
        test::WriteFile(w + "/d1/bin/sub/prog", "p");
        test::WriteFile(w + "/d2/prog", "p");
        ScriptedPrompter p;
        auto app = makeApp(p);
        FolderWalker walker(*app);
        walker.drives = { w + "/d1", w + "/d2" };
        walker.FindBrowser("prog");
        // Only the first prog in each drive's tree is reported, so d1/bin/sub/prog is left out.
        QCOMPARE(walker.results, QStringList({ w + "/d1/bin/prog", w + "/d2/prog" }));
        FolderWalker pictures(*app);
        pictures.drives = { w };
        test::WriteFile(w + "/d1/p.gif", "g");
        test::WriteFile(w + "/d1/q.gif", "g");
        test::WriteFile(w + "/d2/deep/r.gif", "g");
        // Each folder holding a matching picture is reported once, however many pictures it has:
        // d1 holds two and appears once, while d2, which holds none directly, is skipped in favour
        // of d2/deep.
        pictures.FindPictureFolders("*.gif");
        QCOMPARE(pictures.results, QStringList({ w + "/d1", w + "/d2/deep" }));
    }

    void stopEndsWalk()
    {
        test::WriteFile(w + "/a/x.jpg", "x");
        test::WriteFile(w + "/b/x.jpg", "x");
        ScriptedPrompter p;
        auto app = makeApp(p);
        FolderWalker walker(*app);
        // The pump hook runs during the walk and raises the shared stop flag at its first call,
        // before any file has been recorded.
        walker.pump = [&] { app->ops.WalkStopRequested = true; };
        walker.SearchFiles({ w }, "*.jpg");
        QVERIFY(walker.results.isEmpty());
    }

    // The work runs on a thread of its own while this thread's events keep coming: it waits for
    // an event only this thread's loop can deliver.
    void workRunsWhileEventsFlow()
    {
        QSemaphore delivered;
        // A zero-delay timer fires only when this thread's event loop runs, so the worker's
        // semaphore is released only if RunWhileResponsive keeps processing events while it waits.
        QTimer::singleShot(0, [&] { delivered.release(); });
        bool sawEvent = false;
        Qt::HANDLE worker = nullptr;
        RunWhileResponsive([&] {
            worker = QThread::currentThreadId();
            // If the work ran on this thread without the loop turning, the timer could not fire,
            // and this wait would time out after 60 seconds with sawEvent false.
            sawEvent = delivered.tryAcquire(1, 60000);
        });
        QVERIFY(sawEvent);
        QVERIFY(worker != QThread::currentThreadId());
    }

    void copyTreeKeepsLinksAsLinks()
    {
        // The tree mixes a hidden file, a nested file, an empty folder, and a link to a folder
        // outside the source.
        test::WriteFile(w + "/src/a.jpg", "a");
        test::WriteFile(w + "/src/.hidden", "h");
        test::WriteFile(w + "/src/sub/b.jpg", "b");
        QDir().mkpath(w + "/src/empty");
        test::WriteFile(home + "/outside/keep.jpg", "keep");
        QVERIFY(QFile::link(home + "/outside", w + "/src/sub/outlink"));
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The source folder is copied under the target by its own name, so src lands at
        // dst/new/src, and dst/new is created on the way.
        const TreeCopyResult r = CopyFolderTree(*app, w + "/src", w + "/dst/new");
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(r.complete);
        QCOMPARE(r.pairs, 3);
        QCOMPARE(readAll(w + "/dst/new/src/sub/b.jpg"), QByteArray("b"));
        QCOMPARE(readAll(w + "/dst/new/src/.hidden"), QByteArray("h"));
        QVERIFY(QFileInfo(w + "/dst/new/src/empty").isDir());
        // The link is recreated as a link instead of being replaced by a copy of the folder it
        // points to.
        QVERIFY(QFileInfo(w + "/dst/new/src/sub/outlink").isSymLink());

        // Moving: only what arrived goes, as a link the link, its target untouched.
        QVERIFY(RemoveCopiedSource(r));
        QVERIFY(!QFileInfo::exists(w + "/src"));
        QCOMPARE(readAll(home + "/outside/keep.jpg"), QByteArray("keep"));
    }

    // The target lies inside the source. The walk must copy what existed before it began without
    // descending into the copy it is creating.
    void copyTreeIntoItselfStops()
    {
        test::WriteFile(w + "/src/a.jpg", "a");
        ScriptedPrompter p;
        auto app = makeApp(p);
        const TreeCopyResult r = CopyFolderTree(*app, w + "/src", w + "/src/inner");
        QCOMPARE(readAll(w + "/src/inner/src/a.jpg"), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(w + "/src/inner/src/inner/src")); // the copy is not copied into itself
        QVERIFY(r.complete);
        // onto itself: nothing happens and nothing may be removed afterwards
        const TreeCopyResult same = CopyFolderTree(*app, w + "/src", w);
        QVERIFY(!same.complete);
        QVERIFY(!RemoveCopiedSource(same));
        QCOMPARE(readAll(w + "/src/a.jpg"), QByteArray("a"));
    }

    void moveTreeThroughLinkedTargetKeepsSource()
    {
        // The target already holds the source's subfolder as a link: every "copy" below it is
        // the source file itself, which therefore must stay.
        test::WriteFile(w + "/src/a.jpg", "a");
        test::WriteFile(w + "/src/sub/b.jpg", "b");
        QDir().mkpath(w + "/dst/src");
        QVERIFY(QFile::link(w + "/src/sub", w + "/dst/src/sub"));
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Copying src/sub/b.jpg through the link writes onto the source file itself. Removing the
        // source must therefore spare it while a.jpg, which arrived as a real copy, goes.
        const TreeCopyResult r = CopyFolderTree(*app, w + "/src", w + "/dst");
        RemoveCopiedSource(r);
        QCOMPARE(readAll(w + "/src/sub/b.jpg"), QByteArray("b"));
        QCOMPARE(readAll(w + "/dst/src/a.jpg"), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(w + "/src/a.jpg"));
    }

    void copyTreeStopKeepsCopied()
    {
        for (int i = 0; i < 4; ++i)
            test::WriteFile(w + QString("/src/f%1.jpg").arg(i), "x");
        ScriptedPrompter p;
        auto app = makeApp(p);
        int steps = 0;
        // The sixth argument is called once per step. On its second call it raises the stop flag,
        // so exactly two files are copied before the copy ends.
        const TreeCopyResult r = CopyFolderTree(*app, w + "/src", w + "/dst", "*.*", nullptr, [&] {
            if (++steps == 2)
                app->ops.WalkStopRequested = true;
        });
        QVERIFY(r.stopped);
        QVERIFY(!r.complete);
        QCOMPARE(r.copied, 2);
        // A stopped copy is incomplete, so nothing is removed, and all four source files remain.
        QVERIFY(!RemoveCopiedSource(r));
        QCOMPARE(QDir(w + "/src").entryList(QDir::Files).size(), 4);
    }

    void copyTreeFullDisk()
    {
        const QString mnt = w + "/small";
        QDir().mkpath(mnt);
        // Mounting requires privileges the test may lack, in which case the test is skipped rather
        // than failed.
        if (::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", 0, "size=128k") != 0)
            QSKIP("cannot mount a small tmpfs here");
        // The guard unmounts even when a QVERIFY returns early, so init's removeRecursively never
        // has to clear a live mount.
        auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(mnt).constData()); });
        test::WriteFile(w + "/src/a.jpg", QByteArray(60000, 'a'));
        // At 128 KiB, the file system can take the 60,000-byte a.jpg but not the 200,000-byte
        // b.jpg, so the copy must fail partway with the expected message.
        test::WriteFile(w + "/src/b.jpg", QByteArray(200000, 'b'));
        ScriptedPrompter p;
        p.ExpectMessage("ディスクの空き容量が不足です.処理を中止します");
        auto app = makeApp(p);
        const TreeCopyResult r = CopyFolderTree(*app, w + "/src", mnt);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(r.diskFull);
        QVERIFY(!r.complete);
        // Hidden entries are listed too, so a leftover temporary file would show up. a.jpg may or
        // may not remain, depending on which file was copied first.
        const QStringList left = QDir(mnt + "/src").entryList(QDir::Files | QDir::Hidden);
        QVERIFY(left.isEmpty() || left == QStringList({ "a.jpg" })); // no partial or temporary file
        QVERIFY(!RemoveCopiedSource(r));
        QCOMPARE(readAll(w + "/src/b.jpg").size(), 200000);
    }

    // Run here or on a worker whose questions come back to this thread, the same questions
    // in the same order, each asked on this thread.
    void deleteTreeAsksOnceAndTrashes_data()
    {
        QTest::addColumn<bool>("offThread");
        QTest::newRow("here") << false;
        QTest::newRow("worker") << true;
    }
    void deleteTreeAsksOnceAndTrashes()
    {
        QFETCH(bool, offThread);
        test::WriteFile(w + "/t/a.jpg", "a");
        test::WriteFile(w + "/t/sub/b.jpg", "b");
        test::WriteFile(home + "/outside/keep.jpg", "keep");
        QVERIFY(QFile::link(home + "/outside", w + "/t/sub/outlink"));
        // Records the thread of every Ask. The three recorded entries show that the scripted
        // message also reaches the prompter through Ask.
        struct ThreadPrompter : ScriptedPrompter {
            QList<QThread*> askedOn;
            Answer Ask(const QString& text, Buttons buttons, Icon icon, const QString& title) override
            {
                askedOn << QThread::currentThread();
                return ScriptedPrompter::Ask(text, buttons, icon, title);
            }
        } p;
        // The first run is answered No, so the routine shows its message and leaves the tree
        // intact. The second run is answered Yes.
        p.ExpectAsk("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::No)
            .ExpectMessage("処理を中止します")
            .ExpectAsk(
                "全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        // Questions asked from the worker in the offThread case are forwarded through this object
        // to this thread's prompter.
        PrompterOnThread ask(p, this);
        auto deleteTree = [&](int& state) {
            int rc = -1;
            if (offThread)
                RunWhileResponsive([&] { rc = DeleteFolderTree(*app, ask, w + "/t", state); });
            else
                rc = DeleteFolderTree(*app, w + "/t", state);
            return rc;
        };
        int state = 0;
        // A refusal returns 0 and sets state to 1, and every file stays.
        QCOMPARE(deleteTree(state), 0);
        QCOMPARE(state, 1);
        QCOMPARE(readAll(w + "/t/sub/b.jpg"), QByteArray("b"));
        // Reset so the second run starts like the first and asks again. State 2, as in the later
        // tests, is used where no question is scripted.
        state = 0;
        QCOMPARE(deleteTree(state), 0);
        QCOMPARE(state, 2);
        NUBO_VERIFY_SCRIPT(p);
        // All three prompts, the message included, ran on this thread, in both the here and worker
        // rows.
        QCOMPARE(p.askedOn, QList<QThread*>(3, QThread::currentThread()));
        QVERIFY(!QFileInfo::exists(w + "/t"));
        // The tree is moved whole into the trash under XDG_DATA_HOME, while the file behind the
        // link inside it stays where it was.
        QCOMPARE(readAll(home + "/xdg/Trash/files/t/sub/b.jpg"), QByteArray("b"));
        QCOMPARE(readAll(home + "/outside/keep.jpg"), QByteArray("keep"));
    }

    void deleteTreeRefusesProtected()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // With state 2, no question is scripted, so each refusal must happen before any prompt,
        // and the script check confirms none was shown.
        int state = 2;
        QVERIFY(DeleteFolderTree(*app, "/", state) != 0);
        QVERIFY(DeleteFolderTree(*app, QDir::homePath(), state) != 0);
        QVERIFY(DeleteFolderTree(*app, home, state) != 0);
        QVERIFY(QFileInfo(home).isDir());
        NUBO_VERIFY_SCRIPT(p);
    }

    void deleteTreeLeavesMountedFileSystem()
    {
        // A tmpfs mounted inside the tree holds its own file, which deletion of the tree must not
        // reach.
        QDir().mkpath(w + "/t/mnt");
        test::WriteFile(w + "/t/a.jpg", "a");
        if (::mount("tmpfs", QFile::encodeName(w + "/t/mnt").constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("cannot mount a tmpfs here");
        auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(w + "/t/mnt").constData()); });
        test::WriteFile(w + "/t/mnt/inside.jpg", "in");
        ScriptedPrompter p;
        p.ExpectAsk("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        int state = 0;
        DeleteFolderTree(*app, w + "/t", state);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!QFileInfo::exists(w + "/t/a.jpg"));
        QCOMPARE(readAll(w + "/t/mnt/inside.jpg"), QByteArray("in"));
        int state2 = 2;
        // Naming the mount point itself is refused outright, with its content untouched.
        QVERIFY(DeleteFolderTree(*app, w + "/t/mnt", state2) != 0);
        QCOMPARE(readAll(w + "/t/mnt/inside.jpg"), QByteArray("in"));
    }
};

NUBO_TEST_MAIN(TestFolderWalker)
#include "tst_folderwalker.moc"
