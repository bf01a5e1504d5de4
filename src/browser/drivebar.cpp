/*
 * Lists the mounted file systems, sorts them into drive kinds, and works out where each drive icon
 * sits in a bar measured in twips. ListDrives sends each volume through ClassifyDrive, which drops
 * pseudo and system mounts, and gives every kept entry a label from DriveLabel. It then sorts the
 * list by mount point. The layout functions all use a 730-twip column step and a 360-twip row
 * step, so DrivesPerRow, CalcDrvPosition and DriveBarHeight agree on the grid. imgDrvIndex and
 * IsDriveRoot look paths up in the list that ListDrives returns.
 */
#include "browser/drivebar.h"

#include "core/paths.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

namespace nubo {

namespace {
// Matches whole path components, so "/mnt" contains "/mnt/a" but not "/mntx". The root is handled
// apart because folder + "/" would give "//".
bool startsWithFolder(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool blockDeviceRemovable(const QByteArray& device)
{
    // Only device nodes under /dev/ have a sysfs entry to ask; a source such as "tmpfs" or a
    // network share counts as not removable.
    if (!device.startsWith("/dev/"))
        return false;
    QString name = QString::fromLocal8Bit(device.mid(5));
    // A partition's flag lives on its disk: /sys/class/block/sdb1/../removable.
    for (const QString& p :
        { QStringLiteral("/sys/class/block/%1/removable"), QStringLiteral("/sys/class/block/%1/../removable") }) {
        // The first file that opens decides the answer, so a disk's own flag wins over its
        // parent's.
        QFile f(p.arg(name));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}
} // namespace

std::optional<DriveKind> ClassifyDrive(const QString& fsType, const QString& mountPoint, bool removableDevice)
{
    static const char* const pseudo[] = { "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue",
        "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "squashfs", "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse" };
    // Only the type is compared case-insensitively; mount points are compared exactly.
    const QString t = fsType.toLower();
    for (const char* p : pseudo)
        if (t == QLatin1String(p))
            return std::nullopt;
    // Container layers are not drives, but the root stays so that there is always one.
    if (t == QLatin1String("overlay") && mountPoint != QLatin1String("/"))
        return std::nullopt;
    // A mount at one of these folders or anywhere below them is dropped, for example
    // "/run/user/1000" or "/sys/fs/cgroup".
    for (const char* sys : { "/proc", "/sys", "/dev", "/run/user", "/snap" }) {
        if (startsWithFolder(mountPoint, QLatin1String(sys)))
            return std::nullopt;
    }
    if (mountPoint == QLatin1String("/run") || mountPoint.startsWith(QLatin1String("/run/lock"))
        || mountPoint.startsWith(QLatin1String("/run/credentials")) || mountPoint == QLatin1String("/boot/efi"))
        return std::nullopt;
    // Checks run in order: exclusions first, then network, optical and RAM types, then mount
    // location, then the device flag, and Fixed when nothing matches.
    static const char* const network[] = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "fuse.rclone",
        "fuse.s3fs", "davfs", "fuse.davfs2", "9p", "afs", "ceph", "glusterfs", "fuse.glusterfs" };
    for (const char* n : network)
        if (t == QLatin1String(n))
            return DriveKind::Network;
    if (t == QLatin1String("iso9660") || t == QLatin1String("udf"))
        return DriveKind::CdRom;
    if (t == QLatin1String("tmpfs") || t == QLatin1String("ramfs"))
        return DriveKind::RamDisk;
    // Only mounts below these folders count, not the folder itself: "/media/usb" is Removable, but
    // "/mnt" stays Fixed unless its device reports removable.
    for (const char* r : { "/media", "/run/media", "/mnt" })
        if (startsWithFolder(mountPoint, QLatin1String(r)) && mountPoint != QLatin1String(r))
            return DriveKind::Removable;
    if (removableDevice)
        return DriveKind::Removable;
    return DriveKind::Fixed;
}

QString DriveLabel(const QString& mountPoint)
{
    if (mountPoint == QLatin1String("/") || mountPoint.isEmpty())
        return QStringLiteral("/");
    return FileNamePart(WithoutTrailingSlash(mountPoint));
}

QList<DriveEntry> ListDrives()
{
    QList<DriveEntry> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        // Normalising here makes the duplicate check and the later lookups by mount point compare
        // equal forms.
        const QString mp = WithoutTrailingSlash(s.rootPath());
        const auto kind = ClassifyDrive(QString::fromLatin1(s.fileSystemType()), mp, blockDeviceRemovable(s.device()));
        if (!kind)
            continue;
        // When one mount point shows up twice, the first volume in mountedVolumes' order is kept.
        if (std::any_of(out.cbegin(), out.cend(), [&](const DriveEntry& d) { return d.mountPoint == mp; }))
            continue;
        out << DriveEntry { mp, DriveLabel(mp), *kind };
    }
    // Plain QString ordering puts "/" ahead of every other absolute path.
    std::sort(
        out.begin(), out.end(), [](const DriveEntry& a, const DriveEntry& b) { return a.mountPoint < b.mountPoint; });
    return out;
}

std::optional<QPoint> CalcDrvPosition(int n, int drivesPerRow)
{
    if (drivesPerRow <= 0)
        return std::nullopt;
    // Worked example: n = 7 with 3 per row gives column 1 and row 2, so (1*730+60, 2*360+15) =
    // (790, 735).
    return QPoint((n % drivesPerRow) * 730 + 60, (n / drivesPerRow) * 360 + 15);
}

// Longest-prefix match: for "/media/usb/pics" with drives "/" and "/media/usb", both match and
// "/media/usb" wins because it is longer. When nothing matches, 0 is returned, which is the same
// as a match on the first drive.
int imgDrvIndex(const QString& path, const QList<DriveEntry>& drives)
{
    int best = 0;
    qsizetype bestLen = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString& mp = drives[i].mountPoint;
        if (startsWithFolder(path, mp) && mp.size() > bestLen) {
            best = i;
            bestLen = mp.size();
        }
    }
    return best;
}

int DrivesPerRow(int scaleWidthTwips)
{
    return scaleWidthTwips / 730;
}

int DriveBarHeight(int driveCount, int drivesPerRow)
{
    if (drivesPerRow <= 0)
        drivesPerRow = 1;
    // The + 1 keeps a row for the register icon, which takes index driveCount. For example, 6
    // drives at 3 per row give 6/3+1 = 3 rows, so the height is 3*360+15 = 1095.
    return (driveCount / drivesPerRow + 1) * 360 + 15;
}

bool IsDriveRoot(const QString& path, const QList<DriveEntry>& drives)
{
    const QString p = WithoutTrailingSlash(path);
    return std::any_of(drives.cbegin(), drives.cend(), [&](const DriveEntry& d) { return d.mountPoint == p; });
}

QString DriveIconName(DriveKind kind)
{
    switch (kind) {
    case DriveKind::Removable:
        return QStringLiteral("drive-removable-media");
    case DriveKind::Fixed:
        return QStringLiteral("drive-harddisk");
    case DriveKind::Network:
        return QStringLiteral("network-server");
    case DriveKind::CdRom:
        return QStringLiteral("media-optical");
    case DriveKind::RamDisk:
        return QStringLiteral("media-flash");
    }
    // Reached only for a value outside the named enumerators.
    return QStringLiteral("drive-harddisk");
}

} // namespace nubo
