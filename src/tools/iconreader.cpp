/*
 * Reads icon groups out of PE and NE program files and .ico files, decodes one image of a group
 * into a 32 x 32 picture over grey, and writes pictures out as 24-bit bitmaps. Load reads the
 * whole file and hands the bytes to Parse, which keeps them in data_ and picks the PE, NE or .ico
 * parser by the file's signature. Each parser fills groups_ with offsets and sizes that point into
 * data_, so Members and Icon32 read only those kept bytes until the next Load or Parse. Every
 * parser failure goes through fail, which empties groups_ and sets error_. The file also holds the
 * cell arithmetic of the icon strip and the numbering of saved file names.
 */
#include "tools/iconreader.h"

#include "core/textfile.h"
#include "imaging/bytes.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace nubo {

using namespace bytes;

namespace {

// Resource type numbers of an icon group and of a single icon image, matched at the type level of
// a PE resource table and, with the high bit set, against NE type words.
constexpr unsigned kGroupIcon = 14, kIcon = 3;
// Largest width or height in pixels that DecodeIconImage accepts, for PNG and bitmap images alike.
constexpr int kMaxSide = 256;
// Entries read from one resource directory; real programs hold a few hundred at most.
constexpr unsigned kMaxDirectoryEntries = 8192;

// Wraps the name of the damaged part in the shared "file is damaged" message that every parser
// failure uses.
QString damaged(const QString& what)
{
    return QStringLiteral("ファイルが壊れています（%1）").arg(what);
}

// Composites one colour channel c at alpha a over grey 192, rounding to nearest; for c 255 and a
// 128, (32640 + 24384 + 127) / 255 gives 224, and a of 0 always gives 192.
inline quint8 blend(unsigned c, unsigned a)
{
    return quint8((c * a + 192u * (255u - a) + 127u) / 255u);
}

// PNG width, height and bits per pixel from its header; false when it is not a PNG.
bool pngHeader(const QByteArray& d, qint64 off, qint64 size, int* w, int* h, int* bits)
{
    // 29 bytes cover the 8-byte signature, the IHDR chunk's length and type words and its 13 data
    // bytes, so every field read below lies inside the given range.
    if (size < 29 || !StartsAt(d, off, "\x89PNG\r\n\x1a\n", 8) || !StartsAt(d, off + 12, "IHDR", 4))
        return false;
    *w = int(std::min<quint32>(Be32(d, off + 16), 1u << 20));
    *h = int(std::min<quint32>(Be32(d, off + 20), 1u << 20));
    // Channels per PNG colour type, indexed by the type byte; undefined types count 0 so bits
    // becomes 0, and colour type 6 at bit depth 8 gives 32.
    static const int channels[] = { 1, 0, 3, 1, 2, 0, 4 };
    const unsigned type = U8(d, off + 25);
    *bits = int(U8(d, off + 24)) * (type < 7 ? channels[type] : 0);
    return true;
}

} // namespace

// Parsers return through here on damage, so a failed parse never leaves a partial group list
// behind; data_ is left as it is.
bool IconFile::fail(const QString& text)
{
    error_ = text;
    groups_.clear();
    return false;
}

// Every member is cleared first, so a failure at any step leaves an empty object rather than the
// previous file's groups.
bool IconFile::Load(const QString& path)
{
    data_.clear();
    groups_.clear();
    error_.clear();
    qint64 size = 0;
    const int fd = OpenExactForReading(path, &size);
    if (fd < 0)
        return fail(QStringLiteral("ファイルを開けません"));
    if (size > kMaxFileBytes) {
        ::close(fd);
        return fail(QStringLiteral("ファイルが大きすぎます"));
    }
    // Reads in a loop because read may return fewer bytes than asked; an interrupted call is
    // retried, and an error or an early end of file stops the loop so the size check below fails.
    QByteArray d(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, d.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != size)
        return fail(QStringLiteral("ファイルを読めません"));
    // Parse stores the bytes in data_ and clears groups_ and error_ again, so it also works when
    // called without Load.
    return Parse(d);
}

