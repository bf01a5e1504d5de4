/*
 * Tests drive the whole main window, as returned by StartApplication, over a scratch folder that
 * init rebuilds before each test. They check its menus, toolbar, status panels, selection, mask
 * and sort dialogs, catalog hand-over, file commands, command-line start and stored window state.
 * Most tests first call startIn to write a minimal nubo.ini, then start the window. Questions and
 * messages are expected in order on a ScriptedPrompter and verified with NUBO_VERIFY_SCRIPT. Modal
 * dialogs raised by file commands are answered by script(), which installs a ModalRunnerScope that
 * consumes a queue of callbacks. rows() reads back whichever list view is showing.
 */
#include "app/application.h"
#include "archive/lharchive.h"
#include "browser/mainlist.h"
#include "browser/ui/drvview.h"
#include "browser/ui/listprogress.h"
#include "browser/ui/maskdlg.h"
#include "catalog/ui/picview.h"
#include "core/appcontext.h"
#include "core/ui/dialogbase.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/startup.h"
#include "search/ui/searchdlg.h"
#include "settings/ui/dirregdlg.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "core/filenames.h"
#include "fileops/foldermodel.h"
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeView>

#include <unistd.h>

using namespace nubo;

class TestDrvView : public QObject {
    Q_OBJECT
    QString home, dir;

    // Each test gets its own context on the shared home. commandLine is passed as the raw argument
    // text, so a quoted path arrives with its quotes, as commandLinePicture passes it.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p, const QString& commandLine = QString())
    {
        return std::make_unique<AppContext>(p, MakeCoreState(home, commandLine));
    }
    // Replaces nubo.ini with nothing but an EndDir entry in the PicView section, so every other
    // setting takes its default. Tests call this after makeApp, so the file can only be read when
    // StartApplication runs.
    void startIn(const QString& folder)
    {
        test::WriteFile(home + "/nubo.ini", "[PicView]\nEndDir=" + folder.toUtf8() + "\n");
    }
    // Each returned string is the UserRole+1 text of column 0: a name with a leading blank, e.g. "
    // a.bmp". In detail view more tab-separated fields follow, which detailViewSurvivesRestart
    // splits with section('\t', 2).
    static QStringList rows(DrvView& w)
    {
        QStringList out;
        // The detail view (index 1) is read when it is visible; otherwise the list view (index 0)
        // is read.
        QAbstractItemView* v = w.List1(w.List1(1)->isVisible() ? 1 : 0);
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, 0).data(Qt::UserRole + 1).toString();
        return out;
    }
    static void click(QAbstractItemView* v, int row)
    {
        // The click lands on the centre of the row's rectangle in the viewport, so the view's own
        // mouse handling runs just as it would for a user.
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // A missing file reads as "<missing>" rather than an empty array, so a comparison with the
        // content of an empty file can never pass by accident.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Works a dialog the file commands show: checks its texts, then answers it.
    using DialogScript = std::function<void(QDialog&)>;
    // Holds the dialog runner installed by script(); cleanup() resets it, so answers queued in one
    // test never reach another test's dialogs.
    std::unique_ptr<ModalRunnerScope> modal;
    // Steps run one per dialog, in the order the dialogs appear. The queue sits in a shared_ptr,
    // so the copy of the lambda held by the scope consumes the same list the caller filled.
    void script(DrvView&, QList<DialogScript> steps)
    {
        auto queue = std::make_shared<QList<DialogScript>>(std::move(steps));
        // The old scope is ended first. A plain assignment would construct the new scope while the
        // previous one still existed.
        modal.reset();
        modal = std::make_unique<ModalRunnerScope>([queue](QDialog& d) {
            // A dialog beyond the scripted ones is not answered by any step: it is logged by title
            // and its result is 0.
            if (queue->isEmpty()) {
                qWarning("unexpected dialog %s", qPrintable(d.windowTitle()));
                return 0;
            }
            queue->takeFirst()(d);
            // Each step is expected to close its dialog itself, e.g. by clicking cmdOK, so
            // d.result() is the answer the command sees.
            return d.result();
        });
    }
    // Joins the title with the non-empty texts of Label1_0 and Label1_1 using '|'. The copy
    // dialog, for example, gives "ファイルの複写|2個のファイルを複写します。|複写先ﾃﾞｨﾚｸﾄﾘ：".
    static QString texts(QDialog& d)
    {
        QStringList out { d.windowTitle() };
        for (const char* n : { "Label1_0", "Label1_1" })
            if (auto* l = d.findChild<QLabel*>(n); l && !l->text().isEmpty())
                out << l->text();
        return out.join('|');
    }

    // Only a visible PicView counts, so a catalog that has been closed but not yet deleted is
    // skipped, which catalogOpensAgainAfterClose relies on.
    static PicView* shownCatalog()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* pv = qobject_cast<PicView*>(top); pv && pv->isVisible())
                return pv;
        return nullptr;
    }

