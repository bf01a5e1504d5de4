// The album editor window and the text entry, driven as a user would.
#include "album/ui/albumopen.h"
#include "album/ui/mojiinput.h"
#include "album/ui/print1.h"
#include "catalog/albumlist.h"
#include "core/appcontext.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace nubo;
using namespace nubo::album;

namespace {

// Writes a solid-colour PNG, 40 x 30 by default, creating its folder first. A failed save aborts
// the run through qFatal, so no later step meets a missing picture. It returns the path so a call
// can sit inside another call's arguments.
QString savePicture(const QString& path, QColor c, QSize s = QSize(40, 30))
{
    QImage img(s, QImage::Format_RGB32);
    img.fill(c);
    QDir().mkpath(DirectoryPart(path));
    if (!img.save(path, "PNG"))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

} // namespace

// Each test builds its own AppContext and Print1 on the shared home folder. Windows made on the
// stack turn off delete-on-close, so closing them never frees a stack object.
class TestPrint1 : public QObject {
    Q_OBJECT
    QString home;

    // The prompter answers each question and file dialog from the test's script. Settings are
    // loaded before any window is built on this context. Each test declares p before calling this,
    // so p is destroyed after the app.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        return app;
    }
    // Converts a twips point to sheet pixels using the model's twips per pixel, each axis rounded
    // by RoundEven. At the 15 twips a pixel that the drag checks below assume, 3300 twips gives
    // 220 pixels.
    QPoint px(Print1& w, QPoint twips)
    {
        return QPoint(RoundEven(twips.x() / w.Model().TwipsPerPixelX()), RoundEven(twips.y() / w.Model().TwipsPerPixelY()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
    }

    // The album role and the print role differ in caption and print item text. Open and save show
    // only in the album role, while New shows in both.
    void roles_data()
    {
        QTest::addColumn<bool>("album");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("printItem");
        QTest::newRow("album") << true << "アルバムの作成" << "ｱﾙﾊﾞﾑの印刷";
        QTest::newRow("print") << false << "印刷" << "印刷";
    }
    void roles()
    {
        QFETCH(bool, album);
        QFETCH(QString, caption);
        QFETCH(QString, printItem);
        ScriptedPrompter p;
        auto app = makeApp(p);
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetRole(album ? Print1::Role::Album : Print1::Role::Print);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.MenuItem("mnuFPrint")->text(), printItem);
        QCOMPARE(w.MenuItem("mnuFOpen")->isVisible(), album);
        QCOMPARE(w.MenuItem("mnuFsave")->isVisible(), album);
        QCOMPARE(w.ToolButton("Save")->isVisible(), album);
        QVERIFY(w.MenuItem("mnuFNew")->isVisible());
        // The sheet has the paper's real size; the bars reach all of it.
        const QPoint a4 = px(w, QPoint(11907, 16840));
        QCOMPARE(w.Sheet()->size(), QSize(a4.x(), a4.y()));
        // A3 is 420 × 56.7 = 23814 twips high. The vertical bar's minimum is negative and counts
        // tens of twips, so minimum × -10 must reach the full height.
        w.PrintSheetSizeMove(AlbumPaper { 8, QStringLiteral("A3、297 x 420 mm"), 297 * 56.7, 420 * 56.7 });
        QVERIFY(w.findChild<QScrollBar*>("VScroll1")->minimum() * -10 >= 420 * 56.7);
        QCOMPARE(w.findChild<QLabel*>("Panel1_2")->text(), QStringLiteral("A3、297 x 420 mm"));
        // Nothing on the sheet: the first group is off.
        QVERIFY(!w.ToolButton("Save")->isEnabled());
        QVERIFY(!w.ToolButton("Delete")->isEnabled());
    }

    // The print role asks a different question, whether to keep the sheet as an album. Only Cancel
    // keeps the window.
    void saveQuestionOnClose_data()
    {
        QTest::addColumn<bool>("printRole");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::newRow("cancel keeps it open") << false << int(Answer::Cancel) << true;
        QTest::newRow("no closes") << false << int(Answer::No) << false;
        QTest::newRow("print role asks to keep it") << true << int(Answer::No) << false;
    }
    void saveQuestionOnClose()
    {
        QFETCH(bool, printRole);
        QFETCH(int, answer);
        QFETCH(bool, stays);
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Kept on the heap with delete-on-close left on. The QPointer turns null once the window
        // is deleted.
        auto* w = new Print1(*app);
        QPointer<Print1> alive(w);
        w->SetRole(printRole ? Print1::Role::Print : Print1::Role::Album);
        w->show();
        // Unchanged: closes without a question... but first a change.
        w->Model().SetText(w->Model().NewTextItem(), QStringLiteral("x"));
        w->Model().SetModified();
        // Scripts the exact text, buttons, icon and answer. NUBO_VERIFY_SCRIPT then confirms the
        // question came as scripted.
        p.ExpectAsk(printRole ? QStringLiteral("アルバムとして保存しますか？") : QStringLiteral("アルバムが更新されています。保存しますか？"),
            Buttons::YesNoCancel, Icon::Question, QString(), Answer(answer));
        w->close();
        // close() only schedules the deletion. Flushing DeferredDelete makes the alive check see
        // whether the window really went.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(bool(alive), stays);
        // After Cancel, clearing the modified flag lets a second close pass without a question.
        // The final check then holds for every row.
        if (alive) {
            w->Model().SetModified(false);
            QVERIFY(w->close()); // nothing asked
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!alive);
        // The window's place and the two switches were written.
        QVERIFY(app->ini.Has(keys::Print1Left));
        QVERIFY(app->ini.Has(keys::AlbumAspect));
    }

    void pressSelectsThenDragsAndHandlesResize()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        AlbumModel& m = w.Model();
        m.SetAspect(false);
        // A 1500 x 1500 twips picture at 3000, 3000 twips. The press point lies 300 twips inside
        // its top-left corner.
        const int i = m.AddPictureItem(QImage(40, 30, QImage::Format_RGB32), QPoint(3000, 3000), QString(), QSize(1500, 1500));
        QWidget* sheet = w.Sheet();
        const QPoint inside = px(w, QPoint(3300, 3300));
        QTest::mousePress(sheet, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, inside);
        // The first press only selects: the position is unchanged. The labels show millimetres,
        // for example 3000 / 56.7 = 52.9 and 1500 / 56.7 = 26.5.
        QCOMPARE(m.SelectedPicture(), i);
        QCOMPARE(m.Picture(i).Rect().topLeft(), QPoint(3000, 3000));
        QCOMPARE(w.findChild<QLabel*>("Panel1_0")->text(), QStringLiteral("位置 52.9 , 52.9"));
        QCOMPARE(w.findChild<QLabel*>("Panel1_1")->text(), QStringLiteral("大きさ 26.5×26.5"));
        // The second press drags: the item follows the pointer by the grab point.
        QTest::mousePress(sheet, Qt::LeftButton, {}, inside);
        // Built by hand so the move carries the held left button, which the drag needs.
        QMouseEvent move(QEvent::MouseMove, inside + QPoint(40, 20), sheet->mapToGlobal(inside + QPoint(40, 20)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, inside + QPoint(40, 20));
        const QPoint moved = m.Picture(i).Rect().topLeft();
        // A move of 40 x 20 pixels at 15 twips a pixel is 600 x 300 twips. The 15-twips tolerance
        // allows one pixel of rounding.
        QVERIFY2(std::abs(moved.x() - (3000 + 40 * 15)) <= 15 && std::abs(moved.y() - (3000 + 20 * 15)) <= 15,
            qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
        QVERIFY(m.AlbumModified());
        QVERIFY(w.ToolButton("Resize")->isEnabled());

        // The bottom-right handle makes it larger.
        const QRect r = m.Picture(i).Rect();
        // The grab point is 30 twips inside the handle at index 7. A drag of 30 x 10 pixels should
        // add 450 x 150 twips and leave the top-left where it was.
        const QPoint handle = px(w, HandlePositions(r)[7] + QPoint(30, 30));
        QTest::mousePress(sheet, Qt::LeftButton, {}, handle);
        QMouseEvent drag(QEvent::MouseMove, handle + QPoint(30, 10), sheet->mapToGlobal(handle + QPoint(30, 10)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &drag);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, handle + QPoint(30, 10));
        QVERIFY(std::abs(m.Picture(i).Rect().width() - (r.width() + 450)) <= 15);
        QVERIFY(std::abs(m.Picture(i).Rect().height() - (r.height() + 150)) <= 15);
        QCOMPARE(m.Picture(i).Rect().topLeft(), r.topLeft());

        // A press on the empty sheet clears the selection and shows the point.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, px(w, QPoint(9000, 12000)));
        QCOMPARE(m.SelectedPicture(), -1);
        QCOMPARE(w.findChild<QLabel*>("Panel1_1")->text(), QStringLiteral("　　　　　"));
    }

    // Text slot 0 is the mark. InitTheForm(0) edits it and OK turns it into a new item from slot 1
    // on.
    void textEntry()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        AlbumModel& m = w.Model();
        MojiInput& moji = *w.TextEntry();

        // OK on the mark without text makes nothing.
        moji.InitTheForm(0);
        moji.Ok();
        QCOMPARE(m.TextSlotCount(), 0);

        // Typing on the mark shows on the sheet; OK makes one item at the mark, the mark empties.
        moji.InitTheForm(0);
        // Each edit reaches the model at once and marks the album changed, before OK.
        moji.Text1()->setPlainText(QStringLiteral("旅行"));
        QCOMPARE(m.Text(0).text, QStringLiteral("旅行"));
        QVERIFY(m.AlbumModified());
        moji.Combo2()->setCurrentText(QStringLiteral("13")); // not in the list: applied as typed
        moji.Ok();
        QCOMPARE(m.TextSlotCount(), 1);
        QCOMPARE(m.Text(1).text, QStringLiteral("旅行"));
        QCOMPARE(m.Text(1).fontSize, 13.0);
        QCOMPARE(m.Text(1).Rect().topLeft(), QPoint(90, 90));
        QVERIFY(m.Text(0).text.isEmpty());

        // Cancel restores size, colour and text; the colour button leaves the styles alone.
        moji.InitTheForm(1);
        moji.Combo2()->setCurrentText(QStringLiteral("24"));
        // Scripts the colour dialog to answer red, which the model then stores as 255.
        p.ExpectColor(QColor(Qt::red));
        moji.ToolButton(3)->click();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!m.Text(1).underline);
        QVERIFY(!moji.Text1()->font().underline());
        QCOMPARE(m.Text(1).colour, qint64(255));
        moji.Text1()->setPlainText(QStringLiteral("変更"));
        QCOMPARE(m.Text(1).fontSize, 24.0);
        // Rejecting the form puts back the size 13, colour 0 and text that the item had when the
        // form opened.
        moji.reject();
        QCOMPARE(m.Text(1).fontSize, 13.0);
        QCOMPARE(m.Text(1).colour, qint64(0));
        QCOMPARE(m.Text(1).text, QStringLiteral("旅行"));

        // The underline button does underline.
        moji.InitTheForm(1);
        moji.ToolButton(2)->click();
        QVERIFY(m.Text(1).underline);
        moji.Ok();
        QVERIFY(m.Text(1).underline);
    }

