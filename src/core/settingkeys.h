/*
 * Lists every key of the settings file once, as constexpr SettingKey records that give the
 * section, the key as written, the stored form and the defaults. The load and save code in
 * settings.cpp hands these records to the store's Read, ReadText, ReadOn, Write and WriteText
 * calls, so a key's name and default live in one place. Numbered keys are declared by their stem
 * and completed with Numbered. Keys whose default depends on the screen or the window are read
 * with the default given at the call.
 */
#pragma once
#include <QString>

namespace nubo {

// One stored setting: its section, its key as the program writes it, how the value is kept
// and its default. Names compare without regard to case, so the key read under another
// spelling ("Dbclick" for "DbClick") is this same key.
struct SettingKey {
    // Menu and Check both hold on-off values and differ only in the written form, which is why
    // settings.h has both MenuFlag and CheckFlag.
    enum class Type {
        Text,
        Int, // 16-bit integer read
        Long, // 32-bit integer read (positions and sizes in twips)
        Menu, // on-off written "-1" / "0"
        Check // on-off written "1" / "0"
    };
    // Plain ASCII literal; Section() turns it into a QString.
    const char* section;
    const char* key;
    Type type;
    // Numeric default for every type except Text. For Menu keys, -1 means on (ToolBar) and 0 means
    // off.
    long long def = 0;
    const char* text = ""; // default of Text keys

