#include "browser/ui/filecommands.h"
#include "fileops/ui/msgdlg.h"
#include "fileops/ui/msgstate.h"
#include "fileops/ui/renamedlg.h"
#include "core/appcontext.h"
#include "core/ui/dialogbase.h"
#include "core/startup.h"
#include "search/ui/searchdlg.h"
#include "settings/dirlist.h"
#include "settings/ui/dirregdlg.h"
#include "settings/ui/fileio.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <array>
#include <unistd.h>

using namespace nubo;

namespace {
// Returns a marker instead of an empty array when the file can't be opened, so a comparison
// against expected contents fails with a readable value.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The main window as the commands see it: a folder's files, a selection and a tree item.
class TestHost : public FileListHost {
public:
    // Show sets list and tree to the same folder; a test may then point tree elsewhere to act on a
    // folder instead of a selection. current stays empty unless a test sets it.
    QString list, tree, current;
    QStringList names;
    QList<bool> sel;
    QList<QDateTime> dates;
    // Counts RebuildList calls: cancelled commands must leave it at 0, and a batch rename sets it
    // to 1.
    int rebuilds = 0;
    // Every ShowFolder target in call order; tests check its last entry to see where the list went
    // after a folder was moved or deleted.
    QStringList shown;
    // Holds the last pair passed to FolderRenamed, so a folder rename can be checked from the host
    // side.
    QPair<QString, QString> renamed;
    QWidget window;

    // Lists only plain files, sorted by name, and resizes sel and dates to match with nothing
    // selected and invalid dates, so the three lists always have one entry per row.
    void Show(const QString& folder)
    {
        list = tree = folder;
        names = QDir(folder).entryList(QDir::Files, QDir::Name);
        sel = QList<bool>(names.size(), false);
        dates = QList<QDateTime>(names.size());
    }
    // Names not in the folder are ignored, and an empty list deselects every row.
    void Select(const QStringList& which)
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            sel[i] = which.contains(names[i]);
    }
    QStringList Selected() const
    {
        QStringList out;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (sel[i])
                out << names[i];
        return out;
    }

    QString ListFolder() const override { return list; }
    QString TreeFolder() const override { return tree; }
    QStringList RowNames() const override { return names; }
    QList<bool> RowSelection() const override { return sel; }
    // Writes sel directly, so row must be within the current rows.
    void SetRowSelected(int row, bool s) override { sel[row] = s; }
    // value() turns an out-of-range row into an invalid QDateTime instead of failing, just as an
    // entry set to {} does.
    QDateTime RowDate(int row) const override { return dates.value(row); }
    QString CurrentRowName() const override { return current; }
    // Lists the same folder again, which also drops the selection, as the real list does after a
    // file command.
    void RebuildList() override
    {
        ++rebuilds;
        Show(list);
    }
    // Records the folder and lists it, so list and tree both follow the new folder.
    void ShowFolder(const QString& folder) override
    {
        shown << folder;
        Show(folder);
    }
    void FolderRenamed(const QString& from, const QString& to) override { renamed = { from, to }; }
    QWidget* Window() override { return &window; }
};

// Looks up a descendant by object name and stops the whole run with qFatal if it is absent, rather
// than letting a test dereference null.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
} // namespace

class TestFileCommands : public QObject {
    Q_OBJECT
    QString home, w;

    // The context keeps a reference to the prompter, so p must outlive the returned app; every
    // test declares p before app so that it is destroyed after it.
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
        app->settings.env.CacheDir = home + "/cache";
        return app;
    }

