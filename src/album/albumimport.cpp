/*
 * Turns picture references from a decoded web page into local paths, finds each file (or the
 * archive holding it), loads it, and lays the pictures out on the album sheet. ImportListFromPage
 * resolves each source and link through ResolvePageName. ImportPath looks first beside the current
 * folder and then by bare name in the album's folder. PlaceImportList clears the model and fills
 * the sheet left to right, row by row, calling the caller's loader for each record.
 */
#include "album/albumimport.h"

#include "core/filenames.h"
#include "core/paths.h"
#include "imaging/fileinfo.h"

#include <QRegularExpression>

#include <cmath>

#include <sys/stat.h>

namespace nubo::album {

namespace {

// "a/./b/../c" -> "a/c" by name only; a leading ".." of an absolute path stays at the root.
QString CollapseDots(const QString& path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." removes the previous name unless there is none or that name is itself a kept
            // ".."; so "../../x" stays "../../x", while "/../x" becomes "/x".
            if (!out.isEmpty() && out.last() != QLatin1String(".."))
                out.removeLast();
            else if (!absolute)
                out << part;
            continue;
        }
        out << part;
    }
    // The split drops empty parts, so "a//b" comes back as "a/b"; "/" alone stays "/".
    return (absolute ? QStringLiteral("/") : QString()) + out.join(QLatin1Char('/'));
}

int Round(double v)
{
    // lround rounds halves away from zero (2.5 -> 3, -2.5 -> -3), where an int cast would
    // truncate.
    return int(std::lround(v));
}

} // namespace

QString ResolvePageName(const QString& pageFolder, const QString& name)
{
    // An empty result means the name could not be resolved; callers drop or skip such records.
    if (name.isEmpty() || name.contains(QChar(0)))
        return QString();
    QString path = name;
    // The scheme needs at least two characters before the colon, so a one-letter prefix such as
    // "c:" stays part of the name.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(name);
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        const QString rest = name.mid(m.capturedLength());
        if (s == QLatin1String("file")) {
            if (rest.startsWith(QLatin1String("//"))) {
                // file://host/path: only this machine's files.
                const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
                const QString host = rest.mid(2, slash < 0 ? -1 : slash - 2);
                if (slash < 0 || !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
                    return QString();
                path = rest.mid(slash);
            } else {
                path = rest;
            }
        } else if (rest.startsWith(QLatin1String("//"))
            || QStringList { QStringLiteral("javascript"), QStringLiteral("data"), QStringLiteral("mailto"),
                   QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("vbscript") }
                   .contains(s)) {
            return QString();
        }
        // Anything else is a file name with a colon in it ("a:b.jpg").
    }
    // A query or fragment is not part of a file's name once the page has been decoded; names
    // that hold "?" or "#" are written encoded and arrive here whole.
    if (path.isEmpty())
        return QString();
    // Relative names are joined to the page's folder with JoinPath before the dots are collapsed.
    if (!path.startsWith(QLatin1Char('/')))
        path = JoinPath(pageFolder, path);
    return CollapseDots(path);
}

QList<ImportRecord> ImportListFromPage(const QString& pageFolder, const QList<WebPageRecord>& page)
{
    QList<ImportRecord> out;
    out.reserve(page.size());
    for (const WebPageRecord& r : page) {
        ImportRecord rec;
        rec.source = ResolvePageName(pageFolder, r.source);
        // Records without a resolvable source are dropped, so the list can be shorter than the
        // page; an unresolvable link just leaves link empty.
        if (rec.source.isEmpty())
            continue;
        rec.width = r.width, rec.height = r.height;
        rec.link = ResolvePageName(pageFolder, r.link);
        out << rec;
    }
    return out;
}

