// The attribute search: what it finds against find(1) with the same rules, the attribute
// mapping, the path splitting and the 52-column lines.
#include "search/attrsearch.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QProcess>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace nubo;

namespace {

// Collects every hit's full path and sorts it, so the comparison with find does not depend on the
// order of the walk.
QStringList Found(const CFiles& f)
{
    QStringList out;
    for (int i = 0; i < f.Count(); ++i)
        out << f.PathFile(i);
    out.sort();
    return out;
}

// Runs find(1) and returns its output lines, sorted; if find is missing or fails, the list comes
// back empty.
QStringList Find(const QStringList& args)
{
    QProcess p;
    p.start("find", args);
    p.waitForFinished(60000);
    // find ends each path with a newline, and SkipEmptyParts drops the empty piece after the last
    // one.
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}

} // namespace

class TestAttrSearch : public QObject {
    Q_OBJECT
    QString root;

private Q_SLOTS:
    void initTestCase()
    {
        // The tree is built once here and shared by every test below, which only read it.
        root = test::Home() + "/tree";
        for (const char* f : { "a.jpg", "b.JPG", ".h.jpg", "n.txt", "sub/c.jpg", "sub/ro.Jpg", ".hid/d.jpg",
                 ".hid/.e.jpg", "sub/deep/f.jpg", "outside/g.jpg" })
            test::WriteFile(root + "/" + f, "x");
        // Read-only files in upper, mixed and lower case, one of them hidden inside a hidden
        // folder, so each attribute combination has something to find.
        for (const char* f : { "b.JPG", "sub/ro.Jpg", ".hid/.e.jpg" })
            QVERIFY(::chmod(QFile::encodeName(root + "/" + f).constData(), 0444) == 0);
        // A read-only folder whose f.jpg stays writable, so the read-only rule must judge each
        // file by its own permissions.
        QVERIFY(::chmod(QFile::encodeName(root + "/sub/deep").constData(), 0555) == 0);
        // Links are never followed: neither to a folder nor to a file.
        QVERIFY(::symlink("../outside", QFile::encodeName(root + "/sub/link").constData()) == 0);
        // alink.jpg matches *.jpg, but find without -L sees a link and not a file for -type f, so
        // the search must leave it out as well.
        QVERIFY(::symlink("a.jpg", QFile::encodeName(root + "/alink.jpg").constData()) == 0);
        // The symlink is made first and outside is then moved out of the tree: sub/link now
        // resolves to root/outside, which is gone, and g.jpg lies beyond root.
        QVERIFY(::rename(QFile::encodeName(root + "/outside").constData(),
                    QFile::encodeName(test::Home() + "/outside").constData())
            == 0);
    }

    // Read-only and hidden, with and without subfolders, files and folders, as find sees them.
    void sameAsFind_data()
    {
        QTest::addColumn<int>("attr");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("rules");
        // Read-only for find means either not writable by this process or carrying no write bit at
        // all; hidden means the name starts with a dot.
        const QStringList ro = { "(", "!", "-writable", "-o", "!", "-perm", "/222", ")" };
        const QStringList hid = { "-name", ".*" };
        // With attribute 0, find's list includes .h.jpg, so no attribute bits means hidden files
        // are not filtered out.
        QTest::newRow("all files here") << 0 << false << 0 << "*.*" << QStringList { "-maxdepth", "1", "-type", "f" };
        // The lower-case pattern must also catch b.JPG and ro.Jpg, as -iname does.
        QTest::newRow("jpg, any case, deep")
            << 0 << true << 0 << "*.jpg" << QStringList { "-type", "f", "-iname", "*.jpg" };
        QTest::newRow("read-only deep") << 1 << true << 0 << "*.*" << (QStringList { "-type", "f" } + ro);
        QTest::newRow("read-only and hidden deep")
            << 3 << true << 0 << "*.*" << (QStringList { "-type", "f" } + ro + hid);
        QTest::newRow("hidden here") << 2 << false << 0 << "*.*"
                                     << (QStringList { "-maxdepth", "1", "-type", "f" } + hid);
        // Both folder rows expect every folder below root, whatever the pattern or the attribute
        // bits (7, "x"), so neither narrows a folder search; mindepth 1 leaves root itself out.
        QTest::newRow("folders deep") << 0 << true << 1 << "*.jpg" << QStringList { "-mindepth", "1", "-type", "d" };
        QTest::newRow("folders here") << 7 << false << 1 << "x"
                                      << QStringList { "-mindepth", "1", "-maxdepth", "1", "-type", "d" };
    }
    void sameAsFind()
    {
        QFETCH(int, attr);
        QFETCH(bool, recurse);
        QFETCH(int, type);
        QFETCH(QString, pattern);
        QFETCH(QStringList, rules);
        CFiles f;
        f.SetSearchDir(root);
        f.SetSearchSpec(pattern);
        f.SearchAttr = attr;
        f.Recurse = recurse;
        f.SetSearchType(type);
        f.Refresh();
        // -xdev keeps find on the file system that root is on.
        QStringList want = Find(QStringList { root + "/", "-xdev" } + rules);
        // Without this check, a missing find would make an empty search pass.
        QVERIFY(!want.isEmpty());
        QCOMPARE(Found(f), want);
    }