bool IconFile::Parse(const QByteArray& data)
{
    data_ = data;
    groups_.clear();
    error_.clear();
    // A file beginning MZ is a program: the 32-bit word at 0x3c gives the offset of its newer
    // header, whose signature picks PE or NE.
    if (StartsAt(data_, 0, "MZ", 2)) {
        const qint64 header = Le32(data_, 0x3c);
        if (StartsAt(data_, header, "PE\0\0", 4))
            return parsePe(header);
        if (StartsAt(data_, header, "NE", 2))
            return parseNe(header);
        return fail(QStringLiteral("Windows のプログラムではありません"));
    }
    // An .ico directory starts with a zero reserved word and a type word of 1; anything else is
    // refused.
    if (Has(data_, 0, 6) && Le16(data_, 0) == 0 && Le16(data_, 2) == 1)
        return parseIco();
    return fail(QStringLiteral("Windows のプログラムでもアイコンファイルでもありません"));
}

// Adds one Member for each directory entry whose icon id matches a collected icon resource, taking
// the bytes' offset and size from that resource; entries naming a missing id are skipped. A group
// too short or not of type 1 still appends an empty list, so group numbers keep following resource
// order.
void IconFile::addGroup(qint64 offset, qint64 size, const QList<Resource>& icons)
{
    // The group's directory: a count, then 14 bytes per image naming its icon resource.
    QList<Member> members;
    if (size >= 6 && Has(data_, offset, size) && Le16(data_, offset + 2) == 1) {
        const unsigned n = std::min<unsigned>(Le16(data_, offset + 4), kMaxImagesPerGroup);
        // The loop stops at the declared count, capped at kMaxImagesPerGroup, or at the first
        // entry that would reach past size.
        for (unsigned i = 0; i < n && 6 + 14 * qint64(i + 1) <= size; ++i) {
            const qint64 e = offset + 6 + 14 * qint64(i);
            // The word at entry offset 12 is the icon resource id; the image size is not read from
            // the entry but from the icon resource itself.
            const quint32 id = Le16(data_, e + 12);
            const auto it = std::find_if(icons.begin(), icons.end(), [id](const Resource& r) { return r.id == id; });
            if (it == icons.end())
                continue;
            Member m;
            // A width or height byte of 0 stands for 256.
            m.width = U8(data_, e) ? int(U8(data_, e)) : 256;
            m.height = U8(data_, e + 1) ? int(U8(data_, e + 1)) : 256;
            m.bits = int(Le16(data_, e + 6));
            m.offset = it->offset;
            m.size = it->size;
            members << m;
        }
    }
    groups_ << members;
}

