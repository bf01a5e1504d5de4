/*
 * Reads and writes LHA member headers: ReadHeader turns a level 0, 1, 2 or 3 header into an Entry,
 * and BuildLevel2Header produces a level-2 header from one. ReadHeader reads the 21 bytes common
 * to all levels, then the rest for that level, walking any chain of extended headers with
 * ReadExtensions. Each record goes through ApplyExtension, which either sets Entry fields directly
 * or stores them in an ExtState; FinishPath then combines folder and name into the raw and decoded
 * paths. ReadAllHeaders calls ReadHeader repeatedly, seeking past each member's packed data. Name
 * bytes are decoded as UTF-8, then Shift-JIS, then Latin-1.
 */
#include "archive/lhaformat.h"

#include "core/filenames.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace nubo::lha {

namespace {

// Builds the lookup table for the reflected CRC-16 with polynomial 0xA001, one entry per byte
// value after eight shift steps; being constexpr, the table is computed at compile time.
constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i;
        for (int k = 0; k < 8; ++k)
            r = (r & 1) ? (r >> 1) ^ 0xA001u : r >> 1;
        t[i] = static_cast<std::uint16_t>(r);
    }
    return t;
}
constexpr auto kCrcTable = MakeCrcTable();

// Each byte is cast to uint8_t before shifting so a char with its high bit set is not
// sign-extended; bytes 0x34 0x12 give 0x1234.
std::uint16_t Le16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | (static_cast<std::uint8_t>(p[1]) << 8));
}
std::uint32_t Le32(const char* p)
{
    return Le16(p) | (static_cast<std::uint32_t>(Le16(p + 2)) << 16);
}
std::uint64_t Le64(const char* p)
{
    return Le32(p) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// Writers append the low byte first, mirroring Le16/Le32/Le64 so that written fields read back
// unchanged.
void Put16(QByteArray& b, std::uint16_t v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
void Put32(QByteArray& b, std::uint32_t v)
{
    Put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}
void Put64(QByteArray& b, std::uint64_t v)
{
    Put32(b, static_cast<std::uint32_t>(v));
    Put32(b, static_cast<std::uint32_t>(v >> 32));
}

// Loops because QIODevice::read may return fewer bytes than asked; a return of 0 or -1 (end or
// error) fails, and the buffer may then be partly filled.
bool ReadExact(QIODevice& dev, char* out, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const qint64 r = dev.read(out + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// A byte in these ranges starts a two-byte Shift-JIS character whose second byte may be any value,
// including 0x5C.
bool IsSjisLead(std::uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Decodes the whole buffer only to learn whether any invalid sequence occurred; the text is
// discarded. Pure ASCII passes, so ASCII names count as UTF-8.
bool IsUtf8(const QByteArray& raw)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = d(raw);
    return !d.hasError();
}

// Turns '\\' and 0xFF folder separators into '/', leaving the second byte of a Shift-JIS
// character alone (it may be 0x5C).
QByteArray NormaliseSeparators(const QByteArray& raw)
{
    QByteArray out = raw;
    const bool utf8 = IsUtf8(raw);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(out[i]);
        // The lead byte and its trailing byte are both skipped, so bytes 0x95 0x5C stay as one
        // character instead of the 0x5C becoming '/'. In a valid UTF-8 name no byte needs
        // skipping, since 0xFF cannot occur there.
        if (!utf8 && IsSjisLead(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c == 0xFF || c == '\\')
            out[i] = '/';
    }
    return out;
}

// Windows FILETIME counts 100 ns ticks since 1601; dividing by 10^7 gives seconds, and 11644473600
// seconds separate 1601 from 1970.
std::int64_t FromFileTime(std::uint64_t ft)
{
    return static_cast<std::int64_t>(ft / 10000000ULL) - 11644473600LL;
}

// Holds what the extension chain yields that must be combined after the whole chain is read. The
// have flags let a name record replace the base name even when that record is empty.
struct ExtState {
    QByteArray name, dir;
    bool haveName = false, haveDir = false;
    std::optional<std::uint16_t> headerCrc;
    qsizetype crcOffset = -1; // where the header CRC sits in the collected header
    std::optional<std::int64_t> mtime;
};

// `d` points past the type byte and `n` excludes both the type and the trailing next-size field.
// Records too short for their fields and unknown types are ignored. A 0x41 record sets the time
// only if none is set yet, while 0x54 always overwrites, so a Unix time wins whatever the order.
// 0x42 replaces both 32-bit sizes with 64-bit ones.
void ApplyExtension(std::uint8_t type, const char* d, qint64 n, Entry* e, ExtState* st)
{
    switch (type) {
    case 0x00:
        if (n >= 2)
            st->headerCrc = Le16(d);
        break;
    case 0x01:
        st->name = QByteArray(d, n);
        st->haveName = true;
        break;
    case 0x02:
        st->dir = QByteArray(d, n);
        st->haveDir = true;
        break;
    case 0x40:
        if (n >= 1)
            e->msdosAttr = static_cast<std::uint8_t>(d[0]);
        break;
    case 0x41:
        if (n >= 16 && !st->mtime)
            st->mtime = FromFileTime(Le64(d + 8));
        break;
    case 0x42:
        if (n >= 16) {
            e->packedSize = Le64(d);
            e->size = Le64(d + 8);
        }
        break;
    case 0x50:
        if (n >= 2)
            e->unixMode = Le16(d);
        break;
    case 0x54:
        if (n >= 4)
            st->mtime = static_cast<std::int64_t>(Le32(d));
        break;
    default:
        break;
    }
}

// Reads a chain of extended headers whose sizes are `sizeBytes` wide, starting with `next`.
// Returns the bytes consumed, or -1 on a header that does not fit in `limit`.
qint64 ReadExtensions(QIODevice& dev, int sizeBytes, std::uint64_t next, qint64 limit, Entry* e, ExtState* st,
                      QByteArray* collected, QString* error)
{
    qint64 used = 0;
    while (next != 0) {
        // Each record must hold at least its type byte and the next-size field, and must fit in
        // what is left of `limit`, so a corrupt size cannot force a large allocation.
        if (next < static_cast<std::uint64_t>(1 + sizeBytes) || static_cast<qint64>(next) > limit - used) {
            *error = QStringLiteral("extended header of %1 bytes does not fit").arg(next);
            return -1;
        }
        QByteArray h(static_cast<qsizetype>(next), Qt::Uninitialized);
        if (!ReadExact(dev, h.data(), h.size())) {
            *error = QStringLiteral("archive ends inside an extended header");
            return -1;
        }
        if (collected) {
            // The CRC payload of the 0x00 record starts one byte (the type) into this record, and
            // collected->size() is where this record will begin; 3 + sizeBytes ensures both CRC
            // bytes exist.
            if (static_cast<std::uint8_t>(h[0]) == 0x00 && h.size() >= 3 + sizeBytes)
                st->crcOffset = collected->size() + 1;
            collected->append(h);
        }
        used += h.size();
        // For a level-2 record of 7 bytes: 1 type byte, 4 payload bytes, 2 bytes giving the size
        // of the next record.
        ApplyExtension(static_cast<std::uint8_t>(h[0]), h.constData() + 1, h.size() - 1 - sizeBytes, e, st);
        const char* np = h.constData() + h.size() - sizeBytes;
        // A next size of zero ends the loop.
        next = sizeBytes == 2 ? Le16(np) : Le32(np);
    }
    return used;
}

// Puts the normalised folder, given a trailing '/', in front of the name taken from the 0x01
// record or else the base header. For dir bytes "a\xFFb\xFF" and name "c" the path is "a/b/c".
void FinishPath(Entry* e, const QByteArray& base, const ExtState& st)
{
    QByteArray full;
    if (st.haveDir && !st.dir.isEmpty()) {
        full = NormaliseSeparators(st.dir);
        if (!full.endsWith('/'))
            full.append('/');
    }
    QByteArray name = st.haveName ? st.name : base;
    // Amiga archivers put a comment after a NUL in the name.
    if (const qsizetype nul = name.indexOf('\0'); nul >= 0)
        name.truncate(nul);
    full.append(NormaliseSeparators(name));
    // Some archivers store folders as empty stored members whose name ends in a separator.
    if (e->method == Method::Stored && e->size == 0 && full.endsWith('/')) {
        e->method = Method::Directory;
        e->methodId = "-lhd-";
    }
    // 0xA000 in the file-type bits of the Unix mode marks a symbolic link; such members store
    // "path|target" in the name.
    if (e->unixMode && (*e->unixMode & 0xF000) == 0xA000) {
        const qsizetype bar = full.indexOf('|');
        if (bar >= 0) {
            e->linkTarget = DecodeName(full.mid(bar + 1));
            full.truncate(bar);
        }
    }
    while (full.endsWith('/'))
        full.chop(1);
    e->rawPath = full;
    e->path = DecodeName(full);
}

} // namespace

// Takes the running CRC so a caller can feed data in pieces; header CRCs here start from 0.
std::uint16_t Crc16(std::uint16_t crc, const void* data, std::size_t size)
{
    auto p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xFF]);
    return crc;
}

// "-lz4-" is treated like lh0. An unrecognised id yields Unknown rather than an error, so its
// header can still be listed.
Method MethodFromId(const QByteArray& id)
{
    if (id == "-lh0-" || id == "-lz4-")
        return Method::Stored;
    if (id == "-lh1-")
        return Method::Lh1;
    if (id == "-lh4-")
        return Method::Lh4;
    if (id == "-lh5-")
        return Method::Lh5;
    if (id == "-lh6-")
        return Method::Lh6;
    if (id == "-lh7-")
        return Method::Lh7;
    if (id == "-lzs-")
        return Method::Lzs;
    if (id == "-lz5-")
        return Method::Lz5;
    if (id == "-lhd-")
        return Method::Directory;
    return Method::Unknown;
}

// Returns the base-2 log of the sliding-window size, e.g. lh5's 13 bits is 8192 bytes; 0 for
// methods without one.
int DictionaryBits(Method m)
{
    switch (m) {
    case Method::Lh4:
        return 12;
    case Method::Lh5:
        return 13;
    case Method::Lh6:
        return 15;
    case Method::Lh7:
        return 16;
    default:
        return 0;
    }
}

// Latin-1 is the last resort because every byte string decodes under it; Shift-JIS is used only if
// the codec exists and reports no error.
QString DecodeName(const QByteArray& raw)
{
    if (IsUtf8(raw))
        return QString::fromUtf8(raw);
    QStringDecoder sjis("Shift_JIS");
    if (sjis.isValid()) {
        QString s = sjis(raw);
        if (!sjis.hasError())
            return s;
    }
    return QString::fromLatin1(raw);
}

QByteArray EncodeName(const QString& name)
{
    // A file name that is not UTF-8 on disk is stored with its own bytes, as written.
    if (HasRawBytes(name))
        return NativeName(name);
    // Because DecodeName tries UTF-8 first, Shift-JIS bytes that also happen to be valid UTF-8
    // would decode differently; the round-trip check then rejects them.
    QStringEncoder sjis("Shift_JIS");
    if (sjis.isValid()) {
        QByteArray b = sjis(name);
        // Only when the name survives the trip; otherwise keep it as UTF-8.
        if (!sjis.hasError() && DecodeName(b) == name)
            return b;
    }
    return name.toUtf8();
}

// DOS packing: seconds/2 in bits 0-4, minutes 5-10, hours 11-15, day 16-20, month 21-24, years
// since 1980 in 25-31, read as local time. 0x00210000 gives 1980-01-01 00:00:00. An impossible
// date or time gives 0.
std::int64_t FromDosTime(std::uint32_t dos)
{
    const int sec = (dos & 0x1F) * 2, min = (dos >> 5) & 0x3F, hour = (dos >> 11) & 0x1F;
    const int day = (dos >> 16) & 0x1F, mon = (dos >> 21) & 0x0F, year = 1980 + ((dos >> 25) & 0x7F);
    const QDate date(year, mon, day);
    const QTime time(hour, min, sec);
    if (!date.isValid() || !time.isValid())
        return 0;
    return QDateTime(date, time).toSecsSinceEpoch();
}

// Times before 1980 become 1980-01-01 00:00 (month 1 at bit 21, day 1 at bit 16). Seconds are
// halved, so odd seconds round down.
std::uint32_t ToDosTime(std::int64_t t)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(t);
    const QDate d = dt.date();
    const QTime tm = dt.time();
    if (d.year() < 1980)
        return (1u << 21) | (1u << 16);
    return (static_cast<std::uint32_t>(d.year() - 1980) << 25) | (static_cast<std::uint32_t>(d.month()) << 21) |
           (static_cast<std::uint32_t>(d.day()) << 16) | (static_cast<std::uint32_t>(tm.hour()) << 11) |
           (static_cast<std::uint32_t>(tm.minute()) << 5) | static_cast<std::uint32_t>(tm.second() / 2);
}

