#pragma once
#include <QString>
#include <QUrl>

#include <functional>

namespace nubo {

class AppContext;

// The user's guide: Japanese HTML pages, one per window, beside its first page (the index that
// HelpFilePath names).
namespace helppage {
inline const QString kContents = QStringLiteral("index.html");
inline const QString kKeyword = QStringLiteral("keyword.html");
inline const QString kHelp = QStringLiteral("help.html");
inline const QString kOptions = QStringLiteral("options.html");
} // namespace helppage

// The address of a page of the guide whose first page is helpIndex, at an anchor.
QUrl HelpUrl(const QString& helpIndex, const QString& page, const QString& anchor = QString());
// Opens a page of the guide in the desktop's browser; says so when the guide is not installed.
void OpenHelp(AppContext& app, const QString& page, const QString& anchor = QString());
// Receives every address OpenHelp opens instead of the browser (tests); empty restores it.
void SetHelpOpener(std::function<void(const QUrl&)> opener);

} // namespace nubo
