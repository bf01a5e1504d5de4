#pragma once
#include <QString>
#include <QStringList>

namespace nubo {

// The browsers looked for, in order: the desktop's launcher first, then the browsers
// themselves (choice 0 puts Firefox before Chromium, choice 1 the other way round).
QStringList BrowserCandidates(int choice);
// The first candidate found on PATH, as a full path; empty when none is installed.
QString FindInstalledBrowser(int choice);

enum class BrowserStart { Started, NoBrowser, Missing, Failed };
// Starts the browser (a full path or a name on PATH; empty: the desktop's launcher) on a
// page, directly and without a shell. A page path that is not UTF-8 is handed over as a
// file URL, which carries its bytes exactly.
BrowserStart StartBrowser(const QString& browserName, const QString& pagePath);
// The program StartBrowser would run, or empty when none is found.
QString ResolveBrowser(const QString& browserName);
// The argument the browser is given for a page.
QString BrowserArgument(const QString& pagePath);

} // namespace nubo
