#pragma once
#include "imaging/fileinfo.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace nubo {

// A picture held for showing, scaling, converting and printing, with the file information of
// the last file asked about. Every operation returns 0 or an imaging error code (20000 and up)
// and leaves the held picture unchanged when it fails. Copies share nothing observable.
class ImageSurface {
public:
    // File information, read from the header without decoding the picture.
    [[nodiscard]] int GetFileInfo(const QString& path, int page = 0);
    [[nodiscard]] int InfoWidth() const { return info_.width; }
    [[nodiscard]] int InfoHeight() const { return info_.height; }
    [[nodiscard]] int InfoBits() const { return info_.bits; }
    [[nodiscard]] int InfoFormat() const { return info_.format; }
    [[nodiscard]] int InfoPages() const { return info_.pages; }
    const PictureInfo& Info() const { return info_; }

    // Loads page 0 of a file; bits 0 keeps the depth the file stores, else the picture is
    // brought to that depth.
    [[nodiscard]] int Load(const QString& path, int bits = 0, int page = 0);
    // A blank picture of that size and depth (white until filled).
    [[nodiscard]] int CreateBitmap(int width, int height, int bits);
    [[nodiscard]] int Fill(const QColor& colour);

    // Takes a copy of a picture (SetDIB, SetPicture); bits 0 takes the image's own depth.
    void SetImage(const QImage& image, int bits = 0);
    // Takes what the loader gave: the file information, and the picture unless it is null.
    void SetLoaded(const PictureInfo& info, const QImage& image, int bits);
    // Takes a copy of another surface's picture (assigning Bitmap).
    void SetFromSurface(const ImageSurface& other);
    // Frees the picture (Bitmap = 0).
    void Free();
    bool HasBitmap() const { return !image_.isNull(); }
    [[nodiscard]] int BitmapWidth() const { return image_.width(); }
    [[nodiscard]] int BitmapHeight() const { return image_.height(); }
    [[nodiscard]] int BitmapBits() const { return image_.isNull() ? 0 : bits_; }
    // The picture object for showing.
    const QImage& Image() const { return image_; }

    // Scales to the size; flags 0 fast (nearest pixel), 1 a smoothing filter.
    [[nodiscard]] int Resample(int width, int height, int flags = 0);
    // Brings the picture to 1, 4, 8, 16, 24 or 32 bits per pixel.
    [[nodiscard]] int ColorRes(int bits);
    // Pastes another picture with its top left corner at (x, y).
    [[nodiscard]] int Combine(const QImage& source, int x, int y);
    [[nodiscard]] int Combine(const ImageSurface& source, int x, int y) { return Combine(source.image_, x, y); }
    // Upside down; mirrored left to right; turned clockwise by degrees (the corners that
    // open up take the fill colour); cut to a rectangle.
    [[nodiscard]] int Flip();
    [[nodiscard]] int Reverse();
    [[nodiscard]] int Rotate(int degrees, const QColor& fill = Qt::white);
    [[nodiscard]] int Trim(const QRect& rect);

    [[nodiscard]] int CopyToClipboard();
    [[nodiscard]] int PasteFromClipboard();
    // Draws the picture into a rectangle of a painter (printer pages, previews).
    [[nodiscard]] int Render(QPainter& painter, const QRectF& target) const;
    // The whole primary screen.
    [[nodiscard]] int CaptureScreen();

    // Writes the picture in a format code at bits (0 the held depth) with a JPEG quality
    // factor of 2 to 255. A picture with transparency is laid on white unless bits is 32.
    // The file is written whole through a temporary file of a unique name beside it, or not at
    // all: a failed save leaves the target as it was. With the multi-page switch, a format
    // that has pages (the TIFF kinds) adds the picture as a new last page of an existing
    // target; other formats, and a target that does not exist yet, get a file of this picture.
    [[nodiscard]] int Save(const QString& path, int format, int bits, int qualityFactor, bool multipage = false) const;
    // The reduced picture ("stamp") a JPEG carries.
    [[nodiscard]] int LoadStamp(const QString& path);
    // Saves as Save does and adds a stamp of the given size and depth (JPEG only).
    [[nodiscard]] int SaveWithStamp(const QString& path, int format, int bits, int qualityFactor, int stampWidth, int stampHeight,
        int stampBits) const;
    // The bytes Save (a single picture) or, with a stamp size, SaveWithStamp would write, for a
    // caller that puts the file in place itself.
    [[nodiscard]] int EncodeFile(const QString& path, int format, int bits, int qualityFactor, QSize stamp,
        int stampBits, QByteArray* data) const;

private:
    [[nodiscard]] int Encode(const QString& path, int format, int bits, int qualityFactor, QByteArray* data) const;

    PictureInfo info_;
    QImage image_;
    int bits_ = 0;
};

// The picture laid on white, unless it is to keep its alpha channel (bits 32) or has none.
[[nodiscard]] QImage OnWhiteUnlessKept(const QImage& image, int bits);
// The depth a QImage holds: 1, 8, 16, 24 or 32.
int DepthOfImage(const QImage& image);
// A copy of the picture brought to bits (1, 4, 8, 16, 24 or 32); the result is Mono, Indexed8
// (at most 16 or 256 colours), RGB16, RGB32 or ARGB32.
[[nodiscard]] int ConvertToBits(const QImage& image, int bits, QImage* out);

} // namespace nubo
