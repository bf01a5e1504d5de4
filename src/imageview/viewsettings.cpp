#include "imageview/viewsettings.h"

#include "core/inistore.h"
#include "core/settings.h"

#include <algorithm>

namespace nubo {

namespace {
const QString kSection = QStringLiteral("PicView2");

std::optional<std::int32_t> Opt(const IniStore& ini, const char* key)
{
    if (!ini.HasKey(kSection, QLatin1String(key)))
        return std::nullopt;
    return ini.ReadIniLong(kSection, QLatin1String(key), 0);
}

bool Flag(const IniStore& ini, const char* key, bool def)
{
    return ini.ReadIniInt(kSection, QLatin1String(key), def ? -1 : 0) != 0;
}
} // namespace

ImageViewSettings ImageViewSettings::Read(const IniStore& ini)
{
    ImageViewSettings s;
    s.FrmPic2Left = ini.ReadIniLong(kSection, QStringLiteral("FrmPic2Left"), -1);
    s.FrmPic2Top = ini.ReadIniLong(kSection, QStringLiteral("FrmPic2Top"), -1);
    s.FrmPic2Width = Opt(ini, "FrmPic2Width");
    s.FrmPic2Height = Opt(ini, "FrmPic2Height");
    s.BitmapLeft = Opt(ini, "BitmapLeft");
    s.BitMapTop = Opt(ini, "BitMapTop");
    s.BitMapWidth = Opt(ini, "BitmapWidth");
    s.BitMapHeight = Opt(ini, "BitMapHeight");
    s.FormCenter = Flag(ini, "FormCenter", true);
    s.BitMapCenter = Flag(ini, "BitMapCenter", true);
    s.FormFit = Flag(ini, "FormFit", true);
    s.FormFit2 = Flag(ini, "FormFit2", false);
    s.Aspect = Flag(ini, "Aspect", true);
    s.VFix = Flag(ini, "VFix", false);
    s.WindowState3 = std::clamp<int>(ini.ReadIniInt(kSection, QStringLiteral("WindowState3"), 0), 0, 2);
    s.FrmZoomLeft = Opt(ini, "FrmZoomLeft");
    s.FrmZoomTop = Opt(ini, "FrmZoomTop");
    return s;
}

bool ImageViewSettings::WriteOnClose(IniStore& ini) const
{
    ini.BeginBatch();
    auto num = [&](const char* key, long long v) { ini.WriteIniInt(kSection, QLatin1String(key), v); };
    auto opt = [&](const char* key, const std::optional<std::int32_t>& v) {
        if (v)
            num(key, *v);
    };
    auto flag = [&](const char* key, bool v) { ini.WriteIniString(kSection, QLatin1String(key), MenuFlag(v)); };
    num("FrmPic2Left", FrmPic2Left);
    num("FrmPic2Top", FrmPic2Top);
    if (!Aspect) {
        opt("FrmPic2Width", FrmPic2Width);
        opt("FrmPic2Height", FrmPic2Height);
    }
    opt("BitmapLeft", BitmapLeft);
    opt("BitMapTop", BitMapTop);
    opt("BitMapWidth", BitMapWidth);
    opt("BitMapHeight", BitMapHeight);
    flag("BitMapCenter", BitMapCenter);
    flag("FormCenter", FormCenter);
    flag("FormFit", FormFit);
    flag("FormFit2", FormFit2);
    flag("Aspect", Aspect);
    num("Windowstate3", WindowState3);
    flag("VFix", VFix);
    return ini.EndBatch();
}

bool ImageViewSettings::WriteWindowSize(IniStore& ini) const
{
    ini.BeginBatch();
    if (FrmPic2Width)
        ini.WriteIniInt(kSection, QStringLiteral("FrmPic2Width"), *FrmPic2Width);
    if (FrmPic2Height)
        ini.WriteIniInt(kSection, QStringLiteral("FrmPic2Height"), *FrmPic2Height);
    return ini.EndBatch();
}

bool ImageViewSettings::WriteZoomPosition(IniStore& ini) const
{
    ini.BeginBatch();
    if (FrmZoomLeft)
        ini.WriteIniInt(kSection, QStringLiteral("FrmZoomLeft"), *FrmZoomLeft);
    if (FrmZoomTop)
        ini.WriteIniInt(kSection, QStringLiteral("FrmZoomTop"), *FrmZoomTop);
    return ini.EndBatch();
}

bool WriteDisplayInterval(IniStore& ini, int seconds, bool timer)
{
    ini.BeginBatch();
    ini.WriteIniInt(kSection, QStringLiteral("Dispinterval"), seconds);
    ini.WriteIniInt(kSection, QStringLiteral("Timer"), timer ? 1 : 0);
    return ini.EndBatch();
}

int TimerIntervalMs(int seconds)
{
    if (seconds <= 0)
        return 0;
    return std::min(seconds, kMaxDisplaySeconds) * 1000;
}

} // namespace nubo
