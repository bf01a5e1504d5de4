#include "core/textfile.h"

#include "core/errors.h"
#include "core/filenames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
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
        if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

QString DecodeShiftJis(const QByteArray& bytes)
{
    QStringDecoder dec("Shift_JIS");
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

bool ReadTextFile(const QString& path, QString* text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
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
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int ReplaceFileContents(const QString& path, const QByteArray& bytes, const FileWriter& writer, QString* error)
{
    auto failed = [error](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return ErrorFromErrno(err);
    };
    bool ok = true;
    QByteArray target = NativeName(path, &ok);
    if (!ok || target.isEmpty())
        return failed(ENOENT);
    struct stat st;
    bool exists = ::lstat(target.constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // A linked settings file stays a link: the file it names is replaced.
        char* real = ::realpath(target.constData(), nullptr);
        if (real) {
            target = real;
            std::free(real);
            exists = ::lstat(target.constData(), &st) == 0;
        } else {
            exists = false;
        }
    }
    if (exists && !S_ISREG(st.st_mode))
        return failed(EISDIR);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/.nubo-"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        // The usual permissions of a new file (the umask applies); a replaced file keeps its own.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (fd < 0)
        return failed(EEXIST);
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return failed(err);
    };
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    if (!WriteAllBytes(writer, fd, bytes.constData(), std::size_t(bytes.size())))
        return abandon(errno);
    struct stat written;
    if (::fstat(fd, &written) != 0 || written.st_size != bytes.size())
        return abandon(EIO);
    // A full disk may only show when the data reaches it.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return failed(err);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return failed(err);
    }
    // The rename itself is on disk once the folder is.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ErrNone;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return ReplaceFileContents(path, bytes, FileWriter::System(), error) == ErrNone;
}

bool WriteTextFile(const QString& path, const QString& text, LineEnd ends, QString* error)
{
    QString t = text;
    if (ends == LineEnd::CrLf) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return WriteFileAtomically(path, t.toUtf8(), error);
}

} // namespace nubo
