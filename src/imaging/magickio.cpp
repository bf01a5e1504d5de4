/*
 * Bridges the imaging layer to GraphicsMagick and keeps its use of libtiff in line. EnsureMagick
 * must run before any GraphicsMagick call; it sets the process-wide resource limits once. TiffTurn
 * is a scoped lock on one process-wide mutex that also silences libtiff's error and warning
 * handlers, so only one holder at a time runs libtiff code. MagickDecode holds a turn for every
 * read. MagickEncode holds one only for the CALS coder. ToQImage copies the decoded pixels into a
 * QImage of matching kind.
 */
#include "imaging/magickio.h"

#include "imaging/imagingerrors.h"
#include "imaging/limits.h"

#include <mutex>
#include <new>
#include <optional>
#include <string>

#include <Magick++.h>
#include <tiffio.h>

namespace nubo {

namespace {

// GraphicsMagick holds 8 bytes a pixel: 128 megapixels.
constexpr qint64 kMagickMemory = 1024LL * 1024 * 1024;

// A function-local static, so it is built on first use from any thread; TiffTurn and EnsureMagick
// share it.
std::mutex& tiffLock()
{
    static std::mutex lock;
    return lock;
}

void silenceTiff()
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

} // namespace

// The mutex is locked before the handlers are cleared and released only after they are cleared
// again, so no other thread sees them non-null between turns. std::mutex is not recursive, so a
// thread holding a TiffTurn must not make a second one.
TiffTurn::TiffTurn()
{
    tiffLock().lock();
    // libtiff's own handler prints to stderr until something else is set.
    silenceTiff();
}

TiffTurn::~TiffTurn()
{
    silenceTiff();
    tiffLock().unlock();
}

void EnsureMagick()
{
    static std::once_flag once;
    // Concurrent first callers block until the one running the lambda finishes, so no caller
    // proceeds with limits unset.
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxPicturePixels);
        MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, kMaxSide);
        MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, kMaxSide);
        // Decoding stays in memory, and within a budget: a hostile header must neither fill the
        // disk with a pixel cache nor take the machine's memory.
        MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, kMagickMemory);
        MagickLib::SetMagickResourceLimit(MagickLib::MapResource, kMagickMemory);
        // One thread per operation.
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
        // Initialisation can point libtiff's handlers elsewhere, so they are cleared again under
        // the same lock TiffTurn uses.
        const std::lock_guard<std::mutex> turn(tiffLock());
        silenceTiff();
    });
}

