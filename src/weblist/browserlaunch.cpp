/*
 * Finds and starts a web browser on a page. BrowserCandidates gives the names to look for and
 * FindInstalledBrowser returns the first one found on PATH. ResolveBrowser turns a configured name
 * or path into a program to run. BrowserArgument chooses between the plain page path and a file
 * URL. StartBrowser combines the two into a detached start and reports which step failed.
 */
#include "weblist/browserlaunch.h"

#include "core/filenames.h"
#include "weblist/webpage.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

QStringList BrowserCandidates(int choice)
{
    const QStringList firefox = { QStringLiteral("firefox"), QStringLiteral("firefox-esr") };
    const QStringList chromium
        = { QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("google-chrome") };
    // For example, choice 1 gives xdg-open, chromium, chromium-browser, google-chrome, firefox,
    // firefox-esr. Any value other than 1 puts the Firefox names first.
    return QStringList { QStringLiteral("xdg-open") } + (choice == 1 ? chromium + firefox : firefox + chromium);
}

QString FindInstalledBrowser(int choice)
{
    for (const QString& name : BrowserCandidates(choice)) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString ResolveBrowser(const QString& browserName)
{
    // A blank or whitespace-only name falls back to xdg-open. A name without a slash is searched
    // for on PATH.
    const QString name = browserName.trimmed().isEmpty() ? QStringLiteral("xdg-open") : browserName.trimmed();
    if (!name.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(name);
    struct stat st;
    const QByteArray native = NativeName(name);
    // A name with a slash must stat as a regular file (stat follows symlinks) and be executable by
    // this process, or the result is empty.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(native.constData(), X_OK) != 0)
        return QString();
    return name;
}

QString BrowserArgument(const QString& pagePath)
{
    if (!HasRawBytes(pagePath))
        return pagePath;
    return QStringLiteral("file://") + EncodeLinkPath(pagePath);
}

BrowserStart StartBrowser(const QString& browserName, const QString& pagePath)
{
    const QString program = ResolveBrowser(browserName);
    // An empty setting that resolves to nothing is NoBrowser; a named browser that cannot be found
    // is Missing.
    if (program.isEmpty())
        return browserName.trimmed().isEmpty() ? BrowserStart::NoBrowser : BrowserStart::Missing;
    // One argument, no shell: a page path never becomes part of a command.
    return QProcess::startDetached(program, { BrowserArgument(pagePath) }) ? BrowserStart::Started
                                                                          : BrowserStart::Failed;
}

} // namespace nubo
