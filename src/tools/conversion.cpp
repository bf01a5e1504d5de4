/*
 * Holds the table of output formats the conversion window offers, and the rules that turn the
 * window's choices into what a picture is saved with. MakeFormats builds the 24 rows once. Each
 * row gives a format code or per-flavor codes, the depths offered, a preset depth and how quality
 * is chosen. The lookups, the quality helpers and TakeSaveParams all index that table by row,
 * checked with Valid. The name helpers derive output paths, and BuildConversionList picks the
 * selected pictures out of a folder listing.
 */
#include "tools/conversion.h"

#include "core/paths.h"

#include <QFileInfo>

namespace nubo {

namespace {

QList<ConvFormat> MakeFormats()
{
    using Q = QualityKind;
    // Builds one row; quality, add-image and stamp default to off, and code1Bit is left 0 for the
    // caller to set.
    auto f = [](const char* entry, const char* ext, int code, QList<ConvFlavor> flavors, QList<int> depths, int preset,
                 Q quality = Q::None, bool addImage = false, bool stamp = false) {
        ConvFormat r;
        r.entry = QString::fromUtf8(entry);
        r.extension = QString::fromLatin1(ext);
        r.code = code;
        r.flavors = std::move(flavors);
        r.depths = std::move(depths);
        r.presetDepth = preset;
        r.quality = quality;
        r.addImage = addImage;
        r.saveStamp = stamp;
        return r;
    };
    auto fl = [](const char* name, int code) { return ConvFlavor { QString::fromUtf8(name), code }; };
    QList<ConvFormat> t;
    // The row order here is what conv::kLead and the other row constants name, and Valid accepts
    // rows below conv::kFormatCount, so a row added or moved needs those kept in step.
    t << f("LEAD", "cmp", 20, {}, { 1, 8, 24 }, 24, Q::Presets, false, true);
    // LEAD saves with code 20, but with 26 at 1 bit (see TakeSaveParams).
    t.last().code1Bit = 26;
    // A row with flavors has code 0: its code comes from the chosen flavor.
    t << f("JFIF", "jpg", 0, { fl("4:4:4", 10), fl("4:2:2", 23), fl("4:1:1", 21) }, { 8, 24 }, 24, Q::Custom, false,
        true);
    t << f("JTIF", "jtf", 0, { fl("4:4:4", 11), fl("4:2:2", 24), fl("4:1:1", 22) }, { 24 }, 24, Q::Custom);
    t << f("CALS", "cal", 50, {}, { 1 }, 1);
    t << f("CCITT", "tif", 0, { fl("CCITT", 25), fl("G3 1D", 27), fl("G3 2D", 28), fl("G4", 29) }, { 1 }, 1, Q::None,
        true);
    t << f("FAX", "fax", 0, { fl("G3 1D", 66), fl("G3 2D", 67), fl("G4", 68) }, { 1 }, 1);
    t << f("EPS", "eps", 16, {}, { 8 }, 8);
    t << f("GEM Image", "img", 52, {}, { 1 }, 1);
    t << f("GIF", "gif", 2, {}, { 8 }, 8);
    t << f("IBM IOCA", "ica", 0, { fl("G3 1D", 71), fl("G3 2D", 72), fl("G4", 73) }, { 1 }, 1);
    t << f("Macintosh PICTURE", "pct", 56, {}, { 1, 4, 8, 24 }, 8);
    t << f("MacPaint", "mac", 51, {}, { 1 }, 1);
    t << f("Microsoft Paint", "msp", 53, {}, { 1 }, 1);
    t << f("OS/2 BMP", "bmp", 14, {}, { 1, 4, 8, 24 }, 8);
    t << f("PCX", "pcx", 1, {}, { 1, 4, 8, 24 }, 8, Q::None, true);
    t << f("PNG", "png", 75, {}, { 1, 4, 8, 24 }, 8);
    t << f("PSD", "psd", 76, {}, { 1, 8, 24 }, 8);
    t << f("SUN Raster", "ras", 55, {}, { 1, 4, 8, 24, 32 }, 24);
    t << f("TGA", "tga", 4, {}, { 8, 16, 24, 32 }, 24);
    t << f("TIF", "tif", 0, { fl("非圧縮", 3), fl("LZW", 17) }, { 1, 4, 8, 16, 24 }, 24, Q::None, true);
    t << f("Windows BMP", "bmp", 6, {}, { 1, 4, 8, 24 }, 8);
    t << f("Winfax", "fxs", 0, { fl("G3 1D", 69), fl("G4", 70) }, { 1 }, 1, Q::None, true);
    t << f("WMF", "wmf", 15, {}, { 8, 24 }, 24);
    t << f("WordPerfect Raster", "wpg", 54, {}, { 1, 4, 8 }, 8);
    return t;
}

bool Valid(int formatIndex)
{
    return formatIndex >= 0 && formatIndex < conv::kFormatCount;
}

const QStringList& Presets()
{
    // Ten names; the last is the one PresetQuality maps to nullopt, so the custom value is used
    // for it.
    static const QStringList p = { "PQ1", "PQ2", "QFS", "QMS", "QS", "SQS", "SQT", "MCQ", "MC", "ｶｽﾀﾑ" };
    return p;
}

// The position of the dot that starts a file name's extension in a path, or -1.
qsizetype ExtensionDot(const QString& path)
{
    // For "a.b/file" the name starts at 4, so the folder's dot at 1 does not count; for ".profile"
    // the dot is the name's first character, and -1 results.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > nameStart ? dot : -1;
}

} // namespace

const QList<ConvFormat>& ConversionFormats()
{
    // Built on first call; a function-local static is initialised once, even when worker threads
    // reach it together.
    static const QList<ConvFormat> t = MakeFormats();
    return t;
}

int ConversionFormatIndex(const QString& entry)
{
    const QList<ConvFormat>& t = ConversionFormats();
    for (int i = 0; i < t.size(); ++i)
        if (t[i].entry == entry)
            return i;
    return -1;
}

bool FindConversionCode(int code, int* formatIndex, int* flavorIndex, int* bits1Only)
{
    const QList<ConvFormat>& t = ConversionFormats();
    for (int i = 0; i < t.size(); ++i) {
        *bits1Only = 0;
        // A code matching a row's 1-bit code reports that row with flavor 0 and *bits1Only 1, so
        // code 26 gives row 0. Flavor codes are checked before the row's own code, so 23 gives row
        // 1, flavor 1. Rows are tried in list order and the first match wins.
        if (t[i].code1Bit == code)
            *bits1Only = 1;
        for (int k = 0; k < t[i].flavors.size(); ++k)
            if (t[i].flavors[k].code == code) {
                *formatIndex = i;
                *flavorIndex = k;
                return true;
            }
        // Rows with code 0 are passed over here, since their codes live in their flavors.
        if ((t[i].code != 0 && t[i].code == code) || *bits1Only) {
            *formatIndex = i;
            *flavorIndex = 0;
            return true;
        }
    }
    return false;
}

QStringList QualityPresetNames(int formatIndex, int bits)
{
    if (!Valid(formatIndex) || ConversionFormats()[formatIndex].quality == QualityKind::None)
        return {};
    // LEAD at 1 bit has its own two presets instead of the ten.
    if (formatIndex == conv::kLead && bits == 1)
        return { QStringLiteral("LEAD_0"), QStringLiteral("LEAD_1") };
    return Presets();
}

std::optional<int> PresetQuality(int formatIndex, int bits, int presetIndex)
{
    const QStringList names = QualityPresetNames(formatIndex, bits);
    if (presetIndex < 0 || presetIndex >= names.size())
        return std::nullopt;
    // For the two LEAD 1-bit presets the index itself is the quality: 0 or 1.
    if (formatIndex == conv::kLead && bits == 1)
        return presetIndex;
    if (presetIndex == names.size() - 1)
        return std::nullopt;
    // Preset 0 gives -1 and preset 8 gives -9, the bottom of the LEAD range.
    return -(presetIndex + 1);
}

std::pair<int, int> QualityRange(int formatIndex)
{
    if (!Valid(formatIndex))
        return { 0, 0 };
    switch (ConversionFormats()[formatIndex].quality) {
    case QualityKind::Presets:
        return { -9, 255 };
    case QualityKind::Custom:
        return { 2, 255 };
    case QualityKind::None:
        break;
    }
    return { 0, 0 };
}

int ClampQuality(int formatIndex, int value)
{
    const auto [lo, hi] = QualityRange(formatIndex);
    // Unknown rows and formats without quality clamp every value to 0.
    return std::clamp(value, lo, hi);
}

QString ProposedOutputName(const QString& text, const QString& extension)
{
    if (text.isEmpty())
        return text;
    const qsizetype dot = ExtensionDot(text);
    // For example "pic.bmp" with "png" gives "pic.png", while "notes" stays "notes".
    return dot < 0 ? text : text.left(dot + 1) + extension;
}

QString SerialTarget(const QString& source, const QString& extension, bool overwriteMode)
{
    const qsizetype dot = ExtensionDot(source);
    // A name without an extension gets one added: "scan" with "tif" gives "scan.tif".
    if (dot < 0)
        return source + QLatin1Char('.') + extension;
    // This happens only in overwrite mode and ignores case: "pic.TIF" to "tif" keeps "pic.TIF",
    // and otherwise it becomes "pic.tif".
    if (overwriteMode && source.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
        return source;
    return source.left(dot + 1) + extension;
}

int DepthForPicture(int formatIndex, int pictureBits)
{
    if (!Valid(formatIndex))
        return pictureBits;
    const QList<int>& d = ConversionFormats()[formatIndex].depths;
    // Each row lists its depths in ascending order, so the first one at least as deep is the
    // smallest. A 16-bit picture saved as PICT (1, 4, 8, 24) gets 24, and a 32-bit one falls
    // through to the last, also 24.
    for (int b : d)
        if (b >= pictureBits)
            return b;
    return d.last();
}

SaveParams TakeSaveParams(const ConvChoices& c)
{
    SaveParams p;
    if (!Valid(c.formatIndex))
        return p;
    const ConvFormat& f = ConversionFormats()[c.formatIndex];
    if (!f.flavors.isEmpty())
        p.format = f.flavors.value(std::clamp(c.flavorIndex, 0, int(f.flavors.size()) - 1)).code;
    else
        p.format = (c.bits == 1 && f.code1Bit != 0) ? f.code1Bit : f.code;
    p.bits = c.bits;
    p.quality = f.quality == QualityKind::None ? 0 : c.customQuality;
    // LEAD above 1 bit never saves with quality 0 or 1: those become 2.
    if (c.formatIndex == conv::kLead && c.bits > 1 && (p.quality == 0 || p.quality == 1))
        p.quality = 2;
    p.addImage = f.addImage && c.addImageChoice;
    // LEAD at 1 bit gets no stamp, even when the format offers one and it is ticked.
    p.saveStamp = c.stampTicked && f.saveStamp && !(c.formatIndex == conv::kLead && c.bits == 1);
    return p;
}

QStringList BuildConversionList(const QString& folder, const QStringList& names, const QList<bool>& selected,
    const std::function<bool(const QString& path)>& isPicture)
{
    QStringList list;
    // Only indexes present in both lists are looked at; extra names or flags are ignored.
    for (qsizetype i = 0; i < names.size() && i < selected.size(); ++i) {
        // Unselected and "lzh" rows are dropped before isPicture, so it is only called for
        // candidates.
        if (!selected[i] || ExtensionPart(names[i]) == QLatin1String("lzh"))
            continue;
        const QString path = JoinPath(folder, names[i]);
        if (isPicture(path))
            list << path;
    }
    return list;
}

} // namespace nubo
