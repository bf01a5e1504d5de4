/*
 * Finds files or folders under a folder by name pattern and required attribute bits, and formats
 * each hit as a fixed-width text line. FileAttributes builds the bits from the stat mode, a
 * leading dot, write access and the user.DOSATTRIB extended attribute, which it reads through
 * DosAttributes. SplitSearchPath turns typed text into the folder and pattern that CFiles takes
 * through SetSearchDir and SetSearchSpec. Refresh then walks from that folder and fills hits_,
 * which the indexed getters and FormatDirEntry read; each getter returns an empty value for an
 * index outside the hits.
 */
#include "search/attrsearch.h"

#include "core/filenames.h"
#include "core/paths.h"
#include "fileops/folderwalker.h"

#include <QStorageInfo>

#include <cctype>
#include <sys/xattr.h>
#include <unistd.h>

namespace nubo {

// Reads at most eight hex digits after the prefix and stops at the first non-hex byte, such as the
// NUL. For example, "0x21" followed by a NUL gives end 4, and "21" parses to 33. It returns 0
// without the prefix, and also when no digit follows it, because toUInt fails on empty text.
int DosAttributes(const QByteArray& value)
{
    // The value starts with the attributes as hexadecimal text ("0x20"), ended by a NUL when
    // binary data follows.
    if (!value.startsWith("0x") && !value.startsWith("0X"))
        return 0;
    qsizetype end = 2;
    while (end < value.size() && end < 10 && std::isxdigit(static_cast<unsigned char>(value[end])))
        ++end;
    bool ok = false;
    const uint v = value.mid(2, end - 2).toUInt(&ok, 16);
    // Only the low byte is kept, so "0x120" yields 0x20.
    return ok ? int(v & 0xff) : 0;
}

// native is the path as bytes for the system calls; name only decides whether the file counts as
// hidden.
int FileAttributes(const QByteArray& native, const QString& name, const struct stat& st)
{
    int a = 0;
    if (S_ISDIR(st.st_mode))
        a |= fattr::Directory;
    if (name.startsWith(QLatin1Char('.')))
        a |= fattr::Hidden;
    // A file is read-only when its mode has no write bit or when access() refuses writing for this
    // process's user, as with a 0644 file owned by someone else.
    if ((st.st_mode & 0222) == 0 || ::access(native.constData(), W_OK) != 0)
        a |= fattr::ReadOnly;
    char buf[128];
    // lgetxattr reads the link itself rather than its target. A missing value, or one longer than
    // the buffer, gives n <= 0 and adds nothing.
    const ssize_t n = ::lgetxattr(native.constData(), "user.DOSATTRIB", buf, sizeof buf);
    if (n > 0)
        a |= DosAttributes(QByteArray(buf, n)) & (fattr::System | fattr::Archive);
    return a;
}

SearchPathParts SplitSearchPath(const QString& text, const QString& currentFolder)
{
    const auto isFolder = [](const QString& t) {
        // A FolderError result of 0 counts as an existing folder; "." and ".." count as folders
        // without asking it.
        return t == QLatin1String(".") || t == QLatin1String("..") || (!t.isEmpty() && FolderError(t) == 0);
    };
    if (text.trimmed().isEmpty())
        return { currentFolder, QStringLiteral("*.*") };
    // Typed blanks belong to the name only when a folder of that spelling exists.
    const QString t = isFolder(text) ? text : text.trimmed();
    if (isFolder(t))
        return { t, QStringLiteral("*.*") };
    SearchPathParts p;
    const qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        // rootPath is empty when the file system of currentFolder cannot be found, which is why
        // "/" is the fallback.
        p.folder = QStorageInfo(currentFolder).rootPath();
        if (p.folder.isEmpty())
            p.folder = QStringLiteral("/");
        p.pattern = t;
    } else {
        // A slash at index 0 means a file in the root, so the folder becomes "/" rather than empty
        // text.
        p.folder = slash == 0 ? QStringLiteral("/") : t.left(slash);
        p.pattern = t.mid(slash + 1);
    }
    // Text that ends in "/" but is not a folder leaves an empty pattern, which becomes "*.*".
    if (p.pattern.isEmpty())
        p.pattern = QStringLiteral("*.*");
    return p;
}

void CFiles::SetSearchDir(const QString& folder)
{
    // Keeps the rule that the stored folder always ends in "/"; empty input means the root.
    dir_ = folder.isEmpty() ? QStringLiteral("/") : folder;
    if (!dir_.endsWith(QLatin1Char('/')))
        dir_ += QLatin1Char('/');
}

void CFiles::SetSearchSpec(const QString& pattern)
{
    // Blank input becomes "*.*"; any other input is stored trimmed.
    spec_ = pattern.trimmed().isEmpty() ? QStringLiteral("*.*") : pattern.trimmed();
}

void CFiles::SetSearchType(int type)
{
    // Any other value leaves the current type unchanged.
    if (type == 0 || type == 1)
        type_ = type;
}

QString CFiles::File(int i) const
{
    return i >= 0 && i < hits_.size() ? hits_[i].name : QString();
}
QString CFiles::Path(int i) const
{
    return i >= 0 && i < hits_.size() ? hits_[i].folder : QString();
}
QString CFiles::PathFile(int i) const
{
    // Refresh stores every hit folder with a trailing "/", so plain concatenation gives the full
    // path.
    return i >= 0 && i < hits_.size() ? hits_[i].folder + hits_[i].name : QString();
}
qint64 CFiles::Length(int i) const
{
    return i >= 0 && i < hits_.size() ? hits_[i].length : 0;
}
QDateTime CFiles::Stamp(int i) const
{
    return i >= 0 && i < hits_.size() ? hits_[i].stamp : QDateTime();
}
int CFiles::Attr(int i) const
{
    return i >= 0 && i < hits_.size() ? hits_[i].attr : 0;
}
QString CFiles::DirEntry(int i) const
{
    return i >= 0 && i < hits_.size() ? FormatDirEntry(hits_[i]) : QString();
}

