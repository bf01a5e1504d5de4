#pragma once
// The one picture loader. LoadPicture is a pure function: it touches no window, prompter,
// cursor or application object, writes no shared scratch file, and may be called from several
// threads at once (the catalog, the image window, conversion and the album call it from
// worker threads). What a window must tell the user comes back as notices; the window's own
// thin step (LoadPictureToSurface, ui/picturenotices.h) shows them.
#include "imaging/fileinfo.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace nubo {

// What a window may have to tell the user about a picture it asked for.
enum class LoadNotice {
    GifNotShown, // a GIF file (or a file named .gif) is not shown
    PsdTransparency, // a Photoshop file with transparency is not shown
};

struct LoadOptions {
    // The archive the picture is a member of ("x.lzh", beside the path's folder), else empty.
    QString archiveName;
    // Extracts one archive member into workDir under a name of its own, handing back its path;
    // non-zero on failure. Called on the loading thread; the loader removes the copy once the
    // picture is read. While unset, archive members are not loaded.
    std::function<int(const QString& archivePath, const QString& member, QString* extracted)> extract;
    QString workDir;
    // The window can show icons.
    bool hasIconBox = true;
    // 0 keeps the depth the file stores, else the picture is brought to 1, 4, 8, 16, 24 or 32.
    int bits = 0;
    // Turn the picture as its EXIF orientation says, so a photo taken turned shows upright.
    bool upright = true;
    // When set, the picture is wanted no larger than target(its upright size): a JPEG decodes at
    // the smallest DCT scale covering that, PNG rows are reduced while they decode.
    std::function<QSize(QSize)> target;
    // With target: reduce to exactly the target size (placeholders are made at that size too).
    bool exact = false;
};

struct LoadedPicture {
    // The picture; for the kinds not shown and for damaged files whose reported size is known,
    // a light-gray placeholder of that size; null when there is nothing to show.
    QImage image;
    int bits = 0; // the depth the picture is held at
    PictureInfo info; // what the file's header says, width and height as shown (upright)
    int orientation = 1; // the EXIF orientation applied (1: none)
    int error = 0; // 0 or an imaging error code (20000 and up)
    bool placeholder = false; // image is the placeholder, not the picture
    bool damaged = false; // error is 20007 and image holds what decoded before the damage
    QList<LoadNotice> notices;
    QString path; // the file read (an archive member's extracted copy)
};

// Loads page 0 of a picture with its facts. Thread-safe; see the file comment.
[[nodiscard]] LoadedPicture LoadPicture(const QString& path, const LoadOptions& options = {});

// The EXIF orientation (1 to 8) a picture file carries; 1 when none.
[[nodiscard]] int PictureOrientation(const QString& path, const PictureInfo& info);

// The picture turned and mirrored as an EXIF orientation (1 to 8) asks, to show upright.
[[nodiscard]] QImage TurnUpright(const QImage& image, int orientation);

// GetFileInfo with the width and height as the picture shows upright (when upright is set).
[[nodiscard]] int GetUprightInfo(const QString& path, PictureInfo* info, bool upright = true);

// Turns a decoded picture of a file upright and swaps info's width and height to match;
// returns the orientation applied.
int MakeUpright(const QString& path, PictureInfo* info, QImage* image);

// When a JPEG signature starts 9 to 251 bytes into the file, writes a copy from the signature
// on into workDir under a fresh unique name, sets *workPath and returns true. The caller
// removes the copy. (The loader itself decodes such files in place.)
[[nodiscard]] bool SkipJpegPrefix(const QString& path, const QString& workDir, QString* workPath);

// The 1-based position of "透明" in the first 1024 bytes read as Shift-JIS; 0 when absent.
[[nodiscard]] int HasPsdTransparency(const QString& path);

} // namespace nubo
