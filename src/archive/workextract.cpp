#include "archive/workextract.h"

#include "archive/lharchive.h"
#include "archive/unlha.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nubo::lha {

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

int WorkExtract(const QString& workDir, const QString& archive, const QString& member, QString* extracted,
                QString* error)
{
    static QAtomicInt counter;
    QString err;
    if (!QDir().mkpath(workDir)) {
        if (error)
            *error = workDir + QStringLiteral(": the work folder cannot be made");
        return ArcCannotWrite;
    }
    // Unique per process and load; the member's own name stays at the end so its extension is kept.
    const QString base = member.section(QLatin1Char('/'), -1);
    const QString name = QStringLiteral("~lha%1-%2-%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(base);
    ExtractOptions options;
    options.renameTo = name;
    QList<Entry> entries;
    if (!ReadEntries(archive, &entries, &err)) {
        if (error)
            *error = err;
        return ArcCannotRead;
    }
    bool found = false;
    for (const Entry& e : entries)
        found = found || (e.path == member && !e.isDirectory());
    if (!found) {
        if (error)
            *error = member + QStringLiteral(": no such member");
        return ArcNoMember;
    }
    QString pattern = member;
    // Wildcard characters in a real name are matched as themselves by the exact comparison first.
    if (!Extract(archive, workDir, { pattern }, &err, options)) {
        if (error)
            *error = err;
        return ArcDamaged;
    }
    *extracted = QDir(workDir).filePath(name);
    return QFileInfo::exists(*extracted) ? 0 : ArcNoMember;
}

int ExtractForDisplay(const QString& workDir, const QString& archive, const QString& member)
{
    QList<Entry> entries;
    QString error;
    if (!ReadEntries(archive, &entries, &error))
        return ArcCannotRead;
    QString full;
    for (const Entry& e : entries) {
        if (e.isDirectory() || e.isSymlink())
            continue;
        if (e.path == member) {
            full = e.path;
            break;
        }
        if (full.isEmpty() && e.path.section(QLatin1Char('/'), -1) == member)
            full = e.path;
    }
    if (full.isEmpty())
        return ArcNoMember;
    ExtractOptions options;
    options.renameTo = full.section(QLatin1Char('/'), -1);
    if (!QDir().mkpath(workDir) || !Extract(archive, workDir, { full }, &error, options))
        return ArcDamaged;
    return 0;
}

} // namespace nubo::lha
