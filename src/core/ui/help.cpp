/*
 * Builds file URLs for pages of the installed guide from the folder of the help index, and opens
 * them either in the desktop's browser or through a replaceable opener held in one process-wide
 * slot.
 */
#include "core/ui/help.h"

#include "core/appcontext.h"
#include "core/paths.h"
#include "core/prompter.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace nubo {

namespace {
std::function<void(const QUrl&)>& Opener()
{
    static std::function<void(const QUrl&)> opener;
    return opener;
}
} // namespace

QUrl HelpUrl(const QString& helpIndex, const QString& page, const QString& anchor)
{
    QUrl url = QUrl::fromLocalFile(JoinPath(DirectoryPart(helpIndex), page));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

void OpenHelp(AppContext& app, const QString& page, const QString& anchor)
{
    const QUrl url = HelpUrl(app.core.HelpFilePath, page, anchor);
    // The page must exist as a regular file; otherwise the user gets a message and nothing is
    // opened, not even by a test opener.
    if (!QFileInfo(url.toLocalFile()).isFile()) {
        app.prompter.Message(QStringLiteral("ヘルプはインストールされていません。"));
        return;
    }
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void SetHelpOpener(std::function<void(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}

} // namespace nubo
