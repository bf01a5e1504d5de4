/*
 * Starts the graphical program: sets the application's name, version and icon, installs
 * translations and checks the imaging backends. It then builds the application context and main
 * window and runs the Qt event loop until it exits.
 */
#include "app/application.h"
#include "browser/ui/drvview.h"
#include "core/appcontext.h"
#include "core/commandline.h"
#include "core/startup.h"
#include "core/ui/qtprompter.h"
#include "core/ui/translations.h"
#include "imaging/backends.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nubo"));
    QApplication::setApplicationVersion(QStringLiteral(NUBO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("nubo"));
    QIcon icon = QIcon::fromTheme(QStringLiteral("nubo"));
    // Without a themed icon, the bundled images in three sizes are added to one icon.
    if (icon.isNull()) {
        for (const char* size : { "32", "64", "256" })
            icon.addFile(QStringLiteral(":/nubo/nubo-%1.png").arg(QLatin1String(size)));
    }
    QApplication::setWindowIcon(icon);
    (void)nubo::InstallJapaneseQtTranslations(); // without them Qt's dialogs stay in English

    const QString commandLine = nubo::CommandLineFromArguments(nubo::ArgumentsFromArgv(argc, argv));

    nubo::QtPrompter prompter;
    // Without imaging backends, startup stops with a message and exit code 1 before any state is
    // built.
    if (!nubo::ImagingBackendsReady()) {
        prompter.Message(nubo::MissingImagingMessage());
        return 1;
    }
    const QString programDir = nubo::ResolveProgramDir(QApplication::applicationDirPath());
    nubo::AppContext app(prompter, nubo::MakeCoreState(programDir, commandLine));
    auto main = nubo::StartApplication(app);
    prompter.setParent(main.get());
    return QApplication::exec();
}
