/*
 * Plays an animated GIF by reading the whole file into memory and decoding one frame per Next call
 * through a QImageReader on a QBuffer. Open accepts only GIFs of at least two frames within the
 * size limits, and Close clears everything on any refusal. When the frames run out, restart
 * reopens the buffer and makes a new reader from the first frame.
 */
#include "imageview/gifanimation.h"

#include "core/textfile.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/limits.h"

#include <QFile>
#include <QImageReader>

namespace nubo {

namespace {
// An animation is read from memory; larger files are shown as their first frame only.
constexpr qint64 kMaxAnimationBytes = 64LL * 1024 * 1024;
} // namespace

int GifFrameDelayMs(int reportedMs)
{
    // Example: 0 and 10 give 100, 20 stays 20, and a negative delay also gives 100.
    return reportedMs <= 10 ? 100 : reportedMs;
}

GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() = default;

void GifAnimation::Close()
{
    reader_.reset();
    buffer_.close();
    data_.clear();
    frames_ = 0;
    shown_ = 0;
}

bool GifAnimation::Open(const QString& path)
{
    Close();
    PictureInfo info;
    if (GetFileInfo(path, &info) != 0 || info.format != fmt::kGif || !PictureFits(info.width, info.height))
        return false;
    QFile f;
    if (!OpenExact(f, path) || f.size() > kMaxAnimationBytes)
        return false;
    data_ = f.readAll();
    buffer_.setData(data_);
    if (!restart()) {
        Close();
        return false;
    }
    frames_ = reader_->imageCount();
    // A single-frame GIF is refused here, leaving it to be shown as a still picture.
    if (frames_ < 2) {
        Close();
        return false;
    }
    return true;
}

bool GifAnimation::restart()
{
    // The reader reads from buffer_, so it is dropped before the buffer is closed and reopened at
    // its start.
    reader_.reset();
    buffer_.close();
    if (!buffer_.open(QIODevice::ReadOnly))
        return false;
    reader_ = std::make_unique<QImageReader>(&buffer_, "gif");
    shown_ = 0;
    return reader_->canRead();
}

bool GifAnimation::Next(QImage* frame, int* delayMs)
{
    if (!reader_)
        return false;
    if (shown_ >= frames_ || !reader_->canRead()) {
        if (!restart())
            return false;
    }
    QImage img;
    if (!reader_->read(&img) || img.isNull() || !PictureFits(img.width(), img.height()))
        return false;
    ++shown_;
    *frame = img;
    *delayMs = GifFrameDelayMs(reader_->nextImageDelay());
    return true;
}

} // namespace nubo
