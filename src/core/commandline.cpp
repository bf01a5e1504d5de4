/*
 * Turns argv into argument strings byte-exactly through NameFromNative, skipping the program name
 * in argv[0].
 */
#include "core/commandline.h"

#include "core/filenames.h"

namespace nubo {

QStringList ArgumentsFromArgv(int argc, const char* const* argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << NameFromNative(QByteArrayView(argv[i]));
    return args;
}

} // namespace nubo
