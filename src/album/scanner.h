#pragma once
// Pictures from a scanner through SANE: the sources it knows, and a scan on a worker thread
// with progress and cancel. The frames SANE hands over (grey, colour, line art, 8 or 16 bits,
// one pass or three) are assembled into one QImage.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace nubo::album {

// One scanner source as SANE names it.
struct ScanSource {
    QString name; // the device name to open
    QString vendor, model, type;
    // "vendor model (type) - name" for the source list.
    QString Label() const;
};

// The imaging error code for a SANE status (0 for success).
int ScanErrorCode(int saneStatus);

// The sources SANE finds (local and network); 0 or an imaging error code.
[[nodiscard]] int ListScanSources(QList<ScanSource>* sources);

// The parameters of one frame, as SANE gives them.
struct ScanFrame {
    enum Format { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };
    int format = Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1: not known until the frame ends
    int depth = 8; // 1, 8 or 16
};

// Builds a picture from the frames of one scan. Grey frames of depth 1 are line art (a set bit
// is black); 16-bit samples are in this machine's byte order; a colour picture may come as one
// RGB frame or as separate red, green and blue frames.
class FrameAssembler {
public:
    // Starts a frame; false (with error set) when its parameters cannot be a picture.
    bool Begin(const ScanFrame& frame);
    // Bytes of the current frame, in any pieces.
    void Add(const char* data, qsizetype size);
    // Ends the current frame.
    void End();
    // The picture once the last frame has ended (null before, or after an error).
    QImage Picture() const;
    int Error() const { return error_; }

private:
    void putLine(const uchar* line, int y);

    ScanFrame frame_;
    QImage image_;
    QByteArray pending_;
    int y_ = 0;
    int error_ = 0;
    bool done_ = false;
};

// The outcome of a scan.
struct ScanResult {
    QImage image;
    int error = 0; // 0, or an imaging error code (20090 when cancelled)
};

// Scans one picture from a source. options are set by name before the scan ("mode" = "Color",
// "depth" = "16" ...); options a source lacks are passed over. progress (0..100) is called on
// the scanning thread; the scan stops soon after *stop becomes true.
ScanResult ScanPicture(const QString& source, const QList<QPair<QString, QString>>& options,
    const std::atomic<bool>* stop = nullptr, const std::function<void(int percent)>& progress = {});

// A scan on a worker thread. Progress and Finished arrive on the thread that made the job.
class ScanJob : public QObject {
    Q_OBJECT
public:
    explicit ScanJob(QObject* parent = nullptr);
    ~ScanJob() override;

    void Start(const QString& source, const QList<QPair<QString, QString>>& options = {});
    // Asks the scan to stop; Finished follows with error 20090.
    void Cancel() { stop_ = true; }
    bool Running() const { return running_; }

signals:
    void Progress(int percent);
    void Finished(const nubo::album::ScanResult& result);

private:
    std::atomic<bool> stop_ { false };
    bool running_ = false;
    std::thread thread_;
};

} // namespace nubo::album
