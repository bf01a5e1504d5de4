/*
 * Opens the web list window from the main list. It first checks that the folder or the selection
 * holds a picture, then lists the picture rows under a busy cursor and runs the dialog modally,
 * returning the count of picture rows.
 */
#include "weblist/ui/webliststart.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "imaging/fileinfo.h"
#include "weblist/ui/browserdlg.h"

#include <optional>

namespace nubo {

int OpenWebListWindow(AppContext& app, const QString& listFolder, const QStringList& names,
    const QList<bool>& selected, bool folderHasPictures, QWidget* parent)
{
    const bool lha = app.settings.select.LHADisp;
    auto isPicture = [lha](const QString& path) { return IsPictureFile(path, lha); };
    bool selectedPicture = false;
    // The loop stops at the first selected picture, and a folder already known to hold pictures
    // passes the check without it.
    for (qsizetype i = 0; i < names.size() && i < selected.size() && !selectedPicture; ++i)
        selectedPicture = selected[i] && isPicture(JoinPath(listFolder, names[i]));
    if (!folderHasPictures && !selectedPicture) {
        app.prompter.Message(
            QStringLiteral("画像ﾌｧｲﾙがありません。画像ﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘを選択してください．"));
        return -1;
    }
    // This counts every picture row, selected or not, so the returned number can be larger than
    // the length of list.
    int pictureRows = 0;
    QList<WebPictureEntry> list;
    {
        BusyCursor busy;
        list = PicturesOfRows(listFolder, names, selected, isPicture, &pictureRows);
    }
    BrowserDlg dlg(app, listFolder, list, parent);
    dlg.RunModal();
    return pictureRows;
}

} // namespace nubo
