// The archiver through its command lines: round trips checked by other readers, changes,
// listing layout, path safety and damaged archives.
#include "archive/lharchive.h"
#include "archive/lhaformat.h"
#include "archive/unlha.h"
#include "archive/workextract.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

using namespace nubo;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines repeat with numbers cycling through 97 and 13 values, so the text compresses well; the
// roundTrip test relies on this to get an -lh5- member. The result is cut to exactly size bytes:
// TextBytes(300) gives 300 bytes, which the listing test expects to see as the size column.
QByteArray TextBytes(int size)
{
    QByteArray b;
    int i = 0;
    while (b.size() < size) {
        b += "line " + QByteArray::number(i % 97) + " of a picture catalogue, " + QByteArray::number(i * 7 % 13) + "\n";
        ++i;
    }
    b.truncate(size);
    return b;
}

// Random bytes do not shrink, so the archiver is expected to keep them stored as -lh0-.
QByteArray RandomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator g(42);
    for (char& c : b)
        c = static_cast<char>(g.generate() & 0xFF);
    return b;
}

// Every file below dir as relative path -> contents.
QMap<QString, QByteArray> Tree(const QString& dir)
{
    QMap<QString, QByteArray> m;
    // Only files are collected, dot files included, recursing into folders. Empty folders leave no
    // key, which is why roundTrip checks its empty folder separately.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Keys are relative to dir, so trees under different roots compare equal when their
        // contents match.
        m.insert(QDir(dir).relativeFilePath(f), ReadAll(f));
    }
    return m;
}

// Splits nothing itself: the whole line goes to lha::Unlha, and the printed output is dropped into
// a local string when the caller does not ask for it. Returns the archiver's exit code.
int Run(const QString& line, QString* out = nullptr, const lha::ArchiverHooks& hooks = {})
{
    QString o;
    const int rc = lha::Unlha(line, out ? out : &o, hooks);
    return rc;
}

// Names come in archive order, with a trailing slash on folders. On a read failure the list holds
// one "ERROR ..." item, so a failing QCOMPARE shows the reader's message.
QStringList Members(const QString& archive)
{
    QList<lha::Entry> entries;
    QString error;
    if (!lha::ReadEntries(archive, &entries, &error))
        return { QStringLiteral("ERROR ") + error };
    QStringList names;
    for (const lha::Entry& e : entries)
        names << e.path + (e.isDirectory() ? QStringLiteral("/") : QString());
    return names;
}

// An archive with one stored member whose name is raw bytes (for hostile names).
QByteArray HandMadeArchive(const QByteArray& name, const QByteArray& data, std::uint16_t mode = 0,
                           const QByteArray& method = "-lh0-")
{
    // Size and packed size both equal the data length, and the CRC-16 covers the data. The mtime
    // is fixed so headers are the same on every run. A mode is set only when nonzero, so plain
    // members carry no Unix mode at all. Tests build links by passing mode 0120777 with a name of
    // the form "link|target".
    lha::Entry e;
    e.rawPath = name;
    e.methodId = method;
    e.method = lha::Method::Stored;
    e.size = e.packedSize = static_cast<std::uint64_t>(data.size());
    e.crc = lha::Crc16(0, data.constData(), static_cast<std::size_t>(data.size()));
    e.mtime = 1000000000;
    if (mode)
        e.unixMode = mode;
    // No closing zero byte is added here; callers append one after their last member.
    return lha::BuildLevel2Header(e) + data;
}

// A level-2 header whose 64-bit packed size wraps dataOffset + packedSize back to the header
// itself: a reader that adds without checking walks it for ever.
QByteArray LoopArchive()
{
    // The header is built twice: once to measure its length, then again with a packed size chosen
    // from that length.
    lha::Entry e;
    e.rawPath = "loop.jpg";
    e.methodId = "-lh5-";
    e.method = lha::Method::Lh5;
    e.size = 10;
    // A size above 32 bits, so the measured header has the same layout and length as the final one
    // with a size near 2^64.
    e.packedSize = std::uint64_t(1) << 40; // any 64-bit size: only the header's length matters here
    const auto length = static_cast<std::uint64_t>(lha::BuildLevel2Header(e).size());
    // Unsigned wrap: 0 - length is 2^64 - length. The data starts right after the header at offset
    // length, so the next header would be at length + 2^64 - length, which wraps to 0, the start
    // of the file. With a 40-byte header the packed size is 2^64 - 40.
    e.packedSize = 0 - length;
    // Only the header is returned, with no data and no closing byte; headerWalk checks that the
    // file stays under 100 bytes.
    return lha::BuildLevel2Header(e);
}

} // namespace

// Tests that share the fixture directory build paths with D(); the others make a QTemporaryDir of
// their own, so their listings hold only what they wrote.
class TestLhArchive : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Maps a relative path into the shared temporary directory.
    QString D(const QString& rel) const { return dir_.filePath(rel); }

