#include "fileops/safecopy.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/mounts.h"
#include "core/paths.h"
#include "core/startup.h"
#include "core/tempfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

// GLib names a struct member after Qt's "signals" keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

// The exact bytes of a path; empty when it cannot be carried (then nothing is touched).
QByteArray native(const QString& path)
{
    bool ok = true;
    QByteArray p = NativeName(path, &ok);
    return ok ? p : QByteArray();
}

int errorOf(int err, bool fileExpected)
{
    if (err == ENOENT && fileExpected)
        return ErrFileNotFound;
    return ErrorFromErrno(err);
}

// Renames without replacing an existing target; EEXIST when one is there.
int deleteFolderToTrash(const QByteArray& path, dev_t device, const MountTable& mounts, const TrashFallback& fallback);

// Moves one entry to the desktop's trash through GIO, which gives up cleanly (a name too long
// for its record, an unwritable or full trash) instead of retrying without end.
int trashEntry(const QByteArray& path, bool* noTrash)
{
    GFile* file = g_file_new_for_path(path.constData());
    GError* error = nullptr;
    const gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok)
        return ErrNone;
    int err = ErrPathFileAccess;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND: err = ErrFileNotFound; break;
        case G_IO_ERROR_PERMISSION_DENIED: err = ErrPermissionDenied; break;
        case G_IO_ERROR_NO_SPACE: err = ErrDiskFull; break;
        default: break;
        }
    }
    g_error_free(error);
    // Whatever kept it from the trash, the file itself is still there and may be deleted for
    // good, but only when the user says so.
    if (noTrash && err != ErrFileNotFound)
        *noTrash = true;
    return err;
}

int deleteForGood(const QByteArray& p, const MountTable& mounts)
{
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errorOf(errno, true);
    if (!S_ISDIR(st.st_mode))
        return ::unlink(p.constData()) == 0 ? 0 : ErrorFromErrno(errno);
    if (mounts.IsMountPoint(p))
        return ErrPathFileAccess;
    // Never following links nor entering another mounted file system.
    if (!RemoveTreeContents(NameFromNative(p)))
        return ErrPathFileAccess;
    return ::rmdir(p.constData()) == 0 ? 0 : ErrorFromErrno(errno);
}

int deleteEntryToTrash(const QByteArray& p, const MountTable& mounts, const TrashFallback& fallback)
{
    bool noTrash = false;
    const int err = trashEntry(p, &noTrash);
    if (err == ErrNone || !noTrash)
        return err;
    if (!fallback || !fallback(NameFromNative(p), err))
        return err;
    return deleteForGood(p, mounts);
}

