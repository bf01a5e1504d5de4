#pragma once
#include "core/imagingstate.h"

#include <QString>

#include <array>
#include <functional>

namespace nubo {

class AppContext;
class ImageSurface;

// Both notices on exactly when the catalog option asks for error messages.
void SetNoticeSwitches(AppContext& app);

// Loads a picture into the surface, leaving a light-gray placeholder of the reported size for
// the kinds that are not shown and for damaged files. *result (callers pass 0) receives 0 or an
// error number; it is also returned. hasIconBox: the window can show icons.
int LoadPictureToSurface(AppContext& app, ImageSurface& surface, QString path, const QString& archiveName, int* result,
    bool hasIconBox = true);

// When a JPEG signature starts 9 to 251 bytes into the file, writes a copy from the signature
// on into the work folder, sets *workPath and returns true.
bool SkipJpegPrefix(const QString& path, const QString& workDir, QString* workPath);

// The 1-based position of "透明" in the first 1024 bytes read as Shift-JIS; 0 when absent.
int HasPsdTransparency(const QString& path);

} // namespace nubo