    // Every section and key literal in this table is plain ASCII, so reading it as Latin-1 gives
    // the same text.
    QString Section() const { return QString::fromLatin1(section); }
    QString Key() const { return QString::fromLatin1(key); }
    // Numbered keys ("DirName" + 3, "RedDir" + "03"): the key is the stem.
    QString Numbered(int i, int width = 0) const
    {
        // The width is a minimum filled with zeros. RedDir.Numbered(3, 2) gives "RedDir03",
        // RedDir.Numbered(123, 2) gives "RedDir123", and DirName.Numbered(3), with width 0, gives
        // "DirName3".
        return Key() + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    }
};

// Every key of the settings file, declared once. Keys whose default depends on the screen or
// the window at hand are read with that default given where they are read.
namespace keys {
using T = SettingKey::Type;

// [PicView]
inline constexpr SettingKey DrvViewLeft { "PicView", "DrvViewLeft", T::Long, 0 };
inline constexpr SettingKey DrvViewTop { "PicView", "DrvViewTop", T::Long, 0 };
// Twips: at 15 twips per pixel, 8355 by 5175 is a 557 by 345 pixel window.
inline constexpr SettingKey DrvViewWidth { "PicView", "DrvViewWidth", T::Long, 8355 };
inline constexpr SettingKey DrvViewHeight { "PicView", "DrvViewHeight", T::Long, 5175 };
inline constexpr SettingKey Windowstate1 { "PicView", "Windowstate1", T::Int, 0 };
inline constexpr SettingKey DrvListID { "PicView", "DrvListID", T::Int, 0 };
inline constexpr SettingKey PicCount { "PicView", "PicCount", T::Menu, 0 };
// -1 is the Menu form of on, so the toolbar shows by default.
inline constexpr SettingKey ToolBar { "PicView", "ToolBar", T::Menu, -1 };
inline constexpr SettingKey EndDir { "PicView", "EndDir", T::Text };
inline constexpr SettingKey SheetIndex { "PicView", "SheetIndex", T::Int, 9 };
inline constexpr SettingKey Mask { "PicView", "Mask", T::Text, 0, "0000000000000000000000000000" };
// The file key is spelled "Maskchk2". Names match without regard to case, so the lower-case "chk"
// still finds it.
inline constexpr SettingKey MaskChk2 { "PicView", "Maskchk2", T::Menu, 0 };
inline constexpr SettingKey Ftype { "PicView", "Ftype", T::Text };
inline constexpr SettingKey ReNameLeft { "PicView", "ReNameLeft", T::Long, 0 };
inline constexpr SettingKey ReNameTop { "PicView", "ReNameTop", T::Long, 0 };
inline constexpr SettingKey RegDirCnt { "PicView", "RegDirCnt", T::Int, 0 };
// The two-digit suffix in these names is what Numbered(i, 2) produces.
inline constexpr SettingKey RedDir { "PicView", "RedDir", T::Text }; // RedDir00, RedDir01, ...

// [PicView2]
inline constexpr SettingKey DispInterval { "PicView2", "Dispinterval", T::Int, 3 };
inline constexpr SettingKey Timer { "PicView2", "Timer", T::Check, 0 };
inline constexpr SettingKey PicViewWidth { "PicView2", "PicViewWidth", T::Long, 10920 };
inline constexpr SettingKey PicViewHeight { "PicView2", "PicViewHeight", T::Long, 7110 };
inline constexpr SettingKey PicViewLeft { "PicView2", "PicViewLeft", T::Long }; // centred
inline constexpr SettingKey PicViewTop { "PicView2", "PicViewTop", T::Long }; // centred
inline constexpr SettingKey WindowState2 { "PicView2", "WindowState2", T::Int, 0 };
inline constexpr SettingKey FrmZoomLeft { "PicView2", "FrmZoomLeft", T::Long };
inline constexpr SettingKey FrmZoomTop { "PicView2", "FrmZoomTop", T::Long };
inline constexpr SettingKey FrmPic2Left { "PicView2", "FrmPic2Left", T::Long, -1 };
inline constexpr SettingKey FrmPic2Top { "PicView2", "FrmPic2Top", T::Long, -1 };
inline constexpr SettingKey FrmPic2Width { "PicView2", "FrmPic2Width", T::Long };
inline constexpr SettingKey FrmPic2Height { "PicView2", "FrmPic2Height", T::Long };
inline constexpr SettingKey BitmapLeft { "PicView2", "BitmapLeft", T::Long };
inline constexpr SettingKey BitMapTop { "PicView2", "BitMapTop", T::Long };
inline constexpr SettingKey BitMapWidth { "PicView2", "BitMapWidth", T::Long };
inline constexpr SettingKey BitMapHeight { "PicView2", "BitMapHeight", T::Long };
// -1 is on: these menu choices start ticked.
inline constexpr SettingKey FormCenter { "PicView2", "FormCenter", T::Menu, -1 };
inline constexpr SettingKey BitMapCenter { "PicView2", "BitMapCenter", T::Menu, -1 };
inline constexpr SettingKey FormFit { "PicView2", "FormFit", T::Menu, -1 };
inline constexpr SettingKey FormFit2 { "PicView2", "FormFit2", T::Menu, 0 };
inline constexpr SettingKey Aspect { "PicView2", "Aspect", T::Menu, -1 };
inline constexpr SettingKey VFix { "PicView2", "VFix", T::Menu, 0 };
// The file key is "Windowstate3", unlike WindowState2 just above it.
inline constexpr SettingKey WindowState3 { "PicView2", "Windowstate3", T::Int, 0 };

// [PicEnv]; the working folders default to folders beside the program.
inline constexpr SettingKey iniDir { "PicEnv", "iniDir", T::Text };
inline constexpr SettingKey CopyDir { "PicEnv", "CopyDir", T::Text };
// CacheDir, AlbumDir and WorkDir are read through workingFolder in settings.cpp. It supplies the
// program folder plus "cache", "album" or "temp" when the value is blank, and it makes that
// folder. iniDir and CopyDir get no such fallback.
inline constexpr SettingKey CacheDir { "PicEnv", "CacheDir", T::Text };
inline constexpr SettingKey AlbumDir { "PicEnv", "AlbumDir", T::Text };
inline constexpr SettingKey WorkDir { "PicEnv", "WorkDir", T::Text };
inline constexpr SettingKey iniDirChk { "PicEnv", "iniDirChk", T::Check, 1 };
inline constexpr SettingKey iniDirChk2 { "PicEnv", "iniDirChk2", T::Check, 1 };
inline constexpr SettingKey cacheChk { "PicEnv", "cacheChk", T::Check, 0 };
// Declared Int, but LoadMainSettings reads it with ReadIniLong, so a kilobyte count above the
// 16-bit range is kept. The default is 1000 KB.
inline constexpr SettingKey CacheSize { "PicEnv", "CacheSize", T::Int, 1000 };
inline constexpr SettingKey DirListCnt { "PicEnv", "DirListCnt", T::Int, 0 };
// No width is given, so the numbers carry no leading zeros.
inline constexpr SettingKey DirName { "PicEnv", "DirName", T::Text }; // DirName0 ... DirName20

// [SelectOption], in the order the catalog options dialog writes them.
inline constexpr SettingKey selRang { "SelectOption", "selRang", T::Int, 0 };
inline constexpr SettingKey ClearTime { "SelectOption", "ClearTime", T::Int, 2 };
inline constexpr SettingKey Dbclick { "SelectOption", "DbClick", T::Int, 0 };
inline constexpr SettingKey Cache { "SelectOption", "Cache", T::Check, 1 };
inline constexpr SettingKey FDelete { "SelectOption", "FDelete", T::Check, 0 };
inline constexpr SettingKey CacheNoFind { "SelectOption", "CacheNoFind", T::Check, 0 };
inline constexpr SettingKey SaveStamp { "SelectOption", "SaveStamp", T::Check, 0 };
inline constexpr SettingKey StampFactor { "SelectOption", "StampFactor", T::Int, 20 };
inline constexpr SettingKey SerialDisp { "SelectOption", "SerialDisp", T::Check, 0 };
inline constexpr SettingKey LHADisp { "SelectOption", "LHADisp", T::Check, 0 };
inline constexpr SettingKey ErrMsg { "SelectOption", "ErrMsg", T::Check, 1 };
inline constexpr SettingKey DirClick { "SelectOption", "DirClick", T::Check, 0 };
inline constexpr SettingKey BMPExistNOCHK { "SelectOption", "BMPExistNOCHK", T::Check, 0 };
inline constexpr SettingKey NOCHKView { "SelectOption", "NOCHKView", T::Check, 0 };
inline constexpr SettingKey PageTimer { "SelectOption", "PageTimer", T::Int, 1 };
inline constexpr SettingKey SaveBits { "SelectOption", "SaveBits", T::Int, 2 };
// Photos shown as their EXIF orientation says (on unless turned off).
inline constexpr SettingKey ExifRotate { "SelectOption", "ExifRotate", T::Check, 1 };

// [SlideOption]
inline constexpr SettingKey Slidechk { "SlideOption", "Slidechk", T::Check, 0 };
inline constexpr SettingKey FlameChk1 { "SlideOption", "FlameChk1", T::Check, 0 };
inline constexpr SettingKey FlameChk2 { "SlideOption", "FlameChk2", T::Check, 0 };
inline constexpr SettingKey FlameChk3 { "SlideOption", "FlameChk3", T::Check, 1 };
// Declared Long, but LoadMainSettings stores these three through int conversion.
inline constexpr SettingKey FlameSize { "SlideOption", "FlameSize", T::Long, 1 };
inline constexpr SettingKey FlameTime { "SlideOption", "FlameTime", T::Long, 3 };
inline constexpr SettingKey SlideSelect { "SlideOption", "SlideSelect", T::Long, 2 };
// The slideshow dialog's defaults; the slideshow window falls back to its own geometry.
inline constexpr SettingKey ScreenWidth { "SlideOption", "ScreenWidth", T::Long, 5800 };
inline constexpr SettingKey ScreenHeight { "SlideOption", "ScreenHeight", T::Long, 5200 };
inline constexpr SettingKey ScreenLeft { "SlideOption", "ScreenLeft", T::Long };
inline constexpr SettingKey ScreenTop { "SlideOption", "ScreenTop", T::Long };

// [printDlg]
inline constexpr SettingKey PrtLeft { "printDlg", "PrtLeft", T::Int, 0 };
inline constexpr SettingKey PrtTop { "printDlg", "PrtTop", T::Int, 0 };

// [PrintOption]; the list printing options dialog reads the picture size with 100.
inline constexpr SettingKey FileNamePaste { "PrintOption", "FileNamePaste", T::Check, 0 };
// ReadPrintOptions reads both picture sizes with its boxDefault argument instead of this 140.
inline constexpr SettingKey PasteBMPSizeWidth { "PrintOption", "PasteBMPSizeWidth", T::Int, 140 };
inline constexpr SettingKey PasteBMPSizeHeight { "PrintOption", "PasteBMPSizeHeight", T::Int, 140 };
inline constexpr SettingKey PrintScale { "PrintOption", "PrintScale", T::Int, 0 };
inline constexpr SettingKey BMPIntervalX { "PrintOption", "BMPIntervalX", T::Int, 4 };
inline constexpr SettingKey BMPIntervalY { "PrintOption", "BMPIntervalY", T::Int, 4 };
inline constexpr SettingKey PrintStartX { "PrintOption", "PrintStartX", T::Int, 10 };
inline constexpr SettingKey PrintStartY { "PrintOption", "PrintStartY", T::Int, 10 };
// InstallFontSubstitutes maps this face, in both its full-width and ASCII spellings, to installed
// Japanese fonts.
inline constexpr SettingKey PrintFontName { "PrintOption", "PrintFontName", T::Text, 0, "ＭＳ ゴシック" };
// ReadPrintOptions divides by 100, so 900 becomes 9. WritePrintOptions multiplies by 100 and
// rounds, so 10.5 is stored as 1050.
inline constexpr SettingKey PrintFontSize { "PrintOption", "PrintFontSize", T::Int, 900 }; // size x 100
// Kept as text. It is read back with LeadingInteger and stored as an unsigned 32-bit colour, so
// "255" gives 255.
inline constexpr SettingKey PrintForeColor { "PrintOption", "PrintForeColor", T::Text, 0, "0" };
inline constexpr SettingKey PrintFontBold { "PrintOption", "PrintFontBold", T::Check, 0 };
inline constexpr SettingKey PrintFontItalic { "PrintOption", "PrintFontItalic", T::Check, 0 };

// [PrintPic]
inline constexpr SettingKey Print1Left { "PrintPic", "Print1Left", T::Long };
inline constexpr SettingKey Print1Top { "PrintPic", "Print1Top", T::Long };
inline constexpr SettingKey PrintLeft { "PrintPic", "PrintLeft", T::Int, 0 };
inline constexpr SettingKey PrintTop { "PrintPic", "PrintTop", T::Int, 0 };
inline constexpr SettingKey PrintWaku { "PrintPic", "PrintWaku", T::Text, 0, "Nubo" };
// Same key name as Aspect in [PicView2], but the section differs, so the two are separate values.
inline constexpr SettingKey AlbumAspect { "PrintPic", "Aspect", T::Menu, -1 };
inline constexpr SettingKey FrameFix { "PrintPic", "FrameFix", T::Menu, 0 };

// [HtmEdit]
inline constexpr SettingKey HtmName { "HtmEdit", "HtmName", T::Text, 0, "1.htm" };
inline constexpr SettingKey IndexDir { "HtmEdit", "IndexDir", T::Text, 0, "jpeg1" };
inline constexpr SettingKey BrowserName { "HtmEdit", "BrowserName", T::Text };
inline constexpr SettingKey fullpath { "HtmEdit", "fullpath", T::Check, 0 };
// IniBrowserGet turns any stored value outside 0 to 2 into 0, so a stored 5 reads as 0.
inline constexpr SettingKey HtmSize { "HtmEdit", "Size", T::Int, 0 }; // 0 小さめ, 1 大きめ, 2 指定
// IniBrowserGet keeps both panel sizes within kPanelMin and kPanelMax: a stored 0 reads as 10 and
// 900 reads as 500.
inline constexpr SettingKey PanelWidth { "HtmEdit", "PanelWidth", T::Int, 100 };
// The file key is "PanelHeight"; the constant's spelling differs only in case.
inline constexpr SettingKey Panelheight { "HtmEdit", "PanelHeight", T::Int, 92 };
inline constexpr SettingKey EXEChk { "HtmEdit", "EXEChk", T::Menu, -1 };

// nubo's own layout, kept apart from the sections above.
inline constexpr SettingKey TreeWidth { "NuboLayout", "TreeWidth", T::Long, 0 };
} // namespace keys

} // namespace nubo
