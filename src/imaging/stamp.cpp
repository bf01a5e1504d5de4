/*
 * Reads and rewrites the EXIF thumbnail ("stamp") and orientation of JPEG data in memory, touching
 * only the marker segments ahead of the first frame header. HeaderSegments walks those segments,
 * ExifPayload picks the APP1 one that carries EXIF, and libexif parses it with specification fixes
 * turned off, so entries come back as stored. InsertStamp encodes a thumbnail, puts it into the
 * parsed EXIF data, saves the block and splices it in as an APP1 segment, copying the compressed
 * picture bytes untouched. The file functions read the bytes, call these, and replace a file only
 * through WriteFileAtomically.
 */
#include "imaging/stamp.h"
#include <cerrno>

#include "core/textfile.h"
#include "imaging/bytes.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace nubo {

using namespace bytes;

namespace {

// Marker segments before the first frame header: where they start and how long they are.
struct Segment {
    qint64 at = 0; // the 0xFF of the marker
    qint64 size = 0; // the whole segment, marker included
    unsigned marker = 0;
};

// Walks markers from offset 2, just after the start marker. Each is 0xFF, a marker byte and a
// big-endian length that counts itself but not the marker. It stops at start of scan (0xDA), at a
// frame header (0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC), at a byte that is not 0xFF, or at a
// length below 2 or past the data, returning what it found so far.
QList<Segment> HeaderSegments(const QByteArray& d)
{
    QList<Segment> out;
    if (!StartsAt(d, 0, "\xFF\xD8", 2))
        return out;
    qint64 pos = 2;
    while (Has(d, pos, 4) && U8(d, pos) == 0xFF) {
        const unsigned marker = U8(d, pos + 1);
        if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
            break;
        const qint64 len = Be16(d, pos + 2);
        if (len < 2 || !Has(d, pos + 2, len))
            break;
        out.append({ pos, len + 2, marker });
        pos += len + 2;
    }
    return out;
}

bool IsExif(const QByteArray& d, const Segment& s)
{
    return s.marker == 0xE1 && StartsAt(d, s.at + 4, "Exif\0\0", 6);
}

// Returns the first EXIF segment from its identifier on, without marker and length: for a segment
// of size 102, the 98 bytes from at + 4. *where is set only when one is found, so a default
// Segment with size 0 means none.
QByteArray ExifPayload(const QByteArray& jpeg, Segment* where)
{
    for (const Segment& s : HeaderSegments(jpeg)) {
        if (IsExif(jpeg, s)) {
            if (where)
                *where = s;
            return jpeg.mid(s.at + 4, s.size - 4);
        }
    }
    return QByteArray();
}

// With no size given, the picture is fitted into 160 by 120 keeping its shape (4000 by 3000 gives
// 160 by 120, 3000 by 4000 gives 90 by 120). Each side is then clamped to 1..640. A failed encode
// returns an empty array, which ends InsertStamp's tries.
QByteArray MakeThumbnail(const QImage& picture, QSize size, int stampBits, int factor)
{
    if (!size.isValid() || size.isEmpty())
        size = picture.size().scaled(QSize(160, 120), Qt::KeepAspectRatio);
    size = size.boundedTo(QSize(640, 640)).expandedTo(QSize(1, 1));
    const QImage small = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool gray = stampBits == 1 || small.isGrayscale();
    QByteArray out;
    if (EncodeJpeg(small, gray, factor, JpegSampling::S422, &out) != 0)
        return QByteArray();
    return out;
}

} // namespace

// Returns kNoStamp when there is no EXIF segment or no thumbnail in libexif's data and size
// fields, and kRead when the thumbnail does not decode. *out is written only on success.
int ReadStampFromJpeg(const QByteArray& jpeg, QImage* out)
{
    const QByteArray payload = ExifPayload(jpeg, nullptr);
    if (payload.isEmpty())
        return imgerr::kNoStamp;
    ExifData* ed = exif_data_new();
    if (!ed)
        return imgerr::kNoMemory;
    exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(ed, reinterpret_cast<const unsigned char*>(payload.constData()), unsigned(payload.size()));
    int rc = imgerr::kNoStamp;
    if (ed->data && ed->size > 0) {
        const QByteArray thumb(reinterpret_cast<const char*>(ed->data), qsizetype(ed->size));
        QImage img;
        if (DecodeJpeg(thumb, QSize(), &img) == 0) {
            *out = img;
            rc = 0;
        } else {
            rc = imgerr::kRead;
        }
    }
    exif_data_unref(ed);
    return rc;
}

// Only a SHORT orientation entry of IFD 0 with at least two bytes is read, in the byte order the
// block declares. A missing block, a failed allocation, another type or a value outside 1..8 all
// give 1.
int ExifOrientationOfJpeg(const QByteArray& jpeg)
{
    const QByteArray payload = ExifPayload(jpeg, nullptr);
    if (payload.isEmpty())
        return 1;
    ExifData* ed = exif_data_new();
    if (!ed)
        return 1;
    exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(ed, reinterpret_cast<const unsigned char*>(payload.constData()), unsigned(payload.size()));
    int orientation = 1;
    const ExifEntry* e = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2) {
        const int v = exif_get_short(e->data, exif_data_get_byte_order(ed));
        if (v >= 1 && v <= 8)
            orientation = v;
    }
    exif_data_unref(ed);
    return orientation;
}

