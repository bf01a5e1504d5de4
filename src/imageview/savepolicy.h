#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace nubo {

struct PictureInfo;
struct TypeTables;

// The parameters a picture is written with.
struct PictureSaveParams {
    int format = 0;
    int bits = 0;
    int quality = 0; // 2 for the JPEG kinds, else 0
    bool multipage = false;
};

// The parameters that rewrite a file in its own format and depth; nullopt-like (format 0) when
// the format has no display name: such a file is never overwritten.
PictureSaveParams ParamsOfFile(const PictureInfo& info);
// 2 for the JPEG kinds (10, 11, 20 to 24), 0 otherwise.
int QualityOfFormat(int format);

// An overwrite-save writes only what changed: the whole picture at zoom 100 is the file as it
// stands, so nothing is written (a lossy file is not encoded again for nothing).
bool OverwriteChangesNothing(double zoomPercent, bool selection);

// The size a picture is saved at for a zoom percentage.
QSize SavedSize(QSize picture, double zoomPercent);

// Save-as: the filter row of the current picture's extension, BMP and all files.
QString SaveAsFilter(const QString& currentFileName);
// Save-as: the format of a chosen name, Windows BMP for names without a type and for MAG.
int SaveAsFormat(const TypeTables& types, const QString& chosen);

// Writes a picture in the given format over a file that may be there: the old version goes to
// the trash first (a page is added behind the pages of a multi-page file). 0 or an error number
// (imaging codes 20000 and up); *trashed says the old version is in the trash.
int SavePictureKeepingOld(
    const QImage& picture, const QString& path, const PictureSaveParams& params, bool* trashed, int* trashError);
// The message of a failed SavePictureKeepingOld.
QString SaveFailureText(int error, int trashError);

// The message of an unexpected error in the saves.
QString RunTimeErrorMessage(int number, const QString& description);

// The caption of the save errors.
inline const char16_t kSaveErrorTitle[] = u"ｲﾒｰｼﾞﾌｧｲﾙの保存ｴﾗｰ";

} // namespace nubo
