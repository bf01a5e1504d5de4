/*
 * Decides how the image window writes a picture: the format, depth and quality of an overwrite or
 * a save-as, when an overwrite can be skipped, the size a zoomed picture is saved at, and the
 * texts of save errors. SavePictureKeepingOld wraps the picture in an ImageSurface and hands
 * ReplaceKeepingOld a writer lambda that receives the target path. For a multi-page file that
 * writer first copies the existing file to the target, so the encode that follows adds its page to
 * a copy of the old pages.
 */
#include "imageview/savepolicy.h"

#include "core/errors.h"
#include "core/filetypes.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "imaging/imagingerrors.h"
#include "imaging/surface.h"
#include "core/paths.h"
#include "core/routines.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"

#include <QFile>
#include <QFileInfo>

namespace nubo {

int QualityOfFormat(int format)
{
    // Quality 2 covers fmt::kJpeg, fmt::kTiffJpeg and the codes 20 to 24 inclusive. For example,
    // format 22 gives 2 and format 25 gives 0.
    return format == fmt::kJpeg || format == fmt::kTiffJpeg || (format >= 20 && format <= 24) ? 2 : 0;
}

PictureSaveParams ParamsOfFile(const PictureInfo& info)
{
    PictureSaveParams p;
    // A format with no display name returns the default params, whose format is 0; OverwriteSave
    // reads that as "do not save".
    if (FormatName(info.format).isEmpty())
        return p;
    p.format = info.format;
    p.bits = info.bits;
    p.quality = QualityOfFormat(info.format);
    // Only a file with more than one page is written multi-page; a single-page file is replaced
    // whole.
    p.multipage = info.pages > 1;
    return p;
}

bool OverwriteChangesNothing(double zoomPercent, bool selection)
{
    // The comparison is exact, so a zoom of 100.0001 already counts as a change and leads to a new
    // encode.
    return !selection && zoomPercent == 100.0;
}

QSize SavedSize(QSize picture, double zoomPercent)
{
    // Each side is scaled by the percentage, rounded with RoundEven and kept at 1 or more. A 3 x 1
    // picture at 10% gives 0.3 and 0.1, and the max turns any zero result into 1, so the size is
    // never empty.
    return QSize(std::max(1, RoundEven(picture.width() * zoomPercent / 100.0)),
        std::max(1, RoundEven(picture.height() * zoomPercent / 100.0)));
}

QString SaveAsFilter(const QString& currentFileName)
{
    const QString e = ExtensionPart(currentFileName);
    // The filter is a '|'-separated list of description and pattern pairs ending in '|': first the
    // current name's extension, then BMP, then all files.
    return QStringLiteral("指定されたﾌｧｲﾙ(*.") + e + QStringLiteral(")|*.") + e
        + QStringLiteral("| ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|全て(*.*)|*.*|");
}

int SaveAsFormat(const TypeTables& types, const QString& chosen)
{
    const int t = types.TypeIndexOfName(chosen);
    // Type indexes 0 and 28 skip the table's format code, and so does a code outside 1 to 79; both
    // cases fall through to the extension checks and then to BMP.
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

int SavePictureKeepingOld(
    const QImage& picture, const QString& path, const PictureSaveParams& params, bool* trashed, int* trashError)
{
    ImageSurface s;
    s.SetImage(picture);
    return ReplaceKeepingOld(
        path,
        [&](const QString& to) {
            // The copy is made only when the writer's target differs from the file itself; writing
            // straight to the file itself skips the copy.
            if (params.multipage && to != path) {
                QFile old; // the new page goes behind the pages the file has
                // A failure to open or copy the old file returns imgerr::kWrite before anything is
                // encoded.
                if (!OpenExact(old, path) || !WriteFileAtomically(to, old.readAll()))
                    return int(imgerr::kWrite);
            }
            // A bits value of 0 or below is passed as 0.
            return s.Save(to, params.format, params.bits > 0 ? params.bits : 0, params.quality, params.multipage);
        },
        trashError, trashed);
}

QString SaveFailureText(int error, int trashError)
{
    // A nonzero trashError is reported in place of the save error.
    if (trashError != 0)
        return QStringLiteral("元の画像をごみ箱に移せないため、保存しませんでした\r\n") + ErrorDescription(trashError);
    // Codes at or above imgerr::kFailed get the imaging layer's message; lower codes go to
    // ErrorDescription.
    return error >= imgerr::kFailed ? ImagingErrorMessage(error) : ErrorDescription(error);
}

} // namespace nubo
