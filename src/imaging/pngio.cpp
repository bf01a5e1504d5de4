/*
 * Reads PNG pictures through libpng from a byte array or a file, and writes them into a byte
 * array. A decode builds its libpng structures in a Work, sets the recovery point in DecodeWith,
 * attaches a source, then Decode reads the header, refuses oversized pictures, picks a QImage
 * format with matching libpng transformations, and reads rows at full size or averaged down
 * towards a box. libpng errors jump back through OnError, after which any rows already complete
 * may be handed out. EncodePngRows picks the row kind and depth, and EncodeRows converts the
 * picture in 64-row bands and writes them through WriteMem into a QByteArray.
 */
#include "imaging/pngio.h"

#include "imaging/imagingerrors.h"
#include "imaging/limits.h"

#include "core/textfile.h"


#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <vector>

#include <png.h>

namespace nubo {

namespace {

struct MemSource {
    const QByteArray* data;
    qsizetype pos = 0;
};

// The libpng read callback copies n bytes from the current position. A request past the end raises
// a libpng error, which jumps back to DecodeWith, so a short buffer ends the decode with kRead.
void ReadMem(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<MemSource*>(png_get_io_ptr(png));
    if (qsizetype(n) > src->data->size() - src->pos)
        png_error(png, "truncated");
    std::memcpy(out, src->data->constData() + src->pos, n);
    src->pos += qsizetype(n);
}

// Drops libpng's message and jumps straight to the setjmp in DecodeWith or EncodePngRows with the
// value 1.
void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) { }

// Everything a decode owns lives here, outside the setjmp frame, so a longjmp leaks nothing.
struct Work {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QImage image;
    std::vector<unsigned char> row; // one decoded row when reducing
    std::vector<quint32> sums; // the sums of the output row being reduced
    int rows = 0; // output rows complete
    // Set when the picture is refused for size or its QImage cannot be allocated. DecodeWith's
    // recovery branch then reports kNoMemory instead of kRead.
    int noMemory = 0;

    ~Work() { png_destroy_read_struct(&png, &info, nullptr); }

    // Fills every byte of each row not yet complete with 0xFF, so the undecoded area shows white
    // in the RGB and grey formats and as index 255 in Indexed8.
    QImage Partial()
    {
        for (int y = rows; y < image.height(); ++y)
            std::memset(image.scanLine(y), 0xFF, size_t(image.bytesPerLine()));
        return image;
    }
};

int Decode(Work& w, QSize box)
{
    png_structp png = w.png;
    png_infop info = w.info;
    // With these limits, libpng itself rejects a side above kMaxSide during png_read_info, and it
    // caps any single chunk allocation at 64 MiB.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, 64 * 1024 * 1024);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!PictureFits(width, height)) {
        w.noMemory = 1;
        return imgerr::kNoMemory;
    }
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Interlaced pictures are never reduced, because their rows arrive over several passes; they
    // decode at full size even when a box is given.
    const bool reduce = !box.isEmpty() && !interlaced;

