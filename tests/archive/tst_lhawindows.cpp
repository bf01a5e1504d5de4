// The utility, the archive view and the two shared routines: their command lines, messages and
// button states.
#include "archive/lharchive.h"
#include "archive/ui/lhadlg.h"
#include "archive/ui/lhaops.h"
#include "archive/ui/lhasession.h"
#include "archive/ui/lhaview.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>

using namespace nubo;

namespace {

// Collects the member paths of an archive in the order ReadEntries returns them. The result code
// and error text are thrown away, so a caller compares only the names; an archive that cannot be
// read gives whatever ReadEntries left in the list.
QStringList Members(const QString& archive)
{
    QList<lha::Entry> entries;
    QString error;
    (void)lha::ReadEntries(archive, &entries, &error);
    QStringList names;
    for (const lha::Entry& e : entries)
        names << e.path;
    return names;
}

// Looks up a tool button by object name. A missing button and a disabled one both give false, so a
// negated check cannot tell the two apart.
bool Enabled(QWidget& w, const QString& button)
{
    auto* b = w.findChild<QToolButton*>(button);
    return b && b->isEnabled();
}

} // namespace

// Each slot builds its own AppContext around its own ScriptedPrompter, so every dialog answer and
// message a call may produce must be queued, in order, before the call. tmp_ lives as long as the
// test object, so folders made by one slot or data row stay for the later ones.
class TestLhaWindows : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;

    // Points WorkDir at a folder inside the temporary folder, so the work folder each app gets is
    // kept apart from the shared test home.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->settings.env.WorkDir = tmp_.filePath(QStringLiteral("work"));
        return app;
    }
    // Writes each file as "contents of <name>" under the named folder in the temporary folder.
    // Returns the folder path without a trailing slash, which callers add themselves.
    QString folderWith(const QString& name, const QStringList& files)
    {
        const QString dir = tmp_.filePath(name);
        for (const QString& f : files)
            test::WriteFile(dir + QLatin1Char('/') + f, "contents of " + f.toUtf8());
        return dir;
    }

