#pragma once
// Draws the album's items, back to front, at any scale: the sheet on the screen, a preview or
// a printed page.
#include "album/albummodel.h"

class QPainter;

namespace nubo::album {

struct PaintOptions {
    bool showFrame = true; // the picture frame (図形取り込み枠)
    bool showMark = true; // the text mark (文字入力マーク)
    bool grid = false;
    QColor background; // the sheet's own colour, for the grid's contrast
};

// Paints every live item of m with the painter's origin at the sheet's top-left corner; one
// twip is scaleX x scaleY device units (1 / twips-per-pixel on the screen).
void PaintAlbumItems(QPainter& p, const AlbumModel& m, double scaleX, double scaleY, const PaintOptions& o = {});
// A rectangle in twips on that device.
QRect DeviceRect(const QRect& twips, double scaleX, double scaleY);

} // namespace nubo::album
