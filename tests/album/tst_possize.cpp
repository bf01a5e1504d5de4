#include "album/albumfile.h"
#include "album/possize.h"
#include "core/inistore.h"
#include "testsupport.h"

#include <QGuiApplication>

using namespace nubo;
using namespace nubo::album;

// "位置と大きさ" without its window: what it opens on, how boxes and bars follow each other,
// and what OK, Cancel and closing do to the sheet.
class TestPosSize : public QObject {
    Q_OBJECT

    static int mm(double v) { return int(std::nearbyint(v * 56.7)); }
    // A picture of 200 x 100 pixels at 10, 20 mm, 50 x 25 mm; a text at 30, 40 mm; aspect off.
    static void fill(AlbumModel& m)
    {
        m.SetAspect(false);
        const int p = m.NewPictureItem();
        AlbumPicture& pic = m.Picture(p);
        pic.image = QImage(200, 100, QImage::Format_RGB32);
        pic.image.fill(Qt::green);
        pic.left = mm(10), pic.top = mm(20), pic.width = mm(50), pic.height = mm(25);
        const int t = m.NewTextItem();
        m.Text(t).text = QStringLiteral("abc");
        m.Text(t).left = mm(30), m.Text(t).top = mm(40), m.Text(t).width = mm(20), m.Text(t).height = mm(8);
        m.ClearSelection();
        m.SetModified(false);
    }
    static QString boxes(const PositionSize& s)
    {
        QStringList out;
        for (int i = 0; i < PositionSize::kBoxes; ++i)
            out << s.BoxText(i) + "/" + QString::number(s.Bar(i));
        return out.join(' ');
    }

private Q_SLOTS:
    // The target: picture before text before the selection frame; what each one shows.
    void opening_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("frameMode");
        QTest::addColumn<int>("target"); // -1 none
        QTest::addColumn<QString>("shown"); // boxes shown, then N when the name is
        QTest::newRow("picture") << "picture" << true << int(PosSizeTarget::Picture) << "01234";
        QTest::newRow("picture frame") << "frame item" << false << int(PosSizeTarget::Picture) << "01234";
        QTest::newRow("text") << "text" << true << int(PosSizeTarget::Text) << "01";
        QTest::newRow("text mark") << "mark" << false << int(PosSizeTarget::Text) << "01";
        QTest::newRow("selection frame") << "" << true << int(PosSizeTarget::Frame) << "0123N";
        QTest::newRow("nothing") << "" << false << -1 << "";
    }
    void opening()
    {
        QFETCH(QString, selected);
        QFETCH(bool, frameMode);
        QFETCH(int, target);
        AlbumModel m;
        fill(m);
        m.SetFrameMode(frameMode);
        m.SetSelectionFrame(QRect(0, 0, mm(100), mm(80)), frameMode);
        if (selected == "picture")
            m.Select({ Kind::Picture, 1 });
        else if (selected == "frame item")
            m.Select({ Kind::Picture, 0 });
        else if (selected == "text")
            m.Select({ Kind::Text, 1 });
        else if (selected == "mark")
            m.Select({ Kind::Text, 0 });
        const auto s = PositionSize::Open(m);
        QCOMPARE(s.has_value(), target >= 0);
        if (!s)
            return;
        QCOMPARE(int(s->Target()), target);
        QString shown;
        for (int i = 0; i < PositionSize::kBoxes; ++i)
            if (s->BoxShown(i))
                shown += QString::number(i);
        if (s->NameShown())
            shown += "N";
        QTEST(shown, "shown");
    }

    // Boxes show millimetres with one decimal, bars tenths within 0..32767; typing moves the bar,
    // moving the bar rewrites the box; what is not a number counts as 0; a zoom above 0 sizes
    // the picture from its current size.
    void boxesAndBars_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opening") << "" << "10.0/100 20.0/200 50.0/500 25.0/250 1.0/10";
        QTest::newRow("typed") << "t0=12.34" << "12.34/123 20.0/200 50.0/500 25.0/250 1.0/10";
        QTest::newRow("typed negative") << "t1=-7" << "10.0/100 -7/0 50.0/500 25.0/250 1.0/10";
        QTest::newRow("typed beyond the bar") << "t2=4000" << "10.0/100 20.0/200 4000/32767 25.0/250 1.0/10";
        QTest::newRow("not a number") << "t3=abc" << "10.0/100 20.0/200 50.0/500 abc/0 1.0/10";
        QTest::newRow("bar") << "s1=155" << "10.0/100 15.5/155 50.0/500 25.0/250 1.0/10";
        QTest::newRow("zoom") << "t4=2" << "10.0/100 20.0/200 100.0/1000 50.0/500 2/20";
        QTest::newRow("zoom 0") << "t4=0" << "10.0/100 20.0/200 50.0/500 25.0/250 0/0";
        QTest::newRow("zoom bar") << "s4=5" << "10.0/100 20.0/200 25.0/250 12.5/125 0.5/5";
    }
    void boxesAndBars()
    {
        QFETCH(QString, action);
        AlbumModel m;
        fill(m);
        m.Select({ Kind::Picture, 1 });
        auto s = PositionSize::Open(m);
        QVERIFY(s);
        if (!action.isEmpty()) {
            const int i = action.mid(1, 1).toInt();
            const QString value = action.mid(3);
            if (action[0] == 't')
                s->Type(i, value);
            else
                s->Scroll(i, value.toInt());
        }
        QTEST(boxes(*s), "expected");
        // Nothing reaches the picture before OK.
        QCOMPARE(m.Picture(1).Rect(), QRect(mm(10), mm(20), mm(50), mm(25)));
    }

    void nextBox_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("order"); // where Enter goes from boxes 0..4
        QTest::newRow("picture") << "picture" << "12340";
        QTest::newRow("text") << "text" << "10000";
        QTest::newRow("frame") << "" << "12300";
    }
    void nextBox()
    {
        QFETCH(QString, selected);
        AlbumModel m;
        fill(m);
        m.SetFrameMode(true);
        if (selected == "picture")
            m.Select({ Kind::Picture, 1 });
        if (selected == "text")
            m.Select({ Kind::Text, 1 });
        const auto s = PositionSize::Open(m);
        QString order;
        for (int i = 0; i < PositionSize::kBoxes; ++i)
            order += QString::number(s->NextBox(i));
        QTEST(order, "order");
    }

    // OK places a picture and sizes it (kept to its proportions when Aspect is on); a text only
    // moves. The item stays selected and the album is marked changed. Cancel leaves them.
    void okAndCancel_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("aspect");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("picture") << false << false << true << QRect(mm(5), 0, mm(60), mm(40));
        QTest::newRow("picture, aspect") << false << true << true << QRect(mm(5), 0, mm(60), mm(30));
        QTest::newRow("picture cancelled") << false << false << false << QRect(mm(10), mm(20), mm(50), mm(25));
        QTest::newRow("text") << true << false << true << QRect(mm(5), 0, mm(20), mm(8));
    }
    void okAndCancel()
    {
        QFETCH(bool, text);
        QFETCH(bool, aspect);
        QFETCH(bool, ok);
        AlbumModel m;
        fill(m);
        m.SetAspect(aspect);
        const ItemRef item { text ? Kind::Text : Kind::Picture, 1 };
        m.Select(item);
        auto s = PositionSize::Open(m);
        s->Type(0, "5");
        s->Type(1, "x"); // counts as 0
        s->Type(2, "60");
        s->Type(3, "40");
        if (ok)
            s->Ok();
        else
            s->Cancel();
        QTEST(m.RectOf(item), "rect");
        QCOMPARE(m.AlbumModified(), ok);
        QCOMPARE(m.Selection(), std::optional<ItemRef>(item));
    }

    // The selection frame follows every box and bar at once; Cancel puts it back; closing keeps
    // its name as the album's and the settings' PrintWaku. A picture's dialog stores no name.
    void selectionFrame_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("after");
        QTest::newRow("ok") << true << QRect(mm(10), mm(15.5), mm(70), mm(80));
        QTest::newRow("cancel") << false << QRect(mm(1), mm(2), mm(100), mm(80));
    }
    void selectionFrame()
    {
        QFETCH(bool, ok);
        AlbumModel m;
        AlbumDocument doc(m);
        IniStore ini(QDir(test::Home()).filePath("possize.ini"));
        m.SetFrameMode(true);
        const QRect start(mm(1), mm(2), mm(100), mm(80));
        m.SetSelectionFrame(start, false); // hidden: shown for the dialog
        auto s = PositionSize::Open(m);
        QVERIFY(s && s->Target() == PosSizeTarget::Frame);
        QVERIFY(m.FrameExists());
        s->Type(0, "10");
        QCOMPARE(m.SelectionFrame().left(), mm(10));
        s->Scroll(1, 155);
        QCOMPARE(m.SelectionFrame().top(), mm(15.5));
        s->Type(2, "70");
        QCOMPARE(m.SelectionFrame().size(), QSize(mm(70), mm(80)));
        if (ok)
            s->Ok();
        else
            s->Cancel();
        QTEST(m.SelectionFrame(), "after");
        QCOMPARE(m.FrameExists(), ok);
        s->Close("Mine", doc, ini);
        QCOMPARE(doc.printWaku, QString("Mine"));
        QCOMPARE(ini.ReadIniString("PrintPic", "PrintWaku", ""), QString("Mine"));

        fill(m);
        m.Select({ Kind::Picture, 1 });
        PositionSize::Open(m)->Close("Other", doc, ini);
        QCOMPARE(doc.printWaku, QString("Mine"));
        QCOMPARE(ini.ReadIniString("PrintPic", "PrintWaku", ""), QString("Mine"));
    }
};

NUBO_TEST_MAIN(TestPosSize)
#include "tst_possize.moc"
