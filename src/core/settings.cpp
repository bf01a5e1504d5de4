/*
 * Turns the settings file into the MainSettings groups and writes the web list and print sections
 * back, each key taken from the table in settingkeys.h. [SelectOption] is handled through a list
 * of member pointers, so reading, and any caller that writes the options back, walk one ordered
 * list. LoadMainSettings reads the sections in file order and, as a side effect, makes the cache,
 * album and work folders beside the program. Font substitutes for the print font faces are
 * installed at most once per process.
 */
#include "core/settings.h"
#include "core/printoptions.h"

#include "core/inistore.h"
#include "core/paths.h"

#include <QFont>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nubo {

namespace {
// Working folders default to a folder beside the program, made whether or not the key is set.
QString workingFolder(const IniStore& ini, const SettingKey& key, const QString& programDir, const char* name)
{
    const QString def = JoinPath(programDir, QLatin1String(name));
    // The default folder is made before the key is read, so it exists even when the setting points
    // elsewhere.
    MakeFolderOneLevel(def);
    QString v = ini.ReadIniString(key.Section(), key.Key(), def).trimmed();
    // Reading trims whitespace, so a blank value falls back to the default as well as a missing
    // one.
    if (v.isEmpty())
        v = def;
    return WithoutTrailingSlash(v);
}

int num(const IniStore& ini, const SettingKey& k)
{
    // The stored value is cut down to int; there is no range check.
    return int(ini.Read(k));
}
} // namespace

// Each entry fills exactly one of number and check. The function-local static is built on first
// call and then shared.
const QList<SelectOptionField>& SelectOptionFields()
{
    using S = SelectOptions;
    static const QList<SelectOptionField> fields = {
        { &keys::selRang, &S::selRang },
        { &keys::ClearTime, &S::ClearTime },
        { &keys::Dbclick, &S::Dbclick },
        { &keys::Cache, nullptr, &S::Cache },
        { &keys::FDelete, nullptr, &S::FDelete },
        { &keys::CacheNoFind, nullptr, &S::CacheNoFind },
        { &keys::SaveStamp, nullptr, &S::SaveStamp },
        { &keys::StampFactor, &S::StampFactor },
        { &keys::SerialDisp, nullptr, &S::SerialDisp },
        { &keys::LHADisp, nullptr, &S::LHADisp },
        { &keys::ErrMsg, nullptr, &S::ErrMsg },
        { &keys::DirClick, nullptr, &S::DirClick },
        { &keys::BMPExistNOCHK, nullptr, &S::BMPExistNOCHK },
        { &keys::NOCHKView, nullptr, &S::NOCHKView },
        { &keys::PageTimer, &S::PageTimer },
        { &keys::SaveBits, &S::SaveBits },
        { &keys::ExifRotate, nullptr, &S::ExifRotate },
        { &keys::CacheAhead, nullptr, &S::CacheAhead },
    };
    return fields;
}

int OptionValue(const SelectOptions& o, const SelectOptionField& f)
{
    // Check fields come out as 1 or 0, so true gives 1. Number fields come out as stored.
    return f.check ? (o.*f.check ? 1 : 0) : o.*f.number;
}

void SetOptionValue(SelectOptions& o, const SelectOptionField& f, int value)
{
    // Any nonzero value sets a check field, so the Menu form -1 reads as true as well as 1.
    if (f.check)
        o.*f.check = value != 0;
    else
        o.*f.number = value;
}

// Starts from the struct's defaults, then overwrites every listed field with the file value or the
// key's own default.
SelectOptions ReadSelectOptions(const IniStore& ini)
{
    SelectOptions o;
    for (const SelectOptionField& f : SelectOptionFields())
        SetOptionValue(o, f, int(ini.Read(*f.key)));
    return o;
}

void IniBrowserGet(const IniStore& ini, HtmEditSettings& h)
{
    h.HtmName = ini.ReadText(keys::HtmName);
    h.IndexDir = ini.ReadText(keys::IndexDir);
    h.BrowserName = ini.ReadText(keys::BrowserName);
    h.fullpath = ini.ReadOn(keys::fullpath);
    const int size = num(ini, keys::HtmSize);
    h.size = size >= 0 && size <= 2 ? size : 0;
    h.PanelWidth = qBound(kPanelMin, num(ini, keys::PanelWidth), kPanelMax);
    h.Panelheight = qBound(kPanelMin, num(ini, keys::Panelheight), kPanelMax);
}

