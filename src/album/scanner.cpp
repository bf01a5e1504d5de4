/*
 * Drives SANE to list scanner sources and to scan one picture, assembling the frames it returns
 * into a QImage, with a thread wrapper that reports back on the owner's thread. Every SANE call
 * runs inside a SaneScope, which holds one process-wide mutex and brackets the work with sane_init
 * and sane_exit, so a listing and a scan never overlap. ScanPicture opens the device, sets the
 * named options, then runs sane_start, sane_get_parameters and sane_read for each frame, feeding
 * the bytes to a FrameAssembler through Begin, Add and End. The picture is taken only after the
 * last frame ends. ScanJob runs ScanPicture on a std::thread, shares the stop flag with it, and
 * posts Finished back through a queued call.
 */
#include "album/scanner.h"

#include "imaging/limits.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace nubo::album {

namespace {

// SANE is not made for several threads at once: one user at a time, each between its own
// sane_init and sane_exit (which also reads the configuration afresh).
std::mutex& SaneLock()
{
    // A function-local static, so the mutex is built on first use whatever the order of static
    // initialisation.
    static std::mutex m;
    return m;
}

class SaneScope {
public:
    // The lock is taken in the member initialiser before sane_init runs, so initialisation is
    // serialised too; a failed init is kept in status_ for the caller to check.
    SaneScope()
        : lock_(SaneLock())
    {
        SANE_Int version = 0;
        status_ = sane_init(&version, nullptr);
    }
    ~SaneScope()
    {
        // sane_exit only follows a successful init; the lock is released after this body, when
        // lock_ is destroyed.
        if (status_ == SANE_STATUS_GOOD)
            sane_exit();
    }
    SaneScope(const SaneScope&) = delete;
    SaneScope& operator=(const SaneScope&) = delete;
    SANE_Status Status() const { return status_; }

private:
    // Declared first, so it is built before status_ and before the constructor body calls
    // sane_init.
    std::lock_guard<std::mutex> lock_;
    SANE_Status status_ = SANE_STATUS_GOOD;
};

QString Text(const char* s)
{
    // SANE device fields may be null; those become empty strings.
    return s ? QString::fromUtf8(s) : QString();
}

// Sets one option by name from its text; options the device lacks or will not take are passed
// over (a source without a "depth" option still scans).
void SetOption(SANE_Handle h, const QString& name, const QString& value)
{
    const QByteArray key = name.toUtf8();
    // Option 0 holds the option count, so the search starts at 1 and ends when the descriptor
    // lookup returns null past the last option.
    for (SANE_Int n = 1;; ++n) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, n);
        if (!d)
            return;
        // Options without a name, such as group headings, are skipped.
        if (!d->name || std::strcmp(d->name, key.constData()) != 0)
            continue;
        // The first option with the name decides: one that is inactive or read-only ends the
        // search without setting anything.
        if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
            return;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            // Only "1" or "true" in any case turns a bool on; every other text, "yes" included,
            // turns it off.
            SANE_Bool b = (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                ? SANE_TRUE
                : SANE_FALSE;
            sane_control_option(h, n, SANE_ACTION_SET_VALUE, &b, &info);
            return;
        }
        case SANE_TYPE_INT: {
            SANE_Int v = value.toInt();
            // Only single-word options are set; an array option is left as the device has it. Text
            // that is not a number becomes 0.
            if (d->size == sizeof(SANE_Word))
                sane_control_option(h, n, SANE_ACTION_SET_VALUE, &v, &info);
            return;
        }
        case SANE_TYPE_FIXED: {
            // SANE_FIX scales by 65536, so "2.5" is sent as 163840.
            SANE_Fixed v = SANE_FIX(value.toDouble());
            if (d->size == sizeof(SANE_Word))
                sane_control_option(h, n, SANE_ACTION_SET_VALUE, &v, &info);
            return;
        }
        case SANE_TYPE_STRING: {
            QByteArray buf = value.toUtf8();
            // d->size counts the terminating zero: an option of size 8 takes at most 7 bytes of
            // text, and longer text is not set at all. The buffer is then padded to the full size.
            if (d->size <= 0 || buf.size() >= d->size)
                return;
            buf.resize(d->size, '\0');
            sane_control_option(h, n, SANE_ACTION_SET_VALUE, buf.data(), &info);
            return;
        }
        default:
            return;
        }
    }
}

} // namespace

QString ScanSource::Label() const
{
    QString label = (vendor + QLatin1Char(' ') + model).trimmed();
    if (label.isEmpty())
        label = name;
    // With empty vendor and model, type "flatbed" and name "x", the label ends as "x (flatbed) -
    // x"; only a source with nothing but a name stays just its name.
    if (!type.isEmpty())
        label += QStringLiteral(" (") + type + QLatin1Char(')');
    // Two devices of one model differ only by their names.
    if (label != name)
        label += QStringLiteral(" - ") + name;
    return label;
}

