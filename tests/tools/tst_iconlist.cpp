// The icon list window: the paged strip and its scroll bar, picking in order, 保存 and 全て保存
// with their questions and names.
#include "core/appcontext.h"
#include "core/startup.h"
#include "icontestfiles.h"
#include "testsupport.h"
#include "tools/ui/iconlist.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace nubo;
using namespace nubo::test;

class TestIconList : public QObject {
    Q_OBJECT
    QString dir;
    ScriptedPrompter p;
    std::unique_ptr<AppContext> app;

    QString program(int icons)
    {
        const QString path = dir + QStringLiteral("/p%1.exe").arg(icons);
        if (!QFile::exists(path)) {
            QList<QByteArray> list;
            for (int i = 0; i < icons; ++i)
                list << Dib4(32, i);
            WriteFile(path, NeProgram(list));
        }
        return path;
    }
    // The strip point of icon k's cell centre.
    static QPoint cellOf(int k) { return { IconStrip::Column(k) * 39 + 10, IconStrip::Row(k) * 39 + 10 }; }
    QImage cell(const QImage& img) { return img.copy(0, 0, 32, 32).convertToFormat(QImage::Format_RGB32); }

private Q_SLOTS:
    void initTestCase()
    {
        dir = Home() + "/progs";
        QDir().mkpath(dir);
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home() + "/xdg"));
        app = std::make_unique<AppContext>(p, MakeCoreState(Home(), QString()));
    }
    void init() { p = ScriptedPrompter(); }

    void pages_data()
    {
        QTest::addColumn<int>("icons");
        QTest::addColumn<int>("maximum");
        QTest::newRow("one page") << 36 << 0;
        QTest::newRow("one more") << 37 << 1;
        QTest::newRow("three pages") << 100 << 24;
    }
    void pages()
    {
        QFETCH(int, icons);
        QFETCH(int, maximum);
        program(icons);
        iconlist w(*app);
        w.Display(dir, QStringLiteral("p%1.exe").arg(icons));
        QCOMPARE(w.lblTotal->text(), QStringLiteral("%1 Icons").arg(icons));
        QCOMPARE(w.HScroll1->isVisibleTo(&w), maximum > 0);
        QCOMPARE(w.HScroll1->maximum(), maximum);
        // At the end of the bar the last icon is in view and painted in its cell.
        w.HScroll1->setValue(maximum);
        const QImage shot = w.picIcons->grab().toImage();
        const int k = icons - 1;
        const int x = (IconStrip::Column(k) - maximum) * 39 + 2, y = IconStrip::Row(k) * 39 + 2;
        QVERIFY(x + 32 <= w.picIcons->width());
        QCOMPARE(cell(shot.copy(x, y, 32, 32)), w.Icon(k));
        QCOMPARE(w.Icon(k).pixel(20, 5), Dib4Pixel(20, 5, k));
    }

    // Thousands of icons: the strip keeps its width, and every icon can still be reached.
    void manyIcons()
    {
        program(2600);
        iconlist w(*app);
        w.Display(dir, "p2600.exe");
        QCOMPARE(w.IconCount(), 2600);
        QCOMPARE(w.picIcons->width(), 471);
        w.HScroll1->setValue(w.HScroll1->maximum());
        const qint64 lastX = qint64(IconStrip::Column(2599)) * 39 + 5;
        QVERIFY(lastX > 32767);
        w.PickAt(lastX, 39 * IconStrip::Row(2599) + 5);
        QCOMPARE(w.Order(2599), 1);
    }

    // Picks in order; a click on a picked icon releases it; a click below the cells or past
    // the last icon picks nothing; 全て保存 writes in pick order.
    void pickAndSaveAll()
    {
        program(40);
        iconlist w(*app);
        w.Display(dir, "p40.exe");
        for (int k : { 5, 2, 9, 7 })
            w.PickAt(cellOf(k).x(), cellOf(k).y());
        w.PickAt(cellOf(7).x(), cellOf(7).y()); // released
        w.PickAt(5, 117); // below the third row
        w.PickAt(470 + 39 * 5, 10); // icon 41: beyond the count
        QCOMPARE(w.PickedCount(), 3);
        QCOMPARE(w.lblSelCnt->text(), QString("  3"));
        QVERIFY(w.cmdAllSave->isEnabled() && w.cmdAllClear->isEnabled() && w.cmdAllSel->isEnabled());
        QCOMPARE(cell(w.Preview()), w.Icon(7)); // the last picked; a release keeps the preview
        const QString out = Home() + "/out1";
        QDir().mkpath(out);
        w.Text1->setText(out);
        w.Text2->setText("ab");
        w.SaveAll();
        NUBO_VERIFY_SCRIPT(p);
        const int order[] = { 5, 2, 9 };
        for (int n = 0; n < 3; ++n) {
            QImage saved(out + QStringLiteral("/ab%1.bmp").arg(n + 1, 2, 10, QLatin1Char('0')), "BMP");
            QCOMPARE(saved.size(), QSize(34, 34));
            QCOMPARE(cell(saved), w.Icon(order[n]));
            QCOMPARE(saved.pixel(33, 33), qRgb(255, 255, 255));
        }
        QVERIFY(!QFile::exists(out + "/ab04.bmp"));

        // After 全選択 a click releases one icon and 全選択 is offered again; 全解除 ends it all.
        w.SelectAll();
        QVERIFY(!w.cmdAllSel->isEnabled());
        w.PickAt(cellOf(0).x(), cellOf(0).y());
        QVERIFY(w.cmdAllSel->isEnabled());
        w.ReleaseAll();
        QVERIFY(!w.cmdAllSave->isEnabled());
        QCOMPARE(w.lblSelCnt->text(), QString("  0"));
        // A new file starts with nothing picked.
        w.PickAt(cellOf(1).x(), cellOf(1).y());
        program(36);
        w.Display(dir, "p36.exe");
        QCOMPARE(w.PickedCount(), 0);
        QCOMPARE(w.lblSelCnt->text(), QString("  0"));
    }

    void eightCharacterQuestion_data()
    {
        QTest::addColumn<int>("icons");
        QTest::addColumn<QString>("first");
        QTest::newRow("99 icons") << 99 << "abcdef01.bmp";
        QTest::newRow("120 icons") << 120 << "abcde001.bmp";
    }
    void eightCharacterQuestion()
    {
        QFETCH(int, icons);
        QFETCH(QString, first);
        program(icons);
        iconlist w(*app);
        w.Display(dir, QStringLiteral("p%1.exe").arg(icons));
        const QString out = Home() + QStringLiteral("/out8_%1").arg(icons);
        QDir().mkpath(out);
        w.Text1->setText(out);
        w.Text2->setText("abcdefgh.exe");
        w.SelectAll();
        p.ExpectAsk(
            QStringLiteral("ファイル名が８文字以上になります。よろしいですか？\r\n「いいえ」で８文字に調整されます｡ "),
            Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::No);
        w.SaveAll();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFile::exists(out + "/" + first));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), icons);
    }

    // 保存: a name without a dot gets ".bmp"; one with a dot is kept; the program file itself
    // is asked about and kept on No; a missing folder is offered for creation.
    void saveOne()
    {
        program(36);
        iconlist w(*app);
        w.Display(dir, "p36.exe");
        w.Text2->setText("x");
        w.SaveOne();
        QImage saved(dir + "/x.bmp", "BMP");
        QCOMPARE(saved.size(), QSize(39, 39));
        QCOMPARE(cell(saved), w.Icon(0));
        QCOMPARE(saved.pixel(38, 38), qRgb(255, 255, 255));
        w.Text2->setText("x.ico");
        w.SaveOne();
        QVERIFY(QImage(dir + "/x.ico", "BMP").size() == QSize(39, 39));

        const QByteArray before = [&] {
            QFile f(dir + "/p36.exe");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        w.Text2->setText("p36.exe");
        p.ExpectAsk("既にファイル p36.exe はあります。上書きしますか？", Buttons::YesNo, Icon::Exclamation, QString(),
            Answer::No);
        w.SaveOne();
        NUBO_VERIFY_SCRIPT(p);
        QFile f(dir + "/p36.exe");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        const QString fresh = Home() + "/made";
        w.Text1->setText(fresh);
        w.Text2->setText("y");
        p.ExpectAsk("ﾃﾞｨﾚｸﾄﾘ " + fresh + " がありません。新規に作成しますか？", Buttons::YesNo, Icon::Exclamation,
            QString(), Answer::Yes);
        w.SaveOne();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFile::exists(fresh + "/y.bmp"));
    }

    // A file that is not a program shows no icons and ignores clicks.
    void notAProgram()
    {
        WriteFile(dir + "/bad.exe", "MZ but nothing else");
        iconlist w(*app);
        w.Display(dir, "bad.exe");
        QCOMPARE(w.lblTotal->text(), QString("0 Icons"));
        w.PickAt(5, 5);
        QCOMPARE(w.PickedCount(), 0);
        QVERIFY(!w.cmdAllSel->isEnabled() || w.IconCount() == 0);
    }
};

NUBO_TEST_MAIN_UI(TestIconList)
#include "tst_iconlist.moc"
