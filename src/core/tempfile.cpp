#include "core/tempfile.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

constexpr time_t kStaleSeconds = 60;

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray FreshName(const QByteArray& folder)
{
    return folder + "/.nubo-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

// The names this program gives its temporary files, older versions' included.
bool IsOurTempName(const char* n)
{
    const std::size_t len = std::strlen(n);
    if (std::strncmp(n, ".nubo-", 6) != 0)
        return false;
    return (len > 10 && std::strcmp(n + len - 4, ".tmp") == 0) || std::strncmp(n, ".nubo-lha-", 10) == 0;
}

// Each folder is swept once per run: the cost of a write does not grow with the folder.
bool FirstWriteInto(const QByteArray& folder)
{
    static QMutex mutex;
    static QSet<QByteArray> swept;
    QMutexLocker lock(&mutex);
    if (swept.contains(folder))
        return false;
    swept.insert(folder);
    return true;
}

} // namespace

void SweepFolderTemps(const QByteArray& folder)
{
    DIR* d = ::opendir(folder.constData());
    if (!d)
        return;
    const time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        if (!IsOurTempName(e->d_name))
            continue;
        const QByteArray path = folder + '/' + e->d_name;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || now - st.st_mtime < kStaleSeconds)
            continue;
        if (S_ISLNK(st.st_mode)) {
            ::unlink(path.constData()); // a link made and renamed at once: left only by a kill
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        // A file some running program still writes is locked by it.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(d);
}

int OpenFolderTemp(const QByteArray& folder, mode_t mode, QByteArray* name)
{
    name->clear();
    if (FirstWriteInto(folder))
        SweepFolderTemps(folder);
#ifdef O_TMPFILE
    // A file without a name gets one through /proc when it is complete.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (procFds) {
        const int anonymous = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (anonymous >= 0)
            return anonymous;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = FreshName(folder);
        const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB); // held until the descriptor closes
            *name = temp;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to)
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

int PlaceFolderTemp(int fd, const QByteArray& name, const QByteArray& target, bool replace)
{
    if (!name.isEmpty()) {
        if (!replace)
            return RenameWithoutReplacing(name, target);
        return ::rename(name.constData(), target.constData()) == 0 ? 0 : errno;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (!replace) // a link never replaces anything
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    // A file without a name is linked under a fresh one, which then replaces the target.
    const QByteArray folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = FreshName(folder);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(temp.constData(), target.constData()) != 0) {
            const int err = errno;
            ::unlink(temp.constData());
            return err;
        }
        return 0;
    }
    return EEXIST;
}

void DropFolderTemp(const QByteArray& name)
{
    if (!name.isEmpty())
        ::unlink(name.constData());
}

} // namespace nubo