// Reads the COFF and optional headers, finds the resource data directory, then walks the
// three-level resource tree of type, name and language, collecting icon resources and group names.
bool IconFile::parsePe(qint64 pe)
{
    const qint64 coff = pe + 4;
    if (!Has(data_, coff, 20))
        return fail(damaged(QStringLiteral("ヘッダ")));
    const unsigned sections = Le16(data_, coff + 2);
    const qint64 optSize = Le16(data_, coff + 16);
    const qint64 opt = coff + 20;
    const unsigned magic = Le16(data_, opt);
    qint64 countAt, dirsAt;
    // The magic selects PE32 or PE32+; in the 64-bit layout the data directory count and the
    // directory array sit 16 bytes further on.
    if (magic == 0x10b) {
        countAt = 92;
        dirsAt = 96;
    } else if (magic == 0x20b) {
        countAt = 108;
        dirsAt = 112;
    } else {
        return fail(damaged(QStringLiteral("オプションヘッダ")));
    }
    if (!Has(data_, opt, optSize) || optSize < countAt + 4)
        return fail(damaged(QStringLiteral("オプションヘッダ")));
    // No resource table: a program without icons.
    if (Le32(data_, opt + countAt) <= 2 || optSize < dirsAt + 24)
        return true;
    // The resource table is data directory index 2, 8 bytes per directory, so its address sits at
    // dirsAt + 16 and its size at dirsAt + 20.
    const quint32 resRva = Le32(data_, opt + dirsAt + 16);
    const quint32 resSize = Le32(data_, opt + dirsAt + 20);
    if (resRva == 0 || resSize == 0)
        return true;
    // The section table follows the optional header at 40 bytes per section; more than 96 sections
    // is refused.
    const qint64 table = opt + optSize;
    if (sections > 96 || !Has(data_, table, 40 * qint64(sections)))
        return fail(damaged(QStringLiteral("セクション表")));

    // A relative address to a file offset, the whole range lying in one section's bytes.
    const auto fileOffset = [&](quint32 rva, qint64 size) -> qint64 {
        // Finds the section whose virtual span, the larger of virtual and raw size, contains rva,
        // and maps rva to raw offset plus distance; the whole range must also fit in the section's
        // raw bytes and the file, else -1. With a section at virtual 0x1000 and raw data at 0x400,
        // rva 0x1010 maps to 0x410.
        for (unsigned s = 0; s < sections; ++s) {
            const qint64 e = table + 40 * qint64(s);
            const qint64 va = Le32(data_, e + 12);
            const qint64 raw = Le32(data_, e + 20), rawSize = Le32(data_, e + 16);
            const qint64 span = std::max<qint64>(Le32(data_, e + 8), rawSize);
            if (rva < va || rva - va >= span)
                continue;
            const qint64 off = raw + (rva - va);
            if (size < 0 || rva - va + size > rawSize || !Has(data_, off, size))
                return -1;
            return off;
        }
        return -1;
    };

    // The 16 bytes asked for are the root directory's header.
    const qint64 base = fileOffset(resRva, 16);
    if (base < 0)
        return fail(damaged(QStringLiteral("リソース表の位置")));
    // limit bounds every directory offset, which is relative to base, by both the declared
    // resource size and the bytes left in the file.
    const qint64 limit = std::min<qint64>(resSize, data_.size() - base);

    // One 8-byte directory entry: the high bit of the first word marks a name string instead of an
    // id, the high bit of the second a subdirectory instead of a data entry; offsets are relative
    // to base.
    struct Entry {
        quint32 id;
        bool named, directory;
        qint64 target;
    };
    // One directory's entries; empty when it does not lie inside the resource table.
    const auto directory = [&](qint64 off, QList<Entry>* out) {
        out->clear();
        if (off < 0 || off + 16 > limit)
            return false;
        // A directory header is 16 bytes with named and id entry counts at 12 and 14; the entries
        // follow at 8 bytes each and must all fit before limit.
        const unsigned n = Le16(data_, base + off + 12) + Le16(data_, base + off + 14);
        if (n > kMaxDirectoryEntries || off + 16 + 8 * qint64(n) > limit)
            return false;
        for (unsigned i = 0; i < n; ++i) {
            const qint64 e = base + off + 16 + 8 * qint64(i);
            const quint32 name = Le32(data_, e), to = Le32(data_, e + 4);
            out->append(
                { name & 0x7fffffffu, (name & 0x80000000u) != 0, (to & 0x80000000u) != 0, qint64(to & 0x7fffffffu) });
        }
        return true;
    };
    // The first language's bytes of a resource name; the walk stops at the third level.
    const auto firstData = [&](const Entry& name, Resource* r) {
        // Only the first language entry that is a data leaf inside limit decides; if its bytes
        // cannot be mapped the resource is dropped without trying another language.
        QList<Entry> langs;
        if (!name.directory || !directory(name.target, &langs))
            return false;
        for (const Entry& l : langs) {
            if (l.directory || l.target + 16 > limit)
                continue;
            // A data entry holds the bytes' relative address and size, mapped through fileOffset
            // like the table itself.
            const quint32 rva = Le32(data_, base + l.target), size = Le32(data_, base + l.target + 4);
            const qint64 off = fileOffset(rva, size);
            if (off < 0)
                return false;
            r->offset = off;
            r->size = size;
            return true;
        }
        return false;
    };

    QList<Entry> types;
    if (!directory(0, &types))
        return fail(damaged(QStringLiteral("リソース表")));
    QList<Resource> icons;
    QList<Entry> groupNames;
    for (const Entry& t : types) {
        // Only unnamed subdirectory entries of the icon and group-icon types are walked; every
        // other resource type is ignored.
        if (t.named || !t.directory || (t.id != kIcon && t.id != kGroupIcon))
            continue;
        // A type that points back at the root is not followed.
        if (t.target == 0)
            return fail(damaged(QStringLiteral("リソース表の循環")));
        QList<Entry> names;
        if (!directory(t.target, &names))
            return fail(damaged(QStringLiteral("リソース表")));
        if (t.id == kGroupIcon) {
            // Group names are kept aside so that group directories are resolved only after icon
            // resources have been collected, whichever type comes first in the table.
            groupNames << names;
            continue;
        }
        for (const Entry& n : names) {
            Resource r;
            r.id = n.id;
            // Named icons and entries pointing back at their own type directory are not followed;
            // group entries that refer to such an icon find no match in addGroup and are skipped.
            if (!n.named && n.target != t.target && firstData(n, &r))
                icons << r;
        }
    }
    for (const Entry& g : groupNames) {
        // kMaxGroups caps how many groups one file can produce.
        if (groups_.size() >= kMaxGroups)
            break;
        Resource r;
        if (!firstData(g, &r))
            r.size = 0;
        addGroup(r.offset, r.size, icons);
    }
    return true;
}