int ReadStamp(const QString& path, QImage* out)
{
    QFile f;
    if (!OpenExact(f, path))
        return errno == ENOENT ? imgerr::kNotFound : imgerr::kCannotOpen;
    // The EXIF block sits in the first 64 KiB of the file.
    const QByteArray head = f.read(256 * 1024);
    if (!head.startsWith("\xFF\xD8"))
        return imgerr::kBadFormat;
    return ReadStampFromJpeg(head, out);
}

// An existing EXIF block is loaded with unknown tags kept; with none, a fresh empty block takes
// the stamp. *jpeg is replaced only on success, and kWrite means no stamp could be made or none
// fitted.
int InsertStamp(QByteArray* jpeg, const QImage& picture, QSize size, int stampBits)
{
    if (picture.isNull())
        return imgerr::kNoBitmap;
    if (!jpeg->startsWith("\xFF\xD8"))
        return imgerr::kBadFormat;
    Segment old;
    const QByteArray payload = ExifPayload(*jpeg, &old);
    ExifData* ed = exif_data_new();
    if (!ed)
        return imgerr::kNoMemory;
    // Every field goes back as it came: none dropped for being unknown, none "corrected".
    exif_data_unset_option(ed, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    if (!payload.isEmpty())
        exif_data_load_data(ed, reinterpret_cast<const unsigned char*>(payload.constData()), unsigned(payload.size()));

    // An APP1 segment holds at most 65533 bytes: coarser stamps until it fits.
    QByteArray app1;
    // Factors 20, 60, 100, 140, 180 and 220: at most six tries, stopping at the first that fits.
    for (int factor = 20; factor <= 255 && app1.isEmpty(); factor += 40) {
        const QByteArray thumb = MakeThumbnail(picture, size, stampBits, factor);
        if (thumb.isEmpty())
            break;
        // The default allocator of libexif is malloc and free.
        std::free(ed->data);
        ed->data = static_cast<unsigned char*>(std::malloc(size_t(thumb.size())));
        if (!ed->data)
            break;
        std::memcpy(ed->data, thumb.constData(), size_t(thumb.size()));
        ed->size = unsigned(thumb.size());
        unsigned char* buf = nullptr;
        unsigned int len = 0;
        exif_data_save_data(ed, &buf, &len);
        // The length field counts its own two bytes, so a saved block of 65533 bytes gives 65535
        // and fits, while 65534 does not. A null buffer or an oversized block leaves app1 empty,
        // and the next factor is tried.
        if (buf && len > 0 && len + 2 <= 65535) {
            app1.append('\xFF').append('\xE1');
            app1.append(char((len + 2) >> 8)).append(char((len + 2) & 0xFF));
            app1.append(reinterpret_cast<const char*>(buf), qsizetype(len));
        }
        std::free(buf);
    }
    exif_data_unref(ed);
    if (app1.isEmpty())
        return imgerr::kWrite;

    QByteArray out;
    if (old.size > 0) {
        out = jpeg->left(old.at) + app1 + jpeg->mid(old.at + old.size);
    } else {
        // After a JFIF header when there is one, else straight after the start marker.
        const QList<Segment> segs = HeaderSegments(*jpeg);
        // Example: a leading APP0 of 18 bytes at offset 2 puts the stamp at offset 20.
        const qint64 at = !segs.isEmpty() && segs.first().marker == 0xE0 ? segs.first().at + segs.first().size : 2;
        out = jpeg->left(at) + app1 + jpeg->mid(at);
    }
    *jpeg = out;
    return 0;
}

// Files over 1 GiB are refused before reading. The picture is decoded already reduced to the box,
// and that reduced copy is what InsertStamp scales. The result goes to writeTo, or back to path
// when writeTo is empty.
int AddStampToJpeg(const QString& path, QSize size, int stampBits, const QString& writeTo)
{
    QFile f;
    if (!OpenExact(f, path))
        return errno == ENOENT ? imgerr::kNotFound : imgerr::kCannotOpen;
    if (f.size() > (1LL << 30))
        return imgerr::kNoMemory;
    QByteArray data = f.readAll();
    f.close();
    if (!data.startsWith("\xFF\xD8\xFF"))
        return imgerr::kBadFormat;
    QSize box = size.isValid() && !size.isEmpty() ? size : QSize(160, 120);
    QImage reduced;
    int rc = DecodeJpeg(data, box, &reduced);
    if (rc != 0)
        return rc;
    if (!size.isValid() || size.isEmpty())
        size = reduced.size().scaled(box, Qt::KeepAspectRatio);
    if ((rc = InsertStamp(&data, reduced, size, stampBits)) != 0)
        return rc;
    return WriteFileAtomically(writeTo.isEmpty() ? path : writeTo, data) ? 0 : imgerr::kWrite;
}

} // namespace nubo
