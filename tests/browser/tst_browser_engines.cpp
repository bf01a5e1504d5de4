/*
 * Tests the non-window logic behind the file browser. This covers how the extension mask is
 * parsed, stored and matched, and how folders are read into a file list, sorted and tested for
 * pictures. It also covers drive bar geometry and the choice of mount kind, the toolbar enable
 * rules, the key table, message texts, drop copying, the picture view walk, the main layout sums
 * and toolbar storage. The type tables are built once for the whole run, and init empties the
 * shared folder dir before each test, so no test sees files left by another.
 */
#include "browser/drivebar.h"
#include "browser/filelist.h"
#include "browser/mainrules.h"
#include "browser/mask.h"
#include "core/filetypes.h"
#include "core/inistore.h"
#include "testsupport.h"

#include <QFile>

using namespace nubo;

namespace {
// Records what the progress window was asked to do.
struct FakeProgress : ListProgressHost {
    // Captions passed to ShowProgress, in order; tests compare it to see whether the progress
    // window was opened.
    QStringList shown;
    int steps = 0;
    void ShowProgress(const QString& caption, bool) override { shown << caption; }
    void StepProgress(int, const QString&) override { ++steps; }
    void CloseProgress() override { }
};

// Names in display order, read through EntryOfRow rather than in FileList storage order, so they
// show the effect of sorting.
QStringList rowNames(const FileListState& l)
{
    QStringList out;
    for (int r = 0; r < l.RowCount(); ++r)
        out << l.EntryOfRow(r)->name;
    return out;
}

// Builds a flag vector of kMaskFlagCount + 1 slots, with slot 1 set to 1. Each listed extension's
// slot, at its list index + 2, is set to -1.
MaskFlags ticked(const QStringList& exts, const QStringList& list)
{
    MaskFlags f(kMaskFlagCount + 1, 0);
    f[1] = 1;
    for (const QString& e : exts)
        f[list.indexOf(e) + 2] = -1;
    return f;
}
} // namespace

class TestBrowserEngines : public QObject {
    Q_OBJECT
    TypeTables types;
    QString dir;

private Q_SLOTS:
    void initTestCase() { BuildTypeTables(types); }
    // Removes and recreates dir, so each test starts from an empty folder.
    void init()
    {
        dir = test::Home() + "/f";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }

