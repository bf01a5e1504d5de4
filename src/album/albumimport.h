#pragma once
// Pictures brought onto the album sheet in one go (a web page's pictures, the catalog's page):
// the import list, where a page's names lead, and the rows of paste boxes they are laid out in.
#include "album/albummodel.h"
#include "imaging/loadpicture.h"
#include "weblist/webpage.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace nubo::album {

// One picture to import.
struct ImportRecord {
    QString source; // the picture: a path, or a name in the current folder
    int width = 0, height = 0; // as the page or the catalog states them, pixels
    QString link; // the picture a web page links it to (a local path), or empty
    QString archive; // the archive holding a catalog entry, or empty
};

// A name read from a page as a local path, seen from the page's folder: a relative name, an
// absolute path or a file: URL. Other schemes (http:, javascript: ...), empty names and names
// holding NUL lead nowhere and give an empty text. "." and ".." are resolved by name.
QString ResolvePageName(const QString& pageFolder, const QString& name);
// The records of a page with their pictures and links as local paths (records whose picture
// leads nowhere are dropped).
QList<ImportRecord> ImportListFromPage(const QString& pageFolder, const QList<WebPageRecord>& page);

// A file that may be opened as a picture: it exists and is a regular file (links followed), so
// a page naming a device, a FIFO or a folder makes nothing read it.
bool IsRegularFile(const QString& path);

// The size a picture of `picture` pixels takes in a paste box: shrunk into the box keeping its
// proportions when it is larger in either direction, else the stated size (its own size when
// nothing is stated).
QSize FitIntoBox(QSize picture, QSize box, QSize stated);

// How the import list is laid out, in pixels.
struct ImportLayout {
    QSize box { 140, 140 }; // the paste box; 0 counts as 140
    QSize gap { 4, 4 };
    bool fileNames = false; // each picture's file name under it
    // The list-print font for the names and the text mark.
    QString fontName;
    double fontSize = 9;
    qint64 colour = 0;
    bool bold = false, italic = false;
};

// One record's picture, or why there is none.
struct ImportLoad {
    QImage image;
    int error = 0; // an imaging error code
    bool stop = false; // the whole import stops
};
using ImportLoader = std::function<ImportLoad(const ImportRecord& record)>;

// The file a record's picture is read from: the source in the current folder (a path as it
// stands), else its file name in the album folder; only regular files; empty when neither.
QString ImportPath(const ImportRecord& record, const QString& currentFolder, const QString& albumFolder);
// True when at least one record names a picture file that is there (so an import that would
// bring nothing does not clear the sheet first).
bool AnyImportable(const QList<ImportRecord>& records, const QString& currentFolder, const QString& albumFolder);

// Loads a record's picture: the source in the current folder (a path as it stands), opened only
// as a regular file; when it is not there, its file name in the album folder.
ImportLoad LoadImportPicture(const ImportRecord& record, const QString& currentFolder, const QString& albumFolder,
    const LoadOptions& options = {});

struct ImportOutcome {
    int placed = 0;
    bool sheetFull = false; // the next picture would have left the sheet
    bool stopped = false;
};

// Clears the album and places the records in rows of paste boxes from the picture frame on,
// each picture fitted into its box (with its file name under it when asked). A record whose
// picture does not load is skipped. Stops before a picture that would leave the sheet.
ImportOutcome PlaceImportList(
    AlbumModel& model, const QList<ImportRecord>& records, const ImportLayout& layout, const ImportLoader& load);

} // namespace nubo::album
