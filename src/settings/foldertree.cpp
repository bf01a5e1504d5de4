/*
 * Shows a folder-only tree of the file system from "/" and a combo box of drive roots. FolderTree
 * shows only the name column of a read-only QFileSystemModel and reports each new current folder
 * through FolderChanged. The model reads folders in the background, so SetFolder keeps its target
 * in pending_ and retries it each time a folder finishes loading. DriveList lists WalkableDrives
 * and selects the root of the file system that holds a given path.
 */
#include "settings/foldertree.h"

#include "core/paths.h"
#include "search/folderwalker.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>

namespace nubo {

FolderTree::FolderTree(QWidget* parent)
    : QTreeView(parent)
{
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model->setRootPath(QStringLiteral("/"));
    model->setReadOnly(true);
    setModel(model);
    for (int c = 1; c < model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    // The model reads folders in the background: keep the chosen one in view as they arrive.
    connect(model, &QFileSystemModel::directoryLoaded, this, [this] {
        if (!pending_.isEmpty())
            SetFolder(pending_);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex&, const QModelIndex&) { Q_EMIT FolderChanged(Folder()); });
}

QString FolderTree::Folder() const
{
    const auto* model = static_cast<const QFileSystemModel*>(this->model());
    const QModelIndex i = currentIndex();
    return i.isValid() ? WithoutTrailingSlash(model->filePath(i)) : QString();
}

void FolderTree::SetFolder(const QString& path)
{
    auto* model = static_cast<QFileSystemModel*>(this->model());
    const QString target = WithoutTrailingSlash(path);
    const QModelIndex i = model->index(target);
    // A path the model does not know yet gives an invalid index; nothing changes and any earlier
    // pending_ stays.
    if (!i.isValid())
        return;
    pending_ = target;
    // pending_ is cleared only once the target is current and its row has a visible rectangle;
    // until then each directoryLoaded calls SetFolder again.
    if (Folder() == target && visualRect(i).isValid())
        pending_.clear();
    for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(i);
    expand(i);
    scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void FolderTree::Refresh()
{
    const QString f = Folder();
    auto* model = static_cast<QFileSystemModel*>(this->model());
    // Setting the root path to empty and back to "/" makes the model read again; the saved folder
    // is then chosen anew.
    model->setRootPath(QString());
    model->setRootPath(QStringLiteral("/"));
    SetFolder(f);
}

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    addItems(WalkableDrives());
}

void DriveList::SelectDriveOf(const QString& path)
{
    const QString root = QStorageInfo(path).rootPath();
    // findText needs an exact match; a root that is not listed leaves the selection as it was.
    const int i = findText(root);
    if (i >= 0)
        setCurrentIndex(i);
}

} // namespace nubo
