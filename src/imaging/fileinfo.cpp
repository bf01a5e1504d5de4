/*
 * Identifies a picture file from its first bytes and fills a PictureInfo with format code, size,
 * depth and page count, without decoding pixels. ReadPictureHeader reads a 4096-byte head and
 * walks the format table in three passes. The first takes the first record whose probe reports a
 * strong signature. The second runs when a suffix is given and tries each record whose suffix list
 * holds it. The third takes the first record whose probe reports a weak signature. The readers are
 * static helpers wrapped in namespace parts with the common HeaderFn signature so the table can
 * hold them; readers that need more than the head seek on the device themselves, and every size
 * they report passes through Done.
 */
#include "imaging/fileinfo.h"
#include "core/textfile.h"
#include <cerrno>

#include "core/paths.h"
#include "imaging/bytes.h"
#include "imaging/formatnames.h"
#include "imaging/formatparts.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/owncodecs.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace nubo {

using namespace bytes;

namespace {

// Enough for every signature and fixed header; JPEG and TIFF seek further on their own.
constexpr qint64 kHeadSize = 4096;
// Own codecs get this much of the file for their header readers.
constexpr qint64 kOwnHeadSize = 64 * 1024;

// Negative offsets, empty lengths and failed seeks all give an empty array, so callers' length
// checks treat them like a short read; near the end of the device the result can also be shorter
// than n.
QByteArray ReadAt(QIODevice* dev, qint64 off, qint64 n)
{
    if (off < 0 || n <= 0 || !dev->seek(off))
        return QByteArray();
    return dev->read(n);
}

// Depth as the surface holds it: 1, 4, 8, 16, 24 or 32.
int NormalBits(int bits)
{
    // Rounds a reported depth up to the next surface depth, for example 2 to 4, 12 to 16, 15 to 16
    // and 48 to 32; zero or negative means unreported and stays 0.
    if (bits <= 0)
        return 0;
    if (bits == 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    if (bits <= 16)
        return 16;
    if (bits <= 24)
        return 24;
    return 32;
}

// Writes nothing to info unless both sides are in 1..0x7fffffff, so the int casts cannot overflow;
// a zero, negative or oversized side gives kBadSize. offset is left as the caller set it.
int Done(PictureInfo* info, int format, qint64 w, qint64 h, int bits, int pages = 1)
{
    if (w <= 0 || h <= 0 || w > 0x7fffffff || h > 0x7fffffff)
        return imgerr::kBadSize;
    info->format = format;
    info->width = int(w);
    info->height = int(h);
    info->bits = bits;
    info->pages = pages;
    return 0;
}

int JpegHeader(QIODevice* dev, qint64 start, PictureInfo* info)
{
    // Starts past the two-byte start-of-image marker and walks marker segments until a frame
    // header appears.
    qint64 pos = start + 2;
    // Each step moves pos forward by at least one byte, and the guard bounds the walk to 100000
    // steps on long files.
    for (int guard = 0; guard < 100000; ++guard) {
        QByteArray m = ReadAt(dev, pos, 2);
        if (m.size() < 2)
            return imgerr::kRead;
        if (U8(m, 0) != 0xFF)
            return imgerr::kRead;
        const unsigned marker = U8(m, 1);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // Markers that carry no length field: another start of image, 0x01 and the eight restart
        // markers, each two bytes long.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return imgerr::kRead; // image data before any frame header
        // seg starts at the segment's length field: length at 0, precision at 2, height at 3,
        // width at 5 and component count at 7.
        const QByteArray seg = ReadAt(dev, pos + 2, 8);
        if (seg.size() < 2)
            return imgerr::kRead;
        const unsigned len = Be16(seg, 0);
        if (len < 2)
            return imgerr::kRead;
        // Frame headers are C0 to CF except C4, C8 and CC, which carry other segments.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (seg.size() < 8)
                return imgerr::kRead;
            const int comps = int(U8(seg, 7));
            // One component is reported as 8-bit grey; any other count, such as 3 or 4, as 24
            // bits.
            const int bits = comps == 1 ? 8 : 24;
            info->offset = start;
            return Done(info, fmt::kJpeg, Be16(seg, 5), Be16(seg, 3), bits);
        }
        // The length counts its own two bytes but not the marker, hence 2 + len; len >= 2 keeps
        // each step moving forward.
        pos += 2 + len;
    }
    return imgerr::kRead;
}

int TiffHeader(QIODevice* dev, PictureInfo* info)
{
    // "II" means little-endian; anything else is read big-endian. Version 43 marks a BigTIFF,
    // whose header must give 8 as its offset size and holds a 64-bit first directory offset at 8;
    // a classic file holds a 32-bit one at 4.
    const QByteArray h = ReadAt(dev, 0, 16);
    const bool le = h.startsWith("II");
    auto u16 = [le](const QByteArray& d, qint64 o) { return le ? Le16(d, o) : Be16(d, o); };
    auto u32 = [le](const QByteArray& d, qint64 o) { return le ? Le32(d, o) : Be32(d, o); };
    auto u64 = [&](const QByteArray& d, qint64 o) -> quint64 {
        return le ? (quint64(u32(d, o + 4)) << 32) | u32(d, o) : (quint64(u32(d, o)) << 32) | u32(d, o + 4);
    };
    const bool big = u16(h, 2) == 43;
    if (big && (h.size() < 16 || u16(h, 4) != 8))
        return imgerr::kRead;
    quint64 ifd = big ? u64(h, 8) : u32(h, 4);
    const int entrySize = big ? 20 : 12;
    const int countSize = big ? 8 : 2;

    qint64 width = 0, height = 0;
    int bps = 1, spp = 1, compression = 1, photometric = -1;
    int pages = 0;
    QSet<quint64> seen;
    // Follows the directory chain to count pages. It stops at a zero offset, after 10000 pages, on
    // an offset already visited (so a loop ends), on an offset past the end, on a short read, or
    // on an entry count of 0 or above 4096.
    while (ifd != 0 && pages < 10000 && !seen.contains(ifd)) {
        seen.insert(ifd);
        if (ifd > quint64(dev->size()))
            break;
        const QByteArray c = ReadAt(dev, qint64(ifd), countSize);
        if (c.size() < countSize)
            break;
        const quint64 count = big ? u64(c, 0) : u16(c, 0);
        if (count == 0 || count > 4096)
            break;
        // Reads the entries plus the next-directory offset after them, 4 bytes in a classic file
        // and 8 in a BigTIFF.
        const QByteArray e = ReadAt(dev, qint64(ifd) + countSize, qint64(count) * entrySize + (big ? 8 : 4));
        if (e.size() < qint64(count) * entrySize)
            break;
        // Only the first directory's tags describe the picture; later directories only add to the
        // page count.
        if (pages == 0) {
            for (quint64 i = 0; i < count; ++i) {
                const qint64 o = qint64(i) * entrySize;
                const unsigned tag = u16(e, o);
                const unsigned type = u16(e, o + 2);
                const qint64 vo = o + (big ? 12 : 8);
                // SHORT (3) and LONG (4) values are taken, and LONG8 (16) in a BigTIFF; any other
                // type reads as 0.
                const quint64 value = type == 3 ? u16(e, vo)
                    : type == 4                 ? u32(e, vo)
                    : big && type == 16         ? u64(e, vo)
                                                : 0;
                switch (tag) {
                case 256:
                    width = qint64(std::min<quint64>(value, 0x7fffffff));
                    break;
                case 257:
                    height = qint64(std::min<quint64>(value, 0x7fffffff));
                    break;
                case 258: {
                    // Several samples keep their sizes elsewhere; the first one speaks for all.
                    const quint64 n = big ? u64(e, o + 4) : u32(e, o + 4);
                    // The value field holds the samples inline only when n two-byte counts fit in
                    // it. For RGB in a classic file n is 3, 6 bytes do not fit in 4, so the field
                    // is an offset to the array and its first entry is read from the device.
                    if (n * 2 <= quint64(big ? 8 : 4)) {
                        bps = int(u16(e, vo));
                    } else {
                        const quint64 at = big ? u64(e, vo) : u32(e, vo);
                        bps = int(u16(ReadAt(dev, qint64(std::min<quint64>(at, 0x7fffffffffff)), 2), 0));
                    }
                    break;
                }
                case 259:
                    compression = int(value);
                    break;
                case 262:
                    photometric = int(value);
                    break;
                case 277:
                    spp = int(value);
                    break;
                default:
                    break;
                }
            }
        }
        ++pages;
        const qint64 next = qint64(count) * entrySize;
        ifd = big ? u64(e, next) : u32(e, next);
    }
    if (pages == 0)
        return imgerr::kRead;
    // Depths outside 1..64 bits a sample or 1..16 samples a pixel give kSubType before any size
    // check.
    if (bps <= 0 || bps > 64 || spp <= 0 || spp > 16)
        return imgerr::kSubType;
    int bits = bps * spp;
    // For example, 16-bit RGB (bps 16, spp 3) gives 24 rather than 48, 8-bit CMYK (photometric 5,
    // spp 4) gives 24, and 16-bit RGBA gives 32.
    if (photometric == 5 || bps > 8) // CMYK and deep samples come to the surface as 8 bits a channel
        bits = spp == 1 ? 8 : spp == 2 || spp >= 4 ? (photometric == 5 ? 24 : 32) : 24;
    if (photometric == 6 && spp == 3) // YCbCr
        bits = 24;
    // Compression 6 and 7 are the two JPEG schemes, reported under their own format code.
    const int format = (compression == 6 || compression == 7) ? fmt::kTiffJpeg : fmt::kTiff;
    return Done(info, format, width, height, NormalBits(bits), pages);
}

int BmpHeader(const QByteArray& h, PictureInfo* info)
{
    // The info header size at 14 tells the layouts apart; 12 is the old core header with 16-bit
    // width and height at 18 and 20 and the bit count at 24.
    const std::uint32_t hs = Le32(h, 14);
    if (hs == 12) {
        if (!Has(h, 14, 12))
            return imgerr::kRead;
        return Done(info, fmt::kOs2Bmp, Le16(h, 18), Le16(h, 20), NormalBits(int(Le16(h, 24))));
    }
    if (hs < 16 || hs > 4096 || !Has(h, 14, 16))
        return imgerr::kRead;
    const qint64 w = qint32(Le32(h, 18));
    // A negative height marks rows stored top-down, so only its magnitude is the height; a
    // negative width still fails in Done.
    const qint64 hh = std::abs(qint64(qint32(Le32(h, 22))));
    const int bits = int(Le16(h, 28));
    // Other header sizes between 16 and 4096, such as 64, are reported as the second OS/2 format.
    const bool windows = hs == 40 || hs == 52 || hs == 56 || hs == 108 || hs == 124;
    return Done(info, windows ? fmt::kBmp : fmt::kOs2Bmp2, w, hh, NormalBits(bits));
}

int PngHeader(const QByteArray& h, PictureInfo* info)
{
    if (!StartsAt(h, 12, "IHDR", 4) || !Has(h, 16, 10))
        return imgerr::kRead;
    const int depth = int(U8(h, 24));
    const int type = int(U8(h, 25));
    int bits = 0;
    // Colour types 0 grey (capped at 8, so 16-bit grey gives 8), 2 RGB, 3 palette at its own
    // depth, and 4 and 6 with alpha, both reported as 32. Other types give kSubType.
    switch (type) {
    case 0:
        bits = std::min(depth, 8);
        break;
    case 2:
        bits = 24;
        break;
    case 3:
        bits = depth;
        break;
    case 4:
    case 6:
        bits = 32;
        break;
    default:
        return imgerr::kSubType;
    }
    return Done(info, fmt::kPng, Be32(h, 16), Be32(h, 20), NormalBits(bits));
}

int PcxHeader(const QByteArray& h, PictureInfo* info)
{
    if (!Has(h, 0, 128))
        return imgerr::kRead;
    // The window's corners are inclusive, hence +1: xmin 0 and xmax 639 give 640. A max below its
    // min ends at zero or less and fails in Done.
    const qint64 w = qint64(Le16(h, 8)) - Le16(h, 4) + 1;
    const qint64 hh = qint64(Le16(h, 10)) - Le16(h, 6) + 1;
    // Bits per plane times plane count, for example 8 × 3 = 24 or 1 × 4 = 4.
    const int bits = int(U8(h, 3)) * int(U8(h, 65));
    return Done(info, fmt::kPcx, w, hh, NormalBits(bits));
}

int DcxHeader(QIODevice* dev, const QByteArray& h, PictureInfo* info)
{
    int pages = 0;
    // A table of up to 1023 page offsets follows the 4-byte id and ends at the first zero; Has
    // stops the count at the end of the head.
    for (qint64 i = 0; i < 1023; ++i) {
        if (!Has(h, 4 + 4 * i, 4) || Le32(h, 4 + 4 * i) == 0)
            break;
        ++pages;
    }
    if (pages == 0)
        return imgerr::kRead;
    // Only the first page is read, at the first table offset. It must open with the PCX marker
    // byte, and its facts stand for the file with the table's page count.
    const QByteArray page = ReadAt(dev, Le32(h, 4), 128);
    if (page.size() < 128 || U8(page, 0) != 0x0A)
        return imgerr::kRead;
    const int rc = PcxHeader(page, info);
    if (rc == 0)
        info->pages = pages;
    return rc;
}

int SunHeader(const QByteArray& h, PictureInfo* info)
{
    if (!Has(h, 0, 32))
        return imgerr::kRead;
    // Width, height and depth are big-endian words at 4, 8 and 12.
    return Done(info, fmt::kSun, Be32(h, 4), Be32(h, 8), NormalBits(int(Be32(h, 12))));
}

int TgaHeader(const QByteArray& h, PictureInfo* info)
{
    // Any mismatch gives kBadFormat.
    if (!Has(h, 0, 18))
        return imgerr::kBadFormat;
    const unsigned mapType = U8(h, 1), type = U8(h, 2), depth = U8(h, 16);
    const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapType > 1 || !typeOk || !depthOk)
        return imgerr::kBadFormat;
    // Colour-mapped and grey types (1, 3, 9, 11) report 8 bits whatever their stored depth, and 15
    // bits reports as 16.
    const int bits = (type == 1 || type == 9 || type == 3 || type == 11) ? 8 : depth == 15 ? 16 : int(depth);
    return Done(info, fmt::kTga, Le16(h, 12), Le16(h, 14), bits);
}