private Q_SLOTS:
    // Moving XDG_DATA_HOME under the test home makes deletions land in home/xdg/Trash, where
    // deleteFilesAndFolderToTrash reads the deleted files back.
    void initTestCase() { qputenv("XDG_DATA_HOME", QFile::encodeName(test::Home() + "/xdg")); }
    void cleanup() { modal.reset(); }
    // nubo.ini is removed so a test starts from defaults unless it writes one. b.jpg is scaled to
    // 80×60 so the size panel tells the two pictures apart. c.txt is made the largest file at 5000
    // bytes, so it comes first in a descending size sort.
    void init()
    {
        home = test::Home();
        QFile::remove(home + "/nubo.ini");
        dir = home + "/pics";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(dir + "/a.bmp"));
        QVERIFY(img.scaled(80, 60).save(dir + "/b.jpg"));
        test::WriteFile(dir + "/c.txt", QByteArray(5000, 'x'));
    }

    void menusAndToolbar()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        // Pairs of action object name and the exact menu text, keeping the half-width katakana and
        // the accelerator markers as they appear in the menus.
        const QList<QPair<const char*, const char*>> items = { { "mnuFList", "一覧表示(&L)" },
            { "mnuFView", "表示(&V)" }, { "mnuFDelete", "削除(&D)" }, { "mnuFCopy", "複写(&C)" },
            { "mnuFMove", "移動(&M)" }, { "mnuFRename", "名前の変更(&R)..." }, { "mnuFAttr", "属性(&A)" },
            { "mnuFMake", "ﾌｫﾙﾀﾞの作成(&W)..." }, { "mnuFMelt", "解凍(&E)" }, { "mnuFFreeze", "圧縮(&F)" },
            { "mnuFSort", "ﾌｧｲﾙの分類..." }, { "mnuFConv", "ﾌｧｲﾙ変換(&H)..." }, { "mnuFprint", "印刷(&P)..." },
            { "mnuFAlbum", "ｱﾙﾊﾞﾑの作成(&A)..." }, { "mnuFBrowser", "ﾌﾞﾗｳｻﾞ用画面一覧編集(&B)..." },
            { "mnuFEnv", "環境設定(&K)..." }, { "mnuQuit", "終了(&X)" }, { "mnuMask", "ﾏｽｸ(&M)" },
            { "mnuVlist", "一覧(&L)" }, { "mnuVDetail", "詳細(&D)" }, { "mnuVLately", "最新の情報に更新(&R)" },
            { "mnuVSelect", "全て選択(&S)" }, { "mnuVRelease", "全て解除(&H)" },
            { "mnuVpicCount", "画像ﾌｧｲﾙの選択(&G)" }, { "mnuVToolBar", "ﾂｰﾙﾊﾞｰ(&T)" }, { "mnuSFile", "ﾌｧｲﾙ検索(&F)" },
            { "mnuSBMP", "画像検索(&B)" }, { "mnuOList", "一覧に関するｵﾌﾟｼｮﾝ(&L)" },
            { "mnuOToolBarUpdate", "ﾂｰﾙﾊﾞｰの変更(&U)" }, { "mnuOToolBarRestore", "ﾂｰﾙﾊﾞｰの状態を戻す(&R)" },
            { "mnuOToolBarSave", "ﾂｰﾙﾊﾞｰの保存(&S)" }, { "mnuHContents", "目次(&C)" },
            { "mnuHKeyWord", "キーワードで検索(&S)" }, { "mnuHHelp", "ヘルプの使い方" },
            { "mnuHAbout", "クヌアについて(&A)" } };
        // QVERIFY2 reports which name has no action, before its text is compared.
        for (const auto& [name, text] : items) {
            QAction* a = w->MenuItem(name);
            QVERIFY2(a, name);
            QCOMPARE(a->text(), QString::fromUtf8(text));
        }
        QCOMPARE(w->findChild<QMenu*>("mnuFile")->title(), QString("ﾌｧｲﾙ(&F)"));
        QCOMPARE(w->findChild<QMenu*>("mnuView")->title(), QString("表示(&V)"));
        // The catalog tools and the dialogs that the main window reaches are there.
        for (const char* n : { "mnuSBMP", "mnuOList", "mnuFAttr", "mnuFEnv" })
            QVERIFY2(w->MenuItem(n)->isEnabled(), n);
        // Counts every QAction the default toolbar holds.
        QCOMPARE(w->findChild<QToolBar*>("Toolbar1")->actions().size(), 21);
        QCOMPARE(w->ToolButton("Lately")->toolTip(), QString("最新の情報に更新"));
        // Start-up pressed the list view button.
        QVERIFY(w->ToolButton("Flist")->isChecked());
        QVERIFY(w->MenuItem("mnuVlist")->isChecked());
        // With files listed, Sort is usable. Start-up selects nothing, so Release must be disabled
        // and reported mixed.
        QVERIFY(w->ToolButton("Sort")->isEnabled() && !w->ButtonMixed("Sort"));
        QVERIFY(!w->ToolButton("Release")->isEnabled() && w->ButtonMixed("Release"));
        NUBO_VERIFY_SCRIPT(p);
    }

    void emptyFolder()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        QDir().mkpath(home + "/empty");
        startIn(home + "/empty");
        auto w = StartApplication(*app);
        // Panel 4 reads "files(selected)"; an empty folder gives "0(0)", and the four list tools
        // are disabled and mixed.
        QCOMPARE(w->Panel(4)->text(), QString("0(0)"));
        for (const char* k : { "Sort", "Flist", "Detail", "Select" })
            QVERIFY2(!w->ToolButton(k)->isEnabled() && w->ButtonMixed(k), k);
    }

    void clickSelectsAndShowsPicture()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        // The listing is in name order with a leading blank on each name; the same order gives the
        // row numbers used by the clicks below.
        QCOMPARE(rows(*w), (QStringList { " a.bmp", " b.jpg", " c.txt" }));
        QAbstractItemView* v = w->List1(0);
        click(v, 1);
        // Panel 0 shows the clicked row's number plus one, then its name: row 1 gives "(2)b.jpg".
        // Panels 1 to 3 give the picture's size, bit depth and format.
        QCOMPARE(w->Panel(0)->text(), QString("(2)b.jpg"));
        QCOMPARE(w->Panel(1)->text(), QString("80 × 60"));
        QCOMPARE(w->Panel(2)->text(), QString("24ﾋﾞｯﾄ"));
        QCOMPARE(w->Panel(3)->text(), QString("JPEG 互換フォーマット"));
        QCOMPARE(w->Panel(4)->text(), QString("3(1)"));
        // A click adds to the selection rather than replacing it: b.jpg stays chosen and a.bmp
        // joins it.
        click(v, 0);
        QCOMPARE(w->Panel(3)->text(), QString("Windows BMP"));
        // A second click on a.bmp releases it. Release stays enabled because b.jpg is still
        // selected.
        click(v, 0);
        QVERIFY(w->ToolButton("Release")->isEnabled());
        click(v, 2);
        // For the text file the size panel is blank, but the row is still selected: b.jpg and
        // c.txt make "3(2)".
        QCOMPARE(w->Panel(1)->text(), QString()); // not a picture
        QCOMPARE(w->Panel(4)->text(), QString("3(2)"));
        click(v, 1); // a selected row clicked again is released
        QCOMPARE(w->Panel(4)->text(), QString("3(1)"));
        // After b.jpg's release only c.txt, row 2, is left selected.
        QCOMPARE(w->Rows().State().SelectedCount, 1);
        QCOMPARE(w->Rows().State().EntryOfRow(2)->selected, -1);
    }

    void shiftArrowTogglesCurrentRow()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        QAbstractItemView* v = w->List1(0);
        click(v, 0);
        QCOMPARE(w->Rows().State().SelectedCount, 1);
        v->setFocus();
        // Each Shift+Down toggles the row the cursor is on, then moves down. Row 0 was selected,
        // so it is released and the cursor lands on row 1. The next press then selects row 1.
        QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(w->Rows().State().SelectedCount, 0); // released, nothing else selected
        QCOMPARE(v->currentIndex().row(), 1);
        QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(w->Rows().State().EntryOfRow(1)->selected, -1);
        QCOMPARE(w->Panel(4)->text(), QString("3(1)"));
    }

    void selectAllAndNone()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        w->MenuItem("mnuVSelect")->trigger();
        QCOMPARE(w->Panel(4)->text(), QString("3(3)"));
        // Select-all also marks every row in the view's own selection model, not only in the list
        // state.
        QCOMPARE(w->List1(0)->selectionModel()->selectedRows().size(), 3);
        QVERIFY(!w->ToolButton("Select")->isEnabled() && w->ToolButton("Release")->isEnabled());
        w->ToolButton("Release")->trigger();
        QCOMPARE(w->Panel(4)->text(), QString("3(0)"));
        QVERIFY(w->List1(0)->selectionModel()->selectedRows().isEmpty());
        QVERIFY(w->ToolButton("Select")->isEnabled() && !w->ToolButton("Release")->isEnabled());
        // Picture selection takes a.bmp and b.jpg but leaves c.txt out, giving "3(2)".
        w->MenuItem("mnuVpicCount")->trigger();
        QCOMPARE(w->Panel(4)->text(), QString("3(2)"));
    }

    void dropAsksPerFile()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        QStringList paths;
        for (const char* n : { "x.jpg", "y.jpg", "z.jpg" })
            paths << test::WriteFile(home + "/out/" + n, "data");
        // When several files are dropped, the same question is asked for each file. Yes copies
        // x.jpg; Cancel on the second question stops the rest, so z.jpg is never asked about.
        const QString q = "全てのﾌｧｲﾙをﾌｫﾙﾀﾞ " + dir + "/ にコピーします。よろしいですか？";
        p.ExpectAsk(q, Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Yes);
        p.ExpectAsk(q, Buttons::YesNoCancel, Icon::Exclamation, "", Answer::Cancel);
        w->DropFiles(paths);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFileInfo::exists(dir + "/x.jpg"));
        QVERIFY(!QFileInfo::exists(dir + "/y.jpg") && !QFileInfo::exists(dir + "/z.jpg"));
        // The listing is refreshed after the drop: the three files plus x.jpg.
        QCOMPARE(rows(*w).size(), 4);
        // A single dropped file is asked about by name. No leaves it uncopied.
        p.ExpectAsk("ﾌｧｲﾙ z.jpg を ﾌｫﾙﾀﾞ " + dir + "/ にコピーします。よろしいですか？", Buttons::YesNoCancel,
            Icon::Exclamation, "", Answer::No);
        w->DropFiles({ paths.last() });
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!QFileInfo::exists(dir + "/z.jpg"));
    }

    void maskToJpegAndSortBySize()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        w->MenuItem("mnuMask")->trigger();
        auto* mask = w->findChild<MaskDlg*>("MaskDlg");
        QVERIFY(mask && mask->isVisible());
        QCOMPARE(mask->windowTitle(), QString("ﾏｽｸ指定"));
        auto* jpg = mask->findChild<QCheckBox*>("Check3D1_2");
        QCOMPARE(jpg->text(), QString("jpg"));
        // The extension boxes stay disabled until Option3D1_1 is chosen.
        QVERIFY(!jpg->isEnabled());
        mask->findChild<QRadioButton*>("Option3D1_1")->setChecked(true);
        QVERIFY(jpg->isEnabled());
        jpg->setChecked(true);
        mask->findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(!mask->isVisible());
        // With only the jpg box ticked, b.jpg alone passes. OK hides the dialog and stores the
        // mask under PicView/Mask.
        QCOMPARE(rows(*w), QStringList { " b.jpg" });
        IniStore ini(home + "/nubo.ini");
        QVERIFY(ini.ReadIniString("PicView", "Mask", "").startsWith("1,0,-1,0"));

        // All files again, then size descending from the sort dialog (F6), which stays open.
        w->MenuItem("mnuMask")->trigger();
        // Option3D1_0 lists every file again. cmdUpdate applies the mask while the same dialog
        // object stays in use; hiddenFilesOption clicks it twice in a row.
        mask->findChild<QRadioButton*>("Option3D1_0")->setChecked(true);
        mask->findChild<QPushButton*>("cmdUpdate")->click();
        QCOMPARE(rows(*w).size(), 3);
        // F6 opens the sort dialog. Option1_3 with Option2_1 orders by size, largest first, so the
        // 5000-byte c.txt leads.
        w->KeyDown(Qt::Key_F6, {});
        auto* sort = w->findChild<SortDlg*>("SortDlg");
        QVERIFY(sort && sort->isVisible());
        sort->findChild<QRadioButton*>("Option1_3")->setChecked(true);
        sort->findChild<QRadioButton*>("Option2_1")->setChecked(true);
        sort->findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(sort->isVisible());
        QCOMPARE(rows(*w), (QStringList { " c.txt", " a.bmp", " b.jpg" }));
        // Option2_1 is still set, so choosing Option1_1 orders by name descending: c.txt, b.jpg,
        // a.bmp. OK leaves the dialog open for another try.
        sort->findChild<QRadioButton*>("Option1_1")->setChecked(true);
        sort->findChild<QPushButton*>("cmdOK")->click();
        QCOMPARE(rows(*w), (QStringList { " c.txt", " b.jpg", " a.bmp" }));
    }

    // The catalog opened from the main window, its list examined beforehand or while the page
    // fills: its selection is the main list's; one sort dialog serves both lists, stays open
    // after OK and sorts the list it was last opened for.
    void catalogFromMainWindow_data()
    {
        // Each row sets NOCHKView. When it is on, the catalog examines rows while its page fills,
        // instead of taking a list built beforehand.
        QTest::addColumn<bool>("checking");
        QTest::newRow("list built first") << false;
        QTest::newRow("checking while filling") << true;
    }
    void catalogFromMainWindow()
    {
        QFETCH(bool, checking);
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        app->settings.select.NOCHKView = checking;
        w->MenuItem("mnuFList")->trigger();
        PicView* v = shownCatalog();
        QVERIFY(v);
        // A page still filling is waited on through PageFilled, for up to ten seconds. If the page
        // was already complete, no wait is needed.
        if (v->Filling()) {
            QSignalSpy filled(v, &PicView::PageFilled);
            QVERIFY(filled.wait(10000));
        }
        QCOMPARE(v->findChild<QLabel*>("Label2_1")->text(), QString("a.bmp"));
        QCOMPARE(v->findChild<QLabel*>("Label2_2")->text(), QString("b.jpg"));
        // Only the two pictures are handed over, so the third cell's label stays empty; the panel
        // shows 2 of 2.
        QCOMPARE(v->findChild<QLabel*>("Label2_3")->text(), QString());
        QCOMPARE(v->findChild<QLabel*>("Panel3D3_0")->text(), QString("表示画像数(2/2)"));
        // The main window counts what is selected there, not the pictures handed over.
        QCOMPARE(w->Panel(4)->text(), QString("3(0)"));
        QVERIFY(w->Rows().SelectedRows().isEmpty());

        // After mnuMSelect, a click on the second cell's panel chooses b.jpg, and the main list's
        // selection follows it: row 1.
        v->MenuItem("mnuMSelect")->trigger();
        QTest::mouseClick(v->findChild<QWidget*>("Panel3D1_2"), Qt::LeftButton);
        QCOMPARE(w->Rows().SelectedRows(), QList<int> { 1 });

        // Sorting the catalog by name, descending.
        v->MenuItem("mnuSort")->trigger();
        auto* sort = w->findChild<SortDlg*>("SortDlg");
        QVERIFY(sort && sort->isVisible());
        // Opened from the catalog, the shared dialog targets list 1.
        QCOMPARE(sort->Target(), 1);
        sort->findChild<QRadioButton*>("Option1_1")->setChecked(true);
        sort->findChild<QRadioButton*>("Option2_1")->setChecked(true);
        sort->findChild<QPushButton*>("cmdOK")->click();
        if (v->Filling()) {
            QSignalSpy filled(v, &PicView::PageFilled);
            QVERIFY(filled.wait(10000));
        }
        QVERIFY(sort->isVisible());
        QCOMPARE(v->findChild<QLabel*>("Label2_1")->text(), QString("b.jpg"));
        // The catalog keeps its own sort order value, while the main list still shows name
        // ascending order.
        QCOMPARE(app->browser.catalog.CatalogSortOrder, 2);
        QCOMPARE(rows(*w), (QStringList { " a.bmp", " b.jpg", " c.txt" }));
        // The same dialog for the main list: the catalog stays as it is.
        w->KeyDown(Qt::Key_F6, {});
        // F6 in the main window retargets the open dialog to list 0.
        QCOMPARE(sort->Target(), 0);
        // The options left over from the catalog sort, name descending, now order the main list;
        // the catalog's first cell keeps b.jpg.
        sort->findChild<QPushButton*>("cmdOK")->click();
        QCOMPARE(rows(*w), (QStringList { " c.txt", " b.jpg", " a.bmp" }));
        QCOMPARE(v->findChild<QLabel*>("Label2_1")->text(), QString("b.jpg"));
        QTest::keyClick(sort, Qt::Key_Escape);
        QVERIFY(!sort->isVisible());
        // Closing the catalog ends its sorting, not the main list's.
        v->MenuItem("mnuSort")->trigger();
        QVERIFY(sort->isVisible());
        v->close();
        // Closing the catalog hides the dialog that was last opened for it.
        QVERIFY(!sort->isVisible());
        NUBO_VERIFY_SCRIPT(p);
    }

    // A catalog closed by its close button is never the one the next opening shows, even
    // while it waits to be deleted: the opening always leaves a catalog on the screen.
    void catalogOpensAgainAfterClose()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        w->MenuItem("mnuFList")->trigger();
        PicView* first = shownCatalog();
        QVERIFY(first);
        QPointer<PicView> old(first);
        first->close();
        w->MenuItem("mnuFList")->trigger(); // before the closed one is deleted
        // Deferred deletions are only delivered here, after the second opening. Had that opening
        // reused the closed catalog, no catalog would be visible once the old one is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(old.isNull());
        PicView* again = shownCatalog();
        QVERIFY(again);
        QVERIFY(again->isVisible());
        again->close();
        NUBO_VERIFY_SCRIPT(p);
    }

    // Another folder listed in the main window while its catalog still has rows to examine:
    // the catalog examines none of the new list's rows and keeps the pages it found.
    void catalogStopsExaminingAnotherFolder()
    {
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Names run m00 to m39 through arg's width-2, zero-padded form, each saved explicitly as
        // JPEG.
        for (int i = 0; i < 40; ++i)
            QVERIFY(img.save(QString("%1/m%2.jpg").arg(dir).arg(i, 2, 10, QChar('0')), "JPEG"));
        const QString other = home + "/other";
        QDir().mkpath(other);
        for (int i = 0; i < 40; ++i)
            QVERIFY(img.save(QString("%1/o%2.jpg").arg(other).arg(i, 2, 10, QChar('0')), "JPEG"));
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        app->settings.select.NOCHKView = true;
        w->MenuItem("mnuFList")->trigger();
        PicView* v = shownCatalog();
        QVERIFY(v);
        // With 42 pictures (a.bmp, b.jpg and the 40 m files), fewer than 42 cells per page means
        // more than one page.
        QVERIFY(v->CellsPerPage() > 0 && v->CellsPerPage() < 42);
        if (v->Filling()) {
            QSignalSpy filled(v, &PicView::PageFilled);
            QVERIFY(filled.wait(10000));
        }
        const int found = app->browser.catalog.EntryCount;
        // Only enough rows for the first page were examined before PageFilled, so EntryCount
        // equals the cell count, yet LastPage already reports 2.
        QCOMPARE(found, v->CellsPerPage());
        QCOMPARE(v->LastPage(), 2);
        w->ShowFolder(other);
        // After the main window lists other, the catalog's last page drops to 1: only the pages it
        // had already found remain.
        QCOMPARE(v->LastPage(), 1);
        // Asking for page 2 must not examine rows of the new list: the count stays the same and no
        // name starting with 'o' appears.
        v->PanelpicDisp(2);
        if (v->Filling()) {
            QSignalSpy filled(v, &PicView::PageFilled);
            QVERIFY(filled.wait(10000));
        }
        QCOMPARE(app->browser.catalog.EntryCount, found);
        for (int i : app->browser.catalog.DisplayOrder)
            QVERIFY(!app->browser.catalog.CatalogList[i].name.startsWith('o'));
        v->close();
    }

    void hiddenFilesOption()
    {
        // A name beginning with a dot is a hidden file, so it is not listed until chkAttr_0 is
        // ticked.
        test::WriteFile(dir + "/.secret.jpg", "x");
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        QCOMPARE(rows(*w).size(), 3);
        w->MenuItem("mnuMask")->trigger();
        auto* mask = w->findChild<MaskDlg*>("MaskDlg");
        mask->findChild<QCheckBox*>("chkAttr_0")->setChecked(true);
        mask->findChild<QPushButton*>("cmdUpdate")->click();
        // With hidden files shown, .secret.jpg lists first, ahead of a.bmp.
        QCOMPARE(rows(*w).first(), QString(" .secret.jpg"));
        mask->findChild<QCheckBox*>("chkAttr_0")->setChecked(false);
        mask->findChild<QPushButton*>("cmdUpdate")->click();
        QCOMPARE(rows(*w).size(), 3);
    }

    void detailViewSurvivesRestart()
    {
        ScriptedPrompter p;
        startIn(dir);
        {
            auto app = makeApp(p);
            auto w = StartApplication(*app);
            w->MenuItem("mnuVDetail")->trigger();
            QVERIFY(w->List1(1)->isVisible() && !w->List1(0)->isVisible());
            QVERIFY(w->ToolButton("Detail")->isChecked() && !w->ToolButton("Flist")->isChecked());
            // The last row is c.txt. Its third tab-separated field is the byte count that init
            // wrote, 5000.
            const QString row = rows(*w).last();
            QCOMPARE(row.section('\t', 2), QString("5000"));
            QVERIFY(row.startsWith(" c.txt"));
            // The first window is closed and its context destroyed at the end of this block,
            // before the second start reads the stored state back.
            w->close();
        }
        auto app = makeApp(p);
        auto w = StartApplication(*app);
        QCOMPARE(w->CurrentFolder(), dir);
        QVERIFY(w->List1(1)->isVisible());
        QVERIFY(w->MenuItem("mnuVDetail")->isChecked());
        // A start in detail view loads the details at once, not on first display.
        QVERIFY(w->Rows().State().DetailsLoaded);
        NUBO_VERIFY_SCRIPT(p);
    }

    void commandLinePicture()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, "\"" + dir + "/B.JPG\"");
        // The file has its upper-case name by the time StartApplication lists the folder.
        QFile::rename(dir + "/b.jpg", dir + "/B.JPG");
        auto w = StartApplication(*app);
        QCOMPARE(w->CurrentFolder(), dir);
        QCOMPARE(app->core.CurrentFileName, dir + "/B.JPG");
        // Upper case sorts first: the picture is row 0.
        QCOMPARE(w->List1(0)->currentIndex().row(), 0);
        QCOMPARE(w->Rows().State().EntryOfRow(0)->name, QString("B.JPG"));
        QCOMPARE(w->Rows().State().EntryOfRow(0)->selected, -1);
        QCOMPARE(w->Rows().State().SelectedCount, 1);

        // The same prompter serves the second start. This test never calls startIn and init
        // removed nubo.ini, so a non-picture argument leaves the start folder to the defaults.
        auto other = makeApp(p, dir + "/c.txt");
        auto w2 = StartApplication(*other);
        QCOMPARE(w2->CurrentFolder(), QDir::homePath()); // not a picture: the settings decide
    }

    // The picture named is selected by its exact name, never by a look-alike listed before it.
    void commandLineExactName_data()
    {
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<QByteArray>("lookAlike");
        // Each row names one file and writes a second whose name differs from it; the look-alike
        // sorts before the named file.
        QTest::newRow("trailing blank") << QByteArray("d.jpg ") << QByteArray("d.jpg");
        QTest::newRow("Shift-JIS") << QByteArray("\x8e\xca\x90\x5e.jpg") << QByteArray("\xef\xbf\xbd\xca\x90^.jpg");
    }
    void commandLineExactName()
    {
        QFETCH(QByteArray, named);
        QFETCH(QByteArray, lookAlike);
        // Paths are assembled from native bytes, so names that are not valid UTF-8 reach the file
        // system unchanged.
        const QByteArray folder = NativeName(dir);
        const QString path = NameFromNative(folder + '/' + named);
        // The folder's removal in init() goes through QString names, which miss these two.
        auto removeBoth = qScopeGuard([&] {
            ::unlink((folder + '/' + named).constData());
            ::unlink((folder + '/' + lookAlike).constData());
        });
        // Both files get b.jpg's bytes, so only the names can tell them apart.
        test::WriteFile(NameFromNative(folder + '/' + lookAlike), readAll(dir + "/b.jpg"));
        test::WriteFile(path, readAll(dir + "/b.jpg"));
        ScriptedPrompter p;
        auto app = makeApp(p, "\"" + path + "\"");
        auto w = StartApplication(*app);
        QCOMPARE(app->core.CurrentFileName, path);
        const int row = w->List1(0)->currentIndex().row();
        QVERIFY(row >= 0);
        // The current row must hold the named file itself, not the look-alike that lists earlier.
        QCOMPARE(w->Rows().State().EntryOfRow(row)->name, NameFromNative(named));
        QCOMPARE(w->Rows().State().SelectedCount, 1);
    }

    // A folder on the command line opens with nothing selected, so the catalog shows all of it;
    // a relative name is taken from where nubo was started.
    void commandLineFolder_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative") << true;
    }
    void commandLineFolder()
    {
        QFETCH(bool, relative);
        // The relative row passes "pics", which resolves against this working directory to dir.
        QDir::setCurrent(home);
        ScriptedPrompter p;
        // The absolute row keeps a trailing slash; CurrentFolder must still equal dir without it.
        auto app = makeApp(p, relative ? QString("pics") : dir + "/");
        auto w = StartApplication(*app);
        QCOMPARE(w->CurrentFolder(), dir);
        QCOMPARE(w->Rows().State().SelectedCount, 0);
        QVERIFY(w->Rows().SelectedRows().isEmpty());
        QCOMPARE(rows(*w), (QStringList { " a.bmp", " b.jpg", " c.txt" }));
    }

    // The first start takes a good share of the work area; a stored place partly off the
    // screen is brought back inside it.
    void mainWindowInsideWorkArea()
    {
        ScriptedPrompter p;
        startIn(dir);
        auto app = makeApp(p);
        auto w = StartApplication(*app);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Integer arithmetic: for a 1920×1080 work area, the window must be at least 1152×648.
        QVERIFY2(w->width() >= area.width() * 6 / 10 && w->height() >= area.height() * 6 / 10,
            qPrintable(QString("%1x%2 of %3x%4").arg(w->width()).arg(w->height()).arg(area.width()).arg(area.height())));
        QVERIFY(area.contains(w->geometry()));
        // The first window is gone before nubo.ini is rewritten, so the second start reads only
        // the stored values below.
        w.reset();
        test::WriteFile(home + "/nubo.ini", "[PicView]\nEndDir=" + dir.toUtf8()
                + "\nDrvViewLeft=-30000\nDrvViewTop=600000\nDrvViewWidth=9000\nDrvViewHeight=6000\n");
        auto app2 = makeApp(p);
        auto w2 = StartApplication(*app2);
        QVERIFY(area.contains(w2->geometry()));
        // The stored width of 9000 twips is kept and converted to pixels. The off-screen left and
        // top are pulled back inside the work area.
        QCOMPARE(w2->width(), RoundEven(9000 / TwipsPerPixelX()));
    }

    void progressWindowOnlyAboveThreshold()
    {
        // 78 empty text files plus the three from init make 81 files.
        for (int i = 0; i < 78; ++i)
            test::WriteFile(QString("%1/n%2.txt").arg(dir).arg(i), "");
        startIn(dir);
        ScriptedPrompter p;
        auto app = makeApp(p);
        auto w = StartApplication(*app); // 81 files, but never while starting
        QCOMPARE(w->Rows().State().FileCount(), 81);
        QCOMPARE(w->ProgressWindow()->ShownCount(), 0);
        w->MenuItem("mnuVLately")->trigger();
        // A refresh of 81 files shows the progress window at least once, and hides it again when
        // done.
        QVERIFY(w->ProgressWindow()->ShownCount() >= 1);
        QVERIFY(!w->ProgressWindow()->isVisible());
        QFile::remove(dir + "/n0.txt");
        const int before = w->ProgressWindow()->ShownCount();
        w->MenuItem("mnuVLately")->trigger(); // 80: none (no picture check window either: a.bmp comes first)
        QCOMPARE(w->ProgressWindow()->ShownCount(), before);
    }

    void driveBarGeometry()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        // The width is 8355 twips converted to pixels, so the drive bar's layout does not depend
        // on the screen's default window size.
        w->resize(RoundEven(8355 / TwipsPerPixelX()), 400);
        QApplication::processEvents();
        const QString parent = DirectoryPart(home);
        // dir lies under both "/" and parent. CurrentDriveIndex 1 below shows the deeper root is
        // taken as the current drive.
        w->SetDrives({ { "/", "/", DriveKind::Fixed }, { parent, FileNamePart(parent), DriveKind::RamDisk },
            { "/media/cd", "cd", DriveKind::CdRom } });
        w->ShowFolder(dir);
        // Three drives give icons 0 to 2. Icon 3 is the one after them, which
        // registerIconGoesToChosenFolder clicks as index Drives().size(); there is no icon 4.
        QVERIFY(w->DriveIcon(3) && !w->DriveIcon(4));
        QCOMPARE(w->DriveIcon(3)->property("tag").toInt(), 30);
        const int y = w->DriveIcon(0)->y();
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(w->DriveIcon(i)->y(), y); // one row
        // Neighbouring icons are spaced by 790 minus 60 twips, each rounded to even pixels
        // separately.
        QCOMPARE(w->DriveIcon(1)->x() - w->DriveIcon(0)->x(),
            RoundEven(790 / TwipsPerPixelX()) - RoundEven(60 / TwipsPerPixelX()));
        QCOMPARE(w->CurrentDriveIndex(), 1);
        // The marker for the current drive sits at the second icon's place, 790 twips.
        QCOMPARE(w->NowDrvMarker()->x(), RoundEven(790 / TwipsPerPixelX()));
        // The drive label shows only the last part of the name; its tooltip carries the full path.
        QCOMPARE(w->findChild<QLabel*>("lblDrvLet_1")->toolTip(), parent);
        // The window never gets narrower than 4400 twips.
        QCOMPARE(w->minimumWidth(), RoundEven(4400 / TwipsPerPixelX()));
    }

    void hidingToolbarMovesListUp()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        QApplication::processEvents();
        const int top = w->List1(0)->y();
        const int tb = w->findChild<QToolBar*>("Toolbar1")->height();
        w->MenuItem("mnuVToolBar")->trigger();
        QVERIFY(!w->MenuItem("mnuVToolBar")->isChecked());
        // Hiding the toolbar moves the list up by the toolbar's height plus a 10-twip gap.
        QCOMPARE(top - w->List1(0)->y(), tb + RoundEven(10 / TwipsPerPixelY()));
        w->close();
        IniStore ini(home + "/nubo.ini");
        // The toolbar's hidden state is in nubo.ini after the close.
        QCOMPARE(ini.ReadIniString("PicView", "ToolBar", ""), QString("0"));
    }

    void toolbarLayoutStore()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        // Replaces what startIn wrote, keeping EndDir and adding a toolbar layout with two buttons
        // in this order.
        test::WriteFile(
            home + "/nubo.ini", "[PicView]\nEndDir=" + dir.toUtf8() + "\n[NuboToolbar1]\nTrue=Find,Lately\n");
        auto w = StartApplication(*app);
        auto* tb = w->findChild<QToolBar*>("Toolbar1");
        // Only the stored buttons are shown, in the stored order.
        QCOMPARE(tb->actions().size(), 2);
        QCOMPARE(tb->actions().first()->objectName(), QString("Find"));
        w->MenuItem("mnuOToolBarSave")->trigger();
        IniStore ini(home + "/nubo.ini");
        // Saving writes the current layout back in the same form it was read.
        QCOMPARE(ini.ReadIniString("NuboToolbar1", "True", ""), QString("Find,Lately"));
    }

    // The file commands follow the selection and the tree: a drive root with nothing selected
    // offers none of them; folder making and search are always there.
    void fileCommandStates()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        const QStringList fileKeys = { "Delete", "Copy", "Move", "Rename" };
        const QStringList menus = { "mnuFDelete", "mnuFCopy", "mnuFMove", "mnuFRename" };
        // Each file command must agree across its button, its mixed state and its menu item.
        // Folder making and search are checked as enabled in every state.
        auto expect = [&](bool on) {
            for (qsizetype i = 0; i < fileKeys.size(); ++i) {
                QCOMPARE(w->ToolButton(fileKeys[i])->isEnabled(), on);
                QCOMPARE(w->ButtonMixed(fileKeys[i]), !on);
                QCOMPARE(w->MenuItem(menus[i])->isEnabled(), on);
            }
            for (const char* k : { "Make", "Find" })
                QVERIFY(w->ToolButton(k)->isEnabled());
            QVERIFY(w->MenuItem("mnuFMake")->isEnabled() && w->MenuItem("mnuSFile")->isEnabled());
        };
        // With the default drives, dir is below its drive's root, so the commands act on the
        // folder even with nothing selected.
        expect(true); // a folder below its drive's root
        // Once dir is itself a drive root and nothing is selected, there is nothing for the file
        // commands to act on.
        w->SetDrives({ { "/", "/", DriveKind::Fixed }, { dir, "pics", DriveKind::Fixed } });
        w->ShowFolder(dir);
        expect(false);
        click(w->List1(0), 1);
        expect(true);
        w->MenuItem("mnuVRelease")->trigger();
        expect(false);
        // The keys reach the commands anyway, which then find nothing to do.
        script(*w, {});
        // Delete, Shift+F4 and F5 are the delete, move and rename keys used elsewhere in these
        // tests; the folder and all three rows must survive them.
        w->KeyDown(Qt::Key_Delete, {});
        w->KeyDown(Qt::Key_F3, {});
        w->KeyDown(Qt::Key_F4, Qt::ShiftModifier);
        w->KeyDown(Qt::Key_F5, {});
        QVERIFY(QFileInfo(dir).isDir());
        QCOMPARE(rows(*w).size(), 3);
        NUBO_VERIFY_SCRIPT(p);
    }

    void copyOrMoveSelectedFiles_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("overwrite");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("panel4");
        // Columns per row: the dialog texts joined by texts(), the overwrite question (for copy it
        // follows the destination path), the listing afterwards and panel 4.
        QTest::newRow("copy button") << false << "ファイルの複写|2個のファイルを複写します。|複写先ﾃﾞｨﾚｸﾄﾘ："
                                     << "/b.jpgを上書きしてもよろしいですか？"
                                     << QStringList { " a.bmp", " b.jpg", " c.txt" } << "3(2)";
        QTest::newRow("move key") << true << "ファイルの移動|2個のファイルを移動します。|移動先ﾃﾞｨﾚｸﾄﾘ："
                                  << "上書きしてもよろしいですか？" << QStringList { " b.jpg", " c.txt" } << "2(0)";
    }
    void copyOrMoveSelectedFiles()
    {
        QFETCH(bool, move);
        QFETCH(QString, dialog);
        QFETCH(QString, overwrite);
        QFETCH(QStringList, after);
        QFETCH(QString, panel4);
        const QString dest = home + "/dest";
        QDir(dest).removeRecursively();
        test::WriteFile(dest + "/b.jpg", "old");
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        // Rows 0 and 1 (a.bmp and b.jpg) are chosen, which makes the "2個" count in the dialog.
        click(w->List1(0), 0);
        click(w->List1(0), 1);
        script(*w, { [&](QDialog& d) {
            QCOMPARE(texts(d), dialog);
            // The destination is typed into the combo's edit field before OK.
            d.findChild<QComboBox*>("Combo1")->setEditText(dest);
            d.findChild<QPushButton*>("cmdOK")->click();
        } });
        if (move) {
            // A move asks with Yes/No/Cancel and a text without the path; a copy asks Yes/No with
            // the full target. Both are answered No.
            p.ExpectAsk(overwrite, Buttons::YesNoCancel, Icon::Exclamation, "", Answer::No);
            QTest::keyClick(w->List1(0), Qt::Key_F4, Qt::ShiftModifier);
        } else {
            p.ExpectAsk(dest + overwrite, Buttons::YesNo, Icon::Exclamation, "", Answer::No);
            w->ToolButton("Copy")->trigger();
        }
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFileInfo::exists(dest + "/a.bmp"));
        QCOMPARE(QFileInfo::exists(dir + "/a.bmp"), !move);
        QCOMPARE(readAll(dest + "/b.jpg"), QByteArray("old")); // No leaves the target alone
        // After a move, a.bmp is gone from the listing. b.jpg stays because its overwrite was
        // refused. A copy keeps all three rows and both selections.
        QCOMPARE(rows(*w), after);
        QCOMPARE(w->Panel(4)->text(), panel4);
        // The destination becomes the first remembered folder, DirName0 under PicEnv.
        QCOMPARE(app->ini.ReadIniString("PicEnv", "DirName0", ""), dest);
    }

    void deleteFilesAndFolderToTrash()
    {
        test::WriteFile(dir + "/sub/d.jpg", "d");
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        QStringList seen;
        auto ok = [&](QDialog& d) {
            seen << texts(d);
            d.findChild<QPushButton*>("cmdOK")->click();
        };
        // Two OK answers: the first for the file deletion dialog, the second for the folder
        // deletion dialog; seen records both texts.
        script(*w, { ok, ok });
        click(w->List1(0), 1);
        // One selected file is asked about by name before it goes.
        p.ExpectAsk("b.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        QTest::keyClick(w->List1(0), Qt::Key_Delete);
        NUBO_VERIFY_SCRIPT(p);
        // A non-zero size shows the file's contents went to the trash set up in initTestCase, not
        // merely its name.
        QVERIFY(QFileInfo(home + "/xdg/Trash/files/b.jpg").size() > 0);
        QVERIFY(!QFileInfo::exists(dir + "/b.jpg"));
        QCOMPARE(rows(*w), (QStringList { " a.bmp", " c.txt" }));
        QCOMPARE(w->Panel(4)->text(), QString("2(0)"));

        // Nothing selected: the tree's folder goes, and the window shows its parent.
        w->ShowFolder(dir + "/sub");
        p.ExpectAsk("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        w->ToolButton("Delete")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(seen,
            (QStringList { "ファイルの削除|1のファイルを削除します。",
                "ディレクトリの削除|ディレクトリ " + dir + "/subを削除します。" }));
        QVERIFY(!QFileInfo::exists(dir + "/sub"));
        QCOMPARE(readAll(home + "/xdg/Trash/files/sub/d.jpg"), QByteArray("d"));
        QCOMPARE(w->CurrentFolder(), dir);
        QCOMPARE(rows(*w).size(), 2);

        // A sub-folder highlighted in the tree, not opened: afterwards the tree marks the listed
        // folder again, not the sibling that took the deleted folder's row.
        test::WriteFile(dir + "/sub2/e.jpg", "e");
        QDir().mkpath(dir + "/sub3");
        auto* tree = w->findChild<QTreeView*>("dirMain");
        auto* model = static_cast<FolderTreeModel*>(tree->model());
        // The folder model fills asynchronously. sub3 must be present so that a sibling exists to
        // take sub2's row once sub2 is deleted.
        QTRY_VERIFY(model->index(dir + "/sub3").isValid());
        tree->setCurrentIndex(model->index(dir + "/sub2"));
        // Setting the tree's current index changes TreeFolder alone; deletion with nothing
        // selected then targets that folder.
        QCOMPARE(w->TreeFolder(), dir + "/sub2");
        script(*w, { ok });
        p.ExpectAsk("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        w->ToolButton("Delete")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        QTRY_VERIFY(!model->index(dir + "/sub2").isValid());
        QCOMPARE(w->TreeFolder(), dir);
    }

    // A folder whose name is not UTF-8 shows in the tree as Shift-JIS, apart from the folder
    // named by its lossy decoding, and opens as itself.
    void rawNamedFolderInTree()
    {
        const QString raw = home + "/raw";
        RemoveTreeContents(raw);
        const QString sjis = raw + "/" + NameFromNative("\x8e\xca\x90\x5e"); // 写真
        // The same bytes decoded as UTF-8 give a second, distinct folder, so the parent must show
        // two rows.
        const QString lookAlike = raw + "/" + QString::fromUtf8("\x8e\xca\x90\x5e");
        test::WriteFile(sjis + "/" + NameFromNative("\x8e\xca.bmp"), "s");
        test::WriteFile(lookAlike + "/other.bmp", "o");
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(raw);
        auto w = StartApplication(*app);
        auto* tree = w->findChild<QTreeView*>("dirMain");
        auto* model = static_cast<FolderTreeModel*>(tree->model());
        const QModelIndex idx = model->index(sjis);
        QVERIFY(idx.isValid());
        QCOMPARE(idx.data().toString(), QString("写真"));
        // Both folders appear as separate rows under raw.
        QCOMPARE(model->rowCount(idx.parent()), 2);
        tree->scrollTo(idx);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(idx).center());
        QTest::keyClick(tree, Qt::Key_Return); // opens the folder when a click only marks it
        // The folder opened is the one whose native name was clicked, not its look-alike, as the
        // single file listed in it confirms.
        QCOMPARE(w->CurrentFolder(), sjis);
        QCOMPARE(w->TreeFolder(), sjis);
        QCOMPARE(rows(*w).size(), 1);
        QVERIFY(rows(*w)[0].contains(QString("写.bmp")));
        NUBO_VERIFY_SCRIPT(p);
    }

    void renameFilesAndFolder()
    {
        QDir().mkpath(dir + "/sub");
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        w->MenuItem("mnuVSelect")->trigger();
        script(*w, { [](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("ﾌｧｲﾙ名の変更"));
            // With all rows selected, the dialog offers the first row's name.
            QCOMPARE(d.findChild<QLineEdit*>("Text1")->text(), QString("a.bmp"));
            d.findChild<QLineEdit*>("Text1")->setText("pic##.*");
            d.findChild<QPushButton*>("cmdOK")->click();
        } });
        w->ToolButton("Rename")->trigger();
        // "##" becomes a two-digit count in row order and ".*" keeps each extension, so b.jpg in
        // row 1 becomes pic02.jpg. The selection is then cleared.
        QCOMPARE(rows(*w), (QStringList { " pic01.bmp", " pic02.jpg", " pic03.txt" }));
        QCOMPARE(w->Panel(4)->text(), QString("3(0)"));

        // With nothing selected the tree's folder is renamed and the window follows it.
        w->ShowFolder(dir + "/sub");
        script(*w, { [](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("ﾃﾞｨﾚｸﾄﾘ名の変更"));
            QCOMPARE(d.findChild<QLineEdit*>("Text1")->text(), QString("sub"));
            d.findChild<QLineEdit*>("Text1")->setText("renamed");
            d.findChild<QPushButton*>("cmdOK")->click();
        } });
        // With nothing selected, F5 renames the tree's folder; the list, tree and current folder
        // all move to the new name.
        QTest::keyClick(w->List1(0), Qt::Key_F5);
        QVERIFY(QFileInfo(dir + "/renamed").isDir());
        QCOMPARE(w->CurrentFolder(), dir + "/renamed");
        QCOMPARE(w->ListFolder(), dir + "/renamed");
        QCOMPARE(w->TreeFolder(), dir + "/renamed");
    }

    void makeNestedFolder()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        script(*w, { [](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("ﾃﾞｨﾚｸﾄﾘ作成"));
            // The blanks around the name are trimmed and both levels are created under the listed
            // folder.
            d.findChild<QLineEdit*>("Text1")->setText(" x/y ");
            d.findChild<QPushButton*>("cmdOK")->click();
        } });
        p.ExpectMessage(dir + "/x/y ディレクトリを作成しました.");
        QTest::keyClick(w->List1(0), Qt::Key_F5, Qt::ShiftModifier);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFileInfo(dir + "/x/y").isDir());
        // Making a folder leaves the window in dir.
        QCOMPARE(w->CurrentFolder(), dir);
    }

    void findSelectsRows()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        w->ToolButton("Find")->trigger();
        auto* search = w->findChild<SearchDlg*>();
        QVERIFY(search && search->isVisible());
        // The dialog searches the listed folder.
        QCOMPARE(search->Label2->text(), dir);
        search->Text2->setText("*.JPG");
        search->cmdSearch->click();
        // "*.JPG" matches none of the lower-case names.
        QCOMPARE(w->Panel(4)->text(), QString("3(0)")); // names match case and all
        // "?" stands for one character, so only b.jpg matches; it is selected in both the view and
        // the list state.
        search->Text2->setText("?.jpg");
        search->cmdSearch->click();
        QCOMPARE(w->Panel(4)->text(), QString("3(1)"));
        QCOMPARE(w->List1(0)->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(w->List1(0)->selectionModel()->selectedRows().first().row(), 1);
        QCOMPARE(w->Rows().State().EntryOfRow(1)->selected, -1);
        QVERIFY(w->ToolButton("Release")->isEnabled());
    }

    void registerIconGoesToChosenFolder()
    {
        const QString other = home + "/other";
        QDir().mkpath(other);
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        // Visiting other and then dir puts both into the recent-folder history, most recent first.
        w->ShowFolder(other);
        w->ShowFolder(dir);
        // The icon after the drives is the registration icon; clicking it opens DirRegDlg.
        const int reg = int(w->Drives().size());
        QStringList recent;
        script(*w, { [&](QDialog& d) {
            auto& r = static_cast<DirRegDlg&>(d);
            for (int i = 0; i < r.Combo2->count(); ++i)
                recent << r.Combo2->itemText(i);
            r.cmdCancel->click();
        } });
        w->DriveClicked(reg);
        // Recent folders are listed with a trailing slash, newest first. Cancel leaves the current
        // folder unchanged.
        QCOMPARE(recent.mid(0, 2), (QStringList { dir + "/", other + "/" }));
        QCOMPARE(w->CurrentFolder(), dir);
        script(*w, { [&](QDialog& d) {
            auto& r = static_cast<DirRegDlg&>(d);
            r.Combo2->setCurrentIndex(1);
            Q_EMIT r.Combo2->activated(1); // as the user's choice: it moves to the top
            r.cmdOK->click();
        } });
        w->DriveClicked(reg);
        QCOMPARE(w->CurrentFolder(), other);
        // The chosen folder is opened and stored as the first registered entry, RedDir00.
        QCOMPARE(app->ini.ReadIniString("PicView", "RedDir00", ""), other + "/");
        NUBO_VERIFY_SCRIPT(p);
    }

    void keysAndWebPage()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        test::WriteFile(dir + "/page.htm", "<html></html>");
        auto w = StartApplication(*app);
        // The T key shows the search-time estimate message.
        p.ExpectMessage("画像ファイルの検索に要する時間は\r\nマシンの性能、ファイルによって異なりますが、\r\n\r\npc9821"
                        " Xa10で　約：0秒かかります。");
        QTest::keyClick(w->List1(0), Qt::Key_T);
        NUBO_VERIFY_SCRIPT(p);
        app->settings.htm.BrowserName = home + "/no-such-browser";
        p.ExpectMessage("指定ﾌﾞﾗｳｻﾞがありません");
        // page.htm sorts after c.txt, so it is row 3. Double-clicking it tries the configured
        // browser, which is set to a path that does not exist.
        w->DoubleClickRow(3);
        NUBO_VERIFY_SCRIPT(p);
    }

    // A double-clicked archive (row 3, d.lzh): its pictures one by one in the image window, or
    // in the catalog; the keys step through them; an archive without pictures says so.
    void archiveDoubleClick_data()
    {
        QTest::addColumn<int>("dbclick");
        QTest::addColumn<bool>("pictures");
        // Each value is what one image window returns when it closes. When the list runs out, the
        // opener returns 27, which ends the sequence as the escape row shows.
        QTest::addColumn<QList<int>>("keys"); // what each image window closes with
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("noEarlier"); // "no earlier picture" told once
        QTest::newRow("image window") << 1 << true << QList<int> { 33, 33 } << QStringList { "x.bmp", "y.jpg" } << false;
        // Trace: at x.bmp, 34 shows x.bmp again with the no-earlier message; 33 moves to y.jpg; 34
        // returns to x.bmp; 33 goes to y.jpg; the final 33 at the last picture ends the sequence.
        QTest::newRow("back at the first") << 1 << true << QList<int> { 34, 33, 34, 33, 33 }
                                           << QStringList { "x.bmp", "x.bmp", "y.jpg", "x.bmp", "y.jpg" } << true;
        QTest::newRow("escape") << 1 << true << QList<int> { 27 } << QStringList { "x.bmp" } << false;
        QTest::newRow("image window, no picture") << 1 << false << QList<int> {} << QStringList {} << false;
        QTest::newRow("catalog") << 0 << true << QList<int> {} << QStringList { "x.bmp", "y.jpg" } << false;
        QTest::newRow("catalog, no picture") << 0 << false << QList<int> {} << QStringList {} << false;
    }
    void archiveDoubleClick()
    {
        QFETCH(int, dbclick);
        QFETCH(bool, pictures);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, shown);
        QFETCH(bool, noEarlier);
        const QString src = home + "/arcsrc";
        QDir(src).removeRecursively();
        QDir().mkpath(src);
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(src + "/x.bmp"));
        QVERIFY(img.save(src + "/y.jpg"));
        test::WriteFile(src + "/n.txt", "text");
        QList<lha::AddItem> items { { src + "/n.txt", "n.txt" } };
        if (pictures)
            items << lha::AddItem { src + "/x.bmp", "x.bmp" } << lha::AddItem { src + "/y.jpg", "sub/y.jpg" };
        QString err;
        QVERIFY2(lha::Add(dir + "/d.lzh", items, lha::AddMode::Add, &err), qPrintable(err));

        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        // Dbclick picks the double-click action: 1 opens members in the image window, 0 opens the
        // catalog.
        app->settings.select.Dbclick = dbclick;
        QCOMPARE(rows(*w).last(), QString(" d.lzh"));
        if (!pictures)
            p.ExpectMessage("画像データは含まれていません");
        if (noEarlier)
            p.ExpectMessage("これ以上前の画像はありません");
        QStringList seen;
        QString label;
        int number = 0;
        // The members show as pictures while the user's "archives as pictures" stays off.
        const QString stored = app->ini.ReadIniString("SelectOption", "LHADisp", "unset");
        bool lhaDispSeen = false;
        w->SetImageWindowOpener([&](const QString& path, const QString& l, int n, bool modal) {
            seen << FileNamePart(path);
            label = l;
            number = n;
            lhaDispSeen = lhaDispSeen || app->settings.select.LHADisp;
            // On failure QVERIFY expands to a bare return, which cannot compile in a lambda
            // returning int; the inner void lambda takes that return.
            [&] { QVERIFY(modal && QFileInfo::exists(path)); }();
            return keys.isEmpty() ? 27 : keys.takeFirst();
        });
        int catalogOpened = 0;
        w->SetCatalogOpener([&](bool) {
            ++catalogOpened;
            return true;
        });
        w->DoubleClickRow(3);
        if (dbclick == 1) {
            QCOMPARE(seen, shown);
            if (!shown.isEmpty()) {
                // Each member is shown with the archive's full path as its label, and with the
                // archive row's number plus one, which is 4.
                QCOMPARE(label, JoinPath(app->browser.list.ListFolder, "d.lzh"));
                QCOMPARE(number, 4);
            }
        } else {
            // The catalog opener runs only when the archive holds pictures. Its list holds the
            // members alone, including y.jpg from the archive's sub folder.
            QCOMPARE(catalogOpened, pictures ? 1 : 0);
            QStringList names;
            for (int k : app->browser.catalog.DisplayOrder)
                names << app->browser.catalog.CatalogList[k].name;
            if (pictures)
                QCOMPARE(names, shown);
        }
        QVERIFY(!lhaDispSeen);
        QVERIFY(!app->settings.select.LHADisp);
        QCOMPARE(app->ini.ReadIniString("SelectOption", "LHADisp", "unset"), stored);
        // Members extracted for display must all be removed from the work folder.
        QCOMPARE(QDir(app->settings.env.WorkDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        NUBO_VERIFY_SCRIPT(p);
    }

    // The view sequence over chosen rows shows an archive's pictures in their turn (LHADisp on);
    // Escape among them ends the whole sequence.
    void viewSequenceThroughArchive_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("shown");
        // Each entry is name@number, with "+" when the window got a label. Both archive members
        // carry ab.lzh's number, 2, and its label, between a.bmp@1 and b.jpg@3.
        QTest::newRow("through") << QList<int> { 33, 33, 33, 33 }
                                 << QStringList { "a.bmp@1", "x.bmp@2+", "z.bmp@2+", "b.jpg@3" };
        QTest::newRow("escape inside") << QList<int> { 33, 27 } << QStringList { "a.bmp@1", "x.bmp@2+" };
    }
    void viewSequenceThroughArchive()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, shown);
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(home + "/x.bmp"));
        QString err;
        QVERIFY2(lha::Add(dir + "/ab.lzh", { { home + "/x.bmp", "x.bmp" }, { home + "/x.bmp", "z.bmp" } },
                     lha::AddMode::Add, &err),
            qPrintable(err));
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        app->settings.select.LHADisp = true;
        QStringList seen;
        w->SetImageWindowOpener([&](const QString& path, const QString& label, int n, bool) {
            // The number is the main row plus one, and only members receive a label, so "+" marks
            // a picture taken from the archive.
            seen << FileNamePart(path) + "@" + QString::number(n) + (label.isEmpty() ? "" : "+");
            return keys.isEmpty() ? 27 : keys.takeFirst();
        });
        // ab.lzh sorts between a.bmp and b.jpg, so these rows are the two pictures and the
        // archive.
        w->Rows().SelectRows({ 0, 1, 2 }, true); // a.bmp ab.lzh b.jpg
        w->MenuItem("mnuFView")->trigger();
        QCOMPARE(seen, shown);
        NUBO_VERIFY_SCRIPT(p);
    }

    void helpWithoutHelpFilesSaysSo()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        auto w = StartApplication(*app);
        p.ExpectMessage("ヘルプはインストールされていません。");
        w->MenuItem("mnuHContents")->trigger();
        NUBO_VERIFY_SCRIPT(p);
    }

    // The key table's letters are the window's: the list's and the tree's type-ahead never see them.
    void tableKeysSkipTypeAhead_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("list view") << 0;
        QTest::newRow("detail view") << 1;
    }
    void tableKeysSkipTypeAhead()
    {
        QFETCH(int, view);
        ScriptedPrompter p;
        auto app = makeApp(p);
        startIn(dir);
        test::WriteFile(dir + "/t.txt", "t");
        test::WriteFile(dir + "/u.txt", "u");
        auto w = StartApplication(*app);
        w->SetView(view);
        QAbstractItemView* v = w->List1(view);
        v->setFocus();
        v->setCurrentIndex(v->model()->index(0, 0));
        // With t.txt and u.txt added, the list holds five files, and the message is the estimate
        // built for 5.
        p.ExpectMessage(SearchTimeMessage(5));
        QTest::keyClick(v, Qt::Key_T);
        NUBO_VERIFY_SCRIPT(p);
        // T runs the window's table command, so the type-ahead never moved the cursor to t.txt.
        QCOMPARE(v->currentIndex().row(), 0);
        // Other letters still search.
        QTest::keyClick(v, Qt::Key_U);
        // U is not in the table, so the type-ahead moves the detail view's cursor to u.txt, row 4.
        if (view == 1)
            QCOMPARE(v->currentIndex().row(), 4);
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN_UI(TestDrvView)
#include "tst_drvview.moc"
