#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

void usage(QTextStream& out)
{
    out << "Usage: nubo-cli COMMAND [ARGS...]\n"
           "\n"
           "Commands:\n"
           "  --version    print the version\n"
           "  --help       print this help\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures need QtGui, but never a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nubo-cli"));
    QTextStream out(stdout), err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        usage(err);
        return 2;
    }
    const QString cmd = args.first();
    if (cmd == QLatin1String("--version")) {
        out << "nubo-cli " << NUBO_VERSION << "\n";
        return 0;
    }
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h")) {
        usage(out);
        return 0;
    }
    err << "nubo-cli: unknown command: " << cmd << "\n";
    usage(err);
    return 2;
}
