// Data safety under full disks, odd names, mounts inside trees, changed sources and special files.
#include "archive/lharchive.h"
#include "browser/filelist.h"
#include "catalog/catalogcommands.h"
#include "catalog/thumbcache.h"
#include "catalog/wallpaper.h"
#include "browser/mainrules.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/inistore.h"
#include "core/mounts.h"
#include "core/paths.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "fileops/fileengine.h"
#include "fileops/folderwalker.h"
#include "fileops/safecopy.h"
#include "imaging/formatnames.h"
#include "imaging/jpegio.h"
#include "imaging/surface.h"
#include "settings/dirlist.h"
#include "tools/convertjob.h"
#include "diskfull.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nubo;

namespace {
// Shift-JIS bytes of "写真.jpg": not valid UTF-8.
const QByteArray kSjisName("\x8e\xca\x90\x5e.jpg");

// Opens with O_NONBLOCK so that a FIFO never blocks the read. It returns "<missing>" when the open
// fails, which can never be confused with the contents of an empty file.
QByteArray readBytes(const QByteArray& path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "<missing>";
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}
// Goes through NativeName so that names which are not UTF-8 are opened by their exact bytes.
QByteArray readAll(const QString& path)
{
    return readBytes(NativeName(path));
}
// Takes the path as raw bytes, so a test can create names that Qt would spell differently.
void writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}
QStringList entries(const QString& dir)
{
    // Hidden entries are included so that leftover .nubo temporaries show up, and sorting by name
    // keeps the comparisons stable.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
bool exists(const QString& path)
{
    struct stat st;
    // lstat does not follow a symbolic link, so a link counts as existing even when its target is
    // gone.
    return ::lstat(NativeName(path).constData(), &st) == 0;
}

// Noise: a picture no encoder makes small.
QImage noise(int w = 64, int h = 64)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A fixed seed makes the noise the same on every run, and the top byte is set so each pixel is
    // opaque.
    QRandomGenerator gen(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gen.generate() | 0xff000000u);
    return img;
}

// A desktop that shows no format itself, so every wallpaper gets a copy.
struct CopyingDesktop : DesktopWallpaper {
    QString Name() const override { return QStringLiteral("copying"); }
    // The current wallpaper is a fixed path and Set always succeeds, so any failure must come from
    // writing the copy.
    std::optional<QString> Current() override { return QStringLiteral("/old.png"); }
    bool Set(const QString&) override { return true; }
    bool Reads(int) const override { return false; }
};