int IconHeader(const QByteArray& h, PictureInfo* info)
{
    // Only the first directory entry, at 6, gives the size and depth; the image count becomes the
    // page count.
    const unsigned count = Le16(h, 4);
    if (count == 0 || !Has(h, 6, 16))
        return imgerr::kRead;
    // A width or height byte of 0 means 256.
    const int w = U8(h, 6) ? int(U8(h, 6)) : 256;
    const int hh = U8(h, 7) ? int(U8(h, 7)) : 256;
    int bits = int(Le16(h, 12));
    if (bits == 0) {
        const unsigned colours = U8(h, 8);
        // With no bit count the entry's colour count decides: 2 gives 1, 16 gives 4, anything
        // else, 0 included, gives 8.
        bits = colours == 2 ? 1 : colours == 16 ? 4 : 8;
    }
    return Done(info, fmt::kIcon, w, hh, NormalBits(bits), int(count));
}

int WmfHeader(const QByteArray& h, PictureInfo* info)
{
    // With the placeable header, the bounding box is signed 16-bit at 6..12 and the units per inch
    // at 14, 1440 when that is 0.
    if (Le32(h, 0) == 0x9AC6CDD7u) {
        const qint64 left = qint16(Le16(h, 6)), top = qint16(Le16(h, 8));
        const qint64 right = qint16(Le16(h, 10)), bottom = qint16(Le16(h, 12));
        const qint64 inch = Le16(h, 14) ? Le16(h, 14) : 1440;
        // Shown at 96 pixels an inch.
        const qint64 w = (std::abs(right - left) * 96 + inch / 2) / inch;
        const qint64 hh = (std::abs(bottom - top) * 96 + inch / 2) / inch;
        return Done(info, fmt::kWmf, w, hh, 24);
    }
    // A metafile without the placeable header carries no size of its own.
    info->format = fmt::kWmf;
    info->bits = 24;
    info->pages = 1;
    return 0;
}

