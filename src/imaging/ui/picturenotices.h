#pragma once
// The windows' side of picture loading: the thin step that puts a loaded picture into a
// surface and shows the loader's notices through the prompter. Runs on the window's thread.
#include "imaging/loadpicture.h"

#include <QString>

namespace nubo {

class AppContext;
class ImageSurface;

// Both notices on exactly when the catalog option asks for error messages.
void SetNoticeSwitches(AppContext& app);

// Shows each notice whose switch is on; a Yes turns that switch off.
void ShowLoadNotices(AppContext& app, const LoadedPicture& picture);

// Loads a picture into the surface with LoadPicture, leaving a light-gray placeholder of the
// reported size for the kinds that are not shown and for damaged files, and shows the notices.
// *result (callers pass 0) receives 0 or an error number; it is also returned. hasIconBox: the
// window can show icons. For worker threads, call LoadPicture and then ShowLoadNotices here.
int LoadPictureToSurface(AppContext& app, ImageSurface& surface, QString path, const QString& archiveName, int* result,
    bool hasIconBox = true);

} // namespace nubo
