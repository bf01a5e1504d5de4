#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace nubo {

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

} // namespace nubo
