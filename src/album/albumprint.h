#pragma once
// Album printing and its preview, without windows: the sheet's items drawn at their real size
// on a printer page (device pixels) or on the screen.
#include "album/albumfile.h"
#include "album/albummodel.h"

#include <QPainter>
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace nubo {
class PrintOutput;
struct PaperState;
}

namespace nubo::album {

// The print origin (PrintLeft, PrintTop): tenths of a millimetre, ±3276.7 mm.
struct PrintOrigin {
    int left = 0, top = 0;
};
// A stored or typed origin in millimetres as tenths, halves to even, within ±32767.
int OriginFromMillimetres(double mm);

// The origin in device pixels of `perPixel` twips.
double OriginPixels(int tenths, double perPixel);

// Where a text item's first line starts, device pixels (the top of the line).
QPoint TextPosition(const AlbumText& t, PrintOrigin o, double perPixelX, double perPixelY);

// Where a picture item is printed: its frame in device pixels, the picture kept to its
// proportions from the frame's top-left corner. Empty (skipped) for a deleted item, a frame
// of width 0 or not positive, or a picture without pixels.
QRect PrintedPictureRect(const AlbumPicture& p, PrintOrigin o, double perPixelX, double perPixelY);
// The preview stretches the picture to its whole frame.
QRect PreviewPictureRect(const AlbumPicture& p, PrintOrigin o, double perPixelX, double perPixelY);

enum class SheetMode { Print, Preview };
// Draws the items, texts first in slot order, then pictures from the last slot down (a lower
// slot over a higher one); slot 0 (the mark and the frame) is never drawn. Lines of a text
// after the first start at the item's left.
void DrawAlbumSheet(QPainter& painter, const std::vector<AlbumText>& texts, const std::vector<AlbumPicture>& pictures,
    PrintOrigin o, double perPixelX, double perPixelY, SheetMode mode);

// Prints the sheet on one page and ends the job: 0, or 20018 when the printer did not start or
// did not finish (the job is never left open).
int PrintAlbumSheet(PrintOutput& out, const AlbumModel& m, PrintOrigin o);

// The paper of the table row `index` as an album reads it (0 x 0 for a row without a size);
// nullopt outside the table.
std::optional<AlbumPaper> PaperOfRow(int index);
// The paper in force as the album sheet takes it.
AlbumPaper AlbumPaperOf(const PaperState& paper);

// The preview's zoom items (mnuZValue 0..6).
inline constexpr double kPreviewZooms[] = { 0.3, 0.5, 0.6, 0.75, 0.9, 1.0, 1.2 };

} // namespace nubo::album
