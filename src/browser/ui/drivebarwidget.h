#pragma once
#include "browser/drivebar.h"

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;

namespace nubo {

// The drive bar: an icon and a label per mounted file system, then the folder register icon,
// with the marker behind the drive of the folder shown.
class DriveBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit DriveBarWidget(QWidget* parent = nullptr);

    // Builds the icons again for these drives.
    void SetDrives(const QList<DriveEntry>& drives);
    // Places the icons drivesPerRow to a row and the marker behind icon `current`.
    void Place(int drivesPerRow, int current);

    QWidget* Icon(int index) const;
    QFrame* Marker() const { return marker_; }

Q_SIGNALS:
    // A drive's icon or label was clicked; the register icon is index drives.size().
    void Clicked(int index);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<DriveEntry> drives_;
    QList<QLabel*> icons_;
    QList<QLabel*> labels_;
    QFrame* marker_ = nullptr;
};

} // namespace nubo
