#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace nubo {

// How a format takes its quality value.
enum class QualityKind {
    None,    // always 0
    Presets, // the preset list, "ｶｽﾀﾑ" opening the custom value (-9 to 255)
    Custom,  // the custom value only (2 to 255)
};

struct ConvFlavor {
    QString name; // the 圧縮形式 entry
    int code;     // the format code it saves with
};

// One row of the conversion window's format list.
struct ConvFormat {
    QString entry;             // the list text
    QString extension;         // put on proposed output names
    int code = 0;              // the format code when there are no flavors
    int code1Bit = 0;          // a different code at 1 bit per pixel (0: the same)
    QList<ConvFlavor> flavors; // 圧縮形式 entries; empty when the format has none
    QList<int> depths;         // the colour depths offered
    int presetDepth = 0;       // the depth chosen with the format
    QualityKind quality = QualityKind::None;
    bool addImage = false;  // ｲﾒｰｼﾞを追加 offered
    bool saveStamp = false; // 縮小ｲﾒｰｼﾞの保存 offered (not at 1 bit)
};

namespace conv {
inline constexpr int kLead = 0;
inline constexpr int kJfif = 1;
inline constexpr int kJtif = 2;
inline constexpr int kCcitt = 4;
inline constexpr int kGif = 8;
inline constexpr int kPcx = 14;
inline constexpr int kPng = 15;
inline constexpr int kTif = 19;
inline constexpr int kWinfax = 21;
inline constexpr int kFormatCount = 24;
} // namespace conv

// The 24 formats in list order.
const QList<ConvFormat>& ConversionFormats();
// The row of a format entry's text, or -1.
int ConversionFormatIndex(const QString& entry);

// The row and 圧縮形式 entry that save with a format code; false for a code no row writes.
bool FindConversionCode(int code, int* formatIndex, int* flavorIndex, int* bits1Only);

// The quality presets offered for a format at a depth: the ten presets ending in "ｶｽﾀﾑ", or
// "LEAD_0" and "LEAD_1" for "LEAD" at 1 bit; empty for formats without quality.
QStringList QualityPresetNames(int formatIndex, int bits);
// The quality value a preset sets; nullopt for "ｶｽﾀﾑ" (the custom value is used).
std::optional<int> PresetQuality(int formatIndex, int bits, int presetIndex);
// The custom value's bounds for a format: -9 to 255 for "LEAD", 2 to 255 for "JFIF" and
// "JTIF"; {0, 0} for formats without quality.
std::pair<int, int> QualityRange(int formatIndex);
// The custom value brought into the format's bounds.
int ClampQuality(int formatIndex, int value);

// The output name proposed for a format: the text after the last "." of the file name is
// replaced by the extension, when the name holds a "." after its first character; otherwise the
// text is kept. Dots in folder names never count.
QString ProposedOutputName(const QString& text, const QString& extension);
// The target of a picture in serial conversion. In overwrite mode a picture whose extension is
// already the format's keeps its own path; otherwise the extension is replaced (or added, so that
// a name without one never names its own source).
QString SerialTarget(const QString& source, const QString& extension, bool overwriteMode);

// The depth a picture is converted at in serial conversion: its own depth when the format offers
// it, else the smallest offered depth above it, else the largest offered.
int DepthForPicture(int formatIndex, int pictureBits);

// What a conversion saves with, taken from the window's choices when it starts.
struct SaveParams {
    int format = 0;
    int bits = 0;
    int quality = 0;
    bool addImage = false;  // append to an existing file (TIFF kinds and PCX keep several pictures)
    bool saveStamp = false; // store a reduced picture
};

struct ConvChoices {
    int formatIndex = -1;
    int flavorIndex = 0;
    int bits = 0;
    int customQuality = 20; // already clamped
    bool addImageChoice = false;
    bool stampTicked = false;
};

SaveParams TakeSaveParams(const ConvChoices& choices);

// Counts and the message flag of one run, as the completion message shows them.
class CompletionNotice {
public:
    // The flag is set at the start of each OK and each serial run.
    void Start() { show_ = true; }
    // True when the message is to be shown after a successful conversion.
    bool ShouldShow() const { return show_; }
    // The message closed; a ticked check box suppresses it for the rest of the run.
    void Closed(bool checkTicked)
    {
        if (checkTicked)
            show_ = false;
    }

private:
    bool show_ = true;
};

// The full paths the conversion window is given: the selected rows that are pictures and not
// "lzh", joined with the folder, in list order.
QStringList BuildConversionList(const QString& folder, const QStringList& names, const QList<bool>& selected,
    const std::function<bool(const QString& path)>& isPicture);

} // namespace nubo
