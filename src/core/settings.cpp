#include "core/settings.h"

#include "core/inistore.h"
#include "core/paths.h"

#include <QStandardPaths>

namespace nubo {

namespace {
bool on(const IniStore& ini, const char* section, const char* key, bool def)
{
    return ini.ReadIniInt(QLatin1String(section), QLatin1String(key), def ? 1 : 0) != 0;
}
int num(const IniStore& ini, const char* section, const char* key, int def)
{
    return ini.ReadIniInt(QLatin1String(section), QLatin1String(key), def);
}
QString str(const IniStore& ini, const char* section, const char* key, const QString& def = QString())
{
    return ini.ReadIniString(QLatin1String(section), QLatin1String(key), def);
}

// Working folders default to a folder beside the program, made whether or not the key is set.
QString workingFolder(const IniStore& ini, const char* key, const QString& programDir, const char* name)
{
    const QString def = JoinPath(programDir, QLatin1String(name));
    MakeFolderOneLevel(def);
    QString v = str(ini, "PicEnv", key, def).trimmed();
    if (v.isEmpty())
        v = def;
    return WithoutTrailingSlash(v);
}
} // namespace

void IniBrowserGet(const IniStore& ini, HtmEditSettings& h)
{
    h.HtmName = str(ini, "HtmEdit", "HtmName", QStringLiteral("1.htm"));
    h.IndexDir = str(ini, "HtmEdit", "IndexDir", QStringLiteral("jpeg1"));
    h.BrowserName = str(ini, "HtmEdit", "BrowserName");
    h.fullpath = on(ini, "HtmEdit", "fullpath", false);
    h.size = on(ini, "HtmEdit", "size", false);
    h.PanelWidth = num(ini, "HtmEdit", "PanelWidth", 100);
    h.Panelheight = num(ini, "HtmEdit", "Panelheight", 92);
}

QString EffectiveBrowser(const HtmEditSettings& h)
{
    if (!h.BrowserName.trimmed().isEmpty())
        return h.BrowserName.trimmed();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return launcher.isEmpty() ? QStringLiteral("xdg-open") : launcher;
}

void LoadMainSettings(const IniStore& ini, const QString& programDir, MainSettings& s)
{
    PicViewSettings& pv = s.picView;
    pv.DrvViewLeft = ini.ReadIniLong(QStringLiteral("PicView"), QStringLiteral("DrvViewLeft"), 0);
    pv.DrvViewTop = ini.ReadIniLong(QStringLiteral("PicView"), QStringLiteral("DrvViewTop"), 0);
    pv.DrvViewWidth = ini.ReadIniLong(QStringLiteral("PicView"), QStringLiteral("DrvViewWidth"), 8355);
    pv.DrvViewHeight = ini.ReadIniLong(QStringLiteral("PicView"), QStringLiteral("DrvViewHeight"), 5175);
    pv.Windowstate1 = num(ini, "PicView", "Windowstate1", 0);
    pv.DrvListID = num(ini, "PicView", "DrvListID", 0);
    pv.PicCount = on(ini, "PicView", "PicCount", false);
    pv.ToolBar = on(ini, "PicView", "ToolBar", true);
    pv.EndDir = str(ini, "PicView", "EndDir");
    pv.Mask = str(ini, "PicView", "Mask", QString(28, QLatin1Char('0')));
    pv.MaskChk2 = on(ini, "PicView", "MaskChk2", false);
    pv.Ftype = str(ini, "PicView", "Ftype");
    pv.SheetIndex = num(ini, "PicView", "SheetIndex", 9);

    s.picView2.DispInterval = num(ini, "PicView2", "DispInterval", 3);
    s.picView2.Timer = on(ini, "PicView2", "Timer", false);

    PicEnvSettings& e = s.env;
    e.iniDir = str(ini, "PicEnv", "iniDir");
    e.CopyDir = str(ini, "PicEnv", "CopyDir");
    e.CacheDir = workingFolder(ini, "CacheDir", programDir, "cache");
    e.AlbumDir = workingFolder(ini, "AlbumDir", programDir, "album");
    e.WorkDir = workingFolder(ini, "WorkDir", programDir, "temp");
    e.iniDirChk = on(ini, "PicEnv", "iniDirChk", true);
    e.iniDirChk2 = on(ini, "PicEnv", "iniDirChk2", true);
    e.cacheChk = on(ini, "PicEnv", "cacheChk", false);
    e.CacheSize = num(ini, "PicEnv", "CacheSize", 1000);

    SlideOptions& sl = s.slide;
    sl.Slidechk = on(ini, "SlideOption", "Slidechk", false);
    sl.FlameChk1 = on(ini, "SlideOption", "FlameChk1", false);
    sl.FlameChk2 = on(ini, "SlideOption", "FlameChk2", false);
    sl.FlameChk3 = on(ini, "SlideOption", "FlameChk3", true);
    sl.FlameSize = num(ini, "SlideOption", "FlameSize", 1);
    sl.FlameTime = num(ini, "SlideOption", "FlameTime", 3);
    sl.SlideSelect = num(ini, "SlideOption", "SlideSelect", 2);

    SelectOptions& so = s.select;
    so.selRang = num(ini, "SelectOption", "selRang", 0);
    so.ClearTime = num(ini, "SelectOption", "ClearTime", 2);
    so.Dbclick = num(ini, "SelectOption", "Dbclick", 0);
    so.Cache = on(ini, "SelectOption", "Cache", true);
    so.FDelete = on(ini, "SelectOption", "FDelete", false);
    so.CacheNoFind = on(ini, "SelectOption", "CacheNoFind", false);
    so.SaveStamp = on(ini, "SelectOption", "SaveStamp", false);
    so.StampFactor = num(ini, "SelectOption", "StampFactor", 20);
    so.SerialDisp = on(ini, "SelectOption", "SerialDisp", false);
    so.LHADisp = on(ini, "SelectOption", "LHADisp", false);
    so.ErrMsg = on(ini, "SelectOption", "ErrMsg", true);
    so.DirClick = on(ini, "SelectOption", "DirClick", false);
    so.BMPExistNOCHK = on(ini, "SelectOption", "BMPExistNOCHK", false);
    so.NOCHKView = on(ini, "SelectOption", "NOCHKView", false);
    so.PageTimer = num(ini, "SelectOption", "PageTimer", 1);
    so.SaveBits = num(ini, "SelectOption", "SaveBits", 2);

    s.printDlg.PrtLeft = num(ini, "printDlg", "PrtLeft", 0);
    s.printDlg.PrtTop = num(ini, "printDlg", "PrtTop", 0);
    IniBrowserGet(ini, s.htm);

    PrintOptions& po = s.print;
    po.FileNamePaste = on(ini, "PrintOption", "FileNamePaste", false);
    po.PasteBMPSizeWidth = num(ini, "PrintOption", "PasteBMPSizeWidth", 140);
    po.PasteBMPSizeHeight = num(ini, "PrintOption", "PasteBMPSizeHeight", 140);
    po.PrintScale = num(ini, "PrintOption", "PrintScale", 0);
    po.BMPIntervalX = num(ini, "PrintOption", "BMPIntervalX", 4);
    po.BMPIntervalY = num(ini, "PrintOption", "BMPIntervalY", 4);
    po.PrintStartX = num(ini, "PrintOption", "PrintStartX", 10);
    po.PrintStartY = num(ini, "PrintOption", "PrintStartY", 10);
    po.PrintFontName = str(ini, "PrintOption", "PrintFontName", QStringLiteral("ＭＳ ゴシック"));
    po.PrintFontSize = num(ini, "PrintOption", "PrintFontSize", 900) / 100.0;
    po.PrintForeColor = static_cast<std::uint32_t>(IniStore::LeadingInteger(str(ini, "PrintOption", "PrintForeColor", QStringLiteral("0"))));
    po.PrintFontBold = on(ini, "PrintOption", "PrintFontBold", false);
    po.PrintFontItalic = on(ini, "PrintOption", "PrintFontItalic", false);
}

} // namespace nubo