// The NE resource table starts with an alignment shift, then type records of a type word, a count
// and four reserved bytes, each followed by 12-byte resource records, ending at a type word of 0;
// the table must end before the resident name table.
bool IconFile::parseNe(qint64 ne)
{
    if (!Has(data_, ne, 0x40))
        return fail(damaged(QStringLiteral("ヘッダ")));
    const qint64 table = ne + Le16(data_, ne + 0x24);
    const qint64 end = ne + Le16(data_, ne + 0x26); // the resident name table follows it
    if (Le16(data_, ne + 0x24) == Le16(data_, ne + 0x26))
        return true; // no resources
    if (!Has(data_, table, 2) || end <= table || end > data_.size())
        return fail(damaged(QStringLiteral("リソース表")));
    const unsigned shift = Le16(data_, table);
    // Offsets and lengths are stored in units of 2 to the power of the shift; shifts above 16 are
    // refused.
    if (shift > 16)
        return fail(damaged(QStringLiteral("リソース表")));
    QList<Resource> icons, groups;
    qint64 p = table + 2;
    for (int types = 0;; ++types) {
        if (p + 2 > end || types > 256)
            return fail(damaged(QStringLiteral("リソース表")));
        const unsigned type = Le16(data_, p);
        if (type == 0)
            break;
        if (p + 8 > end)
            return fail(damaged(QStringLiteral("リソース表")));
        const unsigned n = Le16(data_, p + 2);
        p += 8;
        if (p + 12 * qint64(n) > end)
            return fail(damaged(QStringLiteral("リソース表")));
        for (unsigned i = 0; i < n; ++i, p += 12) {
            Resource r;
            // With shift 4, an offset word of 0x20 means byte 0x200.
            r.offset = qint64(Le16(data_, p)) << shift;
            r.size = qint64(Le16(data_, p + 2)) << shift;
            r.id = Le16(data_, p + 6);
            // The length is rounded up to the alignment and may reach past the file's end.
            if (r.offset >= data_.size())
                continue;
            r.size = std::min<qint64>(r.size, data_.size() - r.offset);
            if (!(r.id & 0x8000))
                continue; // named resources hold no icon this window shows
            // With the high bit cleared the id matches the numbers that group directories use.
            r.id &= 0x7fff;
            // NE type words mark integer types with 0x8000, so icons are 0x8003 and icon groups
            // 0x800E.
            if (type == (0x8000 | kIcon))
                icons << r;
            else if (type == (0x8000 | kGroupIcon) && groups.size() < kMaxGroups)
                groups << r;
        }
    }
    for (const Resource& g : groups)
        addGroup(g.offset, g.size, icons);
    return true;
}

