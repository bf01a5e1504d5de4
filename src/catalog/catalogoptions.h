#pragma once
#include "core/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nubo {

class AppContext;

// One setting of the catalog options: where it is stored, how, its default and its field.
struct CatalogOptionKey {
    const char* key; // as written (section SelectOption)
    enum class Type { Index, Check, Number } type;
    int defaultValue;
    int SelectOptions::*number = nullptr; // Index and Number
    bool SelectOptions::*check = nullptr; // Check
};

inline constexpr const char* kSelectOptionSection = "SelectOption";
// Every key the dialog writes, in the order it writes them.
const QList<CatalogOptionKey>& CatalogOptionKeys();
int OptionValue(const SelectOptions& o, const CatalogOptionKey& k);
void SetOptionValue(SelectOptions& o, const CatalogOptionKey& k, int value);
// The options as the settings file holds them (defaults for missing keys).
SelectOptions ReadCatalogOptions(const class IniStore& ini);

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
