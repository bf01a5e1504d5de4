/*
 * Decodes pictures for the image window on one background thread and keeps up to four results,
 * each stored with the file's modification time. Request drops waiting prefetches and puts the
 * user's job first, while Prefetch adds jobs at the back. startNext runs the job at the front on
 * pool_, and the worker posts its result back to the loader's thread. There finished stores the
 * result, trims the kept list by bytes and by count, emits Ready and starts the next job. Find
 * serves an entry only while its stamp still matches the file and its image covers the display
 * size.
 */
#include "imageview/viewloader.h"

#include "core/paths.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/loadpicture.h"
#include "imaging/picturecodec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

bool ViewPicture::covers(QSize display) const
{
    // A placeholder, failed or empty entry counts as covering any size, so Find returns it instead
    // of decoding the same file again.
    if (placeholder || error != 0 || image.isNull())
        return true; // nothing better will come from decoding again
    if (image.size() == full)
        return true;
    // A reduced copy serves only when it is at least as large as the display both ways: a 1000x750
    // copy covers 800x600 but not 1200x900.
    return image.width() >= display.width() && image.height() >= display.height();
}

namespace {

// Images already in RGB32 or premultiplied ARGB32 are returned unchanged; others are converted,
// keeping an alpha channel only when the source has one.
QImage ReadyToDraw(QImage img)
{
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return img;
    default:
        return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
}

QDateTime Stamp(const QString& path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

ViewPicture DecodeForView(const QString& path, QSize box, bool upright)
{
    ViewPicture p;
    p.path = path;
    LoadOptions o;
    o.upright = upright;
    if (!box.isEmpty())
        o.target = [box](QSize) { return box; };
    const LoadedPicture lp = LoadPicture(path, o);
    p.info = lp.info;
    p.error = lp.error;
    // An icon either by the reported format, or by an "ico" extension when the load succeeded.
    p.icon = lp.info.format == fmt::kIcon || (lp.error == 0 && ExtensionPart(path) == QLatin1String("ico"));
    // Only the last notice survives; any notice other than GifNotShown is recorded as
    // PsdTransparency.
    for (LoadNotice n : lp.notices)
        p.notice = n == LoadNotice::GifNotShown ? ViewPicture::Notice::Gif : ViewPicture::Notice::PsdTransparency;
    // The size the file reports wins; the decoded image's size is used only when the file reports
    // none.
    if (lp.info.width > 0 && lp.info.height > 0)
        p.full = QSize(lp.info.width, lp.info.height);
    if (lp.error != 0 || lp.placeholder || lp.image.isNull()) {
        // A light-gray area of the reported size, when there is one.
        p.placeholder = !p.full.isEmpty();
        // A load with neither an error nor a placeholder but no image is recorded as a read error,
        // so error 0 always comes with a decoded image.
        if (lp.error == 0 && !lp.placeholder)
            p.error = imgerr::kRead;
        return p;
    }
    if (p.full.isEmpty())
        p.full = lp.image.size();
    p.image = ReadyToDraw(lp.image);
    return p;
}

ViewLoader::ViewLoader(QObject* parent)
    : QObject(parent)
{
    // A single thread runs decodes strictly one after another, which is why busy_ and current_ can
    // describe just one job.
    pool_.setMaxThreadCount(1);
}

ViewLoader::~ViewLoader()
{
    // Waiting jobs are dropped and only the running decode is waited for; its posted result is
    // discarded once the loader is gone, through the QPointer checks.
    queue_.clear();
    pool_.waitForDone();
}

const ViewPicture* ViewLoader::Find(const QString& path, QSize display) const
{
    // An entry stored under any other modification time is stale and is skipped.
    const QDateTime now = Stamp(path);
    for (const auto& [p, stamp] : kept_)
        if (p.path == path && stamp == now && p.covers(display))
            return &p;
    return nullptr;
}

bool ViewLoader::running(const QString& path, QSize box) const
{
    if (!busy_ || current_.path != path)
        return false;
    // The running decode serves when it is at least as large as what is asked for.
    return current_.box.isEmpty() || (!box.isEmpty() && current_.box.width() >= box.width()
        && current_.box.height() >= box.height());
}

bool ViewLoader::Request(const QString& path, QSize box)
{
    // The box doubles as the display size the kept copy must cover.
    if (Find(path, box))
        return true;
    // Prefetches wait behind what the user asked for.
    queue_.clear();
    // Not queued again when the running job is for the same file with a box at least as large.
    if (!running(path, box))
        queue_.push_front({ path, box, upright_ });
    startNext();
    return false;
}

void ViewLoader::Prefetch(const QString& path, QSize box)
{
    if (path.isEmpty() || Find(path, box) || running(path, box))
        return;
    for (const Job& j : queue_)
        if (j.path == path)
            return;
    queue_.push_back({ path, box, upright_ });
    startNext();
}

void ViewLoader::Forget(const QString& path)
{
    kept_.remove_if([&](const auto& e) { return e.first.path == path; });
}

void ViewLoader::startNext()
{
    // Only one job runs at a time; finished calls this again to start the next.
    if (busy_ || queue_.empty())
        return;
    current_ = queue_.front();
    queue_.pop_front();
    busy_ = true;
    const Job job = current_;
    // The worker and the posted call both check the QPointer, so a loader destroyed mid-decode is
    // never touched; the queued call makes finished run on the loader's own thread.
    QPointer<ViewLoader> self(this);
    (void)QtConcurrent::run(&pool_, [self, job] {
        // Taken before decoding, so a file changed during the decode is stored under the older
        // time and later found stale.
        const QDateTime stamp = Stamp(job.path);
        ViewPicture p = DecodeForView(job.path, job.box, job.upright);
        if (self)
            QMetaObject::invokeMethod(self.data(), [self, p, stamp] {
                if (self)
                    self->finished(p, stamp);
            }, Qt::QueuedConnection);
    });
}

void ViewLoader::finished(const ViewPicture& p, const QDateTime& stamp)
{
    busy_ = false;
    // Earlier copies of the same file that do not cover the new image's size are dropped; a kept
    // 400x300 copy goes when a 1600x1200 one arrives.
    kept_.remove_if([&](const auto& e) { return e.first.path == p.path && !e.first.covers(p.image.size()); });
    kept_.emplace_front(p, stamp);
    qint64 bytes = 0;
    // Bytes are summed from the newest entry on. The newest is always kept even when it alone
    // exceeds keptBytesLimit_; once the total passes the limit, every later entry is erased,
    // because erased entries still count toward it.
    for (auto it = kept_.begin(); it != kept_.end();) {
        bytes += it->first.image.sizeInBytes();
        if (it != kept_.begin() && bytes > keptBytesLimit_)
            it = kept_.erase(it);
        else
            ++it;
    }
    // At most four entries are kept, and the oldest are dropped first.
    while (kept_.size() > 4)
        kept_.pop_back();
    emit Ready(p.path);
    startNext();
}

void ViewLoader::WaitIdle()
{
    // waitForDone blocks until the worker is done, and sendPostedEvents delivers its queued result
    // to finished, which starts the next job; the loop ends when nothing runs or waits.
    while (busy_ || !queue_.empty()) {
        pool_.waitForDone();
        QCoreApplication::sendPostedEvents(this);
        if (!busy_)
            startNext();
    }
}

} // namespace nubo