// An .ico file is one group: a 6-byte header with the image count at offset 4, then 16-byte
// entries whose bytes 8 and 12 hold each image's size and file offset; one image range outside the
// file fails the whole file.
bool IconFile::parseIco()
{
    const unsigned n = Le16(data_, 4);
    if (n == 0 || n > kMaxImagesPerGroup || !Has(data_, 6, 16 * qint64(n)))
        return fail(damaged(QStringLiteral("アイコンの目録")));
    QList<Member> members;
    for (unsigned i = 0; i < n; ++i) {
        const qint64 e = 6 + 16 * qint64(i);
        Member m;
        m.width = U8(data_, e) ? int(U8(data_, e)) : 256;
        m.height = U8(data_, e + 1) ? int(U8(data_, e + 1)) : 256;
        m.bits = int(Le16(data_, e + 6));
        m.size = Le32(data_, e + 8);
        m.offset = Le32(data_, e + 12);
        if (!Has(data_, m.offset, m.size))
            return fail(damaged(QStringLiteral("アイコンの位置")));
        members << m;
    }
    groups_ << members;
    return true;
}

// Returns a copy of group k with each entry's size and depth replaced by those in the image's own
// PNG or bitmap header when recognised; an out-of-range k gives an empty list.
QList<IconFile::Member> IconFile::Members(int k) const
{
    if (k < 0 || k >= groups_.size())
        return {};
    QList<Member> out = groups_[k];
    // The image's own header says what it holds; the directory may say otherwise.
    for (Member& m : out) {
        int w, h, bits;
        if (pngHeader(data_, m.offset, m.size, &w, &h, &bits)) {
            m.width = w;
            m.height = h;
            m.bits = bits;
        } else if (m.size >= 40 && Le32(data_, m.offset) >= 40) {
            m.width = int(Le32(data_, m.offset + 4));
            m.height = int(Le32(data_, m.offset + 8)) / 2;
            m.bits = int(Le16(data_, m.offset + 14));
        }
    }
    return out;
}

// Orders the members by closeness to 32 x 32, decodes them in that order and returns the first
// that decodes, scaled to 32 x 32 if needed; a damaged image only moves on to the next.
QImage IconFile::Icon32(int k, QString* error) const
{
    QList<Member> members = Members(k);
    if (members.isEmpty()) {
        if (error)
            *error = damaged(QStringLiteral("アイコンがありません"));
        return QImage();
    }
    // 32 x 32 first, the deepest colours first; then the nearest size.
    const auto distance = [](const Member& m) { return std::abs(m.width - 32) + std::abs(m.height - 32); };
    // The distance sums width and height differences, so 48 x 48 and 16 x 16 both score 32; equal
    // scores go to more bits, and stable_sort keeps directory order among full ties.
    std::stable_sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        if (distance(a) != distance(b))
            return distance(a) < distance(b);
        return a.bits > b.bits;
    });
    // why holds the reason of the last failed decode, reported only when none succeeds.
    QString why;
    for (const Member& m : members) {
        QImage img = DecodeIconImage(data_.mid(m.offset, m.size), &why);
        if (img.isNull())
            continue;
        if (img.size() != QSize(32, 32))
            img = img.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return img;
    }
    if (error)
        *error = why;
    return QImage();
}

