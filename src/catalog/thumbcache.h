#pragma once
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace nubo {

class AppContext;
struct CatalogEntry;
struct TypeTables;

// What making a thumbnail needs from the settings, copied so that workers share nothing.
struct ThumbnailOptions {
    QString cacheDir;
    bool cache = true; // write a cache file after every full load
    bool saveStamp = false; // re-save JPEG files with a reduced picture
    int stampFactor = 20; // quality factor of cache files
    int saveBits = 2; // 0: 8, 1: 16, else 24 bits per pixel
    bool upright = true; // photos turned as their EXIF orientation says
    double twipsX = 15, twipsY = 15;
    // Extracts an archive member into the work folder under a name of its own (see
    // ImagingState::WorkExtract); while unset, members get no thumbnail.
    std::function<int(const QString& archivePath, const QString& member, QString* extracted)> extract;

    static ThumbnailOptions From(const AppContext& app);
    int CacheBits() const { return saveBits == 0 ? 8 : saveBits == 1 ? 16 : 24; }
};

// One picture of the catalog, as a worker sees it.
struct ThumbnailRequest {
    QString folder; // the catalog's current folder
    QString name; // trimmed; the member's name for an archive member
    QString archiveName; // empty for a plain file
    QString memberSuffix; // type index as two digits and "$" (archive members)
    bool stamped = false; // re-saved with a stamp during this list's life
    int skipCache = 0; // 0: a cache file is taken when it is current
    bool wantFacts = true; // the entry has no size yet: report the file's date and size

    static ThumbnailRequest Of(const AppContext& app, const QString& folder, const CatalogEntry& e, int skipCache);
    QString PicturePath() const;
};

struct ThumbnailResult {
    QImage image; // null when nothing could be shown
    int error = 0; // the last error of the run (an imaging code or a file error number)
    bool fromCache = false;
    bool stampSaved = false; // the picture file now carries a stamp
    int stampError = 0; // a failed re-save with a stamp, to be reported
    int notice = 0; // 1: a GIF, 2: a Photoshop file with transparency (the loader's notices)
    QDateTime modified; // of the picture file, when it could be read
    qint64 size = -1; // of the picture file; -1 when any step failed
};

// Size in pixels of a thumbnail of a picture of `picture` pixels fitted into an area given in
// twips: the bound side takes the area, the other the nearest whole number (halves to the
// even neighbour), both converted to pixels the same way. A picture that fits keeps its size.
QSize ThumbnailSize(QSize picture, double twipsX, double twipsY, QSize areaTw = QSize(1380, 1020));

// The cache file of a catalog entry (nothing is created). Members of the same name in
// different archives of one folder get different files: the archive's name is a folder level.
QString CatalogCacheFile(const ThumbnailOptions& o, const ThumbnailRequest& r);

// The picture of a file through the loader, decoded no larger than needed for `target` of its
// full (upright) size and reduced to exactly that size (a JPEG is decoded at a reduced DCT
// scale). The kinds the loader does not show and files that fail to decode give a light-gray
// picture. *notice as in ThumbnailResult; upright: turn as the EXIF orientation says.
int LoadReducedPicture(const QString& path, const std::function<QSize(QSize)>& target, QImage* out, QSize* fullSize,
    int* notice, bool upright = true);

// Leaves the thumbnail of an entry in the result: a current cache file, else a JPEG's stamp
// (when that serves), else the picture fully loaded, reduced and cached. Safe on any thread.
ThumbnailResult MakeThumbnail(const ThumbnailOptions& o, const ThumbnailRequest& r);

// Reduces a full picture to thumbnail size and writes the cache file (through a temporary
// name); re-saves a JPEG with a stamp when asked. `fullSize` is the picture's stored size.
void ScaleAndCacheThumbnail(const ThumbnailOptions& o, const ThumbnailRequest& r, QSize fullSize, QImage& picture,
    ThumbnailResult& result);

// Inserts a reduced picture into a JPEG file without re-encoding it, through a complete
// temporary file; the file's modification time is kept. True when the file was re-saved;
// *error receives the failure (0 when the file is simply no JPEG).
bool StampSaveProc(const QString& path, int stampWidth, int stampHeight, int* error);

// The message of a failed StampSaveProc, and its title.
QString StampSaveErrorText(int error, const QString& path, int attributes);
inline QString StampSaveErrorTitle() { return QStringLiteral("ｽﾀﾝﾌﾟﾞﾌｧｲﾙの保存ｴﾗｰ"); }

} // namespace nubo
