#pragma once
// Names from the command line, taken by their bytes.
#include <QString>
#include <QStringList>

namespace nubo {

// The program's arguments after its own name, each from the exact bytes of argv (a Shift-JIS
// name stays itself; QCoreApplication::arguments() would turn it into a look-alike). Pass argc
// and argv as QCoreApplication left them, its own options removed.
QStringList ArgumentsFromArgv(int argc, const char* const* argv);

} // namespace nubo
