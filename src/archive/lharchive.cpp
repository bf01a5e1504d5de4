/*
 * Implements listing, extracting, verifying, reading, adding, deleting and renaming the members of
 * LHA archives on top of the header reader and the codec. Each public operation first calls
 * OpenArchive, which reads all headers into an Opened that holds the open file and its entries.
 * Extraction walks those entries and maps each path to parts under the destination. It makes
 * folders without passing through links, then writes each file through a temp file in its folder
 * and each link through a temp name and a rename. Add, Delete and Rename build a list of Planned
 * items in output order and hand it to WriteArchive. WriteArchive copies old members, re-heads
 * renamed ones and packs new files into a replacement file, which is committed only when every
 * item was written. Paths on disk go through their exact native bytes, so names that are not UTF-8
 * keep their bytes.
 */
#include "archive/lharchive.h"

#include "archive/lhacodec.h"
#include "core/filenames.h"
#include "core/tempfile.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Messages of this category at info level and above are shown unless configured otherwise.
Q_LOGGING_CATEGORY(lcLha, "nubo.archive", QtInfoMsg)

namespace nubo::lha {

namespace {

// The exact bytes of a path (names that are not UTF-8 included).
QByteArray Local(const QString& s)
{
    return NativeName(s);
}

// Returns false when the name cannot be turned into native bytes or the call fails; follow chooses
// stat (through links) over lstat (the link itself).
bool StatExact(const QString& path, struct stat* st, bool follow)
{
    bool ok = true;
    const QByteArray p = NativeName(path, &ok);
    return ok && (follow ? ::stat(p.constData(), st) : ::lstat(p.constData(), st)) == 0;
}

// Makes a folder and the folders above it, by the exact bytes of its name.
bool MakePath(const QString& path)
{
    const QByteArray p = Local(path);
    // Each prefix ending just before a '/' is made, and then the whole path. For "/a/b" the loop
    // skips at=1, makes "/a" at at=2 and "/a/b" at at=4; starting at 1 avoids an empty prefix for
    // an absolute path.
    for (qsizetype at = 1; at <= p.size(); ++at) {
        if (at < p.size() && p[at] != '/')
            continue;
        // An existing entry of any kind is let through here; the final check decides.
        if (::mkdir(p.left(at).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST also covers a file or a link of that name, so success needs the path to resolve to a
    // folder now (stat follows links).
    struct stat st;
    return ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Everything below a folder (links not followed into), as paths, sorted; folders with a flag.
void ListTree(const QString& folder, QList<QPair<QString, bool>>* out)
{
    // A folder that cannot be opened adds nothing and reports nothing.
    DIR* d = ::opendir(Local(folder).constData());
    if (!d)
        return;
    QList<QPair<QString, bool>> here;
    // Entries of one folder are collected and the directory is closed before recursing, so only
    // one handle is open at a time; the order is readdir's, and Add sorts the full list
    // afterwards.
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const QString path = folder + QLatin1Char('/') + NameFromNative(QByteArray(e->d_name));
        struct stat st;
        // lstat, so a link is listed as a non-folder and never descended into; an entry that
        // vanished meanwhile is skipped.
        if (!StatExact(path, &st, false))
            continue;
        here.append({ path, S_ISDIR(st.st_mode) });
    }
    ::closedir(d);
    // Each folder is appended before its contents.
    for (const auto& entry : here) {
        out->append(entry);
        if (entry.second)
            ListTree(entry.first, out);
    }
}

bool GlobMatch(const QString& text, const QString& pattern)
{
    // Without '*' or '?' the pattern is compared literally, so brackets in names have no special
    // meaning then.
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return text == pattern;
    // The unanchored conversion is wrapped in ^ and $ here, so the wildcard has to cover the whole
    // text.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
        pattern, QRegularExpression::UnanchoredWildcardConversion));
    return QRegularExpression(QLatin1Char('^') + re.pattern() + QLatin1Char('$')).match(text).hasMatch();
}

// Full-name match only: exact, a folder holding the member, or a wildcard over the whole name.
bool StrictMatch(const QString& member, const QString& pattern)
{
    return member == pattern || member.startsWith(pattern + QLatin1Char('/')) || GlobMatch(member, pattern);
}

bool MatchesAny(const QString& member, const QStringList& patterns, bool loose)
{
    // No patterns means every member. The loose form adds MemberMatches' last-part match and is
    // used by Extract; Delete uses the strict form.
    if (patterns.isEmpty())
        return true;
    for (const QString& p : patterns)
        if (loose ? MemberMatches(member, p) : StrictMatch(member, p))
            return true;
    return false;
}

QString Errno(const QString& what, int err)
{
    // Formats "what: reason" with the C library's text for err.
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

// Makes destDir/rel's folders, refusing to pass through links or non-folders. Returns the
// folder path or an empty string with *error.
QString MakeFolders(const QString& destDir, const QStringList& parts, QString* error)
{
    // Parts are appended one at a time, so each level is checked with lstat before the next one is
    // entered; a link to a folder is refused like a file.
    QString dir = destDir;
    for (const QString& part : parts) {
        dir += QLatin1Char('/') + part;
        struct stat st {};
        const QByteArray p = Local(dir);
        if (::lstat(p.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
                *error = dir + QStringLiteral(": is a link or not a folder; not followed");
                return {};
            }
            continue;
        }
        if (::mkdir(p.constData(), 0777) != 0 && errno != EEXIST) {
            *error = Errno(dir, errno);
            return {};
        }
    }
    // With no parts this is destDir itself; Extract passes a non-empty destination, so an empty
    // return means failure.
    return dir;
}

// The member's place under the destination as path parts; empty with *error when it would
// leave the destination.
QStringList SafeParts(const Entry& e, QString* error)
{
    // A leading separator (archivers that store the path from the drive's root) is taken as
    // relative to the destination; a drive letter is refused.
    const QString name = e.path;
    // Any name whose second character is ':' counts as a drive path, e.g. "C:foo" or "c:/x".
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) {
        *error = name + QStringLiteral(": absolute path refused");
        return {};
    }
    // The message quotes only the part before the NUL.
    if (name.contains(QChar(0))) {
        *error = name.left(name.indexOf(QChar(0))) + QStringLiteral(": name with a NUL byte refused");
        return {};
    }
    QStringList parts;
    // Empty parts are dropped, so "/a//b" gives {a, b}, and a leading '/' lands under the
    // destination.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // ".." is refused wherever it appears, even in "a/../b", which would stay inside.
        if (part == QLatin1String("..")) {
            *error = name + QStringLiteral(": path leads outside the destination; refused");
            return {};
        }
        parts << part;
    }
    // A name made only of separators and dots yields no parts; callers treat an empty list as
    // failure, with *error set in every such case.
    if (parts.isEmpty())
        *error = name + QStringLiteral(": empty member name");
    return parts;
}

// Links extracted so far: their place under the destination ('/' between parts) -> target.
using ExtractedLinks = QHash<QString, QString>;

// Whether a link at `parts` pointing at `target` resolves inside the destination. The walk
// follows the links extracted before it ("y -> ." makes "y/y/../.." climb two levels) and any
// link already in the destination; a NUL would cut the target short, so it is refused too.
bool LinkStaysInside(
    const QString& destDir, const QStringList& parts, const QString& target, const ExtractedLinks& links)
{
    if (target.isEmpty() || target.contains(QChar(0)))
        return false;
    // Resolution starts in the link's own folder: for parts {a, l} that is {a}.
    QStringList at = parts.mid(0, parts.size() - 1); // the folder holding the link
    // Kept empty parts come from repeated or trailing slashes and are skipped in the loop.
    QStringList pending = target.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (target.startsWith(QLatin1Char('/')))
        return false;
    // Counts the links expanded; more than 40 is treated as a loop.
    int followed = 0;
    while (!pending.isEmpty()) {
        const QString t = pending.takeFirst();
        if (t.isEmpty() || t == QLatin1String("."))
            continue;
        if (t == QLatin1String("..")) {
            // ".." at the destination's top would leave it.
            if (at.isEmpty())
                return false;
            at.removeLast();
            continue;
        }
        at << t;
        const QString here = at.join(QLatin1Char('/'));
        QString via;
        // A link made earlier in this run is taken from the map. Otherwise the real entry is
        // checked with lstat, and a missing entry or a non-link is walked as a plain part.
        if (const auto it = links.constFind(here); it != links.cend()) {
            via = *it;
        } else {
            struct stat st { };
            if (::lstat(Local(destDir + QLatin1Char('/') + here).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
                continue;
            QByteArray buf(4096, Qt::Uninitialized);
            const ssize_t n = ::readlink(Local(destDir + QLatin1Char('/') + here).constData(), buf.data(), buf.size());
            // A target that fills the whole buffer may be cut short, so it is refused along with
            // read errors.
            if (n <= 0 || n >= buf.size())
                return false;
            via = NameFromNative(QByteArrayView(buf.constData(), n));
        }
        if (++followed > 40 || via.isEmpty() || via.startsWith(QLatin1Char('/')))
            return false; // a loop of links, or one leading anywhere
        // The link's own name is replaced by its target's parts, in front of what remains.
        // Example: at {} with part "y" where y -> "../x": at becomes {y} and then {} again,
        // pending becomes {"..", "x", ...}, and that ".." fails at the top.
        at.removeLast();
        pending = via.split(QLatin1Char('/'), Qt::KeepEmptyParts) + pending;
    }
    return true;
}

// Loops over short writes and retries on EINTR; any other error returns false and leaves errno for
// the caller's message.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Copies size bytes from offset in reads of up to 64 KiB; a read of 0 before the end means the
// archive is cut short.
bool CopyRange(QFile& from, qint64 offset, qint64 size, QIODevice& to, QString* error)
{
    if (!from.seek(offset)) {
        *error = QStringLiteral("archive cannot be read");
        return false;
    }
    std::vector<char> buf(1 << 16);
    while (size > 0) {
        const qint64 got = from.read(buf.data(), std::min<qint64>(size, static_cast<qint64>(buf.size())));
        if (got <= 0) {
            *error = QStringLiteral("archive ends inside a member");
            return false;
        }
        if (to.write(buf.data(), got) != got) {
            *error = QStringLiteral("the new archive could not be written");
            return false;
        }
        size -= got;
    }
    return true;
}

// Keeps the archive open next to its entries, because decoding and copying seek back into the file
// by each entry's offsets.
struct Opened {
    QFile file;
    QList<Entry> entries;
};

// On a damaged header, the entries read before it stay in o->entries even though false is
// returned; ReadEntries and Verify pass them on.
bool OpenArchive(const QString& archive, Opened* o, QString* error)
{
    if (!OpenExact(o->file, archive)) {
        *error = Errno(archive, errno);
        return false;
    }
    QString err;
    if (!ReadAllHeaders(o->file, o->file.size(), &o->entries, &err)) {
        *error = archive + QStringLiteral(": ") + err;
        return false;
    }
    return true;
}

// The decoded bytes go to sink, and Decode reports the CRC over them. The CRC is compared only for
// members that carry one, such as non-folders.
bool DecodeEntry(QFile& f, const Entry& e, const Sink& sink, QString* error)
{
    // Unknown methods are refused before any data is read, with the raw five-byte id in the
    // message.
    if (e.method == Method::Unknown) {
        *error = e.path + QStringLiteral(": unknown method ") + QString::fromLatin1(e.methodId);
        return false;
    }
    if (!f.seek(e.dataOffset)) {
        *error = e.path + QStringLiteral(": cannot be read");
        return false;
    }
    // Starts at 0, as Crc16's LHA form expects.
    std::uint16_t crc = 0;
    QString err;
    if (!Decode(e.method, f, e.packedSize, e.size, sink, &crc, &err)) {
        *error = e.path + QStringLiteral(": ") + err;
        return false;
    }
    if (e.hasCrc && crc != e.crc) {
        *error = e.path + QStringLiteral(": CRC error");
        return false;
    }
    return true;
}

bool ExtractFile(QFile& f, const Entry& e, const QString& dir, const QString& name, QString* error)
{
    const QString finalPath = dir + QLatin1Char('/') + name;
    struct stat st {};
    // A folder at the final path cannot be replaced by the file, so this case is refused before
    // anything is written.
    if (::lstat(Local(finalPath).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = e.path + QStringLiteral(": a folder of that name is in the way");
        return false;
    }
    // Killed while extracting, the program leaves no half file behind.
    QByteArray tmpl;
    // The temp file is made in the target folder itself; tmpl receives its name for
    // PlaceFolderTemp or DropFolderTemp.
    const int fd = OpenFolderTemp(Local(dir), 0600, &tmpl);
    if (fd < 0) {
        *error = Errno(e.path, errno);
        return false;
    }
    bool writeFailed = false;
    // Runs of zeros become holes, so a sparse file stays sparse.
    off_t written = 0;
    bool holeAtEnd = false;
    // Data is handled in 4096-byte slices. Only a full slice of zeros becomes a hole; a shorter
    // slice, such as the tail of a call, is always written.
    const Sink sink = [&](const std::uint8_t* p, std::size_t n) {
        const std::size_t kChunk = 4096;
        for (std::size_t at = 0; at < n; at += kChunk) {
            const std::size_t len = std::min(kChunk, n - at);
            // A slice is all zero when its first byte is 0 and every byte equals the next, which
            // one memcmp of the slice against itself shifted by one byte checks.
            const bool zero = len == kChunk && p[at] == 0 && std::memcmp(p + at, p + at + 1, len - 1) == 0;
            if (zero) {
                // Seeking past the written part leaves space that reads back as zeros.
                if (::lseek(fd, static_cast<off_t>(len), SEEK_CUR) < 0) {
                    writeFailed = true;
                    return false;
                }
                // A file that ends in a hole would be short by that hole: 8192 zero bytes mean two
                // seeks, written = 8192 and a file size of 0 until the ftruncate below.
                holeAtEnd = true;
            } else if (!WriteAll(fd, p + at, len)) {
                writeFailed = true;
                return false;
            } else {
                holeAtEnd = false;
            }
            // Counts skipped and written slices alike, so it is the logical file size.
            written += static_cast<off_t>(len);
        }
        return true;
    };
    bool ok = DecodeEntry(f, e, sink, error);
    // When the sink stopped on a failed write or seek, the message gives the system's reason for
    // that failure.
    if (writeFailed)
        *error = Errno(e.path, errno);
    if (ok && holeAtEnd && ::ftruncate(fd, written) != 0) {
        *error = Errno(e.path, errno);
        ok = false;
    }
    if (ok) {
        // Stored permissions, but always readable and writable by the user who extracts.
        const mode_t mode = e.unixMode ? ((*e.unixMode & 0755) | 0600) : 0644;
        ::fchmod(fd, mode);
        // Access and modification times both become the stored mtime; failures of fchmod and
        // futimens are not reported.
        const struct timespec times[2] = { { e.mtime, 0 }, { e.mtime, 0 } };
        ::futimens(fd, times);
    }
    if (ok) {
        // The temp file gets its final name only after decoding, the CRC, the size and the
        // metadata are done.
        if (const int err = PlaceFolderTemp(fd, tmpl, Local(finalPath)); err != 0) {
            *error = Errno(e.path, err);
            ok = false;
        }
    }
    // A failing close also counts as failure while nothing else has failed yet.
    if (::close(fd) != 0 && ok) {
        *error = Errno(e.path, errno);
        ok = false;
    }
    // Removes the temp file on every failure path after it was opened.
    if (!ok)
        DropFolderTemp(tmpl);
    return ok;
}

bool ExtractLink(const Entry& e, const QString& destDir, const QStringList& parts, const QString& dir,
    ExtractedLinks* links, QString* error)
{
    // The target is checked against the destination and against the links already made in this
    // run.
    if (!LinkStaysInside(destDir, parts, e.linkTarget, *links)) {
        *error = e.path + QStringLiteral(": link pointing outside the destination refused");
        return false;
    }
    const QString finalPath = dir + QLatin1Char('/') + parts.last();
    // symlink cannot replace an existing entry, so the link is made under a per-process temporary
    // name and then renamed over the final path; a leftover of that name is unlinked first.
    const QByteArray tmp = Local(dir + QStringLiteral("/.nubo-lha-link-") + QString::number(::getpid()));
    ::unlink(tmp.constData());
    if (::symlink(Local(e.linkTarget).constData(), tmp.constData()) != 0 ||
        ::rename(tmp.constData(), Local(finalPath).constData()) != 0) {
        *error = Errno(e.path, errno);
        ::unlink(tmp.constData());
        return false;
    }
    // Stored by its place relative to the destination, so the checks of later links can follow it.
    links->insert(parts.join(QLatin1Char('/')), e.linkTarget);
    return true;
}

// Writes one member from a file on disk: lh5 when it shrinks, stored otherwise.
bool WriteMember(QFile& out, const QString& source, const QString& member, QString* error)
{
    QFile in;
    struct stat st;
    if (!OpenExact(in, source) || ::fstat(in.handle(), &st) != 0) {
        *error = Errno(source, errno);
        return false;
    }
    Entry e;
    e.rawPath = EncodeName(member);
    e.path = member;
    e.size = static_cast<std::uint64_t>(in.size());
    e.packedSize = e.size;
    e.mtime = st.st_mtime;
    // Regular-file type bits plus the source's permission bits masked with 0755.
    e.unixMode = static_cast<std::uint16_t>(0100000 | (st.st_mode & 0755));
    e.methodId = "-lh5-";
    e.method = Method::Lh5;
    // The header is written first with provisional sizes and rewritten at headerAt once they are
    // known. This needs the rebuilt header to be exactly as long, which the size comparison at the
    // end enforces.
    const qint64 headerAt = out.pos();
    const QByteArray placeholder = BuildLevel2Header(e);
    if (out.write(placeholder) != placeholder.size()) {
        *error = QStringLiteral("the new archive could not be written");
        return false;
    }
    const qint64 dataAt = out.pos();
    std::uint64_t packed = 0;
    std::uint16_t crc = 0;
    QString err;
    // An empty file skips packing. A false result with an empty message falls back to storing the
    // file, while a message means a real error.
    bool packedOk = e.size > 0 && EncodeLh5(in, e.size, out, e.size, &packed, &crc, &err);
    if (!packedOk && !err.isEmpty()) {
        *error = source + QStringLiteral(": ") + err;
        return false;
    }
    if (!packedOk) {
        // Stored: start again from the beginning of the data.
        if (!in.seek(0) || !out.seek(dataAt)) {
            *error = source + QStringLiteral(": cannot be read again");
            return false;
        }
        e.methodId = "-lh0-";
        e.method = Method::Stored;
        crc = 0;
        std::vector<char> buf(1 << 16);
        std::uint64_t left = e.size;
        while (left > 0) {
            const qint64 got = in.read(buf.data(), static_cast<qint64>(std::min<std::uint64_t>(left, buf.size())));
            if (got <= 0) {
                *error = source + QStringLiteral(": the file could not be read to its end");
                return false;
            }
            // No codec runs for stored data, so the CRC is computed here over the raw bytes.
            crc = Crc16(crc, buf.data(), static_cast<std::size_t>(got));
            if (out.write(buf.data(), got) != got) {
                *error = QStringLiteral("the new archive could not be written");
                return false;
            }
            left -= static_cast<std::uint64_t>(got);
        }
        packed = e.size;
        // Truncates after the stored data, since the abandoned packed output may have run further.
        if (!out.resize(out.pos())) {
            *error = QStringLiteral("the new archive could not be written");
            return false;
        }
    }
    e.packedSize = packed;
    e.crc = crc;
    const qint64 end = out.pos();
    const QByteArray header = BuildLevel2Header(e);
    // A header of another length would overwrite the data, so that case fails; the device is then
    // put back at the end for the next member.
    if (header.size() != placeholder.size() || !out.seek(headerAt) || out.write(header) != header.size() ||
        !out.seek(end)) {
        *error = QStringLiteral("the new archive could not be written");
        return false;
    }
    return true;
}

// A folder member has no data and no CRC. Its time comes from the source folder, or 0 when that
// cannot be read, and 040755 marks it as a folder with fixed permissions.
bool WriteFolderEntry(QFile& out, const QString& source, const QString& member, QString* error)
{
    Entry e;
    e.rawPath = EncodeName(member);
    e.methodId = "-lhd-";
    e.method = Method::Directory;
    e.hasCrc = false;
    struct stat st;
    e.mtime = StatExact(source, &st, true) ? st.st_mtime : 0;
    e.unixMode = 040755;
    const QByteArray h = BuildLevel2Header(e);
    if (out.write(h) != h.size()) {
        *error = QStringLiteral("the new archive could not be written");
        return false;
    }
    return true;
}

// One member to write, in output order: an old member by oldIndex (copied, or given a new header
// under newName) or, with oldIndex -1, a file or folder from disk.
struct Planned {
    QString source; // on disk; empty: copy the old member
    QString member;
    bool folder = false;
    int oldIndex = -1;
    QString newName; // renamed old member
};

bool WriteArchive(const QString& archive, Opened* old, const QList<Planned>& plan, QString* error)
{
    // A complete new archive, checked and synced, replaces the old one; a full disk leaves it whole.
    ReplacementFile replacement(archive);
    if (replacement.Open() != 0) {
        *error = archive + QStringLiteral(": ") + replacement.ErrorText();
        return false;
    }
    QFile& out = replacement.Device();
    for (const Planned& p : plan) {
        bool ok;
        if (p.oldIndex >= 0) {
            const Entry& e = old->entries[p.oldIndex];
            // Checked before copying, so a member whose data runs past the end (kept by
            // ReadAllHeaders) fails with a clear message rather than a short copy.
            if (e.packedSize > static_cast<std::uint64_t>(old->file.size() - e.dataOffset)) {
                *error = e.path + QStringLiteral(": archive ends inside a member");
                replacement.Abandon();
                return false;
            }
            if (p.newName.isEmpty()) {
                // An unchanged member is copied whole, header included, so its level and extended
                // headers stay as they were.
                ok = CopyRange(old->file, e.headerOffset,
                               e.dataOffset - e.headerOffset + static_cast<qint64>(e.packedSize), out, error);
            } else {
                // A renamed member gets a new level-2 header with the old packed data. A link's
                // target goes back after '|' in the stored name, where the format keeps it.
                Entry r = e;
                r.rawPath = EncodeName(p.newName);
                r.path = p.newName;
                if (r.isSymlink())
                    r.rawPath += '|' + EncodeName(r.linkTarget);
                const QByteArray h = BuildLevel2Header(r);
                ok = out.write(h) == h.size() &&
                     CopyRange(old->file, e.dataOffset, static_cast<qint64>(e.packedSize), out, error);
                // CopyRange sets its own message; a failed header write does not, so a generic one
                // is added.
                if (!ok && error->isEmpty())
                    *error = QStringLiteral("the new archive could not be written");
            }
        } else if (p.folder) {
            ok = WriteFolderEntry(out, p.source, p.member, error);
        } else {
            ok = WriteMember(out, p.source, p.member, error);
        }
        if (!ok) {
            replacement.Abandon();
            return false;
        }
    }
    // A single zero byte, a header size of 0, marks the end of the archive before Commit puts the
    // new file in place.
    if (out.write("\0", 1) != 1 || replacement.Commit() != 0) {
        *error = archive + QStringLiteral(": ") + replacement.ErrorText();
        // When Commit gives no text, a generic message completes the one built above.
        if (error->endsWith(QStringLiteral(": ")))
            *error += QStringLiteral("the new archive could not be written");
        return false;
    }
    return true;
}

// A path that lstat cannot see counts as missing: old stays empty, and Add then writes a new
// archive.
bool OpenIfPresent(const QString& archive, Opened* old, QString* error)
{
    struct stat st;
    if (!StatExact(archive, &st, false))
        return true;
    return OpenArchive(archive, old, error);
}

} // namespace

// Backslashes count as separators, empty and "." parts are dropped, and any ".." empties the
// result. For example "a\.\b/" gives "a/b" and "a/../b" gives "". Callers treat empty as an
// unusable name.
QString CleanMemberName(const QString& name)
{
    QStringList parts;
    for (const QString& p : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return {};
        parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// Beyond StrictMatch, a pattern without '/' also matches the last part of the name: "*.txt" and
// "a.txt" both match "docs/a.txt".
bool MemberMatches(const QString& member, const QString& pattern)
{
    if (StrictMatch(member, pattern))
        return true;
    if (!pattern.contains(QLatin1Char('/')))
        return GlobMatch(member.section(QLatin1Char('/'), -1), pattern);
    return false;
}

// The entries read before a damaged header are returned even when the result is false.
bool ReadEntries(const QString& archive, QList<Entry>* entries, QString* error)
{
    Opened o;
    const bool ok = OpenArchive(archive, &o, error);
    *entries = o.entries;
    return ok;
}

bool Extract(const QString& archive, const QString& destDir, const QStringList& patterns, QString* error,
             const ExtractOptions& options)
{
    Opened o;
    if (!OpenArchive(archive, &o, error))
        return false;
    // Trailing slashes are dropped, but a lone "/" is kept.
    QString dest = destDir;
    while (dest.size() > 1 && dest.endsWith(QLatin1Char('/')))
        dest.chop(1);
    if (!MakePath(dest)) {
        *error = dest + QStringLiteral(": the folder cannot be made");
        return false;
    }
    bool any = false;
    ExtractedLinks links;
    for (const Entry& e : o.entries) {
        // A load under another name takes the one member named exactly.
        if (options.renameTo.isEmpty() ? !MatchesAny(e.path, patterns, true) : (!patterns.contains(e.path) || any))
            continue;
        any = true;
        // A progress callback that returns false cancels; members already extracted stay on disk.
        if (options.progress && !options.progress(e.path)) {
            *error = QStringLiteral("cancelled");
            return false;
        }
        // A folder entry whose name cleans to nothing, such as "./" or "/", names the destination
        // itself and is skipped; a name with ".." goes on to SafeParts, which refuses it.
        if (e.isDirectory() && !e.isSymlink() && CleanMemberName(e.path).isEmpty() &&
            !e.path.contains(QLatin1String("..")))
            continue; // a folder entry naming the top itself
        QStringList parts = SafeParts(e, error);
        if (parts.isEmpty())
            return false;
        // renameTo replaces the whole path with one name, so the member lands directly in the
        // destination.
        if (!options.renameTo.isEmpty())
            parts = QStringList{ options.renameTo };
        // A folder entry only makes folders; its stored time and mode are not applied.
        if (e.isDirectory() && !e.isSymlink()) {
            if (MakeFolders(dest, parts, error).isEmpty())
                return false;
            continue;
        }
        // Makes the parent folders; the last part is the file or link name.
        const QString dir = MakeFolders(dest, parts.mid(0, parts.size() - 1), error);
        if (dir.isEmpty())
            return false;
        if (e.isSymlink() ? !ExtractLink(e, dest, parts, dir, &links, error)
                          : !ExtractFile(o.file, e, dir, parts.last(), error))
            return false;
    }
    // Only an explicit pattern list can fail to match; with no patterns, an empty archive extracts
    // nothing and succeeds.
    if (!any && !patterns.isEmpty()) {
        *error = patterns.join(QLatin1Char(' ')) + QStringLiteral(": no such member");
        return false;
    }
    return true;
}

// Each member is decoded into a sink that discards the data, so only the codec's checks and the
// CRC are tested; folders and links have no data and pass. The result is false only when the
// headers could not all be read, and checked still lists those read before the damage.
bool Verify(const QString& archive, QList<Checked>* checked, QString* error)
{
    Opened o;
    const bool ok = OpenArchive(archive, &o, error);
    for (const Entry& e : o.entries) {
        Checked c;
        c.entry = e;
        if (e.isDirectory() || e.isSymlink())
            c.ok = true;
        else
            c.ok = DecodeEntry(o.file, e, [](const std::uint8_t*, std::size_t) { return true; }, &c.error);
        checked->append(c);
    }
    return ok;
}

// Only the first non-folder member with exactly this path is decoded into memory. maxSize is
// checked against the header's size first, and the sink also stops once the data would pass it,
// whatever the header says.
bool ReadMember(const QString& archive, const QString& member, QByteArray* data, qint64 maxSize, QString* error)
{
    Opened o;
    if (!OpenArchive(archive, &o, error))
        return false;
    for (const Entry& e : o.entries) {
        if (e.path != member || e.isDirectory())
            continue;
        if (e.size > static_cast<std::uint64_t>(maxSize)) {
            *error = member + QStringLiteral(": too large");
            return false;
        }
        data->clear();
        const Sink sink = [&](const std::uint8_t* p, std::size_t n) {
            if (data->size() + static_cast<qint64>(n) > maxSize)
                return false;
            data->append(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
            return true;
        };
        return DecodeEntry(o.file, e, sink, error);
    }
    *error = member + QStringLiteral(": no such member");
    return false;
}

bool Add(const QString& archive, const QList<AddItem>& items, AddMode mode, QString* error)
{
    Opened old;
    if (!OpenIfPresent(archive, &old, error))
        return false;
    QList<Planned> plan;
    // The plan starts as the old archive in order, so replaced members keep their place and new
    // ones go at the end.
    for (int i = 0; i < old.entries.size(); ++i)
        plan.append(Planned{ {}, old.entries[i].path, old.entries[i].isDirectory(), i, {} });

    auto sourceTime = [](const QString& source) -> std::int64_t {
        struct stat st;
        return StatExact(source, &st, true) ? std::int64_t(st.st_mtime) : 0;
    };
    // Adds one plan item by cleaned member name, or replaces the item of that name in place.
    auto place = [&](const QString& source, const QString& member, bool folder) -> bool {
        // Keeps the archive out when it lies inside a folder being added.
        if (SameFile(source, archive))
            return true; // never the archive into itself
        const QString m = CleanMemberName(member);
        if (m.isEmpty()) {
            *error = member + QStringLiteral(": cannot be stored under this name");
            return false;
        }
        for (Planned& p : plan) {
            if (p.member != m)
                continue;
            // An existing folder member stays as it is when a folder of the same name is added
            // again.
            if (folder && p.folder)
                return true;
            // In Update mode an old member is kept when it is not older than the source: an old
            // mtime of 1000 with a source of 900 keeps it, and a source of 1100 replaces it.
            // oldIndex >= 0 means the item is still the old member.
            if (mode == AddMode::Update && p.oldIndex >= 0 &&
                old.entries[p.oldIndex].mtime >= sourceTime(source))
                return true;
            p = Planned{ source, m, folder, -1, {} };
            return true;
        }
        plan.append(Planned{ source, m, folder, -1, {} });
        return true;
    };

    for (const AddItem& item : items) {
        struct stat st, target;
        if (!StatExact(item.sourcePath, &st, false)) {
            *error = item.sourcePath + QStringLiteral(": no such file");
            return false;
        }
        // A link to a file is stored as that file; a link to a folder is not followed.
        const bool isFile = S_ISREG(st.st_mode)
            || (S_ISLNK(st.st_mode) && StatExact(item.sourcePath, &target, true) && S_ISREG(target.st_mode));
        if (S_ISDIR(st.st_mode)) {
            if (!place(item.sourcePath, item.memberName, true))
                return false;
            QList<QPair<QString, bool>> found;
            ListTree(item.sourcePath, &found);
            // Sorting by path makes the archive's order independent of readdir's.
            std::sort(found.begin(), found.end());
            for (const auto& [f, folder] : found) {
                struct stat fst;
                // Inside a folder, a link is stored only when it leads to a regular file; other
                // non-folders are skipped without error.
                if (!folder && !(StatExact(f, &fst, true) && S_ISREG(fst.st_mode)))
                    continue;
                // The path below the source folder is appended to the item's member name: source
                // "/home/u/d", file "/home/u/d/x/y" and member name "d" give "d/x/y".
                if (!place(f, item.memberName + f.mid(item.sourcePath.size()), folder))
                    return false;
            }
        } else if (isFile) {
            if (!place(item.sourcePath, item.memberName, false))
                return false;
        } else {
            *error = item.sourcePath + QStringLiteral(": not a file");
            return false;
        }
    }
    // Nothing is written until the whole plan is built, so a failure above leaves the archive as
    // it was.
    if (!WriteArchive(archive, &old, plan, error))
        return false;
    // Sources go to the trash only after the new archive is committed; a failure partway leaves
    // the earlier items in the trash and the archive already written.
    if (mode == AddMode::Move) {
        for (const AddItem& item : items) {
            // Through the desktop's trash library, which fails cleanly where Qt's own trash can
            // retry without end (long names, a full or unwritable trash).
            if (DeleteToTrash(item.sourcePath) != 0) {
                *error = item.sourcePath + QStringLiteral(": stored, but could not be moved to the trash");
                return false;
            }
        }
    }
    return true;
}

bool Delete(const QString& archive, const QStringList& patterns, QString* error)
{
    Opened old;
    if (!OpenArchive(archive, &old, error))
        return false;
    QList<Planned> plan;
    bool any = false;
    for (int i = 0; i < old.entries.size(); ++i) {
        // Strict matching only, so "a.txt" does not remove "docs/a.txt". An empty pattern list
        // removes nothing and fails as no such member.
        if (MatchesAny(old.entries[i].path, patterns, false) && !patterns.isEmpty()) {
            any = true;
            continue;
        }
        // Kept members are copied unchanged.
        plan.append(Planned{ {}, old.entries[i].path, false, i, {} });
    }
    if (!any) {
        *error = patterns.join(QLatin1Char(' ')) + QStringLiteral(": no such member");
        return false;
    }
    return WriteArchive(archive, &old, plan, error);
}

bool Rename(const QString& archive, const QString& member, const QString& newName, QString* error)
{
    // The new name is cleaned first, so "." and empty parts are dropped and ".." is refused.
    const QString to = CleanMemberName(newName);
    if (to.isEmpty()) {
        *error = newName + QStringLiteral(": cannot be stored under this name");
        return false;
    }
    Opened old;
    if (!OpenArchive(archive, &old, error))
        return false;
    QList<Planned> plan;
    bool any = false;
    for (int i = 0; i < old.entries.size(); ++i) {
        const QString& p = old.entries[i].path;
        Planned pl{ {}, p, false, i, {} };
        // The member and everything under it as a folder are renamed: renaming "a" to "b" turns
        // "a/x" into "b/x".
        if (p == member)
            pl.newName = to;
        else if (p.startsWith(member + QLatin1Char('/')))
            pl.newName = to + p.mid(member.size());
        else if (p == to || p.startsWith(to + QLatin1Char('/'))) {
            *error = to + QStringLiteral(": a member of that name exists");
            return false;
        }
        // Fails below when nothing was renamed, so a missing member leaves the archive as it was.
        any = any || !pl.newName.isEmpty();
        plan.append(pl);
    }
    if (!any) {
        *error = member + QStringLiteral(": no such member");
        return false;
    }
    return WriteArchive(archive, &old, plan, error);
}

} // namespace nubo::lha