bool IniBrowserPut(IniStore& ini, const HtmEditSettings& h)
{
    // All seven writes go into one batch. The result is whatever EndBatch reports.
    ini.BeginBatch();
    ini.WriteText(keys::HtmName, h.HtmName);
    ini.WriteText(keys::IndexDir, h.IndexDir);
    ini.WriteText(keys::BrowserName, h.BrowserName);
    ini.WriteText(keys::fullpath, CheckFlag(h.fullpath));
    ini.Write(keys::HtmSize, h.size);
    ini.Write(keys::PanelWidth, h.PanelWidth);
    ini.Write(keys::Panelheight, h.Panelheight);
    return ini.EndBatch();
}

QString EffectiveBrowser(const HtmEditSettings& h)
{
    // Trimmed, so a name of spaces alone counts as empty and falls through to the launcher.
    if (!h.BrowserName.trimmed().isEmpty())
        return h.BrowserName.trimmed();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // When xdg-open is not on PATH now, the bare name is returned, so the start is left to a PATH
    // lookup at launch.
    return launcher.isEmpty() ? QStringLiteral("xdg-open") : launcher;
}

PrintOptions ReadPrintOptions(const IniStore& ini, int boxDefault)
{
    PrintOptions po;
    po.FileNamePaste = ini.ReadOn(keys::FileNamePaste);
    po.PasteBMPSizeWidth = int(ini.Read(keys::PasteBMPSizeWidth, boxDefault));
    po.PasteBMPSizeHeight = int(ini.Read(keys::PasteBMPSizeHeight, boxDefault));
    po.PrintScale = num(ini, keys::PrintScale);
    po.BMPIntervalX = num(ini, keys::BMPIntervalX);
    po.BMPIntervalY = num(ini, keys::BMPIntervalY);
    po.PrintStartX = num(ini, keys::PrintStartX);
    po.PrintStartY = num(ini, keys::PrintStartY);
    po.PrintFontName = ini.ReadText(keys::PrintFontName);
    // Stored as size times 100: 900 reads as 9.0 before clamping.
    po.PrintFontSize = ClampFontSize(num(ini, keys::PrintFontSize) / 100.0);
    po.PrintForeColor = static_cast<std::uint32_t>(IniStore::LeadingInteger(ini.ReadText(keys::PrintForeColor)));
    po.PrintFontBold = ini.ReadOn(keys::PrintFontBold);
    po.PrintFontItalic = ini.ReadOn(keys::PrintFontItalic);
    return po;
}

void InstallFontSubstitutes()
{
    static std::once_flag once;
    // call_once keeps repeated calls from registering the same substitutions again.
    std::call_once(once, [] {
        const QStringList gothic { QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
            QStringLiteral("Noto Sans CJK JP") };
        const QStringList pgothic { QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
            QStringLiteral("Noto Sans CJK JP") };
        const QStringList mincho { QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
            QStringLiteral("Noto Serif CJK JP") };
        const QStringList pmincho { QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
            QStringLiteral("Noto Serif CJK JP") };
        const struct {
            const char* name;
            const QStringList* to;
        } map[] = { { "ＭＳ ゴシック", &gothic }, { "ＭＳ Ｐゴシック", &pgothic }, { "ＭＳ 明朝", &mincho },
            { "ＭＳ Ｐ明朝", &pmincho }, { "MS Gothic", &gothic }, { "MS PGothic", &pgothic }, { "MS Mincho", &mincho },
            { "MS PMincho", &pmincho }, { "ＭＳ ＵＩ ゴシック", &pgothic }, { "MS UI Gothic", &pgothic } };
        for (const auto& m : map)
            QFont::insertSubstitutions(QString::fromUtf8(m.name), *m.to);
    });
}

