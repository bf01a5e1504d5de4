#pragma once
// Member headers of LHA archives (levels 0 to 3) and the CRC-16 they use.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QIODevice;

namespace nubo::lha {

// CRC-16 as LHA uses it (polynomial 0xA001, reflected, starting at 0).
std::uint16_t Crc16(std::uint16_t crc, const void* data, std::size_t size);

enum class Method { Stored, Lh1, Lh4, Lh5, Lh6, Lh7, Lzs, Lz5, Directory, Unknown };

Method MethodFromId(const QByteArray& id); // id = the five bytes, e.g. "-lh5-"
// Dictionary bits of a static-Huffman method (12 to 16), 0 for the others.
int DictionaryBits(Method m);

struct Entry {
    QByteArray methodId;   // "-lh5-"
    Method method = Method::Unknown;
    QByteArray rawPath;    // folder and name as stored, folders joined with '/'
    QString path;          // the same, decoded (Shift-JIS or UTF-8), '/' between folders
    QString linkTarget;    // a Unix symbolic link's target, when the member is one
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
    std::int64_t mtime = 0; // seconds since 1970 (UTC)
    std::uint16_t crc = 0;
    bool hasCrc = true;     // a folder entry carries none
    int level = 0;
    std::uint8_t os = 0;
    std::uint8_t msdosAttr = 0x20;
    std::optional<std::uint16_t> unixMode;
    std::int64_t headerOffset = 0; // where the header starts in the archive
    std::int64_t dataOffset = 0;   // where the packed data starts
    std::int64_t headerSize = 0;

    bool isDirectory() const { return method == Method::Directory; }
    bool isSymlink() const { return !linkTarget.isEmpty(); }
};

enum class HeaderResult { Ok, End, Error };

// Reads the header at the device's position. On Ok the device stands at the packed data.
// Every length is checked against the bytes present; `error` says what did not fit.
HeaderResult ReadHeader(QIODevice& dev, Entry* e, QString* error);

// Most members one archive may hold; a longer chain of headers is refused as damaged.
constexpr int kMaxMembers = 1 << 17;

// Reads every member header of an archive of `size` bytes from the device's position. Each next
// header must lie after the current one (sums checked for overflow), at most kMaxMembers.
// `each`, when given, is called with the device standing at the member's packed data. A member
// whose data runs past the end is kept and ends the walk (extracting it reports the damage).
// False with *error on a damaged header; *entries then holds the members before it.
bool ReadAllHeaders(QIODevice& dev, qint64 size, QList<Entry>* entries, QString* error,
    const std::function<void(const Entry&)>& each = {});

// Builds a level-2 header for e (method id, sizes, mtime, crc, path and unixMode are used).
QByteArray BuildLevel2Header(const Entry& e);

// Name conversion between the header's bytes and the text shown: UTF-8 when the bytes are valid
// UTF-8 with something beyond ASCII, Shift-JIS otherwise.
QString DecodeName(const QByteArray& raw);
QByteArray EncodeName(const QString& name);

// DOS date/time (local time) <-> seconds since 1970.
std::int64_t FromDosTime(std::uint32_t dos);
std::uint32_t ToDosTime(std::int64_t t);

} // namespace nubo::lha