int EpsHeader(QIODevice* dev, const QByteArray& h, PictureInfo* info)
{
    int format = fmt::kEps;
    qint64 psStart = 0, psLen = dev->size();
    // A binary header gives the PostScript's offset at 4 and length at 8, and nonzero preview
    // fields at 20 and 24 switch the code to the TIFF-preview variant.
    if (Le32(h, 0) == 0xC6D3D0C5u) {
        psStart = Le32(h, 4);
        psLen = Le32(h, 8);
        if (Le32(h, 20) != 0 && Le32(h, 24) != 0)
            format = fmt::kEpsTiff;
    }
    // At most 64 KiB of the PostScript is searched.
    const QByteArray ps = ReadAt(dev, psStart, std::min<qint64>(psLen, 64 * 1024));
    // The first bounding box that gives numbers; "(atend)" defers it to the trailer.
    qint64 at = 0;
    while ((at = ps.indexOf("%%BoundingBox:", at)) >= 0) {
        at += 14;
        // The line ends at the earlier of the next LF or CR, or at the end of the buffer when
        // neither follows.
        qint64 end = ps.indexOf('\n', at);
        const qint64 cr = ps.indexOf('\r', at);
        if (end < 0 || (cr >= 0 && cr < end))
            end = cr < 0 ? ps.size() : cr;
        const QList<QByteArray> parts = ps.mid(at, end - at).simplified().split(' ');
        if (parts.size() >= 4) {
            bool ok[4];
            double v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = parts[i].toDouble(&ok[i]);
            if (ok[0] && ok[1] && ok[2] && ok[3]) {
                // Only finite sizes that fit are turned into integers; anything else is no size.
                const double w = std::ceil(v[2] - v[0]), hh = std::ceil(v[3] - v[1]);
                if (!(w > 0 && w <= 0x7fffffff && hh > 0 && hh <= 0x7fffffff))
                    return imgerr::kBadSize;
                return Done(info, format, qint64(w), qint64(hh), 24);
            }
        }
    }
    // No usable bounding box leaves the size 0 and still succeeds.
    info->format = format;
    info->bits = 24;
    info->pages = 1;
    return 0;
}