void WritePrintOptions(IniStore& ini, const PrintOptions& po)
{
    ini.WriteText(keys::FileNamePaste, CheckFlag(po.FileNamePaste));
    ini.Write(keys::PrintScale, po.PrintScale);
    ini.Write(keys::PrintStartX, po.PrintStartX);
    ini.Write(keys::PrintStartY, po.PrintStartY);
    ini.Write(keys::PasteBMPSizeWidth, po.PasteBMPSizeWidth);
    ini.Write(keys::PasteBMPSizeHeight, po.PasteBMPSizeHeight);
    ini.Write(keys::BMPIntervalX, po.BMPIntervalX);
    ini.Write(keys::BMPIntervalY, po.BMPIntervalY);
    ini.WriteText(keys::PrintFontName, po.PrintFontName);
    // Clamped before scaling, so the stored number matches what ClampFontSize allows. 9.0 is
    // written as 900.
    ini.Write(keys::PrintFontSize, std::lround(ClampFontSize(po.PrintFontSize) * 100));
    ini.WriteText(keys::PrintForeColor, QString::number(po.PrintForeColor));
    ini.WriteText(keys::PrintFontBold, MenuFlag(po.PrintFontBold));
    ini.WriteText(keys::PrintFontItalic, MenuFlag(po.PrintFontItalic));
}

void LoadMainSettings(const IniStore& ini, const QString& programDir, MainSettings& s)
{
    PicViewSettings& pv = s.picView;
    // Positions and sizes are twips kept as 32-bit values.
    pv.DrvViewLeft = std::int32_t(ini.Read(keys::DrvViewLeft));
    pv.DrvViewTop = std::int32_t(ini.Read(keys::DrvViewTop));
    pv.DrvViewWidth = std::int32_t(ini.Read(keys::DrvViewWidth));
    pv.DrvViewHeight = std::int32_t(ini.Read(keys::DrvViewHeight));
    pv.Windowstate1 = num(ini, keys::Windowstate1);
    pv.DrvListID = num(ini, keys::DrvListID);
    pv.PicCount = ini.ReadOn(keys::PicCount);
    pv.ToolBar = ini.ReadOn(keys::ToolBar);
    pv.EndDir = ini.ReadText(keys::EndDir);
    pv.Mask = ini.ReadText(keys::Mask);
    pv.MaskChk2 = ini.ReadOn(keys::MaskChk2);
    pv.Ftype = ini.ReadText(keys::Ftype);
    pv.SheetIndex = num(ini, keys::SheetIndex);

    s.picView2.DispInterval = num(ini, keys::DispInterval);
    s.picView2.Timer = ini.ReadOn(keys::Timer);

    PicEnvSettings& e = s.env;
    e.iniDir = ini.ReadText(keys::iniDir);
    e.CopyDir = ini.ReadText(keys::CopyDir);
    // Each of these three calls makes its folder beside the program.
    e.CacheDir = workingFolder(ini, keys::CacheDir, programDir, "cache");
    e.AlbumDir = workingFolder(ini, keys::AlbumDir, programDir, "album");
    e.WorkDir = workingFolder(ini, keys::WorkDir, programDir, "temp");
    e.iniDirChk = ini.ReadOn(keys::iniDirChk);
    e.iniDirChk2 = ini.ReadOn(keys::iniDirChk2);
    e.cacheChk = ini.ReadOn(keys::cacheChk);
    // Kilobytes: kept at 32 bits, so a cache above 32 MB keeps its size.
    e.CacheSize
        = int(ini.ReadIniLong(keys::CacheSize.Section(), keys::CacheSize.Key(), std::int32_t(keys::CacheSize.def)));

    SlideOptions& sl = s.slide;
    sl.Slidechk = ini.ReadOn(keys::Slidechk);
    sl.FlameChk1 = ini.ReadOn(keys::FlameChk1);
    sl.FlameChk2 = ini.ReadOn(keys::FlameChk2);
    sl.FlameChk3 = ini.ReadOn(keys::FlameChk3);
    sl.FlameSize = num(ini, keys::FlameSize);
    sl.FlameTime = num(ini, keys::FlameTime);
    sl.SlideSelect = num(ini, keys::SlideSelect);

    // The whole [SelectOption] section comes in through the shared field list.
    s.select = ReadSelectOptions(ini);

    s.printDlg.PrtLeft = num(ini, keys::PrtLeft);
    s.printDlg.PrtTop = num(ini, keys::PrtTop);
    IniBrowserGet(ini, s.htm);

    // Called without a box size, so the picture size default comes from ReadPrintOptions'
    // declaration.
    s.print = ReadPrintOptions(ini);
}

} // namespace nubo
