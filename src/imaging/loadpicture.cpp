#include "imaging/loadpicture.h"


#include "core/paths.h"
#include "core/textfile.h"
#include "imaging/formatnames.h"
#include "imaging/imaginglog.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryFile>

namespace nubo {

namespace {

const QRgb kPlaceholder = qRgb(192, 192, 192);

// A light-gray picture of the reported size, when there is one that fits.
int MakePlaceholder(LoadedPicture& lp)
{
    ImageSurface s;
    const int bits = lp.info.bits > 0 ? lp.info.bits : 8;
    int rc = s.CreateBitmap(lp.info.width, lp.info.height, bits);
    if (rc == 0)
        rc = s.Fill(QColor(kPlaceholder));
    if (rc != 0)
        return rc;
    lp.image = s.Image();
    lp.bits = s.BitmapBits();
    lp.placeholder = true;
    lp.damaged = false;
    return 0;
}

// Decodes the file; a damaged file keeps what decoded, else the placeholder of its size.
void Decode(LoadedPicture& lp, const LoadOptions& o)
{
    QImage img;
    const int rc = DecodePictureFile(lp.path, lp.info, &img);
    lp.error = rc;
    if (rc == imgerr::kRead && !img.isNull()) {
        lp.damaged = true;
        qCDebug(lcImaging) << "damaged picture shown as far as it decoded:" << lp.path;
    } else if (rc != 0) {
        qCDebug(lcImaging) << "cannot decode" << lp.path << rc;
        if (rc == imgerr::kRead)
            (void)MakePlaceholder(lp); // none when the size is unknown or too large
        return;
    }
    int held = lp.info.bits > 0 ? lp.info.bits : DepthOfImage(img);
    if (o.bits != 0) {
        QImage conv;
        if (const int crc = ConvertToBits(img, o.bits, &conv); crc != 0) {
            lp.error = crc;
            return;
        }
        img = conv;
        held = o.bits;
    }
    lp.image = img;
    lp.bits = held;
    lp.placeholder = false;
}

} // namespace

bool SkipJpegPrefix(const QString& path, const QString& workDir, QString* workPath)
{
    QFile f;
    if (!OpenExact(f, path))
        return false;
    const QByteArray head = f.read(256);
    const qint64 k = head.indexOf(QByteArray("\xFF\xD8\xFF\xE0", 4));
    if (k < 9 || k > 251)
        return false;
    // A fresh name for every copy, so two loads of one name never share a work file.
    const QString name = FileNamePart(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? name.left(dot) : name;
    QTemporaryFile out(JoinPath(workDir, stem + QStringLiteral(".XXXXXX.$$$")));
    out.setAutoRemove(false);
    if (!f.seek(k) || !out.open())
        return false;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.remove();
            return false;
        }
    }
    out.close();
    *workPath = out.fileName();
    return true;
}

int HasPsdTransparency(const QString& path)
{
    QFile f;
    if (!OpenExact(f, path))
        return 0;
    const QString text = DecodeShiftJis(f.read(1024));
    return int(text.indexOf(QStringLiteral("透明")) + 1);
}

LoadedPicture LoadPicture(const QString& givenPath, const LoadOptions& o)
{
    LoadedPicture lp;
    QString path = givenPath;

    // 1. A member of an archive is loaded from its extracted copy.
    if (ExtensionPart(o.archiveName) == QLatin1String("lzh")) {
        const QString archive = JoinPath(DirectoryPart(path), o.archiveName);
        const QString member = FileNamePart(path);
        QString extracted;
        if (!o.extract || o.extract(archive, member, &extracted) != 0 || extracted.isEmpty()) {
            lp.error = imgerr::kUnavailable;
            return lp;
        }
        path = extracted;
    }
    // The extracted copy is read whole below; it goes once the picture is in memory.
    struct RemoveCopy {
        QString path;
        ~RemoveCopy()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removeCopy { path != givenPath ? path : QString() };
    lp.path = path;

    // 2. What the file says of itself.
    lp.error = GetFileInfo(path, &lp.info);

    // 3. Icons and MAG pictures are shown even when not recognised by content.
    if (lp.error != 0) {
        const QString ext = ExtensionPart(path);
        if (ext == QLatin1String("ico")) {
            if (!o.hasIconBox) {
                lp.error = imgerr::kUnavailable;
                return lp;
            }
            QImageReader r(path, "ico");
            const QImage img = r.read();
            if (img.isNull()) {
                lp.error = imgerr::kRead;
                return lp;
            }
            lp.image = img;
            lp.bits = DepthOfImage(img);
            lp.error = 0;
        } else if (ext == QLatin1String("mag")) {
            PictureInfo mag;
            mag.format = fmt::kMag;
            QImage img;
            if (DecodePictureFile(path, mag, &img) == 0) {
                lp.image = img;
                lp.bits = DepthOfImage(img);
                lp.error = 0;
            }
        }
        return lp;
    }

    // 4. The light-gray placeholder of the reported size.
    if (lp.info.width > 0 && lp.info.height > 0)
        lp.error = MakePlaceholder(lp);

    // 5. By format.
    const bool namedGif = ExtensionPart(path) == QLatin1String("gif");
    switch (lp.info.format) {
    case fmt::kJpeg:
        // A JPEG behind leading bytes is decoded in place from its signature on.
        Decode(lp, o);
        if (namedGif)
            lp.notices << LoadNotice::GifNotShown;
        break;
    case fmt::kGif:
        lp.notices << LoadNotice::GifNotShown;
        break;
    case fmt::kPsd:
        if (HasPsdTransparency(path) > 0)
            lp.notices << LoadNotice::PsdTransparency;
        else if (lp.info.bits > 0)
            Decode(lp, o);
        break;
    default:
        if (lp.info.bits > 0)
            Decode(lp, o);
        break;
    }
    return lp;
}

} // namespace nubo