// WordPerfect graphics 1.0: the first bitmap record gives size and depth.
int WpgHeader(QIODevice* dev, const QByteArray& h, PictureInfo* info)
{
    // Records start at the offset given at 4.
    qint64 pos = Le32(h, 4);
    if (U8(h, 9) == 0x16 && U8(h, 10) == 2) // version 2 files use another record layout
        return imgerr::kSubType;
    for (int guard = 0; guard < 10000 && pos < dev->size(); ++guard) {
        const QByteArray r = ReadAt(dev, pos, 16);
        if (r.size() < 2)
            break;
        const unsigned type = U8(r, 0);
        qint64 len = U8(r, 1);
        qint64 data = pos + 2;
        // A length byte of 0xFF means a 16-bit length follows. If its top bit is set, the low 15
        // bits and the next word form a 31-bit length: 0x8001 then 0x0002 give 65538, with the
        // data at pos + 6.
        if (len == 0xFF) {
            len = Le16(r, 2);
            data = pos + 4;
            if (len & 0x8000) {
                len = ((len & 0x7FFF) << 16) | Le16(r, 4);
                data = pos + 6;
            }
        }
        // Types 0x0B and 0x14 are the bitmap records; the 0x14 data has 10 bytes before its width,
        // height and depth.
        if (type == 0x0B || type == 0x14) {
            const QByteArray b = ReadAt(dev, data, 20);
            const qint64 o = type == 0x14 ? 10 : 0;
            if (b.size() < o + 6)
                return imgerr::kRead;
            return Done(info, fmt::kWpg, Le16(b, o), Le16(b, o + 2), NormalBits(int(Le16(b, o + 4))));
        }
        if (type == 0x10)
            break;
        // data lies at least 2 past pos, so each record moves the walk forward.
        pos = data + len;
    }
    // No bitmap record before type 0x10, the end of the device or the guard leaves the size 0 and
    // still succeeds.
    info->format = fmt::kWpg;
    info->pages = 1;
    return 0;
}

