/*
 * Plans, checks and writes a web picture list. Picture folders are listed, and the index and
 * thumbnail folders are derived from the settings and refused when they would hold the pictures.
 * WriteWebList then drives a WebThumbQueue of worker threads, which make and save thumbnails ahead
 * of a WebPageWriter that writes one cell per saved thumbnail. Cells keep the order of the names,
 * because WriteWebList takes each thumbnail by index whatever order the threads finish in.
 */
#include "weblist/weblist.h"

#include "catalog/thumbcache.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/mounts.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "fileops/fileengine.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "weblist/webpage.h"

#include <QDir>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

// Fill colour of every thumbnail canvas around the centred picture.
const QColor kCanvasGrey(192, 192, 192);

// The absolute, lexically clean form of a folder (nothing is looked up on the disk).
QString cleanFolder(const QString& path)
{
    return WithoutTrailingSlash(QDir::cleanPath(path));
}

// The real path of a folder when it exists, else its clean form: links in the way are seen
// through when folders are compared.
QByteArray realFolder(const QString& folder)
{
    const QByteArray resolved = ResolvedFolder(NativeName(folder));
    return resolved.isEmpty() ? NativeName(cleanFolder(folder)) : resolved;
}

bool sameOrAncestor(const QByteArray& outer, const QByteArray& inner)
{
    // The root holds every folder; without this case the test below would look for "//".
    if (outer == "/")
        return true;
    // The added '/' keeps "/ab" from counting as inside "/a".
    return inner == outer || inner.startsWith(outer + '/');
}

// The relative path from one absolute folder to another, segment by segment.
QString relativeFolder(const QString& from, const QString& to)
{
    // For /a/b/pics to /a/idx/pics there is one common segment, so two ".." then idx and pics give
    // "../../idx/pics". Equal folders give an empty string.
    const QStringList a = from.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList b = to.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < a.size(); ++i)
        parts << QStringLiteral("..");
    for (qsizetype i = common; i < b.size(); ++i)
        parts << b[i];
    return parts.join(QLatin1Char('/'));
}