private Q_SLOTS:
    // The variable is set before any command runs, so trash goes under home/xdg, where
    // deleteFilesAndFolderToTrash reads it back.
    void initTestCase()
    {
        home = test::Home();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
    }
    // Runs before every test: it removes the work tree, the trash, the ini and the saved folder
    // list so no earlier destination, history or alias leaks in, then writes the three files.
    void init()
    {
        w = home + "/w";
        QDir(w).removeRecursively();
        QDir(home + "/xdg").removeRecursively();
        QFile::remove(home + "/nubo.ini");
        QFile::remove(home + "/dirlist.dat");
        for (const char* n : { "a.jpg", "b.jpg", "c.gif" })
            test::WriteFile(w + "/pics/" + n, n);
    }

    // The destination is three levels below a folder that does not exist yet, so the copy must
    // create the whole path.
    void copyToTypedNestedDestination()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        host.Select({ "a.jpg", "c.gif" });
        FileCommands cmd(*app, host);
        const QString dest = w + "/out/one/two";
        ModalRunnerScope modal([&](QDialog& d) {
            auto& dlg = static_cast<MsgDlg&>(d);
            // The checks run in a lambda that is called at once because QCOMPARE returns from its
            // enclosing function on failure, which must return void; the modal callback itself
            // returns the dialog's result.
            [&] {
                QCOMPARE(dlg.windowTitle(), QString("ファイルの複写"));
                QCOMPARE(dlg.Label1[0]->text(), QString("2個のファイルを複写します。"));
                QCOMPARE(dlg.Label1[1]->text(), QString("複写先ﾃﾞｨﾚｸﾄﾘ："));
                QVERIFY(!dlg.Combo1->isHidden());
                QVERIFY(dlg.cmdJoken->isHidden());
            }();
            // The surrounding spaces show that the typed destination is trimmed, since CopyDir is
            // later compared with dest without them.
            dlg.Combo1->setEditText(" " + dest + " ");
            dlg.cmdOK->click();
            return dlg.result();
        });
        cmd.CopyCommand();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(app->settings.env.CopyDir, dest);
        QCOMPARE(readAll(dest + "/a.jpg"), QByteArray("a.jpg"));
        QCOMPARE(readAll(dest + "/c.gif"), QByteArray("c.gif"));
        QVERIFY(!QFileInfo::exists(dest + "/b.jpg"));
        // The trimmed destination becomes the first history entry, with a count of 1.
        QCOMPARE(app->ini.ReadIniString("PicEnv", "DirName0", ""), dest);
        QCOMPARE(app->ini.ReadIniInt("PicEnv", "DirListCnt", 0), 1);
    }

    // One callback cancels both the delete and the move dialogs; neither command may touch the
    // three files or rebuild the list.
    void cancelLeavesEverything()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        host.Select({ "a.jpg" });
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            child<QPushButton>(d, "cmdCancel")->click();
            return 0;
        });
        cmd.DeleteCommand();
        cmd.MoveCommand();
        QVERIFY(app->ops.CancelMark);
        QCOMPARE(QDir(w + "/pics").entryList(QDir::Files).size(), 3);
        QCOMPARE(host.rebuilds, 0);
    }

    // Every way out of the confirmation but OK cancels: nothing is copied, moved or deleted.
    void escapeAndCloseCancel_data()
    {
        QTest::addColumn<int>("command"); // 0 delete, 1 copy, 2 move, 3 delete folder, 4 move folder
        QTest::addColumn<bool>("escape"); // else the window's close button
        // Five commands times two ways out gives ten rows, each named from the array by the
        // command index.
        for (int c = 0; c < 5; ++c)
            for (bool esc : { true, false })
                QTest::addRow("%s by %s", std::array { "delete", "copy", "move", "delete folder", "move folder" }[c],
                    esc ? "Esc" : "close button")
                    << c << esc;
    }
    void escapeAndCloseCancel()
    {
        QFETCH(int, command);
        QFETCH(bool, escape);
        ScriptedPrompter p;
        auto app = makeApp(p);
        // A preset destination lets the copy and move dialogs open with a target; the check that
        // w/out is absent proves nothing was created there.
        app->settings.env.CopyDir = w + "/out";
        TestHost host;
        host.Show(w + "/pics");
        // Commands 0 to 2 act on a selected file; 3 and 4 leave nothing selected, so the same
        // delete and move commands act on the tree's folder.
        if (command < 3)
            host.Select({ "a.jpg" });
        else
            host.tree = w + "/pics";
        FileCommands cmd(*app, host);
        int dialogs = 0;
        ModalRunnerScope modal([&](QDialog& d) {
            ++dialogs;
            // Either the Esc key or close() on the shown dialog rejects it, so result() returns
            // Rejected.
            d.show();
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
            return d.result();
        });
        // The default branch serves both command 2 and command 4.
        switch (command) {
        case 0:
        case 3:
            cmd.DeleteCommand();
            break;
        case 1:
            cmd.CopyCommand();
            break;
        default:
            cmd.MoveCommand();
        }
        NUBO_VERIFY_SCRIPT(p);
        // Exactly one dialog: a cancel must end the command without any follow-up dialog.
        QCOMPARE(dialogs, 1);
        QVERIFY(app->ops.CancelMark);
        QCOMPARE(QDir(w + "/pics").entryList(QDir::Files).size(), 3);
        QVERIFY(!QFileInfo::exists(w + "/out"));
        QCOMPARE(host.rebuilds, 0);
        QVERIFY(host.shown.isEmpty());
    }

    void incompleteMoveNamesWhatStayed()
    {
        const QString text = IncompleteMoveMessage("/w/pics", { "/w/pics/a.jpg", "/w/pics/sub/b.jpg" });
        QCOMPARE(text,
            QString("ディレクトリ /w/pics は複写しましたが、移動元を削除できなかったため移動は完了していません。"
                    "\r\n移動元に残ったファイル:\r\n/w/pics/a.jpg\r\n/w/pics/sub/b.jpg"));
        QStringList many;
        // With twelve paths, the message ends at f9 and counts the other two, so it lists ten
        // paths in full (f0 to f9) and summarises the rest (12 - 10 = 2).
        for (int i = 0; i < 12; ++i)
            many << QString("/w/f%1").arg(i);
        QVERIFY(IncompleteMoveMessage("/w", many).endsWith("\r\n/w/f9\r\nほか 2 ファイル"));
    }

    // A folder the user may not empty (no write permission on it): the copy arrives, the source
    // stays, and the user is told so with the files that stayed; the list stays on the source.
    void folderMoveThatCannotRemoveTheSource()
    {
        // Root ignores file permissions, so the source would be removed and the failure this test
        // needs would never happen.
        if (::geteuid() == 0)
            QSKIP("permissions do not apply to root");
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->settings.env.CopyDir = w + "/other";
        QDir().mkpath(w + "/other");
        TestHost host;
        host.Show(w + "/pics");
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            child<QPushButton>(d, "cmdOK")->click();
            return d.result();
        });
        // Read and search without write: the files inside can't be unlinked, so the copy succeeds
        // and the source removal fails.
        QVERIFY(QFile::setPermissions(w + "/pics", QFile::ReadOwner | QFile::ExeOwner));
        cmd.MoveCommand();
        // Write access is restored before any check, because a failing QCOMPARE returns early and
        // init must still be able to remove the tree.
        QFile::setPermissions(w + "/pics", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readAll(w + "/other/pics/b.jpg"), QByteArray("b.jpg"));
        QCOMPARE(QDir(w + "/pics").entryList(QDir::Files).size(), 3);
        // Only one prompt appears, and it must name each of the three files left behind.
        QCOMPARE(p.Log().size(), 1);
        const QString told = p.Log().first();
        QVERIFY2(told.contains("移動は完了していません") && told.contains(w + "/pics/a.jpg")
                && told.contains(w + "/pics/b.jpg") && told.contains(w + "/pics/c.gif"),
            qPrintable(told));
        QCOMPARE(host.shown, QStringList { w + "/pics" });
    }

    // A folder in a folder the user may not change: the permission error, not a bad path.
    void deleteFolderThatMayNotBeRemoved()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not apply to root");
        test::WriteFile(w + "/ro/sub/x.jpg", "x");
        // Without write access on ro, sub can't be removed from it, even after the user confirms.
        QVERIFY(QFile::setPermissions(w + "/ro", QFile::ReadOwner | QFile::ExeOwner));
        ScriptedPrompter p;
        p.ExpectAsk("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectMessage("書き込みできません.\r\n\r\n", "ディレクトリの削除");
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/ro/sub");
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            child<QPushButton>(d, "cmdOK")->click();
            return d.result();
        });
        cmd.DeleteCommand();
        // Permissions are restored before the checks so later tests can clean up.
        QFile::setPermissions(w + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFileInfo::exists(w + "/ro/sub/x.jpg"));
    }

    void referencePickerSetsDestination()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // The label check below shows which text this operation code gives the destination label.
        app->ops.OperationCode = 31;
        MsgDlg dlg(*app);
        dlg.SetListFolder(w + "/pics");
        QString startSeen;
        // Stands in for the folder chooser: it records the starting folder and returns a path with
        // a trailing slash, which must be stored and shown without it.
        dlg.pickReference = [&](const QString& start) {
            startSeen = start;
            return w + "/picked/";
        };
        dlg.cmdDir->show();
        dlg.cmdDir->click();
        QCOMPARE(startSeen, w + "/pics");
        QCOMPARE(app->settings.env.CopyDir, w + "/picked");
        QCOMPARE(dlg.Label1[1]->text(), QString("移動先ﾃﾞｨﾚｸﾄﾘ："));
        QCOMPARE(dlg.Combo1->currentText(), w + "/picked");
    }

    // The history holds a longer path that starts with the typed text; if the combo completed
    // input, Return would take w/dest/deeper instead of exactly w/dest.
    void typedDestinationIsNotCompleted()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->ini.WriteIniString("PicEnv", "DirListCnt", "1");
        app->ini.WriteIniString("PicEnv", "DirName0", w + "/dest/deeper");
        app->ops.OperationCode = 11;
        MsgDlg dlg(*app);
        dlg.Combo1->show();
        dlg.show();
        dlg.activateWindow();
        // The window must be active for the simulated key clicks to reach the combo's line edit.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.Combo1->setEditText(QString());
        dlg.Combo1->setFocus();
        QTest::keyClicks(dlg.Combo1->lineEdit(), w + "/dest");
        QTest::keyClick(dlg.Combo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(app->settings.env.CopyDir, w + "/dest");
        QVERIFY(QFileInfo(w + "/dest").isDir());
    }

    void deleteFilesAndFolderToTrash()
    {
        ScriptedPrompter p;
        // The script expects the file question first and the whole-folder question second,
        // matching the two DeleteCommand calls.
        p.ExpectAsk("b.jpgを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes)
            .ExpectAsk(
                "全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？", Buttons::YesNo, Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        host.Select({ "b.jpg" });
        FileCommands cmd(*app, host);
        QStringList questions, defaults;
        ModalRunnerScope modal([&](QDialog& d) {
            // Records each dialog's title with its first label, and which of the two buttons is
            // the default.
            questions << d.windowTitle() + ":" + child<QLabel>(d, "Label1_0")->text();
            defaults << (child<QPushButton>(d, "cmdOK")->isDefault() ? "OK"
                    : child<QPushButton>(d, "cmdCancel")->isDefault() ? "Cancel" : "none");
            child<QPushButton>(d, "cmdOK")->click();
            return 1;
        });
        cmd.DeleteCommand();
        // The trashed file keeps its name under the trash folder's files directory.
        QCOMPARE(readAll(home + "/xdg/Trash/files/b.jpg"), QByteArray("b.jpg"));
        // No selection: the tree's folder goes, and the tree shows its parent.
        host.Select({});
        cmd.DeleteCommand();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(questions,
            QStringList({ "ファイルの削除:1のファイルを削除します。",
                "ディレクトリの削除:ディレクトリ " + w + "/picsを削除します。" }));
        // Enter alone never takes a whole folder: there Cancel is the default.
        QCOMPARE(defaults, QStringList({ "OK", "Cancel" }));
        QVERIFY(!QFileInfo::exists(w + "/pics"));
        QCOMPARE(readAll(home + "/xdg/Trash/files/pics/a.jpg"), QByteArray("a.jpg"));
        // Once the tree's folder is gone, the host is sent to its parent.
        QCOMPARE(host.shown.last(), w);
    }

    void folderMoveAcrossFileSystems()
    {
        // /dev/shm is usually a separate memory file system, so the folder can't just be renamed
        // there and has to be copied and then removed.
        QTemporaryDir other(QStringLiteral("/dev/shm/nubo-cmd-XXXXXX"));
        if (!other.isValid())
            QSKIP("no /dev/shm here");
        test::WriteFile(home + "/outside/keep.jpg", "keep");
        // A symbolic link to a folder outside the tree: the moved copy must stay a link, and
        // removing the source must leave keep.jpg intact.
        QVERIFY(QFile::link(home + "/outside", w + "/pics/outlink"));
        test::WriteFile(w + "/pics/sub/d.jpg", "d");
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->settings.env.CopyDir = other.path();
        TestHost host;
        host.Show(w + "/pics");
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            // Immediately invoked so that a failing QCOMPARE returns from this lambda only, and
            // the callback can still click OK.
            [&] { QCOMPARE(child<QLabel>(d, "Label1_0")->text(), "ディレクトリ " + w + "/picsを移動します。"); }();
            child<QPushButton>(d, "cmdOK")->click();
            return 1;
        });
        cmd.MoveCommand();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(readAll(other.path() + "/pics/sub/d.jpg"), QByteArray("d"));
        QCOMPARE(readAll(other.path() + "/pics/a.jpg"), QByteArray("a.jpg"));
        QVERIFY(QFileInfo(other.path() + "/pics/outlink").isSymLink());
        QVERIFY(!QFileInfo::exists(w + "/pics"));
        QCOMPARE(readAll(home + "/outside/keep.jpg"), QByteArray("keep"));
        QCOMPARE(host.shown.last(), w);
        // Closes any progress window with this object name so it does not outlive the test.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "msgState")
                t->close();
    }

    // The destination lies inside the source folder, so the move is refused with an invalid-path
    // message and all three files stay.
    void folderMoveIntoItselfRefused()
    {
        ScriptedPrompter p;
        p.ExpectMessage("パス名が無効です.\r\n\r\n", "ディレクトリの移動");
        auto app = makeApp(p);
        app->settings.env.CopyDir = w + "/pics/inner";
        TestHost host;
        host.Show(w + "/pics");
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            child<QPushButton>(d, "cmdOK")->click();
            return 1;
        });
        cmd.MoveCommand();
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(QDir(w + "/pics").entryList(QDir::Files).size(), 3);
    }

    void batchRename()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        host.Select({ "a.jpg", "b.jpg", "c.gif" });
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            auto& dlg = static_cast<RenameDlg&>(d);
            [&] {
                QCOMPARE(dlg.windowTitle(), QString("ﾌｧｲﾙ名の変更"));
                QCOMPARE(dlg.Label2[0]->text(), QString("1"));
                QCOMPARE(dlg.Text1->text(), QString("a.jpg"));
                // Scrolling to 3 brings the third selected name, c.gif, into the second label.
                dlg.HScroll1->setValue(3);
                QCOMPARE(dlg.Label2[1]->text(), QString("c.gif"));
            }();
            // Each ## becomes a two-digit counter from 01 in selection order and .* keeps each
            // file's extension: a.jpg gives pic01.jpg, b.jpg pic02.jpg and c.gif pic03.gif.
            dlg.Text1->setText("pic##.*");
            dlg.cmdOK->click();
            return 1;
        });
        cmd.RenameCommand();
        QCOMPARE(QDir(w + "/pics").entryList(QDir::Files, QDir::Name),
            QStringList({ "pic01.jpg", "pic02.jpg", "pic03.gif" }));
        QCOMPARE(host.rebuilds, 1);
        // The dialog leaves a ReNameLeft key in the PicView section.
        QVERIFY(app->ini.HasKey("PicView", "ReNameLeft"));
    }

    // With no file selected, the rename acts on the tree's folder, the dialog starts with its
    // name, and the host is told the old and the new path.
    void folderRenameFollows()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            auto& dlg = static_cast<RenameDlg&>(d);
            [&] { QCOMPARE(dlg.Text1->text(), QString("pics")); }();
            dlg.Text1->setText("photos");
            dlg.cmdOK->click();
            return 1;
        });
        cmd.RenameCommand();
        QVERIFY(QFileInfo(w + "/photos/a.jpg").exists());
        QCOMPARE(host.renamed, qMakePair(w + "/pics", w + "/photos"));
    }

    void makeNestedFolder()
    {
        ScriptedPrompter p;
        p.ExpectMessage(w + "/pics/x/y ディレクトリを作成しました.")
            .ExpectMessage("既にディレクトリ " + w + "/pics/x/y は存在します.");
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        FileCommands cmd(*app, host);
        ModalRunnerScope modal([&](QDialog& d) {
            auto& dlg = static_cast<RenameDlg&>(d);
            // Spaces are trimmed and the slash creates two levels; the second run of the same name
            // reports that the folder already exists.
            dlg.Text1->setText(" x/y ");
            dlg.cmdOK->click();
            return 1;
        });
        cmd.MakeFolderCommand();
        cmd.MakeFolderCommand();
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(QFileInfo(w + "/pics/x/y").isDir());
    }

    void searchByNameAndDate()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        SearchDlg dlg(*app, host);
        // Matching is case-sensitive, so *.JPG selects nothing; each later search adds to the
        // selection, so ?.jpg and [c]* together select all three files.
        dlg.Text2->setText("*.JPG");
        dlg.cmdSearch->click();
        QCOMPARE(host.Selected(), QStringList());
        dlg.Text2->setText("?.jpg");
        dlg.cmdSearch->click();
        dlg.Text2->setText("[c]*");
        dlg.cmdSearch->click();
        QCOMPARE(host.Selected(), QStringList({ "a.jpg", "b.jpg", "c.gif" }));

        // Fixing today makes the one-month range the same on every run.
        dlg.today = QDate(2024, 3, 31);
        host.dates = { QDateTime(QDate(2024, 3, 1), QTime(12, 0)), QDateTime(QDate(2024, 3, 3), QTime(0, 0)), {} };
        dlg.Option2[1]->setChecked(true);
        dlg.Option1[1]->setChecked(true);
        dlg.Text1[2]->setText("1");
        dlg.cmdSearch->click();
        // One month before 31 March 2024 is 2 March (the day rolls past February); c.gif has no
        // recorded date, so its own (today's, after the range) counts.
        QCOMPARE(host.Selected(), QStringList({ "b.jpg" }));
    }

    void searchTreePatternIsNotCompleted()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        // Same check as for the copy destination, on the tree search dialog: typing *.h must leave
        // exactly *.h in the box.
        Filefind find(*app, w + "/pics");
        find.show();
        find.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&find));
        find.Combo1->setEditText(QString());
        find.Combo1->setFocus();
        QTest::keyClicks(find.Combo1->lineEdit(), "*.h");
        QCOMPARE(find.Combo1->currentText(), QString("*.h"));
    }

    void searchPatternBoxKeepsRoom()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        TestHost host;
        SearchDlg dlg(*app, host);
        // A very long path of sixty deep/ segments must not push the pattern box below three
        // widths of *.jpg, hide Text1[0]'s text or make the dialog wider than the screen.
        dlg.Label2->setText("/" + QString("deep/").repeated(60) + "pics");
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.Text2->width() >= dlg.Text2->fontMetrics().horizontalAdvance("*.jpg") * 3);
        QVERIFY(dlg.Text1[0]->width() > dlg.Text1[0]->fontMetrics().horizontalAdvance(dlg.Text1[0]->text()));
        QVERIFY(dlg.width() <= dlg.screen()->availableGeometry().width());
    }

    void aliasRegisterAndAutoRegister()
    {
        test::WriteFile(w + "/d1/x.gif", "g");
        test::WriteFile(w + "/d2/deep/y.gif", "g");
        ScriptedPrompter p;
        // The first auto-register click has no image type chosen and is refused with a message;
        // after *.gif is chosen, the second asks for confirmation.
        p.ExpectMessage("画像タイプを選択してください。")
            .ExpectAsk("自動登録すると自動的に名前がつけられます。実行していいですか？", Buttons::YesNo,
                Icon::Exclamation, "", Answer::Yes);
        auto app = makeApp(p);
        TestHost host;
        host.Show(w + "/pics");
        FileCommands cmd(*app, host);
        bool dbl = true;
        ModalRunnerScope modal([&](QDialog& d) {
            auto& dlg = static_cast<DirRegDlg&>(d);
            [&] { QCOMPARE(dlg.Combo2->currentText(), w + "/pics/"); }();
            // Registers the current folder, shown with a trailing slash, under the alias holiday.
            dlg.Text1->setText("holiday");
            dlg.cmdUpdate[0]->click();
            // Limits auto-register to these two folders; the saved names 000gif and 001gif are
            // numbered in the order the folders with gif files are found.
            dlg.drives = { w + "/d1", w + "/d2" };
            dlg.cmdAutoReg->click();
            dlg.Combo1->setCurrentIndex(dlg.Combo1->findText("*.gif"));
            dlg.cmdAutoReg->click();
            dlg.cmdOK->click();
            return 1;
        });
        // The chosen folder comes back without its trailing slash, and the flag passed in is
        // cleared.
        QCOMPARE(cmd.OpenFolderRegister(&dbl), w + "/pics");
        NUBO_VERIFY_SCRIPT(p);
        QVERIFY(!dbl);
        const QStringList saved = LoadDirList(home + "/dirlist.dat");
        QCOMPARE(saved,
            QStringList({ AliasEntry("000gif", w + "/d1"), AliasEntry("001gif", w + "/d2/deep"),
                AliasEntry("holiday", w + "/pics/") }));
        QCOMPARE(app->ini.ReadIniString("PicView", "RedDir00", ""), w + "/pics/");
    }

    void copyWindowStopButton()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        msgState win(*app);
        win.Begin("/a", "/b");
        QCOMPARE(win.Label1[2]->text(), QString("複写を開始します"));
        // The first click sets the atomic stop request and turns the button into OK; the second
        // restores the stop label and hides the window.
        win.cmdStop->click();
        QVERIFY(app->ops.WalkStopRequested.load());
        QCOMPARE(win.cmdStop->text(), QString("ＯＫ(&O)"));
        win.cmdStop->click();
        QCOMPARE(win.cmdStop->text(), QString("中止(&P)"));
        QVERIFY(!win.isVisible());
    }

    void referenceFolderDialog()
    {
        ScriptedPrompter p;
        p.ExpectAsk(
             " ディレクトリ " + w + "/pics/new を作成します.", Buttons::OkCancel, Icon::Exclamation, "", Answer::Ok)
            .ExpectMessage(w + "/pics/new ディレクトリを作成しました.");
        auto app = makeApp(p);
        // The path label starts at the folder given to the dialog.
        FileIO dlg(*app, w + "/pics");
        QCOMPARE(dlg.LblPathname->text(), w + "/pics");
        dlg.text1->setText("new");
        // With a name typed, this button asks before creating the folder, reports it, and then
        // moves the path label into it.
        dlg.CmdDir->click();
        QVERIFY(QFileInfo(w + "/pics/new").isDir());
        QCOMPARE(dlg.LblPathname->text(), w + "/pics/new");
        dlg.CmdOK->click();
        // After OK, the chosen folder is the one just created.
        QCOMPARE(dlg.ReferenceFolder(), w + "/pics/new");
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN_UI(TestFileCommands)
#include "tst_filecommands.moc"
