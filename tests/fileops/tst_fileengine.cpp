/*
 * Checks the file engine's renaming, cache paths, folder creation, destination history, delete,
 * copy, move and cache clearing against real folders under the test home. init runs before every
 * slot and rebuilds the working, trash and cache folders, so no test sees another's files.
 * initTestCase points XDG_DATA_HOME at home/xdg, which lets tests read deleted files back from
 * trash. Each ScriptedPrompter lists, in order, the questions the engine must ask and the answer
 * to give, and NUBO_VERIFY_SCRIPT checks that script after the call. Disk-full cases use either an
 * injected limit from DiskFullAfter or a small mounted tmpfs, and skip when neither is available.
 */
#include "fileops/fileengine.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/startup.h"
#include "diskfull.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>

#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utime.h>

using namespace nubo;

namespace {
// The disk-full message every disk-full test expects, kept in one place so all of them compare the
// same text.
const QString kDiskFull = QStringLiteral("ディスクの空き容量が不足です.処理を中止します");

// An unreadable or absent file yields "<missing>" rather than an empty array, so a vanished file
// cannot pass as one with empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Names in a folder, hidden ones included: proves no temporary file was left behind.
QStringList entries(const QString& dir)
{
    // Sorted by name so results compare directly with literal lists; dot entries are dropped.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns 0 when stat fails. An unchanged inode after a move shows the file was renamed, not
// copied.
ino_t inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Paths shared by the slots: home comes from test::Home, src and dst are reset by init, trash is
// the files folder under the XDG data home.
class TestFileEngine : public QObject {
    Q_OBJECT
    QString home, src, dst, trash;

    // CacheDir is set before EnsureCacheFolder so the folder is made at home/cache. CopyDir
    // defaults to dst as the target of copy and move, and tests that need another target overwrite
    // it after this call.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->settings.env.CacheDir = home + "/cache";
        EnsureCacheFolder(home, app->settings.env);
        app->settings.env.CopyDir = dst;
        return app;
    }
    // Names and selection flags are paired by index, and every name is taken relative to src.
    FileRows rowsOf(const QStringList& names, const QList<bool>& sel) { return FileRows { src, names, sel }; }

private Q_SLOTS:
    // Set once before any slot runs, so each later trash operation lands under home/xdg.
    void initTestCase()
    {
        home = test::Home();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
        trash = home + "/xdg/Trash/files";
    }
    // Only home/xdg is created, not Trash inside it, so the engine itself must make the trash
    // folders; the trash-failure test puts a plain file there instead.
    void init()
    {
        QDir(home + "/w").removeRecursively();
        QDir(home + "/xdg").removeRecursively();
        QDir(home + "/cache").removeRecursively();
        src = home + "/w/src";
        dst = home + "/w/dst";
        QDir().mkpath(src);
        QDir().mkpath(dst);
        QDir().mkpath(home + "/xdg");
    }

    // Rows worked through: a star pads the index with zeros to fill an eight-character stem ("pic"
    // + 00001, "abcdefg" + 4, "p" + 0000002); an eight-character prefix still gets three digits
    // (longname001). Hashes fix the digit count (## with 3 gives 03). A star before the dot keeps
    // the old stem, ".*" keeps the old extension in lower case, and a lone "*" keeps the stem only
    // ("a.tar.gz" gives "a"). A file without an extension gets none.
    void renamePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("old");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pic*.* 1") << "pic*.*"
                                  << "a.jpg" << 1 << "pic00001.jpg";
        QTest::newRow("pic*.* 3") << "pic*.*"
                                  << "c.gif" << 3 << "pic00003.gif";
        QTest::newRow("pic##.jpg") << "pic##.jpg"
                                   << "c.gif" << 3 << "pic03.jpg";
        QTest::newRow("*.bmp") << "*.bmp"
                               << "b.jpg" << 2 << "b.bmp";
        QTest::newRow("longname*.*") << "longname*.*"
                                     << "a.jpg" << 1 << "longname001.jpg";
        QTest::newRow("seven chars") << "abcdefg*.*"
                                     << "a.jpg" << 4 << "abcdefg4.jpg";
        QTest::newRow("* alone") << "*"
                                 << "a.tar.gz" << 1 << "a";
        QTest::newRow("*.*") << "*.*"
                             << "a.jpg" << 1 << "a.jpg";
        QTest::newRow("no dot star") << "pic*"
                                     << "a.jpg" << 12 << "pic00012";
        QTest::newRow("no dot hashes") << "p###"
                                       << "a.jpg" << 7 << "p007";
        QTest::newRow("typed name") << "other"
                                    << "a.jpg" << 1 << "typed.jpg";
        QTest::newRow("typed with dot") << "x.png"
                                        << "a.jpg" << 1 << "typed.jpg";
        QTest::newRow("name.*") << "holiday.*"
                                << "a.JPG" << 1 << "holiday.jpg";
        QTest::newRow("name.* no ext") << "holiday.*"
                                       << "README" << 1 << "holiday";
        QTest::newRow("star.* no ext") << "p*.*"
                                       << "README" << 2 << "p0000002";
    }
    void renamePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, old);
        QFETCH(int, index);
        QFETCH(QString, expected);
        // Patterns holding neither a star nor a hash yield the fourth argument, the typed name,
        // unchanged.
        QCOMPARE(RenamePatternName(pattern, old, index, "typed.jpg"), expected);
    }

    // RenameFiles returns how many files it renamed. a.jpg becomes pic00001.jpg, but b.jpg would
    // become the existing pic00002.jpg, so b stays and the count is 1.
    void renameFilesNeverReplaces()
    {
        test::WriteFile(src + "/a.jpg", "A");
        test::WriteFile(src + "/b.jpg", "B");
        test::WriteFile(src + "/pic00002.jpg", "keep");
        QCOMPARE(RenameFiles(src, { "a.jpg", "b.jpg" }, "pic*.*", {}), 1);
        QCOMPARE(readAll(src + "/pic00001.jpg"), QByteArray("A"));
        QCOMPARE(readAll(src + "/pic00002.jpg"), QByteArray("keep"));
        QCOMPARE(readAll(src + "/b.jpg"), QByteArray("B"));
        // A typed name holding "../" would leave the folder; it is refused and nothing is renamed.
        QCOMPARE(RenameFiles(src, { "b.jpg" }, "x", { "../escape.jpg" }), 0);
    }

    // The cache mirrors the source's absolute path under the cache root, with no doubled slash
    // when the root ends in one. CacheFolderFor keeps a trailing slash, a suffix argument is
    // appended after a dot, and a blank path gives an empty string.
    void cachePath()
    {
        QCOMPARE(CacheFolderFor("/c/cache/", "/home/u/Pics/a.jpg"), QString("/c/cache/home/u/Pics/"));
        QCOMPARE(CacheFilePath("/c/cache", "/home/u/Pics/a.JPG"), QString("/c/cache/home/u/Pics/a.JPG"));
        QCOMPARE(CacheFilePath("/c/cache", "/a.jpg"), QString("/c/cache/a.jpg"));
        QCOMPARE(CacheFilePath("/c/cache", "/p/x.gif", "09$"), QString("/c/cache/p/x.gif.09$"));
        QCOMPARE(CacheFolderFor("/c/cache", "  "), QString());
    }

    // Every missing level is made and 0 is returned, also when the path already exists and ends in
    // a slash.
    void makeFolderPath()
    {
        const QString deep = home + "/w/new/one/two";
        QCOMPARE(MakeFolderPath(deep), 0);
        QVERIFY(QFileInfo(deep).isDir());
        QCOMPARE(MakeFolderPath(deep + "/"), 0);
        // A relative path is refused before anything is created, so no "relative" folder appears
        // in the working directory.
        QCOMPARE(MakeFolderPath("relative/folder"), int(ErrPathNotFound));
        QVERIFY(!QFileInfo::exists("relative"));
        test::WriteFile(home + "/w/file", "x");
        // A plain file in the middle of the path makes creation fail with a non-zero code.
        QVERIFY(MakeFolderPath(home + "/w/file/sub") != 0);
    }

    // Thirty pushes leave kDestinationHistoryMax entries, newest first.
    void history()
    {
        QStringList h;
        for (int i = 0; i < 30; ++i)
            h = PushDestination(h, QString("/d%1").arg(i));
        QCOMPARE(h.size(), kDestinationHistoryMax);
        QCOMPARE(h.first(), QString("/d29"));
        // "/D20" matches "/d20" without regard to case: the old entry is dropped and the new
        // spelling goes to the front, so the size does not grow.
        h = PushDestination(h, "/D20");
        QCOMPARE(h.size(), kDestinationHistoryMax);
        QCOMPARE(h.first(), QString("/D20"));
        QCOMPARE(h.count("/d20"), 0);
        // Blanks belong to the folder's name: "/D20 " is another folder.
        QCOMPARE(PushDestination(h, "/D20 ").mid(0, 2), QStringList({ "/D20 ", "/D20" }));

        IniStore ini(home + "/hist.ini");
        WriteDestinationHistory(ini, "/D20", h);
        // The count goes under PicEnv/DirListCnt and the current folder under CopyDir; reading
        // back returns the same list in the same order.
        QCOMPARE(ini.ReadIniInt("PicEnv", "DirListCnt", 0), 21);
        QCOMPARE(ini.ReadIniString("PicEnv", "CopyDir", ""), QString("/D20"));
        QCOMPARE(ReadDestinationHistory(ini), h);
        // A stale key beyond the count is not brought back.
        WriteDestinationHistory(ini, "/a", { "/a", "/b" });
        QCOMPARE(ReadDestinationHistory(ini), QStringList({ "/a", "/b" }));
    }

    // The "delete all" question follows each Yes. No there means each later file is asked about
    // again, and the unselected b.jpg is never asked about. Yes on c.jpg followed by Cancel leaves
    // c.jpg in place, so a file is deleted only after both answers. The call still returns true.
    void deleteAsksPerFile()
    {
        for (const char* n : { "a.jpg", "b.jpg", "c.jpg" })
            test::WriteFile(src + "/" + n, n);
        test::WriteFile(home + "/cache" + src + "/a.jpg", "thumb");
        ScriptedPrompter p;
        p.ExpectAsk("a.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て削除してもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::No)
            .ExpectAsk("c.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て削除してもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Cancel);
        auto app = makeApp(p);
        QVERIFY(ImageFileDelete(*app, rowsOf({ "a.jpg", "b.jpg", "c.jpg" }, { true, false, true })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(entries(src), QStringList({ "b.jpg", "c.jpg" }));
        QCOMPARE(readAll(trash + "/a.jpg"), QByteArray("a.jpg")); // the user can take it back
        // The deleted file's cached thumbnail goes with it.
        QVERIFY(!QFileInfo::exists(home + "/cache" + src + "/a.jpg"));
    }

    void namesKeepTheirBlanks()
    {
        // " x.jpg" and "x.jpg" are two files: acting on one must never reach the other.
        test::WriteFile(src + "/ x.jpg", "blank");
        test::WriteFile(src + "/x.jpg", "plain");
        ScriptedPrompter p;
        p.ExpectAsk(" x.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        // Only the first row is selected; its leading blank must reach the question and the trash
        // name untouched.
        QVERIFY(ImageFileDelete(*app, rowsOf({ " x.jpg", "x.jpg" }, { true, false })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(entries(src), QStringList({ "x.jpg" }));
        QCOMPARE(readAll(src + "/x.jpg"), QByteArray("plain"));
        QCOMPARE(readAll(trash + "/ x.jpg"), QByteArray("blank"));
    }

    // Yes to "delete all" sends b.jpg to trash without a question of its own.
    void deleteYesToAll()
    {
        for (const char* n : { "a.jpg", "b.jpg" })
            test::WriteFile(src + "/" + n, n);
        ScriptedPrompter p;
        p.ExpectAsk("a.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て削除してもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        QVERIFY(ImageFileDelete(*app, rowsOf({ "a.jpg", "b.jpg" }, { true, true })));
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(entries(src).isEmpty());
        QCOMPARE(entries(trash), QStringList({ "a.jpg", "b.jpg" }));
    }

    // With Trash a plain file no trash can be made, so the engine asks whether to delete for good;
    // No keeps the file and the call returns false.
    void deleteNeverForGoodWhenTrashFails()
    {
        test::WriteFile(src + "/a.jpg", "a");
        test::WriteFile(home + "/xdg/Trash", "not a folder: no trash can be made");
        ScriptedPrompter p;
        p.ExpectAsk("a.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("a.jpgはごみ箱に移せません。\r\nごみ箱に移せないものは完全に削除します。よろしいですか？",
                Buttons::YesNo, Icon::Exclamation, "", Answer::No);
        auto app = makeApp(p);
        app->ops.OperationCode = 21;
        QVERIFY(!ImageFileDelete(*app, rowsOf({ "a.jpg" }, { true })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readAll(src + "/a.jpg"), QByteArray("a"));
    }

    // Here the "overwrite all" question again follows only a Yes: No on a.jpg moves straight to
    // b.jpg. c.jpg has no copy in dst, so no question is asked for it, and it keeps its
    // modification time from 400 days back. With one overwrite declined the call returns false.
    void copyAsksBeforeOverwriting()
    {
        test::WriteFile(src + "/a.jpg", "new a");
        test::WriteFile(src + "/b.jpg", "new b");
        test::WriteFile(src + "/c.jpg", "new c");
        test::WriteFile(dst + "/a.jpg", "old a");
        test::WriteFile(dst + "/b.jpg", "old b");
        const QDateTime past = QDateTime::currentDateTime().addDays(-400);
        QFile f(src + "/c.jpg");
        f.open(QIODevice::ReadWrite);
        QVERIFY(f.setFileTime(past, QFileDevice::FileModificationTime));
        f.close();
        ScriptedPrompter p;
        p.ExpectAsk(dst + "/a.jpgを上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::No)
            .ExpectAsk(dst + "/b.jpgを上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::No);
        auto app = makeApp(p);
        QVERIFY(!CopySelectedFiles(*app, rowsOf({ "a.jpg", "b.jpg", "c.jpg" }, { true, true, true })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readAll(dst + "/a.jpg"), QByteArray("old a"));
        QCOMPARE(readAll(dst + "/b.jpg"), QByteArray("new b"));
        QCOMPARE(readAll(dst + "/c.jpg"), QByteArray("new c"));
        QCOMPARE(QFileInfo(dst + "/c.jpg").lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
        QCOMPARE(entries(dst), QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
        // Copying leaves all three sources in place.
        QCOMPARE(entries(src).size(), 3);
    }

    // Cancel on "overwrite all" withdraws the Yes just given, so a.jpg keeps its old content, and
    // the run stops before b.jpg is copied.
    void copyOverwriteCancelEndsRun()
    {
        test::WriteFile(src + "/a.jpg", "new a");
        test::WriteFile(src + "/b.jpg", "new b");
        test::WriteFile(dst + "/a.jpg", "old a");
        ScriptedPrompter p;
        p.ExpectAsk(dst + "/a.jpgを上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Cancel);
        auto app = makeApp(p);
        CopySelectedFiles(*app, rowsOf({ "a.jpg", "b.jpg" }, { true, true }));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(entries(dst), QStringList({ "a.jpg" }));
        QCOMPARE(readAll(dst + "/a.jpg"), QByteArray("old a"));
    }

    // With the target the source folder itself, spelled with a trailing slash, the engine still
    // asks to overwrite. Yes leaves the content intact and no second or temporary file.
    void copyIntoOwnFolderRebuilds()
    {
        test::WriteFile(src + "/a.jpg", "same");
        ScriptedPrompter p;
        p.ExpectAsk(src + "/a.jpgを上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        app->settings.env.CopyDir = src + "/";
        QVERIFY(CopySelectedFiles(*app, rowsOf({ "a.jpg" }, { true })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readAll(src + "/a.jpg"), QByteArray("same"));
        QCOMPARE(entries(src), QStringList({ "a.jpg" }));
    }

    // The limit of 100000 bytes lets the small a.jpg through but fails partway into the
    // 200000-byte b.jpg. The message is shown, c.jpg is never tried, and dst's old b.jpg survives
    // the failed overwrite.
    void copyFullDiskInjected()
    {
        const QByteArray big(200000, 'x');
        test::WriteFile(src + "/a.jpg", "small");
        test::WriteFile(src + "/b.jpg", big);
        test::WriteFile(src + "/c.jpg", "never reached");
        test::WriteFile(dst + "/b.jpg", "old b");
        ScriptedPrompter p;
        p.ExpectAsk(dst + "/b.jpgを上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Yes)
            .ExpectMessage(kDiskFull);
        auto app = makeApp(p);
        CopySelectedFiles(*app, rowsOf({ "a.jpg", "b.jpg", "c.jpg" }, { true, true, true }), test::DiskFullAfter(100000));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(entries(dst), QStringList({ "a.jpg", "b.jpg" })); // no partial or temporary file
        QCOMPARE(readAll(dst + "/b.jpg"), QByteArray("old b"));
        QCOMPARE(readAll(src + "/b.jpg"), big);
    }

    // No question is expected, because nothing exists at the target.
    void moveWithinFileSystemIsRename()
    {
        test::WriteFile(src + "/a.jpg", "A");
        test::WriteFile(home + "/cache" + src + "/a.jpg", "thumb");
        const ino_t ino = inodeOf(src + "/a.jpg");
        ScriptedPrompter p;
        auto app = makeApp(p);
        QVERIFY(MoveSelectedFiles(*app, rowsOf({ "a.jpg" }, { true })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(inodeOf(dst + "/a.jpg"), ino);
        QVERIFY(!QFileInfo::exists(src + "/a.jpg"));
        // The cached thumbnail is removed along with the moved source.
        QVERIFY(!QFileInfo::exists(home + "/cache" + src + "/a.jpg"));
    }

    // A move asks one Yes/No/Cancel question without the file name. Cancel on b.jpg keeps a.jpg's
    // finished move, leaves b.jpg and c.jpg in src, and the call still returns true.
    void moveCancelKeepsEarlierMoves()
    {
        for (const char* n : { "a.jpg", "b.jpg", "c.jpg" })
            test::WriteFile(src + "/" + n, n);
        test::WriteFile(dst + "/b.jpg", "old b");
        ScriptedPrompter p;
        p.ExpectAsk("上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Cancel);
        auto app = makeApp(p);
        QVERIFY(MoveSelectedFiles(*app, rowsOf({ "a.jpg", "b.jpg", "c.jpg" }, { true, true, true })));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(entries(src), QStringList({ "b.jpg", "c.jpg" }));
        QCOMPARE(entries(dst), QStringList({ "a.jpg", "b.jpg" }));
        QCOMPARE(readAll(dst + "/b.jpg"), QByteArray("old b"));
    }

    // /dev/shm serves as a second file system; the test skips when it is absent or shares src's
    // device, since then a move is only a rename.
    void moveAcrossFileSystems()
    {
        QTemporaryDir other(QStringLiteral("/dev/shm/nubo-move-XXXXXX"));
        if (!other.isValid() || !OnDifferentDevices(other.path(), src))
            QSKIP("no second file system here");
        test::WriteFile(src + "/a.jpg", QByteArray(300000, 'a'));
        test::WriteFile(src + "/b.jpg", QByteArray(300000, 'b'));
        test::WriteFile(other.path() + "/b.jpg", "old b");
        const QDateTime past = QDateTime::currentDateTime().addDays(-30);
        QFile f(src + "/a.jpg");
        f.open(QIODevice::ReadWrite);
        f.setFileTime(past, QFileDevice::FileModificationTime);
        f.close();
        ScriptedPrompter p;
        // Yes overwrites b.jpg, and No to "overwrite all" changes nothing more here because no
        // later file conflicts.
        p.ExpectAsk("上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk("全て上書きしてもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, "", Answer::No);
        auto app = makeApp(p);
        app->settings.env.CopyDir = other.path();
        QVERIFY(MoveSelectedFiles(*app, rowsOf({ "a.jpg", "b.jpg" }, { true, true })));
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(entries(src).isEmpty());
        QCOMPARE(readAll(other.path() + "/a.jpg"), QByteArray(300000, 'a'));
        QCOMPARE(readAll(other.path() + "/b.jpg"), QByteArray(300000, 'b'));
        // A move between file systems copies the data, yet the copy keeps the source's
        // modification time.
        QCOMPARE(QFileInfo(other.path() + "/a.jpg").lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    }

    // A limit of 1000 bytes fails the 300000-byte copy; the source stays whole, the target folder
    // stays empty, and the call returns false.
    void moveAcrossFileSystemsDiskFullKeepsSource()
    {
        QTemporaryDir other(QStringLiteral("/dev/shm/nubo-move-XXXXXX"));
        if (!other.isValid() || !OnDifferentDevices(other.path(), src))
            QSKIP("no second file system here");
        test::WriteFile(src + "/a.jpg", QByteArray(300000, 'a'));
        ScriptedPrompter p;
        p.ExpectMessage(kDiskFull);
        auto app = makeApp(p);
        app->settings.env.CopyDir = other.path();
        QVERIFY(!MoveSelectedFiles(*app, rowsOf({ "a.jpg" }, { true }), test::DiskFullAfter(1000)));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readAll(src + "/a.jpg"), QByteArray(300000, 'a'));
        QVERIFY(entries(other.path()).isEmpty());
    }

    // A real small file system that runs full.
    void copyOntoFullTmpfs()
    {
        const QString mnt = home + "/w/small";
        QDir().mkpath(mnt);
        // Mounting needs privileges, so the test skips where the mount fails.
        if (::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("cannot mount a small tmpfs here");
        // The guard unmounts at every exit, including a failed QCOMPARE that returns early.
        auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(mnt).constData()); });
        test::WriteFile(src + "/a.jpg", QByteArray(100000, 'a'));
        test::WriteFile(src + "/b.jpg", QByteArray(400000, 'b'));
        test::WriteFile(src + "/c.jpg", QByteArray(10, 'c'));
        ScriptedPrompter p;
        p.ExpectMessage(kDiskFull);
        auto app = makeApp(p);
        app->settings.env.CopyDir = mnt;
        // In 256k the 100000-byte a.jpg fits and the 400000-byte b.jpg does not; after the
        // disk-full message the 10-byte c.jpg is not copied either.
        CopySelectedFiles(*app, rowsOf({ "a.jpg", "b.jpg", "c.jpg" }, { true, true, true }));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(entries(mnt), QStringList({ "a.jpg" }));
        QCOMPARE(readAll(mnt + "/a.jpg"), QByteArray(100000, 'a'));

        // A move onto the full file system keeps its source.
        ScriptedPrompter q;
        q.ExpectMessage(kDiskFull);
        auto app2 = makeApp(q);
        app2->settings.env.CopyDir = mnt;
        // a.jpg is unselected, so only b.jpg is tried; its failed move keeps the source and leaves
        // only a.jpg on the mount.
        QVERIFY(!MoveSelectedFiles(*app2, rowsOf({ "a.jpg", "b.jpg" }, { false, true })));
        NUBO_VERIFY_SCRIPT(q);
        QCOMPARE(readAll(src + "/b.jpg"), QByteArray(400000, 'b'));
        QCOMPARE(entries(mnt), QStringList({ "a.jpg" }));
    }

    void clearCacheRefusesProtected()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        test::WriteFile(home + "/cache/x/y.jpg", "t");
        // Clearing removes the cached files but keeps the cache folder and its CACHEDIR.TAG.
        QVERIFY(ClearCache(*app, home + "/cache", 0));
        QVERIFY(QFileInfo(home + "/cache").isDir());
        QCOMPARE(entries(home + "/cache"), QStringList({ "CACHEDIR.TAG" }));
        // The user's home and the test home are both refused with false, and nothing under them is
        // removed.
        QVERIFY(!ClearCache(*app, QDir::homePath(), 0));
        QVERIFY(!ClearCache(*app, home, 0));
        QVERIFY(QFileInfo::exists(home + "/w/src"));
    }
};

NUBO_TEST_MAIN(TestFileEngine)
#include "tst_fileengine.moc"
