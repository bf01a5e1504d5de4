/*
 * Path-string helpers plus a few file-system queries built on POSIX calls. The string helpers
 * split and join "/"-separated QStrings without touching the disk. FolderError, FolderSize and
 * MakeFolderOneLevel convert the name to native bytes first and report failure as an error number,
 * 0 or false. FolderSize walks the tree recursively, reading the mount table once per call so the
 * walk stays on the starting file system.
 */
#include "core/paths.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

QString JoinPath(const QString& folder, const QString& name)
{
    // An empty folder yields "/" + name.
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString FileNamePart(const QString& path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString DirectoryPart(const QString& path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        return QString();
    if (i == 0)
        return QStringLiteral("/");
    return path.left(i);
}

QString ExtensionPart(const QString& name)
{
    // Only the file name classifies: a dot in a folder name must not.
    const QString base = FileNamePart(name);
    // The first dot counts: "a.tar.gz" gives "tar.gz", ".profile" gives "profile".
    const qsizetype i = base.indexOf(QLatin1Char('.'));
    if (i < 0)
        return QString();
    return base.mid(i + 1).trimmed().toLower();
}

QString ListEntryName(const QString& row)
{
    const qsizetype i = row.indexOf(QLatin1Char('\t'));
    return i < 0 ? row : row.left(i);
}

QString StripQuotes(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('"')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('"')))
        t.chop(1);
    return t;
}

QString AbsoluteFromCurrent(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    char* cwd = ::getcwd(nullptr, 0); // any length
    // If getcwd fails, the path is returned still relative.
    if (!cwd)
        return path;
    const QString here = NameFromNative(QByteArrayView(cwd));
    std::free(cwd);
    QString p = path;
    // Every leading "./" is dropped, so "././a" becomes "a". A leading "../" is kept and joined as
    // it stands.
    while (p.startsWith(QLatin1String("./")))
        p.remove(0, 2);
    return JoinPath(here, p);
}

QString WithoutTrailingSlash(const QString& path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

int FolderError(const QString& path)
{
    bool ok = true;
    const QByteArray p = NativeName(WithoutTrailingSlash(path), &ok);
    // A name that does not convert to native bytes is reported as not found before stat is tried.
    if (p.isEmpty() || !ok)
        return ErrPathNotFound;
    struct stat st;
    if (::stat(p.constData(), &st) != 0)
        return ErrorFromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        return ErrPathNotFound;
    // Execute permission is what allows entering a folder, so a readable folder without it still
    // fails here.
    if (::access(p.constData(), X_OK) != 0)
        return ErrorFromErrno(errno);
    return ErrNone;
}

int FolderErrorNoDrive(const QString& path)
{
    return FolderError(path);
}

// Another file system mounted inside is not counted: it may even hold this folder again. A bind
// mount shares the device number, so the mount table is asked too.
static std::int64_t sizeBelow(const QByteArray& dir, dev_t device, const MountTable& mounts)
{
    std::int64_t total = 0;
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        QByteArray child = dir;
        if (!child.endsWith('/'))
            child += '/';
        child += e->d_name;
        struct stat st;
        // lstat does not follow links, so a link to a file or folder is neither counted nor
        // descended into. Entries that fail lstat, and anything neither folder nor regular file,
        // add nothing.
        if (::lstat(child.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // The walk stops at a different device number or at a point the mount table lists.
            if (st.st_dev == device && !mounts.IsMountPoint(child))
                total += sizeBelow(child, device, mounts);
        } else if (S_ISREG(st.st_mode))
            total += st.st_size;
    }
    ::closedir(d);
    return total;
}

std::int64_t FolderSize(const QString& folder)
{
    const QByteArray f = NativeName(folder);
    struct stat st;
    if (f.isEmpty() || ::stat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) // the folder itself may be a link
        return 0;
    // The table is read once here and passed down the whole recursion.
    const MountTable mounts = MountTable::Current();
    return sizeBelow(f, st.st_dev, mounts);
}

bool MakeFolderOneLevel(const QString& path)
{
    bool ok = true;
    const QByteArray p = NativeName(path, &ok);
    if (!ok || p.isEmpty())
        return false;
    // mkdir's 0777 is reduced by the process umask. When mkdir fails, for instance because the
    // folder already exists, true still follows if a folder is there. An existing file or a
    // missing parent gives false.
    if (::mkdir(p.constData(), 0777) == 0)
        return true;
    struct stat st;
    return ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace nubo