bool PictAt(const QByteArray& h, qint64 o, int* version)
{
    // Past a 2-byte size and an 8-byte frame rectangle comes the version opcode: 0x0011 with
    // 0x02FF for version 2, 0x1101 for version 1.
    if (!Has(h, o, 14))
        return false;
    if (Be16(h, o + 10) == 0x0011 && Be16(h, o + 12) == 0x02FF) {
        *version = 2;
        return true;
    }
    if (Be16(h, o + 10) == 0x1101) {
        *version = 1;
        return true;
    }
    return false;
}

int PictHeader(const QByteArray& h, qint64 o, int version, PictureInfo* info)
{
    const qint64 top = qint16(Be16(h, o + 2)), left = qint16(Be16(h, o + 4));
    const qint64 bottom = qint16(Be16(h, o + 6)), right = qint16(Be16(h, o + 8));
    // The frame is signed top, left, bottom, right; version 1 is reported as 1 bit, version 2 as
    // 24.
    return Done(info, fmt::kPict, right - left, bottom - top, version == 1 ? 1 : 24);
}

int CalsHeader(const QByteArray& h, PictureInfo* info)
{
    const qint64 at = h.indexOf("rpelcnt:");
    if (at < 0)
        return imgerr::kRead;
    // Takes up to 40 bytes after the key, up to the line end, split on the comma: "1728,2200"
    // gives 1728 × 2200. A non-number reads as 0 and fails in Done.
    const QList<QByteArray> parts = h.mid(at + 8, 40).split('\n').value(0).simplified().split(',');
    if (parts.size() < 2)
        return imgerr::kRead;
    return Done(info, fmt::kCals, parts[0].trimmed().toLongLong(), parts[1].trimmed().toLongLong(), 1);
}

