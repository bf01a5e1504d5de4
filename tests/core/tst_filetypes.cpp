/*
 * Tests the file-type tables that BuildTypeTables fills once in initTestCase and that every test
 * then shares. It checks the table sizes and the filter text. It then looks names up by extension
 * to get a type index, a format code and a suffix. Last, it sets user aliases on a copy, so the
 * shared tables stay untouched for later rows.
 */
#include "core/filetypes.h"
#include "testsupport.h"

#include <QGuiApplication>

using namespace nubo;

class TestFileTypes : public QObject {
    Q_OBJECT
    TypeTables t;

private Q_SLOTS:
    void initTestCase() { BuildTypeTables(t); }

    void tableShapes()
    {
        // These counts pin the table sizes; adding a type changes them and may shift the expected
        // indexes below.
        QCOMPARE(t.TypeFilterTable.size(), 26);
        QCOMPARE(t.FileTypeTable.size(), 30);
        QCOMPARE(t.MaskExtensionList.size(), kMaskTypeCount);
        // No aliases exist until SetAliases is called.
        QVERIFY(t.ExtensionAliasTable.isEmpty());
        // The filter text is a run of label|pattern| pairs, and it ends with a trailing bar.
        QVERIFY(t.FilterText().startsWith("全てのﾌｧｲﾙ|*.*|LEAD|*.cmp|"));
        QVERIFY(t.FilterText().endsWith("ﾀﾞｲﾅﾐｯｸﾘﾝｸﾗｲﾌﾞﾗﾘﾌｧｲﾙ|*.dll|"));
    }

    void typeOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("suffix");
        // Extension matching ignores case, and with 1 as its second argument TypeSuffix gives the
        // type index in two digits followed by $.
        QTest::newRow("upper jpg") << "a.JPG" << 2 << 10 << "02$";
        QTest::newRow("tif first row") << "a.tif" << 5 << 3 << "05$";
        QTest::newRow("bmp first row") << "/x/a.bmp" << 14 << 6 << "14$";
        QTest::newRow("gif") << "x.gif" << 9 << 2 << "09$";
        // Because the extension is taken from the first dot, photo.1.jpg matches no type, which
        // gives index 0, code 0 and suffix 00$.
        QTest::newRow("first dot") << "photo.1.jpg" << 0 << 0 << "00$";
        QTest::newRow("mag") << "a.mag" << 28 << 81 << "28$";
        QTest::newRow("dll") << "a.dll" << 30 << 93 << "30$";
        // A name without a dot has no extension, even when the whole name equals one.
        QTest::newRow("no dot") << "jpg" << 0 << 0 << "00$";
    }
    void typeOfName()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QString, suffix);
        QCOMPARE(t.TypeIndexOfName(name), type);
        QCOMPARE(t.FormatCodeOfName(name), code);
        QCOMPARE(t.TypeSuffix(name, 1), suffix);
    }

    void aliases_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("exact") << "jff" << "a.jff" << 2;
        QTest::newRow("wildcard") << "j?f" << "a.jxf" << 2;
        QTest::newRow("two wildcards") << "??g" << "a.png" << 2;
        // ? matches any single character, but a pattern made only of three wildcards never
        // matches.
        QTest::newRow("three wildcards never") << "???" << "a.png" << 0;
        QTest::newRow("longer ext") << "jff" << "a.jffx" << 0;
        QTest::newRow("no dot") << "jff" << "jff" << 0;
        // The pattern is trimmed, cut to three characters and compared regardless of case, so "
        // JFFFF " becomes JFF and matches a.jff.
        QTest::newRow("cut to three") << " JFFFF " << "a.jff" << 2;
    }
    void aliases()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(int, type);
        // The copy keeps these aliases out of the shared tables that the other rows use.
        TypeTables a = t;
        // The list's first entry, xxx, matches none of the test names, so each row exercises only
        // its own pattern.
        a.SetAliases({{2, "xxx," + pattern}});
        QCOMPARE(a.TypeIndexOfName(name), type);
        QCOMPARE(a.FormatCodeOfName(name), 0); // aliases never give a format code
    }
};

NUBO_TEST_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
