#include "imaging/loadpicture.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/textfile.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

namespace nubo {

namespace {

const QColor kPlaceholder(192, 192, 192);

void MakePlaceholder(ImageSurface& s)
{
    const int bits = s.InfoBits() > 0 ? s.InfoBits() : 8;
    if (s.CreateBitmap(s.InfoWidth(), s.InfoHeight(), bits) == 0)
        s.Fill(kPlaceholder);
}

// The error trap of the loading steps: a read error gets a fresh placeholder.
void Trap(ImageSurface& s, int code, int* result)
{
    if (code == imgerr::kRead)
        MakePlaceholder(s);
    *result = code;
}

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

void GifNotice(AppContext& app, const QString& path)
{
    if (!app.imaging.NoticeSwitches[0])
        return;
    const QString text = QStringLiteral("GIFファイル(") + FileNamePart(path)
        + QStringLiteral(")は表示できなようになっています\r\n")
        + QStringLiteral("オンラインヘルプを参照してください\r\n")
        + QStringLiteral("オプションの指定でこのメッセージをださないようにできます\r\n")
        + QStringLiteral("次回からはこの表示をださない");
    if (app.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, Title()) == Answer::Yes)
        app.imaging.NoticeSwitches[0] = false;
}

void PsdNotice(AppContext& app, const QString& path)
{
    if (!app.imaging.NoticeSwitches[1])
        return;
    const QString text = QStringLiteral("透明部分のあるPSDファイル(") + FileNamePart(path)
        + QStringLiteral(")はサポートされていません\r\n") + QStringLiteral("次回からはこの表示をださない");
    if (app.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, Title()) == Answer::Yes)
        app.imaging.NoticeSwitches[1] = false;
}

} // namespace

void SetNoticeSwitches(AppContext& app)
{
    const bool on = app.settings.select.ErrMsg;
    app.imaging.NoticeSwitches = { on, on };
}

bool SkipJpegPrefix(const QString& path, const QString& workDir, QString* workPath)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(256);
    const qint64 k = head.indexOf(QByteArray("\xFF\xD8\xFF\xE0", 4));
    if (k < 9 || k > 251)
        return false;
    BusyCursor busy;
    const QString name = FileNamePart(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString workName = dot >= 0 ? name.left(dot + 1) + QStringLiteral("$$$") : name + QStringLiteral(".$$$");
    const QString work = JoinPath(workDir, workName);
    QFile::remove(work);
    QFile out(work);
    if (!f.seek(k) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.close();
            QFile::remove(work);
            return false;
        }
    }
    out.close();
    *workPath = work;
    return true;
}

int HasPsdTransparency(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString text = DecodeShiftJis(f.read(1024));
    return int(text.indexOf(QStringLiteral("透明")) + 1);
}

int LoadPictureToSurface(
    AppContext& app, ImageSurface& s, QString path, const QString& archiveName, int* result, bool hasIconBox)
{
    // 1. A member of an archive is loaded from its extracted copy.
    if (ExtensionPart(archiveName) == QLatin1String("lzh")) {
        const QString archive = JoinPath(DirectoryPart(path), archiveName);
        const QString member = FileNamePart(path);
        if (!app.imaging.WorkExtract || app.imaging.WorkExtract(archive, member) != 0)
            return *result;
        path = JoinPath(app.settings.env.WorkDir, member);
    }

    // 2. What the file says of itself.
    if (const int rc = s.GetFileInfo(path, 0); rc != 0)
        Trap(s, rc, result);

    // 3. Icons and MAG pictures are shown even when not recognised by content.
    if (*result != 0) {
        const QString ext = ExtensionPart(path);
        if (ext == QLatin1String("ico")) {
            if (!hasIconBox) {
                *result = imgerr::kUnavailable;
                return *result;
            }
            QImageReader r(path, "ico");
            const QImage img = r.read();
            if (img.isNull()) {
                Trap(s, imgerr::kRead, result);
                return *result;
            }
            s.SetImage(img);
            *result = 0;
            return 0;
        }
        if (ext == QLatin1String("mag")) {
            PictureInfo mag;
            mag.format = fmt::kMag;
            QImage img;
            if (DecodePictureFile(path, mag, &img) == 0) {
                s.SetImage(img);
                *result = 0;
            }
            return *result;
        }
    }

    // 4. The light-gray placeholder of the reported size.
    if (s.InfoWidth() > 0 && s.InfoHeight() > 0) {
        const int bits = s.InfoBits() > 0 ? s.InfoBits() : 8;
        if (const int rc = s.CreateBitmap(s.InfoWidth(), s.InfoHeight(), bits); rc != 0)
            Trap(s, rc, result);
        else
            s.Fill(kPlaceholder);
    }

    // 5. By format.
    auto load = [&](const QString& p) {
        const int rc = s.Load(p, 0, 0);
        if (rc == imgerr::kRead)
            MakePlaceholder(s);
        *result = rc;
    };
    switch (s.InfoFormat()) {
    case fmt::kJpeg: {
        QString work;
        if (SkipJpegPrefix(path, app.settings.env.WorkDir, &work)) {
            load(work);
            QFile::remove(work);
        } else {
            load(path);
        }
        if (ExtensionPart(path) == QLatin1String("gif"))
            GifNotice(app, path);
        break;
    }
    case fmt::kGif:
        GifNotice(app, path);
        break;
    case fmt::kPsd:
        if (HasPsdTransparency(path) > 0)
            PsdNotice(app, path);
        else if (s.InfoBits() > 0)
            load(path);
        break;
    default:
        if (s.InfoBits() > 0)
            load(path);
        break;
    }
    return *result;
}

} // namespace nubo