    void saveAndOpenThroughTheWindow()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString folder = JoinPath(home, QStringLiteral("albums"));
        // The picture is written under src so the album refers to a file in a subfolder. The
        // album's name holds a comma and a space.
        const QString pic = savePicture(JoinPath(folder, QStringLiteral("src/a.png")), Qt::red);
        const QString path = JoinPath(folder, QStringLiteral("trip, day.alf"));
        {
            Print1 w(*app);
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            for (int k = 0; k < 4; ++k)
                QVERIFY(w.picprintload(pic, 600 + k * 900, 600) > 0);
            QCOMPARE(w.picprintload(JoinPath(folder, QStringLiteral("src/none.txt")), 0, 0), 0);
            QVERIFY(w.ToolButton("Save")->isEnabled());
            p.ExpectSaveFile(path);
            QVERIFY(w.SaveCommand());
            NUBO_VERIFY_SCRIPT(p);
            QCOMPARE(p.FileRequests().last().title, QStringLiteral("アルバムファイルの保存"));
            QCOMPARE(p.FileRequests().last().filter, QStringLiteral("ｱﾙﾊﾞﾑﾌｧｲﾙ(*.ALF)|*.alf|ﾗﾍﾞﾙﾌｧｲﾙ(*.ZQK)|*.zqk"));
            QCOMPARE(w.windowTitle(), QStringLiteral("アルバムの作成:") + path);
            // 新規作成: cleared, untitled.
            w.NewCommand();
            QCOMPARE(w.windowTitle(), QStringLiteral("アルバムの作成:無題"));
            QCOMPARE(w.Model().PictureSlotCount(), 0);
            QVERIFY(!w.ToolButton("Save")->isEnabled());
        }
        // A new window, since the first one went out of scope, so the album comes back only
        // through OpenCommand.
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        p.ExpectOpenFile(path);
        w.OpenCommand();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(w.windowTitle(), QStringLiteral("アルバム:") + path);
        QCOMPARE(w.Model().LivePictures(), 4);
        // Picture slots start at 1, so the fourth picture at 600 + 3 × 900 = 3300 is slot 4.
        QCOMPARE(w.Model().Picture(4).Rect().topLeft(), QPoint(600 + 3 * 900, 600));