// A small tmpfs filled to the brim, unmounted when the guard goes.
struct FullDisk {
    QString path;
    // mount needs privileges. Without them mounted stays false and the tests that need the disk
    // skip.
    bool mounted = false;
    explicit FullDisk(const QString& where)
        : path(where)
    {
        QDir().mkpath(path);
        mounted = ::mount("tmpfs", NativeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    // Fills what is left, keeping existing files.
    void fill()
    {
        const QByteArray f = NativeName(path + "/filler");
        // O_APPEND grows the filler without touching other files.
        const int fd = ::open(f.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const QByteArray block(4096, 'f');
        // 4096-byte blocks fill most of the space, then single bytes take what is left of the last
        // block, so not one byte stays free.
        while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
        const QByteArray one(1, 'f');
        while (::write(fd, one.constData(), 1) > 0) { }
        ::close(fd);
    }
    ~FullDisk()
    {
        // MNT_DETACH unmounts even while files on the disk are still open.
        if (mounted)
            ::umount2(NativeName(path).constData(), MNT_DETACH);
    }
};
} // namespace

class TestDataSafety : public QObject {
    Q_OBJECT
    QString home, w;

    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        // EnsureCacheFolder creates the cache and marks it as the cache root, which
        // cacheIsTouchedOnlyBelowItsMarkedRoot relies on.
        app->settings.env.CacheDir = home + "/cache";
        EnsureCacheFolder(home, app->settings.env);
        return app;
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        w = home + "/w";
        // The trash lies under XDG_DATA_HOME, so deleted files land in home/xdg/Trash.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }
    void init()
    {
        // Qt's own removal cannot spell names that are not UTF-8.
        RemoveTreeContents(w);
        QDir().mkpath(w);
        // The trash is emptied so that files from earlier tests do not disturb the checks on it.
        RemoveTreeContents(home + "/xdg");
    }

    // ---- one write routine, full disks ----

    void replaceReportsFullDiskInjected_data()
    {
        // budget is the number of bytes the injected writer accepts before it reports a full disk.
        // 0 fails on the first write, while 3000 cuts the 6000-byte content in half.
        QTest::addColumn<int>("budget");
        QTest::newRow("nothing written") << 0;
        QTest::newRow("cut in the middle") << 3000;
    }
    void replaceReportsFullDiskInjected()
    {
        QFETCH(int, budget);
        const QString f = test::WriteFile(w + "/nubo.ini", QByteArray(3000, 'o'));
        // The old 3000 bytes stay, and the listing shows that no temporary file was left behind.
        QCOMPARE(ReplaceFileContents(f, QByteArray(6000, 'n'), test::DiskFullAfter(budget)), int(ErrDiskFull));
        QCOMPARE(readAll(f), QByteArray(3000, 'o'));
        QCOMPARE(entries(w), QStringList({ "nubo.ini" }));
    }

    // Every writer of user files on a real file system that is full.
    void everyWriterOnFullTmpfs()
    {
        FullDisk disk(w + "/full");
        if (!disk.mounted)
            QSKIP("cannot mount a 1 MB tmpfs here; replaceReportsFullDiskInjected covers the routine");
        const QString d = disk.path;
        const QByteArray ini = "[PicEnv]\ncacheChk=1\nCopyDir=/keep\n";
        test::WriteFile(d + "/nubo.ini", ini);
        test::WriteFile(d + "/dirlist.dat", "a\t/x\r\n");
        test::WriteFile(d + "/old.jpg", QByteArray(3000, 'o'));
        test::WriteFile(w + "/new.jpg", QByteArray(5000, 'n'));
        // Every file is written before the disk is filled, so only the writes below meet the full
        // disk.
        disk.fill();

        // Under 16 KB: what once stayed in a buffer until a rename made it empty.
        QVERIFY(!WriteFileAtomically(d + "/old.jpg", QByteArray(6000, 'x')));
        QCOMPARE(readAll(d + "/old.jpg"), QByteArray(3000, 'o'));

        IniStore store(d + "/nubo.ini");
        // A 2000-character value does not fit, so the write fails and the file keeps its bytes.
        QVERIFY(!store.WriteIniString("PicEnv", "CopyDir", QString(2000, 'z')));
        QCOMPARE(readAll(d + "/nubo.ini"), ini);

        // The list is stored as CRLF lines. When the save fails, the one-line file stays as it
        // was.
        QVERIFY(!SaveDirList(d + "/dirlist.dat", { "a\t/x", "b\t/" + QString(3000, 'y') }));
        QCOMPARE(readAll(d + "/dirlist.dat"), QByteArray("a\t/x\r\n"));

        // A dropped file over an existing one.
        QCOMPARE(CopyDroppedFile(w + "/new.jpg", d), int(ErrDiskFull));
        QCOMPARE(readAll(d + "/old.jpg"), QByteArray(3000, 'o'));

        QCOMPARE(CopyFileSafely(w + "/new.jpg", d + "/old.jpg", true, FileWriter::System()), int(ErrDiskFull));
        QCOMPARE(readAll(d + "/old.jpg"), QByteArray(3000, 'o'));
        // Only the four names are left: no temporaries and no partial copies.
        QCOMPARE(entries(d), QStringList({ "dirlist.dat", "filler", "nubo.ini", "old.jpg" }));
    }

    // ---- temporary files ----

    // A writer killed in the middle leaves nothing in the user's folder: the new file has no
    // name until it is complete.
    void killedWriterLeavesNothing_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("replace") << "replace";
        QTest::newRow("copy") << "copy";
    }
    void killedWriterLeavesNothing()
    {
        QFETCH(QString, writer);
        const QString d = w + "/killed";
        test::WriteFile(d + "/old.jpg", QByteArray(3000, 'o'));
        test::WriteFile(w + "/source.jpg", QByteArray(200000, 's'));
        {
            // An O_TMPFILE probe in the target folder. Where the file system cannot create unnamed
            // files, the test is skipped.
            const int probe = ::open(NativeName(d).constData(), O_TMPFILE | O_RDWR, 0600);
            if (probe < 0)
                QSKIP("no files without names here; strayTemporaryNamesSwept covers the fallback");
            ::close(probe);
        }
        // The kill happens in a forked child, so only the child dies and the parent can inspect
        // the folder afterwards.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Dies after the first 64 KiB, as a kill -9 would leave it.
            qint64 written = 0;
            // Each write is capped at 4096 bytes so the check runs between chunks. After 16
            // chunks, 65536 bytes of the 200000, the child kills itself.
            FileWriter dying { [&](int fd, const void* data, std::size_t size) -> ssize_t {
                if (written >= 65536)
                    ::raise(SIGKILL);
                const ssize_t n = ::write(fd, data, std::min<std::size_t>(size, 4096));
                written += n;
                return n;
            } };
            if (writer == "replace")
                (void)ReplaceFileContents(d + "/old.jpg", QByteArray(200000, 'n'), dying);
            else
                (void)CopyFileSafely(w + "/source.jpg", d + "/old.jpg", true, dying);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have ended by SIGKILL, not by exiting.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(entries(d), QStringList { "old.jpg" });
        QCOMPARE(readAll(d + "/old.jpg"), QByteArray(3000, 'o'));
    }

    // Where files cannot go without a name, the names a killed run left are removed the next
    // time a run writes into that folder, unless some program still holds them.
    void strayTemporaryNamesSwept()
    {
        const QString d = w + "/stray";
        QDir().mkpath(d);
        // .nubo-prefixed temporaries that are old, one that is held and one that is fresh.
        // mine.tmp and .nubo-notes are names the sweep must leave alone.
        const QStringList names { ".nubo-old1.tmp", ".nubo-conv-old2.tmp", ".nubo-lha-AbC123", ".nubo-held.tmp",
            ".nubo-fresh.tmp", "mine.tmp", ".nubo-notes" };
        for (const QString& n : names)
            test::WriteFile(d + "/" + n, "x");
        // Every name except .nubo-fresh.tmp gets an old time, and AT_SYMLINK_NOFOLLOW changes the
        // entry itself.
        const struct timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        for (const QString& n : names)
            if (n != ".nubo-fresh.tmp")
                QCOMPARE(::utimensat(AT_FDCWD, NativeName(d + "/" + n).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        const int held = ::open(NativeName(d + "/.nubo-held.tmp").constData(), O_RDWR);
        // An exclusive flock stands for a program that still holds the file.
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        // Writing into the folder triggers the sweep.
        QVERIFY(WriteFileAtomically(d + "/written.txt", "new"));
        ::close(held);
        // The three old, unheld temporaries are gone. The fresh one, the held one and the two
        // other names remain.
        QCOMPARE(entries(d),
            (QStringList { ".nubo-fresh.tmp", ".nubo-held.tmp", ".nubo-notes", "mine.tmp", "written.txt" }));
    }

    // The writers of archives, cache files, wallpaper copies and converted pictures: on a full
    // disk the old file stays whole and no temporary file is left behind.
    void laterWritersOnFullTmpfs_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("archive") << "archive";
        QTest::newRow("thumbnail cache") << "cache";
        QTest::newRow("wallpaper copy") << "wallpaper";
        QTest::newRow("converted picture") << "convert";
        QTest::newRow("converted picture, old one to the trash") << "convert serial";
    }
    void laterWritersOnFullTmpfs()
    {
        QFETCH(QString, writer);
        FullDisk disk(w + "/full");
        if (!disk.mounted)
            QSKIP("cannot mount a 1 MB tmpfs here");
        const QString d = disk.path;
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The same check after every writer: old keeps its bytes and its folder keeps its names.
        QString old; // the file that must stay whole
        std::function<bool()> write;
        if (writer == "archive") {
            old = d + "/a.lzh";
            test::WriteFile(w + "/first.txt", "first");
            // The pixels of the noise picture give 16000 bytes that compression cannot shrink into
            // the little space that is free.
            test::WriteFile(w + "/big.bin", QByteArray(reinterpret_cast<const char*>(noise().constBits()), 16000));
            QString error;
            // The archive is made before the disk is filled. Only the second Add meets the full
            // disk.
            QVERIFY(lha::Add(old, { { w + "/first.txt", "first.txt" } }, lha::AddMode::Add, &error));
            write = [&] {
                QString err;
                return lha::Add(old, { { w + "/big.bin", "big.bin" } }, lha::AddMode::Add, &err);
            };
        } else if (writer == "cache") {
            QDir().mkpath(d + "/cache");
            QVERIFY(MarkCacheRoot(d + "/cache"));
            ThumbnailOptions o;
            o.cacheDir = d + "/cache";
            ThumbnailRequest r;
            r.folder = w + "/pics";
            r.name = "a.jpg";
            // The cache path for this picture is filled with an old thumbnail, which the write
            // below must not truncate.
            old = CatalogCacheFile(o, r);
            test::WriteFile(old, "old thumbnail");
            write = [o, r] {
                ThumbnailResult result;
                QImage picture = noise(200, 150);
                ScaleAndCacheThumbnail(o, r, picture.size(), picture, result);
                return false; // a cache file that cannot be written is simply not kept
            };
        } else if (writer == "wallpaper") {
            const QString pic = d + "/pic.bmp";
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(pic));
            // An old copy is placed at the path WalPathOf gives, so the session has to overwrite
            // it.
            old = test::WriteFile(WalPathOf(pic), "old wallpaper");
            // The scripted answers are Yes to making the copy and Yes to overwriting the old one,
            // and the error message must follow once the write fails.
            p.ExpectAsk("壁紙用のﾌｧｲﾙﾌｫｰﾏｯﾄでないので、拡張子を\"WAL\"として作成します。\r\n画像が大きいと少し時間がかかります。",
                 Buttons::YesNo, Icon::Exclamation, "壁紙変更 ", Answer::Yes)
                .ExpectAsk("既にﾌｧｲﾙがあります。上書きしてもよろしいですか？", Buttons::YesNo, Icon::Exclamation,
                    "壁紙変更 " + old, Answer::Yes)
                .ExpectAsk("壁紙の変更ができません", Buttons::Ok, Icon::Exclamation, "Error", Answer::Ok);
            write = [&, pic] {
                CopyingDesktop desktop;
                WallpaperSession session(*app, desktop, QSize(64, 48));
                return session.Update(pic, true);
            };
        } else {
            old = test::WriteFile(d + "/old.jpg", QByteArray(3000, 'o'));
            const bool serial = writer == "convert serial";
            write = [&, serial] {
                ImageSurface s;
                s.SetImage(noise(), 24);
                SaveParams params;
                params.format = fmt::kJpeg;
                params.bits = 24;
                params.quality = 20;
                int trashError = 0;
                // WriteConverted returns 0 on success, so the lambda is true only if the write
                // succeeded. serial is the flag that sends the old file to the trash.
                return WriteConverted(s, w + "/src.bmp", old, params, QSize(), 24, serial, false, &trashError) == 0;
            };
        }
        // The names are listed after the fill, so they include the filler file.
        const QByteArray before = readAll(old);
        disk.fill();
        const QStringList names = entries(DirectoryPart(old));
        // Every writer must fail on the full disk; the cache lambda reports false on every run.
        QVERIFY(!write());
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readAll(old), before);
        // An unchanged listing means no temporary file was left behind.
        QCOMPARE(entries(DirectoryPart(old)), names);
    }

