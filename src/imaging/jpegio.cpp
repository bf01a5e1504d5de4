#include "imaging/jpegio.h"

#include "imaging/imagingerrors.h"
#include "imaging/limits.h"

#include "core/textfile.h"


#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace nubo {

namespace {

struct ErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool damaged = false; // the decoder met corrupt or missing data and carried on
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Nothing is printed; a warning (level -1) means the data was corrupt or ended early.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        reinterpret_cast<ErrorMgr*>(cinfo->err)->damaged = true;
}

// What libjpeg may allocate for itself (a progressive picture keeps all its coefficients).
constexpr long kJpegMemory = 1024L * 1024 * 1024;
// The largest coefficient buffer an encode keeps for tables made for the picture.
constexpr qint64 kMaxOptimizedCoefficients = 256LL * 1024 * 1024;
// A Huffman-coded picture spends at least one bit on each 8 x 8 block.
constexpr qint64 kJpegPixelsPerByte = 512;

// What a decode allocates. It belongs to the caller of setjmp, so that an error's longjmp, which
// skips every destructor on its way, still leaves it to be freed.
struct DecodeBuffers {
    QImage image;
    std::vector<unsigned char> row;
    int rows = 0; // rows decoded

    // The rows never decoded are set to white, so a damaged picture shows no stale memory.
    QImage Partial()
    {
        for (int y = rows; y < image.height(); ++y)
            std::memset(image.scanLine(y), 0xFF, size_t(image.bytesPerLine()));
        return image;
    }
};

// The source is set by the caller; everything that must outlive a longjmp lives there too.
int DecodeInto(
    jpeg_decompress_struct& cinfo, qint64 dataBytes, QSize box, DecodeBuffers& buffers, QImage* out, QSize* fullSize)
{
    cinfo.mem->max_memory_to_use = kJpegMemory;
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return imgerr::kRead;
    if (fullSize)
        *fullSize = QSize(int(cinfo.image_width), int(cinfo.image_height));
    if (cinfo.image_width == 0 || cinfo.image_height == 0)
        return imgerr::kBadSize;
    // The declared size counts, whatever scale the picture is decoded at.
    if (!PictureFits(cinfo.image_width, cinfo.image_height))
        return imgerr::kNoMemory;
    if (!cinfo.arith_code && dataBytes >= 0
        && qint64(cinfo.image_width) * cinfo.image_height > (dataBytes + 1024) * kJpegPixelsPerByte)
        return imgerr::kRead; // far more pixels than the data can code

    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    if (!box.isEmpty()) {
        for (unsigned denom : { 8u, 4u, 2u }) {
            const unsigned w = (cinfo.image_width + denom - 1) / denom;
            const unsigned h = (cinfo.image_height + denom - 1) / denom;
            if (w >= unsigned(box.width()) && h >= unsigned(box.height())) {
                cinfo.scale_denom = denom;
                break;
            }
        }
        cinfo.dct_method = JDCT_ISLOW;
        cinfo.do_fancy_upsampling = cinfo.scale_denom == 1;
    }
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&cinfo);
    if (!PictureFits(cinfo.output_width, cinfo.output_height))
        return imgerr::kNoMemory;

    jpeg_start_decompress(&cinfo);
    buffers.image = QImage(
        int(cinfo.output_width), int(cinfo.output_height), gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    QImage& img = buffers.image;
    if (img.isNull())
        return imgerr::kNoMemory;
    std::vector<unsigned char>& row = buffers.row;
    row.resize(cmyk ? cinfo.output_width * 4 : 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW dst = cmyk ? row.data() : img.scanLine(y);
        if (jpeg_read_scanlines(&cinfo, &dst, 1) != 1)
            break;
        buffers.rows = y + 1;
        if (cmyk) {
            // Photoshop writes CMYK inverted (Adobe marker); treat all CMYK JPEGs that way, as
            // other readers do.
            auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                const unsigned c = row[4 * x], m = row[4 * x + 1], yy = row[4 * x + 2], k = row[4 * x + 3];
                px[x] = qRgb(int(c * k / 255), int(m * k / 255), int(yy * k / 255));
            }
        }
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height;
    if (complete)
        jpeg_finish_decompress(&cinfo);
    *out = complete ? img : buffers.Partial();
    return complete && !reinterpret_cast<ErrorMgr*>(cinfo.err)->damaged ? 0 : imgerr::kRead;
}