private slots:
    // Files are added one call at a time into the archive named without a dot (".lzh" added);
    // a failing third file leaves the first two in the archive.
    void pack()
    {
        const QString src = folderWith(QStringLiteral("pack"), { "a.jpg", "b.jpg" });
        ScriptedPrompter p;
        // The answer has no extension; the archive is expected at out/pics.lzh, so ".lzh" is
        // appended to it.
        p.ExpectSaveFile(tmp_.filePath(QStringLiteral("out/pics")))
            .ExpectMessage(QStringLiteral("圧縮処理が終了しました."), QStringLiteral("UNLHA32 圧縮"), Icon::Information);
        auto app = makeApp(p);
        ArchiveState st;
        st.ArchiveSourceFolder = src;
        QDir().mkpath(tmp_.filePath(QStringLiteral("out")));
        // nullptr is the parent widget; 0 is the success result.
        QCOMPARE(UNLHA32Pack(*app, st, nullptr, { "a.jpg", "b.jpg" }), 0);
        NUBO_VERIFY_SCRIPT(p);
        const QString arc = tmp_.filePath(QStringLiteral("out/pics.lzh"));
        QCOMPARE(Members(arc), (QStringList{ "a.jpg", "b.jpg" }));
        // ArchiverCommand keeps only the last command line run. With one call per file it names
        // b.jpg alone, after the archive path and the source folder with its slash.
        QCOMPARE(st.ArchiverCommand, QStringLiteral("a %1 %2/ b.jpg").arg(arc, src));
        // PickedFolder is the folder of the chosen archive, with a trailing slash.
        QCOMPARE(st.PickedFolder, tmp_.filePath(QStringLiteral("out")) + QLatin1Char('/'));

        ScriptedPrompter q;
        q.ExpectSaveFile(tmp_.filePath(QStringLiteral("out/more.lzh")))
            .ExpectMessage(QStringLiteral("異常終了."), QStringLiteral("UNLHA32 圧縮"), Icon::Critical);
        auto app2 = makeApp(q);
        // gone.jpg was never written, so the third add fails. The expected result is non-zero,
        // with the critical message and not the completion message.
        QVERIFY(UNLHA32Pack(*app2, st, nullptr, { "a.jpg", "b.jpg", "gone.jpg", "a.jpg" }) != 0);
        NUBO_VERIFY_SCRIPT(q);
        QCOMPARE(Members(tmp_.filePath(QStringLiteral("out/more.lzh"))), (QStringList{ "a.jpg", "b.jpg" }));

        // Cancelling the dialog ends silently.
        ScriptedPrompter c;
        // nullopt answers the save dialog as cancelled. That gives -1, and with no message queued,
        // any message would fail the script check.
        c.ExpectSaveFile(std::nullopt);
        auto app3 = makeApp(c);
        QCOMPARE(UNLHA32Pack(*app3, st, nullptr, { "a.jpg" }), -1);
        NUBO_VERIFY_SCRIPT(c);
    }

    // The main window's rows are packed and unpacked by their exact names.
    void menusTakeExactNames()
    {
        // Two files whose names differ only by a trailing blank. Packing "a.jpg " must not pick up
        // "a.jpg", so the name must reach the archiver untrimmed.
        const QString folder = folderWith(QStringLiteral("exact"), { "a.jpg", "a.jpg " });
        ScriptedPrompter p;
        p.ExpectSaveFile(folder + QStringLiteral("/t.lzh"))
            .ExpectMessage(
                QStringLiteral("圧縮処理が終了しました."), QStringLiteral("UNLHA32 圧縮"), Icon::Information);
        auto app = makeApp(p);
        QWidget main;
        QStringList selected { "a.jpg " };
        // The session reads the listed folder, the selection and the rebuild hook through these
        // callbacks on each call. Here the rebuild hook does nothing.
        ArchiveSession session(
            *app, &main, { [&] { return folder; }, [] { return QString(); }, [&] { return selected; }, [] {} });
        session.Pack();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(Members(folder + QStringLiteral("/t.lzh")), QStringList { "a.jpg " });

        QString out;
        // Builds an archive whose own file name ends in a blank. It holds the blank-free a.jpg, so
        // unpacking it by its exact name must produce exactly that file.
        QCOMPARE(lha::Unlha(QStringList { "a", folder + "/t.lzh ", folder + "/", "a.jpg" }, &out), 0);
        const QString dest = tmp_.filePath(QStringLiteral("exactout"));
        ScriptedPrompter q;
        q.ExpectPickFolder(dest).ExpectMessage(
            QStringLiteral("解凍処理が終了しました."), QStringLiteral("UNLHA32 解凍"), Icon::Information);
        auto app2 = makeApp(q);
        ArchiveSession session2(
            *app2, &main, { [&] { return folder; }, [] { return QString(); }, [&] { return selected; }, [] {} });
        // The lambda captures selected by reference, so this assignment after construction is what
        // Unpack sees.
        selected = QStringList { "t.lzh " };
        session2.Unpack();
        NUBO_VERIFY_SCRIPT(q);
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList { "a.jpg" });
        // Clears any QObject parent, so no parent can delete these stack objects, whatever order
        // they are destroyed in.
        session.setParent(nullptr);
        session2.setParent(nullptr);
    }

    // An archive whose extraction fails stops the rest; no completion message then.
    void unpack()
    {
        const QString src = folderWith(QStringLiteral("unpack"), { "x.jpg" });
        QString out;
        // The "a" command with the archive, the base folder with its slash, and the file name
        // builds one.lzh holding x.jpg.
        QCOMPARE(lha::Unlha(QStringList{ "a", src + "/one.lzh", src + "/", "x.jpg" }, &out), 0);
        test::WriteFile(src + "/bad.lzh", "not an archive at all, not even close");
        const QString dest = tmp_.filePath(QStringLiteral("dest"));
        ScriptedPrompter p;
        p.ExpectPickFolder(dest)
            .ExpectMessage(QStringLiteral("解凍処理にエラーがありました"), QStringLiteral("UNLHA32 解凍"), Icon::Critical);
        auto app = makeApp(p);
        ArchiveState st;
        st.ArchiveSourceFolder = src;
        // bad.lzh comes first and fails. x.jpg must then be absent, which shows one.lzh was never
        // extracted.
        QVERIFY(UNLHA32Unpack(*app, st, nullptr, { "bad.lzh", "one.lzh" }) != 0);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!QFileInfo::exists(dest + "/x.jpg"));

        ScriptedPrompter q;
        q.ExpectPickFolder(dest).ExpectMessage(QStringLiteral("解凍処理が終了しました."), QStringLiteral("UNLHA32 解凍"),
                                               Icon::Information);
        auto app2 = makeApp(q);
        QCOMPARE(UNLHA32Unpack(*app2, st, nullptr, { "one.lzh" }), 0);
        NUBO_VERIFY_SCRIPT(q);
        QVERIFY(QFileInfo::exists(dest + "/x.jpg"));
        // For an extraction, the command line is "x", the archive path, and then the destination
        // with a trailing slash.
        QCOMPARE(st.ArchiverCommand, QStringLiteral("x %1/one.lzh %2/").arg(src, dest));
        QCOMPARE(st.PickedFolder, dest + QLatin1Char('/'));
    }

    // The main window's "解凍(&E)" (the selected archives only) and "圧縮(&F)" (every selected
    // row): the command lines they run, what the user is told, and the list rebuilt only when
    // the result landed in the folder listed (compared without regard to case).
    void mainWindowMenus_data()
    {
        QTest::addColumn<bool>("pack");
        QTest::addColumn<QStringList>("selected");
        // Empty means the dialog is answered as cancelled, or no dialog is expected at all when
        // nothing can be acted on.
        QTest::addColumn<QString>("chosen"); // below the temporary folder; empty: cancelled
        QTest::addColumn<QString>("command"); // the last command line; %1 the listed folder, %2 the temporary folder
        QTest::addColumn<bool>("rebuilt");
        // Both archives are unpacked into the listed folder itself, and the non-archives are
        // skipped. The command kept is the last one, for TWO.LZH. The destination equals the
        // listed folder, so the list is rebuilt once.
        QTest::newRow("unpack here") << false << QStringList { "a.jpg", "one.lzh", "b.jpg", "TWO.LZH" } << "menu"
                                     << "x %1/TWO.LZH %1/" << true;
        QTest::newRow("unpack elsewhere") << false << QStringList { "one.lzh" } << "elsewhere"
                                          << "x %1/one.lzh %2/elsewhere/" << false;
        // No selected name ends in an archive extension, so no folder dialog is expected. The
        // command stays empty.
        QTest::newRow("unpack nothing selected") << false << QStringList { "a.jpg" } << "" << "" << false;
        QTest::newRow("unpack cancelled") << false << QStringList { "one.lzh" } << "" << "" << false;
        // "menu/new" has no extension, so the archive becomes new.lzh in the listed folder. Every
        // selected row is added; only the last, one.lzh, appears in the kept command.
        QTest::newRow("pack here") << true << QStringList { "a.jpg", "one.lzh" } << "menu/new"
                                   << "a %1/new.lzh %1/ one.lzh" << true;
        QTest::newRow("pack elsewhere") << true << QStringList { "b.jpg" } << "elsewhere/pics.lzh"
                                        << "a %2/elsewhere/pics.lzh %1/ b.jpg" << false;
        QTest::newRow("pack cancelled") << true << QStringList { "b.jpg" } << "" << "" << false;
    }
    void mainWindowMenus()
    {
        QFETCH(bool, pack);
        QFETCH(QStringList, selected);
        QFETCH(QString, chosen);
        QFETCH(QString, command);
        QFETCH(bool, rebuilt);
        // The same "menu" folder is written again for each data row. Its archives gain another
        // a.jpg add in each row, and files made by earlier rows stay.
        const QString folder = folderWith(QStringLiteral("menu"), { "a.jpg", "b.jpg" });
        QDir().mkpath(tmp_.filePath(QStringLiteral("elsewhere")));
        QString out;
        for (const QString& arc : { QStringLiteral("one.lzh"), QStringLiteral("TWO.LZH") })
            QCOMPARE(lha::Unlha(QStringList { "a", folder + "/" + arc, folder + "/", "a.jpg" }, &out), 0);
        // For an unpack, only names ending exactly in ".lzh" or ".LZH" count, as in the
        // nothing-selected row. A pack always opens its dialog.
        const bool any = !pack ? selected.filter(QRegularExpression("\\.(lzh|LZH)$")).size() > 0 : true;
        ScriptedPrompter p;
        const QString target = chosen.isEmpty() ? QString() : tmp_.filePath(chosen);
        if (any) {
            if (pack) {
                // A cancelled pack gets only the save dialog, with no message after it.
                p.ExpectSaveFile(chosen.isEmpty() ? std::nullopt : std::optional<QString>(target));
                if (!chosen.isEmpty())
                    p.ExpectMessage(QStringLiteral("圧縮処理が終了しました."), QStringLiteral("UNLHA32 圧縮"), Icon::Information);
            } else {
                p.ExpectPickFolder(chosen.isEmpty() ? std::nullopt : std::optional<QString>(target));
                if (!chosen.isEmpty())
                    p.ExpectMessage(QStringLiteral("解凍処理が終了しました."), QStringLiteral("UNLHA32 解凍"), Icon::Information);
            }
        }
        auto app = makeApp(p);
        int rebuilds = 0;
        QWidget main;
        ArchiveSession session(*app, &main,
            { [&] { return folder; }, [] { return QString(); }, [&] { return selected; }, [&] { ++rebuilds; } });
        if (pack)
            session.Pack();
        else
            session.Unpack();
        NUBO_VERIFY_SCRIPT(p);
        // %1 is the listed folder and %2 the temporary folder. An empty expectation means no
        // command line was run.
        QCOMPARE(session.State().ArchiverCommand, command.isEmpty() ? QString() : command.arg(folder, tmp_.path()));
        QCOMPARE(rebuilds, rebuilt ? 1 : 0);
        // Both archives hold a.jpg, so any successful unpack must leave it in the chosen folder.
        if (!pack && !chosen.isEmpty())
            QVERIFY(QFileInfo::exists(target + "/a.jpg"));
        session.setParent(nullptr);
    }

    // F2: one utility at a time, showing the listed folder.
    void f2OpensOneUtility()
    {
        const QString folder = folderWith(QStringLiteral("f2"), { "a.jpg", "b.lzh" });
        ScriptedPrompter p;
        auto app = makeApp(p);
        QWidget main;
        int rebuilds = 0;
        ArchiveSession session(*app, &main,
            { [&] { return folder; }, [] { return QString(); }, [] { return QStringList(); }, [&] { ++rebuilds; } });
        // ArchiveFolderChanged is set true before opening. The zero rebuild count below shows that
        // this stale value alone does not trigger a rebuild.
        session.State().ArchiveFolderChanged = true; // left from an earlier utility
        session.OpenUtility();
        // QPointer turns null when the dialog is deleted. That is how the second OpenUtility call
        // is seen to replace the first dialog.
        QPointer<LhaDlg> first = session.Utility();
        QVERIFY(first);
        QCOMPARE(session.State().ArchiveSourceFolder, folder);
        QVERIFY(session.State().LhaUtilityOpen);
        QCOMPARE(first->findChild<QListWidget*>()->count(), 2);
        session.OpenUtility();
        QVERIFY(!first);
        QVERIFY(session.Utility());
        QCOMPARE(rebuilds, 0);
        // The utility stays open: an archive it makes in the listed folder shows in the list.
        p.ExpectSaveFile(folder + "/new.lzh")
            .ExpectMessage(QStringLiteral("圧縮処理が終了しました."), QStringLiteral("UNLHA32 圧縮"), Icon::Information);
        // Queued on p after opening: the utility shares the app's prompter, so the save answer and
        // the message apply to its Pack.
        session.Utility()->SelectAll(true);
        session.Utility()->Pack();
        // The archive was made in the listed folder, so the main list is rebuilt exactly once.
        QCOMPARE(rebuilds, 1);
        QStringList made = Members(folder + "/new.lzh");
        // Sorted before comparing, because member order is not part of what is checked.
        made.sort();
        QCOMPARE(made, (QStringList { "a.jpg", "b.lzh" }));
        NUBO_VERIFY_SCRIPT(p);
        session.setParent(nullptr);
    }

    // The utility's buttons follow the selection and the current entry's extension.
    void utilityButtons()
    {
        const QString dir = folderWith(QStringLiteral("util"), { "a.jpg", "ARC.LZH", ".hidden" });
        ScriptedPrompter p;
        auto app = makeApp(p);
        ArchiveState st;
        LhaDlg dlg(*app, st, [dir] { return dir; }, [] { return QString(); }, nullptr);
        dlg.Open();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("LHA ﾕｰﾃｨﾘﾃｨ"));
        // The dot file counts, so the utility lists hidden files as well.
        QCOMPARE(dlg.List()->count(), 3); // hidden files too
        QCOMPARE(st.ArchiveSourceFolder, dir);
        // With nothing selected, toolButton_5 is enabled and toolButton_6 and toolButton_2 are
        // disabled. Selecting all reverses all three below.
        QVERIFY(Enabled(dlg, "toolButton_5") && !Enabled(dlg, "toolButton_6") && !Enabled(dlg, "toolButton_2"));
        QVERIFY(Enabled(dlg, "toolButton_0") && Enabled(dlg, "toolButton_1"));
        dlg.SelectAll(true);
        QVERIFY(!Enabled(dlg, "toolButton_5") && Enabled(dlg, "toolButton_6") && Enabled(dlg, "toolButton_2"));
        const auto arc = dlg.List()->findItems(QStringLiteral("ARC.LZH"), Qt::MatchExactly);
        QCOMPARE(arc.size(), 1);
        // Making the upper-case ARC.LZH current enables toolButton_3, toolButton_4 and the
        // mnuEUnPack action. The extension therefore matches in any case.
        dlg.List()->setCurrentItem(arc[0], QItemSelectionModel::Select);
        QVERIFY(Enabled(dlg, "toolButton_3") && Enabled(dlg, "toolButton_4"));
        QVERIFY(dlg.findChild<QAction*>("mnuEUnPack")->isEnabled());
        dlg.SelectAll(false);
        QVERIFY(!Enabled(dlg, "toolButton_3") && !Enabled(dlg, "mnuEView"));

        ScriptedPrompter v;
        // The version box is expected with no icon given.
        v.ExpectMessage(QStringLiteral("nubo LHA Ver 1.00"), QStringLiteral("UNLHA32ﾊﾞｰｼﾞｮﾝ情報"));
        auto app2 = makeApp(v);
        LhaDlg dlg2(*app2, st, [dir] { return dir; }, [] { return QString(); }, nullptr);
        dlg2.ShowVersion();
        NUBO_VERIFY_SCRIPT(v);
    }

    // The view lists the members; after a delete or rename it asks to be shown again.
    void view()
    {
        const QString dir = folderWith(QStringLiteral("view"), { "p1.jpg", "p2.jpg", "p3.jpg" });
        const QString arc = dir + "/v.lzh";
        QString out;
        // Three "a" calls append one member each, so v.lzh holds p1, p2 and p3 in that order.
        for (const char* f : { "p1.jpg", "p2.jpg", "p3.jpg" })
            QCOMPARE(lha::Unlha(QStringList{ "a", arc, dir + "/", QString::fromLatin1(f) }, &out), 0);
        ScriptedPrompter p;
        // Expectations are consumed in order: the delete confirmation with its answer Ok, its
        // completion, the new-name input answered with first.jpg, and the rename completion.
        p.ExpectAsk(QStringLiteral("ファイルを削除しますか."), Buttons::OkCancel, Icon::Question, QStringLiteral("削除確認"),
                    Answer::Ok)
            .ExpectMessage(QStringLiteral("削除処理が終了しました."), QStringLiteral("UNLHA32 Delete"), Icon::Information)
            .ExpectInput(QStringLiteral("p1.jpg の新しい名前"), QStringLiteral("first.jpg"))
            .ExpectMessage(QStringLiteral("リネームが終了しました."), QStringLiteral("UNLHA32 Rename"), Icon::Information);
        auto app = makeApp(p);
        ArchiveState st;
        st.ArchivePath = arc;
        {
            // Each view lives in its own block, so it is destroyed before the next one loads the
            // changed archive.
            LhaView v(*app, st, [dir] { return dir; }, nullptr);
            v.Load();
            QCOMPARE(v.windowTitle(), QStringLiteral("LHA View"));
            QCOMPARE(v.List()->count(), 3);
            // With no row selected, toolButton_8 is enabled and toolButton_9 and toolButton_5 are
            // disabled. One selected row enables all three, and selecting every row disables
            // toolButton_8 again.
            QVERIFY(Enabled(v, "toolButton_8") && !Enabled(v, "toolButton_9") && !Enabled(v, "toolButton_5"));
            QVERIFY(Enabled(v, "toolButton_0") && Enabled(v, "toolButton_2"));
            v.List()->item(1)->setSelected(true);
            QVERIFY(Enabled(v, "toolButton_5") && Enabled(v, "toolButton_8") && Enabled(v, "toolButton_9"));
            v.SelectAll(true);
            QVERIFY(!Enabled(v, "toolButton_8"));
            v.SelectAll(false);
            v.List()->item(1)->setSelected(true);
            // Row 1 is p2.jpg, which the final member list confirms as deleted. The command kept
            // starts with the "d" command.
            v.DeleteMembers();
            QVERIFY(st.ReopenArchiveView);
            QCOMPARE(st.ArchiverCommand.section(' ', 0, 0), QStringLiteral("d"));
        }
        QCOMPARE(st.PickedFolder, dir + "/");
        {
            LhaView v(*app, st, [dir] { return dir; }, nullptr);
            v.Load();
            QCOMPARE(v.List()->count(), 2);
            v.List()->item(0)->setSelected(true);
            // Row 0 is now p1.jpg. The input answer renames it to first.jpg.
            v.RenameMembers();
            QVERIFY(st.ReopenArchiveView);
        }
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(Members(arc), (QStringList{ "first.jpg", "p3.jpg" }));

        // A failed listing leaves the view empty with its label unchanged.
        ScriptedPrompter q;
        auto app2 = makeApp(q);
        // No archive exists at this path, and q has nothing queued.
        st.ArchivePath = dir + "/missing.lzh";
        LhaView v(*app2, st, [dir] { return dir; }, nullptr);
        v.Load();
        QCOMPARE(v.List()->count(), 0);
        // The label keeps its text with nothing after the prefix, because no archive was listed.
        QCOMPARE(v.findChild<QLabel*>("Label1")->text(), QStringLiteral(" 書庫:  "));
        QVERIFY(!Enabled(v, "toolButton_8"));
    }
};

NUBO_TEST_MAIN_UI(TestLhaWindows)
#include "tst_lhawindows.moc"
