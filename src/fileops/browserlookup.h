#pragma once
#include <QString>
#include <QStringList>

namespace nubo {

// The browsers a user may name, by family: the desktop's launcher, the Firefox family and the
// Chromium family, each as program names looked up on PATH in the order given.
enum class BrowserFamily { Launcher, Firefox, Chromium };
QStringList BrowserPrograms(BrowserFamily family);

// The full path of the first program of the list that PATH holds as an executable file;
// empty when none.
QString FindProgramOnPath(const QStringList& names);

// The first browser found: the launcher "xdg-open", then the Firefox family, then the
// Chromium family. Empty when none is installed.
QString FindAnyBrowser();

} // namespace nubo