int ScanErrorCode(int status)
{
    // Each listed status has its own code; any status not listed maps to 20080.
    switch (status) {
    case SANE_STATUS_GOOD:
        return 0;
    case SANE_STATUS_CANCELLED:
        return 20090;
    case SANE_STATUS_NO_MEM:
        return 20081;
    case SANE_STATUS_INVAL:
        return 20087;
    case SANE_STATUS_UNSUPPORTED:
        return 20085;
    case SANE_STATUS_ACCESS_DENIED:
        return 20084;
    default: // busy, jammed, out of paper, cover open, I/O errors
        return 20080;
    }
}

int ListScanSources(QList<ScanSource>* sources)
{
    // Cleared first, so any failure returns an empty list.
    sources->clear();
    SaneScope sane;
    if (sane.Status() != SANE_STATUS_GOOD)
        return 20079;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD)
        return ScanErrorCode(st);
    // The device list is a null-terminated array.
    for (int i = 0; list && list[i]; ++i)
        sources->append({ Text(list[i]->name), Text(list[i]->vendor), Text(list[i]->model), Text(list[i]->type) });
    return 0;
}

bool FrameAssembler::Begin(const ScanFrame& f)
{
    // Red, green and blue are the separate passes of a three-pass colour scan.
    const bool colourPart = f.format == ScanFrame::Red || f.format == ScanFrame::Green || f.format == ScanFrame::Blue;
    const int channels = f.format == ScanFrame::Rgb ? 3 : 1;
    const bool known = f.format >= ScanFrame::Gray && f.format <= ScanFrame::Blue;
    const bool depthOk = f.depth == 1 || f.depth == 8 || f.depth == 16;
    // The bytes a line needs are pixels × channels × bits, rounded up to whole bytes: 100 line-art
    // pixels need (100+7)/8 = 13 bytes, and 100 RGB pixels at 16 bits need 600. A larger
    // bytesPerLine is allowed, because Add steps by bytesPerLine and so skips the padding.
    const qint64 need = (qint64(f.pixelsPerLine) * channels * f.depth + 7) / 8;
    // A negative (unknown) line count starts the picture at one line; Add doubles it as lines
    // arrive.
    const int lines = f.lines < 0 ? 1 : f.lines;
    if (!known || !depthOk || f.pixelsPerLine <= 0 || f.lines == 0 || f.bytesPerLine < need
        || !PictureFits(f.pixelsPerLine, lines)) {
        error_ = 20011;
        return false;
    }
    // A fresh picture is made for the first frame and for each grey or RGB frame; a red, green or
    // blue pass reuses the picture the earlier passes filled.
    if (image_.isNull() || !colourPart) {
        // A new picture: grey frames keep their depth; colour is held as 8 or 16 bits a channel.
        QImage::Format format = f.format == ScanFrame::Gray
            ? (f.depth == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8)
            : (f.depth == 16 ? QImage::Format_RGBX64 : QImage::Format_RGB32);
        image_ = QImage(f.pixelsPerLine, lines, format);
        if (image_.isNull()) {
            error_ = 20001;
            return false;
        }
        // Colour passes start from black, so channels no pass has written stay zero; grey and RGB
        // frames start white.
        image_.fill(colourPart ? Qt::black : Qt::white);
    } else if (image_.width() != f.pixelsPerLine || (f.lines >= 0 && image_.height() != f.lines)) {
        // The passes of one colour picture must agree.
        error_ = 20011;
        return false;
    }
    // Resets the per-frame state. error_ is not cleared, so once set it stays set for Add, End and
    // Picture.
    frame_ = f;
    pending_.clear();
    y_ = 0;
    done_ = false;
    return true;
}

void FrameAssembler::Add(const char* data, qsizetype size)
{
    if (error_ || image_.isNull())
        return;
    // Bytes gather in pending_ and only whole lines are drawn; a remainder waits. With 13-byte
    // lines and 20-byte pieces, the first call draws one line and keeps 7 bytes, and the second
    // draws two lines from 27 bytes and keeps 1.
    pending_.append(data, size);
    qsizetype used = 0;
    while (pending_.size() - used >= frame_.bytesPerLine) {
        if (y_ >= image_.height()) {
            if (frame_.lines >= 0)
                break; // more than the frame promised: the rest is dropped
            // The picture doubles, for example from 1000 to 2000 lines; PictureFits refuses a size
            // beyond the imaging limits before any copy is tried.
            if (!PictureFits(image_.width(), qint64(image_.height()) * 2)) {
                error_ = 20001;
                return;
            }
            // A hand scanner: the picture grows as lines arrive.
            QImage grown = image_.copy(0, 0, image_.width(), image_.height() * 2);
            if (grown.isNull()) {
                error_ = 20001;
                return;
            }
            image_ = grown;
        }
        putLine(reinterpret_cast<const uchar*>(pending_.constData() + used), y_++);
        used += frame_.bytesPerLine;
    }
    // The consumed bytes are removed once, after the loop, rather than line by line.
    pending_.remove(0, used);
}