void CFiles::Refresh(const std::atomic<bool>* stop, std::atomic<int>* found)
{
    // Old hits go first, so a stopped run keeps only what this run found.
    hits_.clear();
    if (found)
        found->store(0);
    const std::atomic<bool> never { false };
    // Without a stop flag, a local flag that stays false is used, so the walk and the loops can
    // test halt without a null check.
    const std::atomic<bool>& halt = stop ? *stop : never;
    const bool folders = type_ == 1;
    // Directory is masked off, so only the four searchable bits count. For example, SearchAttr 3
    // requires both read-only and hidden, and 0 requires nothing.
    const int want = SearchAttr & (fattr::ReadOnly | fattr::Hidden | fattr::System | fattr::Archive);
    // Folders get length 0, and the stamp is the modification time in whole seconds. found is
    // updated after each append, so another thread can show the running count.
    const auto record = [&](const QString& folder, const WalkEntry& e, int attr) {
        Hit h;
        h.name = e.name;
        h.folder = folder;
        h.length = S_ISDIR(e.st.st_mode) ? 0 : qint64(e.st.st_size);
        h.stamp = QDateTime::fromSecsSinceEpoch(qint64(e.st.st_mtim.tv_sec));
        h.attr = attr;
        hits_ << h;
        if (found)
            found->store(int(hits_.size()));
    };
    WalkEntries(
        dir_, Recurse, halt, [&](const QString& folder, const QList<WalkEntry>& files, const QList<WalkEntry>& subs) {
            // The walker's folder may or may not end in "/"; the hit always stores it with one.
            const QString f = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
            // In folder mode each subfolder is recorded with its attributes; the pattern and the
            // required bits are not tested on this path.
            if (folders) {
                for (const WalkEntry& e : subs) {
                    // halt is checked before each entry, so a stop takes effect at the next entry
                    // and leaves earlier hits in place.
                    if (halt.load())
                        return;
                    record(f, e, FileAttributes(e.native, e.name, e.st));
                }
                return;
            }
            for (const WalkEntry& e : files) {
                if (halt.load())
                    return;
                if (!WildcardMatch(e.name, spec_))
                    continue;
                const int a = FileAttributes(e.native, e.name, e.st);
                // Every required bit must be set and extra bits are allowed; for example, want 2
                // accepts attribute 3.
                if ((a & want) == want)
                    record(f, e, a);
            }
        });
    hits_.squeeze();
}

namespace {

// Right-aligned in a field written whole (blanks too); a longer value keeps its last characters.
void putRight(QString& line, int column, int width, const QString& value)
{
    // For example, width 12 and "1,234,567,890,123" (17 characters) keeps ",567,890,123".
    line.replace(column, width, value.size() > width ? value.right(width) : value.rightJustified(width));
}

} // namespace

// Columns: the name from 0, the size in 15..26, the date in 29..36, the time in 39..44 and the
// letters from 47. Later fields overwrite the name, so a name longer than 15 characters is partly
// covered.
QString FormatDirEntry(const CFiles::Hit& h)
{
    QString line(52, QLatin1Char(' '));
    const QString name = h.name.left(52);
    line.replace(0, name.size(), name);
    QString size = QString::number(h.length);
    // Inserts a comma every three digits from the right; for a negative value the limit of 1 keeps
    // a comma from following the minus sign. For example, 1234567 becomes "1,234,567" and -123456
    // becomes "-123,456".
    for (qsizetype at = size.size() - 3; at > (h.length < 0 ? 1 : 0); at -= 3)
        size.insert(at, QLatin1Char(','));
    putRight(line, 15, 12, size);
    const QDateTime t = h.stamp.toLocalTime();
    // Month without a leading zero, then a two-digit day and year: month 3, day 7 and a year
    // ending in 24 give "3-07-24".
    putRight(line, 29, 8,
        QStringLiteral("%1-%2-%3")
            .arg(t.date().month())
            .arg(t.date().day(), 2, 10, QLatin1Char('0'))
            .arg(t.date().year() % 100, 2, 10, QLatin1Char('0')));
    // Twelve-hour clock in which hours 0 and 12 both show as 12; 13:05 gives "1:05p" and 00:30
    // gives "12:30a".
    const int hour = t.time().hour() % 12 == 0 ? 12 : t.time().hour() % 12;
    putRight(line, 39, 6,
        QStringLiteral("%1:%2%3")
            .arg(hour)
            .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
            .arg(t.time().hour() < 12 ? QLatin1Char('a') : QLatin1Char('p')));
    QString letters;
    if (h.attr & fattr::Directory)
        letters += QLatin1Char('d');
    if (h.attr & fattr::ReadOnly)
        letters += QLatin1Char('r');
    if (h.attr & fattr::System)
        letters += QLatin1Char('s');
    if (h.attr & fattr::Hidden)
        letters += QLatin1Char('h');
    if (h.attr & fattr::Archive)
        letters += QLatin1Char('a');
    // Letters go in the fixed order d, r, s, h, a; with all five they end at column 51, the last
    // of the 52.
    line.replace(47, letters.size(), letters);
    return line;
}

} // namespace nubo
