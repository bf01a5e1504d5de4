/*
 * Builds, parses, loads and saves the alias list file, and keeps the recent-folder list of the
 * alias register. An entry is one string, a padded name, a TAB and a folder: AliasEntry builds it
 * and AliasName/AliasFolder take it apart. SplitDirList decodes file bytes and sorts each line
 * into accepted entries or passed-over lines. SaveDirList reads the file again before writing so
 * those passed-over lines survive after the new entries. RegisterAlias replaces or adds by trimmed
 * name and re-sorts, while the recent folders live in the settings store as a count plus numbered
 * keys.
 */
#include "settings/dirlist.h"

#include "core/filenames.h"
#include "core/inistore.h"
#include "core/textfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

QString AliasEntry(const QString& name, const QString& folder)
{
    // Example: name "home" becomes "home" plus 44 spaces, then TAB, then the trimmed folder; a
    // 60-character name keeps only its first 48.
    return name.left(kAliasNameWidth).leftJustified(kAliasNameWidth, QLatin1Char(' ')) + QLatin1Char('\t')
        + folder.trimmed();
}

QString AliasName(const QString& entry)
{
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    // Without a TAB the whole line counts as the name; AliasFolder then gives an empty string, so
    // such a line is never accepted.
    return (tab < 0 ? entry : entry.left(tab)).trimmed();
}

QString AliasFolder(const QString& entry)
{
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : entry.mid(tab + 1).trimmed();
}

namespace {
// A line is accepted only when it is non-empty, at most kMaxAliasLine characters, holds a TAB,
// holds no control character other than TAB, and has a non-empty folder after the TAB.
bool acceptable(const QString& line)
{
    if (line.isEmpty() || line.size() > kMaxAliasLine || !line.contains(QLatin1Char('\t')))
        return false;
    // A CR in the middle of a line is caught here; only a final CR is chopped before this check.
    const bool control = std::any_of(
        line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
    return !control && !AliasFolder(line).isEmpty();
}

// The whole file, or nothing when it is there but cannot be read whole (too big, not a plain
// file, unreadable). Never waits on a FIFO.
enum class Read { Missing, Whole, Refused };
Read readWhole(const QString& path, QByteArray* bytes)
{
    bool carried = true;
    const QByteArray native = NativeName(path, &carried);
    // A path that cannot be carried into the native encoding is refused rather than opened under a
    // different name.
    if (!carried || native.isEmpty())
        return Read::Refused;
    // O_NONBLOCK keeps the open from blocking on a FIFO, and fstat below then turns away anything
    // that is not a regular file.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Read::Missing : Read::Refused;
    struct stat st;
    Read result = Read::Refused;
    // The size comes from fstat, so a file over kMaxDirListBytes is never read and stays Refused.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxDirListBytes) {
        bytes->resize(st.st_size);
        qint64 got = 0;
        while (got < st.st_size) {
            const ssize_t n = ::read(fd, bytes->data() + got, size_t(st.st_size - got));
            if (n < 0 && errno == EINTR)
                continue;
            // A read error or an early end of file, such as a file that shrank, leaves got short
            // of st_size and the result Refused.
            if (n <= 0)
                break;
            got += n;
        }
        if (got == st.st_size)
            result = Read::Whole;
    }
    ::close(fd);
    return result;
}
} // namespace

DirListLines SplitDirList(const QByteArray& bytes)
{
    DirListLines out;
    // Over the limit nothing is split, so both lists stay empty and complete is false.
    if (bytes.size() > kMaxDirListBytes) {
        out.complete = false;
        return out;
    }
    const QString text = DecodeText(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline would leave one empty last line; it is dropped. Empty lines elsewhere fall
    // into neither list and are lost.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Once kMaxAliases entries are taken, further lines go to rejected even when acceptable,
        // so a save still keeps them.
        if (out.entries.size() < kMaxAliases && acceptable(line))
            out.entries << line;
        else if (!line.isEmpty())
            out.rejected << line;
    }
    return out;
}