bool LooksLikeMacPaint(const QByteArray& h, qint64 size)
{
    // A 512-byte header and at least some data are required.
    if (size < 512 + 2)
        return false;
    if (StartsAt(h, 65, "PNTG", 4) && U8(h, 0) == 0)
        return true; // MacBinary wrapper
    const std::uint32_t v = Be32(h, 0);
    // Otherwise only a big-endian version word of 0, 2 or 3 is checked, a weak test that many
    // other files also pass.
    return v == 0 || v == 2 || v == 3;
}

int OwnHeader(QIODevice* dev, own::Kind kind, int format, PictureInfo* info)
{
    QByteArray data = ReadAt(dev, 0, kOwnHeadSize);
    own::Info oi;
    int rc = own::ReadInfo(kind, data, &oi);
    // A reader that fails on the first 64 KiB is given the whole file once, but only for files up
    // to 64 MiB; kUnavailable is never retried.
    if (rc != 0 && rc != imgerr::kUnavailable && dev->size() > data.size() && dev->size() <= 64LL * 1024 * 1024) {
        data = ReadAt(dev, 0, dev->size()); // a header that points further in
        rc = own::ReadInfo(kind, data, &oi);
    }
    if (rc != 0)
        return rc;
    // A reported page count below 1 becomes 1.
    return Done(info, format, oi.width, oi.height, NormalBits(oi.bits), std::max(1, oi.pages));
}

// Raw fax has no header: the page is 1728 dots wide, its height is known after decoding.
int RawFaxHeader(PictureInfo* info)
{
    info->format = fmt::kFaxG31d;
    info->width = 1728;
    info->bits = 1;
    info->pages = 1;
    return 0;
}

// Whether a space-separated list of extensions holds suffix.
bool NamesSuffix(const char* list, const QString& suffix)
{
    // Spaces on both sides make only whole words match: "fax g3" holds "g3", but "tga vda" does
    // not hold "tg".
    const QByteArray l = QByteArray(" ") + list + ' ';
    return l.contains(' ' + suffix.toLatin1() + ' ');
}

} // namespace

