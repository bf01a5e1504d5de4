#include "fileops/thumbnails.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/prompter.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/liststate.h"
#include "core/mounts.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "fileops/fileengine.h"
#include "fileops/safecopy.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/loadpicture.h"
#include "imaging/picturecodec.h"
#include "imaging/pngio.h"
#include "imaging/stamp.h"
#include "imaging/surface.h"
#include "imaging/thumbnail.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace nubo {

namespace {
const char kCacheTagSignature[] = "Signature: 8a477f597d28d172789f06886806bc55";

bool folderIsEmpty(const QByteArray& folder)
{
    DIR* d = ::opendir(folder.constData());
    if (!d)
        return false;
    bool empty = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}
} // namespace

bool IsCacheRoot(const QString& folder)
{
    bool ok = true;
    const QByteArray tag = NativeName(JoinPath(WithoutTrailingSlash(folder), QLatin1String(kCacheTagName)), &ok);
    if (!ok || folder.isEmpty())
        return false;
    const int fd = ::open(tag.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[sizeof kCacheTagSignature - 1];
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, head, sizeof head) : -1;
    ::close(fd);
    return n == ssize_t(sizeof head) && std::memcmp(head, kCacheTagSignature, sizeof head) == 0;
}

bool MarkCacheRoot(const QString& folder)
{
    const QByteArray text = QByteArray(kCacheTagSignature)
        + "\n# This file is a cache directory tag created by nubo.\n"
          "# For information about cache directory tags, see https://bford.info/cachedir/\n";
    return WriteFileAtomically(JoinPath(WithoutTrailingSlash(folder), QLatin1String(kCacheTagName)), text);
}

void EnsureCacheFolder(const QString& programDir, PicEnvSettings& env)
{
    const QString def = JoinPath(programDir, QStringLiteral("cache"));
    if (env.CacheDir.trimmed().isEmpty())
        env.CacheDir = def;
    const QString dir = WithoutTrailingSlash(env.CacheDir);
    if (IsCacheRoot(dir))
        return;
    if (FolderError(dir) != 0) {
        // A folder nubo makes is its own: marked at once.
        if (MakeFolderOneLevel(dir))
            (void)MarkCacheRoot(dir);
        return;
    }
    // An existing folder becomes the cache only when nothing of the user's can be in it: when it
    // is empty, or the folder beside the program that earlier versions made without a mark.
    if (dir == WithoutTrailingSlash(def) || folderIsEmpty(NativeName(dir)))
        (void)MarkCacheRoot(dir);
}