// Accepts a PNG or a headerless device-independent bitmap with its AND mask, and flattens
// transparency onto grey 192 through blend, so the result carries no alpha.
QImage DecodeIconImage(const QByteArray& d, QString* error)
{
    const auto bad = [error](const QString& what) {
        if (error)
            *error = damaged(what);
        return QImage();
    };
    if (StartsAt(d, 0, "\x89PNG", 4)) {
        int w, h, bits;
        // The header's size is checked before decoding so a huge declared image is refused without
        // allocating it; the decoded size is checked again below.
        if (!pngHeader(d, 0, d.size(), &w, &h, &bits) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
            return bad(QStringLiteral("PNG の大きさ"));
        QBuffer buf;
        buf.setData(d);
        QImageReader reader(&buf, "png");
        QImage png = reader.read();
        if (png.isNull() || png.width() > kMaxSide || png.height() > kMaxSide)
            return bad(QStringLiteral("PNG"));
        // Non-premultiplied ARGB32 lets each pixel's alpha be read with qAlpha and blended like
        // bitmap pixels.
        png = png.convertToFormat(QImage::Format_ARGB32);
        QImage out(png.size(), QImage::Format_RGB32);
        for (int y = 0; y < png.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(png.constScanLine(y));
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < png.width(); ++x) {
                const unsigned a = qAlpha(s[x]);
                o[x] = qRgb(blend(qRed(s[x]), a), blend(qGreen(s[x]), a), blend(qBlue(s[x]), a));
            }
        }
        return out;
    }
    // The bitmap header must be 40 to 1024 bytes and lie wholly inside the data; the palette
    // follows it directly.
    const qint64 headerSize = Le32(d, 0);
    if (headerSize < 40 || headerSize > 1024 || !Has(d, 0, headerSize))
        return bad(QStringLiteral("ビットマップのヘッダ"));
    const qint32 w = qint32(Le32(d, 4)), h2 = qint32(Le32(d, 8));
    const unsigned bpp = Le16(d, 14);
    const quint32 compression = Le32(d, 16), used = Le32(d, 32);
    // The stored height counts colour and mask rows together, so 64 gives a 32-row image.
    if (w < 1 || w > kMaxSide || h2 < 2 || h2 > 2 * kMaxSide)
        return bad(QStringLiteral("ビットマップの大きさ"));
    const int h = h2 / 2;
    if (compression != 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return bad(QStringLiteral("ビットマップの形式"));
    // Up to 8 bits per pixel use a palette of the used-colour count at offset 32, or 2 to the bpp
    // when that is 0; more entries than bpp can index is refused.
    const qint64 colours = bpp <= 8 ? (used ? qint64(used) : (1LL << bpp)) : 0;
    if (colours > (1LL << std::min(bpp, 8u)) && bpp <= 8)
        return bad(QStringLiteral("パレット"));
    const qint64 palette = headerSize;
    // Rows are padded to 4 bytes: 32 pixels at 4 bits take 16 bytes, and the 1-bit mask of 32
    // pixels takes 4; the mask rows follow the colour rows.
    const qint64 xorStride = ((qint64(w) * bpp + 31) / 32) * 4, andStride = ((qint64(w) + 31) / 32) * 4;
    const qint64 xorAt = palette + 4 * colours, andAt = xorAt + xorStride * h;
    if (!Has(d, palette, 4 * colours) || !Has(d, xorAt, xorStride * h))
        return bad(QStringLiteral("ビットマップのデータ"));
    // The mask may be absent; that is accepted only for 32-bit images whose alpha bytes are not
    // all zero.
    const bool mask = Has(d, andAt, andStride * h);
    bool alpha = false;
    // A 32-bit image uses its fourth byte as alpha only when some pixel has a nonzero value there;
    // all zeros leave transparency to the mask.
    if (bpp == 32)
        for (int y = 0; y < h && !alpha; ++y)
            for (int x = 0; x < w && !alpha; ++x)
                alpha = U8(d, xorAt + xorStride * y + 4 * x + 3) != 0;
    if (!mask && !alpha)
        return bad(QStringLiteral("マスク"));

    QImage out(w, h, QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row; // rows are stored bottom up
        const qint64 line = xorAt + xorStride * row;
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            unsigned r, g, b, a = 255;
            if (bpp <= 8) {
                // Indices are packed from each byte's high bits down: at 4 bits, pixel 3 starts at
                // bit 12, in byte 1, shifted right by 0, so it is that byte's low nibble.
                const qint64 bit = qint64(x) * bpp;
                const unsigned byte = U8(d, line + bit / 8);
                const unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index beyond the palette fails the whole image instead of reading past the
                // palette.
                if (index >= colours)
                    return bad(QStringLiteral("パレットの範囲外"));
                const qint64 c = palette + 4 * qint64(index);
                b = U8(d, c);
                g = U8(d, c + 1);
                r = U8(d, c + 2);
            } else if (bpp == 16) {
                const unsigned v = Le16(d, line + 2 * x);
                // 16-bit pixels hold 5 bits per channel with blue lowest; each 0 to 31 value is
                // stretched to 0 to 255, 31 giving 255.
                r = ((v >> 10) & 31) * 255 / 31;
                g = ((v >> 5) & 31) * 255 / 31;
                b = (v & 31) * 255 / 31;
            } else {
                const qint64 c = line + qint64(x) * (bpp / 8);
                b = U8(d, c);
                g = U8(d, c + 1);
                r = U8(d, c + 2);
                if (alpha)
                    a = U8(d, c + 3);
            }
            // A set mask bit marks a transparent pixel and becomes alpha 0, so blend shows grey;
            // mask rows are read in the same bottom-up order as the colour rows.
            if (!alpha && mask && ((U8(d, andAt + andStride * row + x / 8) >> (7 - x % 8)) & 1))
                a = 0;
            o[x] = qRgb(blend(r, a), blend(g, a), blend(b, a));
        }
    }
    return out;
}