    // Every writer carries a name that is not UTF-8 exactly: archives (their names, their
    // members, what they extract), cache files, wallpaper copies, converted pictures and the
    // picture readers.
    void writersCarryRawNames()
    {
        const QString dir = w + "/" + NameFromNative("\x8e\xca\x90\x5e"); // 写真 in Shift-JIS
        const QString pic = dir + "/" + NameFromNative(kSjisName);
        // MakeFolderPath returns 0 on success, as Save and DecodeJpegFile do below.
        QVERIFY(MakeFolderPath(dir) == 0);
        ImageSurface surface;
        surface.SetImage(noise(40, 30), 24);
        QCOMPARE(surface.Save(pic, fmt::kJpeg, 24, 20), 0);
        QImage decoded;
        QCOMPARE(DecodeJpegFile(pic, 0, QSize(40, 30), &decoded), 0);
        QCOMPARE(decoded.size(), QSize(40, 30));

        // Archives.
        const QString archive = dir + "/" + NameFromNative("\x8e\xca.lzh");
        QString error;
        // The folder is added under the member name "in". The picture then comes second, with the
        // raw bytes of its name.
        QVERIFY2(lha::Add(archive, { { dir, "in" } }, lha::AddMode::Add, &error), qPrintable(error));
        QList<lha::Entry> members;
        QVERIFY(lha::ReadEntries(archive, &members, &error));
        QCOMPARE(members.size(), 2);
        QCOMPARE(members[1].rawPath, "in/" + kSjisName);
        const QString out = dir + "/" + NameFromNative("\x90\x5e");
        // The extracted picture is found under the name DisplayName gives, with the same bytes as
        // the original.
        QVERIFY2(lha::Extract(archive, out, {}, &error), qPrintable(error));
        QCOMPARE(readAll(out + "/in/" + DisplayName(NameFromNative(kSjisName))), readAll(pic));

        // Thumbnail cache.
        ThumbnailOptions o;
        o.cacheDir = home + "/cache";
        ThumbnailRequest r;
        r.folder = dir;
        r.name = NameFromNative(kSjisName);
        ThumbnailResult result;
        QImage picture = noise(400, 300);
        ScaleAndCacheThumbnail(o, r, picture.size(), picture, result);
        QVERIFY(exists(CatalogCacheFile(o, r)));
        // The cache copy mirrors the picture's full folder path below the cache root and keeps its
        // raw name.
        QVERIFY(exists(home + "/cache" + dir + "/" + NameFromNative("\x8e\xca\x90\x5e.jpg")));

        // A wallpaper copy beside the picture.
        ScriptedPrompter p;
        p.ExpectAsk("壁紙用のﾌｧｲﾙﾌｫｰﾏｯﾄでないので、拡張子を\"WAL\"として作成します。\r\n画像が大きいと少し時間がかかります。",
            Buttons::YesNo, Icon::Exclamation, "壁紙変更 ", Answer::Yes);
        auto app = makeApp(p);
        {
            CopyingDesktop desktop;
            WallpaperSession session(*app, desktop, QSize(64, 48));
            QVERIFY(session.Update(pic, false));
        }
        NUBO_VERIFY_SCRIPT(p);
        // The copy is a BMP file, so it starts with "BM", and its name is made of raw bytes with
        // the WAL extension.
        QVERIFY(readBytes(NativeName(dir) + "/\x8e\xca\x90\x5e.WAL").startsWith("BM"));

        // A converted picture over an older one, which goes to the trash.
        const QString target = dir + "/" + NameFromNative("\x95\xca.jpg");
        test::WriteFile(target, "older");
        SaveParams params;
        params.format = fmt::kJpeg;
        params.bits = 24;
        params.quality = 20;
        int trashError = 0;
        // With serial set, the older file at the target is moved to the trash, and trashError
        // stays 0.
        QCOMPARE(WriteConverted(surface, pic, target, params, QSize(), 24, true, false, &trashError), 0);
        QCOMPARE(trashError, 0);
        // A JPEG starts with the bytes FF D8.
        QVERIFY(readAll(target).startsWith("\xff\xd8"));
        // The trash keeps the raw name of the file it received.
        QCOMPARE(readBytes(NativeName(home + "/xdg/Trash/files") + "/\x95\xca.jpg"), QByteArray("older"));
        // No .nubo temporaries remain in the folder.
        QCOMPARE(entries(dir).filter(".nubo").size(), 0);
    }

