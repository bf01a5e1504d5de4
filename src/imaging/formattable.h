#pragma once
// The one table of picture formats: everything the imaging layer knows about a format code sits
// in its record, and detection, decoding, encoding and the format lists all loop over it.
#include "imaging/fileinfo.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <span>

class QIODevice;

namespace nubo {

// What a signature sees of a file.
struct ProbeInput {
    const QByteArray& head; // the first bytes of the file (up to 4 KiB)
    const QString& suffix; // the name's last extension, lower case
    qint64 size; // the whole file's length
    QIODevice* dev; // for footers
};

// How sure a signature is. Detection tries every strong signature first, then the formats the
// file's extension names (when that format's own header reader accepts the file), then the
// weak signatures, so a weak look-alike never overrides a file's named format.
enum class Signature { None, Weak, Strong };

struct FormatRecord {
    int code = 0;
    // The name the file information shows (empty for codes that are only written).
    const char* name = "";
    // The name of a code that is only written: the conversion entry and its sub-format.
    const char* saveName = "";
    // Extensions (space-separated, lower case) that name the format for files without a strong
    // signature of their own.
    const char* suffixes = "";
    Signature (*probe)(const ProbeInput&) = nullptr;
    // Fills info from the header; may name a sibling code of the same family (BMP -> OS/2).
    int (*readHeader)(QIODevice* dev, const QByteArray& head, const QString& suffix, PictureInfo* info) = nullptr;
    // The decoder chain of the format; 0, or an error code. After 20007 (damaged data) *out
    // may hold what was decoded before the damage.
    int (*decode)(const QByteArray& data, const PictureInfo& info, QImage* out) = nullptr;
    // Writes a picture already brought to bits; quality is the JPEG factor (2 to 255).
    int (*encode)(const QImage& image, int bits, int quality, QByteArray* out) = nullptr;
    // Adds the picture as a new page of an existing file of the format; *out is the new file.
    int (*appendPage)(const QByteArray& file, const QImage& image, int bits, int quality, QByteArray* out) = nullptr;
    std::span<const int> depths; // depths written, empty when the code is not written
    int defaultDepth = 0;
    bool keepsAlpha = false; // the written file keeps transparency (else laid on white)
    // Most pixel bits one byte of a file can describe, from the format's own coding; 0 when the
    // format sets no such bound. Headers promising more than the file can hold are refused.
    qint64 pixelBitsPerByte = 0;
};

// Every record, in the order signatures are tried.
[[nodiscard]] std::span<const FormatRecord> FormatTable();
// The record of a code, or nullptr.
[[nodiscard]] const FormatRecord* FindFormat(int code);
// The codes that can be written, ascending.
[[nodiscard]] QList<int> WritableFormats();
// The format name, or the conversion name for codes that are only written; empty for unknown codes.
[[nodiscard]] QString FormatDisplayName(int code);

} // namespace nubo
