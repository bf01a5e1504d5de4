/*
 * Maps browser families to candidate program names and searches PATH for the first one present;
 * FindAnyBrowser chains all three families in a fixed order of preference.
 */
#include "fileops/browserlookup.h"

#include <QStandardPaths>

namespace nubo {

QStringList BrowserPrograms(BrowserFamily family)
{
    switch (family) {
    case BrowserFamily::Launcher:
        return { QStringLiteral("xdg-open") };
    case BrowserFamily::Firefox:
        return { QStringLiteral("firefox"), QStringLiteral("firefox-esr") };
    case BrowserFamily::Chromium:
        return { QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"),
            QStringLiteral("google-chrome-stable") };
    }
    // Reached only for a value outside the enum; the empty list makes the lookup find nothing.
    return {};
}

QString FindProgramOnPath(const QStringList& names)
{
    for (const QString& n : names) {
        // Only bare names: a name with a folder in it would be taken as a path.
        if (n.isEmpty() || n.contains(QLatin1Char('/')))
            continue;
        // findExecutable searches the PATH directories and returns an empty string when the name
        // is not found there.
        const QString found = QStandardPaths::findExecutable(n);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString FindAnyBrowser()
{
    return FindProgramOnPath(BrowserPrograms(BrowserFamily::Launcher) + BrowserPrograms(BrowserFamily::Firefox)
        + BrowserPrograms(BrowserFamily::Chromium));
}

} // namespace nubo
