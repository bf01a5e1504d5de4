/*
 * Extracts single members or whole archives into a work folder under names that do not collide,
 * and deletes or renames members named the way the lists show them. Each operation reads the
 * archive's entries first and resolves the given name with ResolveMember, so a bare file name also
 * finds a member stored in a folder. Work copies are named from the process id, a process-wide
 * counter and, where kept, the member's file name. RemoveWorkFiles deletes only paths strictly
 * inside the work folder.
 */
#include "archive/workextract.h"

#include "archive/lharchive.h"
#include "archive/unlha.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace nubo::lha {

namespace {

// A name no other load of this process uses; a leftover of a crashed run has another pid.
QString freshName(const QString& tail)
{
    // Example: in process 4321 the first call with tail a.jpg gives ~lha4321-0-a.jpg; the atomic
    // counter keeps two threads from drawing the same number.
    static QAtomicInt counter;
    return QStringLiteral("~lha%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(tail);
}

bool insideWorkDir(const QString& workDir, const QString& path)
{
    const QString root = QDir::cleanPath(QDir(workDir).absolutePath()) + QLatin1Char('/');
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The path must lie strictly below the root: the work folder itself, or /w2/x for a work
    // folder /w, is refused; cleanPath folds .. away first, so /w/../etc is refused as well.
    return p.startsWith(root) && p.size() > root.size();
}

int readEntries(const QString& archive, QList<Entry>* entries, QString* error)
{
    QString err;
    if (!ReadEntries(archive, entries, &err)) {
        if (error)
            *error = err;
        // Every read failure maps to ArcCannotRead, whatever reason the text gives.
        return ArcCannotRead;
    }
    return ArcOk;
}

// The stored name of a member named as the lists carry it.
int findMember(const QString& archive, const QString& member, QString* full, QString* error)
{
    QList<Entry> entries;
    if (const int rc = readEntries(archive, &entries, error))
        return rc;
    *full = ResolveMember(entries, member);
    if (full->isEmpty()) {
        if (error)
            *error = member + QStringLiteral(": no such member");
        return ArcNoMember;
    }
    return ArcOk;
}

} // namespace

QStringList PictureMembers(const QString& archive, const std::function<bool(const QString& name)>& isPicture)
{
    QList<Entry> entries;
    QString error;
    (void)ReadEntries(archive, &entries, &error); // a damaged tail still shows the members before it
    QStringList out;
    for (const Entry& e : entries)
        if (!e.isDirectory() && !e.isSymlink() && isPicture(e.path))
            out << e.path;
    return out;
}

QString ResolveMember(const QList<Entry>& entries, const QString& member)
{
    QString byName;
    for (const Entry& e : entries) {
        if (e.isDirectory() || e.isSymlink())
            continue;
        // An exact path returns at once; otherwise the first entry whose last segment matches is
        // kept, so with a/x.txt and b/x.txt, member x.txt resolves to a/x.txt, and folders and
        // links never match.
        if (e.path == member)
            return e.path;
        if (byName.isEmpty() && e.path.section(QLatin1Char('/'), -1) == member)
            byName = e.path;
    }
    return byName;
}

int WorkExtract(const QString& workDir, const QString& archive, const QString& member, QString* extracted,
                QString* error)
{
    if (!QDir().mkpath(workDir)) {
        if (error)
            *error = workDir + QStringLiteral(": the work folder cannot be made");
        return ArcCannotWrite;
    }
    QString full;
    if (const int rc = findMember(archive, member, &full, error))
        return rc;
    // The member's own name stays at the end, so its extension is kept.
    ExtractOptions options;
    options.renameTo = freshName(full.section(QLatin1Char('/'), -1));
    QString err;
    if (!Extract(archive, workDir, { full }, &err, options)) {
        if (error)
            *error = err;
        // Every extraction failure is reported as damage, whatever the error text says.
        return ArcDamaged;
    }
    *extracted = QDir(workDir).filePath(options.renameTo);
    // An extraction that reports success but leaves no file at the expected path counts as no such
    // member.
    return QFileInfo::exists(*extracted) ? ArcOk : ArcNoMember;
}

int WorkExtractAll(const QString& workDir, const QString& archive, QString* folder, QList<WorkFile>* files,
                   QString* error)
{
    files->clear();
    QList<Entry> entries;
    if (const int rc = readEntries(archive, &entries, error))
        return rc;
    // A fresh subfolder per call keeps two extractions of the same archive apart.
    const QString dir = QDir(workDir).filePath(freshName(QString()));
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = dir + QStringLiteral(": the work folder cannot be made");
        return ArcCannotWrite;
    }
    *folder = dir;
    QString err;
    if (!Extract(archive, dir, {}, &err)) {
        // A failed extraction removes the partial folder and clears *folder, so the caller holds
        // nothing to clean up.
        RemoveWorkFiles(workDir, dir);
        folder->clear();
        if (error)
            *error = err;
        return ArcDamaged;
    }
    // Only regular files that actually landed on disk are listed, each paired with its stored
    // member path.
    for (const Entry& e : entries) {
        if (e.isDirectory() || e.isSymlink())
            continue;
        const QString path = QDir(dir).filePath(e.path);
        if (QFileInfo(path).isFile())
            *files << WorkFile { e.path, path };
    }
    return ArcOk;
}

void RemoveWorkFiles(const QString& workDir, const QString& path)
{
    // An empty path, or one outside the work folder, is left alone.
    if (path.isEmpty() || !insideWorkDir(workDir, path))
        return;
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        QDir(path).removeRecursively(); // links inside are removed, never followed
    else
        QFile::remove(path);
}

int DeleteMember(const QString& archive, const QString& member, QString* error)
{
    QString full;
    if (const int rc = findMember(archive, member, &full, error))
        return rc;
    QString err;
    if (!Delete(archive, { full }, &err)) {
        if (error)
            *error = err;
        return ArcCannotWrite;
    }
    return ArcOk;
}

int RenameMember(const QString& archive, const QString& member, const QString& newName, QString* error)
{
    QString full;
    if (const int rc = findMember(archive, member, &full, error))
        return rc;
    // The new name stays in the member's folder inside the archive.
    const int slash = int(full.lastIndexOf(QLatin1Char('/')));
    // Example: member pics/a.jpg with new name b.jpg becomes pics/b.jpg.
    const QString target = slash < 0 ? newName : full.left(slash + 1) + newName;
    QString err;
    // An empty name or one with a slash is refused before Rename runs, and since err is then still
    // empty, the message is built from the name.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || !Rename(archive, full, target, &err)) {
        if (error)
            *error = err.isEmpty() ? newName + QStringLiteral(": not a member name") : err;
        return ArcCannotWrite;
    }
    return ArcOk;
}

} // namespace nubo::lha
