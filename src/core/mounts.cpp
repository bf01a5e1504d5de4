/*
 * Reads the kernel's mount table for this process into a set of mount-point paths and answers
 * whether a folder is a mount point or contains one. Parse keeps the fifth space-separated field
 * of each line and undoes the table's octal escapes. Both queries first resolve the folder with
 * realpath, so a link or ".." in it is compared by where it really leads.
 */
#include "core/mounts.h"

#include <QFile>

#include <cstdlib>

namespace nubo {

namespace {
// Mount points in the table write blank, TAB, newline and backslash as \ooo.
QByteArray unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Only a backslash followed by three octal digits, the first 0 to 3, is decoded: "\040"
        // becomes 4<<3 = 32, a blank. Any other backslash stays as text.
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out += char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0'));
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

QByteArray ResolvedFolder(const QByteArray& folder)
{
    if (folder.isEmpty())
        return folder;
    // With a null buffer, realpath allocates the result, which is freed after copying. A missing
    // folder returns the input unchanged.
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return folder;
    QByteArray out(real);
    std::free(real);
    return out;
}

MountTable MountTable::Parse(const QByteArray& mountinfo)
{
    MountTable t;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options ...
        const QList<QByteArray> f = line.split(' ');
        // The empty piece after the final newline and any short line are skipped. Duplicate points
        // collapse in the set.
        if (f.size() < 5 || !f[4].startsWith('/'))
            continue;
        t.points_.insert(unescape(f[4]));
    }
    return t;
}

MountTable MountTable::Current()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return MountTable();
    // The file has no size: read until its end, with a generous bound.
    return Parse(f.read(64 * 1024 * 1024));
}

bool MountTable::IsMountPoint(const QByteArray& folder) const
{
    QByteArray f = ResolvedFolder(folder);
    // The root keeps its slash, so "/" still matches. "/mnt/" is compared as "/mnt".
    if (f.size() > 1 && f.endsWith('/'))
        f.chop(1);
    return points_.contains(f);
}

bool MountTable::HasMountBelow(const QByteArray& folder) const
{
    QByteArray f = ResolvedFolder(folder);
    // The added slash makes "/mnt" match "/mnt/usb" but not "/mnt2". The size test excludes the
    // folder itself.
    if (!f.endsWith('/'))
        f += '/';
    for (const QByteArray& p : points_)
        if (p.size() > f.size() && p.startsWith(f))
            return true;
    return false;
}

} // namespace nubo