void FrameAssembler::putLine(const uchar* in, int y)
{
    const int w = image_.width();
    const int depth = frame_.depth;
    // Every sample is first widened to 0..65535 and then narrowed to the picture's format: an
    // 8-bit 200 becomes 200×257 = 51400, and 51400>>8 gives 200 again.
    auto sample = [&](int index) -> int { // 0..65535
        if (depth == 16) {
            quint16 v;
            // memcpy avoids an unaligned read; the value is in native byte order.
            std::memcpy(&v, in + 2 * index, 2);
            return v;
        }
        if (depth == 8)
            return in[index] * 257;
        // Bits are read most significant first: pixel 0 is bit 7 of byte 0, and pixel 9 is bit 6
        // of byte 1.
        const bool bit = (in[index / 8] >> (7 - index % 8)) & 1;
        return bit ? 65535 : 0;
    };
    uchar* out = image_.scanLine(y);
    switch (frame_.format) {
    case ScanFrame::Gray:
        for (int x = 0; x < w; ++x) {
            int v = sample(x);
            if (depth == 1)
                v = 65535 - v; // line art: a set bit is black
            // Begin picked the format from the depth, so 1-bit and 8-bit grey are both stored as 8
            // bits.
            if (image_.format() == QImage::Format_Grayscale16)
                reinterpret_cast<quint16*>(out)[x] = quint16(v);
            else
                out[x] = uchar(v >> 8);
        }
        break;
    case ScanFrame::Rgb:
        for (int x = 0; x < w; ++x) {
            const int r = sample(3 * x), g = sample(3 * x + 1), b = sample(3 * x + 2);
            if (image_.format() == QImage::Format_RGBX64)
                reinterpret_cast<QRgba64*>(out)[x] = QRgba64::fromRgba64(quint16(r), quint16(g), quint16(b), 65535);
            else
                reinterpret_cast<QRgb*>(out)[x] = qRgb(r >> 8, g >> 8, b >> 8);
        }
        break;
    default: {
        // Only this pass's channel is replaced; the other two are read back from the pixel, so
        // earlier passes survive.
        const int channel = frame_.format - ScanFrame::Red; // 0 red, 1 green, 2 blue
        for (int x = 0; x < w; ++x) {
            const int v = sample(x);
            if (image_.format() == QImage::Format_RGBX64) {
                QRgba64& p = reinterpret_cast<QRgba64*>(out)[x];
                p = QRgba64::fromRgba64(channel == 0 ? quint16(v) : p.red(), channel == 1 ? quint16(v) : p.green(),
                    channel == 2 ? quint16(v) : p.blue(), 65535);
            } else {
                QRgb& p = reinterpret_cast<QRgb*>(out)[x];
                const int c = v >> 8;
                p = qRgb(channel == 0 ? c : qRed(p), channel == 1 ? c : qGreen(p), channel == 2 ? c : qBlue(p));
            }
        }
        break;
    }
    }
}

void FrameAssembler::End()
{
    if (error_ || image_.isNull())
        return;
    // A frame of unknown length is cut to the lines actually received, and one with no lines
    // fails.
    if (frame_.lines < 0) {
        if (y_ == 0) {
            error_ = 20011;
            return;
        }
        image_ = image_.copy(0, 0, image_.width(), y_);
    }
    // A partial line left in the buffer is dropped.
    pending_.clear();
    // A frame whose lastFrame is false leaves Picture null until a later frame ends.
    done_ = frame_.lastFrame;
}

QImage FrameAssembler::Picture() const
{
    return done_ && !error_ ? image_ : QImage();
}

