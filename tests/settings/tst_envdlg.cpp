// The environment settings: folders stored as spelled, the cache and work folder warnings, the
// destination history, the work folder clearing, the extension associations.
#include "core/appcontext.h"
#include "core/inistore.h"
#include "core/settingkeys.h"
#include "core/startup.h"
#include "settings/envsettings.h"
#include "settings/ui/envdlg.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace nubo;

namespace {
const QString kCacheWarning = QStringLiteral("ｷｬｼｭﾃﾞｨﾚｸﾄﾘは画像ﾃﾞｰﾀ専用でﾃﾞｨﾚｸﾄﾘの全ﾌｧｲﾙがｸﾘｱされる\r\n"
                                             "ことがあります。変更するときは注意してください。\r\n"
                                             "なるべく変更しないことをお勧めします。\r\n変更しますか？");
const QString kWorkWarning = QStringLiteral("作業用ﾃﾞｨﾚｸﾄﾘは画像ﾃﾞｰﾀ専用でﾃﾞｨﾚｸﾄﾘの全ﾌｧｲﾙがｸﾘｱされる\r\n"
                                            "ことがあります。変更するときは注意してください。\r\n"
                                            "なるべく変更しないことをお勧めします。\r\n変更しますか？");
} // namespace

class TestEnvDlg : public QObject {
    Q_OBJECT
    QString home, w;
    ScriptedPrompter p;
    std::unique_ptr<AppContext> app;

    void fresh(bool keepSettings = false)
    {
        p = ScriptedPrompter();
        if (!keepSettings)
            QFile::remove(MakeCoreState(home, QString()).SettingsFilePath);
        app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->LoadSettings();
        EnsureCacheFolder(home, app->settings.env);
        EnsureWorkFolder(home, app->settings.env);
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = test::Home();
        w = home + "/w";
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }
    void init()
    {
        QDir(w).removeRecursively();
        QDir().mkpath(w + "/Pics");
        QDir().mkpath(w + "/Dest");
        QDir().mkpath(w + "/Other");
        fresh();
    }

    // Folders are kept as spelled; the size reaches past 16 bits; a foreign cache folder asks
    // the warning each time, and Yes keeps it.
    void storesAsSpelled()
    {
        EnvDlg d(*app);
        d.Check3D1->setChecked(true);
        d.Text1[0]->setText(w + "/Pics");
        d.Combo1->setEditText(w + "/Dest");
        d.Text1[1]->setText(w + "/Other");
        d.Text1[2]->setText("100000");
        d.Text1[4]->setText(" " + w + "/Pics ");
        p.ExpectAsk(kCacheWarning, Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::Yes);
        p.ExpectAsk("変更前のｷｬｼｭﾌｧｲﾙを削除しますか？", Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::No);
        d.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        IniStore ini(app->core.SettingsFilePath);
        QCOMPARE(ini.ReadText(keys::iniDir), w + "/Pics");
        QCOMPARE(ini.ReadText(keys::CopyDir), w + "/Dest");
        QCOMPARE(ini.ReadText(keys::CacheDir), w + "/Other");
        QCOMPARE(ini.ReadText(keys::AlbumDir), w + "/Pics");
        QCOMPARE(ini.ReadIniLong("PicEnv", "CacheSize", 0), 100000);
        QVERIFY(IsCacheRoot(w + "/Other")); // an empty folder becomes the cache
        // After a restart the folders are the ones chosen.
        fresh(true);
        QCOMPARE(app->settings.env.CacheDir, w + "/Other");
        QCOMPARE(app->settings.env.CacheSize, 100000);

        EnvDlg again(*app);
        QCOMPARE(again.Text1[1]->text(), w + "/Other");
        p.ExpectAsk(kCacheWarning, Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::No);
        p.ExpectAsk(
            "変更前のｷｬｼｭﾌｧｲﾙを削除しますか？", Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::Yes);
        test::WriteFile(w + "/Other/old.jpg", "x");
        again.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(app->settings.env.CacheDir, home + "/cache"); // No takes the program's own
        QVERIFY(!QFile::exists(w + "/Other/old.jpg")); // the old cache was cleared on request
    }

    void missingFolderRefused()
    {
        EnvDlg d(*app);
        d.Text1[3]->setText(w + "/nope");
        p.ExpectMessage("指定のﾃﾞｨﾚｸﾄﾘはありません");
        d.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(d.result() != QDialog::Accepted);
        QVERIFY(!IniStore(app->core.SettingsFilePath).Has(keys::WorkDir));
    }

