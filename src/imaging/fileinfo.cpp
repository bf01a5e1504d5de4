#include "imaging/fileinfo.h"

#include "core/paths.h"

#include <QImageReader>

namespace nubo {

int GetFileInfo(const QString& path, PictureInfo* info)
{
    *info = PictureInfo();
    QImageReader r(path);
    if (!r.canRead())
        return 20009;
    const QSize s = r.size();
    info->width = s.width();
    info->height = s.height();
    info->bits = r.imageFormat() == QImage::Format_Indexed8 ? 8 : 24;
    const QByteArray f = r.format();
    info->format = f == "jpeg" ? 10 : f == "bmp" ? 6 : f == "gif" ? 2 : f == "tiff" ? 3 : f == "pcx" ? 1 : 0;
    info->pages = 1;
    return info->format ? 0 : 20009;
}

bool IsPictureFile(const QString& path, bool lhaDisp)
{
    PictureInfo info;
    GetFileInfo(path, &info);
    if (info.format != 0)
        return true;
    const QString ext = ExtensionPart(path);
    if (ext == QLatin1String("ico") || ext == QLatin1String("mag"))
        return true;
    return ext == QLatin1String("lzh") && lhaDisp;
}

} // namespace nubo
