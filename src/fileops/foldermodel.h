#pragma once
#include <QAbstractItemModel>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

namespace nubo {

// The folder tree of the main window: every folder below "/" by the exact bytes of its name
// (see core/filenames.h), shown with DisplayName, so a folder whose name is not UTF-8 shows and
// opens as itself. Hidden folders are left out; folders are read when first expanded or looked
// up and read again when they change.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The tree shows top (the whole file system unless told otherwise) and what lies below it.
    explicit FolderTreeModel(QObject* parent = nullptr, const QString& top = QStringLiteral("/"));
    ~FolderTreeModel() override;

    // The index of a folder given by its path (reading the folders on the way as needed);
    // invalid when there is no such folder.
    QModelIndex index(const QString& path);
    using QAbstractItemModel::index;
    // The exact path of an index ("/" for the top).
    QString filePath(const QModelIndex& index) const;
    // Reads a folder again when it has been read: new folders appear, gone ones leave, the
    // others (and what is expanded below them) stay.
    void Refresh(const QString& path);
    // Folders that change are read again only while watching (a command changing many files
    // pauses it and refreshes once after).
    void SetWatching(bool on);
    bool Watching() const { return watching_; }
    void SetFolderIcon(const QIcon& icon) { icon_ = icon; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A folder's sub-folders were read for the first time.
    void FolderListed(const QString& path);

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    void list(Node* node);
    void relist(Node* node);
    void unwatch(Node* node);
    std::vector<QString> readSubfolders(const QString& path) const;
    bool lessThan(const QString& a, const QString& b) const;
    // The names of path below the top; false when path is not at or below it.
    bool partsBelowTop(const QString& path, QStringList* parts) const;

    std::unique_ptr<Node> top_;
    QFileSystemWatcher watcher_;
    QIcon icon_;
    bool watching_ = true;
};

} // namespace nubo
