#include "testsupport.h"

#include <QFile>
#include <QFileInfo>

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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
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
