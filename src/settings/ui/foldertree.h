#pragma once
#include <QComboBox>
#include <QString>
#include <QTreeView>

namespace nubo {

// A folder tree over the file system (folders only, hidden ones included), read as it is opened.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);
    // The chosen folder, without a trailing "/" (except the root).
    QString Folder() const;
    void SetFolder(const QString& path);
    // Re-reads the folder shown.
    void Refresh();
Q_SIGNALS:
    void FolderChanged(const QString& folder);
};

// The drive list: every mounted file system.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    // Chooses the drive (mount point) holding path.
    void SelectDriveOf(const QString& path);
    QString Drive() const { return currentText(); }
};

} // namespace nubo
