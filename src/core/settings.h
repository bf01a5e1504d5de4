#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nubo {

class IniStore;
struct SettingKey;

// The keys the main loader reads, grouped by section and named by their keys.
struct PicViewSettings {
    std::int32_t DrvViewLeft = 0, DrvViewTop = 0;
    std::int32_t DrvViewWidth = 8355, DrvViewHeight = 5175; // design size, twips
    int Windowstate1 = 0;
    int DrvListID = 0;
    bool PicCount = false;
    bool ToolBar = true;
    QString EndDir;
    int SheetIndex = 9;
    QString Mask;       // raw comma list; the mask dialog's engine turns it into flags
    bool MaskChk2 = false;
    QString Ftype;
};

struct PicView2Settings {
    int DispInterval = 3;
    bool Timer = false;
};

struct PicEnvSettings {
    QString iniDir;
    QString CopyDir;
    QString CacheDir;
    QString AlbumDir;
    QString WorkDir;
    bool iniDirChk = true;
    bool iniDirChk2 = true;
    bool cacheChk = false;
    int CacheSize = 1000;
};

struct SlideOptions {
    bool Slidechk = false;
    bool FlameChk1 = false, FlameChk2 = false, FlameChk3 = true;
    int FlameSize = 1;
    int FlameTime = 3;
    int SlideSelect = 2;
};

struct SelectOptions {
    int selRang = 0;
    int ClearTime = 2;
    int Dbclick = 0;
    bool Cache = true;
    bool FDelete = false;
    bool CacheNoFind = false;
    bool SaveStamp = false;
    int StampFactor = 20;
    bool SerialDisp = false;
    bool LHADisp = false;
    bool ErrMsg = true;
    bool DirClick = false;
    bool BMPExistNOCHK = false;
    bool NOCHKView = false;
    int PageTimer = 1;
    int SaveBits = 2;
    bool ExifRotate = true;
};

struct PrintDlgSettings {
    int PrtLeft = 0, PrtTop = 0;
};

struct HtmEditSettings {
    QString HtmName = QStringLiteral("1.htm");
    QString IndexDir = QStringLiteral("jpeg1");
    QString BrowserName; // empty: the desktop's launcher
    bool fullpath = false;
    int size = 0; // 0 小さめ, 1 大きめ, 2 指定
    int PanelWidth = 100, Panelheight = 92; // pixels, 10 to 500
};

struct PrintOptions {
    bool FileNamePaste = false;
    int PasteBMPSizeWidth = 140, PasteBMPSizeHeight = 140;
    int PrintScale = 0;
    int BMPIntervalX = 4, BMPIntervalY = 4;
    int PrintStartX = 10, PrintStartY = 10;
    QString PrintFontName = QStringLiteral("ＭＳ ゴシック");
    double PrintFontSize = 9;
    std::uint32_t PrintForeColor = 0;
    bool PrintFontBold = false, PrintFontItalic = false;
};

struct MainSettings {
    PicViewSettings picView;
    PicView2Settings picView2;
    PicEnvSettings env;
    SlideOptions slide;
    SelectOptions select;
    PrintDlgSettings printDlg;
    HtmEditSettings htm;
    PrintOptions print;
};

// One [SelectOption] setting and the field it fills (number or check).
struct SelectOptionField {
    const SettingKey* key;
    int SelectOptions::*number = nullptr;
    bool SelectOptions::*check = nullptr;
};
// Every [SelectOption] key, in the order the catalog options dialog writes them.
const QList<SelectOptionField>& SelectOptionFields();
int OptionValue(const SelectOptions& o, const SelectOptionField& f);
void SetOptionValue(SelectOptions& o, const SelectOptionField& f, int value);
// The options as the settings file holds them (defaults for missing keys).
SelectOptions ReadSelectOptions(const IniStore& ini);

// Reads every key the loader owns, in section order, with its default. The cache, album and
// work folders beside the program are made here (one level, errors ignored).
void LoadMainSettings(const IniStore& ini, const QString& programDir, MainSettings& s);
// The [HtmEdit] keys alone; the web list windows read them again when they open. The size
// choice is 0 to 2 (anything else 0) and the thumbnail size is kept within 10 to 500 pixels.
void IniBrowserGet(const IniStore& ini, HtmEditSettings& h);
// Writes the keys the web list settings dialog edits, in one batch; false when not written.
bool IniBrowserPut(IniStore& ini, const HtmEditSettings& h);
// The thumbnail size range of the web list.
inline constexpr int kPanelMin = 10, kPanelMax = 500;
// The browser to start for web pages: BrowserName, else the desktop's launcher.
QString EffectiveBrowser(const HtmEditSettings& h);

// The stored forms of on-off values.
inline QString MenuFlag(bool checked) { return checked ? QStringLiteral("-1") : QStringLiteral("0"); }
inline QString CheckFlag(bool ticked) { return ticked ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace nubo