bool IsRegularFile(const QString& path)
{
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    struct stat st {};
    // A failed NativeName conversion or an empty native name counts as absent; stat follows
    // symbolic links, and directories or devices fail S_ISREG.
    return ok && !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QSize FitIntoBox(QSize picture, QSize box, QSize stated)
{
    const int bw = picture.width(), bh = picture.height();
    int w = box.width(), h = box.height();
    // A picture with no usable size takes the whole box.
    if (bw <= 0 || bh <= 0)
        return box;
    // Only oversized pictures shrink, keeping their proportions: 280x140 in a 140x140 box gives x
    // = 70, h becomes 70, so 140x70; 100x300 gives x = 420, so w = round(100*140/300) = 47, so
    // 47x140.
    if (bw > w || bh > h) {
        const double x = double(bh) * w / bw;
        if (h > x)
            h = std::max(1, Round(x));
        else
            w = std::max(1, Round(double(bw) * h / bh));
        return QSize(w, h);
    }
    // A page without WIDTH and HEIGHT states nothing: the picture's own size.
    if (stated.width() <= 0 || stated.height() <= 0)
        return picture;
    // A picture that already fits takes the page's WIDTH and HEIGHT unchanged, even when they
    // exceed the box.
    return stated;
}

QString ImportPath(const ImportRecord& record, const QString& currentFolder, const QString& albumFolder)
{
    if (record.source.isEmpty())
        return QString();
    // An archive member is read through the archive, which must be a regular file itself.
    auto there = [&](const QString& path) {
        // With an archive, the regular-file check is made on the archive in the candidate's
        // folder, not on the member.
        return IsRegularFile(record.archive.isEmpty() ? path : JoinPath(DirectoryPart(path), record.archive));
    };
    const QString first
        = record.source.startsWith(QLatin1Char('/')) ? record.source : JoinPath(currentFolder, record.source);
    if (there(first))
        return first;
    // The second try is only made when an album folder is known; when neither path exists the
    // result is empty.
    const QString second = albumFolder.isEmpty() ? QString() : JoinPath(albumFolder, FileNamePart(record.source));
    return !second.isEmpty() && there(second) ? second : QString();
}

bool AnyImportable(const QList<ImportRecord>& records, const QString& currentFolder, const QString& albumFolder)
{
    for (const ImportRecord& r : records) {
        const QString path = ImportPath(r, currentFolder, albumFolder);
        // Archive members count without the picture-type check; plain files must pass
        // IsPictureFile.
        if (!path.isEmpty() && (!r.archive.isEmpty() || IsPictureFile(path, false)))
            return true;
    }
    return false;
}

ImportLoad LoadImportPicture(
    const ImportRecord& record, const QString& currentFolder, const QString& albumFolder, const LoadOptions& options)
{
    ImportLoad out;
    const QString path = ImportPath(record, currentFolder, albumFolder);
    if (path.isEmpty()) {
        // The two codes tell an empty source apart from one found in neither folder.
        out.error = record.source.isEmpty() ? 20008 : 20010;
        return out;
    }
    LoadOptions opts = options;
    opts.archiveName = record.archive;
    const LoadedPicture pic = LoadPicture(path, opts);
    out.error = pic.error;
    out.image = pic.image;
    // A null image always ends with a nonzero error, even when the loader reported none.
    if (out.image.isNull() && out.error == 0)
        out.error = 20000;
    return out;
}

ImportOutcome PlaceImportList(
    AlbumModel& model, const QList<ImportRecord>& records, const ImportLayout& layout, const ImportLoader& load)
{
    ImportOutcome outcome;
    const double tx = model.TwipsPerPixelX(), ty = model.TwipsPerPixelY();
    // Box and gap are in pixels and become twips through the model's per-pixel factors; a missing
    // box size falls back to 140.
    const int cw = layout.box.width() > 0 ? layout.box.width() : 140;
    const int ch = layout.box.height() > 0 ? layout.box.height() : 140;
    const int gx = layout.gap.width(), gy = layout.gap.height();

    AlbumText style;
    style.fontName = layout.fontName.isEmpty() ? DefaultMarkFont() : layout.fontName;
    style.fontSize = layout.fontSize;
    style.colour = layout.colour;
    style.bold = layout.bold, style.italic = layout.italic;
    // Clearing the model means an import replaces the whole album; text item 0 then receives the
    // label style.
    model.Clear();
    model.SetTextStyle(0, style);

    const QRect frame = model.Picture(0).Rect();
    const QSize sheet = model.Sheet();
    int l = 0, r = 0;
    for (const ImportRecord& rec : records) {
        // A new row when this picture would cross the sheet's right edge.
        if (l > 0 && frame.left() + Round((gx + cw) * l * tx) + Round(cw * tx) > sheet.width())
            ++r, l = 0;
        int nameItem = 0, m = 0;
        if (layout.fileNames) {
            nameItem = model.NewTextItem();
            model.SetTextStyle(nameItem, style);
            model.SetText(nameItem, FileNamePart(rec.source));
            // The name's height in pixels plus 4 is added to every row's height, so each row
            // leaves room for the names.
            m = Round(model.Text(nameItem).height / ty) + 4;
        }
        const int a = frame.left() + Round((gx + cw) * l * tx);
        const int b = frame.top() + Round((gy + ch + m) * r * ty);
        // When the row's bottom plus gap passes the sheet, placing stops and the name item already
        // made is marked deleted.
        if (b + Round((ch + gy) * ty) > sheet.height()) {
            if (nameItem > 0)
                model.Text(nameItem).deleted = true;
            outcome.sheetFull = true;
            break;
        }
        const ImportLoad pic = load(rec);
        if (pic.stop) {
            if (nameItem > 0)
                model.Text(nameItem).deleted = true;
            outcome.stopped = true;
            break;
        }
        if (pic.image.isNull()) {
            // The failing picture is skipped; its box stays empty.
            if (nameItem > 0)
                model.Text(nameItem).deleted = true;
            // A skipped picture still advances the column, so its box stays empty.
            ++l;
            continue;
        }
        const QSize s = FitIntoBox(pic.image.size(), QSize(cw, ch), QSize(rec.width, rec.height));
        const int i = model.AddPictureItem(pic.image, QPoint(a, b), rec.source);
        model.ResizeItem({ Kind::Picture, i }, QRect(a, b, Round(s.width() * tx), Round(s.height() * ty)));
        model.Picture(i).link = rec.link;
        if (nameItem > 0) {
            const AlbumPicture& p = model.Picture(i);
            AlbumText& t = model.Text(nameItem);
            // The name is centred under the picture, 4 pixels below its bottom.
            model.MoveItem({ Kind::Text, nameItem },
                QPoint(p.left + (p.width - t.width) / 2, p.top + p.height + Round(4 * ty)));
        }
        ++outcome.placed;
        ++l;
    }
    return outcome;
}

} // namespace nubo::album