QStringList ParseDirList(const QByteArray& bytes)
{
    return SplitDirList(bytes).entries;
}

QStringList LoadDirList(const QString& path)
{
    QByteArray bytes;
    // Missing and Refused both yield an empty list.
    if (readWhole(path, &bytes) != Read::Whole)
        return {};
    return ParseDirList(bytes);
}

bool SaveDirList(const QString& path, const QStringList& entries)
{
    // Lines the reader passed over stay as they were; a file that was not read whole is left
    // alone.
    QByteArray old;
    const Read r = readWhole(path, &old);
    // A missing file goes on with empty old bytes, so nothing is carried over and a new file is
    // written.
    if (r == Read::Refused)
        return false;
    const DirListLines before = SplitDirList(old);
    QString text;
    for (const QString& e : entries)
        text += e + QLatin1Char('\n');
    // The new entries come first, then the lines the reader passed over, each ending in LF before
    // WriteTextFile applies CR LF.
    for (const QString& e : before.rejected)
        text += e + QLatin1Char('\n');
    return WriteTextFile(path, text, LineEnd::CrLf);
}

void SortAliases(QStringList& entries)
{
    // Whole entry strings are compared case-insensitively; the stable sort keeps equal entries in
    // their existing order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void RegisterAlias(QStringList& entries, const QString& name, const QString& folder)
{
    const QString entry = AliasEntry(name, folder);
    // The key comes from the built entry, so a long name is cut to 48 characters before it is
    // compared. The comparison is case-sensitive, and only the first match is replaced.
    const QString key = AliasName(entry);
    bool replaced = false;
    for (QString& e : entries) {
        if (AliasName(e) == key) {
            e = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries << entry;
    SortAliases(entries);
}

QString RecentFolderForm(const QString& folder)
{
    QString f = folder.trimmed();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

void PushRecentFolder(QStringList& recent, const QString& folder)
{
    const QString f = RecentFolderForm(folder);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        // A case-insensitive match moves the stored item to the top, keeping its stored spelling
        // rather than f.
        if (recent[i].compare(f, Qt::CaseInsensitive) == 0) {
            recent.move(i, 0);
            return;
        }
    }
    // Trimming from the end until one slot is free keeps the list at most kMaxRecentFolders long
    // after the prepend.
    while (recent.size() >= kMaxRecentFolders)
        recent.removeLast();
    recent.prepend(f);
}

QStringList ReadRecentFolders(const IniStore& ini)
{
    // The stored count is clamped to 0..kMaxRecentFolders, so a negative or oversized value cannot
    // make the loop run wild.
    const int n = qBound(0, int(ini.Read(keys::RegDirCnt)), kMaxRecentFolders);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        QString v = ini.ReadIniString(keys::RedDir.Section(), keys::RedDir.Numbered(i, 2), QString());
        // Text from a NUL onward is dropped, and blank values are skipped, so the result can be
        // shorter than the stored count.
        const qsizetype nul = v.indexOf(QChar(0));
        if (nul >= 0)
            v.truncate(nul);
        if (!v.trimmed().isEmpty())
            out << v.trimmed();
    }
    return out;
}

void WriteRecentFolders(IniStore& ini, const QStringList& recent)
{
    ini.BeginBatch();
    ini.Write(keys::RegDirCnt, recent.size());
    for (qsizetype i = 0; i < recent.size(); ++i)
        ini.WriteIniString(keys::RedDir.Section(), keys::RedDir.Numbered(i, 2), recent[i].trimmed());
    ini.EndBatch();
}

QStringList AutoAliases(const QStringList& folders, const QString& pattern)
{
    QStringList out;
    // Example: with two folders and pattern "*.jpg", the tail is "jpg" and the names are "000jpg"
    // and "001jpg"; from 1000 onward the number is wider than three digits.
    const QString tail = pattern.trimmed().right(3);
    for (qsizetype i = 0; i < folders.size(); ++i)
        out << AliasEntry(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + tail, folders[i]);
    return out;
}

} // namespace nubo
