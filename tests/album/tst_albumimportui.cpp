// The album editor's import commands as a user runs them from the menus: a picture file, a web
// page, the catalog's page, a chosen angle, the scanner and its source.
#include "album/ui/albumimportui.h"
#include "album/ui/getvalue.h"
#include "album/ui/print1.h"
#include "core/appcontext.h"
#include "core/paths.h"
#include "core/startup.h"
#include "testsupport.h"
#include "weblist/webpage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

using namespace nubo;
using namespace nubo::album;

namespace {

// A failed save ends the whole run through qFatal, since later steps would otherwise load nothing.
QString savePicture(const QString& path, QColor c, QSize s = QSize(40, 30))
{
    QImage img(s, QImage::Format_RGB32);
    img.fill(c);
    QDir().mkpath(DirectoryPart(path));
    if (!img.save(path, "PNG"))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

// Each source becomes one cell whose link and picture are both the encoded name, stated as 40 x
// 30; the lines are joined with CRLF, written as UTF-8, and the path is returned.
QString writePage(const QString& path, const QStringList& sources)
{
    QStringList lines = WebPageHeaderLines();
    for (const QString& s : sources)
        lines << FormatPictureCell(true, EncodeLinkPath(s), EncodeLinkPath(s), 40, 30);
    lines << WebPageFooterLines();
    return test::WriteFile(path, lines.join(QStringLiteral("\r\n")).toUtf8());
}

} // namespace

class TestAlbumImportUi : public QObject {
    Q_OBJECT
    QString home;
    // Temporary folder holding the SANE configuration for the whole run; SANE_CONFIG_DIR points at
    // it.
    QTemporaryDir sane_;

    // Each test builds its own AppContext over the shared home folder and loads settings from
    // there; the scripted prompter answers its dialogs and records its messages.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        return app;
    }
    struct Editor {
        std::unique_ptr<Print1> w;
        // Pointer returned by ConnectAlbumImport, used to run commands and watch scans.
        AlbumImporter* importer = nullptr;
    };
    Editor makeEditor(AppContext& app, AlbumImportHooks hooks = {})
    {
        Editor e;
        e.w = std::make_unique<Print1>(app);
        // With delete-on-close off, closing the window cannot delete what the unique_ptr still
        // owns.
        e.w->setAttribute(Qt::WA_DeleteOnClose, false);
        e.importer = ConnectAlbumImport(app, *e.w, std::move(hooks));
        return e;
    }
    // dll.conf lists the SANE backends to load, one per line; an empty file leaves no device at
    // all.
    void useSaneDevices(const QByteArray& backends)
    {
        test::WriteFile(sane_.filePath(QStringLiteral("dll.conf")), backends);
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        // Only SANE's test backend, at a resolution that gives a picture of 157 x 196.
        QVERIFY(sane_.isValid());
        useSaneDevices("test\n");
        // The test backend, set to resolution 50 and its colour pattern, gives a known image size.
        test::WriteFile(sane_.filePath(QStringLiteral("test.conf")), "resolution 50.0\ntest-picture \"Color pattern\"\n");
        // This must be set before any scan starts so SANE reads only this folder.
        qputenv("SANE_CONFIG_DIR", sane_.path().toUtf8());
    }
    void init()
    {
        // scanErrors empties the backend list, so each test starts again with the test backend.
        useSaneDevices("test\n");
    }

