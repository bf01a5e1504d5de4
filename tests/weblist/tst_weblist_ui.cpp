// The web list windows: the questions of a run, the page name prompts, the settings dialog
// and what is reported when the page cannot be written.
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "core/startup.h"
#include "diskfull.h"
#include "imageview/ui/sizedlg.h"
#include "testsupport.h"
#include "weblist/ui/browenv.h"
#include "weblist/ui/browserdlg.h"
#include "weblist/browserlaunch.h"
#include "weblist/webpage.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

using namespace nubo;

namespace {

// Builds a solid green w×h picture and encodes it as JPEG in memory. Encoding the same size again
// gives the bytes that refusedIndexFolderWritesNothing compares against, to show the picture was
// left as it was.
QByteArray jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return bytes;
}

// A file that OpenExact cannot open reads as an empty array, so a missing page fails any
// comparison with real content rather than stopping the test.
QByteArray readBytes(const QString& path)
{
    QFile f;
    return OpenExact(f, path) ? f.readAll() : QByteArray();
}

// Uses lstat on the native name, so a dangling symbolic link still counts as existing; only
// whether the entry is there matters, not what it holds.
bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(NativeName(path).constData(), &st) == 0;
}

// Reads a written page back through ReadWebPage and returns the file-name part of each record's
// source, in page order. A page that cannot be parsed gives an empty list, so the caller's
// comparison fails cleanly.
QStringList cellSources(const QString& page)
{
    QList<WebPageRecord> records;
    if (ReadWebPage(page, &records) != 0)
        return {};
    QStringList out;
    for (const WebPageRecord& r : records)
        out << FileNamePart(r.source);
    return out;
}

} // namespace

class TestWebListUi : public QObject {
    Q_OBJECT
    QString home;
    // Shared by makeApp and folderOfFour and only ever increased, so every ini file and picture
    // folder within one run of the tests gets a distinct number under the same home.
    int n = 0;

    // Gives each app its own ini file, so settings written in one test (EXEChk, HtmName, IndexDir)
    // cannot change what another test reads.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->ini.setPath(home + QStringLiteral("/nubo%1.ini").arg(++n));
        return app;
    }

    // A folder of four pictures a.jpg .. d.jpg.
    QString folderOfFour()
    {
        const QString d = home + QStringLiteral("/pics%1").arg(++n);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
            test::WriteFile(d + "/" + name, jpeg(40, 30));
        return d;
    }

    // Entries are numbered 1 to 4 in the order a..d, taking size()+1 before each append, and each
    // names a file folderOfFour wrote in folder d.
    QList<WebPictureEntry> listOf(const QString& d)
    {
        QList<WebPictureEntry> l;
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
            l.append({ int(l.size()) + 1, QString::fromLatin1(name), d });
        return l;
    }

