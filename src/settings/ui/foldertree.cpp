/*
 * Shows the file system as a tree of folders, hidden ones included, and lists each folder's
 * sub-folders from the disk only when it is first opened or walked through. FolderModel keeps one
 * item per folder, holding its full path and a read flag. When the view expands a folder it goes
 * through canFetchMore and fetchMore, while SetFolder reads each level itself so that a deep path
 * is in the tree at once. Refresh rebuilds the model from the root and chooses the same folder
 * again, or its nearest surviving parent. DriveList is a combo box of what WalkableDrives returns,
 * and a path chooses the mount point that holds it.
 */
#include "settings/ui/foldertree.h"

#include "core/paths.h"
#include "fileops/folderwalker.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStorageInfo>

namespace nubo {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
// Set once the folder's sub-folders have been listed; until then hasChildren and canFetchMore look
// at the disk instead of the stored rows.
constexpr int kReadRole = Qt::UserRole + 2;
constexpr QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden;

// Folders read from the disk when they are first opened, in the calling thread, so that a
// folder chosen in code is in the tree (and can be scrolled to) at once.
class FolderModel : public QStandardItemModel {
public:
    explicit FolderModel(QObject* parent)
        : QStandardItemModel(parent)
    {
        Reset();
    }

    void Reset()
    {
        // Drops every item, so any index, expansion and selection the view held is gone; only the
        // unread root remains.
        clear();
        appendRow(makeItem(QStringLiteral("/"), QStringLiteral("/")));
    }

    QStandardItem* Root() const { return item(0); }

    void Read(QStandardItem* item)
    {
        if (item->data(kReadRole).toBool())
            return;
        // Marked before listing, so an unreadable folder, whose entry list comes back empty,
        // counts as read with no rows and is not tried again.
        item->setData(true, kReadRole);
        const QString path = item->data(kPathRole).toString();
        QList<QStandardItem*> rows;
        for (const QString& name : QDir(path).entryList(kFolders, QDir::Name | QDir::IgnoreCase))
            rows << makeItem(name, JoinPath(path, name));
        if (!rows.isEmpty())
            item->appendRows(rows);
    }

    // The child of item named name, read first when needed.
    QStandardItem* Child(QStandardItem* item, const QString& name)
    {
        Read(item);
        // Matches the exact, case-sensitive name as listed.
        for (int r = 0; r < item->rowCount(); ++r)
            if (item->child(r)->text() == name)
                return item->child(r);
        return nullptr;
    }

    bool hasChildren(const QModelIndex& parent) const override
    {
        // The invisible top (invalid parent) and folders already read answer from their stored
        // rows.
        if (!parent.isValid() || parent.data(kReadRole).toBool())
            return QStandardItemModel::hasChildren(parent);
        // Not read yet: one look for a first sub-folder decides the expand mark.
        return QDirIterator(parent.data(kPathRole).toString(), kFolders).hasNext();
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        // Only unread folders fetch, so expanding a folder lists it at most once.
        return parent.isValid() && !parent.data(kReadRole).toBool();
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (QStandardItem* it = itemFromIndex(parent))
            Read(it);
    }

private:
    QStandardItem* makeItem(const QString& text, const QString& path)
    {
        auto* it = new QStandardItem(icons_.icon(QFileIconProvider::Folder), text);
        it->setEditable(false);
        it->setData(path, kPathRole);
        return it;
    }
    QFileIconProvider icons_;
};
} // namespace

FolderTree::FolderTree(QWidget* parent)
    : QTreeView(parent)
{
    setModel(new FolderModel(this));
    header()->hide();
    setUniformRowHeights(true);
    // Connected after setModel, since the selection model comes with the model set; the signal
    // carries Folder(), which is empty when nothing is current.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex&, const QModelIndex&) { Q_EMIT FolderChanged(Folder()); });
}

QString FolderTree::Folder() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? WithoutTrailingSlash(i.data(kPathRole).toString()) : QString();
}

void FolderTree::SetFolder(const QString& path)
{
    // A blank path, or one that is not a folder, leaves the current choice as it is.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isDir())
        return;
    auto* model = static_cast<FolderModel*>(this->model());
    QStandardItem* item = model->Root();
    // For example "/home/u/./pics/" becomes home, u, pics; a relative path is taken from the
    // process's current folder.
    for (const QString& part : QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QStandardItem* next = model->Child(item, part);
        // A part not found among the listed folders ends the walk, and the deepest folder found so
        // far is chosen.
        if (!next)
            break;
        // Each parent is opened before stepping into its child; the chosen folder itself stays
        // closed.
        expand(item->index());
        item = next;
    }
    setCurrentIndex(item->index());
    scrollTo(item->index(), QAbstractItemView::PositionAtCenter);
}

void FolderTree::Refresh()
{
    const QString f = Folder();
    {
        // The folder is chosen again below: no change to report in between.
        const QSignalBlocker block(selectionModel());
        static_cast<FolderModel*>(model())->Reset();
    }
    // A folder deleted meanwhile gives way to its nearest parent.
    QString keep = f.isEmpty() ? QStringLiteral("/") : f;
    // For example a deleted "/a/b/c" tries "/a/b", then "/a", and so on down to "/".
    while (keep != QLatin1String("/") && !QFileInfo(keep).isDir())
        keep = QFileInfo(keep).absolutePath();
    SetFolder(keep);
}

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    addItems(WalkableDrives());
}

void DriveList::SelectDriveOf(const QString& path)
{
    const QString root = QStorageInfo(path).rootPath();
    const int i = findText(root);
    // A mount point that is not in the list leaves the choice unchanged.
    if (i >= 0)
        setCurrentIndex(i);
}

} // namespace nubo
