#include "testsupport.h"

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
    for (qsizetype at = native.indexOf('/', 1); at > 0; at = native.indexOf('/', at + 1))
        ::mkdir(native.left(at).constData(), 0777);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
    ::close(fd);
    return path;
}

void PrepareEnvironment(QTemporaryDir& home)
{
    if (!home.isValid())
        qFatal("no temporary folder for NUBO_HOME");
    qputenv("NUBO_HOME", QFile::encodeName(home.path()));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace nubo::test