namespace {

QImage ToQImage(Magick::Image& img)
{
    // PictureFits refuses zero and oversized sizes before any buffer is sized from w and h.
    const int w = int(img.columns()), h = int(img.rows());
    if (!PictureFits(w, h))
        return QImage();
    const MagickLib::ImageType type = img.type();
    // Bilevel and grayscale pictures export one intensity channel; every other type exports RGB,
    // or RGBA when it has a matte.
    const bool gray = type == MagickLib::BilevelType || type == MagickLib::GrayscaleType;
    if (gray) {
        QImage out(w, h, QImage::Format_Grayscale8);
        if (out.isNull())
            return out;
        std::vector<unsigned char> buf(size_t(w) * size_t(h));
        img.write(0, 0, unsigned(w), unsigned(h), "I", MagickLib::CharPixel, buf.data());
        for (int y = 0; y < h; ++y)
            std::memcpy(out.scanLine(y), buf.data() + size_t(y) * size_t(w), size_t(w));
        return out;
    }
    const bool alpha = img.matte();
    QImage out(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (out.isNull())
        return out;
    const int bpp = alpha ? 4 : 3;
    std::vector<unsigned char> buf(size_t(w) * size_t(h) * size_t(bpp));
    img.write(0, 0, unsigned(w), unsigned(h), alpha ? "RGBA" : "RGB", MagickLib::CharPixel, buf.data());
    // Rows are copied one by one because QImage pads each scan line to 4 bytes. For example, RGB
    // at width 4001 packs 12003 bytes a row, but the scan line holds 12004.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), buf.data() + size_t(y) * size_t(w) * size_t(bpp), size_t(w) * size_t(bpp));
    return out;
}

} // namespace

int MagickDecode(const QByteArray& data, const char* coder, int density, QImage* out)
{
    EnsureMagick();
    const TiffTurn turn;
    try {
        Magick::Blob blob(data.constData(), size_t(data.size()));
        Magick::Image img;
        // Only the first page or frame is read.
        img.subImage(0);
        img.subRange(1);
        // The density is set before the read so that vector coders rasterize at it.
        if (density > 0)
            img.density(Magick::Geometry(unsigned(density), unsigned(density)));
        if (coder)
            img.magick(coder);
        // A warning leaves the read's result in img, and the size checks below still judge it.
        try {
            img.read(blob);
        } catch (const Magick::Warning&) {
            // A warning still leaves a picture (a short last strip, an odd tag).
        }
        if (img.columns() == 0 || img.rows() == 0)
            return imgerr::kRead;
        if (!PictureFits(img.columns(), img.rows()))
            return imgerr::kNoMemory;
        QImage q = ToQImage(img);
        // A null result here also covers a failed QImage allocation.
        if (q.isNull())
            return imgerr::kNoMemory;
        *out = q;
        return 0;
    } catch (const Magick::ErrorResourceLimit&) {
        return imgerr::kNoMemory;
    } catch (const Magick::ErrorMissingDelegate&) {
        return imgerr::kUnavailable;
    } catch (const Magick::ErrorCorruptImage&) {
        return imgerr::kRead;
    } catch (const std::exception&) {
        return imgerr::kRead;
    }
}

int MagickEncode(const QImage& image, int bits, const char* coder, QByteArray* out)
{
    EnsureMagick();
    if (image.isNull())
        return imgerr::kNoBitmap;
    // Only the coders that write through libtiff need their turn; the others run side by side.
    std::optional<TiffTurn> turn;
    if (qstrcmp(coder, "CALS") == 0) // its G4 data comes from the TIFF coder
        turn.emplace();
    try {
        const bool alpha = bits == 32;
        // Only 32 bits keeps alpha; every other depth is exported as 8-bit RGB.
        const QImage src = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        if (src.isNull()) // the widened copy did not fit in memory
            return imgerr::kNoMemory;
        const int w = src.width(), h = src.height();
        const size_t rowBytes = size_t(w) * size_t(alpha ? 4 : 3);
        // Rows without padding are handed over as they are; others are packed first.
        std::vector<unsigned char> packed;
        const unsigned char* pixels = src.constBits();
        // For example, width 101 RGB gives 303 row bytes against a 304-byte scan line, so it is
        // packed; width 100 gives exactly 300 and is passed directly.
        if (size_t(src.bytesPerLine()) != rowBytes) {
            packed.resize(rowBytes * size_t(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(packed.data() + size_t(y) * rowBytes, src.constScanLine(y), rowBytes);
            pixels = packed.data();
        }
        Magick::Image img(unsigned(w), unsigned(h), alpha ? "RGBA" : "RGB", MagickLib::CharPixel, pixels);
        img.magick(coder);
        // 1 becomes bilevel; 4 and 8 are quantized without dithering to 16 or 256 colours and
        // stored as a palette; 16, 24 and anything else are written as true colour.
        switch (bits) {
        case 1:
            img.type(MagickLib::BilevelType);
            break;
        case 4:
        case 8:
            img.quantizeColors(bits == 4 ? 16 : 256);
            img.quantizeDither(false);
            img.quantize();
            img.type(MagickLib::PaletteType);
            break;
        case 32:
            img.type(MagickLib::TrueColorMatteType);
            break;
        default:
            img.type(MagickLib::TrueColorType);
            break;
        }
        if (bits == 4)
            img.depth(8);
        Magick::Blob blob;
        img.write(&blob);
        *out = QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        // An empty blob counts as a failed write.
        return out->isEmpty() ? imgerr::kWrite : 0;
    } catch (const std::bad_alloc&) {
        return imgerr::kNoMemory;
    } catch (const Magick::ErrorResourceLimit&) {
        return imgerr::kNoMemory;
    } catch (const std::exception&) {
        return imgerr::kWrite;
    }
}

} // namespace nubo