QString CacheFolderFor(const QString& cacheDir, const QString& picturePath)
{
    if (!picturePath.startsWith(QLatin1Char('/')))
        return QString(); // only absolute paths mirror into the cache
    const QString folder = DirectoryPart(picturePath);
    QString out = WithoutTrailingSlash(cacheDir) + folder;
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

QString CacheFilePath(const QString& cacheDir, const QString& picturePath, const QString& memberSuffix)
{
    const QString folder = CacheFolderFor(cacheDir, picturePath);
    if (folder.isEmpty())
        return QString();
    // The name's exact bytes: "x.JPG" and "x.jpg", or "y.jpg" and "y.jpg ", are two pictures
    // and must never share (or delete) one cache file.
    const QString name = FileNamePart(picturePath);
    if (!memberSuffix.isEmpty())
        return folder + name + QLatin1Char('.') + memberSuffix;
    return folder + name;
}

void DeleteCacheFileOf(AppContext& app, const QString& picturePath)
{
    const QString cacheDir = app.settings.env.CacheDir;
    if (cacheDir.isEmpty() || ExtensionPart(picturePath) == QLatin1String("lzh"))
        return;
    const QString file = CacheFilePath(cacheDir, picturePath);
    struct stat st;
    if (file.isEmpty() || ::lstat(NativeName(file).constData(), &st) != 0)
        return; // the usual case, answered by one look-up
    if (!IsCacheFileOf(cacheDir, file, picturePath))
        return;
    (void)RemoveFileForGood(file); // the cache is ours: no trash
}

namespace {
bool cacheTargetOk(const QString& cacheDir, const QString& cacheFile, const QString& picturePath, bool mayBeMissing)
{
    if (cacheFile.isEmpty() || !IsCacheRoot(cacheDir))
        return false;
    const QByteArray root = ResolvedFolder(NativeName(WithoutTrailingSlash(cacheDir)));
    bool ok = true;
    const QByteArray file = NativeName(cacheFile, &ok), picture = NativeName(picturePath);
    if (root.isEmpty() || file.isEmpty() || !ok)
        return false;
    // Below the marked root once links are resolved, a plain file, and never the picture itself.
    const QByteArray folder = ResolvedFolder(NativeName(DirectoryPart(cacheFile)));
    if (!(folder == root || folder.startsWith(root + '/')))
        return false;
    struct stat st, pic;
    if (::lstat(file.constData(), &st) != 0)
        return mayBeMissing && errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    if (!picture.isEmpty() && ::stat(picture.constData(), &pic) == 0 && pic.st_dev == st.st_dev
        && pic.st_ino == st.st_ino)
        return false;
    return true;
}
} // namespace

bool IsCacheFileOf(const QString& cacheDir, const QString& cacheFile, const QString& picturePath)
{
    return cacheTargetOk(cacheDir, cacheFile, picturePath, false);
}

bool MayWriteCacheFile(const QString& cacheDir, const QString& cacheFile, const QString& picturePath)
{
    return cacheTargetOk(cacheDir, cacheFile, picturePath, true);
}

bool ClearCache(AppContext& app, int mode, const QStringList& picturePaths)
{
    if (mode == 1) {
        for (const QString& p : picturePaths)
            DeleteCacheFileOf(app, p);
        return true;
    }
    BusyCursor busy;
    return ClearCacheFolder(app, app.settings.env.CacheDir);
}

bool ClearCacheFolder(AppContext& app, const QString& folder)
{
    // Only a folder nubo made and marked as its cache is ever emptied: a setting cut short or
    // pointing elsewhere must not empty a user's folder.
    if (folder.isEmpty() || IsProtectedFolder(folder, app.core.ProgramDir))
        return false;
    // The folder beside the program is nubo's own even when an earlier version left it unmarked.
    if (!IsCacheRoot(folder)
        && !(WithoutTrailingSlash(folder) == JoinPath(app.core.ProgramDir, QStringLiteral("cache"))
            && MarkCacheRoot(folder)))
        return false;
    // Emptying in place keeps the folder, so the result is the same as deleting and making it again.
    const bool ok = RemoveTreeContents(folder);
    return MarkCacheRoot(folder) && ok;
}

void CacheSizeCheck(AppContext& app, int mode)
{
    const PicEnvSettings& env = app.settings.env;
    if (mode == 0 && (env.CacheSize <= 0 || !env.cacheChk))
        return;
    const QString crlf = QStringLiteral("\r\n");
    const QString slow = QStringLiteral("大きさによっては少々時間がかかります。");
    Answer a;
    if (mode == 2) {
        a = app.prompter.Ask(QStringLiteral("クリアする前に、現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？") + crlf + slow,
                             Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (a == Answer::Cancel) {
            app.ops.CancelMark = true;
            return;
        }
    } else {
        QString text = QStringLiteral("現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？") + crlf + slow;
        if (mode == 0)
            text += crlf + QStringLiteral("（このメッセージは環境設定で出ださないようにできます。）");
        a = app.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, QString());
    }
    if (a != Answer::Yes)
        return;
    std::int64_t size = 0;
    {
        BusyCursor busy;
        size = FolderSize(env.CacheDir) / 1000;
    }
    if (env.CacheSize < size) {
        const Answer clear = app.prompter.Ask(QStringLiteral("ｷｬｼｭﾌｧｲﾙがいっぱいです。クリアーしますか？") + crlf
                                                  + QStringLiteral("現在のｷｬｼｭﾌｧｲﾙの大きさ=") + QString::number(size)
                                                  + QStringLiteral("KB"),
                                              Buttons::OkCancel, Icon::Exclamation, QString());
        if (clear == Answer::Ok)
            ClearCache(app, 0);
    }
}

namespace {

const QColor kPlaceholder(192, 192, 192);

// Modification time in nanoseconds, or -1 when the file cannot be read.
qint64 modifiedNs(const QString& path)
{
    struct stat st;
    if (::stat(NativeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

QImage reduceTo(const QImage& img, QSize size)
{
    return ReducePicture(img, size);
}

// A cache file is written like a user's file, so a full disk never leaves a cut thumbnail,
// and only below the marked cache root, never over the picture itself.
void writeCacheFile(const ThumbnailOptions& o, const QString& file, const QString& picturePath, const QImage& picture)
{
    if (!IsCacheRoot(o.cacheDir) || MakeFolderPath(DirectoryPart(file)) != 0
        || !MayWriteCacheFile(o.cacheDir, file, picturePath))
        return; // no cache folder of ours: the thumbnail is simply not kept
    QImage reduced;
    QByteArray data;
    if (ConvertToBits(picture, o.CacheBits(), &reduced) != 0
        || EncodePicture(reduced, fmt::kJpeg, o.CacheBits(), o.stampFactor, &data) != 0)
        return;
    (void)ReplaceFileContents(file, data);
}

bool isJpegKind(int format)
{
    return format == fmt::kJpeg || format == fmt::kCmpSave || format == fmt::kJpeg411 || format == fmt::kJpeg422;
}

} // namespace

ThumbnailOptions ThumbnailOptions::From(const AppContext& app)
{
    ThumbnailOptions o;
    const SelectOptions& s = app.settings.select;
    o.cacheDir = app.settings.env.CacheDir;
    o.cache = s.Cache;
    o.saveStamp = s.SaveStamp;
    o.stampFactor = s.StampFactor;
    o.saveBits = s.SaveBits;
    o.twipsX = TwipsPerPixelX();
    o.twipsY = TwipsPerPixelY();
    o.extract = app.imaging.WorkExtract;
    o.upright = s.ExifRotate;
    return o;
}

ThumbnailRequest ThumbnailRequest::Of(const AppContext& app, const QString& folder, const CatalogEntry& e, int skipCache)
{
    ThumbnailRequest r;
    r.folder = folder;
    r.name = e.name; // exact: "a.jpg " is not "a.jpg"
    r.archiveName = e.archiveName;
    if (!r.archiveName.isEmpty())
        r.memberSuffix = app.types.TypeSuffix(r.name, 1);
    r.stamped = e.stampSaved != 0;
    r.skipCache = skipCache;
    r.wantFacts = e.size == 0;
    r.wantInfo = e.informationFetched == 0;
    return r;
}

QString ThumbnailRequest::PicturePath() const
{
    return JoinPath(folder, name);
}

QSize ThumbnailSize(QSize picture, double twipsX, double twipsY, QSize areaTw)
{
    const double w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || twipsX <= 0 || twipsY <= 0)
        return QSize();
    const double aw = areaTw.width(), ah = areaTw.height();
    if (!(h * twipsY > ah || w * twipsX > aw))
        return picture;
    double newW = 0, newH = 0;
    const double d = aw * h / w;
    if (ah > d) {
        newW = aw;
        newH = RoundEven(d);
    } else {
        newH = ah;
        newW = RoundEven(ah * w / h);
    }
    return QSize(qMax(1, RoundEven(newW / twipsX)), qMax(1, RoundEven(newH / twipsY)));
}

QString CatalogCacheFile(const ThumbnailOptions& o, const ThumbnailRequest& r)
{
    if (o.cacheDir.trimmed().isEmpty() || r.name.isEmpty())
        return QString();
    if (r.archiveName.isEmpty())
        return CacheFilePath(o.cacheDir, r.PicturePath());
    return CacheFilePath(o.cacheDir, JoinPath(JoinPath(r.folder, r.archiveName), r.name), r.memberSuffix);
}

int LoadReducedPicture(const QString& path, const std::function<QSize(QSize)>& target, QImage* out, QSize* fullSize,
    int* notice, bool upright, PictureInfo* info)
{
    LoadOptions lo;
    lo.target = target;
    lo.exact = true;
    lo.upright = upright;
    const LoadedPicture lp = LoadPicture(path, lo);
    *fullSize = QSize(lp.info.width, lp.info.height);
    if (info)
        *info = lp.info;
    for (LoadNotice n : lp.notices)
        *notice = n == LoadNotice::GifNotShown ? 1 : 2;
    *out = lp.image;
    return lp.error;
}

void ScaleAndCacheThumbnail(const ThumbnailOptions& o, const ThumbnailRequest& r, QSize fullSize, QImage& picture,
    ThumbnailResult& result)
{
    if (picture.isNull())
        return;
    const QSize t = ThumbnailSize(fullSize.isValid() ? fullSize : picture.size(), o.twipsX, o.twipsY);
    if (t.isValid() && t != fullSize) {
        if (o.saveStamp && r.archiveName.isEmpty()) {
            int err = 0;
            if (StampSaveProc(r.PicturePath(), t.width(), t.height(), &err))
                result.stampSaved = true;
            else if (err != 0 && err != ErrCancelled)
                result.stampError = err;
        }
        picture = reduceTo(picture, t);
    }
    // Drawn over the plain cell's gray, so a cell read back from the (opaque) cache file looks
    // like the one made fresh.
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(kPlaceholder);
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
        p.end();
        picture = flat;
    }
    if (!o.cache)
        return;
    const QString file = CatalogCacheFile(o, r);
    if (!file.isEmpty())
        writeCacheFile(o, file, r.PicturePath(), picture);
}

// The date and size of the file a thumbnail was made from (the size only when all went well).
static void fileFacts(const QString& path, ThumbnailResult& result)
{
    struct stat st;
    if (::stat(NativeName(path).constData(), &st) != 0)
        return;
    result.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    if (result.error == 0)
        result.size = st.st_size;
}

// A member's thumbnail: its cache file while that is newer than the archive, else a full load
// of a work copy that is removed afterwards.
static ThumbnailResult memberThumbnail(const ThumbnailOptions& o, const ThumbnailRequest& r)
{
    ThumbnailResult result;
    const QString archive = JoinPath(r.folder, r.archiveName);
    if (r.skipCache == 0) {
        const QString file = CatalogCacheFile(o, r);
        const qint64 cacheTime = file.isEmpty() ? -1 : modifiedNs(file);
        PictureInfo ci;
        QImage img;
        if (cacheTime >= 0 && cacheTime >= modifiedNs(archive) && GetFileInfo(file, &ci) == 0
            && DecodePictureFile(file, ci, &img) == 0 && !img.isNull()) {
            result.image = img;
            result.fromCache = true;
            return result;
        }
    }
    QString copy;
    if (!o.extract || o.extract(archive, r.name, &copy) != 0 || copy.isEmpty()) {
        result.error = imgerr::kUnavailable;
        return result;
    }
    QImage img;
    QSize full;
    const int rc = LoadReducedPicture(
        copy, [&](QSize s) { return ThumbnailSize(s, o.twipsX, o.twipsY); }, &img, &full, &result.notice, o.upright);
    if (rc != 0)
        result.error = rc;
    ScaleAndCacheThumbnail(o, r, full, img, result);
    result.image = img;
    if (r.wantFacts)
        fileFacts(copy, result);
    QFile::remove(copy);
    return result;
}

ThumbnailResult MakeThumbnail(const ThumbnailOptions& o, const ThumbnailRequest& r)
{
    ThumbnailResult result;
    if (!r.archiveName.isEmpty())
        return memberThumbnail(o, r);
    const QString path = r.PicturePath();
    const qint64 pictureTime = modifiedNs(path);
    bool fullLoad = false;
    bool done = false;
    bool infoRead = false; // the header came with the decode: the file is opened once
    if (r.ensureOnly) {
        const QString file = CatalogCacheFile(o, r);
        const qint64 cacheTime = file.isEmpty() ? -1 : modifiedNs(file);
        if (cacheTime >= 0 && cacheTime >= pictureTime) {
            result.fromCache = true;
            return result;
        }
    }
    if (r.skipCache == 0) {
        const QString file = CatalogCacheFile(o, r);
        const qint64 cacheTime = file.isEmpty() ? -1 : modifiedNs(file);
        // A cache file older than its picture is made again, never shown.
        if (cacheTime >= 0 && cacheTime >= pictureTime) {
            PictureInfo ci;
            QImage img;
            if (GetFileInfo(file, &ci) == 0 && DecodePictureFile(file, ci, &img) == 0 && !img.isNull()) {
                result.image = img;
                result.fromCache = true;
                done = true;
            }
        }
    } else if (o.cache || (o.saveStamp && !r.stamped)) {
        fullLoad = true;
    }
    // A stamp serves only while no cache file is written (with one, the picture is loaded anyway).
    if (!done && !fullLoad && !o.cache) {
        PictureInfo info;
        if (GetFileInfo(path, &info) == 0 && isJpegKind(info.format)) {
            QImage stamp;
            if (ReadStamp(path, &stamp) == 0 && !stamp.isNull()) {
                if (o.upright) // the stamp is stored as the picture is
                    stamp = TurnUpright(stamp, PictureOrientation(path, info));
                const QSize t = ThumbnailSize(stamp.size(), o.twipsX, o.twipsY);
                result.image = reduceTo(stamp, t);
                done = true;
            }
        }
    }
    if (!done) {
        QImage img;
        QSize full;
        const int rc = LoadReducedPicture(path, [&](QSize s) { return ThumbnailSize(s, o.twipsX, o.twipsY); }, &img,
            &full, &result.notice, o.upright, r.wantInfo ? &result.info : nullptr);
        if (rc != 0)
            result.error = rc;
        infoRead = result.info.format != 0;
        if (r.ensureOnly && rc != 0)
            return result; // a picture gone or unreadable gets its cache file with its page only
        ScaleAndCacheThumbnail(o, r, full, img, result);
        if (!r.ensureOnly)
            result.image = img;
    }
    if (r.ensureOnly)
        return result;
    if (r.wantInfo && !infoRead && GetUprightInfo(path, &result.info, o.upright) != 0)
        result.info = PictureInfo();
    struct stat st;
    if (r.wantFacts && ::stat(NativeName(path).constData(), &st) == 0) {
        result.modified = QDateTime::fromMSecsSinceEpoch(
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        if (result.error == 0)
            result.size = st.st_size;
    }
    return result;
}

bool StampSaveProc(const QString& path, int stampWidth, int stampHeight, int* error)
{
    *error = 0;
    PictureInfo info;
    if (GetFileInfo(path, &info) != 0 || !isJpegKind(info.format))
        return false;
    struct stat st;
    const QByteArray native = NativeName(path);
    if (::stat(native.constData(), &st) != 0) {
        *error = ErrorFromErrno(errno);
        return false;
    }
    // The stamped file is a new version: the old one goes to the trash first.
    const int rc = ReplaceKeepingOld(
        path, [&](const QString& to) { return AddStampToJpeg(path, QSize(stampWidth, stampHeight), 24, to); });
    if (rc != 0) {
        *error = rc;
        return false;
    }
    // The picture is the same picture: its date stays what it was.
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    ::utimensat(AT_FDCWD, native.constData(), times, 0);
    return true;
}

QString StampSaveErrorText(int error, const QString& path, int attributes)
{
    const QString description = error >= imgerr::kFailed ? ImagingErrorMessage(error) : ErrorDescription(error);
    return QLatin1Char('\'') + QString::number(error) + QStringLiteral("' - ") + description + QStringLiteral(".\r\n\r\n")
        + QStringLiteral("ﾌｧｲﾙ名: ") + path + QLatin1Char('(') + QString::number(attributes) + QLatin1Char(')');
}

} // namespace nubo
