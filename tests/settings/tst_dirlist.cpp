/*
 * Checks the alias list helpers: the fixed-width name, TAB and folder entry, replacement by name,
 * the 20-entry recent folder list and its ini keys, saving and loading the list file (old
 * Shift-JIS files with CR LF included), and numbered aliases made from a pattern.
 */
#include "core/inistore.h"
#include "core/textfile.h"
#include "settings/dirlist.h"
#include "testsupport.h"

#include <QGuiApplication>

using namespace nubo;

class TestDirList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryForm()
    {
        const QString name50 = QString(50, QLatin1Char('n'));
        // A 50-character name is cut to 48, so the TAB sits at index 48, and the spaces around the
        // folder are trimmed.
        const QString e = AliasEntry(name50, " /pics ");
        QCOMPARE(e.indexOf('\t'), 48);
        QCOMPARE(e.mid(49), QString("/pics")); // the folder starts at the 50th character
        QCOMPARE(AliasName(e), QString(48, QLatin1Char('n')));
        // A short name is padded to the same 48 columns: 48, then the TAB, then the two-character
        // folder gives 51.
        QCOMPARE(AliasEntry("a", "/x").size(), 48 + 1 + 2);
    }

    void registerReplacesByName()
    {
        QStringList list;
        RegisterAlias(list, "work", "/srv/work");
        RegisterAlias(list, "Alpha", "/a");
        // A second "work" replaces the first instead of adding one, and afterwards Alpha comes
        // before work.
        RegisterAlias(list, "work", "/srv/other");
        QCOMPARE(list.size(), 2);
        QCOMPARE(AliasName(list[0]), QString("Alpha"));
        QCOMPARE(AliasFolder(list[1]), QString("/srv/other"));
    }

    void recentFolders()
    {
        QStringList r;
        // Each folder gains a trailing slash and goes to the front, so after twenty pushes /f19/
        // leads and /f0/ is last.
        for (int i = 0; i < 20; ++i)
            PushRecentFolder(r, QString("/f%1").arg(i));
        QCOMPARE(r.size(), 20);
        QCOMPARE(r.first(), QString("/f19/"));
        QCOMPARE(r.last(), QString("/f0/"));
        // A folder already listed moves to the front without growing the list.
        PushRecentFolder(r, "/f5");
        QCOMPARE(r.size(), 20);
        QCOMPARE(r.first(), QString("/f5/"));
        // A new folder at 20 entries pushes out the oldest, /f0/.
        PushRecentFolder(r, "/new");
        QCOMPARE(r.size(), 20);
        QCOMPARE(r.first(), QString("/new/"));
        QVERIFY(!r.contains("/f0/"));

        IniStore ini(test::Home() + "/recent.ini");
        WriteRecentFolders(ini, r);
        QCOMPARE(ini.ReadIniString("PicView", "RedDir00", ""), QString("/new/"));
        QCOMPARE(ReadRecentFolders(ini), r);
    }

    void fileRoundTripAndOldFiles()
    {
        const QString path = test::Home() + "/dirlist.dat";
        QStringList list;
        RegisterAlias(list, "写真", "/home/u/写真");
        RegisterAlias(list, "b", "/b");
        QVERIFY(SaveDirList(path, list));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("\t/b\r\n"));
        QCOMPARE(LoadDirList(path), list);
        // A file from the Windows program: Shift-JIS, CR LF; a line without TAB is dropped.
        QByteArray old = EncodeShiftJis(AliasEntry("画像", "/p/画像")) + "\r\nno tab here\r\n";
        QCOMPARE(ParseDirList(old), QStringList({ AliasEntry("画像", "/p/画像") }));
        // Input one byte over kMaxDirListBytes yields an empty list.
        QVERIFY(ParseDirList(QByteArray(kMaxDirListBytes + 1, 'a')).isEmpty());
        QVERIFY(LoadDirList(test::Home() + "/missing.dat").isEmpty());
    }

    void autoAliases()
    {
        // Names count up from 000 and end with the pattern's extension, one per folder in order.
        QCOMPARE(AutoAliases({ "/a", "/b", "/c" }, "*.gif"),
            QStringList({ AliasEntry("000gif", "/a"), AliasEntry("001gif", "/b"), AliasEntry("002gif", "/c") }));
    }
};

NUBO_TEST_MAIN(TestDirList)
#include "tst_dirlist.moc"
