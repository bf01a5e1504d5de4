#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace nubo {

class AppContext;

// The main window's "ﾌﾞﾗｳｻﾞ用画面一覧編集": hands the picture rows (the selected ones when any
// is selected) to the web list window and opens it modally. Returns the number of picture
// rows of the list, or -1 when the window was not opened.
int OpenWebListWindow(AppContext& app, const QString& listFolder, const QStringList& names,
    const QList<bool>& selected, bool folderHasPictures, QWidget* parent);

} // namespace nubo