    // Cancel on a warning saves nothing.
    void warningCancel()
    {
        EnvDlg d(*app);
        d.Text1[3]->setText(w + "/Other");
        p.ExpectAsk(kWorkWarning, Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::Cancel);
        d.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!IniStore(app->core.SettingsFilePath).Has(keys::WorkDir));
    }

    // Changing the work folder clears the old one to the trash and makes it again; emptying
    // the box falls back to the program's temp folder. A protected folder is never cleared.
    void workFolderChange()
    {
        test::WriteFile(home + "/temp/left.tmp", "x");
        EnvDlg d(*app);
        d.Text1[3]->setText(w + "/Other");
        p.ExpectAsk(kWorkWarning, Buttons::YesNoCancel, Icon::Exclamation, QString(), Answer::Yes);
        p.ExpectAsk(
            "全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::Yes);
        d.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!QFile::exists(home + "/temp/left.tmp"));
        QVERIFY(QFileInfo(home + "/temp").isDir());
        QCOMPARE(app->settings.env.WorkDir, w + "/Other");

        test::WriteFile(w + "/Other/x.tmp", "x");
        EnvDlg back(*app);
        back.Text1[3]->clear();
        p.ExpectAsk(
            "全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, QString(), Answer::Yes);
        back.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(app->settings.env.WorkDir, home + "/temp");
        QVERIFY(!QFile::exists(w + "/Other/x.tmp"));

        // The home folder as work folder is left alone when the setting moves away from it.
        app->settings.env.WorkDir = QDir::homePath();
        const QStringList before = QDir::home().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EnvDlg prot(*app);
        prot.Text1[3]->clear();
        prot.Confirm();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(QDir::home().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // A new destination pushes the old one into the history; one already listed adds nothing;
    // only 21 entries are written.
    void destinationHistory()
    {
        app->settings.env.CopyDir = w + "/Dest";
        {
            EnvDlg d(*app);
            d.Combo1->setEditText(w + "/Pics");
            d.Confirm();
        }
        QCOMPARE(app->settings.env.CopyDir, w + "/Pics");
        IniStore ini(app->core.SettingsFilePath);
        QCOMPARE(ini.Read(keys::DirListCnt), 1);
        QCOMPARE(ini.ReadIniString("PicEnv", "DirName0", ""), w + "/Dest");
        {
            EnvDlg d(*app);
            QCOMPARE(d.Combo1->count(), 1);
            d.Combo1->setEditText(w + "/Dest"); // already in the list
            d.Confirm();
        }
        QCOMPARE(ini.Read(keys::DirListCnt), 1);
        for (int i = 0; i < 25; ++i) {
            QDir().mkpath(w + QStringLiteral("/h%1").arg(i));
            ini.WriteIniString("PicEnv", QStringLiteral("DirName%1").arg(i), w + QStringLiteral("/h%1").arg(i));
        }
        ini.WriteIniString("PicEnv", "DirListCnt", "21");
        {
            EnvDlg d(*app);
            d.Combo1->addItem(w + "/h21");
            d.Combo1->addItem(w + "/h22");
            d.Confirm();
        }
        QCOMPARE(ini.Read(keys::DirListCnt), 21);
        QCOMPARE(ini.ReadIniString("PicEnv", "DirName20", ""), w + "/h20");
    }

    // A settings file that cannot be written is reported, not passed over.
    void unwritableSettings()
    {
        test::WriteFile(app->core.SettingsFilePath, QByteArray(IniStore::kMaxIniBytes + 10, '#'));
        EnvDlg d(*app);
        p.ExpectMessage(QStringLiteral("設定ファイルに書き込めません。\r\n") + app->core.SettingsFilePath, QString(),
            Icon::Exclamation);
        d.Confirm();
        NUBO_VERIFY_SCRIPT(p);
    }

    void makeFolder()
    {
        MakeFolderCommand(*app, w + "/New");
        MakeFolderCommand(*app, w + "/New/");
        MakeFolderCommand(*app, w + "/a/b");
        MakeFolderCommand(*app, "/");
        QStringList seen = p.Log();
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen[0].endsWith(w + "/New ディレクトリを作成しました."));
        QVERIFY(seen[1].endsWith("既に " + w + "/New ディレクトリは存在します."));
        QVERIFY(seen[2].endsWith("Err=76 " + w + "/a/b"));
    }

    // The associations: each type's further extensions, stored under its key; the aliases
    // follow, an empty key giving none.
    void extensionAssociations()
    {
        Kakucho k(*app);
        QVERIFY(k.List1->count() == app->types.FileTypeTable.size());
        const int jpg = int(std::find_if(app->types.FileTypeTable.begin(), app->types.FileTypeTable.end(),
                                [](const FileTypeRow& r) { return r.extension == "jpg"; })
            - app->types.FileTypeTable.begin());
        k.List1->setCurrentRow(jpg);
        QCOMPARE(k.Label1->text(), QString("jpg"));
        k.Text1->setText("jpe, JFIF");
        Q_EMIT k.Text1->textEdited(k.Text1->text());
        QCOMPARE(k.List1->item(jpg)->text(), QString("jpg   jpe, JFIF"));
        k.cmdOK->click();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(IniStore(app->core.SettingsFilePath).ReadIniString("PicEnv", "jpg", ""), QString("jpe, JFIF"));
        // Every type of that extension takes the aliases.
        const qsizetype jpgTypes = std::count_if(app->types.FileTypeTable.begin(), app->types.FileTypeTable.end(),
            [](const FileTypeRow& r) { return r.extension == "jpg"; });
        QCOMPARE(app->types.ExtensionAliasTable.size(), 2 * jpgTypes);
        QCOMPARE(app->types.ExtensionAliasTable[1].pattern, QString("jfi"));
        QCOMPARE(app->types.ExtensionAliasTable[1].typeIndex, jpg + 1);
        TypeTables fresh;
        BuildTypeTables(fresh);
        LoadExtensionAliases(IniStore(app->core.SettingsFilePath), fresh);
        QCOMPARE(fresh.ExtensionAliasTable.size(), 2 * jpgTypes);
    }
};

NUBO_TEST_MAIN_UI(TestEnvDlg)
#include "tst_envdlg.moc"
