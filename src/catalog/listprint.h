#pragma once
// List printing: a page of the catalog's pictures as a grid, each optionally with its name.
// No widgets: the catalog window and nubo-cli drive it on a PrintOutput.
#include "core/paper.h"
#include "core/settings.h"
#include "imaging/loadpicture.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace nubo {

class PrintOutput;

inline const QString kListPrintSizeTooSmall = QStringLiteral("取り込みサイズを縦横１０ピクセル以上に設定してください");
inline const QString kListPrintPageFull = QStringLiteral("印刷は１ページ以内とします");
inline const QString kListPrintDriverFault = QStringLiteral("プリンタドライバーに異常があります。再起動してください。");
// "用紙を変更してください(" + PaperName + ")"
QString ListPrintNoPaperText(const QString& paperName);

// The command's own defaults, in memory only: a box of 0 becomes 140, a gap of 0 becomes 4.
// False when the box is then below 10 pixels either way.
bool PrepareListPrintOptions(PrintOptions& o);

// The grid in printer pixels (sX, sY screen twips per pixel; pX, pY the printer's). The sizes
// are screen pixels, so the printout has the size they have on the screen. 32-bit values: A3 at
// 2400 dpi is 39,685 pixels high.
struct ListPrintMeasures {
    std::int32_t PW = 0, PH = 0; // paper
    double MX = 0, MY = 0; // margins
    std::int32_t RX = 0, RY = 0; // 120 screen pixels kept free at the right and bottom
    std::int32_t GX = 0, GY = 0; // gaps
    std::int32_t BW = 0, BH = 0; // box
};
ListPrintMeasures MeasureListPrint(const PrintOptions& o, const PaperState& paper, double sX, double sY, double pX, double pY);

// Walks the cells of the page in order. Every cell examined moves the column on, printed or
// not, so cells left out leave gaps.
class ListGrid {
public:
    explicit ListGrid(const ListPrintMeasures& m) : m_(m) {}
    // The corner of the box of a cell that is printed, its name `nameHeight` high (0 without
    // names); false when the page is full.
    bool Place(int nameHeight, QPoint* at);
    // After every cell.
    void Advance() { ++column_; }

private:
    ListPrintMeasures m_;
    std::int32_t column_ = 0, row_ = 0;
};

// A picture W x H fitted into the box at `at`: as wide as the box when that keeps it inside,
// else as high; centred across, aligned to the top. Empty for a picture without a size.
QRect FitInListBox(QPoint at, int BW, int BH, int W, int H);
// Where a name `NW` wide starts: centred under the box, at its left when wider.
QPoint ListNamePosition(QPoint at, int BW, int BH, int NW);

// The printer font of the names; the size kept to 1 to 327 points.
QFont ListPrintFont(const PrintOptions& o);

// The options dialog's number boxes: the six sizes (box, gap, start; even indices horizontal)
// are kept in screen pixels and shown in pixels (unit 0) or millimetres (unit 1).
int OptionShownValue(int pixels, int index, int unit, double sX, double sY);
int OptionPixels(int shown, int index, int unit, double sX, double sY);

struct ListPrintCell {
    QString path; // folder joined with the entry's name
    QString archiveName;
    QString name; // as printed
    bool take = true;
};

class CatalogModel;
// The page's cells as printed: every filled cell when none is selected, else the selected ones
// (the others keep their place, empty).
QList<ListPrintCell> ListPrintCellsOf(const CatalogModel& model, const QString& folder);

enum class ListPrintEnd {
    Done,
    PageFull, // the pictures placed so far were printed
    Stopped, // the job was cancelled
    LoadFailed, // a picture did not load; the job was cancelled
    OutputFailed, // the output did not start or did not finish
};
struct ListPrintResult {
    ListPrintEnd end = ListPrintEnd::Done;
    int printed = 0;
    int loadError = 0; // LoadFailed: the imaging error
    QString failedPath; // LoadFailed: the picture
    QString errorText; // OutputFailed
};

struct ListPrintHooks {
    // Loads a picture (the window through its loading step, the command line directly).
    std::function<LoadedPicture(const ListPrintCell&)> load;
    // Runs once per cell before its work: the window lets events run (its stop button).
    std::function<void()> eachCell;
};

// Prints the cells on one page of `out` with options `o` (already prepared) and the paper.
// A stop seen before the first cell or between cells cancels the job: nothing is printed.
ListPrintResult PrintCatalogList(PrintOutput& out, const PrintOptions& o, const PaperState& paper, double sX,
    double sY, const QList<ListPrintCell>& cells, const std::atomic<bool>& stop, const ListPrintHooks& hooks);

// nubo-cli print-list: the picture files of a folder in name order, on one page of `out` with
// the default options (names under the pictures when `names`), A4, 96 dpi screen measures.
ListPrintResult PrintFolderList(const QString& folder, PrintOutput& out, bool names);

} // namespace nubo
