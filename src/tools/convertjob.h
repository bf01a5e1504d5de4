#pragma once
#include "tools/conversion.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace nubo {

class ImageSurface;

// The size a picture is shown at inside a box, keeping its proportions.
QSize FitPreview(const QSize& box, int pictureWidth, int pictureHeight);

// Writes the picture held in a surface to a target.
// - A single conversion (serial false) replaces an existing target through a complete
//   temporary file; the user has confirmed it.
// - In serial conversion an existing target's old version goes to the trash once the new file
//   is complete, and in overwrite mode the source goes to the trash once its converted file
//   stands under the other name. *trashError receives the error of that last step (0 when
//   there was none); the conversion itself has succeeded then.
// - With add-image on an existing target other than the source, the picture is appended.
// 0 or an imaging or file error number; on an error the target is as it was.
// - keepOld false (the user agreed after the trash refused it): an existing target of a serial
//   run is replaced without keeping its old version.
[[nodiscard]] int WriteConverted(const ImageSurface& surface, const QString& source, const QString& target,
    const SaveParams& params, const QSize& stamp, int stampBits, bool serial, bool overwriteMode, int* trashError,
    bool keepOld = true);

// A serial run: what every picture of it is converted with.
struct ConvJobSpec {
    ConvChoices choices;          // format row, flavor, quality, add-image, stamp
    bool perPictureBits = true;   // each picture at its own depth (else choices.bits)
    bool overwriteMode = false;   // 上書き保存ﾓｰﾄﾞ
    QString outputFolder;         // empty: beside the source
    QSize previewBox;             // previews and stamps are fitted into it; empty: none
    QSize stampSize;              // a fixed stamp size; empty: the preview's
    bool replaceForGood = false; // an existing target's old version is not kept (asked first)
};

struct ConvItemResult {
    int index = 0;
    QString source;
    QString target;
    int loadError = 0;  // the picture could not be loaded
    int saveError = 0;  // the picture could not be written
    int trashError = 0; // the old version could not be moved to the trash (with saveError:
                        // of the target, which was then left as it was; else of the source)
    int width = 0, height = 0, bits = 0, format = 0; // the source's file information
    int savedBits = 0;
    QImage preview;
    bool ok() const { return loadError == 0 && saveError == 0; }
};

// The file a picture of a serial run is written to.
QString TargetFor(const QString& source, const ConvJobSpec& job);

// The pictures of a serial run grouped by the file they are written to, however the list names
// it, each group in list order except that a picture that is its own target comes first. A
// group is converted by one thread, so each picture replaces the one before as a serial run would.
QList<QList<int>> TargetGroups(const QStringList& sources, const ConvJobSpec& job);

// Converts one picture of a serial run (callable from any thread).
ConvItemResult ConvertOne(const QString& source, int index, const ConvJobSpec& job);

// Converts a list of pictures on several threads. itemDone comes on the runner's thread in the
// order the pictures finish; finished follows the last one, also after Stop.
class ConversionRunner : public QObject {
    Q_OBJECT
public:
    explicit ConversionRunner(QObject* parent = nullptr);
    ~ConversionRunner() override;

    // threads 0: one per core.
    void Start(const QStringList& sources, const ConvJobSpec& job, int threads = 0);
    // No further picture is started; the ones under way finish.
    void Stop();
    bool Running() const;
    // Blocks until the run has ended and its signals are delivered (command line, tests).
    void Wait();

    int Done() const { return done_; }
    int Failed() const { return failed_; }
    int Total() const { return total_; }

signals:
    void itemDone(const nubo::ConvItemResult& result);
    void finished(bool stopped);

private:
    struct Run;
    void deliver(const ConvItemResult& r);
    std::shared_ptr<Run> run_;
    QThreadPool pool_;
    int done_ = 0, failed_ = 0, total_ = 0;
    bool running_ = false;
};

} // namespace nubo

Q_DECLARE_METATYPE(nubo::ConvItemResult)
