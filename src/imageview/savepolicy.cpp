#include "imageview/savepolicy.h"

#include "core/filetypes.h"
#include "core/paths.h"
#include "core/routines.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"

#include <QFileInfo>

namespace nubo {

int QualityOfFormat(int format)
{
    return format == fmt::kJpeg || format == fmt::kTiffJpeg || (format >= 20 && format <= 24) ? 2 : 0;
}

SaveParams ParamsOfFile(const PictureInfo& info)
{
    SaveParams p;
    if (FormatName(info.format).isEmpty())
        return p;
    p.format = info.format;
    p.bits = info.bits;
    p.quality = QualityOfFormat(info.format);
    p.multipage = info.pages > 1;
    return p;
}

bool OverwriteChangesNothing(double zoomPercent, bool selection)
{
    return !selection && zoomPercent == 100.0;
}

QSize SavedSize(QSize picture, double zoomPercent)
{
    return QSize(std::max(1, RoundEven(picture.width() * zoomPercent / 100.0)),
        std::max(1, RoundEven(picture.height() * zoomPercent / 100.0)));
}

QString SaveAsFilter(const QString& currentFileName)
{
    const QString e = ExtensionPart(currentFileName);
    return QStringLiteral("指定されたﾌｧｲﾙ(*.") + e + QStringLiteral(")|*.") + e
        + QStringLiteral("| ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|全て(*.*)|*.*|");
}

int SaveAsFormat(const TypeTables& types, const QString& chosen)
{
    const int t = types.TypeIndexOfName(chosen);
    if (t != 0 && t != 28) {
        const int code = types.FormatCodeOfName(chosen);
        if (code > 0 && code < 80)
            return code;
    }
    // Extensions the type table does not list but the imaging layer writes: a name the user
    // chose as ".png" must not receive a BMP.
    const QString ext = QFileInfo(chosen).suffix().toLower();
    if (ext == QLatin1String("png"))
        return fmt::kPng;
    if (ext == QLatin1String("jpeg"))
        return fmt::kJpeg;
    if (ext == QLatin1String("tiff"))
        return fmt::kTiff;
    return fmt::kBmp;
}

QString RunTimeErrorMessage(int number, const QString& description)
{
    return QStringLiteral("実行時エラー '") + QString::number(number) + QStringLiteral("' - ") + description
        + QStringLiteral(".");
}

} // namespace nubo
