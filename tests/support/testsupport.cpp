/*
 * Provides helpers for the tests: the environment a test runs in, writing fixture files by raw
 * bytes, and building small JPEG and GIF files byte by byte. PrepareEnvironment sets the variable
 * that Home reads, so it must run before Home returns anything.
 */
#include "testsupport.h"

#include "core/startup.h"

#include <QFile>
#include <QFileInfo>

#include "core/filenames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo::test {

QString TestDataDir()
{
    const QString env = qEnvironmentVariable("NUBO_TESTDATA");
    // The default is relative, so it resolves against the current working directory.
    return env.isEmpty() ? QStringLiteral("../shared/testdata") : env;
}

QString Home()
{
    return qEnvironmentVariable("NUBO_HOME");
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    // By the exact bytes of the name, so fixtures may have names that are not UTF-8.
    const QByteArray native = NativeName(QFileInfo(path).absoluteFilePath());
    // Makes each parent folder from the outermost in, starting after the leading slash; errors
    // such as an existing folder are ignored, and open reports any real failure.
    for (qsizetype at = native.indexOf('/', 1); at > 0; at = native.indexOf('/', at + 1))
        ::mkdir(native.left(at).constData(), 0777);
    // O_TRUNC replaces an existing file; a failed open or a short write ends the run.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
    ::close(fd);
    return path;
}

void RemoveTemporary(QTemporaryDir& dir)
{
    if (dir.isValid())
        (void)RemoveTreeContents(dir.path());
    dir.remove();
}

void PrepareEnvironment(QTemporaryDir& home)
{
    if (!home.isValid())
        qFatal("no temporary folder for NUBO_HOME");
    qputenv("NUBO_HOME", QFile::encodeName(home.path()));
    // Whatever a test sends to the trash stays in its own folder, never in the user's trash.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/xdg")));
    // A platform chosen from outside is kept; otherwise widgets draw offscreen, without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace nubo::test

#include <QBuffer>
#include <QImageWriter>

namespace nubo::test {

QByteArray JpegWithOrientation(const QImage& picture, int orientation, bool bigEndian)
{
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        w.setQuality(95);
        w.write(picture);
    }
    auto u16 = [&](QByteArray& a, int v) {
        if (bigEndian)
            a += char(v >> 8), a += char(v & 0xFF);
        else
            a += char(v & 0xFF), a += char(v >> 8);
    };
    auto u32 = [&](QByteArray& a, quint32 v) {
        for (int i = 0; i < 4; ++i)
            a += char(bigEndian ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
    };
    // The block is 26 bytes: an 8-byte header whose first-IFD offset is 8, a 2-byte entry count,
    // one 12-byte entry and a 4-byte next offset.
    QByteArray tiff(bigEndian ? "MM" : "II", 2);
    u16(tiff, 42);
    u32(tiff, 8); // IFD0 right after the header
    u16(tiff, 1); // one entry
    u16(tiff, 0x0112); // orientation
    u16(tiff, 3); // SHORT
    u32(tiff, 1);
    u16(tiff, orientation);
    // The SHORT value fills the first two of the four value bytes, and the rest is padding.
    u16(tiff, 0);
    u32(tiff, 0); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The length counts itself and the payload but not the marker: 6 + 26 = 32, stored as 34.
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    app1 += payload;
    // APP1 goes right after the SOI marker, which is the file's first two bytes.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray AnimatedGif(const QList<int>& colours, const QList<int>& delaysCs)
{
    QByteArray g("GIF89a", 6);
    g += QByteArray("\x04\x00\x04\x00\x81\x00\x00", 7); // 4 x 4, global table of 4 colours
    g += QByteArray("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    g += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (qsizetype f = 0; f < colours.size(); ++f) {
        const int d = delaysCs.value(f);
        g += QByteArray("\x21\xF9\x04\x00", 4);
        g += char(d & 0xFF);
        g += char(d >> 8);
        g += QByteArray("\x00\x00", 2);
        g += QByteArray("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);
        // 3-bit codes, least significant bit first: a clear code before every pixel keeps
        // the code size from growing.
        QByteArray data;
        quint32 acc = 0;
        int n = 0;
        auto put = [&](int code) {
            acc |= quint32(code) << n;
            n += 3;
            while (n >= 8) {
                data += char(acc & 0xFF);
                acc >>= 8;
                n -= 8;
            }
        };
        for (int i = 0; i < 16; ++i) {
            put(4);
            put(colours[f]);
        }
        // 5 is the end code, one above the clear code, because the minimum code size written below
        // is 2; sixteen pixels of two 3-bit codes plus this one make 99 bits, padded to 13 bytes.
        put(5);
        if (n > 0)
            data += char(acc & 0xFF);
        // The minimum code size comes first, then one data sub-block whose length must fit in a
        // byte, then a zero block that ends the frame.
        g += char(2);
        g += char(data.size());
        g += data;
        g += char(0);
    }
    g += char(0x3B);
    return g;
}

} // namespace nubo::test