    QImage::Format format;
    // Only unreduced palette or grey pictures without tRNS keep one byte per pixel. Reduction
    // averages four bytes per pixel, so it always takes the last branch.
    if (!reduce && type == PNG_COLOR_TYPE_PALETTE && !trns) {
        png_set_packing(png);
        format = QImage::Format_Indexed8;
    } else if (!reduce && type == PNG_COLOR_TYPE_GRAY && !trns) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        format = QImage::Format_Grayscale8;
    } else {
        // 16-bit samples scaled (not cut) to 8, a transparent colour made alpha.
        png_set_expand(png);
        if (trns)
            png_set_tRNS_to_alpha(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // With bgr and the filler after, each pixel is stored as B, G, R, then A or 0xFF, which is
        // the byte layout of RGB32 and ARGB32 on little-endian hosts.
        png_set_bgr(png);
        const bool alpha = trns || (type & PNG_COLOR_MASK_ALPHA);
        if (!alpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    png_set_scale_16(png);
    // Adam7 gives 7 passes, and 1 otherwise. png_read_update_info must come after all
    // transformations so that libpng's row layout reflects them.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (!reduce) {
        w.image = QImage(int(width), int(height), format);
        if (w.image.isNull()) {
            w.noMemory = 1;
            return imgerr::kNoMemory;
        }
        if (format == QImage::Format_Indexed8) {
            png_colorp palette = nullptr;
            int n = 0;
            png_get_PLTE(png, info, &palette, &n);
            QList<QRgb> table;
            for (int i = 0; i < n; ++i)
                table << qRgb(palette[i].red, palette[i].green, palette[i].blue);
            // Indexes past a short palette show black, as other readers do.
            while (table.size() < 256)
                table << qRgb(0, 0, 0);
            w.image.setColorTable(table);
        }
        // On each pass, libpng merges that pass's pixels into the row already held in the image.
        if (passes > 1) {
            w.image.fill(Qt::white);
            for (int p = 0; p < passes; ++p)
                for (png_uint_32 y = 0; y < height; ++y)
                    png_read_row(png, w.image.scanLine(int(y)), nullptr);
            // rows stays 0 until every pass is done, so an error in an interlaced picture hands
            // out no partial image.
            w.rows = int(height);
        } else {
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, w.image.scanLine(int(y)), nullptr);
                // Counting each completed row tells Partial where the undecoded area begins.
                w.rows = int(y) + 1;
            }
        }
        png_read_end(png, nullptr);
        return 0;
    }

    // Reduced while decoding: each output pixel is the mean of an f x f block.
    const png_uint_32 f = std::max<png_uint_32>(
        1, std::min(width / png_uint_32(box.width()), height / png_uint_32(box.height())));
    const int ow = int((width + f - 1) / f), oh = int((height + f - 1) / f);
    w.image = QImage(ow, oh, format);
    if (w.image.isNull()) {
        w.noMemory = 1;
        return imgerr::kNoMemory;
    }
    // Four bytes per pixel, since the reduce path always expands to 32-bit BGRA or BGRX.
    w.row.resize(size_t(width) * 4);
    w.sums.assign(size_t(ow) * 4, 0);
    png_uint_32 inBlock = 0;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, w.row.data(), nullptr);
        for (png_uint_32 x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                w.sums[size_t(x / f) * 4 + size_t(c)] += w.row[size_t(x) * 4 + size_t(c)];
        // A block row is written after f rows, or early at the last row, where fewer rows are
        // left.
        if (++inBlock == f || y + 1 == height) {
            uchar* dst = w.image.scanLine(w.rows);
            for (int x = 0; x < ow; ++x) {
                // The last block column can be narrower. With width 4000 and f 3, column 1333
                // covers min(3, 4000 - 3999) = 1 pixel.
                const png_uint_32 cols = std::min<png_uint_32>(f, width - png_uint_32(x) * f);
                const png_uint_32 n = cols * inBlock;
                for (int c = 0; c < 4; ++c)
                    dst[x * 4 + c] = uchar((w.sums[size_t(x) * 4 + size_t(c)] + n / 2) / n);
            }
            std::fill(w.sums.begin(), w.sums.end(), 0);
            inBlock = 0;
            ++w.rows;
        }
    }
    png_read_end(png, nullptr);
    return 0;
}

// *out is written only on success, or on a read error once at least one row is complete. In that
// case it receives the partial image with the remaining rows made white.
template <typename SetSource> int DecodeWith(SetSource setSource, QSize box, QImage* out)
{
    Work w;
    w.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!w.png)
        return imgerr::kNoMemory;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return imgerr::kNoMemory;
    if (setjmp(png_jmpbuf(w.png))) {
        if (w.noMemory)
            return imgerr::kNoMemory;
        if (!w.image.isNull() && w.rows > 0)
            *out = w.Partial();
        return imgerr::kRead;
    }
    setSource(w.png);
    const int rc = Decode(w, box);
    if (rc == 0)
        *out = w.image;
    return rc;
}

// What an encode owns, outside the setjmp frame.
struct WriteWork {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QByteArray* out = nullptr;
    QImage band; // the rows being converted
    std::vector<unsigned char> row; // one packed row
    std::vector<png_color> palette;
    bool noMemory = false;

    ~WriteWork() { png_destroy_write_struct(&png, &info); }
};

// Turns a failed append into a libpng error, so the exception never crosses libpng's C frames.
// noMemory lets EncodePngRows report kNoMemory instead of kWrite.
void WriteMem(png_structp png, png_bytep data, png_size_t n)
{
    auto* w = static_cast<WriteWork*>(png_get_io_ptr(png));
    try {
        w->out->append(reinterpret_cast<const char*>(data), qsizetype(n));
    } catch (const std::bad_alloc&) {
        w->noMemory = true;
        png_error(png, "out of memory");
    }
}

// Nothing to flush, since all output is in memory.
void FlushMem(png_structp) { }

// How the rows of the picture reach the file.
enum class RowKind { Rgb, Rgba, Grey, Indexed };

// The palette pictures whose colours fit `bits` as they are: every index used is below 2^bits.
bool IndexesFit(const QImage& image, int bits)
{
    // Mono pictures only use indexes 0 and 1, which fit any requested depth.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return true;
    if (image.format() != QImage::Format_Indexed8)
        return false;
    if (bits == 8)
        return true;
    // For bits 4 the limit is 16, so any pixel with index 16 or above makes the picture not fit.
    const int limit = 1 << bits;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* s = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (s[x] >= limit)
                return false;
    }
    return true;
}

// A palette picture that is a grey picture in disguise: written as grey.
bool IsGreyRamp(const QImage& image)
{
    // Accepts only a full 256-entry table in which entry i is (i, i, i).
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (image.color(i) != qRgb(i, i, i))
            return false;
    return true;
}

constexpr int kBandRows = 64;