bool startsLikeJpeg(int dirFd, const QByteArray& name)
{
    // O_NOFOLLOW refuses a link and O_NONBLOCK keeps the open from waiting on a special file. A
    // failed open counts as not a JPEG.
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[3] = {};
    const ssize_t n = ::read(fd, head, 3);
    ::close(fd);
    // Only a file whose first three bytes are the JPEG start marker counts.
    return n == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool plainName(const QString& name)
{
    // A plain name is a single entry of the folder, never a path or a folder alias.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

QList<WebPictureEntry> ListFolderPictures(const QString& folder, bool lhaDisp)
{
    QList<WebPictureEntry> out;
    const QByteArray native = NativeName(folder);
    // An empty folder name lists the current directory.
    DIR* d = ::opendir(native.isEmpty() ? "." : native.constData());
    if (!d)
        return out;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const QString name = NameFromNative(QByteArrayView(e->d_name));
        const QString path = JoinPath(folder, name);
        struct stat st;
        // stat follows links, so a link to a regular file is listed, while folders and special
        // files are skipped.
        if (::stat(NativeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Files with the lzh extension are never listed, whatever lhaDisp makes IsPictureFile
        // accept.
        if (ExtensionPart(name) == QLatin1String("lzh") || !IsPictureFile(path, lhaDisp))
            continue;
        // Entries are numbered from 1 in readdir order, which is not sorted.
        out.append({ int(out.size()) + 1, name, WithoutTrailingSlash(folder) });
    }
    ::closedir(d);
    return out;
}

QList<WebPictureEntry> PicturesOfRows(const QString& folder, const QStringList& names, const QList<bool>& selected,
    const std::function<bool(const QString& path)>& isPicture, int* pictureRows)
{
    bool anySelected = false;
    for (bool s : selected)
        anySelected = anySelected || s;
    QList<WebPictureEntry> out;
    int count = 0;
    // Example: names a.jpg, b.txt and c.jpg with only c selected give one entry, c.jpg numbered 2,
    // and pictureRows 2. The numbers count every picture row, selected or not.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (ExtensionPart(name) == QLatin1String("lzh") || !isPicture(JoinPath(folder, name)))
            continue;
        ++count;
        // Rows beyond the end of the selected list count as unselected.
        if (anySelected && !(i < selected.size() && selected[i]))
            continue;
        out.append({ count, name, WithoutTrailingSlash(folder) });
    }
    if (pictureRows)
        *pictureRows = count;
    return out;
}

QString PageBaseName(const QString& pageName)
{
    // The name is cut at the first dot: "index.html" gives "index", "a.b.html" gives "a", and a
    // name without a dot gives an empty string.
    const qsizetype dot = pageName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : pageName.left(dot);
}

bool IsPlainPageName(const QString& pageName)
{
    return plainName(pageName);
}

WebListPlace PlanWebList(const QString& pictureFolder, const HtmEditSettings& settings, const QString& pageName)
{
    WebListPlace p;
    p.pictureFolder = cleanFolder(pictureFolder);
    const QString index = settings.IndexDir;
    // A relative IndexDir is read from the picture folder.
    p.indexFolder = index.startsWith(QLatin1Char('/')) ? cleanFolder(index)
                                                       : cleanFolder(JoinPath(p.pictureFolder, index));
    const QString base = PageBaseName(pageName);
    // With no base name the thumbnails go straight into the index folder; otherwise they go into a
    // subfolder named after the page.
    p.thumbFolder = base.isEmpty() ? p.indexFolder : cleanFolder(JoinPath(p.indexFolder, base));
    // Relative to the page, so the page keeps working wherever the index folder lies.
    const QString rel = relativeFolder(p.pictureFolder, p.thumbFolder);
    // Each segment is link-encoded and a trailing '/' is added so names can be appended. An empty
    // prefix means the thumbnails sit beside the page.
    p.linkPrefix = rel.isEmpty() ? QString() : EncodeLinkPath(rel) + QLatin1Char('/');
    return p;
}

QString CheckWebListPlace(const WebListPlace& place, const QString& indexDirSetting, const QString& programDir)
{
    const QString refused = QStringLiteral("画像ｲﾝﾃﾞｯｸｽﾃﾞｨﾚｸﾄﾘ(%1)には作成できません。\r\n"
                                           "環境設定で別のﾃﾞｨﾚｸﾄﾘを指定してください。");
    const QString setting = indexDirSetting;
    // An empty or current-folder setting would put the index in the picture folder, so it is
    // refused from the setting alone, before any path is compared.
    if (setting.isEmpty() || setting == QLatin1String(".") || setting == QLatin1String("./"))
        return refused.arg(DisplayName(place.indexFolder));
    // Real paths are compared so that a link cannot make the picture folder look separate.
    const QByteArray pictures = realFolder(place.pictureFolder);
    for (const QString& f : { place.indexFolder, place.thumbFolder }) {
        // Each folder is refused when it equals or contains the picture folder; a folder inside
        // the picture folder passes this test.
        if (!IsCarriable(f) || sameOrAncestor(realFolder(f), pictures) || IsProtectedFolder(f, programDir))
            return refused.arg(DisplayName(f));
    }
    return QString();
}

int MakeWebListFolders(const WebListPlace& place)
{
    // The index folder is made first because the thumbnail folder may lie inside it. The first
    // nonzero code is returned.
    const int rc = MakeFolderPath(place.indexFolder);
    return rc != 0 ? rc : MakeFolderPath(place.thumbFolder);
}

QStringList ThumbnailNamesOfPage(const QString& pagePath, const WebListPlace& place)
{
    QList<WebPageRecord> records;
    // A page that is missing or cannot be read gives no names.
    if (ReadWebPage(pagePath, &records) != 0)
        return {};
    QStringList names;
    for (const WebPageRecord& r : records) {
        // Absolute and empty sources are skipped, and only sources that resolve directly into the
        // thumbnail folder give names.
        if (r.source.isEmpty() || r.source.startsWith(QLatin1Char('/')))
            continue;
        const QString path = cleanFolder(JoinPath(place.pictureFolder, r.source));
        if (DirectoryPart(path) == place.thumbFolder)
            names << FileNamePart(path);
    }
    return names;
}

int ClearThumbnails(const QString& thumbFolder, const QStringList& names)
{
    bool ok = true;
    const QByteArray folder = NativeName(thumbFolder, &ok);
    // A folder name that does not convert, or converts to nothing, removes nothing.
    if (!ok || folder.isEmpty())
        return 0;
    // O_NOFOLLOW refuses a thumbnail folder that is itself a link. Every later step works relative
    // to this descriptor.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    int removed = 0;
    QSet<QString> seen;
    for (const QString& name : names) {
        // Duplicate names and names that are not plain are skipped.
        if (!plainName(name) || seen.contains(name))
            continue;
        seen.insert(name);
        const QByteArray n = NativeName(name, &ok);
        struct stat st;
        // fstatat does not follow a final link, so links and non-regular files are kept.
        if (!ok || ::fstatat(dirFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Only files that start like a JPEG are removed, so other files with the same names
        // survive.
        if (startsLikeJpeg(dirFd, n) && ::unlinkat(dirFd, n.constData(), 0) == 0)
            ++removed;
    }
    ::close(dirFd);
    return removed;
}

void RemoveThumbFolderIfEmpty(const WebListPlace& place)
{
    // The thumbnail folder is removed only when it is a folder of its own.
    if (place.thumbFolder == place.indexFolder || place.thumbFolder == place.pictureFolder)
        return;
    (void)::rmdir(NativeName(place.thumbFolder).constData()); // fails unless empty
}

QSize FitWebThumbnail(QSize picture, QSize box)
{
    const double w0 = picture.width(), h0 = picture.height();
    const int bw = box.width(), bh = box.height();
    // Any zero or negative side gives an empty size.
    if (w0 <= 0 || h0 <= 0 || bw <= 0 || bh <= 0)
        return QSize();
    // The picture is scaled to the box width first. A 400x300 picture in a 100x100 box gives
    // height 75, which fits, so the result is 100 wide and RoundEven(75) high. A 300x400 picture
    // gives 133.3, which is too tall, so the height becomes 100 and the width RoundEven(75).
    const double h = h0 * bw / w0;
    if (bh > h)
        return QSize(bw, qMax(1, RoundEven(h)));
    return QSize(qMax(1, RoundEven(w0 * bh / h0)), bh);
}

WebThumb MakeWebThumbnail(const QString& pictureFolder, const QString& name, QSize panel)
{
    WebThumb t;
    t.name = name;
    const QString path = JoinPath(pictureFolder, name);
    PictureInfo info;
    // A failed probe leaves the format at its default.
    if (GetFileInfo(path, &info) == 0)
        t.format = info.format;
    // Only GIF, JPEG and JPEG-in-TIFF pictures are marked linked, and the flag is passed on to
    // FormatPictureCell.
    t.linked = t.format == fmt::kGif || t.format == fmt::kJpeg || t.format == fmt::kTiffJpeg;
    QImage small;
    QSize full;
    // The loader is given the fit function, so the reduced size comes from the panel and the
    // picture's own size.
    t.loadError = LoadReducedPicture(
        path, [panel](QSize s) { return FitWebThumbnail(s, panel); }, &small, &full, &t.notice);
    // The grey canvas with the picture centred; a picture that could not be read leaves it plain.
    QImage canvas(panel, QImage::Format_RGB888);
    canvas.fill(kCanvasGrey);
    if (t.loadError == 0 && !small.isNull()) {
        t.small = small;
        QPainter p(&canvas);
        // Integer halves centre the picture, so an odd leftover pixel goes to the right and
        // bottom.
        p.drawImage((panel.width() - small.width()) / 2, (panel.height() - small.height()) / 2, small);
    }
    // The canvas is encoded even when the picture failed, so a name that cannot be read still
    // yields a plain grey thumbnail.
    t.saveError = EncodePicture(canvas, fmt::kJpeg, 24, 2, &t.jpeg);
    return t;
}

int SaveWebThumbnail(const QString& thumbFolder, const QString& name, const QByteArray& jpeg)
{
    // The name must be one plain entry of the thumbnail folder.
    if (!plainName(name))
        return imgerr::kBadName;
    const QString target = JoinPath(thumbFolder, name);
    bool ok = true;
    const QByteArray native = NativeName(target, &ok);
    if (!ok)
        return imgerr::kBadName;
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return ErrPathFileAccess; // a link or a folder of that name is not ours to replace
    return ReplaceFileContents(target, jpeg);
}

// ---------------------------------------------------------------- WebThumbQueue

WebThumbQueue::WebThumbQueue(QString pictureFolder, QStringList names, QSize panel, QString thumbFolder, int threads)
    : folder_(std::move(pictureFolder))
    , thumbFolder_(std::move(thumbFolder))
    , names_(std::move(names))
    , panel_(panel)
    , pool_(std::make_unique<QThreadPool>())
{
    // The thread count is the given count, or the core count when it is 0 or less, capped by the
    // number of names and at least 1. For example, 4 threads give a window of 16, so workers run
    // at most 16 indices past the last one taken.
    const int n = std::max(1, std::min<int>(threads > 0 ? threads : QThread::idealThreadCount(), names_.size()));
    window_ = std::max(8, n * 4);
    pool_->setMaxThreadCount(n);
    // With no names, no worker starts.
    if (names_.isEmpty())
        return;
    for (int t = 0; t < n; ++t)
        pool_->start([this] { work(); });
}

WebThumbQueue::~WebThumbQueue()
{
    Stop();
}

void WebThumbQueue::work()
{
    for (;;) {
        int i = 0;
        {
            std::unique_lock lock(mutex_);
            // A worker sleeps while the next index would pass the window, which bounds how many
            // finished thumbnails wait in memory.
            cv_.wait(lock, [this] { return stop_ || next_ >= names_.size() || next_ < taken_ + window_; });
            if (stop_ || next_ >= names_.size())
                return;
            // Indices are handed out in order, each exactly once.
            i = next_++;
        }
        WebThumb t = MakeWebThumbnail(folder_, names_[i], panel_);
        t.index = i;
        // When autoSave_ is set, the file is written on the worker thread and saved records
        // whether that succeeded.
        if (autoSave_ && t.saveError == 0) {
            t.saveError = SaveWebThumbnail(thumbFolder_, t.name, t.jpeg);
            t.saved = t.saveError == 0;
        }
        {
            std::lock_guard lock(mutex_);
            // Results are stored by index, so the order in which workers finish does not matter to
            // Take.
            ready_[i] = std::move(t);
        }
        // Wakes a Take call that may be waiting for this index.
        cv_.notify_all();
    }
}

bool WebThumbQueue::Take(int i, WebThumb* out, int waitMs)
{
    std::unique_lock lock(mutex_);
    // Returns false after waitMs without the thumbnail, leaving out untouched.
    if (!cv_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return ready_.count(i) > 0; }))
        return false;
    auto it = ready_.find(i);
    *out = std::move(it->second);
    ready_.erase(it);
    // Moving taken_ past i widens the window, so sleeping workers may start further indices.
    taken_ = i + 1;
    lock.unlock();
    cv_.notify_all();
    return true;
}

void WebThumbQueue::Stop()
{
    {
        std::lock_guard lock(mutex_);
        // Workers test stop_ before taking each index, so one already making a thumbnail finishes
        // it first.
        stop_ = true;
    }
    cv_.notify_all();
    // After waitForDone no worker touches ready_ again, so the entries left in it are final.
    pool_->waitForDone();
    // Thumbnails written ahead of a stop belong to no cell.
    std::lock_guard lock(mutex_);
    QStringList orphans;
    for (const auto& [i, t] : ready_)
        if (t.saved)
            orphans << t.name;
    ready_.clear();
    if (!orphans.isEmpty())
        ClearThumbnails(thumbFolder_, orphans);
}

// ---------------------------------------------------------------- WebPageWriter

WebPageWriter::WebPageWriter(const QString& pagePath, FileWriter writer)
    : file_(std::make_unique<ReplacementFile>(pagePath))
    , writer_(std::move(writer))
{
}

WebPageWriter::~WebPageWriter() = default;

int WebPageWriter::Open()
{
    // The replacement file must open before any line is written, and its error text is kept for
    // ErrorText.
    error_ = file_->Open();
    if (error_ != 0) {
        errorText_ = file_->ErrorText();
        return error_;
    }
    for (const QString& line : WebPageHeaderLines())
        if (writeLine(line) != 0)
            break;
    return error_;
}

int WebPageWriter::writeLine(const QString& line)
{
    // Errors are sticky: after the first failure every later line is skipped and the same code is
    // returned.
    if (error_ != 0)
        return error_;
    // Each line ends with CRLF.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (!WriteAllBytes(writer_, file_->Descriptor(), bytes.constData(), size_t(bytes.size()))) {
        // errno is read at once, before other calls can change it.
        const int e = errno;
        error_ = ErrorFromErrno(e);
        errorText_ = QString::fromLocal8Bit(std::strerror(e));
        // The unfinished page is abandoned at the first failed write.
        file_->Abandon();
    }
    return error_;
}

int WebPageWriter::AddCell(const QString& cell)
{
    return writeLine(cell);
}

int WebPageWriter::Finish()
{
    // Footer lines are skipped if an earlier write failed, and the commit happens only when every
    // line succeeded.
    for (const QString& line : WebPageFooterLines())
        writeLine(line);
    if (error_ != 0)
        return error_;
    error_ = file_->Commit();
    if (error_ != 0)
        errorText_ = file_->ErrorText();
    return error_;
}

void WebPageWriter::Abandon()
{
    file_->Abandon();
}

// ---------------------------------------------------------------- the whole page

QString WebThumbErrorText(int error, const QString& name, bool saving)
{
    // Codes of 20000 and above take their text from ImagingErrorText; smaller ones from
    // ErrorDescription.
    QString description = error >= 20000 ? ImagingErrorText(error) : ErrorDescription(error);
    // The text is the quoted code, a dash, the description and a CRLF, followed by a name label
    // chosen by saving and the display name.
    return QLatin1Char('\'') + QString::number(error) + QStringLiteral("' - ") + description + QStringLiteral(".\r\n")
        + (saving ? QStringLiteral(" ｲﾝﾃﾞｯｸｽﾌｧｲﾙ名:") : QStringLiteral(" ﾌｧｲﾙ名:")) + DisplayName(name);
}

WebListResult WriteWebList(const WebListPlace& place, const QString& pageName, const QStringList& names, QSize panel,
    int threads, const std::atomic<bool>* stop, const std::function<void(int done, int total)>& progress,
    const FileWriter& writer)
{
    WebListResult result;
    WebPageWriter page(JoinPath(place.pictureFolder, pageName), writer);
    // The page opens before any thumbnail work starts, so a page that cannot be opened costs no
    // thumbnails.
    if (const int rc = page.Open(); rc != 0) {
        result.pageError = rc;
        result.pageErrorText = page.ErrorText();
        return result;
    }
    // Workers start here and run ahead while the cells below are written in order.
    WebThumbQueue queue(place.pictureFolder, names, panel, place.thumbFolder, threads);
    for (int i = 0; i < names.size(); ++i) {
        if (stop && *stop) {
            result.stopped = true;
            break;
        }
        WebThumb t;
        // Waits in 100 ms slices so that a stop is noticed while a slow picture is still being
        // made.
        while (!queue.Take(i, &t, 100)) {
            if (stop && *stop)
                break;
        }
        if (t.index != i) {
            result.stopped = true;
            break;
        }
        // A thumbnail that was not saved becomes a failure line and gets no cell, so the page
        // lists only pictures whose thumbnails were saved.
        if (!t.saved) {
            result.failures << DisplayName(t.name) + QStringLiteral(": ") + WebThumbErrorText(t.saveError, t.name, true);
        } else {
            ++result.made;
            // The cell links the picture by its own encoded name beside the page, and the
            // thumbnail through linkPrefix.
            const QString cell = FormatPictureCell(t.linked, EncodeLinkPath(t.name),
                place.linkPrefix + EncodeLinkPath(t.name), panel.width(), panel.height());
            // A failed page write ends the loop, and Finish below reports the error.
            if (page.AddCell(cell) != 0)
                break;
        }
        if (progress)
            progress(i + 1, int(names.size()));
    }
    // Stopping the queue also removes thumbnails that were saved ahead of the last cell taken.
    queue.Stop();
    // Finish runs even after a stop, so a stopped run with no write error still commits a page
    // holding the cells written so far.
    if (const int rc = page.Finish(); rc != 0) {
        result.pageError = rc;
        result.pageErrorText = page.ErrorText();
    }
    return result;
}

} // namespace nubo
