/*
 * Writes TIFF files and raw fax pages in memory through libtiff, and reads raw fax pages back.
 * MemFile and the Mem procedures let libtiff read and write a QByteArray as if it were a file, and
 * OpenMem opens one with libtiff's messages silenced. WriteTiff sets the tags and writes each row
 * of one page; EncodeTiff and AppendTiffPage wrap it through writePage. EncodeRawFax writes a
 * one-strip fax-coded TIFF and cuts out the strip, and DecodeRawFax wraps raw code in a TIFF to
 * decode it, trying each coding in turn.
 */
#include "imaging/tiffio.h"

#include "imaging/bytes.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"

#include <cstring>
#include <vector>

#include <tiffio.h>

namespace nubo {

namespace {

// A TIFF in a growable byte array, for libtiff's client procedures.
struct MemFile {
    // The file's bytes, grown by writes that go past the end.
    QByteArray data;
    // The one offset that reads, writes and seeks all move.
    toff_t pos = 0;
};

tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* m = static_cast<MemFile*>(h);
    // At or past the end a read gives 0 bytes, which libtiff takes as end of file.
    if (m->pos >= toff_t(m->data.size()))
        return 0;
    const tsize_t avail = tsize_t(toff_t(m->data.size()) - m->pos);
    const tsize_t k = std::min(n, avail);
    std::memcpy(buf, m->data.constData() + m->pos, size_t(k));
    m->pos += toff_t(k);
    return k;
}

tsize_t MemWrite(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* m = static_cast<MemFile*>(h);
    const toff_t end = m->pos + toff_t(n);
    // A write that would end past 0x7fffffff bytes writes nothing and reports 0 bytes.
    if (end > toff_t(0x7fffffff))
        return 0;
    if (end > toff_t(m->data.size()))
        m->data.resize(qsizetype(end));
    std::memcpy(m->data.data() + m->pos, buf, size_t(n));
    m->pos = end;
    return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<MemFile*>(h);
    // Whence follows fseek: from the start, the current position or the end. The new position may
    // lie past the data, where a read then gives 0 bytes.
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : toff_t(m->data.size());
    m->pos = base + off;
    return m->pos;
}

int MemClose(thandle_t)
{
    return 0;
}
toff_t MemSize(thandle_t h)
{
    return toff_t(static_cast<MemFile*>(h)->data.size());
}
// Reporting no mapping leaves libtiff reading through MemRead.
int MemMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}
void MemUnmap(thandle_t, tdata_t, toff_t) { }