// The 21 bytes common to every level hold the method id at 2, packed size at 7, original size at
// 11, time stamp at 15 and level at 20; the entry is reset first so no field survives from a
// previous header.
HeaderResult ReadHeader(QIODevice& dev, Entry* e, QString* error)
{
    *e = Entry{};
    e->headerOffset = dev.pos();
    char b[32];
    const qint64 first = dev.read(b, 1);
    if (first <= 0 || b[0] == 0)
        return HeaderResult::End; // a lone zero byte (or nothing) ends the archive
    if (!ReadExact(dev, b + 1, 20)) {
        *error = QStringLiteral("archive ends inside a member header");
        return HeaderResult::Error;
    }
    e->methodId = QByteArray(b + 2, 5);
    if (e->methodId[0] != '-' || e->methodId[4] != '-') {
        *error = QStringLiteral("not a member header (bad method field)");
        return HeaderResult::Error;
    }
    e->method = MethodFromId(e->methodId);
    e->packedSize = Le32(b + 7);
    e->size = Le32(b + 11);
    const std::uint32_t stamp = Le32(b + 15);
    e->level = static_cast<std::uint8_t>(b[20]);
    ExtState st;

    if (e->level == 0 || e->level == 1) {
        // At levels 0 and 1 the first byte counts the header bytes after the first two, so `h`
        // holds hsize + 2 bytes. Byte 1 must equal the 8-bit sum of every byte after it.
        const int hsize = static_cast<std::uint8_t>(b[0]);
        if (hsize < 22 - 2 + 2) {
            *error = QStringLiteral("member header too short");
            return HeaderResult::Error;
        }
        QByteArray h(hsize + 2, Qt::Uninitialized);
        memcpy(h.data(), b, 21);
        if (!ReadExact(dev, h.data() + 21, h.size() - 21)) {
            *error = QStringLiteral("archive ends inside a member header");
            return HeaderResult::Error;
        }
        std::uint8_t sum = 0;
        for (qsizetype i = 2; i < h.size(); ++i)
            sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(h[i]));
        if (sum != static_cast<std::uint8_t>(h[1])) {
            *error = QStringLiteral("member header checksum is wrong");
            return HeaderResult::Error;
        }
        e->msdosAttr = static_cast<std::uint8_t>(h[19]);
        const int nameLen = static_cast<std::uint8_t>(h[21]);
        const int afterName = 22 + nameLen;
        // After the name, level 1 needs a CRC, an OS byte and the first extension size (5 bytes);
        // level 0 needs the CRC unless the member is a directory.
        const int needed = afterName + (e->level == 1 ? 5 : (e->method == Method::Directory ? 0 : 2));
        if (needed > h.size()) {
            *error = QStringLiteral("member name runs past its header");
            return HeaderResult::Error;
        }
        const QByteArray base = h.mid(22, nameLen);
        if (afterName + 2 <= h.size())
            e->crc = Le16(h.constData() + afterName);
        e->mtime = FromDosTime(stamp);
        if (e->level == 0) {
            // Unix LHA's extended area: OS id 'U', then time, mode, uid, gid.
            const int ext = afterName + 2;
            if (ext + 1 <= h.size())
                e->os = static_cast<std::uint8_t>(h[ext]);
            if (e->os == 'U' && ext + 8 <= h.size()) {
                e->mtime = Le32(h.constData() + ext + 2);
                e->unixMode = Le16(h.constData() + ext + 6);
            }
            e->dataOffset = dev.pos();
        } else {
            // The OS byte and the first extension size are the last three bytes of a level-1 base
            // header.
            e->os = static_cast<std::uint8_t>(h[h.size() - 3]);
            const std::uint16_t next = Le16(h.constData() + h.size() - 2);
            const qint64 used = ReadExtensions(dev, 2, next, static_cast<qint64>(std::min<std::uint64_t>(e->packedSize, 1 << 24)), e,
                                               &st, nullptr, error);
            if (used < 0)
                return HeaderResult::Error;
            // Level-1 extension headers are counted in the packed size, so their length is
            // subtracted unless a 0x42 record already gave the data size. The chain is limited to
            // that packed size, at most 16 MiB.
            if (e->packedSize == Le32(b + 7)) // not replaced by a 64-bit size
                e->packedSize -= static_cast<std::uint64_t>(used);
            e->dataOffset = dev.pos();
        }
        if (st.mtime)
            e->mtime = *st.mtime;
        e->headerSize = e->dataOffset - e->headerOffset;
        FinishPath(e, base, st);
    } else if (e->level == 2 || e->level == 3) {
        // Level 2 keeps its 16-bit total size at 0 and first extension size at 24; level 3
        // requires word size 4 at 0 and has 32-bit total and next sizes at 24 and 28. Both keep
        // the CRC at 21 and the OS at 23, and store the time as Unix seconds.
        const int baseSize = e->level == 2 ? 26 : 32;
        if (!ReadExact(dev, b + 21, baseSize - 21)) {
            *error = QStringLiteral("archive ends inside a member header");
            return HeaderResult::Error;
        }
        e->mtime = static_cast<std::int64_t>(stamp);
        e->crc = Le16(b + 21);
        e->os = static_cast<std::uint8_t>(b[23]);
        qint64 total;
        std::uint64_t next;
        if (e->level == 2) {
            total = Le16(b);
            next = Le16(b + 24);
        } else {
            if (Le16(b) != 4) {
                *error = QStringLiteral("level-3 header with an unknown word size");
                return HeaderResult::Error;
            }
            total = Le32(b + 24);
            next = Le32(b + 28);
        }
        // A total below the base size or above 1 MiB is rejected before anything is allocated from
        // it.
        if (total < baseSize || total > (1 << 20)) {
            *error = QStringLiteral("member header size %1 is impossible").arg(total);
            return HeaderResult::Error;
        }
        QByteArray whole(b, baseSize);
        // Some writers count their headers short, so the chain may run past the total; it is
        // still capped so that a lying size cannot make us read far.
        const qint64 used = ReadExtensions(dev, e->level == 2 ? 2 : 4, next, std::max<qint64>(total - baseSize, 1 << 16),
                                           e, &st, &whole, error);
        if (used < 0)
            return HeaderResult::Error;
        // The rest of the header (a padding byte some writers add) is skipped.
        const qint64 rest = total - baseSize - used;
        if (rest > 0) {
            QByteArray pad(rest, Qt::Uninitialized);
            if (!ReadExact(dev, pad.data(), rest)) {
                *error = QStringLiteral("archive ends inside a member header");
                return HeaderResult::Error;
            }
            whole.append(pad);
        }
        // The CRC is checked only when a 0x00 record was found, over the whole header including
        // padding.
        if (st.headerCrc && st.crcOffset > 0 && st.crcOffset + 2 <= whole.size()) {
            // The header's own CRC is taken with its field zeroed.
            whole[st.crcOffset] = 0;
            whole[st.crcOffset + 1] = 0;
            if (Crc16(0, whole.constData(), static_cast<std::size_t>(whole.size())) != *st.headerCrc) {
                *error = QStringLiteral("member header CRC is wrong");
                return HeaderResult::Error;
            }
        }
        if (st.mtime && e->level != 2 && e->level != 3)
            e->mtime = *st.mtime;
        e->dataOffset = dev.pos();
        e->headerSize = e->dataOffset - e->headerOffset;
        FinishPath(e, QByteArray(), st);
    } else {
        *error = QStringLiteral("unknown header level %1").arg(e->level);
        return HeaderResult::Error;
    }
    // Directories carry no data, so their CRC is ignored and their size is forced to 0.
    if (e->method == Method::Directory) {
        e->hasCrc = false;
        e->size = 0;
    }
    if (e->rawPath.isEmpty() && e->method != Method::Directory) {
        *error = QStringLiteral("member without a name");
        return HeaderResult::Error;
    }
    return HeaderResult::Ok;
}

