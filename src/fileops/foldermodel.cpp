/*
 * Provides a lazily filled Qt item model of the folder tree: each Node holds a folder's exact name
 * and path, its parent, the children it owns and its own row, and every QModelIndex carries its
 * Node as the internal pointer. list reads a folder's sub-folders once, when a view fetches more
 * or a path lookup passes through, sorts them and starts watching the folder. relist brings an
 * already read folder in line with the disk by removing gone rows and inserting new ones at their
 * sorted places, so the other rows and their expanded subtrees stay. Watcher signals reach Refresh
 * only while watching_ is set, and turning watching back on relists every read folder once.
 */
#include "fileops/foldermodel.h"

#include "core/filenames.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace nubo {

// row must equal the node's position in its parent's children, because indexOf builds indexes from
// it; relist renumbers the following siblings after every insert or erase to keep that true.
struct FolderTreeModel::Node {
    QString name; // exact; "/" for the top
    QString path;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool listed = false;
    int row = 0;
};

namespace {
QString childPath(const QString& folder, const QString& name)
{
    // Avoids a doubled slash at the top, so "/" and "usr" give "/usr" and not "//usr".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Follows links with stat, so a link to a folder counts as a folder; false when NativeName reports
// the path cannot be spelled natively or stat fails.
bool isFolder(const QString& path)
{
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    struct stat st;
    return ok && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent, const QString& top)
    : QAbstractItemModel(parent)
    , top_(std::make_unique<Node>())
{
    // The trailing slash goes except on "/" itself: "/home/" becomes "/home", which the prefix
    // test in partsBelowTop needs.
    top_->name = top_->path = top.size() > 1 && top.endsWith(QLatin1Char('/')) ? top.chopped(1) : top;
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // Changes that arrive while watching is off are dropped here; SetWatching catches up on
        // them in one pass.
        if (watching_)
            Refresh(path);
    });
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index has no node: it stands for the invisible root above the single top row.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::indexOf(Node* node) const
{
    return node ? createIndex(node->row, 0, node) : QModelIndex();
}

namespace {
// Case ignored and runs of digits by their value, as file managers sort: "a9" before "a10".
int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            // Leading zeros are skipped before comparing, so "007" and "7" have equal values; the
            // zeros only break a tie further down.
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // A longer run of significant digits is the larger number: in "a9" against "a10", 1
            // digit against 2 gives -1.
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            // Runs of the same length compare character by character, which for digits is numeric
            // order.
            if (const int c = QStringView(a).mid(i, ei - i).compare(QStringView(b).mid(j, ej - j)); c != 0)
                return c;
            // Equal values: fewer leading zeros sort first, so "a7" comes before "a007".
            if ((i - si) != (j - sj))
                return (i - si) < (j - sj) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Other characters compare one UTF-16 unit at a time after case folding, so "B" and "b"
        // tie here.
        const char16_t x = a[i].toCaseFolded().unicode(), y = b[j].toCaseFolded().unicode();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter sorts first.
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}
} // namespace

bool FolderTreeModel::lessThan(const QString& a, const QString& b) const
{
    const int c = naturalCompare(DisplayName(a), DisplayName(b));
    // naturalCompare ties names that differ only in case; the exact comparison then puts "ABC"
    // before "abc", giving the strict order that std::sort and the lower_bound in relist both rely
    // on.
    return c != 0 ? c < 0 : a < b; // names that look alike keep one order
}