// Swallows every error and warning; the nonzero return tells libtiff the message was handled.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFF* OpenMem(MemFile* m, const char* mode)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, Quiet, nullptr);
    // The MemFile becomes the client handle passed back to each procedure, so it must outlive the
    // TIFF.
    TIFF* t = TIFFClientOpenExt("mem", mode, m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

// 1 for a dark pixel, as fax pages store ink.
std::vector<uint8_t> InkRow(const QImage& gray, int y)
{
    // Packs a grayscale row into bits, first pixel in the high bit; for example, x = 9 sets 0x40
    // in byte 1. Values below 128 count as ink, which MINISWHITE reads as black.
    const int w = gray.width();
    std::vector<uint8_t> row(size_t((w + 7) / 8), 0);
    const uchar* s = gray.constScanLine(y);
    for (int x = 0; x < w; ++x)
        if (s[x] < 128)
            row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return row;
}

int WriteTiff(TIFF* t, const QImage& image, int bits, TiffCompression c, int qualityFactor)
{
    const int w = image.width(), h = image.height();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 96.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 96.0f);
    // CCITT kinds force one bit per pixel and JPEG kinds force 24, whatever bits the caller
    // passed.
    const bool ccitt = c == TiffCompression::CcittRle || c == TiffCompression::G31d || c == TiffCompression::G32d
        || c == TiffCompression::G4;
    const bool jpeg = c == TiffCompression::Jpeg444 || c == TiffCompression::Jpeg422 || c == TiffCompression::Jpeg411;
    if (ccitt)
        bits = 1;
    if (jpeg)
        bits = 24;
    uint16_t comp = COMPRESSION_NONE;
    switch (c) {
    case TiffCompression::None:
        comp = COMPRESSION_NONE;
        break;
    case TiffCompression::Lzw:
        comp = COMPRESSION_LZW;
        break;
    case TiffCompression::CcittRle:
        comp = COMPRESSION_CCITTRLE;
        break;
    case TiffCompression::G31d:
    case TiffCompression::G32d:
        comp = COMPRESSION_CCITTFAX3;
        break;
    case TiffCompression::G4:
        comp = COMPRESSION_CCITTFAX4;
        break;
    default:
        comp = COMPRESSION_JPEG;
        break;
    }
    TIFFSetField(t, TIFFTAG_COMPRESSION, comp);
    // G3 2D turns on two-dimensional coding; G3 1D sets the options to zero.
    if (c == TiffCompression::G32d)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_2DENCODING));
    else if (c == TiffCompression::G31d)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(0));

    if (bits == 1) {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        // CCITT pages are written as one strip of all rows; EncodeRawFax relies on that single
        // strip.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, ccitt ? uint32_t(h) : TIFFDefaultStripSize(t, 0));
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> row = InkRow(gray, y);
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
                return imgerr::kWrite;
        }
        return 0;
    }
    if (bits == 4 || bits == 8) {
        const QImage idx
            = image.format() == QImage::Format_Indexed8 ? image : image.convertToFormat(QImage::Format_Indexed8);
        // The colour map must have 2^bits entries, so entries past the image's table stay black.
        const int n = 1 << bits;
        std::vector<uint16_t> r(size_t(n), 0), g(size_t(n), 0), b(size_t(n), 0);
        const QList<QRgb> table = idx.colorTable();
        for (int i = 0; i < n && i < table.size(); ++i) {
            // Widens an 8-bit channel to libtiff's 16-bit map range: 255 * 257 = 65535.
            r[size_t(i)] = uint16_t(qRed(table[i]) * 257);
            g[size_t(i)] = uint16_t(qGreen(table[i]) * 257);
            b[size_t(i)] = uint16_t(qBlue(table[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        std::vector<uint8_t> row(size_t((w * bits + 7) / 8));
        for (int y = 0; y < h; ++y) {
            const uchar* s = idx.constScanLine(y);
            if (bits == 8) {
                std::memcpy(row.data(), s, size_t(w));
            } else {
                std::fill(row.begin(), row.end(), 0);
                for (int x = 0; x < w; ++x)
                    row[size_t(x / 2)] |= uint8_t((s[x] & 15) << (x % 2 ? 0 : 4));
            }
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
                return imgerr::kWrite;
        }
        return 0;
    }
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (bits == 16) { // 64K colours: five bits a channel kept
        for (int y = 0; y < h; ++y) {
            uchar* s = rgb.scanLine(y);
            for (int x = 0; x < w * 3; ++x)
                s[x] = uchar((s[x] & 0xF8) | (s[x] >> 5));
        }
    }
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    if (jpeg) {
        // Horizontal chroma subsampling of 1, 2 or 4; vertical subsampling is always 1.
        const int hs = c == TiffCompression::Jpeg444 ? 1 : c == TiffCompression::Jpeg422 ? 2 : 4;
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(hs), uint16_t(1));
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, JpegQualityOfFactor(qualityFactor));
        // The RGB colour mode lets libtiff convert the RGB rows to YCbCr itself.
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // 16 rows, a multiple of the JPEG block height.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    }
    for (int y = 0; y < h; ++y) {
        if (TIFFWriteScanline(t, rgb.scanLine(y), uint32_t(y), 0) < 0)
            return imgerr::kWrite;
    }
    return 0;
}

} // namespace

namespace {
// One page written into the memory file opened in `mode`; the whole file to *out on success.
int writePage(MemFile& m, const char* mode, int openError, const QImage& image, int bits,
    TiffCompression compression, int qualityFactor, QByteArray* out)
{
    // The page goes into m through the handle; *out is copied only after TIFFClose, once libtiff
    // has finished writing into m.
    TIFF* t = OpenMem(&m, mode);
    if (!t)
        return openError;
    int rc = WriteTiff(t, image, bits, compression, qualityFactor);
    // The directory is written explicitly so that its failure becomes kWrite.
    if (rc == 0 && !TIFFWriteDirectory(t))
        rc = imgerr::kWrite;
    TIFFClose(t);
    if (rc == 0)
        *out = m.data;
    return rc;
}
} // namespace

int EncodeTiff(const QImage& image, int bits, TiffCompression compression, int qualityFactor, QByteArray* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    MemFile m;
    // "w" starts an empty file.
    return writePage(m, "w", imgerr::kWrite, image, bits, compression, qualityFactor, out);
}

int AppendTiffPage(const QByteArray& file, const QImage& image, int bits, TiffCompression compression,
    int qualityFactor, QByteArray* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    MemFile m;
    m.data = file;
    {
        // The existing file must read as a TIFF before a page is put behind it.
        TIFF* check = OpenMem(&m, "r");
        if (!check)
            return imgerr::kRead;
        TIFFClose(check);
        // The position is reset so the append open reads the file from its start.
        m.pos = 0;
    }
    // "a" adds a page after the existing directories; failing to open it counts as a read error on
    // the given file.
    return writePage(m, "a", imgerr::kRead, image, bits, compression, qualityFactor, out);
}

namespace {

// A G4 page ends in its own end-of-block; a G3 page in six end-of-line codes (each followed by
// a 1 bit in 2D coding), which fax readers wait for.
QByteArray ReturnToControl(bool twoD)
{
    // Packs bits high bit first. An end-of-line code is eleven zeros and a 1, so 1D gives 6 x 12 =
    // 72 bits (9 bytes) and 2D gives 6 x 13 = 78 bits, padded to 80 (10 bytes).
    QByteArray out;
    unsigned acc = 0;
    int n = 0;
    auto put = [&](unsigned bit) {
        acc = (acc << 1) | bit;
        if (++n == 8) {
            out.append(char(acc));
            acc = 0;
            n = 0;
        }
    };
    for (int i = 0; i < 6; ++i) {
        for (int b = 0; b < 11; ++b)
            put(0);
        put(1);
        if (twoD)
            put(1);
    }
    // Zero bits pad the last byte.
    while (n != 0)
        put(0);
    return out;
}

} // namespace

int EncodeRawFax(const QImage& image, int kind, QByteArray* out)
{
    // Any kind other than G4 or G3 2D is written as G3 1D.
    const TiffCompression c = kind == fmt::kFaxG4 ? TiffCompression::G4
        : kind == fmt::kFaxG32d                   ? TiffCompression::G32d
                                                  : TiffCompression::G31d;
    // Fax lines are 1728 dots; the page is cropped or padded with white to that width.
    QImage page(1728, image.height(), QImage::Format_Grayscale8);
    // White fill pads a picture narrower than 1728; the page keeps the picture's height.
    page.fill(255);
    {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < page.height(); ++y)
            std::memcpy(page.scanLine(y), gray.constScanLine(y), size_t(std::min(1728, gray.width())));
    }
    QByteArray tiff;
    // The quality factor is not used by CCITT kinds.
    int rc = EncodeTiff(page, 1, c, 0, &tiff);
    if (rc != 0)
        return rc;
    // The page's code is the TIFF's one strip.
    MemFile m;
    m.data = tiff;
    TIFF* t = OpenMem(&m, "r");
    if (!t)
        return imgerr::kWrite;
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    // Stays kWrite unless the single strip is found and lies within the data.
    rc = imgerr::kWrite;
    if (TIFFNumberOfStrips(t) == 1 && TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets)
        && TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts)
        && bytes::Has(tiff, qint64(offsets[0]), qint64(counts[0]))) {
        *out = tiff.mid(qsizetype(offsets[0]), qsizetype(counts[0]));
        // G4's own end-of-block is already in the strip, so only G3 pages get the six end-of-line
        // codes.
        if (c != TiffCompression::G4)
            out->append(ReturnToControl(c == TiffCompression::G32d));
        rc = 0;
    }
    TIFFClose(t);
    return rc;
}