ScanResult ScanPicture(const QString& source, const QList<QPair<QString, QString>>& options,
    const std::atomic<bool>* stop, const std::function<void(int)>& progress)
{
    ScanResult result;
    SaneScope sane;
    if (sane.Status() != SANE_STATUS_GOOD) {
        result.error = 20079;
        return result;
    }
    SANE_Handle h = nullptr;
    const QByteArray name = source.toUtf8();
    // An invalid device name gets 20082 rather than the mapped code.
    SANE_Status st = sane_open(name.constData(), &h);
    if (st != SANE_STATUS_GOOD || !h) {
        result.error = st == SANE_STATUS_INVAL ? 20082 : ScanErrorCode(st);
        return result;
    }
    // Options are set before sane_start, in the given order; failures are ignored, so an option
    // may keep the device's own value.
    for (const auto& [key, value] : options)
        SetOption(h, key, value);

    FrameAssembler frames;
    // Any buffer size works, because Add keeps partial lines between reads.
    std::vector<SANE_Byte> buf(64 * 1024);
    int lastPercent = -1;
    qint64 read = 0;
    bool cancelled = false;
    // One turn per frame: three for a three-pass scan, one otherwise.
    for (;;) {
        st = sane_start(h);
        if (st != SANE_STATUS_GOOD)
            break;
        SANE_Parameters p {};
        st = sane_get_parameters(h, &p);
        if (st != SANE_STATUS_GOOD)
            break;
        const ScanFrame f { int(p.format), p.last_frame != SANE_FALSE, p.bytes_per_line, p.pixels_per_line, p.lines,
            p.depth };
        if (!frames.Begin(f)) {
            sane_cancel(h);
            break;
        }
        const bool pass = f.format >= ScanFrame::Red && f.format <= ScanFrame::Blue;
        // read accumulates across the passes, so the percent climbs over all three: 300 lines of
        // 1000 bytes give a total of 900000, and the end of the red pass shows 33%. With no known
        // line count the total is 0 and no percent is reported here.
        const qint64 total = f.lines > 0 ? qint64(f.bytesPerLine) * f.lines * (pass ? 3 : 1) : 0;
        for (;;) {
            // sane_cancel is called once; the next sane_read then returns a status other than
            // good, which ends the read loop.
            if (stop && stop->load() && !cancelled) {
                cancelled = true;
                sane_cancel(h);
            }
            SANE_Int len = 0;
            st = sane_read(h, buf.data(), SANE_Int(buf.size()), &len);
            if (st != SANE_STATUS_GOOD)
                break;
            frames.Add(reinterpret_cast<const char*>(buf.data()), len);
            read += len;
            if (frames.Error()) {
                sane_cancel(h);
                break;
            }
            if (progress && total > 0) {
                const int percent = int(std::min<qint64>(100, read * 100 / total));
                if (percent != lastPercent)
                    progress(lastPercent = percent);
            }
        }
        // Any status other than EOF leaves the frame unfinished, so End is not called.
        if (st != SANE_STATUS_EOF || frames.Error())
            break;
        frames.End();
        if (f.lastFrame)
            break;
    }
    // Cancellation outranks an assembler error, which in turn outranks a SANE status.
    if (cancelled)
        result.error = 20090;
    else if (frames.Error())
        result.error = frames.Error();
    else if (st != SANE_STATUS_EOF && st != SANE_STATUS_GOOD)
        result.error = ScanErrorCode(st);
    else
        result.image = frames.Picture();
    // A run that ends with no error and yet no picture is reported as an I/O error when the last
    // status was EOF.
    if (!result.error && result.image.isNull())
        result.error = ScanErrorCode(st == SANE_STATUS_EOF ? SANE_STATUS_IO_ERROR : st);
    if (!cancelled)
        sane_cancel(h); // ends the scan (SANE asks for it after the last frame too)
    sane_close(h);
    // Without an error, a final 100 is always reported, including for scans whose length was
    // unknown.
    if (progress && !result.error && lastPercent != 100)
        progress(100);
    return result;
}

ScanJob::ScanJob(QObject* parent)
    : QObject(parent)
{
}

ScanJob::~ScanJob()
{
    // Setting stop_ ends a running scan soon; the destructor then blocks until the worker returns.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void ScanJob::Start(const QString& source, const QList<QPair<QString, QString>>& options)
{
    // A second Start during a scan is ignored. running_ is set here and cleared in the queued
    // call, both on the owner's thread.
    if (running_)
        return;
    // The earlier worker has returned, but its std::thread must still be joined; assigning to a
    // joinable std::thread terminates the program.
    if (thread_.joinable())
        thread_.join();
    stop_ = false;
    running_ = true;
    // source and options are copied into the lambda, so the worker keeps no reference to the
    // caller's lists.
    thread_ = std::thread([this, source, options] {
        // Progress is emitted on the worker thread; Qt queues it to receivers that live on other
        // threads.
        const ScanResult r = ScanPicture(source, options, &stop_, [this](int percent) { emit Progress(percent); });
        // Posted to this object's thread, so running_ turns false and Finished fires there, with a
        // copy of the result.
        QMetaObject::invokeMethod(
            this,
            [this, r] {
                running_ = false;
                emit Finished(r);
            },
            Qt::QueuedConnection);
    });
}

} // namespace nubo::album
