/*
 * Draws the drive bar: an icon and a label for each drive, a final register icon, and a frame
 * behind the current drive, all sending one Clicked signal. SetDrives rebuilds every child label
 * from the drive list, and Place must follow it to set them in rows through CalcDrvPosition and to
 * move the frame. eventFilter turns a mouse release on any icon or label into the drive's index,
 * with the register icon reported as the drive count.
 */
#include "browser/ui/drivebarwidget.h"

#include "core/routines.h"
#include "core/ui/dialogbase.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace nubo {

DriveBarWidget::DriveBarWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picDrvBox"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    // The frame is made once and kept behind the icons, which are rebuilt on every SetDrives.
    marker_ = new QFrame(this);
    marker_->setObjectName(QStringLiteral("NowDrv"));
    marker_->setStyleSheet(QStringLiteral("background-color: #FFFFC0; border: 1px solid #808000;"));
}

QWidget* DriveBarWidget::Icon(int index) const
{
    return index >= 0 && index < icons_.size() ? icons_[index] : nullptr;
}

void DriveBarWidget::SetDrives(const QList<DriveEntry>& drives)
{
    drives_ = drives;
    // The old children go first, so repeated calls do not pile up labels.
    qDeleteAll(icons_);
    qDeleteAll(labels_);
    icons_.clear();
    labels_.clear();
    QStyle* st = style();
    // Indexed by drive kind, and by kRegisterIconIndex for the register icon; used only when the
    // icon theme has no icon of that name.
    const QIcon fallback[6] = { st->standardIcon(QStyle::SP_DriveFDIcon), st->standardIcon(QStyle::SP_DriveHDIcon),
        st->standardIcon(QStyle::SP_DriveNetIcon), st->standardIcon(QStyle::SP_DriveCDIcon),
        st->standardIcon(QStyle::SP_DriveFDIcon), st->standardIcon(QStyle::SP_DirLinkIcon) };
    const QSize box(TwipsToPixelsX(390), TwipsToPixelsY(210));
    const auto makeIcon = [&](const QIcon& icon, bool border) {
        // The pixmap is sized in device pixels so that it stays sharp on a scaled screen.
        QPixmap pm(box * devicePixelRatioF());
        pm.setDevicePixelRatio(devicePixelRatioF());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // Drive icons shrink by 2 pixels so that their box frame does not cover them.
        const int side = box.height() - (border ? 2 : 0);
        const QPixmap ic = icon.pixmap(QSize(side, side), devicePixelRatioF());
        p.drawPixmap(QPoint((box.width() - side) / 2, (box.height() - side) / 2), ic);
        return pm;
    };
    QFont letterFont(QStringLiteral("ＭＳ ゴシック"));
    letterFont.setPointSizeF(11.25);
    // The loop runs one past the drives: the last pass builds the register icon, with an empty
    // label.
    for (int i = 0; i <= drives_.size(); ++i) {
        const bool reg = i == drives_.size();
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("imgDrv_%1").arg(i));
        img->setFixedSize(box);
        const int kind = reg ? kRegisterIconIndex : int(drives_[i].kind);
        const QString theme = reg ? QStringLiteral("folder-bookmark") : DriveIconName(drives_[i].kind);
        img->setPixmap(makeIcon(QIcon::fromTheme(theme, fallback[kind]), !reg));
        if (!reg)
            img->setFrameStyle(QFrame::Box | QFrame::Plain);
        // The tag tells eventFilter which icon was clicked; the label copies its icon's tag, so
        // both report the same index.
        img->setProperty("tag", reg ? kRegisterTag : i);
        img->setToolTip(reg ? QStringLiteral("ﾌｫﾙﾀﾞの登録") : drives_[i].mountPoint);
        img->setCursor(Qt::PointingHandCursor);
        img->installEventFilter(this);
        auto* let = new QLabel(reg ? QString() : drives_[i].label, this);
        let->setObjectName(QStringLiteral("lblDrvLet_%1").arg(i));
        let->setFont(letterFont);
        let->setAttribute(Qt::WA_TranslucentBackground);
        let->setToolTip(reg ? QString() : drives_[i].mountPoint);
        let->setProperty("tag", img->property("tag"));
        let->installEventFilter(this);
        icons_ << img;
        labels_ << let;
        img->show();
        let->show();
    }
    // Lowered again after the new children, so the frame stays beneath them.
    marker_->lower();
}

void DriveBarWidget::Place(int drivesPerRow, int current)
{
    const int count = int(icons_.size());
    for (int i = 0; i < count; ++i) {
        const auto pos = CalcDrvPosition(i, drivesPerRow);
        // Stops at the first icon CalcDrvPosition has no position for; the rest stay where they
        // were.
        if (!pos)
            return;
        icons_[i]->move(TwipsToPixelsX(pos->x() + 60), TwipsToPixelsY(pos->y() + 60));
        QLabel* let = labels_[i];
        let->move(TwipsToPixelsX(pos->x() + 480), TwipsToPixelsY(pos->y()));
        // The label gets the room up to the next icon; the tool tip gives the whole name.
        const int room = TwipsToPixelsX(730 - 480 + 60);
        let->setFixedSize(room, TwipsToPixelsY(330));
        // The label is cut to its room with an ellipsis; the register icon's label stays empty.
        let->setText(
            let->fontMetrics().elidedText(i < drives_.size() ? drives_[i].label : QString(), Qt::ElideRight, room));
    }
    // The frame only moves when the current drive has a position; otherwise it keeps its last
    // place.
    if (const auto pos = CalcDrvPosition(current, drivesPerRow)) {
        marker_->setGeometry(TwipsToPixelsX(pos->x()), TwipsToPixelsY(pos->y()), TwipsToPixelsX(615), TwipsToPixelsY(315));
        marker_->lower();
    }
}

bool DriveBarWidget::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        const QVariant tag = o->property("tag");
        if (tag.isValid()) {
            const int t = tag.toInt();
            // The register tag becomes the drive count, so receivers see 0 to n - 1 for the drives
            // and n for the register.
            Q_EMIT Clicked(t == kRegisterTag ? int(drives_.size()) : t);
            // The release is consumed here, so the label does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace nubo