        // The catalog's album list takes the same pictures.
        app->settings.env.AlbumDir = JoinPath(home, QStringLiteral("album"));
        AlbumEditors editors(*app, nullptr);
        // The catalog hooks read the pictures from the saved file. The entries take the album's
        // base name with a numbered suffix, so the fourth is "trip, day.P04".
        const AlbumPictureList list = editors.CatalogHooks().pictures(path);
        QCOMPARE(list.names.size(), 4);
        QCOMPARE(BuildAlbumCatalogList(*app, list), folder);
        QCOMPARE(app->browser.catalog.EntryCount, 4);
        QCOMPARE(app->browser.catalog.CatalogList[3].name, QStringLiteral("trip, day.P04"));
        QCOMPARE(app->browser.catalog.CatalogList[3].width, 40);
    }

    // The sheet is the paper in force: it opens on it, follows each change its owner announces,
    // and an album read makes its own paper the one in force.
    void paperFollowsItsOwner()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Checks both the sheet widget's pixels and the model's twips against a paper in
        // millimetres.
        const auto sheetOf = [&](Print1& w, double widthMm, double heightMm) {
            const QPoint s = px(w, QPoint(RoundEven(widthMm * 56.7), RoundEven(heightMm * 56.7)));
            return w.Sheet()->size() == QSize(s.x(), s.y()) && w.Model().Sheet() == QSize(RoundEven(widthMm * 56.7), RoundEven(heightMm * 56.7));
        };
        app->paper.Choose(11);
        const QString path = JoinPath(home, QStringLiteral("paper/a3.alf"));
        {
            Print1 w(*app);
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(sheetOf(w, 148, 210));
            // Choosing paper 8 while the window is open resizes the sheet at once.
            app->paper.Choose(8);
            QVERIFY(sheetOf(w, 297, 420));
            QCOMPARE(w.findChild<QLabel*>("Panel1_2")->text(), QStringLiteral("A3、297 x 420 mm"));
            QVERIFY(w.picprintload(savePicture(JoinPath(home, QStringLiteral("paper/a.png")), Qt::red), 600, 600) > 0);
            p.ExpectSaveFile(path);
            QVERIFY(w.SaveCommand());
        }
        app->paper.Choose(9);
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(sheetOf(w, 210, 297));
        QVERIFY(w.OpenAlbum(path));
        NUBO_VERIFY_SCRIPT(p);
        // Reading the album put its paper, index 8, in force although 9 was chosen before.
        QCOMPARE(app->paper.State().SheetIndex, 8);
        QVERIFY(sheetOf(w, 297, 420));
        // The settings keep the paper the options chose, not the album's.
        QCOMPARE(app->ini.ReadIniString("PicView", "SheetIndex", "none"), QString("none"));
    }

    void gridPlacement()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString pic = savePicture(JoinPath(home, QStringLiteral("grid/a.png")), Qt::blue);
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.Model().SetFrameFix(true);
        w.Model().SetAspect(false);
        // 21 files are offered; the message is scripted and only 20 pictures are placed.
        p.ExpectMessage(QStringLiteral("一度の選択は２０個までとします"));
        w.PlaceInGrid(QStringList(21, pic));
        NUBO_VERIFY_SCRIPT(p);
        AlbumModel& m = w.Model();
        QCOMPARE(m.PictureSlotCount(), 20);
        // The frame is 600 x 720 at (690, 330): columns 660 twips apart, wrapping at the sheet.
        QCOMPARE(m.Picture(2).Rect(), QRect(690 + 660, 330, 600, 720));
        // Columns step 660 twips (600 wide + 60) and rows 780 (720 high + 60). (11907 − 690 − 660)
        // / 660 = 15 with integer division, so 16 fit a row and picture 17 starts the second row.
        const int perRow = 1 + (11907 - 690 - 660) / 660;
        QCOMPARE(m.Picture(perRow + 1).Rect().topLeft(), QPoint(690, 330 + 780));
    }

    void clipboardCutAndPaste()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Print1 w(*app);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        AlbumModel& m = w.Model();
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::green);
        const int i = m.AddPictureItem(img, QPoint(2000, 2000));
        m.Select({ Kind::Picture, i });
        // Cut marks the slot deleted rather than removing it, and puts the image on the system
        // clipboard.
        w.MenuItem("mnuECut")->trigger();
        QVERIFY(m.Picture(i).deleted);
        QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
        m.Select({ Kind::Picture, 0 });
        // Called directly so the buttons are refreshed before Paste's state is read.
        w.toolButtonEnable();
        QVERIFY(w.ToolButton("Paste")->isEnabled());
        w.MenuItem("mnuEPaste")->trigger();
        QCOMPARE(m.LivePictures(), 1);
        // The pasted item is selected and carries the cut image's pixels.
        QCOMPARE(m.Picture(m.SelectedPicture()).image.pixelColor(0, 0), QColor(Qt::green));
    }
};

// The test class is declared in this source file with Q_OBJECT, so its moc output is included
// after the main.
NUBO_TEST_MAIN_UI(TestPrint1)
#include "tst_print1.moc"