    // ---- settings not read completely ----

    void settingsNotReadWholeAreNeverWritten()
    {
        // Over the cap: values of the first part still read, nothing written back.
        QByteArray big = "[PicEnv]\nCacheSize=77\n";
        // The comment line alone is kMaxIniBytes long, so the file is over the cap even though the
        // value comes first.
        big += "; " + QByteArray(IniStore::kMaxIniBytes, 'x') + "\n";
        const QString f = test::WriteFile(w + "/big.ini", big);
        IniStore store(f);
        QCOMPARE(int(store.ReadIniInt("PicEnv", "CacheSize", 0)), 77);
        QVERIFY(!store.Writable());
        QVERIFY(!store.WriteIniInt("PicEnv", "CacheSize", 5));
        // A file the store did not read whole is never rewritten, so its size is unchanged.
        QCOMPARE(readAll(f).size(), big.size());

        // A FIFO in place of the settings file neither blocks nor gets replaced.
        const QString fifo = w + "/fifo.ini";
        QCOMPARE(::mkfifo(NativeName(fifo).constData(), 0644), 0);
        IniStore pipe(fifo);
        // With no writer on the FIFO, the read finds nothing and returns the default instead of
        // blocking.
        QCOMPARE(pipe.ReadIniString("PicEnv", "CopyDir", "def"), QString("def"));
        QVERIFY(!pipe.WriteIniString("PicEnv", "CopyDir", "/x"));
        struct stat st;
        // After the refused write, the FIFO is still a FIFO.
        QVERIFY(::lstat(NativeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    void unreadableSettingsAreNeverWritten()
    {
        const QString f = test::WriteFile(w + "/locked/nubo.ini", "[PicView]\nEndDir=/pics\n");
        // Mode 0200 makes the file writable but not readable.
        QCOMPARE(::chmod(NativeName(f).constData(), 0200), 0); // writable, not readable
        QCOMPARE(::chmod(NativeName(w + "/locked").constData(), 0777), 0);
        // Permissions do not stop root: the test takes another user's view of the file system.
        const int uid = ::setfsuid(65534);
        // The guard restores the file-system uid if the test skips or fails. It is dismissed below
        // so that the uid is restored before readAll reads the file.
        auto back = qScopeGuard([&] { ::setfsuid(uid); });
        if (::access(NativeName(f).constData(), R_OK) == 0 && ::open(NativeName(f).constData(), O_RDONLY) >= 0)
            QSKIP("cannot make a file unreadable here");
        IniStore store(f);
        // The store could not read the file, so it writes nothing rather than lose EndDir.
        QVERIFY(!store.WriteIniString("PicView", "EndDir", "/other"));
        back.dismiss();
        ::setfsuid(uid);
        QCOMPARE(readAll(f), QByteArray("[PicView]\nEndDir=/pics\n"));
    }

    void dirListKeepsLinesItPassedOver()
    {
        // A line longer than kMaxAliasLine and a line without a tab are both passed over by
        // LoadDirList.
        const QByteArray longLine = "long\t/" + QByteArray(kMaxAliasLine + 10, 'l');
        const QString f = test::WriteFile(w + "/dirlist.dat", "a\t/x\r\nno tab here\r\n" + longLine + "\r\n");
        QStringList list = LoadDirList(f);
        QCOMPARE(list, QStringList({ "a\t/x" }));
        list << "b\t/y";
        QVERIFY(SaveDirList(f, list));
        // The saved list comes first, followed by the lines passed over, unchanged: "a", "b", "no
        // tab here", then the long line.
        QCOMPARE(readAll(f), "a\t/x\r\nb\t/y\r\nno tab here\r\n" + longLine + "\r\n");

        // Over the size limit: never replaced by what little could be read.
        const QByteArray huge = "a\t/x\r\n" + QByteArray(kMaxDirListBytes, 'h') + "\r\n";
        const QString g = test::WriteFile(w + "/huge.dat", huge);
        // A file over kMaxDirListBytes was never read whole, so it is not replaced.
        QVERIFY(!SaveDirList(g, { "b\t/y" }));
        QCOMPARE(readAll(g).size(), huge.size());
    }

    // ---- names exactly as the file system spells them ----

    void namesMapLosslessly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << QByteArray("写真 .jpg") << QString("写真 .jpg");
        QTest::newRow("shift-jis") << kSjisName << QString("写真.jpg");
        // Bytes that cannot be decoded are shown as \xHH in upper-case hex: 0xFF becomes \xFF.
        QTest::newRow("stray bytes") << QByteArray("a\xff\xfe.jpg") << QString("a\\xFF\\xFE.jpg");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << QString("\\xED\\xB2\\x80");
        // A lead byte at the end of the name is shown as an escape, just like stray bytes.
        QTest::newRow("cut sequence") << QByteArray("a\xe5") << QString("a\\xE5");
    }
    void namesMapLosslessly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = NameFromNative(bytes);
        bool ok = false;
        // For every row, the bytes come back exactly and ok is set.
        QCOMPARE(NativeName(name, &ok), bytes);
        QVERIFY(ok);
        QCOMPARE(DisplayName(name), shown);
    }
    void uncarriableNamesAreRefused()
    {
        // A lone surrogate has no byte form, so file operations on the name are refused with
        // ErrPathNotFound.
        const QString bad = QString("a") + QChar(0xD800) + "b";
        QVERIFY(!IsCarriable(bad));
        QCOMPARE(RemoveFileForGood(w + "/" + bad), int(ErrPathNotFound));
    }

    // A Shift-JIS name beside the file named by its lossy decoding: every command acts on the
    // chosen one.
    void shiftJisNameBesideItsLookAlike()
    {
        const QByteArray dir = NativeName(w + "/src");
        QDir().mkpath(w + "/src");
        QDir().mkpath(w + "/dst");
        writeBytes(dir + "/" + kSjisName, "sjis");
        const QString lossy = QString::fromUtf8(kSjisName); // what a lossy decoder makes of it
        writeBytes(dir + "/" + lossy.toUtf8(), "look-alike");

        // Both names are listed, and neither is taken for the other.
        const QStringList names = ReadFolderNames(w + "/src", 0);
        QCOMPARE(names.size(), 2);
        const QString sjis = NameFromNative(kSjisName);
        QVERIFY(names.contains(sjis));

        ScriptedPrompter p;
        auto app = makeApp(p);
        app->settings.env.CopyDir = w + "/dst";
        // The row lists the folder, the names and their marks. The copy must reach the file with
        // the raw bytes.
        CopySelectedFiles(*app, FileRows { w + "/src", { sjis }, { true } });
        QCOMPARE(readBytes(NativeName(w + "/dst") + "/" + kSjisName), QByteArray("sjis"));
        QVERIFY(!exists(w + "/dst/" + lossy));

        // The question shows the name in its display form.
        p.ExpectAsk(DisplayName(sjis) + "を削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        QVERIFY(ImageFileDelete(*app, FileRows { w + "/src", { sjis }, { true } }));
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!exists(w + "/src/" + sjis));
        // Only the chosen file is deleted, and the look-alike keeps its contents.
        QCOMPARE(readAll(w + "/src/" + lossy), QByteArray("look-alike"));

        // The folder walker carries the name too.
        QDir().mkpath(w + "/tree");
        writeBytes(NativeName(w + "/tree") + "/" + kSjisName, "t");
        // The tree is copied into dst as dst/tree, carrying the raw name along.
        const TreeCopyResult copy = CopyFolderTree(*app, w + "/tree", w + "/dst");
        QVERIFY(copy.complete);
        QCOMPARE(readBytes(NativeName(w + "/dst/tree") + "/" + kSjisName), QByteArray("t"));
    }

    // A folder "pics " beside "pics": delete and copy act on the one chosen.
    void blanksInFolderNamesAreKept()
    {
        test::WriteFile(w + "/pics/a.jpg", "plain");
        test::WriteFile(w + "/pics /a.jpg", "blank");
        ScriptedPrompter p;
        // Deleting the folder tree asks once, and Yes is scripted.
        p.ExpectAsk("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        int state = 0;
        // A return of 0 means the folder tree was deleted.
        QCOMPARE(DeleteFolderTree(*app, w + "/pics ", state), 0);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!exists(w + "/pics "));
        QCOMPARE(readAll(w + "/pics/a.jpg"), QByteArray("plain"));

        // Copying into "dest " creates "dest /pics", and no folder without the blank.
        const TreeCopyResult copy = CopyFolderTree(*app, w + "/pics", w + "/dest ");
        QVERIFY(copy.complete);
        QCOMPARE(readAll(w + "/dest /pics/a.jpg"), QByteArray("plain"));
        QVERIFY(!exists(w + "/dest"));

        // The chosen destination keeps its blank through the settings file.
        IniStore ini(home + "/blank.ini");
        QVERIFY(ini.WriteIniString("PicEnv", "CopyDir", w + "/dest "));
        QCOMPARE(IniStore(home + "/blank.ini").ReadIniString("PicEnv", "CopyDir", ""), w + "/dest ");
        // PushDestination puts the new path first and keeps "dest" as a separate entry.
        QCOMPARE(PushDestination({ w + "/dest" }, w + "/dest "), QStringList({ w + "/dest ", w + "/dest" }));
        IniStore hist(home + "/hist.ini");
        // The history written and read back keeps the order and the blank.
        WriteDestinationHistory(hist, w + "/dest ", { w + "/dest ", w + "/dest" });
        QCOMPARE(ReadDestinationHistory(IniStore(home + "/hist.ini")), QStringList({ w + "/dest ", w + "/dest" }));
    }

    // The catalog acts on the file it lists: "a.jpg " is not "a.jpg".
    void catalogKeepsBlanksInNames()
    {
        test::WriteFile(w + "/a.jpg", "plain");
        test::WriteFile(w + "/a.jpg ", "blank");
        ScriptedPrompter p;
        // The question shows the name with its trailing blank.
        p.ExpectAsk("a.jpg を削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        CatalogListState cat;
        CatalogEntry e;
        e.name = "a.jpg ";
        cat.CatalogList << e;
        // Row 0 is the only marked row, and the count is 1.
        QVERIFY(DeleteMarkedFiles(*app, cat, w, { 0 }, 1, {}));
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!exists(w + "/a.jpg "));
        QCOMPARE(readAll(w + "/a.jpg"), QByteArray("plain"));
    }

    // ---- the trash ----

    void trashFailuresAskBeforeDeletingForGood_data()
    {
        // Each row makes the move to the trash fail: a 250-byte name, or a plain file where the
        // trash folder should be.
        QTest::addColumn<int>("nameBytes");
        QTest::addColumn<bool>("blockTrash");
        QTest::addColumn<bool>("forGood");
        QTest::newRow("250-byte name, kept") << 250 << false << false;
        QTest::newRow("250-byte name, deleted for good") << 250 << false << true;
        QTest::newRow("no trash can be made") << 5 << true << false;
    }
    void trashFailuresAskBeforeDeletingForGood()
    {
        QFETCH(int, nameBytes);
        QFETCH(bool, blockTrash);
        QFETCH(bool, forGood);
        // The name is exactly nameBytes long: 246 n's followed by ".jpg".
        const QString name = QString(nameBytes - 4, 'n') + ".jpg";
        test::WriteFile(w + "/" + name, "x");
        if (blockTrash)
            test::WriteFile(home + "/xdg/Trash", "not a folder");
        ScriptedPrompter p;
        // Delete is answered Yes. When the trash fails, a second question offers to delete for
        // good, and No keeps the file and makes ImageFileDelete return false.
        p.ExpectAsk(name + "を削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk(name + "はごみ箱に移せません。\r\nごみ箱に移せないものは完全に削除します。よろしいですか？",
                Buttons::YesNo, Icon::Exclamation, "", forGood ? Answer::Yes : Answer::No);
        auto app = makeApp(p);
        QElapsedTimer t;
        t.start();
        QCOMPARE(ImageFileDelete(*app, FileRows { w, { name }, { true } }), forGood);
        // The failing path must end within 20 seconds.
        QVERIFY(t.elapsed() < 20000);
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(exists(w + "/" + name), !forGood);
    }

    // ---- mount points ----

    void mountTableReadsEscapedPoints()
    {
        // The mount point is the fifth field, with \040 standing for a blank. The "garbage" line
        // is passed over.
        const MountTable t = MountTable::Parse("36 35 98:0 /mnt1 /mnt/my\\040disk rw - ext3 /dev/root rw\n"
                                               "garbage\n37 35 98:0 / / rw - ext4 /dev/vda rw\n");
        QCOMPARE(t.Points(), QSet<QByteArray>({ "/mnt/my disk", "/" }));
        QVERIFY(t.HasMountBelow("/mnt"));
        // Only points strictly below the given folder count, so the point itself has none.
        QVERIFY(!t.HasMountBelow("/mnt/my disk"));
    }

    // A bind mount of the same file system inside a tree: never walked, copied, counted or deleted.
    void bindMountInsideTreeIsLeftAlone()
    {
        test::WriteFile(w + "/outside/keep.jpg", "keep");
        test::WriteFile(w + "/tree/a.jpg", "a");
        QDir().mkpath(w + "/tree/sub/bound");
        // A bind mount needs privileges, so the test is skipped without them. The guard detaches
        // the mount at the end.
        if (::mount(NativeName(w + "/outside").constData(), NativeName(w + "/tree/sub/bound").constData(), nullptr,
                MS_BIND, nullptr)
            != 0)
            QSKIP("cannot make a bind mount here");
        auto unmount = qScopeGuard([&] { ::umount2(NativeName(w + "/tree/sub/bound").constData(), MNT_DETACH); });

        // Only a.jpg's single byte is counted, and keep.jpg, seen through the mount, is not.
        QCOMPARE(FolderSize(w + "/tree"), std::int64_t(1));
        ScriptedPrompter p;
        auto app = makeApp(p);
        FolderWalker walker(*app);
        walker.SearchFiles({ w + "/tree" }, "*.jpg");
        QCOMPARE(walker.matchCount, 1);

        const TreeCopyResult copy = CopyFolderTree(*app, w + "/tree", w + "/copy");
        QVERIFY(!exists(w + "/copy/tree/sub/bound/keep.jpg"));
        QVERIFY(!copy.complete); // so a folder move keeps its source

        // The mount point counts as protected, so neither removal reaches keep.jpg through it.
        QVERIFY(IsProtectedFolder(w + "/tree/sub/bound"));
        QVERIFY(!RemoveTreeContents(w + "/tree"));
        QCOMPARE(readAll(w + "/outside/keep.jpg"), QByteArray("keep"));
        int state = 2;
        QVERIFY(DeleteFolderTree(*app, w + "/tree", state) != 0);
        QCOMPARE(readAll(w + "/outside/keep.jpg"), QByteArray("keep"));
    }

    // ---- the cache root ----

    void cacheIsTouchedOnlyBelowItsMarkedRoot()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        QVERIFY(IsCacheRoot(home + "/cache"));
        test::WriteFile(home + "/cache/x.jpg", "c");
        // Clearing leaves only the marker file.
        QVERIFY(ClearCacheFolder(*app, home + "/cache"));
        QCOMPARE(entries(home + "/cache"), QStringList({ "CACHEDIR.TAG" }));

        // A setting that names a user's folder (cut short, or pointing elsewhere) empties nothing.
        test::WriteFile(w + "/pics/A.jpg", "mine");
        PicEnvSettings env;
        env.CacheDir = w + "/pics";
        // EnsureCacheFolder does not mark a folder that already holds the user's files.
        EnsureCacheFolder(home, env);
        QVERIFY(!IsCacheRoot(w + "/pics"));
        QVERIFY(!ClearCacheFolder(*app, w + "/pics"));
        QCOMPARE(readAll(w + "/pics/A.jpg"), QByteArray("mine"));
        // Nor does the thumbnail writer put anything there.
        ThumbnailOptions o;
        o.cacheDir = w + "/pics";
        ThumbnailRequest r;
        r.folder = w + "/pics";
        r.name = "B.jpg";
        ThumbnailResult result;
        QImage picture = noise(400, 300);
        // The thumbnail writer writes nothing below an unmarked folder.
        ScaleAndCacheThumbnail(o, r, picture.size(), picture, result);
        QCOMPARE(entries(w + "/pics"), QStringList({ "A.jpg" }));

        // A cache file that is the picture itself is never deleted with it, even under a marked root.
        QVERIFY(MarkCacheRoot(w));
        app->settings.env.CacheDir = w;
        // With w marked as the root, the cache path of pics/A.jpg falls inside w itself. A
        // symbolic link to the picture is tried first, with a copy as the fallback.
        const QString mirrored = CacheFilePath(w, w + "/pics/A.jpg");
        QDir().mkpath(DirectoryPart(mirrored));
        QVERIFY(::symlink(NativeName(w + "/pics/A.jpg").constData(), NativeName(mirrored).constData()) == 0
            || QFile::copy(w + "/pics/A.jpg", mirrored));
        DeleteCacheFileOf(*app, w + "/pics/A.jpg");
        QCOMPARE(readAll(w + "/pics/A.jpg"), QByteArray("mine"));
        // A cache path that resolves to the picture itself does not count as its cache file.
        QVERIFY(!IsCacheFileOf(w, w + "/pics/A.jpg", w + "/pics/A.jpg"));
    }

