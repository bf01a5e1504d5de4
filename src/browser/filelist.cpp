/*
 * Reads a folder's plain file names with readdir, turns them into list entries filtered by a mask
 * and orders them for display. FileListState holds the entries in read order, numbered from 1, and
 * RowOrder is a permutation that maps display rows to entry indices; sorting changes only
 * RowOrder. Date, size and attribute details can be filled while building or later through
 * LoadListDetails, which SortMainList calls before any sort that needs them. Key sorts build
 * fixed-width text keys with an entry-index prefix and run a Hoare quicksort. The picture checks
 * walk the rows in display order.
 */
#include "browser/filelist.h"

#include "browser/mask.h"
#include "core/filenames.h"
#include "core/paths.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace nubo {

namespace {
// Pads or cuts a text to a field width.
QString field(const QString& s, int width)
{
    // Example: field("abc", 5) gives "abc  " and field("abcdef", 5) gives "abcde".
    return s.size() >= width ? s.left(width) : s.leftJustified(width, QLatin1Char(' '));
}

QString indexKey(int index, int width)
{
    // Example: index 7 at width 4 gives "0007", so these prefixes sort as text in numeric order.
    return QString::number(index).rightJustified(width, QLatin1Char('0'));
}

// Rebuilds the row order from sorted keys whose first `width` characters are entry indices.
QList<int> orderFromKeys(const QStringList& keys, int width)
{
    QList<int> order;
    order.reserve(keys.size());
    for (const QString& k : keys)
        order << QStringView(k).left(width).toInt() - 1;
    return order;
}

// Size field wide enough for any file (the old nine digits stop at 1 GB).
constexpr int kSizeWidth = 15;

bool isPlainFile(const QByteArray& dirPath, const dirent* d)
{
    if (d->d_type == DT_REG)
        return true;
    // Only an unknown type or a link needs stat. stat follows links, so a link to a regular file
    // is listed and a dangling link is not.
    if (d->d_type != DT_UNKNOWN && d->d_type != DT_LNK)
        return false;
    struct stat st;
    const QByteArray full = dirPath + '/' + d->d_name;
    return ::stat(full.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

int dosAttributes(const QByteArray& path)
{
    char buf[64];
    // One byte is kept free for the terminator written below.
    const ssize_t n = ::getxattr(path.constData(), "user.DOSATTRIB", buf, sizeof buf - 1);
    if (n <= 0)
        return 0;
    buf[n] = 0;
    // The text form is "0x" and hex digits; anything else carries no readable bits.
    if (n < 3 || buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X'))
        return 0;
    // Example: "0x24" gives 0x24 = 36, which holds both the system bit (4) and the archive bit
    // (32).
    return int(std::strtol(buf + 2, nullptr, 16) & 0xFFFF);
}
} // namespace

bool FolderMayHoldSystemMarks(const QString& folder)
{
    // Folders that came from a Windows share carry the mark themselves; elsewhere no file has one.
    char buf[64];
    // Only the folder's own attribute is probed; a folder without it saves a query per file in
    // ReadFolderNames.
    return ::getxattr(NativeName(WithoutTrailingSlash(folder)).constData(), "user.DOSATTRIB", buf, sizeof buf) >= 0;
}

QStringList ReadFolderNames(const QString& folder, int listAttributes, int* error)
{
    QStringList names;
    if (error)
        *error = 0;
    bool carried = true;
    // When the name cannot be carried into native bytes, the folder is reported missing (ENOENT)
    // without trying to open it.
    QByteArray dirPath = NativeName(WithoutTrailingSlash(folder), &carried);
    if (!carried) {
        if (error)
            *error = ENOENT;
        return names;
    }
    // An empty native path is the root, so it is opened as "/".
    DIR* dir = ::opendir(dirPath.isEmpty() ? "/" : dirPath.constData());
    if (!dir) {
        if (error)
            *error = errno;
        return names;
    }
    // Clearing the root path lets dirPath + '/' + name give "/name" rather than "//name" in the
    // per-file queries.
    if (dirPath == "/")
        dirPath.clear();
    const bool hidden = listAttributes & 2;
    const bool system = listAttributes & 4;
    const bool systemMarksPossible = FolderMayHoldSystemMarks(folder);
    while (const dirent* d = ::readdir(dir)) {
        // Dot names are hidden unless bit 2 is set, and "." and ".." are skipped even then.
        if (d->d_name[0] == '.' && !hidden)
            continue;
        if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
            continue;
        if (!isPlainFile(dirPath, d))
            continue;
        // The system mark needs a query per file: it is read only when system files are to be listed
        // apart, and then only for files that carry extended attributes at all.
        if (!system && systemMarksPossible && (dosAttributes(dirPath + '/' + d->d_name) & 4))
            continue;
        names << NameFromNative(QByteArrayView(d->d_name)); // exact bytes, whatever their encoding
    }
    ::closedir(dir);
    return names;
}

int FileAttributes(const QString& path)
{
    const QByteArray p = NativeName(path);
    // Only the system (4) and archive (32) bits are taken from the stored attribute. Hidden comes
    // from a leading dot and read-only from access(); for example, an unwritable ".x" gives 1|2 =
    // 3.
    int a = dosAttributes(p) & (4 | 32);
    if (FileNamePart(path).startsWith(QLatin1Char('.')))
        a |= 2;
    if (::access(p.constData(), W_OK) != 0)
        a |= 1;
    return a;
}

bool FillEntryDetails(FileListEntry& e, const QString& folder)
{
    const QString path = JoinPath(folder, e.name);
    // The extension is set even when stat fails, so name-based data stays complete for missing
    // files.
    e.extension = ExtensionPart(e.name);
    struct stat st;
    const bool found = ::stat(NativeName(path).constData(), &st) == 0;
    if (found) {
        // stat follows links, so a linked file shows its target's time and size.
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
        e.dateText = modified.toString(QLatin1String(kListDateFormat));
        e.size = st.st_size;
    } else {
        e.dateText.clear();
        e.size = 0;
    }
    e.attributes = FileAttributes(path);
    return found;
}

void BuildFileListEntries(FileListState& list, const MaskState& mask, const QString& folder, bool details,
    int progressThreshold, bool startingUp, ListProgressHost* progress)
{
    // A trailing "/" is added so that comparing with ListFolder, and joining names to it, always
    // use the same form.
    const QString listed = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The catalogue archive is kept only when the same folder is listed again.
    if (listed != list.ListFolder)
        list.CatalogArchive.clear(); // an archive of another folder
    list.ListFolder = listed;
    list.ListRebuilt = true;
    list.DetailsLoaded = false;
    list.CatalogAllFiles = false;
    list.FileList.clear();
    list.RowOrder.clear();
    list.SelectedCount = 0;

    const QStringList names = ReadFolderNames(list.ListFolder, mask.ListAttributes);
    const qsizetype total = names.size();
    const bool shown = progress && total > progressThreshold && !startingUp;
    if (shown)
        progress->ShowProgress(QStringLiteral("ファイルリストを作成中...."), false);
    list.FileList.reserve(total);
    QElapsedTimer tick;
    tick.start();
    for (qsizetype i = 0; i < total; ++i) {
        const QString& name = names[i];
        if (PassesMask(mask, name)) {
            FileListEntry e;
            // Numbers count only entries that pass the mask, starting at 1, so they match the
            // entry's position in FileList plus one.
            e.number = int(list.FileList.size()) + 1;
            e.name = name;
            if (details)
                FillEntryDetails(e, list.ListFolder);
            list.FileList << std::move(e);
        }
        // The bar moves a few times a second at most; each move lets the window breathe.
        if (shown && (tick.elapsed() >= 40 || i + 1 == total)) {
            progress->StepProgress(int((i + 1) * 100 / total), QString());
            tick.restart();
        }
    }
    if (details)
        list.DetailsLoaded = true;
    if (shown)
        progress->CloseProgress();
    if (!list.FileList.isEmpty())
        FileNameSort(list);
    list.SelectedCount = 0;
}

QString ListRowText(const FileListEntry& e)
{
    // The leading space matches the detail row's layout.
    return QLatin1Char(' ') + DisplayName(e.name);
}

QString DetailRowText(const FileListEntry& e)
{
    // Long names stay whole so that the row always gives its name back.
    return QLatin1Char(' ') + DisplayName(e.name).leftJustified(42, QLatin1Char(' ')) + QLatin1Char('\t') + e.dateText
        + QLatin1Char('\t') + QString::number(e.size);
}

void SortStrings(QStringList& array, int start, int length, int low, int high, int order)
{
    while (low < high) {
        // The pivot is copied because swaps move items, and a view into the middle slot would then
        // see another item.
        const QString pivot = array[(low + high) / 2].mid(start - 1, length);
        const QStringView pv(pivot);
        // mid then left stays in range on short strings; a key shorter than the field compares by
        // what it has.
        auto sub = [&](int k) { return QStringView(array[k]).mid(start - 1).left(length); };
        int i = low, j = high;
        do {
            // Order 2 flips both scans, so the partition puts larger keys first.
            if (order == 2) {
                while (sub(i).compare(pv) > 0)
                    ++i;
                while (sub(j).compare(pv) < 0)
                    --j;
            } else {
                while (sub(i).compare(pv) < 0)
                    ++i;
                while (sub(j).compare(pv) > 0)
                    --j;
            }
            if (i <= j) {
                array.swapItemsAt(i, j);
                ++i;
                --j;
            }
        } while (j >= i);
        // Recurse into the smaller side, loop on the larger: no deep stacks on big folders.
        if (j - low < high - i) {
            if (low < j)
                SortStrings(array, start, length, low, j, order);
            low = i;
        } else {
            if (i < high)
                SortStrings(array, start, length, i, high, order);
            high = j;
        }
    }
}

int SortIndexWidth(int count)
{
    // Example: 300 files give 4, and 12345 files give 5.
    return std::max(4, int(QString::number(count).size()));
}

namespace {
// Compares two names as their blank-padded 50-character sort fields would compare.
int nameFieldCompare(QStringView a, QStringView b)
{
    // Comparing as if blank-padded avoids building 50-character keys for each name.
    a = a.left(50);
    b = b.left(50);
    const qsizetype n = std::min(a.size(), b.size());
    if (const int c = a.left(n).compare(b.left(n)))
        return c < 0 ? -1 : 1;
    // The shorter field goes on with blanks.
    for (qsizetype k = n; k < a.size(); ++k)
        if (a[k] != u' ')
            return a[k].unicode() < u' ' ? -1 : 1;
    for (qsizetype k = n; k < b.size(); ++k)
        if (b[k] != u' ')
            return b[k].unicode() < u' ' ? 1 : -1;
    return 0;
}

// The same quicksort as SortStrings, over entry indices, without building key texts.
template <class Compare> void sortIndices(QList<int>& idx, int low, int high, const Compare& cmp)
{
    while (low < high) {
        // The pivot is an entry index held by value, so swapping slots does not change what it
        // compares as.
        const int pivot = idx[(low + high) / 2];
        int i = low, j = high;
        do {
            while (cmp(idx[i], pivot) < 0)
                ++i;
            while (cmp(idx[j], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(idx[i], idx[j]);
                ++i;
                --j;
            }
        } while (j >= i);
        if (j - low < high - i) {
            if (low < j)
                sortIndices(idx, low, j, cmp);
            low = i;
        } else {
            if (i < high)
                sortIndices(idx, i, high, cmp);
            high = j;
        }
    }
}
} // namespace

void FileNameSort(FileListState& list)
{
    const int n = list.FileCount();
    // The starting order is the read order; only the permutation is sorted, so FileList and the
    // entry numbers stay as they are.
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    const QList<FileListEntry>& entries = list.FileList;
    sortIndices(order, 0, n - 1, [&](int a, int b) { return nameFieldCompare(entries[a].name, entries[b].name); });
    list.RowOrder = std::move(order);
}

void LoadListDetails(FileListState& list)
{
    if (list.DetailsLoaded)
        return;
    // The flag is set before filling, so a second call does nothing even if some files have
    // vanished meanwhile.
    list.DetailsLoaded = true;
    for (FileListEntry& e : list.FileList)
        FillEntryDetails(e, list.ListFolder);
}

QString SortKeyField(int key, const QString& name, const QString& extension, std::int64_t size,
    const QString& dateText, int* width)
{
    switch (key) {
    case 1:
        return field(name, *width = 50);
    case 2:
        return field(extension, *width = 3);
    case 3:
        // Zero-padding makes text order match numeric order: 1234 becomes "000000000001234", which
        // sorts after "000000000000999".
        return QString::number(size).rightJustified(*width = kSizeWidth, QLatin1Char('0'));
    case 4:
        // The date text is 16 characters, so the field pads one blank. Missing dates become all
        // blanks and sort first in ascending order.
        return field(dateText, *width = 17);
    default:
        *width = 0;
        return QString();
    }
}

void SortMainList(FileListState& list, int key, int order)
{
    // Name sorts (key 0 or 1) can work without details; any other key loads them first.
    if (key != 0 && !list.DetailsLoaded)
        LoadListDetails(list);
    const int n = list.FileCount();
    const int w = SortIndexWidth(n);
    int width = 0;
    QStringList keys;
    keys.reserve(n);
    for (int i = 0; i < n; ++i) {
        const FileListEntry& e = list.FileList[i];
        // The index prefix makes every key unique and lets orderFromKeys recover each entry after
        // sorting. For example, entry 2 with size 500 gives "0002000000000000500".
        keys << indexKey(i + 1, w) + SortKeyField(key, e.name, e.extension, e.size, e.dateText, &width);
    }
    // With no field, the sort runs on the index prefix itself, giving read order when ascending or
    // its reverse when descending.
    if (width == 0)
        SortStrings(keys, 1, w, 0, n - 1, order);
    else
        SortStrings(keys, w + 1, width, 0, n - 1, order);
    list.RowOrder = orderFromKeys(keys, w);
}

bool FolderHasPicture(const FileListState& list, const PictureTest& isPicture, bool bmpExistNoChk,
    int progressThreshold, bool startingUp, ListProgressHost* progress)
{
    // bmpExistNoChk skips the scan and answers true without looking at the rows.
    if (bmpExistNoChk)
        return true;
    const int rows = list.RowCount();
    const bool shown = progress && rows > progressThreshold && !startingUp;
    if (shown)
        progress->ShowProgress(QStringLiteral("画像ファイルの存在チェック中...."), true);
    bool found = false;
    QElapsedTimer tick;
    tick.start();
    for (int r = 0; r < rows; ++r) {
        const QString name = list.EntryOfRow(r)->name;
        if (isPicture(JoinPath(list.ListFolder, name))) {
            if (shown)
                progress->StepProgress(100, name);
            found = true;
            break;
        }
        if (shown && tick.elapsed() >= 40) {
            // Example: with 400 rows, row 100 shows 25 percent. The bar is updated at most every
            // 40 ms.
            progress->StepProgress(r * 100 / rows, name);
            tick.restart();
        }
    }
    if (shown)
        progress->CloseProgress();
    return found;
}

int CountListedPictures(const FileListState& list, int mode, const PictureTest& isPicture,
    const std::function<int(const QString&)>& archivePictureCount)
{
    int count = 0;
    for (int r = 0; r < list.RowCount(); ++r) {
        const QString path = JoinPath(list.ListFolder, list.EntryOfRow(r)->name);
        if (!isPicture(path))
            continue;
        // Mode 2 counts every accepted row, archives included. Mode 1 adds an lzh archive only
        // when archivePictureCount is set and reports at least one picture. Mode 0 never counts an
        // archive.
        const bool lzh = ExtensionPart(path) == QLatin1String("lzh");
        if (mode == 2 || !lzh)
            ++count;
        else if (mode == 1 && archivePictureCount && archivePictureCount(path) > 0)
            ++count;
    }
    return count;
}

} // namespace nubo
