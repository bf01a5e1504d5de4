/*
 * Reads and writes the list's file-type mask and decides whether a listed name passes it. The
 * flags come from the settings file as comma-separated text and are parsed into MaskFlags indexed
 * from 1. ApplyMaskSettings takes the mode from flag 1 and turns the other flags, the extension
 * list and the typed types into the MaskState that PassesMask reads for each name.
 */
#include "browser/mask.h"

#include "core/inistore.h"
#include "core/paths.h"
#include "core/routines.h"

#include <cmath>

namespace nubo {

namespace {
bool isNumberText(const QString& t)
{
    const QString s = t.trimmed();
    if (s.isEmpty())
        return false;
    const QChar c = s.at(0);
    // A leading sign or dot counts only when something follows it: "-" alone is no number, while
    // "-3" and ".5" are.
    return c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) && s.size() > 1);
}

void storeField(const QString& field, MaskFlags& flags, int k)
{
    // The list grows first, so index k is valid even when the field lies past the size the caller
    // prepared.
    if (k >= flags.size())
        flags.resize(k + 1);
    // A field without a leading number is an error: the flag keeps its value.
    if (!isNumberText(field))
        return;
    flags[k] = RoundEven(LeadingNumber(field));
}
} // namespace

void ParseMaskFlags(const QString& text, MaskFlags& flags, int count)
{
    if (flags.size() < count + 1)
        flags.resize(count + 1);
    int k = 0;
    qsizetype from = 0;
    bool sawComma = false;
    // k counts the stored fields; each comma closes field k + 1.
    while (k < count) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            break;
        sawComma = true;
        storeField(text.mid(from, comma - from), flags, ++k);
        from = comma + 1;
    }
    // The text after the last comma is the next field, but only when there was a comma at all: "5"
    // alone sets nothing, while "1,0" sets flags 1 and 2.
    if (sawComma && k < count)
        storeField(text.mid(from), flags, k + 1);
}

QString MaskFlagsText(const MaskFlags& flags)
{
    QStringList parts;
    // Always 28 fields; flags missing from a short list are written as 0.
    for (int j = 1; j <= kMaskFlagCount; ++j)
        parts << QString::number(j < flags.size() ? flags[j] : 0);
    return parts.join(QLatin1Char(','));
}

// The key's text must be exactly as long as the flag count, checked when compiling.
static_assert(std::char_traits<char>::length(keys::Mask.text) == kMaskFlagCount);

MaskSettings MaskIniFileGet(const IniStore& ini)
{
    MaskSettings m;
    m.flags = MaskFlags(kMaskFlagCount + 1, 0);
    const QString v = ini.ReadText(keys::Mask);
    if (!v.isEmpty())
        ParseMaskFlags(v, m.flags, kMaskFlagCount);
    m.useTyped = ini.ReadOn(keys::MaskChk2);
    QString t = ini.ReadText(keys::Ftype);
    // A NUL in the stored text cuts the type list there.
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t.truncate(nul);
    m.typed = t;
    return m;
}

void MaskIniFileSave(IniStore& ini, const MaskSettings& m)
{
    ini.BeginBatch();
    ini.WriteText(keys::Mask, MaskFlagsText(m.flags));
    ini.WriteOn(keys::MaskChk2, m.useTyped);
    ini.WriteText(keys::Ftype, m.typed);
    ini.EndBatch();
}

void selectFileTypeStore(
    MaskState& mask, const QStringList& maskExtensionList, const MaskFlags& flags, bool useTyped, const QString& typed)
{
    mask.MaskExtensions.clear();
    mask.MaskAdmitsPictures = false;
    mask.MaskNoExtension = false;
    // Flag j ticks entry j - 2 of the extension list, so flag 2 is the first entry; flags past the
    // list's end are ignored.
    for (int j = 2; j <= kMaskFlagCount; ++j) {
        if (j >= flags.size() || flags[j] == 0 || j - 2 >= maskExtensionList.size())
            continue;
        const QString ext = maskExtensionList[j - 2];
        mask.MaskExtensions << ext;
        if (ext != QLatin1String("exe") && ext != QLatin1String("dll"))
            mask.MaskAdmitsPictures = true;
    }
    if (useTyped) {
        // Each typed type is trimmed, cut to three characters and lowered: " JPEG" becomes "jpe".
        // When typing is on but the text is empty, names without an extension pass instead.
        if (!typed.isEmpty()) {
            mask.MaskAdmitsPictures = true;
            for (const QString& f : SplitFields(typed.trimmed()))
                mask.MaskExtensions << f.trimmed().left(3).toLower();
        } else {
            mask.MaskNoExtension = true;
        }
    }
    // Flag 1 at 0 switches the mask off, and pictures can then pass.
    if (flags.size() < 2 || flags[1] == 0)
        mask.MaskAdmitsPictures = true;
}

void ApplyMaskSettings(MaskState& mask, const QStringList& maskExtensionList, const MaskSettings& m)
{
    mask.MaskMode = m.flags.size() > 1 ? m.flags[1] : 0;
    selectFileTypeStore(mask, maskExtensionList, m.flags, m.useTyped, m.typed);
}

bool PassesMask(const MaskState& mask, const QString& name)
{
    if (mask.MaskMode == 0)
        return true;
    // A name without a dot passes only when typing is on with an empty type list.
    if (!name.contains(QLatin1Char('.')))
        return mask.MaskNoExtension;
    const QString ext = ExtensionPart(name);
    // The stored extensions are trimmed before the comparison; the name's extension is compared
    // exactly as ExtensionPart returns it.
    for (const QString& m : mask.MaskExtensions)
        if (m.trimmed() == ext)
            return true;
    return false;
}

} // namespace nubo
