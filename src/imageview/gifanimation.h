#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QImageReader;

namespace nubo {

// How long a GIF frame stays: the delay it asks for, and 100 ms for none (0 or 10 ms), as
// browsers show such files.
int GifFrameDelayMs(int reportedMs);

// The frames of an animated GIF, decoded one at a time as they are shown (never all held), each
// composed over the ones before; after the last it starts again.
class GifAnimation {
public:
    GifAnimation();
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    // True when the file is a GIF of more than one frame; the animation then starts.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return reader_ != nullptr; }
    int FrameCount() const { return frames_; }
    // The next frame and how long it stays; false when the file fails to decode further.
    bool Next(QImage* frame, int* delayMs);

private:
    bool restart();

    QByteArray data_;
    QBuffer buffer_;
    std::unique_ptr<QImageReader> reader_;
    int frames_ = 0;
    int shown_ = 0; // frames read since the last start
};

} // namespace nubo