    void pictureFile()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Editor e = makeEditor(*app);
        const QString pic = savePicture(JoinPath(home, QStringLiteral("pics/a b.png")), Qt::red);
        // The prompter answers the two file dialogs in order: first the picture, then a cancel.
        p.ExpectOpenFile(pic);
        p.ExpectOpenFile(std::nullopt); // cancelled: nothing happens
        e.w->MenuItem("mnuFPicOpen")->trigger();
        e.w->MenuItem("mnuFPicOpen")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(p.FileRequests().first().title, QStringLiteral("印刷ファイルの参照"));
        // The filter uses the "description|pattern" form, hence a ")|" in it.
        QVERIFY(p.FileRequests().first().filter.contains(QLatin1String(")|")));
        // The next dialog starts in the chosen picture's folder.
        QCOMPARE(p.FileRequests().last().folder, JoinPath(home, QStringLiteral("pics")));
        QCOMPARE(e.w->Model().LivePictures(), 1);
        // The picture is placed at the picture frame's position.
        QCOMPARE(e.w->Model().Picture(1).Rect().topLeft(), e.w->FramePosition());
        // Choosing a picture makes its folder the album folder.
        QCOMPARE(e.w->Document().AlbumFolder, JoinPath(home, QStringLiteral("pics")));
    }

    // A page chosen through the album's open command replaces the sheet with its pictures; a
    // page whose names lead to no picture says so and leaves the sheet as it was.
    void webPage()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Editor e = makeEditor(*app);
        const QString site = JoinPath(home, QStringLiteral("site"));
        savePicture(JoinPath(site, QStringLiteral("jpeg1/a#1.png")), Qt::red);
        savePicture(JoinPath(site, QStringLiteral("jpeg1/b&c.png")), Qt::blue, QSize(280, 140));
        const QString page = writePage(JoinPath(site, QStringLiteral("1.htm")),
            { QStringLiteral("jpeg1/a#1.png"), QStringLiteral("jpeg1/missing.png"), QStringLiteral("jpeg1/b&c.png") });
        const QString bad = writePage(JoinPath(site, QStringLiteral("bad.htm")),
            { QStringLiteral("../../../../../../dev/zero"), QStringLiteral("http://example.org/a.png") });
        // This green picture is gone after the page import, because the page replaces the sheet.
        e.w->picprintload(savePicture(JoinPath(home, QStringLiteral("x.png")), Qt::green), 0, 0);

        p.ExpectOpenFile(page);
        e.w->MenuItem("mnuFOpen")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        AlbumModel& m = e.w->Model();
        QCOMPARE(m.LivePictures(), 2);
        QCOMPARE(m.Picture(1).sourcePath, JoinPath(site, QStringLiteral("jpeg1/a#1.png")));
        QCOMPARE(m.Picture(1).link, JoinPath(site, QStringLiteral("jpeg1/a#1.png")));
        QCOMPARE(m.Picture(2).image.size(), QSize(280, 140));
        // 280 x 140 is fitted into the 140 box as 140 x 70, at 15 units a pixel.
        QCOMPARE(QSize(m.Picture(2).width, m.Picture(2).height), QSize(140 * 15, 70 * 15));
        // Saving is enabled because the album changed.
        QVERIFY(e.w->ToolButton("Save")->isEnabled());

        p.ExpectOpenFile(bad);
        p.ExpectMessage(QStringLiteral("画像ファイルがありません。"));
        e.w->MenuItem("mnuFHtmOpen")->trigger();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(p.FileRequests().last().title, QStringLiteral("ＨＴＭＬファイルの読み込み"));
        QCOMPARE(p.FileRequests().last().filter, QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ(*.htm)|*.htm|"));
        // The refused page leaves the two earlier pictures in place.
        QCOMPARE(m.LivePictures(), 2);
    }

    void catalogPage_data()
    {
        // Box width from settings, number of catalog cells, expected message (empty for none), and
        // pictures placed.
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("placed");
        QTest::newRow("two cells") << 140 << 2 << "" << 2;
        QTest::newRow("empty page") << 140 << 0 << "画像一覧には画像ファイルはありません。" << 0;
        // A width of 9 is under the 10-pixel minimum, so nothing is placed and the message asks
        // for a larger size.
        QTest::newRow("box too small") << 9 << 2 << "取り込みサイズを縦横１０ピクセル以上に設定してください" << 0;
    }
    void catalogPage()
    {
        QFETCH(int, boxWidth);
        QFETCH(int, cells);
        QFETCH(QString, message);
        QFETCH(int, placed);
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The box width is taken from settings, so it is set before the editor is built.
        app->settings.print.PasteBMPSizeWidth = boxWidth;
        const QString folder = JoinPath(home, QStringLiteral("catalog"));
        savePicture(JoinPath(folder, QStringLiteral("one.png")), Qt::red);
        savePicture(JoinPath(folder, QStringLiteral("two.png")), Qt::blue);
        AlbumImportHooks hooks;
        // Hooks stand in for the catalog: its first cells records with relative names, whether it
        // has pictures, and the folder the files are in.
        hooks.catalogPage = [cells] {
            QList<ImportRecord> r { { QStringLiteral("one.png"), 40, 30, {}, {} }, { QStringLiteral("two.png"), 40, 30, {}, {} } };
            return r.mid(0, cells);
        };
        hooks.catalogHasPictures = [cells] { return cells > 0; };
        hooks.catalogFolder = [folder] { return folder; };
        Editor e = makeEditor(*app, hooks);
        QCOMPARE(e.w->catalogHasPictures(), cells > 0);
        if (!message.isEmpty())
            p.ExpectMessage(message);
        // Run takes the command name, just as the menu does.
        e.importer->Run(QStringLiteral("ListPaste"));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(e.w->Model().LivePictures(), placed);
        if (placed)
            QCOMPARE(e.w->Model().Picture(2).sourcePath, QStringLiteral("two.png"));
    }

    // The value dialog refuses what is out of range and turns the picture by what it accepts;
    // Esc turns nothing.
    void turnByChosenAngle()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Editor e = makeEditor(*app);
        const int i = e.w->picprintload(savePicture(JoinPath(home, QStringLiteral("t.png")), Qt::red, QSize(300, 200)), 0, 0);
        e.w->Model().Select({ Kind::Picture, i });
        QStringList seen;
        // While runner is in scope, every modal dialog is handed to this lambda; any dialog that
        // is not a GetValue is rejected.
        ModalRunnerScope runner([&](QDialog& d) {
            auto* dlg = qobject_cast<GetValue*>(&d);
            if (!dlg)
                return int(QDialog::Rejected);
            seen << dlg->windowTitle();
            auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("GetValueBox"));
            auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("OK"));
            // The second GetValue dialog, opened by the second trigger, is dismissed as if by Esc.
            if (seen.size() == 2)
                return int(QDialog::Rejected); // Esc
            // 361 is out of range, so OK does not accept it and the dialog stays open for -90.
            box->setText(QStringLiteral("361"));
            ok->click();
            if (dlg->result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            box->setText(QStringLiteral("-90"));
            ok->click();
            return dlg->result();
        });
        e.w->MenuItem("mnuIRot_3")->trigger();
        // Both tries happened in one dialog, so only one title was recorded.
        QCOMPARE(seen, QStringList { QStringLiteral("回転角") });
        // -90 is a quarter turn: 300 x 200 becomes 200 x 300.
        QCOMPARE(e.w->Model().Picture(i).image.size(), QSize(200, 300));
        e.w->MenuItem("mnuIRot_3")->trigger();
        // After Esc the picture is unchanged.
        QCOMPARE(e.w->Model().Picture(i).image.size(), QSize(200, 300));
    }

    // Scan into the album, save it, open it again: the scan is there.
    void scanSaveReopen()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString path = JoinPath(home, QStringLiteral("albums/scan.alf"));
        QDir().mkpath(DirectoryPart(path));
        QImage scanned;
        {
            Editor e = makeEditor(*app);
            QSignalSpy done(e.importer, &AlbumImporter::ScanFinished);
            e.w->MenuItem("mnuFScaner")->trigger();
            // A progress dialog exists while the scan runs.
            QVERIFY(e.importer->Progress());
            // Waits up to 60 s for ScanFinished, whose first argument is the result code; 0 means
            // success.
            QVERIFY(done.wait(60000));
            QCOMPARE(done.first().first().toInt(), 0);
            NUBO_VERIFY_SCRIPT(p);
            AlbumModel& m = e.w->Model();
            QCOMPARE(m.LivePictures(), 1);
            scanned = m.Picture(1).image;
            // 157 x 196 comes from the resolution set in test.conf.
            QCOMPARE(scanned.size(), QSize(157, 196));
            QCOMPARE(m.Picture(1).Rect().topLeft(), e.w->FramePosition());
            QVERIFY(m.AlbumModified());
            p.ExpectSaveFile(path);
            QVERIFY(e.w->SaveCommand());
            NUBO_VERIFY_SCRIPT(p);
        }
        Editor e = makeEditor(*app);
        QVERIFY(e.w->OpenAlbum(path));
        QCOMPARE(e.w->Model().LivePictures(), 1);
        // Converting to RGB32 makes the pixel comparison independent of the format the image was
        // stored in.
        const QImage reopened = e.w->Model().Picture(1).image.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(reopened.size(), scanned.size());
        QCOMPARE(reopened.pixel(20, 20), scanned.pixel(20, 20));
    }

    void cancelScan()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Editor e = makeEditor(*app);
        // One byte a millisecond at best: the scan would take over half a minute.
        e.importer->scanOptions = { { "read-limit", "1" }, { "read-limit-size", "1" }, { "read-delay", "1" },
            { "read-delay-duration", "1000" } };
        QSignalSpy done(e.importer, &AlbumImporter::ScanFinished);
        // Scan returns while the scan is still running, so Scanning is already true.
        e.importer->Scan();
        QVERIFY(e.importer->Scanning());
        e.importer->Progress()->reject(); // the cancel button, Esc or the close button
        QVERIFY(done.wait(60000));
        // A cancelled scan finishes with 20090 instead of 0.
        QCOMPARE(done.first().first().toInt(), 20090);
        NUBO_VERIFY_SCRIPT(p); // no message for a cancel
        QCOMPARE(e.w->Model().LivePictures(), 0);
    }

    void scanErrors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("scan") << "mnuFScaner" << "ｲﾒｰｼﾞ 取り込み ｴﾗｰ";
        QTest::newRow("source") << "mnuFScanerSelect" << "ｿｰｽ選択 ｴﾗｰ";
    }
    void scanErrors()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        // With no backend listed there is no source; init restores the test backend for later
        // tests.
        useSaneDevices("");
        ScriptedPrompter p;
        auto app = makeApp(p);
        Editor e = makeEditor(*app);
        // Both commands show the same error text, differing only in the title, with the
        // exclamation icon.
        p.ExpectMessage(QStringLiteral("エラー '20082, Twain - ﾃﾞｰﾀｿｰｽがありません。'"), title, Icon::Exclamation);
        e.w->MenuItem(command)->trigger();
        NUBO_VERIFY_SCRIPT(p);
    }

    void chooseSource()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        Editor e = makeEditor(*app);
        QStringList rows;
        ModalRunnerScope runner([&](QDialog& d) {
            // List1 holds one row per source; the lambda records them, picks the second and
            // presses OK.
            auto* list = d.findChild<QListWidget*>(QStringLiteral("List1"));
            for (int r = 0; r < list->count(); ++r)
                rows << list->item(r)->text();
            list->setCurrentRow(1);
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.result();
        });
        e.w->MenuItem("mnuFScanerSelect")->trigger();
        QCOMPARE(rows.size(), 2);
        // With the test backend the list shows two rows, and the second one is the source
        // "test:1".
        QCOMPARE(e.importer->Source(), QStringLiteral("test:1"));
    }
};

NUBO_TEST_MAIN_UI(TestAlbumImportUi)
#include "tst_albumimportui.moc"