    // ---- folder moves ----

    // A file edited (same size) while the tree is copied stays in the source.
    void folderMoveKeepsSourceEditedDuringCopy()
    {
        test::WriteFile(w + "/tree/a.jpg", "aaaa");
        test::WriteFile(w + "/tree/b.jpg", "bbbb");
        struct Editor : TreeCopyObserver {
            QString edit;
            void Begin(const QString&, const QString&) override { }
            // Step's done counts the files copied so far. The first source is recorded, and once
            // it has been copied it is changed.
            void Step(int done, const QString& source, const QString&) override
            {
                if (done == 1)
                    edit = source;
                if (done == 2) { // the first file is copied: edit it, same size
                    QFile f(edit);
                    QVERIFY(f.open(QIODevice::ReadWrite));
                    f.write("AAAA");
                    f.close();
                    // The access time is left alone, and the modification time is set to a fixed
                    // old value. The size stays four bytes.
                    struct timespec t[2] = { { 0, UTIME_OMIT }, { 1000000000, 0 } };
                    ::utimensat(AT_FDCWD, NativeName(edit).constData(), t, 0);
                }
            }
            void Finish() override { }
        } editor;
        ScriptedPrompter p;
        auto app = makeApp(p);
        const TreeCopyResult copy = CopyFolderTree(*app, w + "/tree", w + "/dst", "*.*", &editor);
        QVERIFY(copy.complete);
        // The copy is complete, but RemoveCopiedSource refuses to remove a source that changed
        // after it was copied.
        QVERIFY(!RemoveCopiedSource(copy));
        QCOMPARE(readAll(editor.edit), QByteArray("AAAA"));
        // Only the edited file is left in the source, and b.jpg is removed.
        QCOMPARE(entries(w + "/tree"), QStringList({ FileNamePart(editor.edit) }));
    }

    // ---- special files ----

    void fifoNeverBlocksACopy()
    {
        const QString fifo = w + "/pipe.jpg";
        QCOMPARE(::mkfifo(NativeName(fifo).constData(), 0644), 0);
        // A FIFO source is refused with ErrPathFileAccess instead of blocking the copy.
        QCOMPARE(CopyFileSafely(fifo, w + "/copy.jpg", false, FileWriter::System()), int(ErrPathFileAccess));
        QCOMPARE(CopyDroppedFile(fifo, w + "/d"), int(ErrPathFileAccess));
        QVERIFY(!exists(w + "/copy.jpg"));
    }
};

NUBO_TEST_MAIN(TestDataSafety)
#include "tst_datasafety.moc"
