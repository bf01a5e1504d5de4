// The album sheet's editing commands, without drawing.
#include "album/albummodel.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

using namespace nubo::album;

namespace {

// A predictable font: each character is 100 twips wide and 20 twips high per point.
QSize fakeMeasure(const QString& text, const QFont& font)
{
    // Sizes scale linearly with the point size, so fits can be checked by hand. For example,
    // "abcdef" at 12 pt is 6 × 100 × 12 / 12 = 600 twips wide and 1 × 20 × 12 = 240 high.
    const double pt = font.pointSizeF();
    qsizetype longest = 0;
    // "\r\n" is folded to "\n" before splitting, so a "\r" is not counted as a character of the
    // longest line, and the number of pieces is the line count.
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& l : lines)
        longest = std::max(longest, l.size());
    // Only the longest line sets the width, while every line adds to the height.
    return QSize(qRound(longest * 100 * pt / 12), qRound(lines.size() * 20 * pt));
}

// Returns an image filled with one colour, which is enough where only sizes, positions or the
// colour of a pixel are checked.
QImage picture(int w, int h, QColor c = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

class TestAlbumModel : public QObject {
    Q_OBJECT
private slots:
    // The rows give the point expected for each handle index from 0 to 7, in the order top-left,
    // top, top-right, left, right, bottom-left, bottom, bottom-right.
    void handles_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("at");
        // An item at (1000, 2000), 600 x 400 twips.
        QTest::newRow("0 top-left") << 0 << QPoint(990, 1990);
        // The points are offsets from the edges and midpoints. Top-right (1540, 1990) is 60 twips
        // left of the right edge at 1600 and 10 above the top. Both side handles sit at 2165, 35
        // above the vertical middle at 2200.
        QTest::newRow("1 top") << 1 << QPoint(1250, 2000);
        QTest::newRow("2 top-right") << 2 << QPoint(1540, 1990);
        QTest::newRow("3 left") << 3 << QPoint(1000, 2165);
        QTest::newRow("4 right") << 4 << QPoint(1530, 2165);
        QTest::newRow("5 bottom-left") << 5 << QPoint(990, 2340);
        QTest::newRow("6 bottom") << 6 << QPoint(1250, 2330);
        QTest::newRow("7 bottom-right") << 7 << QPoint(1540, 2340);
    }
    void handles()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, at);
        // HandlePositions is indexed with the row's handle, so the order of its result is what is
        // tested.
        QCOMPARE(HandlePositions(QRect(1000, 2000, 600, 400))[size_t(handle)], at);
    }

    void resizeRect_data()
    {
        // Handle 0 dragged from the press point (1300, 2200) to (1200, 2100) travels 100 left and
        // 100 up. The width and height each grow by 100, to 700 × 500, and the left and top edges
        // land on the pointer at 1200 and 2100.
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("expected");
        // Item (1000, 2000, 600, 400), the handle pressed at (a) = (1300, 2200).
        QTest::newRow("0") << 0 << QPoint(1200, 2100) << QRect(1200, 2100, 700, 500);
        // Handles 1 and 6 change only the height, and handles 3 and 4 only the width. Left and top
        // handles grow the size by the pointer's travel toward them.
        QTest::newRow("1") << 1 << QPoint(1200, 2100) << QRect(1000, 2100, 600, 500);
        QTest::newRow("2") << 2 << QPoint(1400, 2100) << QRect(1000, 2100, 700, 500);
        QTest::newRow("3") << 3 << QPoint(1200, 2300) << QRect(1200, 2000, 700, 400);
        QTest::newRow("4") << 4 << QPoint(1400, 2300) << QRect(1000, 2000, 700, 400);
        QTest::newRow("5") << 5 << QPoint(1200, 2300) << QRect(1200, 2000, 700, 500);
        QTest::newRow("6") << 6 << QPoint(1400, 2300) << QRect(1000, 2000, 600, 500);
        QTest::newRow("7") << 7 << QPoint(1400, 2300) << QRect(1000, 2000, 700, 500);
        // A drag that leaves no positive size is rejected. Handle 7 pulled 600 left leaves width
        // 600 - 600 = 0, and handle 0 pulled 500 down leaves height 400 - 500 = -100. Both rows
        // expect the empty rect.
        QTest::newRow("7 to zero width") << 7 << QPoint(700, 2300) << QRect();
        QTest::newRow("0 to negative height") << 0 << QPoint(1200, 2700) << QRect();
        // A width of 600 + 88700 is held at kMaxTwips rather than rejected.
        QTest::newRow("7 far beyond 16 bits") << 7 << QPoint(90000, 2300) << QRect(1000, 2000, kMaxTwips, 500);
    }
    void resizeRect()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        const auto r = ResizedRect(handle, QRect(1000, 2000, 600, 400), QPoint(1300, 2200), to);
        // value_or turns a rejected resize into QRect(), the value the rejecting rows expect.
        QCOMPARE(r.value_or(QRect()), expected);
    }

    void keepAspect_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("expected");
        // KeepAspect shrinks the side that would break the picture's proportion. A 400 × 300
        // picture in a 900 × 900 frame keeps the width and gets height 900 × 300 / 400 = 675.
        QTest::newRow("wide picture in a square") << QSize(900, 900) << QSize(400, 300) << QSize(900, 675);
        QTest::newRow("tall picture in a square") << QSize(900, 900) << QSize(300, 400) << QSize(675, 900);
        QTest::newRow("already in proportion") << QSize(800, 600) << QSize(400, 300) << QSize(800, 600);
    }
    void keepAspect()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, pixels);
        QFETCH(QSize, expected);
        QCOMPARE(KeepAspect(frame.width(), frame.height(), pixels), expected);
    }

    void resizeWithHandleKeepsAspect()
    {
        AlbumModel m;
        m.SetAspect(true);
        // 400 × 300 pixels in a 600 × 450 frame are already in proportion, so the first resize
        // shows only the aspect rule.
        const int i = m.AddPictureItem(picture(400, 300), QPoint(0, 0), QString(), QSize(600, 450));
        // The picture is selected before BeginResize, so the handle acts on it.
        m.Select({ Kind::Picture, i });
        QVERIFY(m.BeginResize(7, QPoint(600, 450)));
        // Dragging the corner to (900, 900) asks for 900 × 900, which the aspect rule cuts to 900
        // × 675.
        QVERIFY(m.EndResize(QPoint(900, 900)));
        QCOMPARE(m.Picture(i).Rect(), QRect(0, 0, 900, 675));
        QVERIFY(m.AlbumModified());
        // A drag that would leave no width changes nothing.
        QVERIFY(m.BeginResize(4, QPoint(900, 300)));
        // Handle 4 moves the right edge 1000 to the left, giving width 900 - 1000 = -100, so
        // EndResize reports false.
        QVERIFY(!m.EndResize(QPoint(-100, 300)));
        QCOMPARE(m.Picture(i).Rect(), QRect(0, 0, 900, 675));
        // Without Aspect the frame takes the dragged size.
        m.SetAspect(false);
        QVERIFY(m.BeginResize(6, QPoint(450, 675)));
        // Handle 6 moves only the bottom edge, 325 down, so the height 675 + 325 = 1000 is kept as
        // dragged.
        QVERIFY(m.EndResize(QPoint(450, 1000)));
        QCOMPARE(m.Picture(i).Rect(), QRect(0, 0, 900, 1000));
    }

    void clickArmsThenDragMoves()
    {
        AlbumModel m;
        // The spy counts ModifiedChanged, which adding the two pictures must not emit.
        QSignalSpy modified(&m, &AlbumModel::ModifiedChanged);
        const int a = m.AddPictureItem(picture(10, 10), QPoint(1000, 1000), QString(), QSize(300, 300));
        const int b = m.AddPictureItem(picture(10, 10), QPoint(3000, 3000), QString(), QSize(300, 300));
        QVERIFY(!m.AlbumModified()); // an import is not an edit

        // The first press selects only.
        QVERIFY(!m.PressOnItem({ Kind::Picture, a }, QPoint(50, 60)));
        QCOMPARE(m.SelectedPicture(), a);
        QVERIFY(!m.Dragging());
        // The second press on the same item drags it; the grab point is kept.
        QVERIFY(m.PressOnItem({ Kind::Picture, a }, QPoint(50, 60)));
        // The item's corner lands at the drop point less the grab point: (2050, 1560) - (50, 60) =
        // (2000, 1500).
        m.DropOnSheet(QPoint(2050, 1560));
        QCOMPARE(m.Picture(a).Rect().topLeft(), QPoint(2000, 1500));
        QCOMPARE(m.SelectedPicture(), a);
        QVERIFY(m.AlbumModified());
        // Exactly one signal is expected, from the move; the two imports emitted none.
        QCOMPARE(modified.count(), 1);

        // Dropped on another picture: placed relative to it, the selection cleared, on top.
        QVERIFY(m.PressOnItem({ Kind::Picture, a }, QPoint(10, 10)));
        m.SendToBack({ Kind::Picture, a });
        // The drop point is local to b: b's corner (3000, 3000) + (110, 20) - grab (10, 10) =
        // (3100, 3010). Although a was just sent to the back, the drop puts it last in ZOrder.
        m.DropOnItem({ Kind::Picture, b }, QPoint(110, 20));
        QCOMPARE(m.Picture(a).Rect().topLeft(), QPoint(3100, 3010));
        QCOMPARE(m.SelectedPicture(), -1);
        QCOMPARE(m.ZOrder().back(), (ItemRef { Kind::Picture, a }));

        // Pressing another item first selects it, it does not drag the armed one.
        QVERIFY(!m.PressOnItem({ Kind::Picture, a }, QPoint(0, 0)));
        QVERIFY(!m.PressOnItem({ Kind::Picture, b }, QPoint(0, 0)));
        QCOMPARE(m.SelectedPicture(), b);
    }

    void dragBeyondSixteenBitsStops()
    {
        AlbumModel m;
        const int a = m.AddPictureItem(picture(10, 10), QPoint(0, 0), QString(), QSize(300, 300));
        m.PressOnItem({ Kind::Picture, a }, QPoint(0, 0));
        m.PressOnItem({ Kind::Picture, a }, QPoint(0, 0));
        // Each coordinate is held at kMaxTwips in size, keeping its sign.
        m.DropOnSheet(QPoint(40000, -50000));
        QCOMPARE(m.Picture(a).Rect().topLeft(), QPoint(kMaxTwips, -kMaxTwips));
    }

    void selectionFrame()
    {
        AlbumModel m;
        const int in = m.AddPictureItem(picture(10, 10), QPoint(1000, 1000), QString(), QSize(300, 300));
        const int onRight = m.AddPictureItem(picture(10, 10), QPoint(3000, 1000), QString(), QSize(300, 300));
        const int t = m.NewTextItem();
        // The text item's top at 2999 is the last row the later frame covers.
        m.MoveItem({ Kind::Text, t }, QPoint(2000, 2999));

        // Without the mode a drag draws nothing.
        m.PressOnSheet(QPoint(500, 500));
        m.DragOnSheet(QPoint(3000, 3000));
        QVERIFY(!m.FrameExists());
        m.ReleaseOnSheet();

        m.SetFrameMode(true);
        // Towards the upper left: no frame.
        m.PressOnSheet(QPoint(500, 500));
        // A drag that ends left of the press point draws no frame.
        m.DragOnSheet(QPoint(400, 3000));
        QVERIFY(!m.FrameExists());
        // From (500, 500) to (3000, 3000): the item at x 3000 lies on the right edge, outside.
        m.DragOnSheet(QPoint(3000, 3000));
        m.ReleaseOnSheet();
        QVERIFY(m.FrameExists());
        QCOMPARE(m.SelectionFrame(), QRect(500, 500, 2500, 2500));
        QCOMPARE(m.FramePictures().size(), 1);
        QCOMPARE(m.FramePictures()[0].index, in);
        QCOMPARE(m.FrameTexts().size(), 1);

        // A press inside moves the frame with its items by exactly the pointer's offset.
        m.PressOnSheet(QPoint(600, 600));
        m.DragOnSheet(QPoint(650, 720));
        m.DragOnSheet(QPoint(700, 800));
        m.ReleaseOnSheet();
        // Picture in moves from (1000, 1000) to (1100, 1200), and the text from (2000, 2999) to
        // (2100, 3199).
        QCOMPARE(m.Picture(in).Rect().topLeft(), QPoint(1100, 1200));
        QCOMPARE(m.Text(t).Rect().topLeft(), QPoint(2100, 3199));
        QCOMPARE(m.Picture(onRight).Rect().topLeft(), QPoint(3000, 1000));
        QCOMPARE(m.SelectionFrame().topLeft(), QPoint(600, 700));
        QVERIFY(m.AlbumModified());

        // Delete takes the collected items too.
        m.MoveItem({ Kind::Picture, onRight }, QPoint(9000, 9000));
        // A press and release inside the frame without a drag keeps the frame and its collected
        // items for DeleteSelected.
        m.PressOnSheet(QPoint(650, 750));
        m.ReleaseOnSheet();
        m.DeleteSelected();
        QVERIFY(m.Picture(in).deleted);
        QVERIFY(m.Text(t).deleted);
        QVERIFY(!m.Picture(onRight).deleted);
        QCOMPARE(m.LivePictures(), 1);

        // A press outside removes the frame.
        m.PressOnSheet(QPoint(9000, 9000));
        QVERIFY(!m.FrameExists());
        // Space on a remembered frame shows it again; hiding it makes it not count.
        m.ToggleFrameShown();
        QVERIFY(m.FrameExists());
        m.ToggleFrameShown();
        QVERIFY(!m.FrameExists());
    }

    void resizeSelectionFrame()
    {
        AlbumModel m;
        m.SetFrameMode(true);
        m.SetSelectionFrame(QRect(100, 100, 1000, 1000), true);
        // With frame mode on, setting a frame with true makes it the selected control, reported as
        // kind Frame, index 0.
        QCOMPARE(m.SelectControl(), std::optional<ItemRef>(ItemRef { Kind::Frame, 0 }));
        QVERIFY(m.BeginResize(7, QPoint(1100, 1100)));
        // Handle 7 moved by (500, 200) grows the frame from 1000 × 1000 to 1500 × 1200 and keeps
        // its top-left.
        QVERIFY(m.EndResize(QPoint(1600, 1300)));
        QCOMPARE(m.SelectionFrame(), QRect(100, 100, 1500, 1200));
    }

    void fitFontSize_data()
    {
        // Under fakeMeasure, n characters at p points are n × 100 × p / 12 twips wide, and k lines
        // are k × 20 × p high. "abcdef" grows from 12 to 30, since 1500 / 50 = 30 and 600 / 20 =
        // 30.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("start");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<double>("expected");
        // Width per point: 100/12 twips a character; height 20 twips a point.
        // The height pass, starting where the width pass ended, decides.
        QTest::newRow("grows to the box") << "abcdef" << 12.0 << QSize(1500, 600) << 30.0;
        // The box 1000 × 400 allows 1000 / 50 = 20 and 400 / 20 = 20 points, so the size shrinks
        // from 40 to 20.
        QTest::newRow("shrinks to the box") << "abcdef" << 40.0 << QSize(1000, 400) << 20.0;
        // "ab" is only about 16.7 twips wide per point, so the width allows far more. The height
        // 300 / 20 = 15 points decides.
        QTest::newRow("height limits") << "ab" << 12.0 << QSize(5000, 300) << 15.0;
        // Both sides would allow exactly 20.5 points (50 × 20.5 = 1025 and 20 × 20.5 = 410), yet
        // 20 is expected.
        QTest::newRow("tie takes the smaller") << "abcdef" << 12.0 << QSize(1025, 410) << 20.0;
        QTest::newRow("never above 200") << "a" << 150.0 << QSize(100000, 100000) << 200.0;
        QTest::newRow("never below 6") << "abcdefghij" << 12.0 << QSize(10, 10) << 6.0;
        // The longest line, "abcd", sets the width, and both lines set the height: 2 × 20 × p ≤
        // 800 gives 20 points.
        QTest::newRow("two lines") << "ab\nabcd" << 12.0 << QSize(5000, 800) << 20.0;
    }
    void fitFontSize()
    {
        QFETCH(QString, text);
        QFETCH(double, start);
        QFETCH(QSize, box);
        QFETCH(double, expected);
        // fakeMeasure ignores the font's family and reads only its point size.
        QCOMPARE(FitFontSize(text, QFont(), start, box, fakeMeasure), expected);
    }

    void fitTextInItsOwnFont()
    {
        // Measured in the item's own font: a wide box gives a larger size than a narrow one,
        // and the text then fills about the box.
        AlbumModel m;
        const int t = m.NewTextItem();
        // The font is set on the item itself, so the fit measures with it.
        m.Text(t).fontName = QStringLiteral("ＭＳ 明朝");
        m.SetText(t, QStringLiteral("旅行の写真"));
        m.Select({ Kind::Text, t });
        const QRect before = m.Text(t).Rect();
        QVERIFY(m.BeginResize(7, before.bottomRight()));
        // The bottom-right handle is dragged so the box becomes twice as wide and twice as high.
        QVERIFY(m.EndResize(before.topLeft() + QPoint(before.width() * 2, before.height() * 2)));
        // A range is checked because real font metrics vary. The width must end within a quarter
        // of the old width from the doubled width.
        QVERIFY2(m.Text(t).fontSize >= 22 && m.Text(t).fontSize <= 26, qPrintable(QString::number(m.Text(t).fontSize)));
        QVERIFY(std::abs(m.Text(t).width - before.width() * 2) < before.width() / 4);
        QVERIFY(m.Text(t).autoSize);
    }

    void clipboard()
    {
        AlbumModel m;
        // Aspect is off, so the picture keeps the 600 × 450 frame it is given.
        m.SetAspect(false);
        const int p = m.AddPictureItem(picture(40, 30, Qt::blue), QPoint(100, 100), QString(), QSize(600, 450));
        const int t = m.NewTextItem();
        m.SetText(t, QStringLiteral("旅"));

        // Nothing selected: nothing to copy.
        QVERIFY(!m.Copy());
        m.Select({ Kind::Picture, p });
        // Copy returns a new QMimeData that the caller owns, so unique_ptr frees it.
        std::unique_ptr<QMimeData> pic(m.Copy());
        QVERIFY(pic && pic->hasImage());
        // ClipboardKind reports 6 for the copied picture and 1 for the copied text below.
        QCOMPARE(ClipboardKind(pic.get()), 6);
        m.Select({ Kind::Text, t });
        std::unique_ptr<QMimeData> text(m.Copy());
        QCOMPARE(text->text(), QStringLiteral("旅"));
        QCOMPARE(ClipboardKind(text.get()), 1);

        // A text item takes only text; a picture item only a picture.
        QVERIFY(!m.CanPaste(pic.get()));
        QVERIFY(m.CanPaste(text.get()));

        // Cut a picture and paste it on the picture frame: a new item at the frame's place.
        m.Select({ Kind::Picture, p });
        QMimeData* cut = nullptr;
        // Cut hands its data out through the pointer argument, which the caller then owns, and
        // marks the picture deleted.
        QVERIFY(m.Cut(&cut));
        std::unique_ptr<QMimeData> cutOwner(cut);
        QVERIFY(m.Picture(p).deleted);
        // Pasting on picture 0 makes a new item at picture 0's corner instead of changing picture
        // 0.
        m.Select({ Kind::Picture, 0 });
        QVERIFY(m.Paste(cut));
        const int pasted = m.SelectedPicture();
        // The new item gets a higher index than the cut one, whose slot stays deleted.
        QVERIFY(pasted > p);
        QCOMPARE(m.Picture(pasted).Rect().topLeft(), m.Picture(0).Rect().topLeft());
        QCOMPARE(m.Picture(pasted).image.pixelColor(0, 0), QColor(Qt::blue));
        // Picture 0 stays first in ZOrder after the paste.
        QCOMPARE(m.ZOrder().front(), (ItemRef { Kind::Picture, 0 }));

        // Text pasted on the mark becomes a new text item at the mark.
        m.Select({ Kind::Text, 0 });
        QVERIFY(m.Paste(text.get()));
        const int newText = m.SelectedText();
        QVERIFY(newText > t);
        QCOMPARE(m.Text(newText).text, QStringLiteral("旅"));
        QCOMPARE(m.Text(newText).Rect().topLeft(), m.Text(0).Rect().topLeft());
        QVERIFY(m.AlbumModified());

        // With nothing selected a paste makes a new item too.
        m.ClearSelection();
        // cutOwner keeps the cut data alive, so it can be pasted a second time.
        QVERIFY(m.Paste(cut));
        QCOMPARE(m.LivePictures(), 2);
        QCOMPARE(m.Picture(m.SelectedPicture()).Rect().topLeft(), m.Picture(0).Rect().topLeft());
    }

    void borderAndPixelSize()
    {
        AlbumModel m;
        // At 15 twips per pixel, the 40 × 30 picture is 600 × 450 twips at its pixel size.
        m.SetTwipsPerPixel(15, 15);
        const int p = m.AddPictureItem(picture(40, 30), QPoint(0, 0), QString(), QSize(2000, 2000));
        m.SendToBack({ Kind::Picture, p });
        m.Select({ Kind::Picture, p });
        // Turning the border on sets border to 1 and puts the picture last in ZOrder, even though
        // it was sent to the back.
        m.SetBorder(true);
        QCOMPARE(m.Picture(p).border, 1);
        QCOMPARE(m.ZOrder().back(), (ItemRef { Kind::Picture, p }));
        m.ResizeToPixels();
        QCOMPARE(m.Picture(p).Rect().size(), QSize(600, 450));
        m.Select({ Kind::Picture, 0 });
        // Picture 0 is shrunk to 50 × 50 first, so ResizeToPixels visibly restores its pixel size
        // of 600 × 720 twips, which is 40 × 48 pixels at 15 twips each.
        m.ResizeItem({ Kind::Picture, 0 }, QRect(0, 0, 50, 50));
        m.ResizeToPixels();
        QCOMPARE(m.Picture(0).Rect().size(), QSize(600, 720));
        // Fit to the paper: A4 width, in proportion, whole pixels.
        m.SetSheet(QSize(11907, 16840));
        m.Select({ Kind::Picture, p });
        // The width 11907 / 15 = 793.8 becomes 794 whole pixels, or 11910 twips. The height keeps
        // 30 / 40 of that, 595.5, and ends at 595 pixels, or 8925 twips.
        m.FitToSheet();
        QCOMPARE(m.Picture(p).Rect().size(), QSize(11910, 8925));
    }

    void gridEveryFiveMillimetres()
    {
        // A4 in twips: at 11907 / 210 = 56.7 twips per millimetre, the sheet is 210 × 297 mm.
        const auto lines = GridLines(11907, 16840); // A4
        int vertical = 0, solid = 0;
        for (const GridLine& l : lines) {
            // A line whose ends share x is counted as vertical, and every other line as
            // horizontal.
            vertical += l.from.x() == l.to.x() ? 1 : 0;
            solid += l.solid ? 1 : 0;
        }
        QCOMPARE(vertical, 43); // 0, 5, ... 210 mm
        QCOMPARE(int(lines.size()) - vertical, 60); // 0 ... 295 mm
        // The 9 solid verticals and 12 solid horizontals match one solid line every 25 mm from 0:
        // 0 to 200 mm across and 0 to 275 mm down.
        QCOMPARE(solid, 9 + 12);
        // lines[1] is the second vertical line: 5 mm is 5 × 56.7 = 283.5 twips, stored as 284.
        QCOMPARE(lines[1].from.x(), 284); // 5 mm
    }

    void clearEmptiesEverything()
    {
        AlbumModel m;
        m.AddPictureItem(picture(4, 4), QPoint(0, 0));
        m.SetText(m.NewTextItem(), QStringLiteral("x"));
        m.SetFrameMode(true);
        m.SetSelectionFrame(QRect(0, 0, 100, 100), true);
        m.Select({ Kind::Text, 1 });
        // The album is marked modified, so Clear has a flag to reset.
        m.SetModified();
        m.Clear();
        QCOMPARE(m.TextSlotCount(), 0);
        QCOMPARE(m.PictureSlotCount(), 0);
        QCOMPARE(m.SelectedText(), -1);
        QVERIFY(!m.FrameExists());
        QVERIFY(!m.AlbumModified());
        // ZOrder still holds two entries after Clear, while both slot counts are 0.
        QCOMPARE(m.ZOrder().size(), size_t(2));
    }
};

NUBO_TEST_MAIN(TestAlbumModel)
#include "tst_albummodel.moc"