private slots:
    void cleanupTestCase() { test::RemoveTemporary(dir_); }

    // Points XDG_DATA_HOME into the temporary directory and creates Trash/files and Trash/info
    // there. The move command's trash then lands inside the test directory instead of the user's
    // trash.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("xdg")).toLocal8Bit());
        QDir().mkpath(dir_.filePath(QStringLiteral("xdg/Trash/files")));
        QDir().mkpath(dir_.filePath(QStringLiteral("xdg/Trash/info")));
    }

    // Folders, empty files, a Japanese name, text that shrinks and noise that does not.
    void roundTrip()
    {
        // Members cover a large text that compresses, noise that does not, an empty file, a
        // Japanese name in a Japanese folder, nested folders and an empty folder.
        const QString src = D(QStringLiteral("rt/src"));
        test::WriteFile(src + QStringLiteral("/text.txt"), TextBytes(200000));
        test::WriteFile(src + QStringLiteral("/noise.bin"), RandomBytes(70000));
        test::WriteFile(src + QStringLiteral("/empty.dat"), QByteArray());
        test::WriteFile(src + QString::fromUtf8("/写真/ｶﾗｰ画像１.jpg"), TextBytes(5000));
        test::WriteFile(src + QStringLiteral("/sub/deeper/a.txt"), "abc");
        QDir().mkpath(src + QStringLiteral("/emptydir"));
        const QString arc = D(QStringLiteral("rt/out.lzh"));
        // Each name is added in a call of its own. The token ending in "/" is the base folder, and
        // the member name is given relative to it and quoted by QuoteToken. Every call after the
        // first adds to the same archive.
        for (const QString& f : { QStringLiteral("text.txt"), QStringLiteral("noise.bin"), QStringLiteral("empty.dat"),
                                  QString::fromUtf8("写真"), QStringLiteral("sub"), QStringLiteral("emptydir") })
            QCOMPARE(Run(QStringLiteral("a ") + arc + QLatin1Char(' ') + src + QStringLiteral("/ ") + lha::QuoteToken(f)), 0);

        QList<lha::Entry> entries;
        QString error;
        QVERIFY2(lha::ReadEntries(arc, &entries, &error), qPrintable(error));
        QMap<QString, lha::Entry> byName;
        for (const lha::Entry& e : entries) {
            // Every member written by the archiver uses a level-2 header.
            QCOMPARE(e.level, 2);
            byName.insert(e.path, e);
        }
        QCOMPARE(byName.value(QStringLiteral("text.txt")).methodId, QByteArray("-lh5-"));
        QCOMPARE(byName.value(QStringLiteral("noise.bin")).methodId, QByteArray("-lh0-"));
        QVERIFY(byName.value(QStringLiteral("emptydir")).isDirectory());
        const lha::Entry jp = byName.value(QString::fromUtf8("写真/ｶﾗｰ画像１.jpg"));
        // The header holds the name as EncodeName bytes, and the next check proves these differ
        // from UTF-8.
        QCOMPARE(jp.rawPath, lha::EncodeName(QString::fromUtf8("写真/ｶﾗｰ画像１.jpg")));
        QVERIFY(jp.rawPath != jp.path.toUtf8()); // Shift-JIS in the header

        // Our own reader, into UTF-8 names.
        const QString out = D(QStringLiteral("rt/ours"));
        // With no member token, "x" extracts every member under the destination folder.
        QCOMPARE(Run(QStringLiteral("x ") + arc + QLatin1Char(' ') + out + QLatin1Char('/')), 0);
        // Tree sees only files, so the empty folder is checked on the next line.
        QCOMPARE(Tree(out), Tree(src));
        QVERIFY(QFileInfo(out + QStringLiteral("/emptydir")).isDir());
        // Modification times are compared in whole seconds.
        QCOMPARE(QFileInfo(out + QStringLiteral("/text.txt")).lastModified().toSecsSinceEpoch(),
                 QFileInfo(src + QStringLiteral("/text.txt")).lastModified().toSecsSinceEpoch());

        // Other readers: every byte the same; lhasa keeps the Shift-JIS bytes of the name.
        const QString lhasa = QStandardPaths::findExecutable(QStringLiteral("lhasa"));
        const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
        // Skipping here keeps the checks already passed above; only the checks with outside
        // readers are skipped.
        if (lhasa.isEmpty() || bsdtar.isEmpty())
            QSKIP("lhasa or bsdtar not installed (Debian: lhasa, libarchive-tools)");
        QProcess p;
        p.setProgram(lhasa);
        p.setArguments({ QStringLiteral("t"), arc });
        p.start();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // "rror" matches both "Error" and "error" in lhasa's output.
        QVERIFY2(!p.readAllStandardOutput().contains("rror"), "lhasa reports an error");

        const QString theirs = D(QStringLiteral("rt/lhasa"));
        QDir().mkpath(theirs);
        p.setWorkingDirectory(theirs);
        // "xq" extracts quietly into the working directory set just above.
        p.setArguments({ QStringLiteral("xq"), arc });
        p.start();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // lhasa writes the name bytes as stored, so the path is built from the encoded bytes and
        // checked with stat. A QString path would go through the locale's encoding and miss the
        // file.
        const QByteArray sjisPath = QFile::encodeName(theirs) + '/' + lha::EncodeName(QString::fromUtf8("写真/ｶﾗｰ画像１.jpg"));
        struct stat st {};
        QVERIFY(::stat(sjisPath.constData(), &st) == 0);
        QCOMPARE(static_cast<qint64>(st.st_size), 5000);
        // Tree decodes names through the locale, so the Japanese folder is left out of this byte
        // comparison; its one file was already checked by size.
        QMap<QString, QByteArray> lt = Tree(theirs), ours = Tree(src);
        for (auto it = ours.cbegin(); it != ours.cend(); ++it)
            if (!it.key().startsWith(QString::fromUtf8("写真")))
                QCOMPARE(lt.value(it.key()), it.value());

        const QString bsd = D(QStringLiteral("rt/bsdtar"));
        QDir().mkpath(bsd);
        p.setWorkingDirectory(bsd);
        p.setProgram(bsdtar);
        // bsdtar takes names as they are in the locale unless told the archive's code page.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With a UTF-8 locale and hdrcharset=CP932, bsdtar turns the stored names into UTF-8. The
        // whole tree, Japanese name included, must then match the source.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setArguments({ QStringLiteral("--options"), QStringLiteral("hdrcharset=CP932"), QStringLiteral("-xf"), arc });
        p.start();
        QVERIFY(p.waitForFinished());
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(Tree(bsd), ours);
    }

    // Add, update, move, delete and rename rewrite the archive; failures leave it as it was.
    void changes()
    {
        const QString src = D(QStringLiteral("ch/src"));
        const QString arc = D(QStringLiteral("ch/a.lzh"));
        test::WriteFile(src + QStringLiteral("/one.txt"), "first");
        test::WriteFile(src + QStringLiteral("/two.txt"), "second");
        test::WriteFile(src + QStringLiteral("/three.txt"), "third");
        // The first call creates the archive and the second appends to it.
        QCOMPARE(Run(QStringLiteral("a %1 %2/ one.txt").arg(arc, src)), 0);
        QCOMPARE(Run(QStringLiteral("a %1 %2/ two.txt").arg(arc, src)), 0);
        // A missing third file stops that call; the first two stay.
        QVERIFY(Run(QStringLiteral("a %1 %2/ missing.txt").arg(arc, src)) != 0);
        QCOMPARE(Members(arc), (QStringList{ "one.txt", "two.txt" }));

        // Update replaces only what is newer on disk.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        test::WriteFile(src + QStringLiteral("/one.txt"), "changed");
        QFile f1(src + QStringLiteral("/one.txt"));
        QVERIFY(f1.open(QIODevice::ReadWrite) && f1.setFileTime(old, QFileDevice::FileModificationTime));
        f1.close();
        QCOMPARE(Run(QStringLiteral("u %1 %2").arg(arc, src + QStringLiteral("/one.txt"))), 0);
        QByteArray data;
        QString error;
        QVERIFY(lha::ReadMember(arc, QStringLiteral("one.txt"), &data, 1 << 20, &error));
        QCOMPARE(data, QByteArray("first"));
        QVERIFY(f1.open(QIODevice::ReadWrite) && f1.setFileTime(old.addDays(10), QFileDevice::FileModificationTime));
        f1.close();
        QCOMPARE(Run(QStringLiteral("u %1 %2").arg(arc, src + QStringLiteral("/one.txt"))), 0);
        QVERIFY(lha::ReadMember(arc, QStringLiteral("one.txt"), &data, 1 << 20, &error));
        QCOMPARE(data, QByteArray("changed"));

        // Move: stored, then the file goes to the trash.
        QCOMPARE(Run(QStringLiteral("m %1 %2").arg(arc, src + QStringLiteral("/three.txt"))), 0);
        QVERIFY(!QFileInfo::exists(src + QStringLiteral("/three.txt")));
        QCOMPARE(Members(arc), (QStringList{ "one.txt", "two.txt", "three.txt" }));

        // Delete and rename, with the work folder token and "-n" as the windows send them.
        const QString work = D(QStringLiteral("ch/work")) + QLatin1Char('/');
        QCOMPARE(Run(QStringLiteral("d %1 %2 two.txt -n").arg(arc, work)), 0);
        QCOMPARE(Members(arc), (QStringList{ "one.txt", "three.txt" }));
        // Deleting a member that is not there gives its own code, ArcNoMember, rather than a
        // general failure.
        QCOMPARE(Run(QStringLiteral("d %1 %2 nothere.txt").arg(arc, work)), int(lha::ArcNoMember));
        lha::ArchiverHooks hooks;
        QString asked;
        // The hook receives the member name and supplies the new one. A later hook returning
        // nullopt makes the rename end with ArcCancelled.
        hooks.askNewName = [&](const QString& m) -> std::optional<QString> {
            asked = m;
            return QStringLiteral("uno.txt");
        };
        QCOMPARE(Run(QStringLiteral("n %1 %2 one.txt").arg(arc, work), nullptr, hooks), 0);
        QCOMPARE(asked, QStringLiteral("one.txt"));
        QCOMPARE(Members(arc), (QStringList{ "uno.txt", "three.txt" }));
        hooks.askNewName = [](const QString&) -> std::optional<QString> { return std::nullopt; };
        QCOMPARE(Run(QStringLiteral("n %1 %2 uno.txt").arg(arc, work), nullptr, hooks), int(lha::ArcCancelled));
        // Without a work folder token the third token is the new name. It is already taken by
        // three.txt, so the rename fails and both members stay as they were.
        QVERIFY(Run(QStringLiteral("n %1 uno.txt three.txt").arg(arc)) != 0); // the name is taken
        QCOMPARE(Members(arc), (QStringList{ "uno.txt", "three.txt" }));
        // A renamed member keeps its data.
        QVERIFY(lha::ReadMember(arc, QStringLiteral("uno.txt"), &data, 1 << 20, &error));
        QCOMPARE(data, QByteArray("changed"));

        // Extracting one member with an empty member token (two blanks) and "-n" takes all.
        QCOMPARE(Run(QStringLiteral("x %1 %2  -n").arg(arc, work)), 0);
        QVERIFY(QFileInfo::exists(work + QStringLiteral("uno.txt")) && QFileInfo::exists(work + QStringLiteral("three.txt")));
        // No leftovers of the temporary archives.
        QCOMPARE(QDir(D(QStringLiteral("ch"))).entryList(QDir::Files | QDir::Hidden), QStringList{ "a.lzh" });
    }

    void listing()
    {
        const QString src = D(QStringLiteral("ls"));
        const QString arc = D(QStringLiteral("ls/l.lzh"));
        const QString longName = QStringLiteral("a-rather-long-picture-name-that-runs-past-the-column.jpg");
        // Three 300-byte files, one of them with a name longer than the name column.
        for (const QString& n : { QStringLiteral("x.jpg"), QString::fromUtf8("日本語の名前.gif"), longName })
            test::WriteFile(src + QLatin1Char('/') + n, TextBytes(300));
        for (const QString& n : { QStringLiteral("x.jpg"), QString::fromUtf8("日本語の名前.gif"), longName })
            QCOMPARE(Run(QStringLiteral("a %1 %2/ %3").arg(arc, src, n)), 0);
        QString out;
        QCOMPARE(Run(QStringLiteral("l ") + arc, &out), 0);
        // The listing's separator line is 76 characters plus CRLF. So "\r\n" sits at offsets 76
        // and 77 counted from the first "--", that is sep + 78 - 2.
        const qsizetype sep = out.indexOf(QLatin1String("--"));
        QVERIFY(sep > 0);
        QCOMPARE(out.mid(sep + 78 - 2, 2), QStringLiteral("\r\n"));
        const QStringList entries = lha::ParseListing(out);
        QCOMPARE(entries.size(), 3);
        // Each entry line is expected to be 59 characters long.
        QCOMPARE(entries[0].size(), 59);
        QCOMPARE(lha::ListingMemberName(entries[0]), QStringLiteral("x.jpg"));
        QCOMPARE(lha::ListingMemberName(entries[1]), QString::fromUtf8("日本語の名前.gif"));
        QVERIFY(entries[1].contains(QStringLiteral("300")));
        // A long name keeps the grid: the next line still starts 76 characters on.
        QVERIFY(longName.startsWith(lha::ListingMemberName(entries[2]).left(40)));

        // The parse rules on their own: the first line is always taken, and without a closing
        // separator the entries run to the end.
        const QString head = QStringLiteral("head\r\n") + QString(76, QLatin1Char('-')) + QStringLiteral("\r\n");
        const QString line = QString(74, QLatin1Char('e')) + QStringLiteral("\r\n");
        // With no closing separator, all three lines after the separator are entries.
        QCOMPARE(lha::ParseListing(head + line + line + line).size(), 3);
        // The second dash line comes right after the separator, so it is the first line and is
        // taken as an entry even though it looks like a closing separator; the count is 1.
        QCOMPARE(lha::ParseListing(head + QString(76, QLatin1Char('-'))).size(), 1);
        QCOMPARE(lha::ParseListing(QStringLiteral("no separator")).size(), 0);
        // Leading blanks and the columns after the name are dropped.
        QCOMPARE(lha::ListingMemberName(QStringLiteral("  name.jpg   123  ")), QStringLiteral("name.jpg"));
        // Command lines: blanks inside names are quoted, doubled blanks are empty tokens.
        QCOMPARE(lha::SplitCommandLine(QStringLiteral("x a.lzh w/  -n")),
                 (QStringList{ "x", "a.lzh", "w/", "", "-n" }));
        // Joining and splitting again gives the same list, including a blank inside a path and a
        // double quote inside a name.
        QCOMPARE(lha::SplitCommandLine(lha::JoinCommandLine({ "a", "/x/my pics.lzh", "a\"b" })),
                 (QStringList{ "a", "/x/my pics.lzh", "a\"b" }));
    }

    // Members load through the work folder, each load under a name of its own; lists name a
    // member by its file name; what was extracted is removed inside the work folder only.
    void workExtract()
    {
        const QString src = D(QStringLiteral("wx/src"));
        test::WriteFile(src + QStringLiteral("/pics/a.jpg"), "AAA");
        test::WriteFile(src + QStringLiteral("/b.png"), "BBB");
        test::WriteFile(src + QStringLiteral("/notes.txt"), "text");
        const QString arc = D(QStringLiteral("wx/p.lzh"));
        // Adding the folder "pics" gives the member "pics/a.jpg".
        QCOMPARE(Run(QStringLiteral("a %1 %2/ pics").arg(arc, src)), 0);
        QCOMPARE(Run(QStringLiteral("a %1 %2/ b.png").arg(arc, src)), 0);
        QCOMPARE(Run(QStringLiteral("a %1 %2/ notes.txt").arg(arc, src)), 0);
        // Everything but .txt counts as a picture, so notes.txt is left out while the archive
        // order of the others is kept.
        const auto isPic = [](const QString& n) { return !n.endsWith(QLatin1String(".txt")); };
        QCOMPARE(lha::PictureMembers(arc, isPic), (QStringList{ "pics/a.jpg", "b.png" }));
        const QString work = D(QStringLiteral("wx/work"));
        QString first, second;
        QCOMPARE(lha::WorkExtract(work, arc, QStringLiteral("pics/a.jpg"), &first), 0);
        QCOMPARE(lha::WorkExtract(work, arc, QStringLiteral("pics/a.jpg"), &second), 0);
        // Two loads of the same member get different paths, so a second load does not overwrite a
        // file the first one returned.
        QVERIFY(first != second);
        QVERIFY(first.endsWith(QLatin1String("a.jpg")));
        QCOMPARE(ReadAll(first), QByteArray("AAA"));
        QCOMPARE(ReadAll(second), QByteArray("AAA"));
        QString byName, none;
        // A bare file name finds the member in its folder, "pics/a.jpg".
        QCOMPARE(lha::WorkExtract(work, arc, QStringLiteral("a.jpg"), &byName), 0);
        QCOMPARE(ReadAll(byName), QByteArray("AAA"));
        // An unknown member gives ArcNoMember and leaves the out path empty.
        QCOMPARE(lha::WorkExtract(work, arc, QStringLiteral("c.jpg"), &none), int(lha::ArcNoMember));
        QVERIFY(none.isEmpty());
        QVERIFY(lha::WorkExtract(work, D(QStringLiteral("wx/missing.lzh")), QStringLiteral("a.jpg"), &none) != 0);

        // The whole archive into a folder of its own, two extractions apart.
        QString folder1, folder2;
        QList<lha::WorkFile> files;
        QCOMPARE(lha::WorkExtractAll(work, arc, &folder1, &files), 0);
        // Each whole-archive extraction gets a folder of its own. The list holds three entries
        // after the second call, so it does not keep both extractions.
        QCOMPARE(lha::WorkExtractAll(work, arc, &folder2, &files), 0);
        QVERIFY(folder1 != folder2);
        QCOMPARE(files.size(), 3);
        // Entries follow archive order: pics/a.jpg, then b.png, then notes.txt.
        QCOMPARE(files[0].member, QStringLiteral("pics/a.jpg"));
        QCOMPARE(ReadAll(files[1].path), QByteArray("BBB"));

        // Removal stays inside the work folder.
        const QString outside = D(QStringLiteral("wx/keep.txt"));
        test::WriteFile(outside, "keep");
        // A path outside the work folder and the work folder itself are both left alone; the next
        // checks prove it.
        lha::RemoveWorkFiles(work, outside);
        lha::RemoveWorkFiles(work, work);
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(first));
        for (const QString& p : { first, second, byName, folder1, folder2 }) {
            // Single loaded files and whole extraction folders are both removed, which empties the
            // work folder.
            lha::RemoveWorkFiles(work, p);
            QVERIFY2(!QFileInfo::exists(p), qPrintable(p));
        }
        QVERIFY(QDir(work).isEmpty());

        // Deleting and renaming a member by the name a list carries; the folder inside stays.
        QCOMPARE(lha::RenameMember(arc, QStringLiteral("a.jpg"), QStringLiteral("z.jpg")), 0);
        QCOMPARE(lha::PictureMembers(arc, isPic), (QStringList{ "pics/z.jpg", "b.png" }));
        // A new name that climbs with ".." is refused, and so is a member that does not exist.
        QVERIFY(lha::RenameMember(arc, QStringLiteral("b.png"), QStringLiteral("../b.png")) != 0);
        QVERIFY(lha::RenameMember(arc, QStringLiteral("nothere.png"), QStringLiteral("x.png")) != 0);
        QCOMPARE(lha::DeleteMember(arc, QStringLiteral("z.jpg")), 0);
        // A second delete of the same name reports ArcNoMember.
        QCOMPARE(lha::DeleteMember(arc, QStringLiteral("z.jpg")), int(lha::ArcNoMember));
        QCOMPARE(lha::PictureMembers(arc, isPic), (QStringList{ "b.png" }));
        QString out;
        QCOMPARE(Run(QStringLiteral("l ") + arc, &out), 0);
        // Members left out of the picture list are still in the archive.
        QVERIFY(out.contains(QLatin1String("notes.txt")));
    }

    // The header walk always moves forward and stops at a bounded member count.
    void headerWalk()
    {
        QTemporaryDir tmp;
        const QString loop = tmp.filePath(QStringLiteral("loop.lzh"));
        test::WriteFile(loop, LoopArchive());
        // The file holds only the looping header.
        QVERIFY(QFileInfo(loop).size() < 100);
        // The member is read once: the walk does not return to the header the wrapped size points
        // at.
        QCOMPARE(Members(loop), QStringList { "loop.jpg" });
        QString out;
        QCOMPARE(Run(QStringLiteral("l ") + loop, &out), 0);
        QCOMPARE(lha::ParseListing(out).size(), 1);

        // Empty members, one header after another, one more than the cap.
        lha::Entry e;
        e.methodId = "-lh0-";
        e.method = lha::Method::Stored;
        QByteArray many;
        for (int i = 0; i <= lha::kMaxMembers; ++i) {
            e.rawPath = QByteArray::number(i);
            many += lha::BuildLevel2Header(e);
        }
        const QString big = tmp.filePath(QStringLiteral("many.lzh"));
        // A closing zero byte follows, so the cap is the only thing that can stop the walk with an
        // error.
        test::WriteFile(big, many + QByteArray(1, '\0'));
        QList<lha::Entry> entries;
        QString error;
        // The read fails with a message about members and keeps exactly kMaxMembers entries.
        QVERIFY(!lha::ReadEntries(big, &entries, &error));
        QVERIFY2(error.contains(QStringLiteral("members")), qPrintable(error));
        QCOMPARE(entries.size(), lha::kMaxMembers);
    }

    // Member names on the command line are exact: "a.jpg " is not "a.jpg".
    void exactMemberNames()
    {
        QTemporaryDir tmp;
        const QString arc = tmp.filePath(QStringLiteral("t.lzh"));
        // Two members whose names differ only by a trailing blank.
        test::WriteFile(
            arc, HandMadeArchive("a.jpg", "plain") + HandMadeArchive("a.jpg ", "blank") + QByteArray(1, '\0'));
        const QString dest = tmp.filePath(QStringLiteral("out"));
        QString out;
        // The QStringList form of Unlha takes tokens as they are, so the trailing blank reaches
        // the archiver. Only the member with the blank is extracted, with its own contents.
        QCOMPARE(lha::Unlha(QStringList { "x", arc, dest + QLatin1Char('/'), "a.jpg " }, &out), 0);
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList { "a.jpg " });
        QCOMPARE(ReadAll(dest + QStringLiteral("/a.jpg ")), QByteArray("blank"));
        // Renaming "a.jpg " to "b.jpg" leaves the plain "a.jpg" untouched.
        QCOMPARE(lha::Unlha(QStringList { "n", arc, "a.jpg ", "b.jpg" }, &out), 0);
        QCOMPARE(Members(arc), (QStringList { "a.jpg", "b.jpg" }));
        // The name is renamed back, and the delete then removes only the member with the blank;
        // the plain member keeps "plain".
        QCOMPARE(lha::Unlha(QStringList { "n", arc, "b.jpg", "a.jpg " }, &out), 0);
        QCOMPARE(lha::Unlha(QStringList { "d", arc, "a.jpg " }, &out), 0);
        QCOMPARE(Members(arc), QStringList { "a.jpg" });
        QByteArray kept;
        QString error;
        // 100 bytes is the largest size the read is allowed to accept here.
        QVERIFY(lha::ReadMember(arc, QStringLiteral("a.jpg"), &kept, 100, &error));
        QCOMPARE(kept, QByteArray("plain"));
    }

    // Extraction never writes outside the destination.
    void pathSafety_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        // Names containing "|" are links: the part before it is the link name and the part after
        // it is the target, with mode 0120777 marking a symbolic link. Refused rows must fail and
        // name the member.
        QTest::newRow("dotdot") << QByteArray("../evil.txt") << 0 << true;
        QTest::newRow("inner dotdot") << QByteArray("a/../../evil.txt") << 0 << true;
        QTest::newRow("drive") << QByteArray("C:/evil.txt") << 0 << true;
        QTest::newRow("backslash dotdot") << QByteArray("..\\evil.txt") << 0 << true;
        QTest::newRow("link out") << QByteArray("lnk|../../outside") << 0120777 << true;
        QTest::newRow("link absolute") << QByteArray("lnk|/etc") << 0120777 << true;
        // A leading slash is not refused: the member is expected to land inside the destination.
        QTest::newRow("leading slash stays inside") << QByteArray("/inside.txt") << 0 << false;
        // sub/lnk pointing to ../x.txt resolves to x.txt directly in the destination, so it is
        // allowed.
        QTest::newRow("link inside") << QByteArray("sub/lnk|../x.txt") << 0120777 << false;
    }
    void pathSafety()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QTemporaryDir tmp;
        const QString arc = tmp.filePath(QStringLiteral("evil.lzh"));
        test::WriteFile(arc, HandMadeArchive(name, "payload", static_cast<std::uint16_t>(mode)) + QByteArray(1, '\0'));
        // The destination is nested under a/b so that names climbing out would land in folders
        // this test can list afterwards.
        const QString dest = tmp.filePath(QStringLiteral("a/b/dest"));
        QString out;
        const int rc = lha::Unlha(QStringList{ "x", arc, dest + QLatin1Char('/') }, &out);
        if (refused) {
            QVERIFY(rc != 0);
            // The output must contain the member name: the part before "|", decoded, with
            // backslashes shown as slashes. For example "..\\evil.txt" must appear as
            // "../evil.txt", and "lnk|/etc" as "lnk".
            QVERIFY2(out.contains(lha::DecodeName(name.left(name.indexOf('|') < 0 ? name.size() : name.indexOf('|')))
                                      .replace(QLatin1Char('\\'), QLatin1Char('/'))),
                     qPrintable(out));
        } else {
            QVERIFY2(rc == 0, qPrintable(out));
        }
        // Nothing appeared next to the destination.
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("a/b"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{ "dest" });
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{ "a", "evil.lzh" }));
    }

    // Links resolve through the links extracted before them (and those already in the
    // destination): none may lead outside, nor be cut short by a NUL.
    void linksThroughLinks_data()
    {
        // Each item is a link, "name|target", made with mode 0120777 and no data.
        QTest::addColumn<QByteArrayList>("members"); // name|target, in archive order
        QTest::addColumn<QString>("refused"); // empty: all extracted
        // y points to the destination itself, so y/y/y/y is still the destination, and four ".."
        // then climb to the temporary root. Read as text alone, y/y/y/y/../../../.. is ".", which
        // would look inside.
        QTest::newRow("dot, then four levels up") << QByteArrayList { "y|.", "z|y/y/y/y/../../../.." } << "z";
        // sub/a points to "..", that is the destination, so sub/a/.. is the destination's parent.
        // As text alone it reads as "sub".
        QTest::newRow("up through a link") << QByteArrayList { "sub/a|..", "c|sub/a/.." } << "c";
        // The target is 7 bytes with a NUL after "..". Cut at the NUL it would become "..", which
        // leads out of the destination.
        QTest::newRow("NUL in the folder part") << QByteArrayList { QByteArray("x|..\0/z", 7) } << "x";
        // p and q point at each other, so p/x never resolves and r is refused.
        QTest::newRow("link loop") << QByteArrayList { "p|q", "q|p", "r|p/x" } << "r";
        // sub/a/sub resolves to the destination's own sub folder, which is inside.
        QTest::newRow("through a link, inside") << QByteArrayList { "sub/a|..", "b|sub/a/sub" } << "";
        QTest::newRow("dot link, down") << QByteArrayList { "y|.", "w|y/y/sub" } << "";
    }
    void linksThroughLinks()
    {
        QFETCH(QByteArrayList, members);
        QFETCH(QString, refused);
        QTemporaryDir tmp;
        const QString arc = tmp.filePath(QStringLiteral("links.lzh"));
        QByteArray bytes;
        for (const QByteArray& m : members)
            bytes += HandMadeArchive(m, QByteArray(), 0120777);
        test::WriteFile(arc, bytes + QByteArray(1, '\0'));
        // Four levels of folders above the destination keep the four-level climb of the first row
        // inside the temporary directory.
        const QString dest = tmp.filePath(QStringLiteral("a/b/c/dest"));
        QString out;
        const int rc = lha::Unlha(QStringList { "x", arc, dest + QLatin1Char('/') }, &out);
        if (refused.isEmpty()) {
            QVERIFY2(rc == 0, qPrintable(out));
        } else {
            QVERIFY(rc != 0);
            QVERIFY2(
                out.startsWith(refused + QLatin1Char(':')) && out.contains(QStringLiteral("outside")), qPrintable(out));
            QVERIFY(!QFileInfo(dest + QLatin1Char('/') + refused).isSymLink());
        }
        // Every link made resolves inside the destination.
        QDirIterator it(dest, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (!f.isSymLink())
                continue;
            // A link that does not resolve, such as one in a loop, has an empty canonical path and
            // is accepted. Any other link must lead to the destination or below it, and the added
            // "/" keeps a sibling such as "dest2" from passing the prefix test.
            const QString real = f.canonicalFilePath();
            QVERIFY2(real.isEmpty() || real == QFileInfo(dest).canonicalFilePath()
                    || real.startsWith(QFileInfo(dest).canonicalFilePath() + QLatin1Char('/')),
                qPrintable(f.filePath() + QStringLiteral(" -> ") + real));
        }
    }

    // A link already at the destination is never followed.
    void existingLinkNotFollowed()
    {
        QTemporaryDir tmp;
        const QString outside = tmp.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside);
        const QString dest = tmp.filePath(QStringLiteral("dest"));
        QDir().mkpath(dest);
        // sub is a link to a folder outside, and file.txt is a link to a file outside that does
        // not exist yet.
        QVERIFY(QFile::link(outside, dest + QStringLiteral("/sub")));
        QVERIFY(QFile::link(outside + QStringLiteral("/target.txt"), dest + QStringLiteral("/file.txt")));
        const QString arc = tmp.filePath(QStringLiteral("a.lzh"));
        test::WriteFile(arc, HandMadeArchive("sub/x.txt", "one") + HandMadeArchive("file.txt", "two") + QByteArray(1, '\0'));
        QString out;
        // Extracting sub/x.txt would write through the sub link, so it is refused with "not
        // followed".
        QVERIFY(lha::Unlha(QStringList{ "x", arc, dest + QLatin1Char('/'), "sub/x.txt" }, &out) != 0);
        QVERIFY(out.contains(QStringLiteral("not followed")));
        // file.txt succeeds by putting a regular file in place of the link: the outside folder
        // stays empty, and the new file is no link and holds "two".
        QCOMPARE(lha::Unlha(QStringList{ "x", arc, dest + QLatin1Char('/'), "file.txt" }, &out), 0);
        QVERIFY(QDir(outside).isEmpty());
        QVERIFY(!QFileInfo(dest + QStringLiteral("/file.txt")).isSymLink());
        QCOMPARE(ReadAll(dest + QStringLiteral("/file.txt")), QByteArray("two"));
    }

    // Damaged archives end in a clear error, leave no file behind and never allocate what a
    // header claims.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("reason");
        // A valid stored member with a closing zero byte, used as the base for several broken
        // copies.
        const QByteArray good = HandMadeArchive("pic.jpg", TextBytes(3000)) + QByteArray(1, '\0');
        QByteArray badCrc = good;
        // The last byte is the closing zero, so the byte ten from the end lies in the 3000 data
        // bytes. Changing it breaks only the data CRC.
        badCrc[badCrc.size() - 10] = static_cast<char>(badCrc[badCrc.size() - 10] ^ 0x55);
        QTest::newRow("crc") << badCrc << QStringLiteral("CRC");
        // Cutting 500 bytes ends the file in the middle of the data.
        QTest::newRow("truncated data") << good.left(good.size() - 500) << QStringLiteral("ends");
        QTest::newRow("truncated header") << good.left(20) << QStringLiteral("header");
        QByteArray badHeader = good;
        // Flipping one bit inside the header bytes is expected to be reported as a header fault.
        badHeader[30] = static_cast<char>(badHeader[30] ^ 1);
        QTest::newRow("header crc") << badHeader << QStringLiteral("header");
        // A method id the reader does not know.
        QTest::newRow("unknown method") << HandMadeArchive("pic.jpg", "abc", 0, "-lhz-") + QByteArray(1, '\0')
                                        << QStringLiteral("method");
        // A compressed member claiming 4 GB from a few bytes of data.
        lha::Entry e;
        e.rawPath = "big.bin";
        e.methodId = "-lh5-";
        e.method = lha::Method::Lh5;
        // The header claims 0xF0000000 bytes unpacked from 16 packed bytes. The error must name
        // the member, and the reader must not allocate the claimed size.
        e.size = 0xF0000000u;
        e.packedSize = 16;
        QTest::newRow("lying size") << lha::BuildLevel2Header(e) + QByteArray(16, '\xA5') + QByteArray(1, '\0')
                                    << QStringLiteral("big.bin");
        // Text that starts like a header but is not one.
        QTest::newRow("garbage") << QByteArray("\x40-lh5-garbage garbage garbage garbage") << QStringLiteral("header");
        // The looping header with no data and no closing byte; the error must name loop.jpg.
        QTest::newRow("size wrapping to itself") << LoopArchive() << QStringLiteral("loop.jpg");
    }
    void damaged()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        const QString arc = tmp.filePath(QStringLiteral("bad.lzh"));
        test::WriteFile(arc, archive);
        const QString dest = tmp.filePath(QStringLiteral("out"));
        QString out;
        QVERIFY(lha::Unlha(QStringList{ "x", arc, dest + QLatin1Char('/') }, &out) != 0);
        QVERIFY2(out.contains(reason), qPrintable(out));
        // No file or folder, hidden ones included, may be left in the destination; a destination
        // that was never made also lists as empty.
        QVERIFY(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // And changing a damaged archive leaves it untouched.
        test::WriteFile(tmp.filePath(QStringLiteral("new.txt")), "x");
        // Adding to a damaged archive may fail; when it does, the archive bytes must be exactly as
        // before. A successful add is not checked further.
        if (lha::Unlha(QStringList{ "a", arc, tmp.path() + QLatin1Char('/'), "new.txt" }, &out) != 0)
            QCOMPARE(ReadAll(arc), archive);
    }
};

NUBO_TEST_MAIN(TestLhArchive)
#include "tst_lharchive.moc"
