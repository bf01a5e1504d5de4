#pragma once
#include "fileops/filelisthost.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace nubo {

class AppContext;
class DirRegDlg;
class SearchDlg;

// What the user is told when a folder was copied but its source could not be removed.
QString IncompleteMoveMessage(const QString& folder, const QStringList& stayed);

// The main window's file commands and the windows they keep open between uses.
class FileCommands {
public:
    FileCommands(AppContext& app, FileListHost& host);
    ~FileCommands();

    void DeleteCommand();
    void CopyCommand();
    void MoveCommand();
    void RenameCommand();
    void MakeFolderCommand();
    // "ﾌｧｲﾙ検索(&F)": the search dialog, modeless, over the main list.
    void OpenSearchDlg();
    // The drive bar's register icon: the list folder goes to the top of the recent folders and
    // the register opens; returns the chosen folder (empty when none) and whether the user
    // double-clicked an alias.
    QString OpenFolderRegister(bool* doubleClicked = nullptr);
    // Keeps the recent folders of the register (the main window calls it for every folder shown).
    void combo2Regproc(const QString& folder);
    // The shared folder picker: the folder, or empty when cancelled.
    QString PickFolder(const QString& title, const QString& start);

private:
    bool driveRoot(const QString& folder) const;
    void filesCopyOrMove(bool move);
    void folderCopyOrMove(bool move);
    void fileRename();
    void folderRename();
    DirRegDlg& folderRegister();
    AppContext& app_;
    FileListHost& host_;
    QPointer<DirRegDlg> register_;
    QPointer<SearchDlg> search_;
};

} // namespace nubo
