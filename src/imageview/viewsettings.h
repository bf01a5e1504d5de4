#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace nubo {

class IniStore;

// The image window's keys in [PicView2]; sizes and positions in twips. A key that is absent
// leaves its optional empty: the window keeps its current value.
struct ImageViewSettings {
    std::int32_t FrmPic2Left = -1, FrmPic2Top = -1;
    std::optional<std::int32_t> FrmPic2Width, FrmPic2Height;
    std::optional<std::int32_t> BitmapLeft, BitMapTop, BitMapWidth, BitMapHeight;
    bool FormCenter = true;
    bool BitMapCenter = true;
    bool FormFit = true;
    bool FormFit2 = false;
    bool Aspect = true;
    bool VFix = false;
    int WindowState3 = 0; // 0 normal, 1 minimised, 2 maximised
    std::optional<std::int32_t> FrmZoomLeft, FrmZoomTop;

    // Reads the keys (names without regard to case).
    static ImageViewSettings Read(const IniStore& ini);
    // Writes what the window writes when it closes: the window size only when Aspect is off.
    bool WriteOnClose(IniStore& ini) const;
    bool WriteWindowSize(IniStore& ini) const;
    bool WriteZoomPosition(IniStore& ini) const;
};

// The display interval and the timer switch as the interval dialog writes them.
bool WriteDisplayInterval(IniStore& ini, int seconds, bool timer);

// The timer's interval in milliseconds for a display interval in seconds; 0 (no timer) for
// zero or less. Any interval the dialog accepts fits.
int TimerIntervalMs(int seconds);
// The largest interval the interval dialog accepts, in seconds.
inline constexpr int kMaxDisplaySeconds = 32767; // the settings hold 16-bit integers

} // namespace nubo
