#pragma once
#include "core/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nubo {

class AppContext;

// The precision box's number when it lies within 2 to 255 (nearest whole number); nullopt otherwise.
std::optional<int> StampFactorFromText(const QString& text);
// The page interval: nearest whole number, text that is not a number 0, kept within 0 to 32767.
int PageTimerFromText(const QString& text);

// Takes the edited options: into memory, the settings file, the kept SaveStamp copy, the
// notice switches, and the mark that makes the next catalog opening build its list again when
// the archive display changed. False when the settings file could not be written.
bool ApplyCatalogOptions(AppContext& app, const SelectOptions& edited);

// "ｸﾘｱ": the size question, then the whole cache (mode 0) or the cache files of the given
// pictures (mode 1). False when cancelled or refused.
bool ClearCacheCommand(AppContext& app, int mode, const QStringList& selectedPictures);

} // namespace nubo