// A damaged stream ends in a read error; the decoder's messages are not printed.
template <typename SetSource>
int DecodeWith(SetSource setSource, qint64 dataBytes, QSize box, QImage* out, QSize* fullSize)
{
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    DecodeBuffers buffers;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    if (setjmp(err.jump)) {
        const int code = err.pub.msg_code;
        jpeg_destroy_decompress(&cinfo);
        if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
            return imgerr::kNoMemory;
        // What decoded before the damage is still there to be shown.
        if (!buffers.image.isNull() && buffers.rows > 0 && out)
            *out = buffers.Partial();
        return imgerr::kRead;
    }
    jpeg_create_decompress(&cinfo);
    setSource(&cinfo);
    const int rc = DecodeInto(cinfo, dataBytes, box, buffers, out, fullSize);
    jpeg_destroy_decompress(&cinfo);
    return rc;
}

} // namespace

int DecodeJpeg(const QByteArray& data, QSize box, QImage* out, QSize* fullSize)
{
    auto source = [&data](j_decompress_ptr c) {
        jpeg_mem_src(c, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    };
    return DecodeWith(source, data.size(), box, out, fullSize);
}

int DecodeJpegFile(const QString& path, qint64 offset, QSize box, QImage* out, QSize* fullSize)
{
    // The exact name, and never a FIFO that would block the read.
    qint64 fileSize = 0;
    std::FILE* file = OpenExactStream(path, &fileSize);
    if (!file)
        return errno == ENOENT ? imgerr::kNotFound : imgerr::kCannotOpen;
    int rc = imgerr::kRead;
    const qint64 bytes = fileSize - std::max<qint64>(offset, 0);
    if (offset <= 0 || fseeko(file, off_t(offset), SEEK_SET) == 0)
        rc = DecodeWith([file](j_decompress_ptr c) { jpeg_stdio_src(c, file); }, bytes, box, out, fullSize);
    std::fclose(file);
    return rc;
}

int JpegQualityOfFactor(int factor)
{
    factor = std::clamp(factor, 2, 255);
    return 100 - int(std::lround((factor - 2) * 99.0 / 253.0));
}

int EncodeJpeg(const QImage& image, bool gray, int qualityFactor, JpegSampling sampling, QByteArray* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    if (qualityFactor < 2 || qualityFactor > 255)
        return imgerr::kBadQFactor;
    // 32-bit rows go to the encoder as they are (the alpha byte is skipped): no full-size copy.
    const QImage::Format f = image.format();
    const bool bgrx = !gray && (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32);
    const QImage src = gray ? image.convertToFormat(QImage::Format_Grayscale8)
        : bgrx              ? image
                            : image.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct cinfo;
    ErrorMgr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return imgerr::kWrite;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(src.width());
    cinfo.image_height = JDIMENSION(src.height());
    cinfo.input_components = gray ? 1 : 4;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, JpegQualityOfFactor(qualityFactor), TRUE);
    if (!gray) {
        const int h = sampling == JpegSampling::S444 ? 1 : sampling == JpegSampling::S422 ? 2 : 4;
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = 1;
        cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
        cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    }
    // Huffman tables made for the picture keep every coefficient of it until the end (two bytes
    // a sample); past 256 MiB of them the standard tables serve, a few percent larger.
    const qint64 quarterSamples = gray   ? 4
        : sampling == JpegSampling::S444 ? 12
        : sampling == JpegSampling::S422 ? 8
                                         : 6;
    const qint64 coefficientBytes = qint64(src.width()) * src.height() * quarterSamples / 2;
    cinfo.optimize_coding = coefficientBytes <= kMaxOptimizedCoefficients ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(src.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    *out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return 0;
}

} // namespace nubo
