/*
 * Turns the options dialog's text boxes into numbers, stores edited selection options both in
 * memory and in the settings file, and runs the cache clearing command after its size question.
 */
#include "catalog/catalogoptions.h"

#include "fileops/fileengine.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/inistore.h"
#include "core/startup.h"
#include "fileops/thumbnails.h"

#include <cmath>

namespace nubo {

std::optional<int> StampFactorFromText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The range is checked before rounding, so "1.6" is refused even though it would round to 2,
    // while "2.4" gives 2.
    if (!ok || v < 2 || v > 255)
        return std::nullopt;
    return int(std::nearbyint(v));
}

int PageTimerFromText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Rounds first, then clamps: "-5" gives 0, "40000" gives 32767, "7.5" gives 8.
    return int(qBound(0.0, std::nearbyint(v), 32767.0));
}

bool ApplyCatalogOptions(AppContext& app, const SelectOptions& edited)
{
    SelectOptions& o = app.settings.select;
    // Compared before the assignment below overwrites the old value.
    if (edited.LHADisp != o.LHADisp)
        app.browser.list.SelectionChanged = true;
    o = edited;
    app.browser.catalog.SavedSaveStamp = o.SaveStamp;
    app.imaging.NoticeSwitches = { o.ErrMsg, o.ErrMsg };
    // Memory is already updated before writing, so a failed EndBatch still leaves the new options
    // in effect.
    app.ini.BeginBatch();
    for (const SelectOptionField& f : SelectOptionFields())
        app.ini.Write(*f.key, OptionValue(o, f));
    return app.ini.EndBatch();
}

bool ClearCacheCommand(AppContext& app, int mode, const QStringList& selectedPictures)
{
    // Cleared first so that a value left from an earlier command cannot cancel this one.
    app.ops.CancelMark = false;
    CacheSizeCheck(app, 2);
    if (app.ops.CancelMark)
        return false;
    BusyCursor busy;
    // Any mode other than 1 clears the whole cache. The busy cursor lasts until ClearCache
    // returns.
    return ClearCache(app, mode == 1 ? 1 : 0, selectedPictures);
}

} // namespace nubo