std::vector<QString> FolderTreeModel::readSubfolders(const QString& path) const
{
    std::vector<QString> out;
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    // An unopenable folder, or a path NativeName cannot carry, gives no sub-folders, which list
    // then shows as a leaf.
    DIR* d = ok ? ::opendir(native.constData()) : nullptr;
    if (!d)
        return out;
    const QByteArray prefix = native.endsWith('/') ? native : native + '/';
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue; // hidden folders, "." and ".."
        // The entry type only narrows the candidates; DT_UNKNOWN comes from file systems that do
        // not fill it in, so stat below decides.
        if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        // A link to a folder shows as a folder, as in a file manager.
        if (::stat((prefix + e->d_name).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // The name is kept as NameFromNative returns it, so childPath and NativeName can spell the
        // exact bytes again.
        out.push_back(NameFromNative(QByteArray(e->d_name)));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [this](const QString& a, const QString& b) { return lessThan(a, b); });
    return out;
}

void FolderTreeModel::list(Node* node)
{
    // Runs once per node; later changes go through relist.
    if (node->listed)
        return;
    const std::vector<QString> names = readSubfolders(node->path);
    // Set even when the read found nothing or failed, so hasChildren then reports no children and
    // the view drops the expander.
    node->listed = true;
    if (IsCarriable(node->path) && !HasRawBytes(node->path))
        watcher_.addPath(node->path); // the watcher cannot spell other names
    if (!names.empty()) {
        // The rows go in as one block below the node's own index, already sorted.
        beginInsertRows(indexOf(node), 0, int(names.size()) - 1);
        for (const QString& name : names) {
            auto child = std::make_unique<Node>();
            child->name = name;
            child->path = childPath(node->path, name);
            child->parent = node;
            child->row = int(node->children.size());
            node->children.push_back(std::move(child));
        }
        endInsertRows();
    }
    // Sent only on the first read, after the rows are in the model.
    Q_EMIT FolderListed(node->path);
}

void FolderTreeModel::relist(Node* node)
{
    const std::vector<QString> names = readSubfolders(node->path);
    // Matching uses exact names, so a folder renamed only in case leaves and comes back as a new
    // row.
    const QSet<QString> present(names.begin(), names.end());
    const QModelIndex parent = indexOf(node);
    // Gone folders leave, from the bottom so the rows above keep their numbers.
    for (int r = int(node->children.size()) - 1; r >= 0; --r) {
        if (present.contains(node->children[size_t(r)]->name))
            continue;
        // The watched folders of the leaving subtree stop being watched before its nodes are
        // freed.
        unwatch(node->children[size_t(r)].get());
        beginRemoveRows(parent, r, r);
        node->children.erase(node->children.begin() + r);
        for (size_t i = size_t(r); i < node->children.size(); ++i)
            node->children[i]->row = int(i);
        endRemoveRows();
    }
    // New ones take their sorted places.
    for (const QString& name : names) {
        // lower_bound is valid because children stay sorted by lessThan: list inserts them sorted
        // and every new one goes at its own lower bound.
        auto at = std::lower_bound(node->children.begin(), node->children.end(), name,
            [this](const std::unique_ptr<Node>& n, const QString& v) { return lessThan(n->name, v); });
        if (at != node->children.end() && (*at)->name == name)
            continue;
        const int r = int(at - node->children.begin());
        beginInsertRows(parent, r, r);
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = childPath(node->path, name);
        child->parent = node;
        node->children.insert(node->children.begin() + r, std::move(child));
        for (size_t i = size_t(r); i < node->children.size(); ++i)
            node->children[i]->row = int(i);
        endInsertRows();
    }
}

void FolderTreeModel::unwatch(Node* node)
{
    // Only read nodes can have been given to the watcher by list.
    if (node->listed)
        watcher_.removePath(node->path);
    for (const auto& c : node->children)
        unwatch(c.get());
}

// With top "/data", "/data/pics/x" gives ["pics", "x"] and "/data" an empty list, while
// "/database" is refused because the prefix test needs "/data/".
bool FolderTreeModel::partsBelowTop(const QString& path, QStringList* parts) const
{
    const QString& top = top_->path;
    if (top == QLatin1String("/")) {
        if (!path.startsWith(QLatin1Char('/')))
            return false;
        *parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return true;
    }
    if (path != top && !path.startsWith(top + QLatin1Char('/')))
        return false;
    *parts = path.mid(top.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return true;
}

QModelIndex FolderTreeModel::index(const QString& path)
{
    QStringList parts;
    if (!partsBelowTop(path, &parts))
        return QModelIndex();
    // An empty part list, the top's own path, leaves node at the top.
    Node* node = top_.get();
    for (const QString& part : std::as_const(parts)) {
        if (!node->listed)
            list(node);
        auto find = [&] {
            for (const auto& c : node->children)
                if (c->name == part)
                    return c.get();
            return static_cast<Node*>(nullptr);
        };
        Node* next = find();
        // The disk is asked at every step, so a tree that lags behind the file system is corrected
        // on the way instead of yielding a stale index.
        const bool present = isFolder(childPath(node->path, part));
        if (!next && present) {
            relist(node); // made since the folder was read
            next = find();
        } else if (next && !present) {
            relist(node); // gone since
            return QModelIndex();
        }
        if (!next)
            return QModelIndex();
        node = next;
    }
    return indexOf(node);
}

QString FolderTreeModel::filePath(const QModelIndex& index) const
{
    const Node* n = nodeOf(index);
    return n ? n->path : QString();
}

void FolderTreeModel::Refresh(const QString& path)
{
    // The deepest folder of the path that is known: whatever changed below it shows there.
    QStringList parts;
    if (!partsBelowTop(path, &parts))
        return;
    // Unlike index, this walks only nodes already in the tree and reads nothing new; a change
    // below an unread folder is seen when that folder is first read.
    Node* node = top_.get();
    for (const QString& part : std::as_const(parts)) {
        Node* next = nullptr;
        for (const auto& c : node->children)
            if (c->name == part)
                next = c.get();
        if (!next)
            break;
        node = next;
    }
    if (node->listed)
        relist(node);
}

void FolderTreeModel::SetWatching(bool on)
{
    // Only a change from off to on needs work; turning it off, or on twice, just sets the flag.
    const bool resumed = on && !watching_;
    watching_ = on;
    if (!resumed)
        return;
    // What changed while nobody watched is read once now.
    std::vector<Node*> listed { top_.get() };
    // Collected breadth first, so parents precede their children; walking the list backwards
    // relists a node before any ancestor whose relist could erase and free it, so no pointer in
    // listed is used after its node is gone. The top is collected even when unread, hence the
    // listed test.
    for (size_t i = 0; i < listed.size(); ++i)
        for (const auto& c : listed[i]->children)
            if (c->listed)
                listed.push_back(c.get());
    // Deepest first, so a folder that goes takes its read sub-folders with it before they are read.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
        if ((*it)->listed)
            relist(*it);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // The invisible root has one child, the top, at row 0.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, top_.get()) : QModelIndex();
    const Node* p = nodeOf(parent);
    if (!p || row >= int(p->children.size()))
        return QModelIndex();
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    const Node* n = nodeOf(child);
    return n && n->parent ? indexOf(n->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const Node* n = nodeOf(parent);
    return n ? int(n->children.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return true;
    const Node* n = nodeOf(parent);
    // An unread folder claims children so a view offers to expand it and then calls fetchMore;
    // once read, only real sub-folders count.
    return n && (!n->listed || !n->children.empty());
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* n = nodeOf(parent);
    return n && !n->listed;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    // Reads the node's sub-folders when a view first expands it; list ignores later calls.
    if (Node* n = nodeOf(parent))
        list(n);
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* n = nodeOf(index);
    if (!n)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The tree keeps exact names; DisplayName turns them into what is shown, with the full
        // path as the tooltip.
        return DisplayName(n->name);
    case Qt::ToolTipRole:
        return DisplayName(n->path);
    case Qt::DecorationRole:
        // No icon until SetFolderIcon supplies one.
        return icon_.isNull() ? QVariant() : QVariant(icon_);
    default:
        return QVariant();
    }
}

} // namespace nubo
