#include "fileops/safecopy.h"

#include "core/errors.h"
#include "core/paths.h"
#include "core/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

FileWriter FileWriter::System()
{
    return FileWriter { [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); } };
}

namespace {

int errorOf(int err, bool fileExpected)
{
    if (err == ENOENT && fileExpected)
        return ErrFileNotFound;
    return ErrorFromErrno(err);
}

// Renames without replacing an existing target; EEXIST when one is there.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without the flag: a hard link cannot replace anything either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

bool writeAll(const FileWriter& writer, int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = writer.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool containsOtherDevice(const QByteArray& dir, dev_t device)
{
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return false;
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (!e)
            break;
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        const QByteArray child = dir + '/' + e->d_name;
        struct stat st;
        if (::lstat(child.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        found = st.st_dev != device || containsOtherDevice(child, device);
    }
    ::closedir(d);
    return found;
}

int deleteFolderToTrash(const QString& path, dev_t device);

// The user's own trash below the data folder, made when missing: on a new account it is not
// there yet, and the trash move must never pick a folder of its own choosing instead.
QString homeTrashParent()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data + QStringLiteral("/Trash/files"));
    QDir().mkpath(data + QStringLiteral("/Trash/info"));
    return data;
}

// The error of a move the file system refuses outright: no write permission on the entry's
// folder, or, for a folder, on the folder itself (its ".." changes); 0 when it would allow it.
int moveRefusal(const QByteArray& path, bool isDir)
{
    const QByteArray parent = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    if (::access(parent.constData(), W_OK) != 0)
        return ErrorFromErrno(errno);
    if (isDir && ::access(path.constData(), W_OK) != 0)
        return ErrorFromErrno(errno);
    return 0;
}

int deleteEntryToTrash(const QString& path)
{
    const QString dataHome = homeTrashParent();
    const bool homeVolume = !OnDifferentDevices(path, dataHome);
    if (homeVolume && !QFileInfo(dataHome + QStringLiteral("/Trash/files")).isDir())
        return ErrPathFileAccess;
    QString inTrash;
    if (QFile::moveToTrash(path, &inTrash)) {
        if (QFileInfo(inTrash).isAbsolute())
            return 0;
        // A trash that could not be established lands relative to the working folder: undo.
        QFile::rename(QDir::current().absoluteFilePath(inTrash), path);
        return ErrPathFileAccess;
    }
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errorOf(errno, true);
    // A folder the user may not change is told as such, not as a bad path.
    if (const int refused = moveRefusal(p, S_ISDIR(st.st_mode)))
        return refused;
    // On the home trash's own file system a failed move to the trash is an error, never a
    // reason to delete for good.
    if (homeVolume)
        return ErrPathFileAccess;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(p.constData()) == 0 ? 0 : ErrorFromErrno(errno);
    // No trash on this file system: delete for good, never following links nor leaving it.
    if (!RemoveTreeContents(path))
        return ErrPathFileAccess;
    return ::rmdir(p.constData()) == 0 ? 0 : ErrorFromErrno(errno);
}

// A folder with another file system mounted somewhere inside is trashed piece by piece, so
// the mounted one stays where it is.
int deleteFolderToTrash(const QString& path, dev_t device)
{
    const QByteArray p = QFile::encodeName(path);
    if (!containsOtherDevice(p, device))
        return deleteEntryToTrash(path);
    DIR* d = ::opendir(p.constData());
    if (!d)
        return ErrorFromErrno(errno);
    int result = 0;
    while (const dirent* e = ::readdir(d)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        const QByteArray child = p + '/' + e->d_name;
        struct stat st;
        if (::lstat(child.constData(), &st) != 0)
            continue;
        int err = 0;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device) {
                result = ErrPathFileAccess; // a mounted file system is never deleted
                continue;
            }
            err = deleteFolderToTrash(QFile::decodeName(child), device);
        } else {
            err = deleteEntryToTrash(QFile::decodeName(child));
        }
        if (err)
            result = err;
    }
    ::closedir(d);
    return result;
}

} // namespace