// A folder with a mount point somewhere inside is trashed piece by piece, so the mounted one
// stays where it is.
int deleteFolderToTrash(const QByteArray& p, dev_t device, const MountTable& mounts, const TrashFallback& fallback)
{
    // Without a mount table nothing says where mounts are: then always piece by piece, each
    // folder checked by its device number.
    if (!mounts.Points().isEmpty() && !mounts.HasMountBelow(p))
        return deleteEntryToTrash(p, mounts, fallback);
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
            if (st.st_dev != device || mounts.IsMountPoint(child)) {
                result = ErrPathFileAccess; // a mounted file system is never deleted
                continue;
            }
            err = deleteFolderToTrash(child, device, mounts, fallback);
        } else {
            err = deleteEntryToTrash(child, mounts, fallback);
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
    const QByteArray f = native(from), t = native(to);
    if (f.isEmpty() || t.isEmpty())
        return ErrPathNotFound;
    const int err = RenameWithoutReplacing(f, t);
    return err == 0 ? ErrNone : err == EEXIST ? ErrFileExists : ErrorFromErrno(err);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    const QByteArray na = native(a), nb = native(b);
    if (na.isEmpty() || nb.isEmpty() || ::stat(na.constData(), &sa) != 0 || ::stat(nb.constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool OnDifferentDevices(const QString& a, const QString& b)
{
    auto deviceOf = [](QString p, dev_t* dev) {
        for (;;) {
            struct stat st;
            const QByteArray n = native(p);
            if (!n.isEmpty() && ::stat(n.constData(), &st) == 0) {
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

static int copyFile(const QString& source, const QString& target, bool overwrite, const FileWriter& writer,
    struct stat* from, bool sync);

int CopyFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer)
{
    return copyFile(source, target, overwrite, writer, nullptr, false);
}

int CopyFileRecorded(const QString& source, const QString& target, bool overwrite, const FileWriter& writer,
    struct stat* sourceBefore)
{
    return copyFile(source, target, overwrite, writer, sourceBefore, false);
}

// from, when given, receives the source's stat as the copy starts; sync puts the copy on the
// disk even when it replaces nothing (the source is about to go).
static int copyFile(const QString& source, const QString& target, bool overwrite, const FileWriter& writer,
    struct stat* from, bool sync)
{
    const QByteArray s = native(source);
    const QByteArray t = native(target);
    if (s.isEmpty() || t.isEmpty())
        return ErrPathNotFound;
    // A FIFO or device must not block the copy: opened without waiting, and only a plain file
    // is read.
    const int in = ::open(s.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return errorOf(errno, true);
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return ErrPathFileAccess;
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    if (from)
        *from = st;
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

    // Killed while copying, the program leaves no half copy behind.
    QByteArray temp;
    const int out = OpenFolderTemp(native(DirectoryPart(target)), 0600, &temp);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return ErrorFromErrno(err);
    }
    auto fail = [&](int err) {
        ::close(in);
        ::close(out);
        DropFolderTemp(temp);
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
        if (!WriteAllBytes(writer, out, buffer.constData(), static_cast<std::size_t>(n)))
            return fail(errno);
        copied += n;
    }
    struct stat ost;
    if (copied != st.st_size || ::fstat(out, &ost) != 0 || ost.st_size != st.st_size)
        return fail(EIO);
    ::fchmod(out, st.st_mode & 07777);
    const timespec times[2] = { st.st_atim, st.st_mtim };
    ::futimens(out, times);
    // A replaced file is lost if its copy is not on the disk; a new one costs nothing to lose.
    if ((targetExists || sync) && ::fsync(out) != 0)
        return fail(errno);
    ::close(in);
    const int err = PlaceFolderTemp(out, temp, t, overwrite);
    if (err) {
        ::close(out);
        DropFolderTemp(temp);
        return err == EEXIST ? ErrFileExists : ErrorFromErrno(err);
    }
    if (::close(out) != 0) {
        // A late write error: a new copy is taken back (a replaced file was synced above).
        const int closeErr = errno;
        if (!targetExists)
            ::unlink(t.constData());
        return ErrorFromErrno(closeErr);
    }
    return ErrNone;
}

int MoveFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer)
{
    const QByteArray s = native(source);
    const QByteArray t = native(target);
    if (s.isEmpty() || t.isEmpty())
        return ErrPathNotFound;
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
    const int err
        = overwrite ? (::rename(s.constData(), t.constData()) == 0 ? 0 : errno) : RenameWithoutReplacing(s, t);
    if (err == 0)
        return ErrNone;
    if (err != EXDEV)
        return err == EEXIST ? ErrFileExists : ErrorFromErrno(err);

    // Another file system: the source goes only once its copy is complete and on the disk, and
    // only when nobody changed it meanwhile.
    struct stat before;
    if (const int copyErr = copyFile(source, target, overwrite, writer, &before, true))
        return copyErr;
    struct stat copied;
    if (::stat(t.constData(), &copied) != 0 || ::lstat(s.constData(), &st) != 0 || copied.st_size != st.st_size)
        return ErrDeviceIO;
    if (!SameVersion(before, st))
        return ErrPathFileAccess;
    if (::unlink(s.constData()) != 0)
        return ErrorFromErrno(errno);
    return ErrNone;
}

int DeleteToTrash(const QString& path, const TrashFallback& fallback)
{
    const QByteArray p = native(path);
    if (p.isEmpty())
        return ErrPathNotFound;
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errorOf(errno, true);
    if (S_ISDIR(st.st_mode)) {
        if (IsProtectedFolder(path))
            return ErrPathFileAccess;
        return deleteFolderToTrash(p, st.st_dev, MountTable::Current(), fallback);
    }
    // A file needs no mount table: it is never a mount point worth keeping apart.
    return deleteEntryToTrash(p, MountTable(), fallback);
}

bool SameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int ReplaceKeepingOld(
    const QString& target, const std::function<int(const QString& path)>& write, int* trashError, bool* trashed)
{
    if (trashError)
        *trashError = 0;
    if (trashed)
        *trashed = false;
    struct stat old;
    bool ok = true;
    const QByteArray nativeTarget = NativeName(target, &ok);
    if (!ok)
        return ErrPathFileAccess;
    if (::lstat(nativeTarget.constData(), &old) != 0)
        return errno == ENOENT ? write(target) : ErrorFromErrno(errno);
    // A free name beside the target, held by an empty file until the new version is written.
    QString tmpPath;
    for (int attempt = 0; attempt < 100 && tmpPath.isEmpty(); ++attempt) {
        const QString name = JoinPath(DirectoryPart(target),
            QStringLiteral(".nubo-save-%1.tmp").arg(QRandomGenerator::global()->generate64(), 0, 36));
        const int fd = ::open(NativeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            tmpPath = name;
        } else if (errno != EEXIST) {
            return ErrorFromErrno(errno);
        }
    }
    if (tmpPath.isEmpty())
        return ErrFileExists;
    auto dropTemp = qScopeGuard([&] { (void)RemoveFileForGood(tmpPath); });
    if (const int rc = write(tmpPath); rc != 0)
        return rc;
    if (S_ISREG(old.st_mode))
        ::chmod(NativeName(tmpPath).constData(), old.st_mode & 07777);
    if (const int t = DeleteToTrash(target); t != 0) {
        if (trashError)
            *trashError = t;
        return t;
    }
    if (trashed)
        *trashed = true;
    if (::rename(NativeName(tmpPath).constData(), nativeTarget.constData()) != 0)
        return ErrorFromErrno(errno);
    dropTemp.dismiss();
    return 0;
}

QString OldVersionTrashedNote(const QString& path)
{
    return QStringLiteral("元の画像はごみ箱に移しました: ") + DisplayName(FileNamePart(path));
}

int RemoveFileForGood(const QString& path)
{
    const QByteArray p = native(path);
    if (p.isEmpty())
        return ErrPathNotFound;
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errorOf(errno, true);
    if (S_ISDIR(st.st_mode))
        return ErrPathFileAccess;
    return ::unlink(p.constData()) == 0 ? ErrNone : ErrorFromErrno(errno);
}

} // namespace nubo