// Parses the whole file only to count its groups; a file that fails to load counts 0.
int CountIcons(const QString& path)
{
    IconFile f;
    return f.Load(path) ? f.Count() : 0;
}

// Builds a 14-byte file header and a 40-byte info header followed by bottom-up rows of blue, green
// and red bytes, each row padded to a multiple of 4 bytes.
QByteArray Bmp24(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // 32 pixels take exactly 96 bytes, while 34 pixels take 102, padded to 104.
    const qint64 stride = ((qint64(w) * 3 + 3) / 4) * 4;
    const qint64 pixels = stride * h;
    QByteArray out(qsizetype(54 + pixels), '\0');
    auto put16 = [&](int at, unsigned v) {
        out[at] = char(v & 0xff);
        out[at + 1] = char((v >> 8) & 0xff);
    };
    auto put32 = [&](int at, quint32 v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    // Header fields: total size at 2, pixel offset at 10, info header size at 14, width, height, 1
    // plane, 24 bits per pixel and pixel bytes at 34; compression and the rest stay zero from the
    // fill.
    out[0] = 'B';
    out[1] = 'M';
    put32(2, quint32(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, quint32(pixels));
    for (int y = 0; y < h; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // A positive height means bottom-up rows, so image row y goes to file row h - 1 - y.
        char* row = out.data() + 54 + stride * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(s[x]));
            row[3 * x + 1] = char(qGreen(s[x]));
            row[3 * x + 2] = char(qRed(s[x]));
        }
    }
    return out;
}

// Cells fill a page row by row, 12 columns by 3 rows, before the next page starts to its right.
int IconStrip::IconAt(qint64 x, qint64 y, int count)
{
    if (x < 0 || y < 0 || count <= 0)
        return -1;
    // For x 500 and y 50, column 12 and row 1 are the first column of page 1, so k = 36 + 12 + 0 =
    // 48.
    const qint64 c = x / kCell, r = y / kCell;
    if (r >= kRows) // below the third row of cells
        return -1;
    const qint64 k = kPage * (c / kColumns) + kColumns * r + c % kColumns;
    return k < count ? int(k) : -1;
}

// The maximum is the first visible column that brings the last used column into the 12-column
// view; 40 icons leave 4 in columns 12 to 15, giving 4, and 80 icons leave 44, giving 12 + 8 = 20.
int IconStrip::ScrollMaximum(int count)
{
    if (count <= kPage)
        return 0;
    const int n = count - kPage;
    return kColumns * (n / kPage) + std::min(kColumns, n % kPage);
}

// Picked icons are sorted by pick number, ties by icon index, and numbered by place in that order,
// so gaps from released picks close up; order {0, 2, 1} with stem "a" gives (2, "a01.bmp") then
// (1, "a02.bmp").
QList<QPair<int, QString>> NumberedIconNames(const QList<int>& order, const QString& stem)
{
    QList<QPair<int, int>> picked; // (pick number, icon)
    for (int k = 0; k < order.size(); ++k)
        if (order[k] > 0)
            picked << qMakePair(order[k], k);
    std::sort(picked.begin(), picked.end());
    // The digit count follows the number of icons in the file, not the number picked.
    const int digits = order.size() < 100 ? 2 : 3;
    QList<QPair<int, QString>> out;
    for (int n = 0; n < picked.size(); ++n)
        out << qMakePair(picked[n].second,
            stem + QStringLiteral("%1").arg(n + 1, digits, 10, QLatin1Char('0')) + QStringLiteral(".bmp"));
    return out;
}

} // namespace nubo