    // System and archive come from the attribute Windows shares store.
    void dosAttributes()
    {
        const QByteArray sys = QFile::encodeName(root + "/n.txt");
        const QByteArray arc = QFile::encodeName(root + "/sub/c.jpg");
        // Three bytes with no terminating zero; a file system that refuses extended attributes
        // skips the test.
        if (::setxattr(sys.constData(), "user.DOSATTRIB", "0x4", 3, 0) != 0)
            QSKIP("this file system keeps no extended attributes");
        // sizeof minus one leaves out the literal's own closing zero but keeps the zeros written
        // inside the array.
        const char samba[] = "0x21\0\3\0\3\0\0\0"; // text, then the binary form that follows it
        QVERIFY(::setxattr(arc.constData(), "user.DOSATTRIB", samba, sizeof samba - 1, 0) == 0);
        CFiles f;
        f.SetSearchDir(root);
        f.Recurse = true;
        // Bit 4 finds n.txt alone, and bit 32 finds c.jpg alone, so each file is matched only by
        // the bits its stored value carries.
        f.SearchAttr = 4;
        f.Refresh();
        QCOMPARE(Found(f), QStringList { root + "/n.txt" });
        f.SearchAttr = 32;
        f.Refresh();
        QCOMPARE(Found(f), QStringList { root + "/sub/c.jpg" });
        QCOMPARE(f.Attr(0), 32); // 0x21 also says read-only; here the file's own permissions decide
        QCOMPARE(DosAttributes("0x20"), 32);
        // Text that is not a number gives no attributes.
        QCOMPARE(DosAttributes("junk"), 0);
    }

    void splitPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("file in the root") << "/x.jpg"
                                          << "/"
                                          << "x.jpg";
        QTest::newRow("pattern in a folder") << "@/sub/*.JPG"
                                             << "@/sub"
                                             << "*.JPG";
        QTest::newRow("a folder") << "@/sub"
                                  << "@/sub"
                                  << "*.*";
        QTest::newRow("a folder with its slash") << "@/sub/"
                                                 << "@/sub/"
                                                 << "*.*";
        QTest::newRow("empty") << ""
                               << "@"
                               << "*.*";
        QTest::newRow("missing folder keeps its spelling") << "@/Nope/A.jpg"
                                                           << "@/Nope"
                                                           << "A.jpg";
    }
    void splitPath()
    {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QFETCH(QString, pattern);
        // '@' stands for root in both the input and the expected folder; an empty text gives root
        // and the pattern "*.*", and a trailing slash is kept.
        const SearchPathParts p = SplitSearchPath(text.replace("@", root), root);
        QCOMPARE(p.folder, folder.replace("@", root));
        QCOMPARE(p.pattern, pattern);
    }

    void dirEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<int>("attr");
        QTest::addColumn<QString>("line");
        // 15:04 on 7 March 2024 prints as "3-07-24   3:04p": month without a leading zero,
        // two-digit year, 12-hour clock with a or p; 00:05 prints as "12:05a".
        const QDateTime t(QDate(2024, 3, 7), QTime(15, 4));
        QTest::newRow("plain") << "a.jpg" << qint64(1234567) << t << 1
                               << "a.jpg             1,234,567   3-07-24   3:04p  r    ";
        // The name is cut to its first 15 characters, "abcdefghijklmno".
        QTest::newRow("long name cut by the size") << "abcdefghijklmnopqrst.jpg" << qint64(5) << t << 0
                                                   << "abcdefghijklmno           5   3-07-24   3:04p       ";
        // 5,368,709,120 is wider than its field, so the leading "5" is lost and ",368,709,120"
        // remains.
        QTest::newRow("past 4 GiB, last digits kept")
            << "big" << qint64(5368709120) << QDateTime(QDate(2001, 12, 31), QTime(0, 5)) << 63
            << "big            ,368,709,120  12-31-01  12:05a  drsha";
    }
    void dirEntry()
    {
        QFETCH(QString, name);
        QFETCH(qint64, length);
        QFETCH(QDateTime, stamp);
        QFETCH(int, attr);
        QFETCH(QString, line);
        // The hit's folder "/x/" never appears in the line; only the name, size, time and
        // attributes do.
        CFiles::Hit h { name, "/x/", length, stamp, attr };
        const QString got = FormatDirEntry(h);
        QCOMPARE(got.size(), 52);
        QCOMPARE(got, line);
    }

    // Indexes outside the results give an empty string or zero rather than failing, and an unknown
    // search type falls back to 0.
    void outsideTheResults()
    {
        CFiles f;
        QCOMPARE(f.File(0), QString());
        QCOMPARE(f.Length(-1), qint64(0));
        QCOMPARE(f.DirEntry(3), QString());
        f.SetSearchType(5);
        QCOMPARE(f.SearchType(), 0);
    }

    // A stop set before the walk leaves the search with what it found (nothing), at once.
    void stops()
    {
        std::atomic<bool> stop { true };
        // found starts at 9 to show that Refresh resets it to 0 even when it stops at once.
        std::atomic<int> found { 9 };
        CFiles f;
        f.SetSearchDir(root);
        f.Recurse = true;
        f.Refresh(&stop, &found);
        QCOMPARE(f.Count(), 0);
        QCOMPARE(found.load(), 0);
    }
};

NUBO_TEST_MAIN(TestAttrSearch)
#include "tst_attrsearch.moc"
