/*
 * Reads and writes the image window's settings through IniStore, wrapping each write in one batch
 * whose result EndBatch returns. Optional keys stay empty when absent on read and are written only
 * when set, so a value that was never read is never written back.
 */
#include "imageview/viewsettings.h"

#include "core/inistore.h"
#include "core/settings.h"

#include <algorithm>

namespace nubo {

namespace {
// An absent key gives an empty optional rather than whatever Read returns by default.
std::optional<std::int32_t> Opt(const IniStore& ini, const SettingKey& k)
{
    if (!ini.Has(k))
        return std::nullopt;
    return std::int32_t(ini.Read(k));
}
} // namespace

ImageViewSettings ImageViewSettings::Read(const IniStore& ini)
{
    ImageViewSettings s;
    // Left and top are read without a presence check, taking whatever Read returns for an absent
    // key.
    s.FrmPic2Left = std::int32_t(ini.Read(keys::FrmPic2Left));
    s.FrmPic2Top = std::int32_t(ini.Read(keys::FrmPic2Top));
    s.FrmPic2Width = Opt(ini, keys::FrmPic2Width);
    s.FrmPic2Height = Opt(ini, keys::FrmPic2Height);
    s.BitmapLeft = Opt(ini, keys::BitmapLeft);
    s.BitMapTop = Opt(ini, keys::BitMapTop);
    s.BitMapWidth = Opt(ini, keys::BitMapWidth);
    s.BitMapHeight = Opt(ini, keys::BitMapHeight);
    s.FormCenter = ini.ReadOn(keys::FormCenter);
    s.BitMapCenter = ini.ReadOn(keys::BitMapCenter);
    s.FormFit = ini.ReadOn(keys::FormFit);
    s.FormFit2 = ini.ReadOn(keys::FormFit2);
    s.Aspect = ini.ReadOn(keys::Aspect);
    s.VFix = ini.ReadOn(keys::VFix);
    // Values outside 0..2 are clamped: 5 becomes 2 (maximised) and -1 becomes 0 (normal).
    s.WindowState3 = std::clamp<int>(int(ini.Read(keys::WindowState3)), 0, 2);
    s.FrmZoomLeft = Opt(ini, keys::FrmZoomLeft);
    s.FrmZoomTop = Opt(ini, keys::FrmZoomTop);
    return s;
}

bool ImageViewSettings::WriteOnClose(IniStore& ini) const
{
    ini.BeginBatch();
    auto opt = [&](const SettingKey& k, const std::optional<std::int32_t>& v) {
        if (v)
            ini.Write(k, *v);
    };
    ini.Write(keys::FrmPic2Left, FrmPic2Left);
    ini.Write(keys::FrmPic2Top, FrmPic2Top);
    // The window size is stored here only when the picture's proportions are not kept.
    if (!Aspect) {
        opt(keys::FrmPic2Width, FrmPic2Width);
        opt(keys::FrmPic2Height, FrmPic2Height);
    }
    opt(keys::BitmapLeft, BitmapLeft);
    opt(keys::BitMapTop, BitMapTop);
    opt(keys::BitMapWidth, BitMapWidth);
    opt(keys::BitMapHeight, BitMapHeight);
    ini.WriteOn(keys::BitMapCenter, BitMapCenter);
    ini.WriteOn(keys::FormCenter, FormCenter);
    ini.WriteOn(keys::FormFit, FormFit);
    ini.WriteOn(keys::FormFit2, FormFit2);
    ini.WriteOn(keys::Aspect, Aspect);
    ini.Write(keys::WindowState3, WindowState3);
    ini.WriteOn(keys::VFix, VFix);
    return ini.EndBatch();
}

bool ImageViewSettings::WriteWindowSize(IniStore& ini) const
{
    ini.BeginBatch();
    if (FrmPic2Width)
        ini.Write(keys::FrmPic2Width, *FrmPic2Width);
    if (FrmPic2Height)
        ini.Write(keys::FrmPic2Height, *FrmPic2Height);
    return ini.EndBatch();
}

bool ImageViewSettings::WriteZoomPosition(IniStore& ini) const
{
    ini.BeginBatch();
    if (FrmZoomLeft)
        ini.Write(keys::FrmZoomLeft, *FrmZoomLeft);
    if (FrmZoomTop)
        ini.Write(keys::FrmZoomTop, *FrmZoomTop);
    return ini.EndBatch();
}

// The seconds are written as given, with no clamp, and the timer switch as 1 or 0.
bool WriteDisplayInterval(IniStore& ini, int seconds, bool timer)
{
    ini.BeginBatch();
    ini.Write(keys::DispInterval, seconds);
    ini.Write(keys::Timer, timer ? 1 : 0);
    return ini.EndBatch();
}
int TimerIntervalMs(int seconds)
{
    if (seconds <= 0)
        return 0;
    // The cap keeps the product within int: 40000 seconds becomes 32767000 ms.
    return std::min(seconds, kMaxDisplaySeconds) * 1000;
}

} // namespace nubo
