#pragma once
#include <QList>
#include <QPoint>
#include <QString>
#include <optional>

namespace nubo {

// Kinds of drives, in the order of their icons; the folder register icon follows them.
enum class DriveKind { Removable = 0, Fixed = 1, Network = 2, CdRom = 3, RamDisk = 4 };
constexpr int kRegisterIconIndex = 5;
constexpr int kRegisterTag = 30;

// A mounted file system shown in the drive bar.
struct DriveEntry {
    QString mountPoint; // no trailing "/" except the root
    QString label; // the mount point's last component, "/" for the root
    DriveKind kind = DriveKind::Fixed;
};

// The kind of a mounted file system, or nothing for pseudo file systems that are not drives.
// removableDevice: the block device says it is removable.
std::optional<DriveKind> ClassifyDrive(const QString& fsType, const QString& mountPoint, bool removableDevice);
// The mounted file systems, sorted by mount point.
QList<DriveEntry> ListDrives();
// The label of a mount point.
QString DriveLabel(const QString& mountPoint);

// Twips position of icon n for a bar holding drivesPerRow icons per row; nothing while 0.
std::optional<QPoint> CalcDrvPosition(int n, int drivesPerRow);
// The icon of the drive holding a path (the longest mount point that contains it); 0 when none.
int imgDrvIndex(const QString& path, const QList<DriveEntry>& drives);
// Height in twips of a bar of driveCount drives plus the register icon.
int DriveBarHeight(int driveCount, int drivesPerRow);
// Icons per row for a bar width in twips.
int DrivesPerRow(int scaleWidthTwips);
// True when the path is a mount point (what a drive root was).
bool IsDriveRoot(const QString& path, const QList<DriveEntry>& drives);

// The desktop icon theme name of a drive kind.
QString DriveIconName(DriveKind kind);

} // namespace nubo
