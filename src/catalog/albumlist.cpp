/*
 * Fills the catalog state with an album's pictures and makes their folder the current folder of
 * the main list. Each name becomes one catalog entry, with file details and picture details added
 * when they can be read.
 */
#include "catalog/albumlist.h"

#include "browser/filelist.h"
#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "imaging/fileinfo.h"

#include <sys/stat.h>

namespace nubo {

// An empty path, or one that stat cannot read, counts as no folder.
static bool isFolder(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(NativeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString BuildAlbumCatalogList(AppContext& app, const AlbumPictureList& pictures)
{
    // value(0) yields an empty string when there are no folders, so an album without folders falls
    // back to AlbumDir.
    QString folder = pictures.folders.value(0);
    if (!isFolder(folder))
        folder = app.settings.env.AlbumDir;
    CatalogListState& cat = app.browser.catalog;
    cat.CatalogList.clear();
    cat.DisplayOrder.clear();
    for (const QString& raw : pictures.names) {
        // Blank names are skipped and take no position. Names ["x.jpg", "", "y.png"] give
        // positions 1 and 2 and DisplayOrder [0, 1].
        const QString name = FileNamePart(raw.trimmed());
        if (name.isEmpty())
            continue;
        CatalogEntry e;
        e.name = name;
        e.extension = ExtensionPart(name);
        e.position = int(cat.CatalogList.size()) + 1;
        e.listRow = -1; // no row of the main list stands for it
        e.chosen = -1;
        FileListEntry listed;
        listed.name = name;
        // Date, size and attributes are filled only when the file's details can be read; otherwise
        // they keep their defaults.
        if (FillEntryDetails(listed, folder)) {
            e.dateText = listed.dateText;
            e.size = listed.size;
            e.attributes = listed.attributes;
        }
        PictureInfo info;
        // Picture sizes are taken only when the info call returns 0 and reports a bit depth above
        // zero.
        if (GetFileInfo(JoinPath(folder, name), &info) == 0 && info.bits > 0) {
            e.width = info.width;
            e.height = info.height;
            e.bits = info.bits;
            e.formatCode = info.format;
        }
        // DisplayOrder holds 0-based indexes into CatalogList, while position is 1-based.
        cat.DisplayOrder << int(cat.CatalogList.size());
        cat.CatalogList << e;
    }
    cat.EntryCount = int(cat.CatalogList.size());
    app.browser.list.CurrentFolder = folder;
    return folder;
}

} // namespace nubo
