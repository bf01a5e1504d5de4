#pragma once
#include "imaging/fileinfo.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <list>

namespace nubo {

// A picture decoded for showing, at the smallest scale that still covers the box it was asked
// for (the whole picture when the box is empty).
struct ViewPicture {
    enum class Notice { None, Gif, PsdTransparency };
    QString path;
    PictureInfo info;  // the file's own facts (width, height, depth, format)
    QSize full;        // the picture's size in pixels
    QImage image;      // the decoded copy, ready to draw; may be smaller than full
    bool placeholder = false; // nothing decoded: a light-gray area of the full size is shown
    bool icon = false;
    Notice notice = Notice::None;
    int error = 0;     // 0 or an imaging error code
    bool shown() const { return !full.isEmpty(); }
    bool covers(QSize display) const;
};

// Decodes one picture for the image window. Safe to call from any thread: it touches no window
// and no shared state. JPEG files are decoded at the DCT scale covering box; upright turns the
// picture as its EXIF orientation says.
ViewPicture DecodeForView(const QString& path, QSize box, bool upright = true);

// Decodes pictures one at a time off the user-interface thread and keeps the last few, so the
// next picture of a sequence can be decoded while the current one is looked at.
class ViewLoader : public QObject {
    Q_OBJECT
public:
    explicit ViewLoader(QObject* parent = nullptr);
    ~ViewLoader() override;

    // A decoded picture that covers the display size, from the kept ones; nullptr when none.
    const ViewPicture* Find(const QString& path, QSize display) const;
    // Asks for a picture now: served at once from the kept ones (true), else decoded in the
    // background and announced by Ready.
    bool Request(const QString& path, QSize box);
    // Decodes a picture in the background when nothing more urgent waits.
    void Prefetch(const QString& path, QSize box);
    // Forgets a file (after it was written).
    void Forget(const QString& path);
    // Waits for the background work (tests, shutdown).
    void WaitIdle();
    // Whether pictures are turned as their EXIF orientation says.
    void SetUpright(bool on) { upright_ = on; }

signals:
    void Ready(const QString& path);

private:
    struct Job {
        QString path;
        QSize box;
        bool upright = true;
    };
    void startNext();
    void finished(const ViewPicture& p, const QDateTime& stamp);
    bool running(const QString& path, QSize box) const;

    QThreadPool pool_;
    std::list<std::pair<ViewPicture, QDateTime>> kept_; // most recent first
    std::list<Job> queue_;
    Job current_;
    bool busy_ = false;
    bool upright_ = true;
    qint64 keptBytesLimit_ = 640LL * 1024 * 1024;
};

} // namespace nubo
