#include "catalog/catalogoptions.h"

#include "fileops/fileengine.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/inistore.h"
#include "core/startup.h"

#include <cmath>

namespace nubo {

using T = CatalogOptionKey::Type;

const QList<CatalogOptionKey>& CatalogOptionKeys()
{
    static const QList<CatalogOptionKey> keys = {
        { "selRang", T::Index, 0, &SelectOptions::selRang },
        { "ClearTime", T::Index, 2, &SelectOptions::ClearTime },
        { "DbClick", T::Index, 0, &SelectOptions::Dbclick },
        { "Cache", T::Check, 1, nullptr, &SelectOptions::Cache },
        { "FDelete", T::Check, 0, nullptr, &SelectOptions::FDelete },
        { "CacheNoFind", T::Check, 0, nullptr, &SelectOptions::CacheNoFind },
        { "SaveStamp", T::Check, 0, nullptr, &SelectOptions::SaveStamp },
        { "StampFactor", T::Number, 20, &SelectOptions::StampFactor },
        { "SerialDisp", T::Check, 0, nullptr, &SelectOptions::SerialDisp },
        { "LHADisp", T::Check, 0, nullptr, &SelectOptions::LHADisp },
        { "ErrMsg", T::Check, 1, nullptr, &SelectOptions::ErrMsg },
        { "DirClick", T::Check, 0, nullptr, &SelectOptions::DirClick },
        { "BMPExistNOCHK", T::Check, 0, nullptr, &SelectOptions::BMPExistNOCHK },
        { "NOCHKView", T::Check, 0, nullptr, &SelectOptions::NOCHKView },
        { "PageTimer", T::Number, 1, &SelectOptions::PageTimer },
        { "SaveBits", T::Index, 2, &SelectOptions::SaveBits },
    };
    return keys;
}

int OptionValue(const SelectOptions& o, const CatalogOptionKey& k)
{
    return k.type == T::Check ? (o.*k.check ? 1 : 0) : o.*k.number;
}

void SetOptionValue(SelectOptions& o, const CatalogOptionKey& k, int value)
{
    if (k.type == T::Check)
        o.*k.check = value != 0;
    else
        o.*k.number = value;
}

SelectOptions ReadCatalogOptions(const IniStore& ini)
{
    SelectOptions o;
    for (const CatalogOptionKey& k : CatalogOptionKeys())
        SetOptionValue(o, k,
            ini.ReadIniInt(QLatin1String(kSelectOptionSection), QLatin1String(k.key), k.defaultValue));
    return o;
}

std::optional<int> StampFactorFromText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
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
    return int(qBound(0.0, std::nearbyint(v), 32767.0));
}

bool ApplyCatalogOptions(AppContext& app, const SelectOptions& edited)
{
    SelectOptions& o = app.settings.select;
    if (edited.LHADisp != o.LHADisp)
        app.browser.list.SelectionChanged = true;
    o = edited;
    app.browser.catalog.SavedSaveStamp = o.SaveStamp;
    app.imaging.NoticeSwitches = { o.ErrMsg, o.ErrMsg };
    app.ini.BeginBatch();
    for (const CatalogOptionKey& k : CatalogOptionKeys())
        app.ini.WriteIniString(QLatin1String(kSelectOptionSection), QLatin1String(k.key),
            QString::number(OptionValue(o, k)));
    return app.ini.EndBatch();
}

bool ClearCacheCommand(AppContext& app, int mode, const QStringList& selectedPictures)
{
    app.ops.CancelMark = false;
    CacheSizeCheck(app, 2);
    if (app.ops.CancelMark)
        return false;
    BusyCursor busy;
    return ClearCache(app, app.settings.env.CacheDir, mode == 1 ? 1 : 0, selectedPictures);
}

} // namespace nubo