private Q_SLOTS:
    // XDG_DATA_HOME is moved under the test home, so anything the code keeps in the user data
    // folder stays inside the test area.
    void initTestCase()
    {
        home = test::Home();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }

    // With questions turned on (Option1[1]), every picture is asked about in order. Answers are
    // picked by question count: a gets Yes (0), b gets No (1), c gets All (2), and d is then
    // written without a question.
    void askEachPicture()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        BrowserDlg dlg(*app, d, listOf(d));
        dlg.mnuOExe->setChecked(false);
        dlg.Option1[1]->setChecked(true);
        dlg.mnuONonDisp->setChecked(true); // no preview: the question names the file
        QStringList questions;
        const QList<int> answers { 0, 1, 2 }; // Yes, No, All (then no more questions)
        // The callback answers each modal dialog as a user would. QCOMPARE may only return from a
        // void function, so each check is wrapped in a void lambda that is called at once, while
        // the callback itself returns the dialog result.
        ModalRunnerScope modal([&](QDialog& d) {
            auto& box = dynamic_cast<PmsgBox&>(d);
            [&] { QCOMPARE(box.windowTitle(), QStringLiteral("ﾌﾞﾗｳｻﾞの作成")); }();
            questions << box.Label1->text();
            // Any question past the third would get button 3, which cancelInQuestionClosesPage
            // shows ends the run, so an extra question would also show up in the comparison below.
            box.Command1[answers.value(questions.size() - 1, 3)]->click();
            return box.result();
        });
        dlg.Edit();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(questions, QStringList({ "このﾌｧｲﾙ(a.jpg)のｲﾝﾃﾞｯｸｽﾌｧｲﾙをつくりますか？",
                                "このﾌｧｲﾙ(b.jpg)のｲﾝﾃﾞｯｸｽﾌｧｲﾙをつくりますか？",
                                "このﾌｧｲﾙ(c.jpg)のｲﾝﾃﾞｯｸｽﾌｧｲﾙをつくりますか？" }));
        // b.jpg is the only picture left out: the No on b skips it, and All lets c and d through
        // without asking.
        QCOMPARE(cellSources(d + "/1.htm"), QStringList({ "a.jpg", "c.jpg", "d.jpg" }));
        QVERIFY(!exists(d + "/jpeg1/1/b.jpg")); // No: no thumbnail either
        QVERIFY(dlg.Option1[0]->isChecked()); // All turned the questions off
        // The count shows 3, matching the three cells written to the page.
        QCOMPARE(dlg.Label3->text(), QString("3"));
        QVERIFY(!dlg.Writing());
        QVERIFY(dlg.cmdEdit->isEnabled());
        QVERIFY(!dlg.cmdStop->isEnabled());
    }

    // Yes on the first question and button 3 on the second. After that no more questions come, and
    // the page still closes with its BODY and HTML end tags, so it holds a.jpg alone.
    void cancelInQuestionClosesPage()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        BrowserDlg dlg(*app, d, listOf(d));
        dlg.mnuOExe->setChecked(false);
        dlg.Option1[1]->setChecked(true);
        int asked = 0;
        ModalRunnerScope modal([&](QDialog& d) {
            auto& box = dynamic_cast<PmsgBox&>(d);
            // The preview stays on here, so the question does not name the file, unlike in
            // askEachPicture.
            [&] { QCOMPARE(box.Label1->text(), QStringLiteral("この画像のｲﾝﾃﾞｯｸｽﾌｧｲﾙをつくりますか？")); }();
            box.Command1[++asked == 1 ? 0 : 3]->click();
            return box.result();
        });
        dlg.Edit();
        QCOMPARE(asked, 2);
        QCOMPARE(cellSources(d + "/1.htm"), QStringList { "a.jpg" });
        QVERIFY(readBytes(d + "/1.htm").endsWith("</BODY>\r\n</HTML>\r\n"));
    }

    void earlierPageAsksForName()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        test::WriteFile(d + "/1.htm", "EARLIER");
        // An earlier thumbnail in jpeg1/1, the folder named after page 1.htm. It must survive
        // every answer except Yes for that page.
        test::WriteFile(d + "/jpeg1/1/a.jpg", jpeg(4, 4));
        BrowserDlg dlg(*app, d, listOf(d));
        dlg.mnuOExe->setChecked(false);
        // No, then a cancelled name prompt: nothing written, nothing deleted.
        p.ExpectAsk("前回作成されています。上書きしますか？", Buttons::YesNoCancel, Icon::Question, "ﾌﾞﾗｳｻﾞ画像一覧編集",
            Answer::No);
        {
            ModalRunnerScope modal([&](QDialog& d) {
                auto& f = dynamic_cast<FileNameDlg&>(d);
                [&] {
                    QCOMPARE(f.windowTitle(), QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞのｿｰｽ名"));
                    QCOMPARE(f.Label1->text(), QStringLiteral("ｿｰｽ名"));
                    QCOMPARE(f.Text1->text(), QStringLiteral("1.htm"));
                }();
                f.cmdCancel->click();
                return f.result();
            });
            // The run ends in its own block, so the scripted dialog handler is removed before the
            // next round sets a new one.
            dlg.Edit();
        }
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readBytes(d + "/1.htm"), QByteArray("EARLIER"));
        QVERIFY(exists(d + "/jpeg1/1/a.jpg"));
        // A cancelled name prompt also leaves the page name field as it was.
        QCOMPARE(dlg.Text1->text(), QString("1.htm"));

        // No, then another name: that page and its own thumbnail folder.
        p.ExpectAsk("前回作成されています。上書きしますか？", Buttons::YesNoCancel, Icon::Question, "ﾌﾞﾗｳｻﾞ画像一覧編集",
            Answer::No);
        {
            ModalRunnerScope modal([&](QDialog& d) {
                auto& f = dynamic_cast<FileNameDlg&>(d);
                f.Text1->setText("second.htm");
                f.cmdOK->click();
                return f.result();
            });
            dlg.Edit();
        }
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(dlg.Text1->text(), QString("second.htm"));
        QCOMPARE(cellSources(d + "/second.htm").size(), 4);
        // The new page gets its own thumbnail folder, named after the page without .htm, and the
        // earlier 1.htm stays unchanged.
        QVERIFY(exists(d + "/jpeg1/second/d.jpg"));
        QCOMPARE(readBytes(d + "/1.htm"), QByteArray("EARLIER"));

        // Yes: the page's earlier thumbnails go, the page is written again.
        test::WriteFile(d + "/jpeg1/second/stale.jpg", jpeg(4, 4));
        test::WriteFile(d + "/stale.jpg", jpeg(4, 4));
        dlg.Text1->setText("second.htm");
        p.ExpectAsk("前回作成されています。上書きしますか？", Buttons::YesNoCancel, Icon::Question, "ﾌﾞﾗｳｻﾞ画像一覧編集",
            Answer::Yes);
        QString page = QString::fromUtf8(readBytes(d + "/second.htm"));
        page.replace("d.jpg", "stale.jpg"); // as if an earlier page had named it
        test::WriteFile(d + "/second.htm", page.toUtf8());
        dlg.Edit();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!exists(d + "/jpeg1/second/stale.jpg"));
        QVERIFY(exists(d + "/stale.jpg"));
        QCOMPARE(cellSources(d + "/second.htm").size(), 4);
    }

    // The page writer from test::DiskFullAfter(300) makes writing the page fail. The message gives
    // error code 61 with its description. No browser is started and no partial 1.htm is left
    // behind.
    void failedPageIsReportedAndNotOpened()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        BrowserDlg dlg(*app, d, listOf(d));
        dlg.mnuOExe->setChecked(true);
        int started = 0;
        // The browser start is replaced by a counter, so no real process is started and the check
        // below can show it was never called.
        dlg.startBrowser = [&](const QString&, const QString&) {
            ++started;
            return BrowserStart::Started;
        };
        dlg.SetPageWriter(test::DiskFullAfter(300));
        p.ExpectMessage(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞｿｰｽ(") + d + QStringLiteral("/1.htm)を書き込めませんでした。\r\n'61' - ")
                + ErrorDescription(61),
            "ﾌﾞﾗｳｻﾞ画像一覧編集", Icon::Exclamation);
        dlg.Edit();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(started, 0);
        QVERIFY(!exists(d + "/1.htm"));

        // Written whole, the browser is started on the page.
        ScriptedPrompter q;
        auto app2 = makeApp(q);
        BrowserDlg ok(*app2, d, listOf(d));
        ok.mnuOExe->setChecked(true);
        QString opened;
        ok.startBrowser = [&](const QString&, const QString& page) {
            opened = page;
            return BrowserStart::Started;
        };
        ok.Edit();
        NUBO_VERIFY_SCRIPT(q);
        QCOMPARE(opened, d + "/1.htm");
    }

    // The stub reports NoBrowser when no browser name is set, and Missing otherwise. The first
    // dialog has no BrowserName and gets the first message. The second is built after BrowserName
    // is written, so it gets the second.
    void browserMessages()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        BrowserDlg dlg(*app, d, listOf(d));
        dlg.startBrowser = [](const QString& name, const QString&) {
            return name.isEmpty() ? BrowserStart::NoBrowser : BrowserStart::Missing;
        };
        p.ExpectMessage("ﾌﾞﾗｳｻﾞのﾃﾞｨﾚｸﾄﾘが指定されていません", "ﾌﾞﾗｳｻﾞ画像一覧編集");
        dlg.RunBrowser();
        app->ini.WriteIniString("HtmEdit", "BrowserName", home + "/no-such-browser");
        BrowserDlg dlg2(*app, d, listOf(d));
        dlg2.startBrowser = dlg.startBrowser;
        p.ExpectMessage("ﾌﾞﾗｳｻﾞがありません", "ﾌﾞﾗｳｻﾞ画像一覧編集");
        dlg2.RunBrowser();
        NUBO_VERIFY_SCRIPT(p);
        // A path that does not exist resolves to empty, while an existing program resolves to its
        // own path.
        QCOMPARE(ResolveBrowser(home + "/no-such-browser"), QString());
        QCOMPARE(ResolveBrowser("/bin/sh"), QString("/bin/sh"));
        // A plain path is passed to the browser as it is. A name holding a raw byte that is not
        // text is sent as a file URL with that byte percent-escaped.
        QCOMPARE(BrowserArgument(d + "/1.htm"), d + "/1.htm");
        const QString raw = NameFromNative(QByteArrayView("/tmp/\x83\x65/1.htm"));
        QCOMPARE(BrowserArgument(raw), QString("file:///tmp/%83e/1.htm"));
    }

    // Browsing to a folder holding only a text file shows the no-pictures message, disables Edit,
    // sets the count to 0 and still shows that folder. Opening the picture folder again brings
    // back four pictures and turns Edit back on.
    void emptyFolderDisablesEdit()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        const QString empty = home + "/empty";
        test::WriteFile(empty + "/readme.txt", "no pictures");
        BrowserDlg dlg(*app, d, listOf(d));
        p.ExpectPickFolder(empty);
        p.ExpectMessage("画像ファイルがありません。画像ファイルのあるディレクトリを指定してください。",
            "ﾌﾞﾗｳｻﾞ画像一覧編集");
        dlg.Reference();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!dlg.cmdEdit->isEnabled());
        QCOMPARE(dlg.lblpicCount->text(), QString("0"));
        QCOMPARE(dlg.lblPicDir->text(), empty);
        // 開く over the picture folder again: its four pictures.
        p.ExpectPickFolder(d);
        dlg.OpenFolder();
        QCOMPARE(dlg.PictureCount(), 4);
        QVERIFY(dlg.cmdEdit->isEnabled());
    }

    void refusedIndexFolderWritesNothing()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // An IndexDir of "." points at the picture folder itself, which the run refuses before
        // anything is written.
        app->ini.WriteIniString("HtmEdit", "IndexDir", ".");
        app->ini.WriteIniString("HtmEdit", "HtmName", "index");
        const QString d = folderOfFour();
        BrowserDlg dlg(*app, d, listOf(d));
        p.ExpectMessage(QStringLiteral("画像ｲﾝﾃﾞｯｸｽﾃﾞｨﾚｸﾄﾘ(") + d
                + QStringLiteral(")には作成できません。\r\n環境設定で別のﾃﾞｨﾚｸﾄﾘを指定してください。"),
            "ﾌﾞﾗｳｻﾞ画像一覧編集", Icon::Exclamation);
        dlg.Edit();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!exists(d + "/index"));
        // The picture's bytes still equal a fresh encode, so the refusal left the source pictures
        // as they were.
        QCOMPARE(readBytes(d + "/a.jpg"), jpeg(40, 30));
    }

    // The size dialog starts at 100 and takes 64×48, which then appears in the page's image tags.
    // When the dialog closes, only EXEChk is stored: the thumbnail size chosen from this menu
    // never reaches the ini.
    void thumbSizeMenuAndExeChk()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString d = folderOfFour();
        {
            BrowserDlg dlg(*app, d, listOf(d));
            QVERIFY(dlg.mnuOExe->isChecked()); // checked by default
            ModalRunnerScope modal([&](QDialog& d) {
                auto& s = dynamic_cast<SizeDlg&>(d);
                [&] {
                    QCOMPARE(s.windowTitle(), QStringLiteral("画像の大きさ"));
                    QCOMPARE(s.text1(0)->text(), QString("100"));
                }();
                s.SetText(0, "64");
                s.SetText(1, "48");
                s.findChild<QPushButton*>("cmdOK")->click();
                // The callback returns 1 directly as the dialog result after clicking OK.
                return 1;
            });
            dlg.ChooseThumbSize();
            QCOMPARE(dlg.Settings().PanelWidth, 64);
            QCOMPARE(dlg.Settings().Panelheight, 48);
            dlg.mnuOExe->setChecked(false);
            dlg.startBrowser = [](const QString&, const QString&) { return BrowserStart::Started; };
            dlg.Edit();
            QVERIFY(readBytes(d + "/1.htm").contains("WIDTH=64 HEIGHT=48"));
            // Rejected, then destroyed at the end of the block, so the ini checks after it see
            // what closing the dialog stored.
            dlg.reject();
        }
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "EXEChk", ""), QString("0"));
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "PanelWidth", "none"), QString("none")); // not stored
    }

    // Size 2 from the ini turns on the size button and loads 222×111. Check1 adds or removes the
    // picture-folder prefix on the index folder. A search that finds nothing clears the browser
    // field, and the parent's title shows a search note until Cancel.
    void settingsDialog()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->ini.WriteIniString("HtmEdit", "Size", "2");
        app->ini.WriteIniString("HtmEdit", "PanelWidth", "222");
        app->ini.WriteIniString("HtmEdit", "PanelHeight", "111");
        QWidget generator;
        generator.setWindowTitle("ﾌﾞﾗｳｻﾞ画像一覧編集");
        {
            // The parent widget's title is what the search changes and Cancel puts back.
            BrowEnv env(*app, "/pics", &generator);
            QVERIFY(env.Option2[2]->isChecked());
            QVERIFY(env.cmdSizeSet->isEnabled());
            QCOMPARE(env.EditedSize(), QSize(222, 111));
            QCOMPARE(env.Text1[1]->text(), QString("jpeg1"));
            env.Check1->setChecked(true);
            QCOMPARE(env.Text1[1]->text(), QString("/pics/jpeg1"));
            env.Check1->setChecked(false);
            QCOMPARE(env.Text1[1]->text(), QString("jpeg1"));
            env.findBrowser = [](int) { return QString(); };
            env.Option1[1]->setChecked(true);
            env.Text1[2]->setText("old");
            env.Search();
            QCOMPARE(env.Text1[2]->text(), QString()); // nothing found: empty
            QCOMPARE(generator.windowTitle(), QStringLiteral("ﾌﾞﾗｳｻﾞ画像一覧編集（ｴｸｽﾌﾟﾛｰﾗを検索します）"));
            env.cmdCancel->click();
            QVERIFY(env.Cancelled());
            QCOMPARE(generator.windowTitle(), QStringLiteral("ﾌﾞﾗｳｻﾞ画像一覧編集"));
        }
        // Cancel left the stored panel width as it was.
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "PanelWidth", ""), QString("222"));
        {
            BrowEnv env(*app, "/pics", &generator);
            env.Option2[0]->click();
            QVERIFY(!env.cmdSizeSet->isEnabled());
            env.Text1[0]->setText("list.htm");
            env.cmdOK->click();
            QVERIFY(!env.Cancelled());
        }
        // OK with size option 0 stores Size 0 and writes 100×92 in place of the 222×111 read
        // earlier. An unchecked Check1 stores fullpath 0.
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "Size", ""), QString("0"));
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "PanelWidth", ""), QString("100"));
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "PanelHeight", ""), QString("92"));
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "HtmName", ""), QString("list.htm"));
        QCOMPARE(app->ini.ReadIniString("HtmEdit", "fullpath", ""), QString("0"));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output included after this
// line is what supplies its meta-object code.
NUBO_TEST_MAIN_UI(TestWebListUi)
#include "tst_weblist_ui.moc"
