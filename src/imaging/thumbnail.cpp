/*
 * Makes thumbnails from files. MakeThumbnail reads a file's format and declared size and checks
 * that size against the file on disk. JPEG and PNG decoders are handed the box, and every other
 * format goes through the generic decoder. The result is then fitted with FitInto and shrunk by
 * ReducePicture, which averages palette and 1-bit pictures straight from their indices and scales
 * everything else smoothly.
 */
#include "imaging/thumbnail.h"
#include "core/filenames.h"
#include <sys/stat.h>

#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/picturecodec.h"
#include "imaging/pngio.h"

namespace nubo {

QSize FitInto(QSize picture, QSize box)
{
    // An empty picture or box yields an invalid size.
    if (picture.isEmpty() || box.isEmpty())
        return QSize();
    // A picture that already fits keeps its size and is never enlarged.
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    // A very thin picture would scale to zero on one side: 10000 x 1 into 100 x 100 gives 100 x 0,
    // which expandedTo turns into 100 x 1.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage ReducePicture(const QImage& picture, QSize size)
{
    // A null picture, an empty target or an unchanged size returns the input as it is.
    if (picture.isNull() || size.isEmpty() || picture.size() == size)
        return picture;
    const QImage::Format f = picture.format();
    const bool indexed = f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
    // Enlarging on either side, or any non-indexed format, goes to smooth scaling.
    if (!indexed || size.width() > picture.width() || size.height() > picture.height())
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Each target pixel is the mean of the source pixels whose origin falls in its box.
    const int sw = picture.width(), sh = picture.height(), tw = size.width(), th = size.height();
    QVector<QRgb> table = picture.colorTable();
    // A 1-bit picture with a short table gets black for index 0 and white for index 1.
    if (f != QImage::Format_Indexed8)
        while (table.size() < 2)
            table.append(table.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    table.resize(256, qRgb(0, 0, 0)); // an index beyond the table reads as black
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    std::vector<int> column(static_cast<std::size_t>(sw));
    // Each source column is mapped to its target column once; for example, 5 columns into 2 map to
    // 0, 0, 0, 1, 1.
    for (int x = 0; x < sw; ++x)
        column[std::size_t(x)] = int(qint64(x) * tw / sw);
    // Four counters per target column: the red, green and blue sums and the pixel count.
    std::vector<quint64> sums(static_cast<std::size_t>(tw) * 4);
    int row = 0;
    // Writes target row ty as the per-column means and clears every counter; a column that got no
    // pixels divides by 1 and comes out black.
    auto flush = [&](int ty) {
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(ty));
        for (int x = 0; x < tw; ++x) {
            quint64* a = &sums[std::size_t(x) * 4];
            const quint64 n = std::max<quint64>(a[3], 1);
            d[x] = qRgb(int(a[0] / n), int(a[1] / n), int(a[2] / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
    };
    for (int y = 0; y < sh; ++y) {
        // Target rows only grow with y, so a new ty means the previous target row has all its
        // source rows and can be written.
        const int ty = int(qint64(y) * th / sh);
        if (ty != row) {
            flush(row);
            row = ty;
        }
        const uchar* line = picture.constScanLine(y);
        for (int x = 0; x < sw; ++x) {
            int index;
            if (f == QImage::Format_Indexed8)
                index = line[x];
            else if (f == QImage::Format_Mono)
                index = (line[x >> 3] >> (7 - (x & 7))) & 1;
            else
                index = (line[x >> 3] >> (x & 7)) & 1;
            const QRgb c = table[index];
            quint64* a = &sums[std::size_t(column[std::size_t(x)]) * 4];
            a[0] += quint64(qRed(c));
            a[1] += quint64(qGreen(c));
            a[2] += quint64(qBlue(c));
            a[3] += 1;
        }
    }
    // The last target row is written after the loop.
    flush(row);
    return out;
}

int MakeThumbnail(const QString& path, QSize box, QImage* out)
{
    if (box.isEmpty())
        return imgerr::kBadSize;
    PictureInfo info;
    int rc = GetFileInfo(path, &info);
    if (rc != 0)
        return rc;
    // The declared size is checked whatever size the picture is decoded at.
    struct stat st;
    if (::stat(NativeName(path).constData(), &st) != 0)
        return imgerr::kNotFound;
    if ((rc = CheckDeclaredSize(info, st.st_size)) != 0)
        return rc;
    QImage img;
    if (info.format == fmt::kJpeg)
        rc = DecodeJpegFile(path, info.offset, box, &img);
    else if (info.format == fmt::kPng)
        rc = DecodePngFile(path, box, &img);
    else
        rc = DecodePictureFile(path, info, &img);
    // A damaged picture still gives the thumbnail of what decoded, with the error.
    if (rc != 0 && !(rc == imgerr::kRead && !img.isNull()))
        return rc;
    const QSize fit = FitInto(img.size(), box);
    if (fit != img.size())
        img = ReducePicture(img, fit);
    *out = img;
    // After a read error with a partial picture, the thumbnail is stored and the error is still
    // returned.
    return rc;
}

} // namespace nubo
