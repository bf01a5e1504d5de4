/*
 * Reads and writes files by the exact bytes of their names. Reading goes through openExact, which
 * opens without blocking on a FIFO and accepts only regular files; DecodeText then takes UTF-8
 * when IsValidUtf8 accepts the bytes and Shift-JIS otherwise. Writing goes through
 * ReplacementFile: Open resolves a link and makes a temporary file beside the target, the bytes go
 * through a FileWriter, and Commit checks, syncs and places it. Open must precede Commit, and
 * Abandon removes whatever was not committed. WriteTextFile builds on WriteFileAtomically, which
 * builds on ReplaceFileContents.
 */
#include "core/textfile.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/tempfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        unsigned min;
        unsigned cp;
        // A lead byte sets n, the number of continuation bytes, and the smallest code point that
        // length may carry. E3 81 82 gives n = 2 and cp = 3, then 0xC1, then 0x3042, which is
        // accepted. C0 80 decodes to 0, below 0x80, so the overlong form is refused.
        if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        // The lead byte and its n continuation bytes must all lie before end.
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Surrogates and values above the Unicode range are refused even when well formed.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

QString DecodeShiftJis(const QByteArray& bytes)
{
    QStringDecoder dec("Shift_JIS");
    // Without a Shift_JIS codec each byte becomes one Latin-1 character, so decoding never fails.
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray EncodeShiftJis(const QString& text)
{
    QStringEncoder enc("Shift_JIS");
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

QString DecodeText(const QByteArray& bytes)
{
    if (IsValidUtf8(bytes)) {
        QString s = QString::fromUtf8(bytes);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return DecodeShiftJis(bytes);
}

namespace {
int openExact(const QString& path, int access, qint64* size)
{
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    // A name that cannot be spelled natively counts as absent.
    if (!ok || native.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(native.constData(), access | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Every non-regular file (directory, FIFO, device) reports EISDIR.
        errno = EISDIR;
        return -1;
    }
    // The flag only kept a FIFO from stopping the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = st.st_size;
    return fd;
}
} // namespace

int OpenExactForReading(const QString& path, qint64* size)
{
    return openExact(path, O_RDONLY, size);
}

std::FILE* OpenExactStream(const QString& path, qint64* size)
{
    const int fd = openExact(path, O_RDONLY, size);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        // errno is saved because close may change it before the caller reads it.
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
}

bool OpenExact(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    // ReadWrite is tested first because it contains the WriteOnly bit.
    const int access = (mode & QIODevice::ReadWrite) == QIODevice::ReadWrite ? O_RDWR
        : (mode & QIODevice::WriteOnly)                                      ? O_WRONLY
                                                                             : O_RDONLY;
    const int fd = openExact(path, access, nullptr);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
}

bool ReadTextFile(const QString& path, QString* text)
{
    QFile f;
    if (!OpenExact(f, path))
        return false;
    *text = DecodeText(f.readAll());
    return true;
}

FileWriter FileWriter::System()
{
    return FileWriter { [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); } };
}

bool WriteAllBytes(const FileWriter& writer, int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = writer.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of zero bytes would loop forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // A short write, say 4096 of 10000 bytes, moves on and asks for the remaining 5904.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

ReplacementFile::ReplacementFile(const QString& target)
    : target_(target)
{
}

ReplacementFile::~ReplacementFile()
{
    Abandon();
}

int ReplacementFile::fail(int err)
{
    errorText_ = QString::fromLocal8Bit(std::strerror(err));
    return ErrorFromErrno(err);
}

void ReplacementFile::Abandon()
{
    // The QFile was opened with DontCloseHandle, so the descriptor is closed separately. Calling
    // this twice is harmless: fd_ is -1 and temp_ is empty.
    if (file_.isOpen())
        file_.close();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    DropFolderTemp(temp_);
    temp_.clear();
}

int ReplacementFile::Open()
{
    // A second Open first drops the temporary file of the first.
    Abandon();
    bool ok = true;
    QByteArray target = NativeName(target_, &ok);
    if (!ok || target.isEmpty())
        return fail(ENOENT);
    struct stat st;
    bool exists = ::lstat(target.constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // A linked file stays a link: the file it names is replaced.
        char* real = ::realpath(target.constData(), nullptr);
        if (real) {
            target = real;
            std::free(real);
            exists = ::lstat(target.constData(), &st) == 0;
        } else {
            // A link whose file cannot be resolved is treated as a new file under the link's own
            // path.
            exists = false;
        }
    }
    if (exists && !S_ISREG(st.st_mode))
        return fail(EISDIR);
    resolved_ = target;
    const qsizetype slash = target.lastIndexOf('/');
    // "/a.txt" gives "/", and a bare "a.txt" gives ".".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // The usual permissions of a new file (the umask applies); a replaced file keeps its own.
    // Killed while writing, the program leaves no file behind (see OpenFolderTemp).
    fd_ = OpenFolderTemp(folder, 0666, &temp_);
    if (fd_ < 0)
        return fail(errno);
    // Only the permission bits (07777) of the replaced file are copied.
    if (exists)
        (void)::fchmod(fd_, st.st_mode & 07777);
    // DontCloseHandle leaves fd_ owned by this object; Unbuffered makes a failed write show in
    // file_ at once.
    if (!file_.open(fd_, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        Abandon();
        return fail(EIO);
    }
    return ErrNone;
}

int ReplacementFile::Commit(qint64 expectedSize)
{
    if (fd_ < 0)
        return fail(EBADF);
    auto abandon = [this](int err) {
        Abandon();
        return fail(err);
    };
    // Qt reports a full disk as a resource error.
    const QFileDevice::FileError qtError = file_.error();
    file_.close();
    if (qtError != QFileDevice::NoError)
        return abandon(qtError == QFileDevice::ResourceError ? ENOSPC : EIO);
    struct stat written;
    // With expectedSize 100 and a file of 99 bytes, Commit fails with EIO and the target stays as
    // it was.
    if (::fstat(fd_, &written) != 0 || (expectedSize >= 0 && written.st_size != expectedSize))
        return abandon(EIO);
    // A full disk may only show when the data reaches it.
    if (::fsync(fd_) != 0)
        return abandon(errno);
    if (const int err = PlaceFolderTemp(fd_, temp_, resolved_); err != 0)
        return abandon(err);
    // The name now belongs to the target, so Abandon and the destructor must no longer unlink it.
    temp_.clear();
    const int fd = fd_;
    // fd_ is cleared before close so that Abandon never closes it a second time.
    fd_ = -1;
    ::close(fd); // the data is on the disk already
    // The rename itself is on disk once the folder is.
    const qsizetype slash = resolved_.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : resolved_.left(slash);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ErrNone;
}

int ReplaceFileContents(const QString& path, const QByteArray& bytes, const FileWriter& writer, QString* error)
{
    ReplacementFile out(path);
    int rc = out.Open();
    if (rc == ErrNone) {
        // Bytes go through the descriptor rather than Device(), so a test writer decides each
        // write's result.
        if (!WriteAllBytes(writer, out.Descriptor(), bytes.constData(), std::size_t(bytes.size()))) {
            // errno is saved before Abandon, whose close and unlink may change it.
            const int err = errno;
            out.Abandon();
            rc = ErrorFromErrno(err);
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(err));
            return rc;
        }
        // Passing the length makes Commit refuse a file that came out shorter or longer.
        rc = out.Commit(bytes.size());
    }
    if (rc != ErrNone && error)
        *error = out.ErrorText();
    return rc;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return ReplaceFileContents(path, bytes, FileWriter::System(), error) == ErrNone;
}

bool WriteTextFile(const QString& path, const QString& text, LineEnd ends, QString* error)
{
    QString t = text;
    if (ends == LineEnd::CrLf) {
        // Existing CRLF pairs are first reduced to LF so they do not become "\r\r\n": "a\r\nb\nc"
        // becomes "a\nb\nc" and then "a\r\nb\r\nc". A lone "\r" is left as it is.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return WriteFileAtomically(path, t.toUtf8(), error);
}

} // namespace nubo
