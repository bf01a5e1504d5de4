#pragma once
#include <QString>

class QIODevice;

namespace nubo {

struct TypeTables;

// What the header of a picture file says, read without decoding the picture.
struct PictureInfo {
    int width = 0;
    int height = 0;
    int bits = 0; // bits per pixel; 0 or less when not reported
    int format = 0; // format code; 0 when not recognised
    int pages = 0;
    qint64 offset = 0; // where the picture starts in the file (a JPEG after leading junk)
};

// 0 and the header's facts, or an imaging error code (20000 and up) for a file not recognised.
[[nodiscard]] int GetFileInfo(const QString& path, PictureInfo* info);

// The same from an open device. suffix (the name's last extension, lower case) only classifies
// formats that carry no signature (TGA, MacPaint, raw fax).
[[nodiscard]] int ReadPictureHeader(QIODevice* dev, const QString& suffix, PictureInfo* info);

// A picture by its content, else by extension: "ico" and "mag" always, "lzh" when archives are listed.
bool IsPictureFile(const QString& path, bool lhaDisp);
// The same check on a header already read: GetFileInfo's result and what it filled in (archives
// are not counted).
bool IsPictureInfo(const QString& path, int infoResult, const PictureInfo& info);

} // namespace nubo
