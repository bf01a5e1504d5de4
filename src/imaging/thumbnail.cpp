#include "imaging/thumbnail.h"
#include "core/filenames.h"
#include <sys/stat.h>

#include <QFileInfo>

#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/picturecodec.h"
#include "imaging/pngio.h"

namespace nubo {

QSize FitInto(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize();
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

int ReduceIntoBox(const QString& path, QSize box, QImage* out)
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
    if (fit != img.size()) {
        if (img.format() == QImage::Format_Indexed8 || img.format() == QImage::Format_Mono)
            img = img.convertToFormat(QImage::Format_RGB32);
        img = img.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    *out = img;
    return rc;
}

} // namespace nubo