int EncodeRows(WriteWork& w, const QImage& image, RowKind kind, int depth)
{
    png_structp png = w.png;
    const int width = image.width(), height = image.height();
    int type = PNG_COLOR_TYPE_RGB;
    QImage::Format bandFormat = QImage::Format_RGB888;
    switch (kind) {
    case RowKind::Rgb:
        break;
    case RowKind::Rgba:
        type = PNG_COLOR_TYPE_RGB_ALPHA;
        bandFormat = QImage::Format_RGBA8888;
        break;
    case RowKind::Grey:
        type = PNG_COLOR_TYPE_GRAY;
        bandFormat = QImage::Format_Grayscale8;
        break;
    case RowKind::Indexed:
        type = PNG_COLOR_TYPE_PALETTE;
        bandFormat = QImage::Format_Indexed8;
        break;
    }
    // Output is always written without interlacing.
    png_set_IHDR(png, w.info, png_uint_32(width), png_uint_32(height), depth, type, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind == RowKind::Indexed) {
        // The palette has exactly 2^depth entries. Missing colours are padded with black, and
        // entries beyond that length are dropped.
        w.palette.assign(size_t(1) << depth, png_color { 0, 0, 0 });
        for (int i = 0; i < image.colorCount() && size_t(i) < w.palette.size(); ++i) {
            const QRgb c = image.color(i);
            w.palette[size_t(i)] = png_color { png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c)) };
        }
        png_set_PLTE(png, w.info, w.palette.data(), int(w.palette.size()));
    }
    png_write_info(png, w.info);
    // Packed row length in bytes. For example, width 10 at depth 4 gives (40 + 7) / 8 = 5.
    w.row.assign((size_t(width) * size_t(depth) + 7) / 8, 0);
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        // Copying and converting 64 rows at a time keeps the conversion memory to one band instead
        // of a converted copy of the whole picture.
        w.band = image.copy(0, top, width, rows);
        if (w.band.format() != bandFormat)
            w.band = w.band.convertToFormat(bandFormat);
        if (w.band.isNull()) {
            w.noMemory = true;
            return imgerr::kNoMemory;
        }
        for (int y = 0; y < rows; ++y) {
            const uchar* s = w.band.constScanLine(y);
            // At depth 8 the band's byte layout (RGB888, RGBA8888, Grayscale8 or Indexed8) already
            // matches PNG sample order, so the row is written as it is.
            if (depth == 8) {
                png_write_row(png, s);
                continue;
            }
            // Indexes packed to 1 or 4 bits, first pixel in the high bits.
            std::fill(w.row.begin(), w.row.end(), 0);
            const int perByte = 8 / depth;
            for (int x = 0; x < width; ++x)
                w.row[size_t(x / perByte)]
                    |= uchar((s[x] & ((1 << depth) - 1)) << (8 - depth * (x % perByte + 1)));
            png_write_row(png, w.row.data());
        }
    }
    w.band = QImage();
    png_write_end(png, w.info);
    return 0;
}

} // namespace

int EncodePngRows(const QImage& image, int bits, QByteArray* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    RowKind kind = RowKind::Rgb;
    int depth = 8;
    // Any other bits value, such as 24, falls through to 8-bit RGB. A palette picture whose
    // indexes do not fit returns -1 before anything is encoded.
    if (bits == 32) {
        kind = RowKind::Rgba;
    } else if (bits == 8 && (image.format() == QImage::Format_Grayscale8 || IsGreyRamp(image))) {
        kind = RowKind::Grey;
    } else if (bits == 1 || bits == 4 || bits == 8) {
        if (!IndexesFit(image, bits))
            return -1;
        kind = RowKind::Indexed;
        depth = bits;
    }
    // Bytes are collected in a local array, so *out changes only after a complete encode.
    QByteArray png;
    WriteWork w;
    w.out = &png;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!w.png)
        return imgerr::kNoMemory;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return imgerr::kNoMemory;
    if (setjmp(png_jmpbuf(w.png)))
        return w.noMemory ? imgerr::kNoMemory : imgerr::kWrite;
    // Passing &w lets WriteMem reach both the output array and noMemory.
    png_set_write_fn(w.png, &w, WriteMem, FlushMem);
    const int rc = EncodeRows(w, image, kind, depth);
    if (rc == 0)
        *out = png;
    return rc;
}

int DecodePng(const QByteArray& data, QSize box, QImage* out)
{
    MemSource src { &data, 0 };
    return DecodeWith([&src](png_structp png) { png_set_read_fn(png, &src, ReadMem); }, box, out);
}

int DecodePngFile(const QString& path, QSize box, QImage* out)
{
    // The exact name, and never a FIFO that would block the read.
    std::FILE* file = OpenExactStream(path);
    // A missing file is reported as kNotFound, and any other open failure as kCannotOpen.
    if (!file)
        return errno == ENOENT ? imgerr::kNotFound : imgerr::kCannotOpen;
    const int rc = DecodeWith([file](png_structp png) { png_init_io(png, file); }, box, out);
    // The file is closed on every path, because libpng's jumps end inside DecodeWith.
    std::fclose(file);
    return rc;
}

} // namespace nubo
