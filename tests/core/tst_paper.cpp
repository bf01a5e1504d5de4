/*
 * Tests the paper table and PaperState, which turns a chosen table row into the sheet size in
 * force, in twips, together with a unit. Choose takes a 1-based index into the 0-based PaperTable,
 * and rows without a size keep the sheet already in force. LoadPaper and SavePaper carry the index
 * through an IniStore. PaperSizeLabel formats a row's size for display; for a no-size row it falls
 * back to the text passed in, and for the user-defined row it shows the sheet in force.
 */
#include "core/inistore.h"
#include "core/paper.h"
#include "testsupport.h"

#include <QFile>
#include <QGuiApplication>

using namespace nubo;

class TestPaper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void table()
    {
        const auto& t = PaperTable();
        QCOMPARE(t.size(), kPaperCount);
        QCOMPARE(t.at(0).name, QStringLiteral("レター、8 1/2 x 11 インチ"));
        QCOMPARE(t.at(8).name, QStringLiteral("A4、210 x 297 mm"));
        QCOMPARE(t.at(38).name, QStringLiteral("U.S. スタンダード ファンフォールド、14 7/8 x 11 インチ"));
        QCOMPARE(t.at(41).name, QStringLiteral("ユーザー定義のサイズ"));
        // At 0-based positions 23 to 25, these are rows 24 to 26 as Choose counts them.
        for (int i : { 23, 24, 25 })
            QCOMPARE(t.at(i).unit, int(kPaperNoSize));
    }

    // The sheet size in twips: millimetres at 56.7, inches at 1440, halves to even.
    void sheetSize_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Letter is 8.5 x 11 inches, and 8.5 x 1440 = 12240, 11 x 1440 = 15840.
        QTest::newRow("letter") << 1 << 2 << 12240 << 15840;
        QTest::newRow("A3") << 8 << 1 << 16840 << 23814;
        // 210 mm x 56.7 = 11907 exactly, and 297 mm x 56.7 = 16839.9, which rounds to 16840.
        QTest::newRow("A4") << 9 << 1 << 11907 << 16840;
        QTest::newRow("B5") << 13 << 1 << 10319 << 14572;
        QTest::newRow("envelope #9") << 19 << 2 << 5580 << 12780;
        // The height works out to 7087.5 twips, an exact half, which goes to the even 7088; the
        // width, 9979.2, rounds down to 9979.
        QTest::newRow("envelope B6 landscape") << 35 << 1 << 9979 << 7088;
        QTest::newRow("fanfold") << 39 << 2 << 21420 << 15840;
    }
    void sheetSize()
    {
        QFETCH(int, index);
        QFETCH(int, unit);
        QFETCH(int, width);
        QFETCH(int, height);
        PaperState p;
        p.Choose(index);
        QCOMPARE(p.SheetIndex, index);
        // SheetIndex is 1-based while PaperTable is 0-based, hence index - 1.
        QCOMPARE(p.PaperName, PaperTable().at(index - 1).name);
        QCOMPARE(p.PaperUnit, unit);
        QCOMPARE(int(p.PaperWidth), width);
        QCOMPARE(int(p.PaperHeight), height);
    }

    // A row without a size keeps the sheet in force (never 0 x 0, which made every print
    // "page full"); the C to E sheets keep their unit 0 so list printing still asks for paper.
    void rowWithoutSizeKeepsSheet_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("unit");
        QTest::newRow("C sheet") << 24 << 0;
        QTest::newRow("E sheet") << 26 << 0;
        // The user-defined row takes unit 1 but still leaves the sheet in force unchanged.
        QTest::newRow("user defined") << 42 << 1;
    }
    void rowWithoutSizeKeepsSheet()
    {
        QFETCH(int, index);
        QFETCH(int, unit);
        PaperState p;
        p.Choose(13); // B5
        p.Choose(index);
        QCOMPARE(p.SheetIndex, index);
        QCOMPARE(p.PaperUnit, unit);
        QCOMPARE(int(p.PaperWidth), 10319);
        QCOMPARE(int(p.PaperHeight), 14572);

        PaperState fresh; // nothing in force yet: A4
        fresh.Choose(index);
        QCOMPARE(int(fresh.PaperWidth), 11907);
        QCOMPARE(int(fresh.PaperHeight), 16840);
    }

    // The stored index: default A4, a value outside 1..42 read as A4, written back as chosen.
    void storedIndex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("missing") << QString() << 9;
        QTest::newRow("A5") << "11" << 11;
        QTest::newRow("zero") << "0" << 9;
        QTest::newRow("too large") << "43" << 9;
        QTest::newRow("negative") << "-3" << 9;
    }
    void storedIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        const QString path = QDir(test::Home()).filePath(QStringLiteral("nubo.ini"));
        // Removing the file first makes sure the missing row really finds no key.
        QFile::remove(path);
        IniStore ini(path);
        // A null string marks the missing row; any other value is stored as given, as text.
        if (!stored.isNull())
            QVERIFY(ini.WriteIniString("PicView", "SheetIndex", stored));
        PaperState p = LoadPaper(ini);
        QCOMPARE(p.SheetIndex, index);
        // Even when the stored index is rejected, the sheet has a real, non-zero size.
        QVERIFY(p.PaperWidth > 0 && p.PaperHeight > 0);
        p.Choose(30);
        SavePaper(ini, p);
        // A fresh load after saving shows that the chosen index survives the round trip through
        // the file.
        QCOMPARE(LoadPaper(ini).SheetIndex, 30);
    }

    void sizeLabel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("millimetres") << 9 << "210×297mm";
        QTest::newRow("inches") << 19 << "3.875×8.875ｲﾝﾁ";
        QTest::newRow("no size keeps the label") << 25 << "before";
        // B5 is in force, so the user-defined row shows 182×257 mm, while the no-size row returns
        // the text passed in.
        QTest::newRow("user defined shows the sheet") << 42 << "182×257mm";
    }
    void sizeLabel()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        PaperState p;
        p.Choose(13); // B5 in force
        QCOMPARE(PaperSizeLabel(index, p, QStringLiteral("before")), label);
    }
};

NUBO_TEST_MAIN(TestPaper)
#include "tst_paper.moc"
