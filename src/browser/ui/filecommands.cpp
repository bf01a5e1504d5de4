/*
 * Runs the main window's file commands (delete, copy, move, rename and make folder) on the
 * selected rows of the file list, or on the folder shown in the tree when no row is selected. Each
 * command clears app_.ops.CancelMark, asks through a modal dialog, and goes on only if the flag is
 * still false afterwards. OperationCode is also set before the dialog, and showError passes it to
 * ShowErrorBox. Long work runs under a busy cursor with the folder tree's watching paused, and
 * folder-wide work runs through RunWhileResponsive with prompts routed through PrompterOnThread.
 * The register and search dialogs are made on first use, held in QPointers and deleted with this
 * object.
 */
#include "browser/ui/filecommands.h"

#include "browser/drivebar.h"
#include "fileops/fileengine.h"
#include "core/ui/dialogbase.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/startup.h"
#include "fileops/folderwalker.h"
#include "fileops/ui/msgdlg.h"
#include "fileops/ui/msgstate.h"
#include "fileops/ui/progress.h"
#include "fileops/ui/renamedlg.h"
#include "search/ui/searchdlg.h"
#include "settings/ui/dirdlg.h"
#include "settings/ui/dirregdlg.h"
#include "settings/ui/fileio.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include "fileops/foldermodel.h"
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace nubo {

FileCommands::FileCommands(AppContext& app, FileListHost& host)
    : app_(app)
    , host_(host)
{
}

FileCommands::~FileCommands()
{
    // Each QPointer is null if its dialog was never made or has already been destroyed, and
    // deleting a null pointer does nothing, so both lines hold in every case.
    delete register_.data();
    delete search_.data();
}

bool FileListHost::DriveRoot(const QString& folder) const
{
    // The host checks the folder against its own list of drives.
    return IsDriveRoot(folder, ListDrives());
}

bool FileCommands::driveRoot(const QString& folder) const
{
    // The roots refused by delete, copy, move and rename are: an empty path, the file system root,
    // a folder IsProtectedFolder rejects for the program folder, and any drive root of the host.
    // Both the empty result and "/" are tested, so the root is caught whatever form
    // WithoutTrailingSlash leaves.
    const QString f = WithoutTrailingSlash(folder);
    return f.isEmpty() || f == QLatin1String("/") || IsProtectedFolder(f, app_.core.ProgramDir) || host_.DriveRoot(f);
}

namespace {
FileRows rowsOf(const FileListHost& host)
{
    // The list folder, row names and selection are read together at the start of a command, so the
    // whole command works on one view of the list.
    return FileRows { host.ListFolder(), host.RowNames(), host.RowSelection() };
}

void showError(AppContext& app, int err)
{
    // The title is left empty, and the error is shown with whatever OperationCode the running
    // command set.
    QString title;
    ShowErrorBox(app.prompter, err, title, app.ops.OperationCode);
}

// The folder tree's model reads a watched folder again after each change inside it: while a
// command changes many files, it stops watching (and reads once after).
class TreeWatchPause {
public:
    explicit TreeWatchPause(QWidget* window)
    {
        if (!window)
            return;
        // window() climbs to the top-level window, so tree models anywhere in it are found. Only
        // models that were watching are switched off and recorded, so the destructor turns on
        // exactly those again.
        for (FolderTreeModel* m : window->window()->findChildren<FolderTreeModel*>()) {
            if (m->Watching()) {
                m->SetWatching(false);
                models_ << m;
            }
        }
    }
    ~TreeWatchPause()
    {
        // The QPointer is null for a model deleted during the pause, and that model is skipped.
        for (const QPointer<FolderTreeModel>& m : std::as_const(models_))
            if (m)
                m->SetWatching(true);
    }

private:
    QList<QPointer<FolderTreeModel>> models_;
};

// True when inner is folder itself or lies below it.
bool within(const QString& inner, const QString& folder)
{
    // canonicalFilePath resolves links and "..", and it is empty for a path that does not exist,
    // so a missing path is never within anything. The '/' added to b keeps "/a/bc" from counting
    // as inside "/a/b".
    const QString a = QFileInfo(inner).canonicalFilePath(), b = QFileInfo(folder).canonicalFilePath();
    return !a.isEmpty() && !b.isEmpty() && (a == b || a.startsWith(b + QLatin1Char('/')));
}
// The files of a moved tree still at the source after the move removed what it could.
QStringList StayedFiles(const TreeCopyResult& copy)
{
    QStringList stayed;
    for (const auto& pair : copy.done) {
        const QFileInfo f(pair.first);
        // isSymLink also catches a link whose target is gone (exists() is false for it). Folders
        // are left out, so only files are listed.
        if ((f.exists() || f.isSymLink()) && !f.isDir())
            stayed << pair.first;
    }
    return stayed;
}
} // namespace

QString IncompleteMoveMessage(const QString& folder, const QStringList& stayed)
{
    // At most kShown names are listed. For example, 13 stayed files give 10 name lines and then a
    // line counting the other 3.
    constexpr int kShown = 10;
    QString text = QStringLiteral("ディレクトリ ") + folder
        + QStringLiteral(" は複写しましたが、移動元を削除できなかったため移動は完了していません。");
    if (!stayed.isEmpty()) {
        text += QStringLiteral("\r\n移動元に残ったファイル:");
        for (qsizetype i = 0; i < stayed.size() && i < kShown; ++i)
            text += QStringLiteral("\r\n") + stayed[i];
        if (stayed.size() > kShown)
            text += QStringLiteral("\r\nほか ") + QString::number(stayed.size() - kShown) + QStringLiteral(" ファイル");
    }
    return text;
}

void FileCommands::DeleteCommand()
{
    const FileRows rows = rowsOf(host_);
    const int count = rows.SelectedCount();
    const QString item = WithoutTrailingSlash(host_.TreeFolder());
    // The dialog's answer comes back through CancelMark, so the flag is cleared first; a true left
    // over from an earlier command would otherwise end this one at once.
    app_.ops.CancelMark = false;
    MsgDlg dlg(app_, host_.Window());
    dlg.PrepareMsgDlg();
    if (count > 0) {
        app_.ops.OperationCode = 21;
        dlg.setWindowTitle(QStringLiteral("ファイルの削除"));
        dlg.SetQuestion(QString::number(count) + QStringLiteral("のファイルを削除します。"));
        RunModalDialog(dlg);
        if (app_.ops.CancelMark)
            return;
        BusyCursor busy;
        {
            TreeWatchPause pause(host_.Window());
            Progress progress(host_.Window());
            ImageFileDelete(app_, rows, &progress);
        }
        host_.RebuildList();
        return;
    }
    // A root gives no dialog and no message.
    if (driveRoot(item))
        return;
    app_.ops.OperationCode = 20;
    dlg.setWindowTitle(QStringLiteral("ディレクトリの削除"));
    dlg.SetQuestion(QStringLiteral("ディレクトリ ") + item + QStringLiteral("を削除します。"));
    // A whole folder goes only when OK is chosen: Enter alone keeps it.
    dlg.cmdOK->setDefault(false);
    dlg.cmdOK->setAutoDefault(false);
    dlg.cmdCancel->setDefault(true);
    dlg.cmdCancel->setFocus();
    RunModalDialog(dlg);
    if (app_.ops.CancelMark)
        return;
    BusyCursor busy;
    // DeleteFolderTree sets state. When it comes back as 1 the command ends without changing the
    // shown folder.
    int state = 0;
    int err = 0;
    // Off this thread, so the windows paint; nothing else starts meanwhile (no input).
    PrompterOnThread ask(app_.prompter, host_.Window());
    RunWhileResponsive([&] { err = DeleteFolderTree(app_, ask, item, state); }, QEventLoop::ExcludeUserInputEvents);
    // The error is shown here on this thread, after the worker has returned.
    if (err)
        showError(app_, err);
    if (state == 1)
        return;
    const QString listFolder = WithoutTrailingSlash(host_.ListFolder());
    // If the deleted folder was the list folder, or the list folder no longer exists because it
    // lay inside, the parent of the deleted folder is shown; otherwise the list folder stays. For
    // example, deleting /p/a while listing /p/a/b shows /p.
    host_.ShowFolder(item == listFolder || !QFileInfo::exists(listFolder) ? DirectoryPart(item) : listFolder);
}

void FileCommands::CopyCommand()
{
    filesCopyOrMove(false);
}

void FileCommands::MoveCommand()
{
    filesCopyOrMove(true);
}

// The selected files, or the tree's folder when none is selected, after the destination question.
void FileCommands::filesCopyOrMove(bool move)
{
    const FileRows rows = rowsOf(host_);
    const int count = rows.SelectedCount();
    // With nothing selected, the command acts on the tree's folder instead.
    if (count == 0) {
        folderCopyOrMove(move);
        return;
    }
    app_.ops.CancelMark = false;
    app_.ops.OperationCode = move ? 31 : 11;
    MsgDlg dlg(app_, host_.Window());
    dlg.SetListFolder(host_.ListFolder());
    // dlg is captured by reference, but the lambda is stored in dlg itself, so it cannot outlive
    // the dialog.
    dlg.pickReference = [this, &dlg](const QString& start) { return PickReferenceFolder(app_, start, &dlg); };
    dlg.pickAlias = [this] { return OpenFolderRegister(); };
    dlg.PrepareMsgDlg();
    dlg.setWindowTitle(move ? QStringLiteral("ファイルの移動") : QStringLiteral("ファイルの複写"));
    dlg.SetQuestion(QString::number(count)
        + (move ? QStringLiteral("個のファイルを移動します。") : QStringLiteral("個のファイルを複写します。")));
    dlg.SetDestinationCaption(move ? QStringLiteral("移動先ﾃﾞｨﾚｸﾄﾘ：") : QStringLiteral("複写先ﾃﾞｨﾚｸﾄﾘ："));
    dlg.ShowDestination(app_.settings.env.CopyDir);
    RunModalDialog(dlg);
    if (app_.ops.CancelMark)
        return;
    BusyCursor busy;
    TreeWatchPause pause(host_.Window());
    Progress progress(host_.Window());
    const bool changed = move ? MoveSelectedFiles(app_, rows, FileWriter::System(), &progress)
                              : CopySelectedFiles(app_, rows, FileWriter::System(), &progress);
    // The list is rebuilt only when the copy or move reports a change.
    if (changed)
        host_.RebuildList();
}

void FileCommands::folderCopyOrMove(bool move)
{
    const QString item = WithoutTrailingSlash(host_.TreeFolder());
    if (driveRoot(item))
        return;
    app_.ops.CancelMark = false;
    app_.ops.OperationCode = move ? 30 : 10;
    MsgDlg dlg(app_, host_.Window());
    dlg.SetListFolder(host_.ListFolder());
    dlg.pickReference = [this, &dlg](const QString& start) { return PickReferenceFolder(app_, start, &dlg); };
    dlg.pickAlias = [this] { return OpenFolderRegister(); };
    dlg.PrepareMsgDlg();
    dlg.setWindowTitle(move ? QStringLiteral("ディレクトリの移動") : QStringLiteral("ディレクトリの複写"));
    dlg.SetQuestion(QStringLiteral("ディレクトリ ") + item
        + (move ? QStringLiteral("を移動します。") : QStringLiteral("を複写します。")));
    dlg.SetDestinationCaption(move ? QStringLiteral("移動先ﾃﾞｨﾚｸﾄﾘ：") : QStringLiteral("複写先ﾃﾞｨﾚｸﾄﾘ："));
    dlg.ShowDestination(app_.settings.env.CopyDir);
    RunModalDialog(dlg);
    // The chosen destination is read back from the setting the dialog was shown with. An empty
    // value ends the command like a cancel.
    const QString copyDir = app_.settings.env.CopyDir;
    if (app_.ops.CancelMark || copyDir.isEmpty())
        return;
    // The target is the destination joined with the folder's own name: /x/pics into /y gives
    // /y/pics. A move into the folder itself or below it (/x/pics into /x/pics/sub) is refused,
    // and so is any copy or move whose target is the source itself (/x/pics into /x).
    const QString target = JoinPath(copyDir, FileNamePart(item));
    if ((move && within(copyDir, item)) || SameFile(item, target)) {
        showError(app_, ErrPathFileAccess); // a folder never moves into itself
        return;
    }
    BusyCursor busy;
    const QString listFolder = WithoutTrailingSlash(host_.ListFolder());
    // A moved list folder no longer exists, so its parent is shown after a move.
    const QString after = item == listFolder ? DirectoryPart(item) : listFolder;
    // On one device, with the target name free, a move is a single rename. If the target exists,
    // the devices differ or the rename fails, the move goes on as a copy followed by removing the
    // source.
    if (move && !QFileInfo::exists(target) && !OnDifferentDevices(item, copyDir)
        && RenameNoReplace(item, target) == ErrNone) {
        host_.ShowFolder(after);
        return;
    }
    auto* window = new msgState(app_, host_.Window());
    // The window deletes itself when closed, so nothing here frees it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Off this thread: the copy window paints and its stop button gets through.
    PrompterOnThread ask(app_.prompter, host_.Window());
    QueuedTreeCopyObserver progress(window, window);
    TreeCopyResult copy;
    RunWhileResponsive([&] { copy = CopyFolderTree(app_, ask, item, copyDir, QStringLiteral("*.*"), &progress); });
    // A copy is finished once the tree is written, and the source is left as it is.
    if (!move) {
        host_.RebuildList();
        return;
    }
    // After a partial copy the source is kept whole. No message is given here when diskFull is
    // set.
    if (!copy.complete) {
        if (!copy.diskFull)
            app_.prompter.Message(QStringLiteral("ディレクトリ ") + item
                + QStringLiteral(" は全部を複写できなかったため、移動元を削除しませんでした。"));
        host_.RebuildList();
        return;
    }
    if (!RemoveCopiedSource(copy)) {
        // The copy is whole but the source could not be emptied: say so, with what stayed.
        app_.prompter.Message(IncompleteMoveMessage(item, StayedFiles(copy)));
        // Part of the source still exists, so the list folder is shown again rather than its
        // parent.
        host_.ShowFolder(listFolder);
        return;
    }
    host_.ShowFolder(after);
}

void FileCommands::RenameCommand()
{
    const FileRows rows = rowsOf(host_);
    if (rows.SelectedCount() > 0)
        fileRename();
    else if (!driveRoot(host_.TreeFolder()))
        folderRename();
}

void FileCommands::fileRename()
{
    const FileRows rows = rowsOf(host_);
    QStringList old;
    // The old names are copied once and kept, so onOk and the dialog work from the same list.
    for (const QString& n : rows.SelectedNames())
        old << n;
    RenameDlg dlg(app_, host_.Window());
    dlg.setWindowTitle(QStringLiteral("ﾌｧｲﾙ名の変更"));
    dlg.Label1[0]->setText(QStringLiteral("旧ﾌｧｲﾙ名"));
    dlg.Label1[1]->setText(QStringLiteral("新ﾌｧｲﾙ名"));
    dlg.SetNames(old);
    dlg.escapeText = [this] { return host_.CurrentRowName(); };
    // rows, old and dlg are captured by reference, and all three live until RunModalDialog
    // returns. When RenameFiles returns 0, CancelMark is set, and the list is then left as it is.
    dlg.onOk = [&](const QString& text) {
        if (RenameFiles(rows.listFolder, old, text, dlg.NewNames()) == 0)
            app_.ops.CancelMark = true;
        return true;
    };
    app_.ops.CancelMark = false;
    RunModalDialog(dlg);
    if (!app_.ops.CancelMark)
        host_.RebuildList();
}

void FileCommands::folderRename()
{
    const QString old = WithoutTrailingSlash(host_.TreeFolder());
    RenameDlg dlg(app_, host_.Window());
    dlg.setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名の変更"));
    dlg.Label1[0]->setText(QStringLiteral("旧ﾃﾞｨﾚｸﾄﾘ名"));
    dlg.Label1[1]->setText(QStringLiteral("新ﾃﾞｨﾚｸﾄﾘ名"));
    dlg.HScroll1->hide();
    dlg.Label2[0]->hide();
    dlg.SetNames({ FileNamePart(old) });
    dlg.onOk = [&](const QString& text) {
        // The name left as it was is the same folder, blanks and all.
        const QString entered = text == FileNamePart(old) ? text : text.trimmed();
        // Names that are empty, contain '/', or are "." or ".." change nothing, and onOk still
        // returns true.
        if (entered.isEmpty() || entered.contains(QLatin1Char('/')) || entered == QLatin1String(".")
            || entered == QLatin1String(".."))
            return true;
        const QString fresh = JoinPath(DirectoryPart(old), entered);
        if (fresh != old) {
            // On success the host gets both the old and the new path, so it can follow the folder
            // under its new name.
            if (const int err = RenameNoReplace(old, fresh))
                showError(app_, err);
            else
                host_.FolderRenamed(old, fresh);
        }
        return true;
    };
    app_.ops.CancelMark = false;
    RunModalDialog(dlg);
    if (app_.ops.CancelMark)
        return;
    host_.RebuildList();
}

void FileCommands::MakeFolderCommand()
{
    RenameDlg dlg(app_, host_.Window());
    dlg.setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ作成"));
    dlg.Label1[0]->clear();
    dlg.Label1[1]->setText(QStringLiteral("新ﾃﾞｨﾚｸﾄﾘ名"));
    dlg.Label2[0]->hide();
    dlg.Label2[1]->hide();
    dlg.HScroll1->hide();
    dlg.onOk = [&](const QString& text) {
        const QString name = text.trimmed();
        if (name.isEmpty())
            return false;
        // A name starting with '/' is used as given. Any other name goes under the list folder, so
        // "new" typed while listing /p gives /p/new.
        const QString path = name.startsWith(QLatin1Char('/')) ? name : JoinPath(host_.ListFolder(), name);
        if (QFileInfo::exists(path)) {
            app_.prompter.Message(QStringLiteral("既にディレクトリ ") + path + QStringLiteral(" は存在します."));
            return true;
        }
        // On failure onOk returns false and puts the focus back in the name field, unlike the
        // existing-path case above, which returns true.
        if (MakeFolderPath(path) != ErrNone) {
            app_.prompter.Message(QStringLiteral("ﾃﾞｨﾚｸﾄﾘの指定に誤りがあります"));
            dlg.Text1->setFocus();
            return false;
        }
        app_.prompter.Message(path + QStringLiteral(" ディレクトリを作成しました."));
        // The list is rebuilt only when the new folder is on the same device as the list folder.
        if (!OnDifferentDevices(path, host_.ListFolder()))
            host_.RebuildList();
        return true;
    };
    app_.ops.CancelMark = false;
    RunModalDialog(dlg);
}

DirRegDlg& FileCommands::folderRegister()
{
    // The dialog is made lazily. If it was destroyed, the QPointer is null and a new dialog is
    // made on the next use.
    if (!register_)
        register_ = new DirRegDlg(app_, host_.Window());
    return *register_;
}

void FileCommands::combo2Regproc(const QString& folder)
{
    folderRegister().combo2Regproc(folder);
}

QString FileCommands::OpenFolderRegister(bool* doubleClicked)
{
    DirRegDlg& dlg = folderRegister();
    // Results are cleared before each run, so an earlier choice is not returned again.
    dlg.ResetResults();
    dlg.combo2Regproc(host_.ListFolder());
    RunModalDialog(dlg);
    if (doubleClicked)
        *doubleClicked = dlg.RegisterDoubleClicked();
    return WithoutTrailingSlash(dlg.RegisterChosenFolder());
}

QString FileCommands::PickFolder(const QString& title, const QString& start)
{
    // A picker that returns no value gives an empty string.
    return RunFolderPicker(app_, title, start, host_.Window()).value_or(QString());
}

void FileCommands::OpenSearchDlg()
{
    // One search dialog is kept while it lives. Each call points its label at the current list
    // folder and brings the modeless window to the front.
    if (!search_) {
        search_ = new SearchDlg(app_, host_, host_.Window());
    }
    search_->Label2->setText(host_.ListFolder());
    search_->show();
    search_->raise();
    search_->activateWindow();
}

} // namespace nubo
