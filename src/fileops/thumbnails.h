#pragma once
#include "imaging/fileinfo.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

class AppContext;
struct CatalogEntry;
struct PicEnvSettings;

// The thumbnail cache: a folder tree below CacheDir that mirrors the picture folders, one JPEG
// file per picture. This unit alone names, makes, reads, writes, deletes and clears its files.

// Makes sure the cache (or work) folder named in the settings exists; an empty setting takes
// the folder beside the program. A cache folder nubo makes is marked as a cache root; an
// existing folder only when it is empty or the one beside the program.
void EnsureCacheFolder(const QString& programDir, PicEnvSettings& env);
// The mark of a cache root (the cache directory tagging convention).
constexpr const char* kCacheTagName = "CACHEDIR.TAG";
// True when the folder carries nubo's cache mark; cache files are written, read and deleted
// only below such a folder.
bool IsCacheRoot(const QString& folder);
[[nodiscard]] bool MarkCacheRoot(const QString& folder);

// The cache folder of a picture: CacheDir mirrors the picture's whole absolute folder.
QString CacheFolderFor(const QString& cacheDir, const QString& picturePath);
// The cache file of a plain picture, named exactly like it; an archive member's name is
// followed by "." and the member's type suffix (for example "x.gif.09$"). Nothing is created.
QString CacheFilePath(const QString& cacheDir, const QString& picturePath, const QString& memberSuffix = QString());
// Deletes a picture's cache file for good when there is one (never outside the cache folder).
void DeleteCacheFileOf(AppContext& app, const QString& picturePath);
// True when cacheFile may be touched as the cache file of picturePath: a plain file below the
// marked cache root cacheDir, and not the picture itself.
bool IsCacheFileOf(const QString& cacheDir, const QString& cacheFile, const QString& picturePath);
// True when cacheFile may be written as the cache file of picturePath: its folder lies below the
// marked cache root cacheDir, and it is either missing or a plain file that is not the picture.
bool MayWriteCacheFile(const QString& cacheDir, const QString& cacheFile, const QString& picturePath);

// Mode 0: the cache folder (CacheDir) is emptied for good and left in place, marked; mode 1:
// the cache files of the given pictures are deleted. False on any failure.
bool ClearCache(AppContext& app, int mode = 0, const QStringList& picturePaths = QStringList());
// Empties a marked cache root for good and leaves it in place (marked); protected and unmarked
// folders are refused.
bool ClearCacheFolder(AppContext& app, const QString& folder);
// 0 at start-up, 1 from the environment dialog, 2 before clearing from the catalog options.
void CacheSizeCheck(AppContext& app, int mode);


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
    bool wantInfo = false; // the entry's header was not read yet: report its size, depth and format
    // Only makes sure a current cache file exists (the rest of the folder, made ahead): a
    // current one is not read at all, and no picture is reported.
    bool ensureOnly = false;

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
    PictureInfo info; // the picture's header (upright), when asked for and read; format 0 otherwise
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
    int* notice, bool upright = true, PictureInfo* info = nullptr);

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