namespace {

// Where a G3 page's return-to-control (six end-of-line codes in a row, each in 2D coding with
// its tag bit) starts, in bytes; the data's size when there is none. The decoder would take
// each of those codes for an empty line.
qsizetype G3PageEnd(const QByteArray& data, bool twoD)
{
    // Bits are numbered high bit first within each byte.
    const qint64 bits = qint64(data.size()) * 8;
    auto bit = [&](qint64 i) { return (quint8(data[qsizetype(i >> 3)]) >> (7 - (i & 7))) & 1; };
    for (qint64 p = 0; p < bits; ++p) {
        // A candidate must begin a run of zeros, so a run is not tried again from inside itself.
        if (bit(p) != 0 || (p > 0 && bit(p - 1) == 0))
            continue; // only where a run of zeros starts
        qint64 q = p;
        int eols = 0;
        for (; eols < 6; ++eols) {
            qint64 zeros = 0;
            while (q < bits && bit(q) == 0) {
                ++zeros;
                ++q;
            }
            // Each end-of-line needs at least 11 zeros, fill included, and then a 1 inside the
            // data.
            if (zeros < 11 || q >= bits)
                break;
            // Skips the 1 and, in 2D coding, the tag bit.
            q += twoD ? 2 : 1; // the 1 (and the tag bit)
        }
        if (eols == 6)
            return qsizetype((p + 7) / 8);
    }
    return data.size();
}

// Wraps raw fax code in a TIFF of generous height and decodes lines until the code ends.
// *ended tells whether a G3 page's return-to-control was found in this coding.
int DecodeFaxAs(const QByteArray& whole, int kind, QImage* out, bool* ended)
{
    // G4 has no return-to-control to look for, so all of its data is used.
    const qsizetype end = kind == fmt::kFaxG4 ? whole.size() : G3PageEnd(whole, kind == fmt::kFaxG32d);
    *ended = end < whole.size();
    const QByteArray data = whole.left(end);
    // A height guess of at most one row per bit, and never above 65000; reading stops where the
    // code ends.
    const qint64 maxRows = std::min<qint64>(qint64(data.size()) * 8, 65000);
    MemFile m;
    TIFF* t = OpenMem(&m, "w");
    if (!t)
        return imgerr::kRead;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(1728));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(maxRows));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // All rows in one strip, so the raw code can be stored as strip 0.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(maxRows));
    TIFFSetField(t, TIFFTAG_COMPRESSION, kind == fmt::kFaxG4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
    if (kind != fmt::kFaxG4)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(kind == fmt::kFaxG32d ? GROUP3OPT_2DENCODING : 0));
    // TIFFWriteRawStrip stores the code as it is, without encoding it again.
    const int ok
        = TIFFWriteRawStrip(t, 0, const_cast<char*>(data.constData()), data.size()) >= 0 && TIFFWriteDirectory(t);
    TIFFClose(t);
    if (!ok)
        return imgerr::kRead;

    // Reopens the same bytes for reading from the start.
    m.pos = 0;
    t = OpenMem(&m, "r");
    if (!t)
        return imgerr::kRead;
    QImage img(1728, int(maxRows), QImage::Format_Mono);
    if (img.isNull()) {
        TIFFClose(t);
        return imgerr::kNoMemory;
    }
    // Index 0 is white and index 1 is black, matching MINISWHITE.
    img.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    int rows = 0;
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(t)) + 16);
    for (; rows < maxRows; ++rows) {
        // The first row that fails to decode ends the page, and the rows before it are kept.
        if (TIFFReadScanline(t, line.data(), uint32_t(rows), 0) < 0)
            break;
        // 1728 dots make 216 bytes per line.
        std::memcpy(img.scanLine(rows), line.data(), 1728 / 8);
    }
    TIFFClose(t);
    if (rows == 0)
        return imgerr::kRead;
    *out = img.copy(0, 0, 1728, rows);
    return 0;
}

} // namespace

