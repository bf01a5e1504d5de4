#include "tools/convertjob.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/tempfile.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/surface.h"

#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

QSize FitPreview(const QSize& box, int pw, int ph)
{
    if (box.isEmpty() || pw <= 0 || ph <= 0)
        return {};
    const double w = box.width(), h = box.height();
    const double hh = w * ph / pw;
    QSizeF s = h > hh ? QSizeF(w, hh) : QSizeF(h * pw / ph, h);
    return QSize(std::max(1, qRound(s.width())), std::max(1, qRound(s.height())));
}

namespace {

int Save(const ImageSurface& s, const QString& path, const SaveParams& p, const QSize& stamp, int stampBits)
{
    if (p.saveStamp && !stamp.isEmpty())
        return s.SaveWithStamp(path, p.format, p.bits, p.quality, stamp.width(), stamp.height(), stampBits);
    return s.Save(path, p.format, p.bits, p.quality, p.addImage);
}

bool existsNoFollow(const QString& path, struct stat* st = nullptr)
{
    struct stat local;
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    return ok && ::lstat(native.constData(), st ? st : &local) == 0;
}

// Writes a complete new file beside the target, sends the old version to the trash and puts
// the new file in its place. The new file has no name until then (see OpenFolderTemp), so a
// run killed on the way leaves nothing in the user's folder.
int ReplaceKeepingOld(const ImageSurface& s, const QString& target, const SaveParams& p, const QSize& stamp,
    int stampBits, bool keepOld, int* trashError)
{
    QByteArray data;
    const QSize withStamp = p.saveStamp ? stamp : QSize();
    if (const int rc = s.EncodeFile(target, p.format, p.bits, p.quality, withStamp, stampBits, &data); rc != 0)
        return rc;
    bool ok = true;
    const QByteArray native = NativeName(target, &ok);
    if (!ok)
        return imgerr::kBadName;
    QByteArray name;
    const int fd = OpenFolderTemp(NativeName(DirectoryPart(target)), 0666, &name);
    if (fd < 0)
        return imgerr::kWrite;
    auto drop = qScopeGuard([&] {
        ::close(fd);
        DropFolderTemp(name);
    });
    if (!WriteAllBytes(FileWriter::System(), fd, data.constData(), std::size_t(data.size())) || ::fsync(fd) != 0)
        return imgerr::kWrite;
    // Keep the old file's permissions on the new one.
    struct stat old;
    if (::stat(native.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    if (const int t = keepOld ? DeleteToTrash(target) : 0; t != 0) {
        // Nothing is replaced that could not be kept.
        *trashError = t;
        return t;
    }
    if (const int err = PlaceFolderTemp(fd, name, native); err != 0)
        return ErrorFromErrno(err);
    name.clear(); // placed: nothing to drop
    return 0;
}

} // namespace

int WriteConverted(const ImageSurface& s, const QString& source, const QString& target, const SaveParams& p,
    const QSize& stamp, int stampBits, bool serial, bool overwriteMode, int* trashError, bool keepOld)
{
    *trashError = 0;
    if (target.isEmpty())
        return imgerr::kBadName;
    const bool exists = existsNoFollow(target);
    // Only formats that keep several pictures (the TIFF kinds) take a new one; any other target
    // is replaced as a whole, its old version kept in the trash.
    const FormatRecord* record = FindFormat(p.format);
    const bool append = p.addImage && exists && target != source && record && record->appendPage;
    int rc;
    if (serial && exists && !append) {
        rc = ReplaceKeepingOld(s, target, p, stamp, stampBits, keepOld, trashError);
        if (rc != 0)
            return rc;
    } else {
        SaveParams q = p;
        q.addImage = append;
        if ((rc = Save(s, target, q, stamp, stampBits)) != 0)
            return rc;
    }
    if (serial && overwriteMode && target != source && existsNoFollow(source))
        *trashError = DeleteToTrash(source);
    return 0;
}

QString TargetFor(const QString& source, const ConvJobSpec& job)
{
    const QList<ConvFormat>& formats = ConversionFormats();
    if (job.choices.formatIndex < 0 || job.choices.formatIndex >= formats.size())
        return QString();
    const QString t = SerialTarget(source, formats[job.choices.formatIndex].extension, job.overwriteMode);
    return job.outputFolder.isEmpty() ? t : JoinPath(job.outputFolder, FileNamePart(t));
}

ConvItemResult ConvertOne(const QString& source, int index, const ConvJobSpec& job)
{
    ConvItemResult r;
    r.index = index;
    r.source = source;
    const QList<ConvFormat>& formats = ConversionFormats();
    if (job.choices.formatIndex < 0 || job.choices.formatIndex >= formats.size()) {
        r.saveError = imgerr::kBadParameter;
        return r;
    }
    r.target = TargetFor(source, job);
    ImageSurface s;
    if ((r.loadError = s.Load(source)) != 0)
        return r;
    r.width = s.InfoWidth() > 0 ? s.InfoWidth() : s.BitmapWidth();
    r.height = s.InfoHeight() > 0 ? s.InfoHeight() : s.BitmapHeight();
    r.bits = s.InfoBits() > 0 ? s.InfoBits() : s.BitmapBits();
    r.format = s.InfoFormat();
    ConvChoices c = job.choices;
    if (job.perPictureBits)
        c.bits = DepthForPicture(c.formatIndex, s.BitmapBits());
    const SaveParams p = TakeSaveParams(c);
    r.savedBits = p.bits;
    const QSize fitted = FitPreview(job.previewBox, s.BitmapWidth(), s.BitmapHeight());
    const QSize stamp = job.stampSize.isEmpty() ? fitted : job.stampSize;
    r.saveError = WriteConverted(
        s, source, r.target, p, stamp, s.BitmapBits(), true, job.overwriteMode, &r.trashError, !job.replaceForGood);
    if (!fitted.isEmpty())
        r.preview = s.Image().scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return r;
}

// The state the worker tasks share, released by whichever of them and the runner lets go last.
struct ConversionRunner::Run {
    QStringList sources;
    // Pictures that share a target are converted one after the other by one worker, in list
    // order, so each replaces the one before as a serial run would.
    QList<QList<int>> groups;
    ConvJobSpec job;
    std::atomic<int> next { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> active { 0 };
    QPointer<ConversionRunner> owner;
};

namespace {

// One file, however the list names it: the target's folder as the file system knows it (its
// device and inode, the same through a linked folder, "a/./b" or a bind mount), then its name
// case-folded, since on the FAT and exFAT cards photos come on "A.TIF" and "a.tif" are one file.
// Two names that are two files only lose their parallel run by it; two spellings of one target
// never get two threads.
QByteArray TargetKey(const QString& target)
{
    const QByteArray native = NativeName(target);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray name = FileNamePart(target).toCaseFolded().toUtf8();
    if (slash < 0)
        return name;
    const QByteArray folder = slash == 0 ? QByteArray("/") : native.left(slash);
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return folder + '/' + name;
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + '/' + name;
}

} // namespace

QList<QList<int>> TargetGroups(const QStringList& sources, const ConvJobSpec& job)
{
    QList<QList<int>> groups;
    QList<int> ownFirst; // per group: how many pictures at its front are their own target
    QHash<QByteArray, int> groupOf;
    for (int i = 0; i < sources.size(); ++i) {
        const QString t = TargetFor(sources[i], job);
        const QByteArray key = TargetKey(t);
        const bool own = key == TargetKey(sources[i]);
        auto it = groupOf.constFind(key);
        if (it == groupOf.constEnd()) {
            groupOf.insert(key, int(groups.size()));
            groups.append(QList<int> { i });
            ownFirst.append(own ? 1 : 0);
        } else if (own) {
            // A picture that is its own target goes before the others that write there, so
            // nothing overwrites it before it is read; own targets keep their list order.
            groups[*it].insert(ownFirst[*it]++, i);
        } else {
            groups[*it].append(i);
        }
    }
    return groups;
}

ConversionRunner::ConversionRunner(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ConvItemResult>();
}

ConversionRunner::~ConversionRunner()
{
    if (run_)
        run_->stop = true;
    pool_.waitForDone();
}

void ConversionRunner::Start(const QStringList& sources, const ConvJobSpec& job, int threads)
{
    if (running_)
        return;
    auto run = std::make_shared<Run>();
    run->sources = sources;
    run->job = job;
    run->groups = TargetGroups(sources, job);
    run->owner = this;
    const int n
        = std::max(1, std::min<int>(threads > 0 ? threads : QThread::idealThreadCount(), run->groups.size()));
    // The pool is the runner's, never the run's: a run released by its last worker would
    // otherwise destroy the pool from one of the pool's own threads, which then waits for itself.
    pool_.setMaxThreadCount(n);
    run_ = run;
    done_ = failed_ = 0;
    total_ = int(sources.size());
    running_ = true;
    if (sources.isEmpty()) {
        QMetaObject::invokeMethod(this, [this] { running_ = false; emit finished(false); }, Qt::QueuedConnection);
        return;
    }
    run->active = n;
    for (int t = 0; t < n; ++t) {
        pool_.start([run] {
            Run* r = run.get();
            for (;;) {
                if (r->stop)
                    break;
                const int g = r->next++;
                if (g >= r->groups.size())
                    break;
                for (int i : r->groups[g]) {
                    if (r->stop)
                        break;
                    ConvItemResult res = ConvertOne(r->sources[i], i, r->job);
                    if (r->owner)
                        QMetaObject::invokeMethod(r->owner, [owner = r->owner, res] {
                            if (owner)
                                owner->deliver(res);
                        }, Qt::QueuedConnection);
                }
            }
            if (--r->active == 0 && r->owner)
                QMetaObject::invokeMethod(r->owner, [owner = r->owner, run] {
                    if (!owner || owner->run_ != run)
                        return;
                    owner->running_ = false;
                    emit owner->finished(run->stop);
                }, Qt::QueuedConnection);
        });
    }
}

void ConversionRunner::deliver(const ConvItemResult& r)
{
    ++done_;
    if (!r.ok())
        ++failed_;
    emit itemDone(r);
}

void ConversionRunner::Stop()
{
    if (run_)
        run_->stop = true;
}

bool ConversionRunner::Running() const
{
    return running_;
}

void ConversionRunner::Wait()
{
    if (!running_)
        return;
    QEventLoop loop;
    connect(this, &ConversionRunner::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace nubo
