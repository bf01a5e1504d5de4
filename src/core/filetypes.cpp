/*
 * Fills and queries the tables that map file names to type indices and format codes.
 * BuildTypeTables loads the fixed filter rows, thirty type rows and the mask extensions, and
 * empties the aliases. SetAliases later refills the aliases from settings. The lookups match an
 * extension against the type rows first and, for the type index only, the aliases second.
 */
#include "core/filetypes.h"
#include "core/routines.h"

#include "core/paths.h"

namespace nubo {

void BuildTypeTables(TypeTables& t)
{
    // Each row holds a filter caption and its semicolon-separated patterns; their order is the
    // order FilterText emits.
    static const char* const filters[][2] = {
        {"全てのﾌｧｲﾙ", "*.*"},
        {"LEAD", "*.cmp"},
        {"CALS", "*.cal"},
        {"GEM Image", "*.img"},
        {"GIF", "*.gif"},
        {"IBM IOCA", "*.ica"},
        {"JPG", "*.jpg;*.jff;*.jtf"},
        {"Macintosh PICTURE", "*.pct"},
        {"MacPaint", "*.mac"},
        {"Microsoft Paint", "*.msp"},
        {"Photo CD", "*.pcd"},
        {"PCX", "*.pcx"},
        {"PostScript Raster", "*.eps"},
        {"SUN Raster", "*.ras"},
        {"TGA", "*.tga"},
        {"TIF", "*.tif"},
        {"Windows ﾒﾀﾌｧｲﾙ", "*.wmf"},
        {"Windows & OS/2 BMP", "*.bmp"},
        {"Winfax", "*.fxs"},
        {"WordPerfect", "*.wpg"},
        {"ｱｲｺﾝ", "*.ico"},
        {"ﾎｰﾑﾍﾟｰｼﾞ", "*.htm"},
        {"圧縮 lzh", "*.lzh"},
        {"MAG ﾌｧｲﾙ", "*.mag"},
        {"実行 ﾌｧｲﾙ", "*.exe"},
        {"ﾀﾞｲﾅﾐｯｸﾘﾝｸﾗｲﾌﾞﾗﾘﾌｧｲﾙ", "*.dll"},
    };
    // Row order fixes the 1-based type index, and repeated extensions (jpg, tif, bmp) resolve to
    // their first row. For example, "tif" finds CCITT at index 5 and never TIF at 18, and "gif" is
    // index 9.
    static const struct {
        const char* ext;
        const char* name;
        int code;
    } types[] = {
        {"cmp", "LEAD", 5},         {"jpg", "JFIF", 10},         {"jpg", "JTIF", 10},
        {"cal", "CALS", 50},        {"tif", "CCITT", 3},         {"fax", "FAX", 66},
        {"eps", "EPS", 16},         {"img", "GEM Image", 52},    {"gif", "GIF", 2},
        {"ica", "IBM IOCA", 71},    {"pct", "Macintosh PICTURE", 56}, {"mac", "MacPaint", 51},
        {"msp", "Microsoft Paint", 53}, {"bmp", "OS/2 BMP", 6},  {"pcx", "PCX", 1},
        {"ras", "SUN Raster", 55},  {"tga", "TGA", 4},           {"tif", "TIF", 3},
        {"bmp", "Windows BMP", 6},  {"fxs", "Winfax", 69},       {"wmf", "WMF", 15},
        {"wpg", "WordPerfect Raster", 54}, {"ico", "ICO", 80},   {"jpe", "JFIF", 10},
        {"jtf", "JTFIF", 10},       {"htm", "HTM", 82},          {"lzh", "LZH", 90},
        {"mag", "MAG", 81},         {"exe", "EXE", 92},          {"dll", "DLL", 93},
    };
    static const char* const masks[] = {"cmp", "jpg", "jpe", "cal", "tif", "fax", "eps", "img", "gif",
                                        "ica", "pct", "mac", "msp", "ico", "pcx", "ras", "tga", "jtf",
                                        "bmp", "fxs", "wmf", "wpg", "htm", "lzh", "mag", "exe", "dll"};
    t.TypeFilterTable.clear();
    for (const auto& f : filters)
        t.TypeFilterTable.append({QString::fromUtf8(f[0]), QString::fromUtf8(f[1])});
    t.FileTypeTable.clear();
    for (const auto& r : types) {
        const QString ext = QString::fromLatin1(r.ext);
        t.FileTypeTable.append({ext, QString::fromLatin1(r.name), r.code, QStringLiteral("*.") + ext});
    }
    t.MaskExtensionList.clear();
    for (const char* m : masks)
        t.MaskExtensionList.append(QString::fromLatin1(m));
    // Aliases start empty; only SetAliases fills them.
    t.ExtensionAliasTable.clear();
}

int TypeTables::TypeIndexOfName(const QString& name) const
{
    // A name whose file-name part has no dot has type 0 at once, with no table searched.
    if (!FileNamePart(name).contains(QLatin1Char('.')))
        return 0;
    const QString ext = ExtensionPart(name);
    for (int i = 0; i < FileTypeTable.size(); ++i) {
        if (FileTypeTable[i].extension == ext)
            return i + 1;
    }
    // Alias patterns are compared over four positions, with null characters past the end of a
    // pattern or extension. So "jp" cannot match "jpg", and since patterns hold at most three
    // characters, no four-letter extension matches. A "?" matches any one character, but a third
    // "?" rejects the alias. The first matching alias wins.
    for (const ExtensionAlias& a : ExtensionAliasTable) {
        bool match = true;
        int wild = 0;
        for (int pos = 0; pos < 4 && match; ++pos) {
            const QChar p = pos < a.pattern.size() ? a.pattern[pos] : QChar();
            const QChar e = pos < ext.size() ? ext[pos] : QChar();
            if (p == QLatin1Char('?')) {
                // A third wildcard ends the comparison as a mismatch.
                if (++wild == 3)
                    match = false;
            } else if (p != e) {
                match = false;
            }
        }
        if (match)
            return a.typeIndex;
    }
    return 0;
}

int TypeTables::FormatCodeOfName(const QString& name) const
{
    const QString ext = ExtensionPart(name);
    for (const FileTypeRow& r : FileTypeTable) {
        // The first matching row wins. For example, "jpg" gives 10 and "tif" gives 3, while an
        // extension known only through an alias gives 0.
        if (r.extension.toLower() == ext)
            return r.formatCode;
    }
    return 0;
}

QString TypeTables::TypeSuffix(const QString& name, int mode) const
{
    if (mode == 0)
        return ExtensionPart(name);
    // For any mode other than 0, "a.gif" (type index 9) gives "09$" and a name with no type gives
    // "00$".
    return QStringLiteral("%1$").arg(TypeIndexOfName(name), 2, 10, QLatin1Char('0'));
}

QString TypeTables::FilterText() const
{
    QString s;
    // Every pair, the last one included, ends in "|".
    for (const TypeFilterRow& r : TypeFilterTable)
        s += r.name + QLatin1Char('|') + r.pattern + QLatin1Char('|');
    return s;
}

const FileTypeRow* TypeTables::Row(int typeIndex) const
{
    // Index 0, the value for no type, also gives nullptr.
    if (typeIndex < 1 || typeIndex > FileTypeTable.size())
        return nullptr;
    return &FileTypeTable[typeIndex - 1];
}

void TypeTables::SetAliases(const QList<QPair<int, QString>>& listsByTypeIndex)
{
    ExtensionAliasTable.clear();
    for (const auto& [typeIndex, list] : listsByTypeIndex) {
        // Each field is trimmed, lowered and cut to three characters, and empty fields are
        // dropped. Duplicates are kept in order, so the earlier row's alias is matched first.
        for (const QString& item : SplitFields(list.trimmed())) {
            const QString p = item.trimmed().toLower().left(3);
            if (!p.isEmpty())
                ExtensionAliasTable.append({p, typeIndex});
        }
    }
}

} // namespace nubo
