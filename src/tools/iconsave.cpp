/*
 * Saves decoded icons as 24-bit bitmap files, one at a time for the dialog and in a batch for the
 * command line. SaveIconBitmap writes all new bytes first and only then moves an existing regular
 * file to the trash before committing, while IconsCommand loads a file, numbers every icon in
 * order with NumberedIconNames and saves each through SaveIconBitmap.
 */
#include "tools/iconsave.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "tools/iconreader.h"

#include <QTextStream>

#include <sys/stat.h>

namespace nubo {

int SaveIconBitmap(const QString& path, const QImage& image)
{
    const QByteArray bytes = Bmp24(image);
    ReplacementFile file(path);
    if (const int rc = file.Open())
        return rc;
    // A short write abandons the new file before the old one is touched and is reported as a full
    // disk.
    if (file.Device().write(bytes) != bytes.size()) {
        file.Abandon();
        return ErrDiskFull;
    }
    struct stat st;
    // lstat does not follow links, so only a regular file of that name goes to the trash; if that
    // fails, the new bytes are abandoned.
    if (::lstat(NativeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The old file is kept in the trash; nothing is replaced that could not be kept.
        if (const int rc = DeleteToTrash(path)) {
            file.Abandon();
            return rc;
        }
    }
    return file.Commit(bytes.size());
}

int IconsCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString file, dir = QStringLiteral(".");
    // Only one file argument is taken; a second one or any other dash argument prints the usage
    // and exits with 2.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size())
            dir = args[++i];
        else if (file.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            file = args[i];
        else {
            err << "nubo-cli icons: usage: icons FILE [-o DIR]\n";
            return 2;
        }
    }
    if (file.isEmpty()) {
        err << "nubo-cli icons: usage: icons FILE [-o DIR]\n";
        return 2;
    }
    IconFile icons;
    if (!icons.Load(file)) {
        err << DisplayName(file) << ": " << icons.Error() << "\n";
        return 1;
    }
    if (icons.Count() == 0) {
        err << DisplayName(file) << ": "
            << "アイコンはありません\n";
        return 1;
    }
    if (FolderError(dir) != 0) {
        err << "nubo-cli icons: " << DisplayName(dir) << ": no such folder\n";
        return 2;
    }
    QString stem = FileNamePart(file);
    if (const qsizetype dot = stem.indexOf(QLatin1Char('.')); dot >= 0)
        stem.truncate(dot);
    QList<int> order;
    // Pick numbers 1 to n in icon order make the names follow icon order: "app.exe" with 3 icons
    // gives app01.bmp to app03.bmp.
    for (int k = 0; k < icons.Count(); ++k)
        order << k + 1;
    int failed = 0;
    for (const auto& [k, name] : NumberedIconNames(order, stem)) {
        QString why;
        const QImage img = icons.Icon32(k, &why);
        const QString target = JoinPath(dir, name);
        if (img.isNull()) {
            err << DisplayName(target) << ": " << why << "\n";
            ++failed;
            continue;
        }
        if (const int rc = SaveIconBitmap(target, img)) {
            err << DisplayName(target) << ": " << ErrorDescription(rc) << "\n";
            ++failed;
            continue;
        }
        out << DisplayName(target) << "\n";
    }
    // A failed icon does not stop the others; any failure makes the exit code 1.
    return failed ? 1 : 0;
}

} // namespace nubo
