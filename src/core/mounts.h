#pragma once
#include <QByteArray>
#include <QList>
#include <QSet>

namespace nubo {

// The mount points of this process, read from the kernel's mount table. A bind mount of the
// same file system shares its device number with its parent, so only the table tells it apart.
class MountTable {
public:
    // The table now (read once per operation, never per file).
    static MountTable Current();
    // The table from the text of /proc/self/mountinfo; malformed lines are skipped.
    static MountTable Parse(const QByteArray& mountinfo);

    // True when the folder (native bytes, absolute) is a mount point. Links in its path are
    // resolved first.
    bool IsMountPoint(const QByteArray& folder) const;
    // True when a mount point lies strictly below the folder.
    bool HasMountBelow(const QByteArray& folder) const;
    const QSet<QByteArray>& Points() const { return points_; }

private:
    QSet<QByteArray> points_;
};

// The folder with links and "." / ".." resolved; the input when it cannot be resolved.
QByteArray ResolvedFolder(const QByteArray& folder);

} // namespace nubo
