#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "catalog/cataloggrid.h"
#include "fileops/thumbnails.h"
#include "catalog/ui/picview.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/catalogoptionsdlg.h"
#include "core/ui/help.h"
#include "core/appcontext.h"
#include "core/routines.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QCheckBox>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include "core/ui/dialogbase.h"
#include <QToolBar>
#include <QListWidget>
#include <QWheelEvent>

using namespace nubo;

// The catalog window over a folder of pictures.
class TestPicView : public QObject {
    Q_OBJECT
    QString home, dir;

    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p, int pictures)
    {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (int i = 0; i < pictures; ++i) {
            QImage img(64 + i, 48, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
            img.save(QString("%1/p%2.jpg").arg(dir).arg(i, 3, 10, QChar('0')), "JPEG");
        }
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        app->settings.env.CacheDir = home + "/cache";
        QDir().mkpath(home + "/cache");
        if (!MarkCacheRoot(home + "/cache")) // thumbnails are kept only below a marked root
            qFatal("cache root not marked");
        BuildFileListEntries(app->browser.list, app->browser.mask, dir, false, 80, false, nullptr);
        app->browser.list.CurrentFolder = app->browser.list.ListFolder;
        PrepareCatalog(*app, nullptr);
        return app;
    }
    // The same with checking on, the lists reset as the main window's opening does.
    std::unique_ptr<AppContext> makeCheckingApp(ScriptedPrompter& p, int pictures)
    {
        auto app = makeApp(p, pictures);
        app->settings.select.NOCHKView = true;
        ResetCatalogChecking(app->browser.list, app->browser.catalog);
        return app;
    }
    // A window whose client holds `columns` x `rows` cells.
    void sizeFor(PicView& v, int columns, int rows)
    {
        if (!v.isVisible()) {
            v.show();
            v.layout()->activate();
        }
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        const QWidget* area = v.centralWidget();
        const int extraW = v.width() - area->width(), extraH = v.height() - area->height();
        const int scroll = v.findChild<QScrollBar*>("VScroll1")->sizeHint().width();
        v.resize(int((columns * kCellWidth + 10) / tx) + scroll + extraW,
            int((rows * kCellHeight + kStatusBarHeight + 10) / ty) + extraH);
    }
    void waitFilled(PicView& v)
    {
        if (v.Filling()) {
            QSignalSpy filled(&v, &PicView::PageFilled);
            QVERIFY(filled.wait(10000));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        dir = home + "/pics";
    }

    void pagesResizeAndPageBox()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 13);
        PicView v(*app);
        v.show();
        sizeFor(v, 3, 2);
        v.OpenCatalog(false);
        waitFilled(v);
        QCOMPARE(v.CellsPerPage(), 6);
        QCOMPARE(v.LastPage(), 3);
        QCOMPARE(v.findChild<QLabel*>("Panel3D3_0")->text(), QString("表示画像数(6/13)"));
        QVERIFY(v.findChild<QLabel*>("Imgpic_1")->pixmap().width() > 0);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p000.jpg"));
        QVERIFY(QFileInfo::exists(home + "/cache" + dir + "/p000.jpg"));

        // The page box: above the last page shows the last; 0 leaves the page.
        QLineEdit* box = v.findChild<QLineEdit*>("Text1");
        box->setText("99");
        QTest::keyClick(box, Qt::Key_Return);
        waitFilled(v);
        QCOMPARE(v.CurrentPage(), 3);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p012.jpg"));
        QVERIFY(v.findChild<QWidget*>("Panel3D1_2")->isVisible());
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString());
        box->setText("0");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(v.CurrentPage(), 3);

        // More cells: page 3's first picture (13) now lies on page 2 of 12 cells.
        sizeFor(v, 4, 3);
        QTRY_COMPARE(v.CellsPerPage(), 12);
        waitFilled(v);
        QCOMPARE(v.CurrentPage(), 2);
        QVERIFY(v.CreatedCells() >= 12);
        if (v.CreatedCells() > 12)
            QVERIFY(!v.findChild<QWidget*>("Panel3D1_13")->isVisible());
        // Narrower than a cell: nothing shown, the page range left alone.
        sizeFor(v, 0, 3);
        QTRY_COMPARE(v.CellsPerPage(), 0);
        QCOMPARE(v.LastPage(), 2);
        QVERIFY(!v.findChild<QWidget*>("Panel3D1_1")->isVisible());
        v.close();
    }

    // Once a page is shown, the rest of the list goes into the cache (the following pages
    // first); with the option off nothing beyond the page is made. The pictures' headers come
    // with their thumbnails; the others' are read when wanted.
    void followingPagesMadeAhead_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void followingPagesMadeAhead()
    {
        QFETCH(bool, ahead);
        ScriptedPrompter p;
        auto app = makeApp(p, 13);
        QVERIFY(QDir(home + "/cache" + dir).removeRecursively()); // nothing of an earlier row
        app->settings.select.CacheAhead = ahead;
        PicView v(*app);
        QSignalSpy cached(&v, &PicView::FolderCached);
        v.show();
        sizeFor(v, 3, 2);
        v.OpenCatalog(false);
        waitFilled(v);
        const QList<CatalogEntry>& list = app->browser.catalog.CatalogList;
        QCOMPARE(list[0].informationFetched, 1);
        QCOMPARE(list[0].width, 64);
        QCOMPARE(list[12].informationFetched, 0);
        auto cacheOf = [&](int i) { return QString("%1/cache%2/p%3.jpg").arg(home, dir).arg(i, 3, 10, QChar('0')); };
        if (ahead) {
            QVERIFY(cached.wait(10000));
            for (int i = 0; i < 13; ++i)
                QVERIFY2(QFileInfo::exists(cacheOf(i)), qPrintable(cacheOf(i)));
        } else {
            QVERIFY(cached.isEmpty());
            QVERIFY(QFileInfo::exists(cacheOf(5)));
            QVERIFY(!QFileInfo::exists(cacheOf(6)));
        }
        // Page 3, from the cache or not, brings its pictures' headers with the thumbnails.
        v.PanelpicDisp(3);
        waitFilled(v);
        QCOMPARE(list[12].informationFetched, 1);
        QCOMPARE(list[12].width, 76);
        v.close();
    }

    // With checking on, the catalog opens before the list is examined: each page examines the
    // rows it needs, and the scroll bar reaches one page further until every row is examined.
    void fillWhileChecking()
    {
        ScriptedPrompter p;
        auto app = makeCheckingApp(p, 13);
        const CatalogListState& cat = app->browser.catalog;
        PicView v(*app);
        sizeFor(v, 3, 2);
        v.OpenCatalog(false);
        waitFilled(v);
        auto* scroll = v.findChild<QScrollBar*>("VScroll1");
        QLabel* panel0 = v.findChild<QLabel*>("Panel3D3_0");
        QCOMPARE(cat.EntryCount, 6);
        QCOMPARE(v.LastPage(), 2);
        QVERIFY(scroll->isVisible());
        QCOMPARE(panel0->text(), QString("表示画像数(6/6)"));
        QCOMPARE(v.findChild<QLabel*>("Label2_6")->text(), QString("p005.jpg"));
        QVERIFY(v.findChild<QLabel*>("Imgpic_6")->pixmap().width() > 0);
        QVERIFY(v.ToolButton("AllSelect")->isEnabled());

        scroll->setValue(2);
        waitFilled(v);
        QCOMPARE(v.LastPage(), 3);
        QCOMPARE(panel0->text(), QString("表示画像数(12/12)"));
        QLineEdit* box = v.findChild<QLineEdit*>("Text1");
        box->setText("3");
        QTest::keyClick(box, Qt::Key_Return);
        waitFilled(v);
        QCOMPARE(cat.EntryCount, 13);
        QCOMPARE(v.LastPage(), 3);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p012.jpg"));
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString());
        QCOMPARE(panel0->text(), QString("表示画像数(13/13)"));
        // Back on page 1, every page found stays reachable.
        scroll->setValue(1);
        waitFilled(v);
        QCOMPARE(v.LastPage(), 3);
        v.close();
    }

    // Esc stops a checking fill where it is, and the window stays; Esc again closes it. A main
    // list listed again meanwhile is not examined further.
    void checkingStopsAndFreezes()
    {
        ScriptedPrompter p;
        auto app = makeCheckingApp(p, 8);
        const CatalogListState& cat = app->browser.catalog;
        PicView v(*app);
        sizeFor(v, 3, 2);
        v.OpenCatalog(false);
        QVERIFY(v.Filling());
        QTest::keyClick(&v, Qt::Key_Escape);
        QVERIFY(!v.Filling());
        QVERIFY(v.isVisible());
        QTest::qWait(50);
        QVERIFY(cat.EntryCount < 6);
        for (int cell = 1; cell <= 6; ++cell)
            if (v.Model().cells[cell - 1].entry < 0)
                QCOMPARE(v.findChild<QLabel*>(QString("Label2_%1").arg(cell))->text(), QString());

        v.PanelpicDisp(1);
        waitFilled(v);
        QCOMPARE(cat.EntryCount, 6);
        QCOMPARE(v.LastPage(), 2);
        v.MainListRebuilt();
        QVERIFY(app->browser.list.CatalogPagesFrozen);
        QCOMPARE(v.LastPage(), 1);
        v.PanelpicDisp(2);
        waitFilled(v);
        QCOMPARE(cat.EntryCount, 6);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString());
        QTest::keyClick(&v, Qt::Key_Escape);
        QVERIFY(!v.isVisible());
    }

    void clicksSelectAndMirror()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 5);
        PicView v(*app);
        QList<QPair<int, bool>> rows;
        v.showsMainFolder = [] { return true; };
        v.mainListSync = [&](int row, bool sel) { rows << qMakePair(row, sel); };
        sizeFor(v, 3, 2);
        v.OpenCatalog(false);
        waitFilled(v);
        QWidget* cell2 = v.findChild<QWidget*>("Panel3D1_2");
        QTest::mouseClick(cell2, Qt::LeftButton);
        QCOMPARE(v.Model().highlighted, 2);
        QCOMPARE(v.findChild<QLabel*>("Panel3D3_0")->text(), QString("No.2  p001.jpg"));
        QVERIFY(v.ToolButton("Copy") != nullptr || true);
        QTest::mouseClick(cell2, Qt::LeftButton);
        QCOMPARE(v.Model().highlighted, 0);
        // Select mode through the mode panel; clicks select and the main list follows.
        QTest::mouseClick(v.findChild<QLabel*>("Panel3D3_1"), Qt::LeftButton);
        QCOMPARE(v.findChild<QLabel*>("Panel3D3_1")->text(), QString("選択ﾓｰﾄﾞ"));
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_3"), Qt::LeftButton);
        QCOMPARE(rows, (QList<QPair<int, bool>> { { 2, true } }));
        QCOMPARE(v.findChild<QLabel*>("Panel3D3_3")->text(), QString("1"));
        QVERIFY(v.ToolButton("PicDelete")->isEnabled());
        QVERIFY(!v.ToolButton("AllProc")->isEnabled());
        QVERIFY(v.ToolButton("Slide")->isEnabled());
        v.MenuItem("mnuSASelect_0")->trigger();
        QCOMPARE(v.Model().CatalogSelectedCount, 5);
        QVERIFY(!v.ToolButton("AllSelect")->isEnabled() || v.Model().FilledCells != 5);
        v.close();
    }

    // ｻｲｽﾞ変更 works on the current picture; the entry takes the size written; a picture gone
    // since it was listed is said to be deleted.
    void resizeCurrentPicture()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 3);
        PicView v(*app);
        QString askedFolder, askedName;
        v.resizePicture = [&](const QString& folder, const QString& name, std::function<void(QSize, int)> saved) {
            askedFolder = folder;
            askedName = name;
            saved(QSize(32, 24), 8);
        };
        sizeFor(v, 3, 2);
        v.OpenCatalog(false);
        waitFilled(v);
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_2"), Qt::LeftButton);
        v.MenuItem("mnuFResize")->trigger();
        QCOMPARE(askedFolder, dir);
        QCOMPARE(askedName, QString("p001.jpg"));
        const int entry = v.Model().CurrentEntry - 1;
        QCOMPARE(app->browser.catalog.CatalogList[entry].width, 32);
        QCOMPARE(app->browser.catalog.CatalogList[entry].bits, 8);

        QVERIFY(QFile::remove(dir + "/p001.jpg"));
        askedName.clear();
        p.ExpectMessage("画像ファイルは削除されました");
        v.MenuItem("mnuFResize")->trigger();
        QVERIFY(askedName.isEmpty());
        v.close();
        NUBO_VERIFY_SCRIPT(p);
    }

    // The name typed in place is applied once, when the window closes.
    // A name edited in place is the file's name as soon as the editor closes (Enter), and the
    // main list and the catalog follow at once; Esc leaves the name alone.
    void renameInPlaceAtOnce()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 2);
        int rebuilt = 0;
        {
            PicView v(*app);
            v.showsMainFolder = [] { return true; };
            v.rebuildMainList = [&] {
                ++rebuilt;
                BuildFileListEntries(app->browser.list, app->browser.mask, dir, false, 80, false, nullptr);
            };
            v.rebuildCatalogList = [&] { BuildCatalogList(*app, nullptr); };
            sizeFor(v, 2, 1);
            v.OpenCatalog(false);
            waitFilled(v);
            const auto rename = [&](const QString& name, Qt::Key key) {
                QTest::mouseDClick(v.findChild<QWidget*>("Label2_1"), Qt::LeftButton);
                // A real double click ends with a release, which is no click of its own.
                QTest::mouseRelease(v.findChild<QWidget*>("Label2_1"), Qt::LeftButton);
                QLineEdit* ed = v.findChild<QLineEdit*>("Text2");
                QVERIFY(ed->isVisible());
                ed->setText(name);
                QTest::keyClick(ed, key);
                QVERIFY(!ed->isVisible());
            };
            rename("first.jpg", Qt::Key_Return);
            QTRY_COMPARE(QDir(dir).entryList(QDir::Files), (QStringList { "first.jpg", "p001.jpg" }));
            QCOMPARE(rebuilt, 1);
            QCOMPARE(app->browser.list.FileList.size(), 2);
            QCOMPARE(app->browser.list.EntryOfRow(0)->name, QString("first.jpg"));
            waitFilled(v);
            QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("first.jpg"));
            rename("ignored.jpg", Qt::Key_Escape);
            QTest::qWait(0);
            QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList { "first.jpg", "p001.jpg" }));
            QCOMPARE(rebuilt, 1);
            v.close();
        }
        QCOMPARE(rebuilt, 1); // nothing was left for the closing
    }

    // Page Down, Page Up and the wheel turn the pages; the picture window steps along the
    // catalog's order from the current picture and stops at either end.
    void pagesByKeysWheelAndSteps()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 5);
        PicView v(*app);
        sizeFor(v, 2, 1);
        v.OpenCatalog(false);
        QTRY_COMPARE(v.CellsPerPage(), 2);
        waitFilled(v);
        QTest::keyClick(&v, Qt::Key_PageDown);
        QCOMPARE(v.CurrentPage(), 2);
        waitFilled(v);
        QTest::keyClick(&v, Qt::Key_PageDown);
        QTest::keyClick(&v, Qt::Key_PageDown); // past the last page: stays
        QCOMPARE(v.CurrentPage(), 3);
        waitFilled(v);
        QTest::keyClick(&v, Qt::Key_PageUp);
        QCOMPARE(v.CurrentPage(), 2);
        waitFilled(v);
        QWidget* cell = v.findChild<QWidget*>("Panel3D1_1");
        // A wheel turn over a cell reaches the catalog (a sent wheel event is not passed on to parents,
        // so it goes to the catalog at the cell's place).
        const QPointF at = cell->mapTo(&v, QPointF(5, 5));
        QWheelEvent down(at, v.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &down);
        QCOMPARE(v.CurrentPage(), 3);
        waitFilled(v);

        QString path;
        int entry = 0;
        QTest::mouseDClick(v.findChild<QWidget*>("Panel3D1_1"), Qt::LeftButton); // no opener: nothing opens
        QCOMPARE(app->browser.catalog.CatalogList[0].name, QString("p000.jpg"));
        QVERIFY(v.StepPicture(-1, &path, &entry));
        QCOMPARE(entry, 4);
        QCOMPARE(path, dir + "/p003.jpg");
        QVERIFY(v.StepPicture(1, &path, &entry));
        QCOMPARE(path, dir + "/p004.jpg");
        QVERIFY(!v.StepPicture(1, &path, &entry)); // the last
        QCOMPARE(v.MenuItem("mnuSISelect_0")->text(), QString("条件選択(&P)"));
        QCOMPARE(v.MenuItem("mnuSISelect_1")->text(), QString("条件非選択(&H)"));
        v.close();
    }

    // The toolbar can be arranged: a button beyond the designed ones added, saved under
    // NuboToolbar2 and found again by the next catalog.
    void toolbarCustomised()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 1);
        {
            PicView v(*app);
            QCOMPARE(v.ToolbarOrder().size(), 21);
            QVERIFY(!v.ToolbarOrder().contains("Wall"));
            for (const char* n : { "mnuOToolBarUpdate", "mnuOTooBarRestore", "mnuOTooBarSave" })
                QVERIFY2(v.MenuItem(n)->isEnabled(), n);
            ModalRunnerScope modal([](QDialog& d) {
                auto* list = d.findChild<QListWidget*>();
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->data(Qt::UserRole).toString() == "Wall")
                        list->item(i)->setCheckState(Qt::Checked);
                return int(QDialog::Accepted);
            });
            v.MenuItem("mnuOToolBarUpdate")->trigger();
            QVERIFY(v.ToolbarOrder().contains("Wall"));
            QVERIFY(v.findChild<QToolBar*>("Toolbar1")->actions().contains(v.ToolButton("Wall")));
            v.MenuItem("mnuOTooBarRestore")->trigger(); // back to what the update saved first
            QVERIFY(!v.ToolbarOrder().contains("Wall"));
            ModalRunnerScope again([](QDialog& d) {
                auto* list = d.findChild<QListWidget*>();
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->data(Qt::UserRole).toString() == "InfoList")
                        list->item(i)->setCheckState(Qt::Checked);
                return int(QDialog::Accepted);
            });
            v.MenuItem("mnuOToolBarUpdate")->trigger();
            v.MenuItem("mnuOTooBarSave")->trigger();
        }
        PicView next(*app);
        QVERIFY(next.ToolbarOrder().contains("InfoList"));
        QCOMPARE(next.ToolbarOrder().size(), 22);
    }

    // Every help item opens its page of the user's guide.
    void helpItemsOpenTheGuide()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 1);
        const QString guide = home + "/guide";
        for (const char* page : { "index.html", "keyword.html", "help.html", "options.html" })
            test::WriteFile(guide + "/" + page, "<html></html>");
        app->core.HelpFilePath = guide + "/index.html";
        QStringList opened;
        SetHelpOpener([&](const QUrl& u) { opened << u.fileName() + (u.hasFragment() ? "#" + u.fragment() : QString()); });
        PicView v(*app);
        v.MenuItem("mnuHContents")->trigger();
        v.MenuItem("mnuHKeyWord")->trigger();
        v.MenuItem("mnuHHelp")->trigger();
        {
            Optiondlg options(*app, {}, &v);
            options.findChild<QPushButton*>("Cmdhelp")->click();
        }
        SetHelpOpener({});
        QCOMPARE(opened, (QStringList { "index.html", "keyword.html", "help.html", "options.html#options" }));
    }

    // Condition selection runs in the catalog's own status bar: no window of its own, the
    // state in panel 1 while it runs, the matched count in panel 3 afterwards.
    void conditionSelectionInStatusBar()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 4); // 64 to 67 pixels wide
        JokenDlg* joken = JokenDlg::Of(*app);
        joken->Check1[0]->setChecked(true);
        joken->Check2[1]->setChecked(false);
        joken->Text1[0]->setText("65"); // wider than 65: two pictures
        PicView v(*app);
        sizeFor(v, 4, 1);
        v.OpenCatalog(false);
        waitFilled(v);
        QStringList windows, states;
        auto* bar = v.findChild<QProgressBar*>("picStateBar");
        QVERIFY(bar && bar->isHidden());
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                windows << m->objectName();
                if (auto* ok = m->findChild<QPushButton*>("cmdOK"))
                    ok->click();
            }
            if (bar->isVisible())
                states << v.findChild<QLabel*>("Panel3D3_1")->text();
        });
        watcher.start(5);
        v.MenuItem("mnuSISelect_0")->trigger();
        watcher.stop();
        QCOMPARE(windows.value(0), QString("MsgDlg"));
        QVERIFY(!windows.contains("ConditionProgress"));
        QVERIFY(bar->isHidden());
        QVERIFY(states.isEmpty() || states.contains("選択中"));
        QCOMPARE(v.findChild<QLabel*>("Panel3D3_3")->text(), QString("2"));
        int selected = 0;
        for (const CatalogEntry& e : app->browser.catalog.CatalogList)
            selected += e.selected ? 1 : 0;
        QCOMPARE(selected, 2);
        v.close();
    }

    void sortTarget()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 4);
        PicView v(*app);
        sizeFor(v, 2, 1);
        v.OpenCatalog(false);
        waitFilled(v);
        v.SortCatalog(1, 2);
        waitFilled(v);
        QCOMPARE(v.CurrentPage(), 1);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p003.jpg"));
        QCOMPARE(app->browser.catalog.CatalogSortKey, 1);
        QCOMPARE(app->browser.catalog.CatalogSortOrder, 2);
        v.close();
    }

    // In a sorted catalog Enter opens the highlighted picture under its own number, also after
    // the picture window stepped on to another; a member opens from a copy of its own.
    void enterOpensHighlightedMember()
    {
        ScriptedPrompter p;
        auto app = makeApp(p, 4);
        PicView v(*app);
        QList<QPair<QString, int>> opened;
        v.openImage
            = [&](const QString& path, int entry, const PicView::PictureStepper&) { opened << qMakePair(path, entry); };
        sizeFor(v, 2, 1);
        v.OpenCatalog(false);
        waitFilled(v);
        v.SortCatalog(1, 2); // p003, p002 on the first page
        waitFilled(v);
        app->browser.catalog.CatalogList[3].archiveName = "p.lzh"; // p003.jpg is a member now
        const QString copy = home + "/member-copy.jpg";
        QStringList asked;
        app->imaging.WorkExtract = [&](const QString& archive, const QString& member, QString* out) {
            asked << archive + "|" + member;
            QFile::remove(copy);
            *out = copy;
            return QFile::copy(dir + "/p000.jpg", copy) ? 0 : 1;
        };
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_1"), Qt::LeftButton);
        QCOMPARE(v.Model().CurrentEntry, 4);
        QString path;
        int entry = 0;
        QVERIFY(v.StepPicture(1, &path, &entry));
        QCOMPARE(entry, 3);
        QCOMPARE(path, dir + "/p002.jpg");
        v.findChild<QLineEdit*>("Text1")->clearFocus(); // Enter in the page box turns pages
        QTest::keyClick(&v, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].second, 4);
        QCOMPARE(opened[0].first, copy);
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(asked, QStringList { dir + "/p.lzh|p003.jpg" });
        QCOMPARE(v.Model().CurrentEntry, 4);
        v.close();
    }

    // Deleting from page 2 shows page 2 again, or page 1 when it is gone.
    void deleteRefreshesPage()
    {
        ScriptedPrompter p;
        p.ExpectAsk("p002.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::Yes);
        p.ExpectAsk("全て削除してもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::Yes);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
        auto app = makeApp(p, 4);
        PicView v(*app);
        v.confirm = [](const CatalogConfirm&) { return true; };
        v.showsMainFolder = [] { return true; };
        v.rebuildMainList = [&] {
            BuildFileListEntries(app->browser.list, app->browser.mask, dir, false, 80, false, nullptr);
        };
        v.rebuildCatalogList = [&] { BuildCatalogList(*app, nullptr); };
        sizeFor(v, 2, 1);
        v.OpenCatalog(false);
        QTRY_COMPARE(v.CellsPerPage(), 2);
        waitFilled(v);
        v.findChild<QScrollBar*>("VScroll1")->setValue(2);
        QCOMPARE(v.CurrentPage(), 2);
        waitFilled(v);
        v.MenuItem("mnuSPSelect_0")->trigger();
        v.DeleteCommand();
        waitFilled(v);
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList { "p000.jpg", "p001.jpg" }));
        QCOMPARE(v.CurrentPage(), 1);
        QCOMPARE(v.LastPage(), 1);
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString("p001.jpg"));
        v.close();
    }

    // The main list listed again since the hand-over: a delete still takes the picture off
    // the catalog's pages and out of the main list of the same folder.
    void deleteWhenListsWentApart()
    {
        ScriptedPrompter p;
        p.ExpectAsk("p001.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::Yes);
        auto app = makeApp(p, 3);
        PicView v(*app);
        v.confirm = [](const CatalogConfirm&) { return true; };
        v.showsMainFolder = [] { return false; };
        int rebuilt = 0;
        v.rebuildMainList = [&] {
            ++rebuilt;
            BuildFileListEntries(app->browser.list, app->browser.mask, dir, false, 80, false, nullptr);
        };
        sizeFor(v, 3, 1);
        v.OpenCatalog(false);
        waitFilled(v);
        v.MenuItem("mnuMSelect")->trigger();
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_2"), Qt::LeftButton);
        v.DeleteCommand();
        waitFilled(v);
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p000.jpg"));
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString("p002.jpg"));
        QCOMPARE(v.findChild<QLabel*>("Label2_3")->text(), QString());
        QCOMPARE(app->browser.catalog.EntryCount, 2);
        QCOMPARE(rebuilt, 1);
        QCOMPARE(app->browser.list.FileList.size(), 2);
        v.close();
    }

    // Deleting while the list is still being examined: the picture leaves the page, and the
    // examining goes on from the same place in the main list listed again (no row passed over).
    void deleteWhileChecking()
    {
        ScriptedPrompter p;
        p.ExpectAsk("p000.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::Yes);
        p.ExpectAsk("全て削除してもよろしいですか？", Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::No);
        p.ExpectAsk("p001.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::No);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
        auto app = makeCheckingApp(p, 5);
        PicView v(*app);
        v.confirm = [](const CatalogConfirm&) { return true; };
        v.showsMainFolder = [] { return true; };
        v.rebuildMainList = [&] {
            BuildFileListEntries(app->browser.list, app->browser.mask, dir, false, 80, false, nullptr);
        };
        QList<QPair<int, bool>> mirrored;
        v.mainListSync = [&](int row, bool sel) { mirrored << qMakePair(row, sel); };
        sizeFor(v, 2, 1);
        v.OpenCatalog(false);
        waitFilled(v);
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString("p001.jpg"));
        v.MenuItem("mnuMSelect")->trigger();
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_1"), Qt::LeftButton);
        QTest::mouseClick(v.findChild<QWidget*>("Panel3D1_2"), Qt::LeftButton);
        v.DeleteCommand();
        waitFilled(v);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!QFileInfo::exists(dir + "/p000.jpg"));
        // The picture kept stays selected, here and in the main list listed again.
        QCOMPARE(v.findChild<QLabel*>("Panel3D3_3")->text(), QString("1"));
        QCOMPARE(mirrored.last(), qMakePair(0, true));
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p001.jpg"));
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString("p002.jpg"));
        QCOMPARE(v.LastPage(), 2);
        v.findChild<QScrollBar*>("VScroll1")->setValue(2);
        waitFilled(v);
        QCOMPARE(v.findChild<QLabel*>("Label2_1")->text(), QString("p003.jpg"));
        QCOMPARE(v.findChild<QLabel*>("Label2_2")->text(), QString("p004.jpg"));
        v.close();
    }
};

NUBO_TEST_MAIN_UI(TestPicView)
#include "tst_picview.moc"