// Reads headers until the end mark, calling `each` for every entry after it is stored. Only a
// ReadHeader failure, more than kMaxMembers members or a failed seek is an error.
bool ReadAllHeaders(
    QIODevice& dev, qint64 size, QList<Entry>* entries, QString* error, const std::function<void(const Entry&)>& each)
{
    for (;;) {
        Entry e;
        QString err;
        const HeaderResult r = ReadHeader(dev, &e, &err);
        if (r == HeaderResult::End)
            return true;
        if (r == HeaderResult::Error) {
            *error = err;
            return false;
        }
        if (entries->size() >= kMaxMembers) {
            *error = QStringLiteral("more than %1 members").arg(kMaxMembers);
            return false;
        }
        entries->append(e);
        if (each)
            each(e);
        // Compared without adding: a packed size near 2^64 must not wrap back to this header.
        if (e.dataOffset <= e.headerOffset || e.dataOffset > size
            || e.packedSize > static_cast<std::uint64_t>(size - e.dataOffset))
            return true;
        // The next header starts right after this member's packed data.
        const qint64 next = e.dataOffset + static_cast<qint64>(e.packedSize);
        if (!dev.seek(next)) {
            *error = QStringLiteral("cannot be read");
            return false;
        }
    }
}

// Splits rawPath at its last '/' into folder and name; a directory puts its whole path in the
// folder record with an empty name. Folder separators become 0xFF, with a trailing 0xFF.
QByteArray BuildLevel2Header(const Entry& e)
{
    const bool big = e.size > 0xFFFFFFFFULL || e.packedSize > 0xFFFFFFFFULL;
    QByteArray dir, name = e.rawPath;
    const qsizetype slash = name.lastIndexOf('/');
    if (e.method == Method::Directory) {
        dir = name;
        name.clear();
    } else if (slash >= 0) {
        dir = name.left(slash);
        name = name.mid(slash + 1);
    }
    if (!dir.isEmpty()) {
        dir.replace('/', '\xFF');
        dir.append('\xFF');
    }

    QByteArray ext;
    auto addExt = [&](std::uint8_t type, const QByteArray& data) {
        // Each record's length counts its size field, type byte and data; when read, the two size
        // bytes that follow it (the next record's size or the final zero) take their place.
        Put16(ext, static_cast<std::uint16_t>(data.size() + 3));
        ext.append(static_cast<char>(type));
        ext.append(data);
    };
    // Sizes written below are placeholders for the chain: each header is preceded by its size.
    addExt(0x00, QByteArray(2, '\0'));
    addExt(0x01, name);
    if (!dir.isEmpty())
        addExt(0x02, dir);
    // Sizes beyond 32 bits put 0xFFFFFFFF in the base fields and the real values in a 0x42 record.
    if (big) {
        QByteArray s;
        Put64(s, e.packedSize);
        Put64(s, e.size);
        addExt(0x42, s);
    }
    if (e.unixMode) {
        QByteArray m;
        Put16(m, *e.unixMode);
        addExt(0x50, m);
    }
    Put16(ext, 0); // end of the chain

    QByteArray h;
    Put16(h, 0); // total size, filled in below
    h.append(e.methodId.left(5));
    Put32(h, big ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.packedSize));
    Put32(h, big ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.size));
    // Level 2 stores the time as 32-bit Unix seconds; attribute 0x20 and level 2 follow at offsets
    // 19 and 20.
    Put32(h, static_cast<std::uint32_t>(e.mtime));
    h.append('\x20');
    h.append('\x02');
    Put16(h, e.hasCrc ? e.crc : 0);
    h.append('U');
    // The base header ends with the size of the first extension; `ext` starts with it.
    h.append(ext);
    // A header whose size has a zero low byte would read as the end mark at level 0/1 readers.
    if ((h.size() & 0xFF) == 0)
        h.append('\0');
    // The real total is written over the placeholder once padding has settled the length.
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>((h.size() >> 8) & 0xFF);
    // Computed while the CRC field still holds the two zero bytes from the 0x00 record, matching
    // how ReadHeader zeroes that field before checking.
    const std::uint16_t crc = Crc16(0, h.constData(), static_cast<std::size_t>(h.size()));
    // The common header is the first extension: size(2) at 24, type at 26, CRC at 27.
    h[27] = static_cast<char>(crc & 0xFF);
    h[28] = static_cast<char>(crc >> 8);
    return h;
}

} // namespace nubo::lha
