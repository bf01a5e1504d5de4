#include "core/commandline.h"

#include "core/filenames.h"
#include "core/paths.h"

#include <cstdlib>
#include <unistd.h>

namespace nubo {

QStringList ArgumentsFromArgv(int argc, const char* const* argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << NameFromNative(QByteArrayView(argv[i]));
    return args;
}

QString AbsoluteExactPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    const QString here = NameFromNative(QByteArrayView(cwd));
    std::free(cwd);
    QString rel = path;
    while (rel.startsWith(QLatin1String("./")))
        rel.remove(0, 2);
    return JoinPath(here, rel);
}

} // namespace nubo