int DecodeRawFax(const QByteArray& data, int kind, QImage* out, int* foundKind)
{
    if (data.isEmpty())
        return imgerr::kRead;
    // The given kind first, then the other two; G4 gives G4, G3 1D, G3 2D, and G3 1D gives G3 1D,
    // G3 2D, G4.
    const int kinds[3] = { kind, kind == fmt::kFaxG31d ? fmt::kFaxG32d : fmt::kFaxG31d,
        kind == fmt::kFaxG4 ? fmt::kFaxG32d : fmt::kFaxG4 };
    // Raw fax names no coding. A coding in which the page's return-to-control reads as such is
    // the page's own (read in the other G3 coding, those codes become extra lines); otherwise
    // the one that decodes the longest page is taken.
    QImage best;
    int bestKind = 0;
    bool bestEnded = false;
    for (int k : kinds) {
        QImage img;
        bool ended = false;
        if (DecodeFaxAs(data, k, &img, &ended) != 0)
            continue;
        // A coding that found the return-to-control beats one that did not, and ties go to the
        // taller page; on equal height the earlier kind is kept.
        if (best.isNull() || (ended && !bestEnded) || (ended == bestEnded && img.height() > best.height())) {
            best = img;
            bestKind = k;
            bestEnded = ended;
        }
    }
    if (!best.isNull()) {
        *out = best;
        // foundKind may be null.
        if (foundKind)
            *foundKind = bestKind;
        return 0;
    }
    return imgerr::kRead;
}

} // namespace nubo