int RenameNoReplace(const QString& from, const QString& to)
{
    const int err = renameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
    return err == 0 ? ErrNone : err == EEXIST ? ErrFileExists : ErrorFromErrno(err);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool OnDifferentDevices(const QString& a, const QString& b)
{
    auto deviceOf = [](QString p, dev_t* dev) {
        for (;;) {
            struct stat st;
            if (::stat(QFile::encodeName(p).constData(), &st) == 0) {
                *dev = st.st_dev;
                return true;
            }
            const QString up = DirectoryPart(p);
            if (up.isEmpty() || up == p)
                return false;
            p = up;
        }
    };
    dev_t da = 0, db = 0;
    return deviceOf(a, &da) && deviceOf(b, &db) && da != db;
}

int CopyFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer)
{
    const QByteArray s = QFile::encodeName(source);
    const QByteArray t = QFile::encodeName(target);
    const int in = ::open(s.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errorOf(errno, true);
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return ErrPathFileAccess;
    }
    struct stat tst;
    const bool targetExists = ::lstat(t.constData(), &tst) == 0;
    if (targetExists) {
        if (!overwrite || S_ISDIR(tst.st_mode)) {
            ::close(in);
            return S_ISDIR(tst.st_mode) ? ErrPathFileAccess : ErrFileExists;
        }
        if (tst.st_dev == st.st_dev && tst.st_ino == st.st_ino) { // a file onto itself
            ::close(in);
            return ErrNone;
        }
    }

    QByteArray temp = QFile::encodeName(JoinPath(DirectoryPart(target), QStringLiteral(".nubo-copy-XXXXXX")));
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return ErrorFromErrno(err);
    }
    auto fail = [&](int err) {
        ::close(in);
        ::close(out);
        ::unlink(temp.constData());
        return ErrorFromErrno(err);
    };

    static constexpr std::size_t kChunk = 1 << 16;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    long long copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        if (!writeAll(writer, out, buffer.constData(), static_cast<std::size_t>(n)))
            return fail(errno);
        copied += n;
    }
    struct stat ost;
    if (copied != st.st_size || ::fstat(out, &ost) != 0 || ost.st_size != st.st_size)
        return fail(EIO);
    ::fchmod(out, st.st_mode & 07777);
    const timespec times[2] = { st.st_atim, st.st_mtim };
    ::futimens(out, times);
    if (::fsync(out) != 0)
        return fail(errno);
    ::close(in);
    if (::close(out) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return ErrorFromErrno(err);
    }
    const int err = overwrite ? (::rename(temp.constData(), t.constData()) == 0 ? 0 : errno) : renameNoReplace(temp, t);
    if (err) {
        ::unlink(temp.constData());
        return err == EEXIST ? ErrFileExists : ErrorFromErrno(err);
    }
    return ErrNone;
}

int MoveFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer)
{
    const QByteArray s = QFile::encodeName(source);
    const QByteArray t = QFile::encodeName(target);
    struct stat st;
    if (::lstat(s.constData(), &st) != 0)
        return errorOf(errno, true);
    if (S_ISDIR(st.st_mode))
        return ErrPathFileAccess;
    struct stat tst;
    if (::lstat(t.constData(), &tst) == 0) {
        if (tst.st_dev == st.st_dev && tst.st_ino == st.st_ino)
            return ErrNone; // the same file: nothing to move, nothing to delete
        if (!overwrite)
            return ErrFileExists;
        if (S_ISDIR(tst.st_mode))
            return ErrPathFileAccess;
    }
    const int err = overwrite ? (::rename(s.constData(), t.constData()) == 0 ? 0 : errno) : renameNoReplace(s, t);
    if (err == 0)
        return ErrNone;
    if (err != EXDEV)
        return err == EEXIST ? ErrFileExists : ErrorFromErrno(err);

    // Another file system: the source goes only once its copy is complete.
    if (const int copyErr = CopyFileSafely(source, target, overwrite, writer))
        return copyErr;
    struct stat copied;
    if (::stat(t.constData(), &copied) != 0 || ::stat(s.constData(), &st) != 0 || copied.st_size != st.st_size)
        return ErrDeviceIO;
    if (::unlink(s.constData()) != 0)
        return ErrorFromErrno(errno);
    return ErrNone;
}

int DeleteToTrash(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errorOf(errno, true);
    if (S_ISDIR(st.st_mode)) {
        if (IsProtectedFolder(path))
            return ErrPathFileAccess;
        return deleteFolderToTrash(path, st.st_dev);
    }
    return deleteEntryToTrash(path);
}

int RemoveFileForGood(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errorOf(errno, true);
    if (S_ISDIR(st.st_mode))
        return ErrPathFileAccess;
    return ::unlink(p.constData()) == 0 ? ErrNone : ErrorFromErrno(errno);
}

} // namespace nubo