namespace parts {

int JpegHeaderAt0(QIODevice* dev, const QByteArray&, const QString&, PictureInfo* info)
{
    return ::nubo::JpegHeader(dev, 0, info);
}
qint64 JpegJunkOffset(const QByteArray& head)
{
    // Returns the signature's position within the first 256 bytes, 0 when the file starts with it,
    // or -1 when it is absent.
    return head.left(256).indexOf(QByteArray("\xFF\xD8\xFF", 3));
}
int JpegHeaderAfterJunk(QIODevice* dev, const QByteArray& h, const QString&, PictureInfo* info)
{
    const qint64 k = JpegJunkOffset(h);
    // k == 0 is left to JpegHeaderAt0, so a signature at the start gives kBadFormat here.
    return k > 0 ? ::nubo::JpegHeader(dev, k, info) : imgerr::kBadFormat;
}
int PngHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::PngHeader(h, info);
}
int GifHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    if (!Has(h, 0, 13))
        return imgerr::kRead;
    // The width and height words are at 6 and 8; the low three bits of byte 10 plus one give the
    // bits per colour, so 7 gives 8.
    return Done(info, fmt::kGif, Le16(h, 6), Le16(h, 8), NormalBits(int(U8(h, 10) & 7) + 1));
}
int BmpHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::BmpHeader(h, info);
}
int TiffHeader(QIODevice* dev, const QByteArray&, const QString&, PictureInfo* info)
{
    return ::nubo::TiffHeader(dev, info);
}
int DcxHeader(QIODevice* dev, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::DcxHeader(dev, h, info);
}
int PcxHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::PcxHeader(h, info);
}
int SunHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::SunHeader(h, info);
}
int PsdHeader(QIODevice* dev, const QByteArray&, const QString&, PictureInfo* info)
{
    return OwnHeader(dev, own::Kind::Psd, fmt::kPsd, info);
}
int MagHeader(QIODevice* dev, const QByteArray&, const QString&, PictureInfo* info)
{
    return OwnHeader(dev, own::Kind::Mag, fmt::kMag, info);
}
int MspHeader(QIODevice* dev, const QByteArray&, const QString&, PictureInfo* info)
{
    return OwnHeader(dev, own::Kind::Msp, fmt::kMsp, info);
}
int GemImgHeader(QIODevice* dev, const QByteArray&, const QString&, PictureInfo* info)
{
    return OwnHeader(dev, own::Kind::GemImg, fmt::kGemImg, info);
}
// Only the four own-codec codes have signatures here; every other code gives false.
bool Looks(int code, const QByteArray& head)
{
    switch (code) {
    case fmt::kPsd:
        return own::Looks(own::Kind::Psd, head);
    case fmt::kMag:
        return own::Looks(own::Kind::Mag, head);
    case fmt::kMsp:
        return own::Looks(own::Kind::Msp, head);
    case fmt::kGemImg:
        return own::Looks(own::Kind::GemImg, head);
    default:
        return false;
    }
}
int WpgHeader(QIODevice* dev, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::WpgHeader(dev, h, info);
}
int EpsHeader(QIODevice* dev, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::EpsHeader(dev, h, info);
}
int WmfHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::WmfHeader(h, info);
}
int PhotoCdHeader(QIODevice*, const QByteArray&, const QString&, PictureInfo* info)
{
    // Fixed 768 × 512 at 24 bits, without reading the file.
    return Done(info, fmt::kPhotoCd, 768, 512, 24);
}
int CalsHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::CalsHeader(h, info);
}
bool LooksLikeIcon(const QByteArray& h)
{
    // Reserved word 0, type 1 or 2, at least one image, room for the 6-byte header and one 16-byte
    // entry, and a zero reserved byte in that entry.
    return Le16(h, 0) == 0 && (Le16(h, 2) == 1 || Le16(h, 2) == 2) && Le16(h, 4) > 0 && Has(h, 0, 22) && U8(h, 9) == 0;
}
int IconHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::IconHeader(h, info);
}
bool PictAt(const QByteArray& h, qint64 o, int* version)
{
    int v = 0;
    const bool at = ::nubo::PictAt(h, o, &v);
    if (version)
        *version = v;
    return at;
}
int PictHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    int version = 0;
    if (::nubo::PictAt(h, 512, &version))
        return ::nubo::PictHeader(h, 512, version, info);
    if (::nubo::PictAt(h, 0, &version))
        return ::nubo::PictHeader(h, 0, version, info);
    return imgerr::kBadFormat;
}
int TgaHeader(QIODevice*, const QByteArray& h, const QString&, PictureInfo* info)
{
    return ::nubo::TgaHeader(h, info);
}
bool LooksLikeMacPaint(const QByteArray& h, qint64 size)
{
    return ::nubo::LooksLikeMacPaint(h, size);
}
int MacPaintHeader(QIODevice* dev, const QByteArray& h, const QString&, PictureInfo* info)
{
    // Checked again because the suffix pass calls this without a probe; the picture is always
    // reported as 576 × 720 at 1 bit.
    if (!::nubo::LooksLikeMacPaint(h, dev->size()))
        return imgerr::kBadFormat;
    return Done(info, fmt::kMacPaint, 576, 720, 1);
}
int RawFaxHeader(QIODevice*, const QByteArray&, const QString&, PictureInfo* info)
{
    return ::nubo::RawFaxHeader(info);
}
int Unavailable(QIODevice*, const QByteArray&, const QString&, PictureInfo*)
{
    // Ends the suffix pass: the extension names a known format that cannot be read here.
    return imgerr::kUnavailable;
}

} // namespace parts

