#pragma once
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

// What the file commands need from the main window.
class FileListHost {
public:
    virtual ~FileListHost() = default;
    virtual QString ListFolder() const = 0; // folder of the listed files, no trailing "/"
    virtual QString TreeFolder() const = 0; // full path of the folder tree's current item
    virtual QStringList RowNames() const = 0; // every row's file name, in list order
    virtual QList<bool> RowSelection() const = 0; // per row: selected
    virtual void SetRowSelected(int row, bool selected) = 0; // selects or releases a row (search)
    virtual QDateTime RowDate(int row) const = 0; // a row's recorded date and time; invalid when none
    virtual QString CurrentRowName() const = 0; // the row with the caret; empty when none
    virtual void RebuildList() = 0; // lists the shown folder again
    virtual void ShowFolder(const QString& folder) = 0; // sets the tree to a folder and lists it
    virtual void FolderRenamed(const QString& from, const QString& to) = 0; // CurrentFolder and tree follow
    virtual QWidget* Window() = 0; // owner of the dialogs
    // Whether a folder is the top of a mounted file system (never deleted, moved or renamed whole).
    virtual bool DriveRoot(const QString& folder) const;
};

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

    // Shows a modal dialog and returns its result; tests replace it to work the dialog.
    std::function<int(QDialog&)> runModal;

private:
    bool driveRoot(const QString& folder) const;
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
