/*
 * Lays out and prints one page of pictures as a grid, converting the options' screen-pixel sizes
 * into printer pixels. PrintCatalogList begins the output and takes its measures from
 * MeasureListPrint. It then walks the cells with a ListGrid: each taken cell is placed, loaded
 * through the hooks, given its name under the box and fitted into the box, and every cell advances
 * the grid. A stop or a load failure aborts the whole job, while a full page ends the walk and
 * still finishes what was drawn. ListPrintCellsOf and PrintFolderList build the cell lists for the
 * window and the command line.
 */
#include "catalog/listprint.h"
#include "core/printoptions.h"

#include "browser/filelist.h"
#include "catalog/catalogmodel.h"
#include "core/liststate.h"
#include "core/filenames.h"
#include "core/filetypes.h"
#include "core/paths.h"
#include "core/routines.h"
#include "fileops/printoutput.h"

#include <QColor>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {
// Rounds with the current rounding mode, which by default sends halves to the even neighbour.
std::int32_t round32(double v) { return std::int32_t(std::nearbyint(v)); }

// A stored colour: 0x00BBGGRR.
QColor storedColour(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
} // namespace

QString ListPrintNoPaperText(const QString& paperName)
{
    return QStringLiteral("用紙を変更してください(") + paperName + QLatin1Char(')');
}

bool PrepareListPrintOptions(PrintOptions& o)
{
    // A 0 means unset and takes the command's default. Any other value, even one below 10, is kept
    // and then fails the check below, so a width of 5 returns false.
    if (o.PasteBMPSizeWidth == 0)
        o.PasteBMPSizeWidth = 140;
    if (o.PasteBMPSizeHeight == 0)
        o.PasteBMPSizeHeight = 140;
    if (o.BMPIntervalX == 0)
        o.BMPIntervalX = 4;
    if (o.BMPIntervalY == 0)
        o.BMPIntervalY = 4;
    return o.PasteBMPSizeWidth >= 10 && o.PasteBMPSizeHeight >= 10;
}

ListPrintMeasures MeasureListPrint(const PrintOptions& o, const PaperState& paper, double sX, double sY, double pX, double pY)
{
    ListPrintMeasures m;
    // Paper sizes are already in twips, so they are only divided by the printer's twips per pixel.
    // The other sizes are screen pixels and go to twips through sX or sY first. Example: a
    // 140-pixel box with sX 15 and a printer at 2.4 twips per pixel gives 140 × 15 / 2.4 = 875
    // printer pixels.
    m.PW = round32(paper.PaperWidth / pX);
    m.PH = round32(paper.PaperHeight / pY);
    // Margins stay fractional; Place rounds them together with the rest of the offset.
    m.MX = o.PrintStartX * sX / pX;
    m.MY = o.PrintStartY * sY / pY;
    m.RX = round32(120 * sX / pX);
    m.RY = round32(120 * sY / pY);
    m.GX = round32(o.BMPIntervalX * sX / pX);
    m.GY = round32(o.BMPIntervalY * sY / pY);
    m.BW = round32(o.PasteBMPSizeWidth * sX / pX);
    m.BH = round32(o.PasteBMPSizeHeight * sY / pY);
    return m;
}

bool ListGrid::Place(int nameHeight, QPoint* at)
{
    // A new row starts when the margin, the free band and the current column's start together pass
    // the paper width.
    if (m_.RX + m_.MX + double(m_.GX + m_.BW) * column_ > m_.PW) {
        column_ = 0;
        ++row_;
    }
    const std::int32_t x = round32(double(m_.GX + m_.BW) * column_ + m_.MX);
    // Each row is a box, a gap and the name height tall, so names push later rows down.
    const std::int32_t y = round32(double(m_.GY + m_.BH + nameHeight) * row_ + m_.MY);
    // A row is refused when its top plus the free band passes the paper height.
    if (m_.RY + y > m_.PH)
        return false;
    *at = QPoint(x, y);
    return true;
}

QRect FitInListBox(QPoint at, int BW, int BH, int W, int H)
{
    if (W <= 0 || H <= 0 || BW <= 0 || BH <= 0)
        return {};
    int w, h;
    // Example: a 400 × 300 picture in a 140 box gives 140 × 300 / 400 = 105 < 140, so it is drawn
    // 140 × 105 at the box's left. A 300 × 400 picture gives 105 × 140, moved right by half of the
    // 35 spare pixels.
    if (double(BW) * H / W < BH) {
        w = BW;
        h = round32(double(BW) * H / W);
    } else {
        w = round32(double(BH) * W / H);
        h = BH;
    }
    const int left = BW - w > 0 ? round32(at.x() + (BW - w) / 2.0) : at.x();
    return QRect(left, at.y(), w, h);
}

QPoint ListNamePosition(QPoint at, int BW, int BH, int NW)
{
    // The name starts 4 pixels below the box.
    const int x = NW < BW ? round32(at.x() + (BW - NW) / 2.0) : at.x();
    return QPoint(x, at.y() + BH + 4);
}

int OptionShownValue(int pixels, int index, int unit, double sX, double sY)
{
    if (unit == 0)
        return pixels;
    // Even indices are horizontal and use sX. Pixels go to twips and then to millimetres, rounded
    // to a whole number.
    return round32(pixels * (index % 2 == 0 ? sX : sY) / kTwipsPerMillimetre);
}

