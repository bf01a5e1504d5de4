/*
 * Tests IniStore, which reads and writes the INI file, and LoadMainSettings, which fills
 * MainSettings from it with defaults. init deletes the file before each test, so every test starts
 * with no settings. The store tests cover number parsing, section and key names that ignore case,
 * the 255-character cut, keeping lines the store does not own, a Shift-JIS file rewritten as
 * UTF-8, and a failed write that keeps the old file. The loader tests cover defaults, the folders
 * it creates, the stored on-off forms and value conversions.
 */
#include "core/inistore.h"
#include "core/settings.h"
#include "core/textfile.h"
#include "testsupport.h"

#include <QFile>
#include <QGuiApplication>

using namespace nubo;

class TestSettings : public QObject {
    Q_OBJECT
    QString iniPath;

private Q_SLOTS:
    void init()
    {
        // init runs before every test function, so each one sees a missing file.
        iniPath = QDir(test::Home()).filePath(QStringLiteral("nubo.ini"));
        QFile::remove(iniPath);
    }

    void integerReads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "42" << 42;
        // Integers are read from the leading number: the fraction is dropped, not rounded, and any
        // text after the digits is ignored.
        QTest::newRow("fraction") << "1234.5" << 1234;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("trailing text") << "12abc" << 12;
        // With no leading digits the result is 0, not the default 99, because the key does exist.
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // Blanks around the number are skipped.
        QTest::newRow("blanks") << "  7 " << 7;
    }
    void integerReads()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        IniStore ini(iniPath);
        QVERIFY(ini.WriteIniString("PicView", "DrvViewLeft", stored));
        QCOMPARE(int(ini.ReadIniInt("PicView", "DrvViewLeft", 99)), expected);
        // A fresh store reads the same from disk.
        QCOMPARE(int(IniStore(iniPath).ReadIniInt("picview", "drvviewleft", 99)), expected);
    }

    void missingGivesDefaults()
    {
        IniStore ini(iniPath);
        QCOMPARE(int(ini.ReadIniInt("PicView", "DrvListID", 5)), 5);
        QCOMPARE(ini.ReadIniString("HtmEdit", "HtmName", "1.htm"), QString("1.htm"));
        QVERIFY(!QFile::exists(iniPath)); // reads never create the file
        QVERIFY(ini.WriteIniString("Other", "x", "1"));
        // Writing another section creates the file but adds no PicView key, so the default still
        // applies.
        QCOMPARE(int(ini.ReadIniInt("PicView", "DrvListID", 5)), 5);
    }

    void namesIgnoreCase_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("Maskchk2") << "PicView" << "Maskchk2" << "MaskChk2";
        QTest::newRow("Dispinterval") << "PicView2" << "Dispinterval" << "DispInterval";
        QTest::newRow("DbClick") << "SelectOption" << "DbClick" << "Dbclick";
        QTest::newRow("WindowState2") << "PicView2" << "WindowState2" << "Windowstate2";
        QTest::newRow("Windowstate3") << "PicView2" << "Windowstate3" << "WindowState3";
        QTest::newRow("Size") << "HtmEdit" << "Size" << "size";
        QTest::newRow("PanelHeight") << "HtmEdit" << "PanelHeight" << "Panelheight";
        QTest::newRow("BitMapWidth") << "PicView2" << "BitMapWidth" << "BitmapWidth";
    }
    void namesIgnoreCase()
    {
        QFETCH(QString, section);
        QFETCH(QString, written);
        QFETCH(QString, read);
        IniStore ini(iniPath);
        QVERIFY(ini.WriteIniString(section, written, "17"));
        // The section is upper-cased and the key is spelled differently, yet the value 17 is still
        // found.
        QCOMPARE(int(ini.ReadIniInt(section.toUpper(), read, 0)), 17);
        QVERIFY(ini.WriteIniString(section, read, "18")); // the same key, not a second one
        QString text;
        QVERIFY(ReadTextFile(iniPath, &text));
        // Counting in the raw file text, rather than going through the store, shows what was
        // actually written.
        QCOMPARE(text.count(QStringLiteral("=18")), 1);
        QCOMPARE(text.count(QStringLiteral("=17")), 0);
    }

    // On-off keys keep the form each writer has always stored, and the loader reads them back.
    void onOffStoredForm_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::addColumn<QString>("line");
        // A menu-item key stores true as -1, while a check-box key stores it as 1.
        QTest::newRow("menu item") << true << "ToolBar=-1";
        QTest::newRow("check box") << false << "iniDirChk=1";
    }
    void onOffStoredForm()
    {
        QFETCH(bool, menu);
        QFETCH(QString, line);
        // Each row picks one kind of key and the MainSettings field that the loader fills from it.
        const SettingKey& k = menu ? keys::ToolBar : keys::iniDirChk;
        IniStore ini(iniPath);
        // Writing false first and loading it shows that the loader reads the false form; the true
        // form is then checked in the raw text and loaded back.
        QVERIFY(ini.WriteOn(k, false));
        MainSettings s;
        LoadMainSettings(ini, test::Home(), s);
        QCOMPARE(menu ? s.picView.ToolBar : s.env.iniDirChk, false);
        QVERIFY(ini.WriteOn(k, true));
        QString text;
        QVERIFY(ReadTextFile(iniPath, &text));
        QVERIFY2(text.contains(line), qPrintable(text));
        LoadMainSettings(ini, test::Home(), s);
        QCOMPARE(menu ? s.picView.ToolBar : s.env.iniDirChk, true);
    }

    void stringsCutAt255()
    {
        IniStore ini(iniPath);
        const QString longValue = QString(300, QLatin1Char('a'));
        QVERIFY(ini.WriteIniString("PicEnv", "iniDir", longValue));
        // A 300-character value reads back as 255 characters.
        QCOMPARE(ini.ReadIniString("PicEnv", "iniDir", QString()).size(), 255);
    }

    void writeKeepsOtherLines()
    {
        // The file holds a comment, a line with no =, a blank line and a second section, and all
        // of them must survive a write.
        const QByteArray original = "; my notes\r\n[PicView]\r\nDrvListID=1\r\nunknown line\r\n\r\n[Other]\r\nkeep=me\r\n";
        test::WriteFile(iniPath, original);
        IniStore ini(iniPath);
        QVERIFY(ini.WriteIniString("PicView", "EndDir", "/home/u/写真"));
        // A write with different case replaces DrvListID in place and takes on the new spelling,
        // drvlistid.
        QVERIFY(ini.WriteIniString("picview", "drvlistid", "0"));
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        QVERIFY(now.startsWith("; my notes\r\n[PicView]\r\n"));
        // The new key goes after the section's last line and before the blank line that ends it,
        // and it is written in UTF-8 with CR LF.
        QVERIFY(now.contains("drvlistid=0\r\nunknown line\r\nEndDir=/home/u/\xe5\x86\x99\xe7\x9c\x9f\r\n\r\n[Other]\r\nkeep=me\r\n"));
    }

    void shiftJisFileReads()
    {
        // Written by the Windows program: "[PicEnv]\r\niniDir=c:\写真\r\n" in Shift-JIS.
        test::WriteFile(iniPath, QByteArray("[PicEnv]\r\niniDir=c:\\\x8e\xca\x90\x5e\r\n"));
        IniStore ini(iniPath);
        // The Shift-JIS bytes from the file are decoded when read.
        QCOMPARE(ini.ReadIniString("PicEnv", "iniDir", QString()), QString::fromUtf8("c:\\写真"));
        // Rewritten as UTF-8.
        QVERIFY(ini.WriteIniString("PicEnv", "CacheDir", "x"));
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // After a write the whole file is valid UTF-8, and the old value still reads back the same
        // through a new store.
        QVERIFY(IsValidUtf8(f.readAll()));
        QCOMPARE(IniStore(iniPath).ReadIniString("PicEnv", "iniDir", QString()), QString::fromUtf8("c:\\写真"));
    }

    void failedWriteLeavesFileWhole()
    {
        IniStore ini(iniPath);
        QVERIFY(ini.WriteIniString("PicView", "EndDir", "/a"));
        const QString dir = test::Home();
        // Only the folder is made read-only, and it is made writable again before any check, so a
        // failing QVERIFY cannot leave it locked.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        const bool wrote = ini.WriteIniString("PicView", "EndDir", "/b");
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // root is not stopped by folder permissions, so the failure cannot be tested then.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(!wrote);
        // A fresh store still reads /a, which shows the failed write left the old file whole.
        QCOMPARE(IniStore(iniPath).ReadIniString("PicView", "EndDir", QString()), QString("/a"));
    }

    void loaderDefaultsAndFolders()
    {
        const QString home = test::Home();
        IniStore ini(iniPath);
        MainSettings s;
        LoadMainSettings(ini, home, s);
        // Missing folder settings default to cache, album and temp under the home that is passed
        // in, and the loader creates those folders.
        QCOMPARE(s.env.CacheDir, home + "/cache");
        QCOMPARE(s.env.AlbumDir, home + "/album");
        QCOMPARE(s.env.WorkDir, home + "/temp");
        for (const char* d : {"cache", "album", "temp"})
            QVERIFY(QFileInfo(home + "/" + d).isDir());
        QCOMPARE(s.picView.ToolBar, true);
        // The default SheetIndex of 9 is A4 in the paper table.
        QCOMPARE(s.picView.SheetIndex, 9);
        QCOMPARE(s.select.ClearTime, 2);
        QCOMPARE(s.select.StampFactor, 20);
        QCOMPARE(s.slide.FlameChk3, true);
        QCOMPARE(s.htm.HtmName, QString("1.htm"));
        QCOMPARE(s.htm.Panelheight, 92);
        QCOMPARE(s.print.PrintFontName, QString("ＭＳ ゴシック"));
        QCOMPARE(s.print.PrintFontSize, 9.0);
        QCOMPARE(s.picView.DrvViewWidth, 8355);
    }

    void loaderReadsStoredValues()
    {
        const QString home = test::Home();
        test::WriteFile(iniPath, "[PicView]\nDrvViewLeft=40000\nDrvViewTop=1234.5\nToolBar=0\n"
                                 "[PicEnv]\nCacheDir=\nWorkDir=/tmp/Work\n[PrintOption]\nPrintFontSize=1050\nPrintForeColor=255\n"
                                 "[PicView2]\nDispinterval=7\n[HtmEdit]\nSize=2\nPanelHeight=50\nPanelWidth=9999\n");
        IniStore ini(iniPath);
        MainSettings s;
        LoadMainSettings(ini, home, s);
        QCOMPARE(s.picView.DrvViewLeft, 40000); // wide screens need more than 16 bits of twips
        QCOMPARE(s.picView.DrvViewTop, 1234);
        QCOMPARE(s.picView.ToolBar, false);
        QCOMPARE(s.env.CacheDir, home + "/cache"); // empty value: the default
        QCOMPARE(s.env.WorkDir, QString("/tmp/Work")); // kept as spelled
        // PrintFontSize is stored in hundredths, so 1050 loads as 10.5.
        QCOMPARE(s.print.PrintFontSize, 10.5);
        QCOMPARE(s.print.PrintForeColor, 255u);
        // The file spells the key Dispinterval, and it still loads into DispInterval because names
        // ignore case.
        QCOMPARE(s.picView2.DispInterval, 7);
        QCOMPARE(s.htm.size, 2); // 指定 keeps its custom size
        QCOMPARE(s.htm.Panelheight, 50);
        QCOMPARE(s.htm.PanelWidth, 500); // thumbnails stay within 10 to 500 pixels
    }
};

#include <unistd.h>
NUBO_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