    void parseMaskFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected"); // flags 1..4, starting from 9s
        QTest::newRow("plain") << "1,-1,0,-1" << QList<int> { 1, -1, 0, -1 };
        // A single field with no comma stores nothing, so all four slots keep their preset 9.
        QTest::newRow("no comma stores nothing") << "1" << QList<int> { 9, 9, 9, 9 };
        QTest::newRow("trailing text after last comma") << "0,1" << QList<int> { 0, 1, 9, 9 };
        QTest::newRow("bad field keeps flag") << "1,x,-1" << QList<int> { 1, 9, -1, 9 };
        // Only the leading number of a field is read and then rounded. 2.5 becomes 2 and 3.5
        // becomes 4: halves go to the even neighbour, and "abc" is ignored.
        QTest::newRow("leading number rounds") << "1,2.5,3.5abc" << QList<int> { 1, 2, 4, 9 };
        QTest::newRow("more fields than asked") << "1,1,1,1,1,1" << QList<int> { 1, 1, 1, 1 };
    }
    void parseMaskFlags()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        // Five slots preset to 9. Slot 0 is not compared, so only slots 1 to 4 show what was
        // parsed.
        MaskFlags f(5, 9);
        ParseMaskFlags(text, f, 4);
        QCOMPARE(f.mid(1, 4), expected);
    }

    void maskSettingsRoundTrip()
    {
        IniStore ini(test::Home() + "/mask.ini");
        MaskState m;
        ApplyMaskSettings(m, types.MaskExtensionList, MaskIniFileGet(ini));
        // An ini with no mask key gives mode 0, which lets every name through, even one without an
        // extension.
        QCOMPARE(m.MaskMode, 0); // no key at all: every file
        QVERIFY(PassesMask(m, "a.txt") && PassesMask(m, "noext"));
        MaskSettings s;
        s.flags = ticked({ "jpg", "gif" }, types.MaskExtensionList);
        s.useTyped = true;
        s.typed = "png";
        MaskIniFileSave(ini, s);
        // The saved Mask value holds 28 comma-separated fields.
        QCOMPARE(ini.ReadIniString("PicView", "Mask", "").count(','), 27);
        // The typed-extension choice is stored as "-1" for true.
        QCOMPARE(ini.ReadIniString("PicView", "Maskchk2", ""), QString("-1"));
        const MaskSettings back = MaskIniFileGet(ini);
        QCOMPARE(back.flags, s.flags);
        QCOMPARE(back.typed, QString("png"));
    }

    void maskRules_data()
    {
        QTest::addColumn<QStringList>("exts");
        QTest::addColumn<bool>("useTyped");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<QStringList>("fail");
        QTest::addColumn<bool>("admitsPictures");
        QTest::newRow("jpg only") << QStringList { "jpg" } << false << "" << QStringList { "a.jpg", "B.JPG" }
                                  << QStringList { "a.gif", "noext", "a.jpeg" } << true;
        QTest::newRow("programs only") << QStringList { "exe", "dll" } << false << ""
                                       << QStringList { "a.exe", "b.dll" } << QStringList { "c.jpg" } << false;
        QTest::newRow("typed empty admits no extension")
            << QStringList {} << true << "" << QStringList { "README" } << QStringList { "a.jpg" } << false;
        QTest::newRow("typed cut to three")
            << QStringList {} << true << "jpeg, tiff" << QStringList { "a.jpe", "b.tif" }
            << QStringList { "c.jpg", "noext" } << true;
        QTest::newRow("blanks are one field")
            << QStringList {} << true << "jpg bmp" << QStringList { "a.jpg" } << QStringList { "a.bmp" } << true;
        QTest::newRow("first dot decides")
            << QStringList { "jpg" } << false << "" << QStringList {} << QStringList { "photo.1.jpg" } << true;
    }
    void maskRules()
    {
        QFETCH(QStringList, exts);
        QFETCH(bool, useTyped);
        QFETCH(QString, typed);
        QFETCH(QStringList, pass);
        QFETCH(QStringList, fail);
        QFETCH(bool, admitsPictures);
        MaskState m;
        MaskSettings s { ticked(exts, types.MaskExtensionList), useTyped, typed };
        ApplyMaskSettings(m, types.MaskExtensionList, s);
        for (const QString& n : pass)
            QVERIFY2(PassesMask(m, n), qPrintable(n));
        for (const QString& n : fail)
            QVERIFY2(!PassesMask(m, n), qPrintable(n));
        QCOMPARE(m.MaskAdmitsPictures, admitsPictures);
    }

    void readFolderNames()
    {
        test::WriteFile(dir + "/b.jpg", "x");
        test::WriteFile(dir + "/.hidden", "x");
        test::WriteFile(dir + "/sub/c.jpg", "x");
        QFile::link(dir + "/b.jpg", dir + "/link.jpg");
        QFile::link(dir + "/sub", dir + "/linkdir");
        // Mode 0 lists plain files and links to files. It leaves out the dot file, the subfolder
        // and the link to a folder.
        QStringList names = ReadFolderNames(dir, 0);
        names.sort();
        QCOMPARE(names, (QStringList { "b.jpg", "link.jpg" }));
        // A trailing slash on the folder is accepted. Mode 2 also lists the dot file.
        names = ReadFolderNames(dir + "/", 2);
        names.sort();
        QCOMPARE(names, (QStringList { ".hidden", "b.jpg", "link.jpg" }));
        int err = 0;
        // A missing folder gives an empty list and sets err to non-zero.
        QVERIFY(ReadFolderNames(dir + "/none", 0, &err).isEmpty());
        QVERIFY(err != 0);
    }

    void buildKeepsCaseAndSortsBinary()
    {
        for (const char* n : { "b.jpg", "B.jpg", "a.txt", "Zeta.gif" })
            test::WriteFile(dir + "/" + n, "1234");
        FileListState l;
        MaskState m;
        // Built without details, with a progress threshold of 80, not at startup and with no
        // progress host.
        BuildFileListEntries(l, m, dir, false, 80, false, nullptr);
        QCOMPARE(l.ListFolder, dir + "/");
        // Names keep their case and sort by code value, so upper-case names come before lower-case
        // ones: B, Z, a, b.
        QCOMPARE(rowNames(l), (QStringList { "B.jpg", "Zeta.gif", "a.txt", "b.jpg" }));
        QVERIFY(!l.DetailsLoaded);
        // Without details, no date text is filled in.
        QVERIFY(l.FileList[0].dateText.isEmpty()); // the list view reads names only
        QVERIFY(l.ListRebuilt);
    }

    void progressAboveThreshold_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("startingUp");
        QTest::addColumn<bool>("shown");
        // 80 files do not open the progress window; 81 do. At startup, even 81 do not.
        QTest::newRow("80") << 80 << false << false;
        QTest::newRow("81") << 81 << false << true;
        QTest::newRow("81 at start") << 81 << true << false;
    }
    void progressAboveThreshold()
    {
        QFETCH(int, files);
        QFETCH(bool, startingUp);
        QFETCH(bool, shown);
        for (int i = 0; i < files; ++i)
            test::WriteFile(QString("%1/%2.txt").arg(dir).arg(i), "");
        FileListState l;
        FakeProgress p;
        BuildFileListEntries(l, MaskState(), dir, false, 80, startingUp, &p);
        QCOMPARE(l.FileCount(), files);
        QCOMPARE(p.shown, shown ? QStringList { "ファイルリストを作成中...." } : QStringList {});
    }

    void sortBeyondTenThousand()
    {
        // Index keys must hold any count: 10,500 entries sort by name without mixing indices.
        FileListState l;
        const int n = 10500;
        for (int i = 0; i < n; ++i) {
            FileListEntry e;
            e.number = i + 1;
            // Zero-padded to six digits, so string order equals numeric order. The names count
            // down while the numbers count up, so after sorting, row r must hold f(r+1).
            e.name = QString("f%1").arg(n - i, 6, 10, QChar('0'));
            l.FileList << e;
        }
        FileNameSort(l);
        QCOMPARE(l.RowCount(), n);
        for (int r = 0; r < n; ++r)
            QCOMPARE(l.EntryOfRow(r)->name, QString("f%1").arg(r + 1, 6, 10, QChar('0')));
    }

    void sortMainList_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("size descending") << 3 << 2 << QStringList { "big.txt", "mid.jpg", "small.gif" };
        QTest::newRow("size ascending") << 3 << 1 << QStringList { "small.gif", "mid.jpg", "big.txt" };
        // Extension ascending: gif, jpg, txt.
        QTest::newRow("extension") << 2 << 1 << QStringList { "small.gif", "mid.jpg", "big.txt" };
        // Date descending: small is 400 days after base, big 1 day, mid 0.
        QTest::newRow("date descending") << 4 << 2 << QStringList { "small.gif", "big.txt", "mid.jpg" };
        QTest::newRow("name descending") << 1 << 2 << QStringList { "small.gif", "mid.jpg", "big.txt" };
    }
    void sortMainList()
    {
        QFETCH(int, key);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        const QDateTime base(QDate(1999, 12, 31), QTime(23, 0));
        auto make = [&](const char* n, int size, int days) {
            QFile f(test::WriteFile(dir + "/" + n, QByteArray(size, 'x')));
            // The file is opened so setFileTime can change its modification time.
            f.open(QIODevice::ReadWrite);
            f.setFileTime(base.addDays(days), QFileDevice::FileModificationTime);
        };
        make("big.txt", 2000, 1);
        make("mid.jpg", 1000, 0);
        make("small.gif", 10, 400); // a later century-crossing year still sorts after
        FileListState l;
        BuildFileListEntries(l, MaskState(), dir, false, 80, false, nullptr);
        SortMainList(l, key, order);
        // Sorting loads details even though the list was built without them, because size and date
        // keys need them.
        QVERIFY(l.DetailsLoaded);
        QCOMPARE(rowNames(l), expected);
    }

    void sortStringsByField()
    {
        QStringList a { "01zz", "02aa", "03mm", "04aa" };
        // With the last argument 2, the strings order by their last two characters descending (zz,
        // mm, aa). With 1 the order is reversed, so 01zz ends last.
        SortStrings(a, 3, 2, 0, 3, 2);
        QCOMPARE(a.first(), QString("01zz"));
        QCOMPARE(a[1], QString("03mm"));
        SortStrings(a, 3, 2, 0, 3, 1);
        QCOMPARE(a.last(), QString("01zz"));
    }

    void detailRowsAndDetails()
    {
        test::WriteFile(dir + "/" + QString(50, 'n') + ".jpg", "12345");
        FileListState l;
        BuildFileListEntries(l, MaskState(), dir, true, 80, false, nullptr);
        QVERIFY(l.DetailsLoaded);
        const FileListEntry& e = l.FileList[0];
        QCOMPARE(e.size, 5);
        QCOMPARE(e.extension, QString("jpg"));
        // Detail dates take the form yyyy/MM/dd hh:mm.
        QVERIFY(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$").match(e.dateText).hasMatch());
        const QString row = DetailRowText(e);
        QCOMPARE(row.section('\t', 2), QString("5"));
        // A 50-character name is padded but not cut, so the first field trimmed gives it back
        // whole.
        QCOMPARE(row.section('\t', 0, 0).trimmed(), e.name); // a long name comes back whole
        QCOMPARE(ListRowText(e), " " + e.name);
        test::WriteFile(dir + "/short", "");
        BuildFileListEntries(l, MaskState(), dir, false, 80, false, nullptr);
        // Row 1 is "short", since 'n' sorts before 's'. Entry numbers are 1-based indexes into
        // FileList. A short name is padded so that its first tab falls at column 43.
        QCOMPARE(DetailRowText(l.FileList[l.EntryOfRow(1)->number - 1]).indexOf('\t'), 43);
    }

    void pictureCheckStopsAtFirst()
    {
        FileListState l;
        for (const char* n : { "a.txt", "b.jpg", "c.jpg", "d.txt" })
            test::WriteFile(dir + "/" + n, "");
        BuildFileListEntries(l, MaskState(), dir, false, 80, false, nullptr);
        int asked = 0;
        const PictureTest byName = [&](const QString& p) {
            ++asked;
            return p.endsWith(".jpg");
        };
        // The test runs on a.txt and then b.jpg and stops there, so it is called twice.
        QVERIFY(FolderHasPicture(l, byName, false, 80, false, nullptr));
        QCOMPARE(asked, 2);
        asked = 0;
        // With the second argument true, the picture test is never called, and the answer is still
        // true.
        QVERIFY(FolderHasPicture(l, byName, true, 80, false, nullptr));
        QCOMPARE(asked, 0);
        QCOMPARE(CountListedPictures(l, 0, byName), 2);
        FileListState empty;
        QVERIFY(!FolderHasPicture(empty, byName, false, 80, false, nullptr));
    }

    void drivePositions_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<QPoint>("pos");
        // x is 60 + 730 × column and y is 15 + 360 × row. For example, n=6 with six per row is row
        // 1, column 0, giving (60, 375).
        QTest::newRow("first") << 0 << 6 << QPoint(60, 15);
        QTest::newRow("register of three") << 3 << 6 << QPoint(3 * 730 + 60, 15);
        QTest::newRow("second row") << 6 << 6 << QPoint(60, 375);
        QTest::newRow("one per row") << 2 << 1 << QPoint(60, 735);
    }
    void drivePositions()
    {
        QFETCH(int, n);
        QFETCH(int, perRow);
        QFETCH(QPoint, pos);
        QCOMPARE(CalcDrvPosition(n, perRow).value(), pos);
        // Zero drives per row gives no position.
        QVERIFY(!CalcDrvPosition(n, 0));
    }

    void driveBarRows()
    {
        // Three drives and the register icon share one row of six.
        QCOMPARE(DriveBarHeight(3, 6), 375);
        // Six drives plus the register icon need seven slots, which is two rows: 15 + 2 × 360 =
        // 735.
        QCOMPARE(DriveBarHeight(6, 6), 735);
        QCOMPARE(DrivesPerRow(4400), 6);
        const QList<DriveEntry> d = { { "/", "/", DriveKind::Fixed }, { "/home", "home", DriveKind::Fixed },
            { "/media/usb", "usb", DriveKind::Removable } };
        QCOMPARE(imgDrvIndex("/home/u/pics", d), 1);
        // A mount matches only at a path boundary, so /homework falls back to index 0, the root.
        // So does a relative path.
        QCOMPARE(imgDrvIndex("/homework", d), 0);
        QCOMPARE(imgDrvIndex("/media/usb", d), 2);
        QCOMPARE(imgDrvIndex("relative", d), 0);
        // A trailing slash on a mount path still counts as that drive's root.
        QVERIFY(IsDriveRoot("/home/", d));
        QVERIFY(!IsDriveRoot("/home/u", d));
    }

    void classifyDrive_data()
    {
        QTest::addColumn<QString>("fs");
        QTest::addColumn<QString>("mount");
        QTest::addColumn<int>("kind"); // -1 not a drive
        QTest::newRow("root") << "ext4"
                              << "/" << int(DriveKind::Fixed);
        QTest::newRow("proc") << "proc"
                              << "/proc" << -1;
        // An overlay counts only when mounted at /. The same file system elsewhere is not a drive.
        QTest::newRow("container root") << "overlay"
                                        << "/" << int(DriveKind::Fixed);
        QTest::newRow("container layer") << "overlay"
                                         << "/var/lib/x" << -1;
        QTest::newRow("snap") << "squashfs"
                              << "/snap/core/1" << -1;
        QTest::newRow("nfs") << "nfs4"
                             << "/srv/share" << int(DriveKind::Network);
        QTest::newRow("sshfs") << "fuse.sshfs"
                               << "/home/u/remote" << int(DriveKind::Network);
        QTest::newRow("cd") << "iso9660"
                            << "/media/u/CD" << int(DriveKind::CdRom);
        QTest::newRow("tmpfs") << "tmpfs"
                               << "/tmp" << int(DriveKind::RamDisk);
        // tmpfs at /tmp is a RAM disk, but under /run/user it is not listed.
        QTest::newRow("run user") << "tmpfs"
                                  << "/run/user/1000" << -1;
        QTest::newRow("usb stick") << "vfat"
                                   << "/media/u/STICK" << int(DriveKind::Removable);
    }
    void classifyDrive()
    {
        QFETCH(QString, fs);
        QFETCH(QString, mount);
        QFETCH(int, kind);
        const auto k = ClassifyDrive(fs, mount, false);
        QCOMPARE(k ? int(*k) : -1, kind);
        // The label is the last path part, and "/" for the root.
        QCOMPARE(DriveLabel("/media/u/STICK"), QString("STICK"));
        QCOMPARE(DriveLabel("/"), QString("/"));
    }

    void toolbarAfterBuild_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<bool>("admits");
        QTest::addColumn<bool>("belowRoot");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("empty folder") << 0 << false << true << true << QStringList { "Delete", "Lately" }
                                      << QStringList { "Sort", "Flist", "Detail", "Select", "List", "View", "Freeze" };
        QTest::newRow("pictures") << 3 << true << true << false << QStringList { "List", "View", "Sort", "Select" }
                                  << QStringList { "Delete", "Copy", "Move", "Rename", "Conv", "Release" };
        QTest::newRow("programs mask") << 2 << false << false << true << QStringList { "List", "View", "Copy" }
                                       << QStringList { "Freeze" };
        QTest::newRow("no pictures") << 2 << false << true << true << QStringList { "Sort" }
                                     << QStringList { "List", "View" };
    }
    void toolbarAfterBuild()
    {
        QFETCH(int, rows);
        QFETCH(bool, pictures);
        QFETCH(bool, admits);
        QFETCH(bool, belowRoot);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        ToolbarState t;
        ListFacts f;
        f.rows = rows;
        f.folderHasPictures = pictures;
        f.maskAdmitsPictures = admits;
        f.treeBelowRoot = belowRoot;
        f.drvListID = 1;
        ToolbarAfterBuild(t, f);
        for (const QString& k : enabled)
            QVERIFY2(t.Enabled(k) && !t.Mixed(k), qPrintable(k));
        for (const QString& k : disabled)
            QVERIFY2(!t.Enabled(k) && t.Mixed(k), qPrintable(k));
        // Every row leaves "Detail" as the pressed button.
        QCOMPARE(t.pressed, QString("Detail"));
    }

    void toolbarSelectionRules()
    {
        ToolbarState t;
        ListFacts f;
        f.rows = 4;
        f.selected = 1;
        f.currentExt = "lzh";
        f.hasCurrentRow = true;
        // One selected row with an lzh entry current enables the listed file actions, Melt among
        // them.
        ToolbarAfterClick(t, f);
        for (const char* k : { "Freeze", "Conv", "Release", "Delete", "Rename", "Melt" })
            QVERIFY2(t.Enabled(k), k);
        f.selected = 0;
        f.currentExt = "exe";
        f.folderHasPictures = true;
        // With no selection, the actions on selected files turn off. List and View follow whether
        // the folder has pictures.
        UpdateToolbarState(t, f, true);
        QVERIFY(t.Enabled("List") && t.Enabled("View"));
        QVERIFY(!t.Enabled("Melt") && !t.Enabled("Delete") && !t.Enabled("Release"));
        f.folderHasPictures = false;
        UpdateToolbarState(t, f, true);
        QVERIFY(t.Enabled("List")); // a program's icons can always be listed
        QVERIFY(!t.Enabled("View"));
        // Selecting all enables Release and disables Select. Clearing the selection reverses this
        // and disables Copy.
        ToolbarAfterSelectAll(t, true);
        QVERIFY(t.Enabled("Release") && !t.Enabled("Select"));
        ToolbarAfterSelectAll(t, false);
        QVERIFY(!t.Enabled("Copy") && t.Enabled("Select"));
    }

    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("cmd");
        QTest::newRow("F4") << int(Qt::Key_F4) << false << int(MainKey::Delete);
        // Shift changes the command only on some keys: F4 becomes Move and F5 becomes Make.
        QTest::newRow("Shift F4") << int(Qt::Key_F4) << true << int(MainKey::Move);
        QTest::newRow("F5") << int(Qt::Key_F5) << false << int(MainKey::Rename);
        QTest::newRow("Shift F5") << int(Qt::Key_F5) << true << int(MainKey::Make);
        QTest::newRow("Delete") << int(Qt::Key_Delete) << false << int(MainKey::Delete);
        QTest::newRow("F3") << int(Qt::Key_F3) << false << int(MainKey::Copy);
        QTest::newRow("F6") << int(Qt::Key_F6) << false << int(MainKey::Sort);
        QTest::newRow("F7") << int(Qt::Key_F7) << false << int(MainKey::Find);
        QTest::newRow("T") << int(Qt::Key_T) << false << int(MainKey::TimeEstimate);
        QTest::newRow("other") << int(Qt::Key_A) << false << int(MainKey::None);
    }
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, cmd);
        QCOMPARE(int(MainKeyCommand(key, shift, false, false)), cmd);
    }

    void texts()
    {
        QCOMPARE(SearchTimeMessage(1000),
            QString("画像ファイルの検索に要する時間は\r\nマシンの性能、ファイルによって異なりますが、"
                    "\r\n\r\npc9821 Xa10で　約：64秒かかります。"));
        // The seconds are count × 0.064, rounded for display. 125 gives 8.0, 39 gives 2.496, shown
        // as 2, and 1000 gives 64.
        QVERIFY(SearchTimeMessage(125).contains("約：8秒")); // 8.0
        QVERIFY(SearchTimeMessage(39).contains("約：2秒")); // 2.496
        QCOMPARE(DropQuestion("a.jpg", "/p/", 1), QString("ﾌｧｲﾙ a.jpg を ﾌｫﾙﾀﾞ /p/ にコピーします。よろしいですか？"));
        // With 3 as the last argument, the message no longer names the file.
        QCOMPARE(DropQuestion("a.jpg", "/p/", 3), QString("全てのﾌｧｲﾙをﾌｫﾙﾀﾞ /p/ にコピーします。よろしいですか？"));
    }

    void copyDroppedFile()
    {
        const QString src = test::WriteFile(dir + "/src/a b.jpg", "new");
        test::WriteFile(dir + "/dst/a b.jpg", "old");
        // An existing file of the same name is overwritten, so dst ends with "new".
        QCOMPARE(CopyDroppedFile(src, dir + "/dst/"), 0);
        QFile f(dir + "/dst/a b.jpg");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        QCOMPARE(CopyDroppedFile(src, dir + "/src"), 0); // onto itself: untouched
        // A missing source gives the fixed code 53. A folder as source, or a missing destination,
        // gives some other non-zero code.
        QCOMPARE(CopyDroppedFile(dir + "/none", dir + "/dst"), 53);
        QVERIFY(CopyDroppedFile(dir + "/src", dir + "/dst") != 0);
        QVERIFY(CopyDroppedFile(src, dir + "/missing") != 0);
    }

    void viewSequence()
    {
        ScriptedPrompter p;
        p.ExpectMessage("これ以上前の画像はありません");
        QList<int> shown;
        QList<int> keys = { 34, 13, 13, 34, 13, 13, 27, 13 };
        // Rows 0 to 4 are offered; the predicate rejects row 2, so it is never shown. Trace: at
        // row 0, 34 has no earlier row, so the message appears and 0 is shown again. Then 13 goes
        // to 1, 13 skips to 3, 34 returns to 1, 13 goes to 3, 13 goes to 4, and 27 ends the walk.
        // The last 13 is left unused.
        RunViewSequence(
            { 0, 1, 2, 3, 4 }, [](int r) { return r != 2; },
            [&](int r) {
                shown << r;
                return keys.takeFirst();
            },
            p);
        // 0 back (message, 0 again), 1, 3 back -> 1, 3, 4 ends with Esc.
        QCOMPARE(shown, (QList<int> { 0, 0, 1, 3, 1, 3, 4 }));
        NUBO_VERIFY_SCRIPT(p);
    }

    void mainLayout()
    {
        MainLayoutInput in { 8000, 5000, 3, 400, true, 300, 2500 };
        const MainLayout a = ComputeMainLayout(in);
        // A width of 8000 fits ten drives per row, and three drives still need one bar row, 375
        // high.
        QCOMPARE(a.drivesPerRow, 10);
        QCOMPARE(a.driveBarHeight, 375);
        QCOMPARE(a.minHeight, 375 + 2400);
        QCOMPARE(a.treeTop, 775);
        QCOMPARE(a.availableHeight, 5000 - 300 - 375 - 400);
        // Integer division: 5500 / 1630 gives 3 list columns.
        QCOMPARE(a.listColumns, 5500 / 1630);
        in.toolbarShown = false;
        const MainLayout b = ComputeMainLayout(in);
        // Hiding the toolbar moves the tree and lists up by its height.
        QCOMPARE(a.treeTop - b.treeTop, 400 + 10);
        QCOMPARE(b.availableHeight - a.availableHeight, 400 + 10);
        QCOMPARE(HeightCorrection(3000, 2900), 120);
    }

    void toolbarStore()
    {
        IniStore ini(test::Home() + "/tb.ini");
        // An ini without the key gives no layout at all.
        QVERIFY(!RestoreToolbarLayout(ini, "NuboToolbar1", MainToolbarKeys()));
        SaveToolbarLayout(ini, "NuboToolbar1", { "Find", "List", "Gone", "List" });
        // Restoring keeps only known keys, each once. "Gone" and the second "List" are dropped.
        QCOMPARE(
            RestoreToolbarLayout(ini, "NuboToolbar1", MainToolbarKeys()).value(), (QStringList { "Find", "List" }));
        QCOMPARE(MainToolbarKeys().size(), 21);
        QCOMPARE(MainToolbarToolTip("Browser"), QString("ﾌﾞﾗｳｻﾞ用画面一覧編集"));
        // Some keys have no tooltip; List returns an empty string.
        QVERIFY(MainToolbarToolTip("List").isEmpty());
    }
};

NUBO_TEST_MAIN(TestBrowserEngines)
#include "tst_browser_engines.moc"