int OptionPixels(int shown, int index, int unit, double sX, double sY)
{
    if (unit == 0)
        return shown;
    // The inverse of OptionShownValue; because both ways round, a value can come back shown one
    // unit off.
    return round32(shown * kTwipsPerMillimetre / (index % 2 == 0 ? sX : sY));
}

QFont ListPrintFont(const PrintOptions& o)
{
    InstallFontSubstitutes();
    QFont f(o.PrintFontName);
    f.setPointSizeF(ClampFontSize(o.PrintFontSize));
    f.setBold(o.PrintFontBold);
    f.setItalic(o.PrintFontItalic);
    return f;
}

ListPrintResult PrintCatalogList(PrintOutput& out, const PrintOptions& o, const PaperState& paper, double sX,
    double sY, const QList<ListPrintCell>& cells, const std::atomic<bool>& stop, const ListPrintHooks& hooks)
{
    ListPrintResult r;
    if (!out.Begin()) {
        r.end = ListPrintEnd::OutputFailed;
        r.errorText = out.ErrorText();
        return r;
    }
    QPainter& p = out.Painter();
    const QFont font = ListPrintFont(o);
    p.setFont(font);
    p.setPen(storedColour(o.PrintForeColor));
    // Metrics taken on the output device give name widths and heights in printer pixels, the same
    // unit as the measures.
    const QFontMetrics fm(font, p.device());
    const ListPrintMeasures m = MeasureListPrint(o, paper, sX, sY, out.TwipsPerPixelX(), out.TwipsPerPixelY());

    // Aborts the output and returns the result with its end set, so nothing of the page is
    // printed.
    const auto cancel = [&](ListPrintEnd end) {
        out.Abort();
        r.end = end;
        return r;
    };
    if (stop)
        return cancel(ListPrintEnd::Stopped);

    ListGrid grid(m);
    // Without names, NW and NH stay 0, so the grid leaves no room for them. With names, each row's
    // name height is the font height plus 20.
    int NW = 0, NH = 0;
    for (const ListPrintCell& cell : cells) {
        if (hooks.eachCell)
            hooks.eachCell();
        if (stop)
            return cancel(ListPrintEnd::Stopped);
        if (cell.take) {
            if (o.FileNamePaste) {
                NW = fm.horizontalAdvance(cell.name);
                NH = fm.height() + 20;
            }
            QPoint at;
            // A full page ends the walk but still finishes the output, so the pictures placed so
            // far are printed.
            if (!grid.Place(NH, &at)) {
                r.end = ListPrintEnd::PageFull;
                break;
            }
            const LoadedPicture pic = hooks.load(cell);
            // A load failure cancels the whole job and reports the imaging error and the path.
            if (pic.error != 0 || pic.image.isNull()) {
                r.loadError = pic.error;
                r.failedPath = cell.path;
                return cancel(ListPrintEnd::LoadFailed);
            }
            if (o.FileNamePaste) {
                const QPoint np = ListNamePosition(at, m.BW, m.BH, NW);
                p.drawText(np.x(), np.y() + fm.ascent(), cell.name);
            }
            const QRect box = FitInListBox(at, m.BW, m.BH, pic.image.width(), pic.image.height());
            // A picture without a size gives an empty box; it is not drawn and not counted as
            // printed.
            if (!box.isEmpty()) {
                RenderPicture(p, pic.image, box);
                ++r.printed;
            }
        }
        if (stop)
            return cancel(ListPrintEnd::Stopped);
        grid.Advance();
    }
    if (!out.Finish()) {
        r.end = ListPrintEnd::OutputFailed;
        r.errorText = out.ErrorText();
    }
    return r;
}

ListPrintResult PrintFolderList(const QString& folder, PrintOutput& out, bool names)
{
    TypeTables types;
    BuildTypeTables(types);
    int error = 0;
    QStringList files = ReadFolderNames(folder, 0, &error);
    // Names are sorted in plain string order; only names whose type index is above 0 become cells,
    // and all of them are taken.
    std::sort(files.begin(), files.end());
    QList<ListPrintCell> cells;
    for (const QString& name : files)
        if (types.TypeIndexOfName(name) > 0)
            cells.append({ JoinPath(folder, name), QString(), DisplayName(name), true });
    PrintOptions o;
    o.FileNamePaste = names;
    PrepareListPrintOptions(o);
    PaperState paper;
    paper.Choose(kDefaultSheetIndex);
    const std::atomic<bool> stop { false };
    ListPrintHooks hooks;
    hooks.load = [](const ListPrintCell& cell) { return LoadPicture(cell.path); };
    // 15 is 1440 twips divided by 96. The stop flag is never set here, so only a full page, a load
    // failure or the output can end the job early.
    return PrintCatalogList(out, o, paper, 15, 15, cells, stop, hooks);
}

QList<ListPrintCell> ListPrintCellsOf(const CatalogModel& model, const QString& folder)
{
    // When no entry is selected, every cell that has an entry is taken.
    const bool all = model.CatalogSelectedCount == 0;
    QList<ListPrintCell> cells;
    for (int c = 1; c <= model.FilledCells; ++c) {
        const CatalogEntry* e = model.Entry(model.EntryOfCellIndex(c));
        // A cell with no entry becomes an empty placeholder that is not taken, so later cells keep
        // their grid positions.
        if (!e) {
            cells.append({ QString(), QString(), QString(), false });
            continue;
        }
        cells.append({ JoinPath(folder, e->name), e->archiveName, DisplayName(e->name), all || e->selected != 0 });
    }
    return cells;
}

} // namespace nubo
