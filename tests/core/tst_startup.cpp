/*
 * Exercises start-up and shutdown of the application. It covers how the program folder is resolved
 * from NUBO_HOME, a portable folder or XDG_DATA_HOME, how argv becomes a command line, how the
 * start folder is chosen, which settings are written at exit, how the cache is checked and
 * cleared, and how the About texts are built. Every test works in the folder test::Home() returns,
 * and init() removes nubo.ini and the cache before each one, so each run behaves like a first
 * start. makeApp wraps a fresh AppContext around a ScriptedPrompter; the messages and questions
 * each test expects are scripted beforehand and checked afterwards with NUBO_VERIFY_SCRIPT.
 */
#include "app/application.h"
#include "browser/ui/drvview.h"
#include "core/about.h"
#include "core/appcontext.h"
#include "core/commandline.h"
#include "core/filenames.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QApplication>
#include <QScopeGuard>

using namespace nubo;

class TestStartup : public QObject {
    Q_OBJECT
    QString home;

    // An empty program folder lets ResolveProgramDir take its answer from the environment, which
    // resolves to home in these tests. The command line is empty unless a test passes one, as
    // traceMessagesOnlyForC does with "C".
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p, const QString& commandLine = QString())
    {
        return std::make_unique<AppContext>(p, MakeCoreState(ResolveProgramDir(QString()), commandLine));
    }