int ReadPictureHeader(QIODevice* dev, const QString& suffix, PictureInfo* info)
{
    *info = PictureInfo();
    // A probe may move the device, as the TGA footer check does, so every reader seeks through
    // ReadAt rather than relying on the current position.
    const QByteArray h = ReadAt(dev, 0, kHeadSize);
    if (h.isEmpty())
        return imgerr::kBadFormat;
    const ProbeInput in { h, suffix, dev->size(), dev };
    const std::span<const FormatRecord> table = FormatTable();
    // Clears info before each reader so a failed attempt's partial writes do not reach the next
    // one.
    auto read = [&](const FormatRecord& r) {
        *info = PictureInfo();
        return r.readHeader(dev, h, suffix, info);
    };
    // A strong match decides the format, and its reader's result is returned even on failure,
    // without trying the other passes.
    for (const FormatRecord& r : table)
        if (r.probe && r.readHeader && r.probe(in) == Signature::Strong)
            return read(r);
    // Formats known by their name: taken when their own reader accepts the file.
    if (!suffix.isEmpty()) {
        for (const FormatRecord& r : table) {
            if (!r.readHeader || !NamesSuffix(r.suffixes, suffix))
                continue;
            const int rc = read(r);
            // Any other error moves on to the next record that names the suffix.
            if (rc == 0 || rc == imgerr::kUnavailable)
                return rc;
        }
    }
    // The first weak match in table order wins, and its result is returned as is.
    for (const FormatRecord& r : table)
        if (r.probe && r.readHeader && r.probe(in) == Signature::Weak)
            return read(r);
    *info = PictureInfo();
    return imgerr::kBadFormat;
}

int GetFileInfo(const QString& path, PictureInfo* info)
{
    *info = PictureInfo();
    if (path.isEmpty())
        return imgerr::kBadName;
    QFile f;
    if (!OpenExact(f, path))
        return errno == ENOENT ? imgerr::kNotFound : imgerr::kCannotOpen;
    const int rc = ReadPictureHeader(&f, QFileInfo(path).suffix().toLower(), info);
    // Any failure leaves info fully cleared, so format is 0.
    if (rc != 0)
        *info = PictureInfo();
    return rc;
}

bool IsPictureInfo(const QString& path, int infoResult, const PictureInfo& info)
{
    // Success, or any format code left in info, counts; otherwise only the "ico" and "mag"
    // extensions do.
    if (infoResult == 0 || info.format != 0)
        return true;
    const QString ext = ExtensionPart(path);
    return ext == QLatin1String("ico") || ext == QLatin1String("mag");
}

bool IsPictureFile(const QString& path, bool lhaDisp)
{
    PictureInfo info;
    const int rc = GetFileInfo(path, &info);
    // "lzh" files count only when lhaDisp is set.
    return IsPictureInfo(path, rc, info) || (lhaDisp && ExtensionPart(path) == QLatin1String("lzh"));
}

} // namespace nubo
