/*
 * Runs the web list from the command line. It reads the program folder's browser settings, lets
 * the arguments override them, and checks the folder and the place planned for the index. It then
 * clears old thumbnails and writes the page. Errors go to err and the summary to out. Argument and
 * place problems return 2 before anything is written; failures after the folders are made return
 * 1.
 */
#include "weblist/webcommand.h"

#include "core/filenames.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/settings.h"
#include "weblist/weblist.h"

#include <QDir>
#include <QTextStream>

namespace nubo {

int WebListCommand(const QStringList& args, const QString& programDir, QTextStream& out, QTextStream& err)
{
    HtmEditSettings h;
    // Settings are loaded before the arguments are read, so each option given overrides the stored
    // value.
    if (!programDir.isEmpty())
        IniBrowserGet(IniStore(JoinPath(programDir, QStringLiteral("nubo.ini"))), h);
    QString folder;
    int jobs = 0;
    bool bad = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A value option in last position has no value and falls through to the final branch,
        // which marks the call bad.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("-o") && hasValue) {
            h.IndexDir = args[++i];
        } else if (a == QLatin1String("--name") && hasValue) {
            h.HtmName = args[++i];
        } else if (a == QLatin1String("--size") && hasValue) {
            // "120x90" splits into 120 and 90. Anything without exactly one 'x', with a non-number
            // or with a side out of range marks the call bad.
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            bool okW = false, okH = false;
            if (wh.size() == 2) {
                h.PanelWidth = wh[0].toInt(&okW);
                h.Panelheight = wh[1].toInt(&okH);
            }
            bad = bad || !okW || !okH || h.PanelWidth < kPanelMin || h.PanelWidth > kPanelMax
                || h.Panelheight < kPanelMin || h.Panelheight > kPanelMax;
        } else if (a == QLatin1String("--jobs") && hasValue) {
            // A value that is not a number gives 0, which the thumbnail queue reads as one thread
            // per core.
            jobs = args[++i].toInt();
        } else if (folder.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            folder = a;
        } else {
            bad = true;
        }
    }
    if (bad || folder.isEmpty()) {
        err << "usage: nubo-cli weblist FOLDER [-o INDEXDIR] [--name PAGE] [--size WxH] [--jobs N]\n"
               "  (WxH from 10x10 to 500x500)\n";
        return 2;
    }
    if (!IsPlainPageName(h.HtmName)) {
        err << "nubo-cli weblist: the page name must be a plain file name: " << DisplayName(h.HtmName) << "\n";
        return 2;
    }
    // A relative folder is taken against the current directory.
    if (!folder.startsWith(QLatin1Char('/')))
        folder = JoinPath(NameFromNative(QDir::currentPath().toUtf8()), folder);
    if (FolderError(folder) != 0) {
        err << "nubo-cli weblist: not a folder: " << DisplayName(folder) << "\n";
        return 2;
    }
    const WebListPlace place = PlanWebList(folder, h, h.HtmName);
    const QString refused = CheckWebListPlace(place, h.IndexDir, programDir);
    if (!refused.isEmpty()) {
        // The refusal text holds a CRLF break, which is flattened so the message stays on one
        // line.
        err << "nubo-cli weblist: " << QString(refused).replace(QLatin1String("\r\n"), QLatin1String(" ")) << "\n";
        return 2;
    }
    if (const int rc = MakeWebListFolders(place); rc != 0) {
        err << "nubo-cli weblist: cannot make " << DisplayName(place.thumbFolder) << "\n";
        return 1;
    }
    QStringList names;
    for (const WebPictureEntry& e : ListFolderPictures(place.pictureFolder, false))
        names << e.FileName;
    const QString page = JoinPath(place.pictureFolder, h.HtmName);
    // Thumbnails named by the existing page, and those carrying the new pictures' names, are
    // removed before writing.
    ClearThumbnails(place.thumbFolder, ThumbnailNamesOfPage(page, place) + names);
    const WebListResult r = WriteWebList(place, h.HtmName, names, QSize(h.PanelWidth, h.Panelheight), jobs);
    for (const QString& f : r.failures)
        err << QString(f).replace(QLatin1String("\r\n"), QLatin1String(" ")) << "\n";
    if (r.pageError != 0) {
        err << "nubo-cli weblist: " << DisplayName(page) << ": " << r.pageErrorText << "\n";
        return 1;
    }
    out << DisplayName(page) << ": " << r.made << " of " << names.size() << " pictures, thumbnails in "
        << DisplayName(place.thumbFolder) << "\n";
    // A page that was written while some pictures failed still exits with 1.
    return r.failures.isEmpty() ? 0 : 1;
}

} // namespace nubo