private Q_SLOTS:
    void init()
    {
        // Settings and cache are removed so that nothing one test wrote changes how the next one
        // starts.
        home = test::Home();
        QFile::remove(home + "/nubo.ini");
        QDir(home + "/cache").removeRecursively();
    }

    void programDirFromEnvironment()
    {
        // The argument does not decide the folder here: even a program folder that does not exist
        // resolves to home.
        QCOMPARE(ResolveProgramDir("/nonexistent"), home);
        // The "C" command line turns tracing on. The settings file lies in the given program
        // folder, and WindowsDir is the user's home folder.
        const CoreState c = MakeCoreState(home, "C");
        QCOMPARE(c.SettingsFilePath, home + "/nubo.ini");
        QVERIFY(c.Trace);
        QCOMPARE(c.WindowsDir, QDir::homePath());
    }

    // Without NUBO_HOME: a writable folder of a portable copy holds the files; the system's
    // program folder never does, even for root; else the user's data folder.
    void programDirBesideTheProgram()
    {
        // Both variables are restored when the scope guard runs, so later tests see the
        // environment they started with.
        const QByteArray saved = qgetenv("NUBO_HOME");
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        auto restore = qScopeGuard([&] {
            qputenv("NUBO_HOME", saved);
            qputenv("XDG_DATA_HOME", savedData);
        });
        qunsetenv("NUBO_HOME");
        // The data-folder fallback is pointed inside the test tree, so the expected fallback is
        // home + "/data/nubo".
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
        QDir().mkpath(home + "/portable");
        // A writable folder beside the program is used as it is.
        QCOMPARE(ResolveProgramDir(home + "/portable"), home + "/portable");
        // A system program folder such as /usr/bin falls back to the data folder, as does a folder
        // that does not exist.
        QCOMPARE(ResolveProgramDir("/usr/bin"), home + "/data/nubo");
        QCOMPARE(ResolveProgramDir("/nonexistent"), home + "/data/nubo");
        // The fallback folder is created as well as named.
        QVERIFY(QFileInfo(home + "/data/nubo").isDir());
    }

    // Each row pairs argv (without the program name) with the command line expected from it. When
    // a file manager passes several files, only the first one is kept. A path split into words at
    // its blank, "…/a" and "b.jpg", comes back joined as "…/a b.jpg".
    void commandLineFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString pic = test::Home() + "/a b.jpg";
        const QString other = test::Home() + "/c.png";
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("trace") << QStringList { "C" } << "C";
        QTest::newRow("one file with a blank") << QStringList { pic } << pic;
        QTest::newRow("files from a file manager") << QStringList { pic, other } << pic;
        QTest::newRow("words of an unquoted path") << QStringList { test::Home() + "/a", "b.jpg" } << pic;
    }
    void commandLineFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        // Both files are created so that the joined path and the listed paths name real files.
        for (const char* name : { "/a b.jpg", "/c.png" }) {
            QFile f(home + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(CommandLineFromArguments(arguments), expected);
    }
    // Arguments come from argv's bytes: a Shift-JIS name stays itself, also as the file a file
    // manager passes before others.
    void argumentsByTheirBytes()
    {
        // A file name whose bytes are not valid UTF-8, appended to the home folder in its native
        // encoding.
        const QByteArray sjis = QFile::encodeName(home) + "/\x8e\xca\x90\x5e.jpg";
        test::WriteFile(NameFromNative(sjis), "x");
        const char* argv[] = { "nubo", sjis.constData(), "other.jpg" };
        // argv[0] is dropped, so three entries give two arguments.
        const QStringList args = ArgumentsFromArgv(3, argv);
        QCOMPARE(args.size(), 2);
        // NativeName gives back exactly the bytes argv held, so the name made it through QString
        // without loss.
        QCOMPARE(NativeName(args[0]), sjis);
        QCOMPARE(args[1], QStringLiteral("other.jpg"));
        // The first argument names an existing file and becomes the command line byte for byte,
        // even though another argument follows.
        QCOMPARE(NativeName(CommandLineFromArguments(args)), sjis);
    }
    void chooseStartFolder_data()
    {
        QTest::addColumn<bool>("chk");
        QTest::addColumn<bool>("chk2");
        QTest::addColumn<QString>("iniDir");
        QTest::addColumn<QString>("endDir");
        QTest::addColumn<QString>("expected");
        // "/last/" comes back as "/last" without its trailing slash, while "/" in the root row
        // stays "/". An empty last folder, an empty fixed folder, or chk being off all fall back
        // to the "/win" folder passed in. When chk2 is off, the fixed iniDir is used instead of
        // the last folder.
        QTest::newRow("last folder") << true << true << "/fixed" << "/last/" << "/last";
        QTest::newRow("no last folder") << true << true << "/fixed" << "" << "/win";
        QTest::newRow("fixed folder") << true << false << "/fixed" << "/last" << "/fixed";
        QTest::newRow("fixed empty") << true << false << "" << "/last" << "/win";
        QTest::newRow("off") << false << true << "/fixed" << "/last" << "/win";
        QTest::newRow("root") << true << true << "" << "/" << "/";
    }
    void chooseStartFolder()
    {
        QFETCH(bool, chk);
        QFETCH(bool, chk2);
        QFETCH(QString, iniDir);
        QFETCH(QString, endDir);
        QFETCH(QString, expected);
        PicEnvSettings env;
        env.iniDirChk = chk;
        env.iniDirChk2 = chk2;
        env.iniDir = iniDir;
        // "/win" is the folder used when no setting gives one.
        QCOMPARE(ChooseStartFolder("/win", env, endDir), expected);
    }

    void firstStartAndShutdown()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        {
            // With no EndDir saved, the first window opens at the home folder.
            auto main = StartApplication(*app);
            QCOMPARE(main->objectName(), QString("DrvView"));
            QCOMPARE(main->windowTitle(), QString("クヌア (ヌボ)"));
            QCOMPARE(main->CurrentFolder(), QDir::homePath());
            // The first start creates the cache, album and temp folders in the program folder.
            for (const char* d : {"cache", "album", "temp"})
                QVERIFY(QFileInfo(home + "/" + d).isDir());
            main->ShowFolder(home + "/album");
            // The inner block ends before the settings file is read, so quitting and destroying
            // the window have both run by then.
            main->findChild<QAction*>("mnuQuit")->trigger();
        }
        NUBO_VERIFY_SCRIPT(p);
        IniStore ini(home + "/nubo.ini");
        // The last folder shown becomes EndDir, which the second start reads back.
        QCOMPARE(ini.ReadIniString("PicView", "EndDir", ""), home + "/album");
        QCOMPARE(ini.ReadIniString("PicView", "ToolBar", ""), QString("-1"));
        QCOMPARE(ini.ReadIniString("PicView", "PicCount", ""), QString("0"));
        QVERIFY(ini.HasKey("PicView", "DrvViewWidth"));
        // The default of 9 is not what the code writes, so a 0 here shows the value was written.
        QCOMPARE(int(ini.ReadIniInt("PicView", "Windowstate1", 9)), 0);

        // A second AppContext reads the file the first one wrote. The same prompter is reused
        // because no message is expected.
        auto again = StartApplication(*makeApp(p));
        QCOMPARE(again->CurrentFolder(), home + "/album");
    }

    // Settings the disk does not take are not lost silently: the user is told at the end.
    void lostSettingsToldAtExit()
    {
        // A folder where the settings file should be makes every write fail.
        QDir().mkpath(home + "/nubo.ini"); // in the way of every write
        ScriptedPrompter p;
        // The message names the settings file by its full path and is shown as an exclamation.
        p.ExpectMessage(QStringLiteral("設定ﾌｧｲﾙに書き込めませんでした。今回変更した設定は保存されていません。\r\n\r\n"
                                       "ﾌｧｲﾙ名: ")
                + home + "/nubo.ini",
            QStringLiteral("設定ﾌｧｲﾙの保存ｴﾗｰ"), Icon::Exclamation);
        auto app = makeApp(p);
        {
            auto main = StartApplication(*app);
            main->findChild<QAction*>("mnuQuit")->trigger();
        }
        NUBO_VERIFY_SCRIPT(p);
        // QFile::remove in init() does not remove a folder, so the folder is removed here.
        QDir(home + "/nubo.ini").removeRecursively();
    }

    void missingStartFolderFallsBackQuietly()
    {
        // EndDir names a folder that does not exist.
        test::WriteFile(home + "/nubo.ini", "[PicView]\nEndDir=" + home.toUtf8() + "/gone\n");
        ScriptedPrompter p;
        auto app = makeApp(p);
        auto main = StartApplication(*app);
        // The start falls back to the home folder, and the empty script shows that no message was
        // shown.
        QCOMPARE(main->CurrentFolder(), QDir::homePath());
        NUBO_VERIFY_SCRIPT(p);
    }

    void traceMessagesOnlyForC()
    {
        ScriptedPrompter p;
        // These five trace messages are expected when the command line is "C".
        for (const char* t : {"メイン画面をロードします", "メイン画面をロードを続けます", "ﾄﾞﾗｲﾌﾞのﾀｲﾌﾟを取得しﾄﾞﾗｲﾌﾞｲﾒｰｼﾞをﾛｰﾄﾞします",
                              "初期ファイルを読み込みます", "メイン画面を表示します"})
            p.ExpectMessage(QString::fromUtf8(t));
        auto app = makeApp(p, "C");
        auto main = StartApplication(*app);
        NUBO_VERIFY_SCRIPT(p);
    }

    void maximisedKeepsSavedGeometry()
    {
        // The saved geometry is larger than any real screen, so the values must come from the file
        // and not from the window.
        test::WriteFile(home + "/nubo.ini", "[PicView]\nDrvViewLeft=150\nDrvViewTop=300\nDrvViewWidth=9000\nDrvViewHeight=6000\n");
        ScriptedPrompter p;
        auto app = makeApp(p);
        auto main = StartApplication(*app);
        // Maximising and closing must not overwrite the saved normal geometry with the maximised
        // one.
        main->setWindowState(Qt::WindowMaximized);
        main->close();
        IniStore ini(home + "/nubo.ini");
        // Windowstate1 records the maximised state as 2, while the left position and width stay as
        // loaded.
        QCOMPARE(int(ini.ReadIniInt("PicView", "Windowstate1", 0)), 2);
        QCOMPARE(ini.ReadIniLong("PicView", "DrvViewWidth", 0), 9000);
        QCOMPARE(ini.ReadIniLong("PicView", "DrvViewLeft", 0), 150);
    }

    void clearTimeZeroEmptiesCacheAtShutdown()
    {
        // ClearTime=0 makes the cache be cleared at shutdown.
        test::WriteFile(home + "/nubo.ini", "[SelectOption]\nClearTime=0\n");
        ScriptedPrompter p;
        auto app = makeApp(p);
        auto main = StartApplication(*app);
        // The file is written after start-up, so only the shutdown path can remove it.
        test::WriteFile(home + "/cache/home/u/a.jpg", "x");
        main->close();
        // The cache folder itself survives the clear.
        QVERIFY(QFileInfo(home + "/cache").isDir());
        // Emptied, and still marked as the cache root.
        QCOMPARE(QDir(home + "/cache").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "CACHEDIR.TAG" }));
    }

    void cacheSizeCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cacheChk");
        // Mode 0 is the check at start, mode 1 the environment-settings button, and mode 2 the
        // options dialog.
        QTest::addColumn<int>("answer");      // to the first question
        QTest::addColumn<int>("clearAnswer"); // 0: the full question must not come
        QTest::addColumn<bool>("cleared");
        QTest::newRow("start, off") << 0 << false << 0 << 0 << false;
        // The rows with cacheChk off at start, or a No answer, never reach the size question. Mode
        // 1 asks even with cacheChk off.
        QTest::newRow("start, no") << 0 << true << int(Answer::No) << 0 << false;
        QTest::newRow("start, yes, clear") << 0 << true << int(Answer::Yes) << int(Answer::Ok) << true;
        QTest::newRow("start, yes, keep") << 0 << true << int(Answer::Yes) << int(Answer::Cancel) << false;
        QTest::newRow("env button") << 1 << false << int(Answer::Yes) << int(Answer::Ok) << true;
        QTest::newRow("options, cancel") << 2 << false << int(Answer::Cancel) << 0 << false;
    }
    void cacheSizeCheck()
    {
        QFETCH(int, mode);
        QFETCH(bool, cacheChk);
        QFETCH(int, answer);
        QFETCH(int, clearAnswer);
        QFETCH(bool, cleared);
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Settings are loaded first so that the values set below are not overwritten by the file.
        app->LoadSettings();
        app->settings.env.cacheChk = cacheChk;
        app->settings.env.CacheSize = 2; // 2000 bytes
        // 3500 bytes is over the 2000-byte limit and is shown in the question as "3KB".
        test::WriteFile(home + "/cache/x/a.jpg", QByteArray(3500, 'a'));
        const QString crlf = "\r\n";
        const QString slow = "大きさによっては少々時間がかかります。";
        // Only mode 0 adds the third line to its question. Mode 2 asks with Yes, No and Cancel.
        if (mode == 0 && cacheChk)
            p.ExpectAsk("現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？" + crlf + slow + crlf
                            + "（このメッセージは環境設定で出ださないようにできます。）",
                        Buttons::YesNo, Icon::Exclamation, "", Answer(answer));
        else if (mode == 1)
            p.ExpectAsk("現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？" + crlf + slow, Buttons::YesNo, Icon::Exclamation, "",
                        Answer(answer));
        else if (mode == 2)
            p.ExpectAsk("クリアする前に、現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？" + crlf + slow, Buttons::YesNoCancel,
                        Icon::Exclamation, "", Answer(answer));
        // The "cache is full" question comes only after a Yes to the first one, with Ok to clear
        // and Cancel to keep.
        if (clearAnswer)
            p.ExpectAsk("ｷｬｼｭﾌｧｲﾙがいっぱいです。クリアーしますか？" + crlf + "現在のｷｬｼｭﾌｧｲﾙの大きさ=3KB", Buttons::OkCancel,
                        Icon::Exclamation, "", Answer(clearAnswer));
        CacheSizeCheck(*app, mode);
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(!QFileInfo::exists(home + "/cache/x/a.jpg"), cleared);
        // CancelMark is expected to be set only in the mode-2 row, where the answer is Cancel.
        QCOMPARE(app->ops.CancelMark, mode == 2);
        // The cache folder stays in every case, even when its contents were cleared.
        QVERIFY(QFileInfo(home + "/cache").isDir());
    }

    void cacheNeverClearsProtectedFolders()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The home folder, the root, and home (here the program folder) are each refused, so
        // ClearCache returns false.
        app->settings.env.CacheDir = QDir::homePath();
        QVERIFY(!ClearCache(*app));
        app->settings.env.CacheDir = "/";
        QVERIFY(!ClearCache(*app));
        app->settings.env.CacheDir = home;
        QVERIFY(!ClearCache(*app));
    }

    void cacheNeverClearsFoldersHoldingProtectedOnes()
    {
        // A cache folder set to a parent of the program or the home folder would empty them too.
        test::WriteFile(home + "/up/prog/nubo.ini", "[PicEnv]\n");
        test::WriteFile(home + "/users/me/photo.jpg", "p");
        ScriptedPrompter p;
        // The program folder for this context is home/up/prog, inside the folder the cache setting
        // names below.
        AppContext app(p, MakeCoreState(home + "/up/prog", QString()));
        app.settings.env.CacheDir = home + "/up";
        QVERIFY(!ClearCache(app));
        QVERIFY(QFileInfo::exists(home + "/up/prog/nubo.ini"));

        const QByteArray savedHome = qgetenv("HOME");
        auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
        // HOME is moved so that home/users becomes the parent of the user's home folder.
        qputenv("HOME", QFile::encodeName(home + "/users/me"));
        app.settings.env.CacheDir = home + "/users";
        QVERIFY(!ClearCache(app));
        QVERIFY(QFileInfo::exists(home + "/users/me/photo.jpg"));
        // A folder inside the home folder is no parent of it.
        app.settings.env.CacheDir = home + "/users/me/cache";
        test::WriteFile(home + "/users/me/cache/old.jpg", "o");
        // The folder is marked first, because only a marked cache root is emptied.
        QVERIFY(MarkCacheRoot(home + "/users/me/cache"));
        QVERIFY(ClearCache(app));
        QVERIFY(!QFileInfo::exists(home + "/users/me/cache/old.jpg"));
    }

    void aboutTexts()
    {
        // The colour count follows the bit depth: 24 bits shows as 16M colours, 8 bits as 256, and
        // 15 bits leaves the count empty.
        QCOMPARE(AboutScreenLine(1024, 768, 24), QString("スクリーンサイズ   : 1024 x 768  (16M色)"));
        QCOMPARE(AboutScreenLine(640, 480, 8), QString("スクリーンサイズ   : 640 x 480  (256色)"));
        QCOMPARE(AboutScreenLine(640, 480, 15), QString("スクリーンサイズ   : 640 x 480  (色)"));
        // Both byte counts are grouped in threes with commas and separated by CRLF.
        QCOMPARE(AboutMemoryText(17179869184ULL, 1234),
                 QString("全体の物理メモリ：17,179,869,184byte\r\n空きの物理メモリ：1,234byte"));
        QCOMPARE(AboutVersionText(), QString("V1.28.2"));
    }
};

NUBO_TEST_MAIN_UI(TestStartup)
#include "tst_startup.moc"
