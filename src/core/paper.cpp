/*
 * Holds the fixed table of printer papers and turns a chosen row into the sheet size in force, in
 * twips. PaperState::Choose maps a row number to name, unit and size. It falls back to A4 for a
 * bad number and keeps the previous size for rows without one. PaperOwner applies the same choice
 * to a copy, then replaces its state and emits Changed only when something differs. LoadPaper and
 * SavePaper carry just the row number through the settings store, and PaperSizeLabel formats a
 * row's size for display.
 */
#include "core/paper.h"

#include "core/inistore.h"
#include "core/settingkeys.h"

#include <cmath>

namespace nubo {

const QList<PaperRow>& PaperTable()
{
    constexpr int mm = kPaperMillimetres, in = kPaperInches, none = kPaperNoSize;
    // Row position plus one is the paper number, so row 9 is A4, the default. The last row carries
    // millimetres with a zero size; TakeSheet relies on that pairing.
    static const QList<PaperRow> table = {
        { QStringLiteral("レター、8 1/2 x 11 インチ"), 8.5, 11, in },
        { QStringLiteral("レター スモール、8 1/2 x 11 インチ"), 8.5, 11, in },
        { QStringLiteral("タブロイド、11 x 17 インチ"), 11, 17, in },
        { QStringLiteral("レジャー、17 x 11 インチ"), 17, 11, in },
        { QStringLiteral("リーガル、8 1/2 x 14 インチ"), 8.5, 14, in },
        { QStringLiteral("ステートメント、5 1/2 x 8 1/2インチ"), 5.5, 8.5, in },
        { QStringLiteral("エグゼクティブ、7 1/2 x 10 1/2インチ"), 7.5, 10.5, in },
        { QStringLiteral("A3、297 x 420 mm"), 297, 420, mm },
        { QStringLiteral("A4、210 x 297 mm"), 210, 297, mm },
        { QStringLiteral("A4 Small、210 x 297 mm"), 210, 297, mm },
        { QStringLiteral("A5、148 x 210 mm"), 148, 210, mm },
        { QStringLiteral("B4、250 x 354 mm"), 250, 354, mm },
        { QStringLiteral("B5、182 x 257 mm"), 182, 257, mm },
        { QStringLiteral("フォリオ、8 1/2 x 13 インチ"), 8.5, 13, in },
        { QStringLiteral("クォート、215 x 275 mm"), 215, 275, mm },
        { QStringLiteral("10 x 14 インチ"), 10, 14, in },
        { QStringLiteral("11 x 17 インチ"), 11, 17, in },
        { QStringLiteral("ノート、8 1/2 x 11 インチ"), 8.5, 11, in },
        { QStringLiteral("封筒 #9、3 7/8 x 8 7/8 インチ"), 3.875, 8.875, in },
        { QStringLiteral("封筒 #10、4 1/8 x 9 1/2 インチ"), 4.125, 9.5, in },
        { QStringLiteral("封筒 #11、4 1/2 x 10 3/8 インチ"), 4.5, 10.375, in },
        { QStringLiteral("封筒 #12、4 1/2 x 11 インチ"), 4.5, 11, in },
        { QStringLiteral("封筒 #14、5 x 11 1/2 インチ"), 5, 11.5, in },
        { QStringLiteral("C サイズ シート"), 0, 0, none },
        { QStringLiteral("D サイズ シート"), 0, 0, none },
        { QStringLiteral("E サイズ シート"), 0, 0, none },
        { QStringLiteral("封筒 DL、110 x 220 mm"), 110, 220, mm },
        { QStringLiteral("封筒 C5、162 x 229 mm"), 162, 229, mm },
        { QStringLiteral("封筒 C3、324 x 458 mm"), 324, 458, mm },
        { QStringLiteral("封筒 C4、229 x 324 mm"), 229, 324, mm },
        { QStringLiteral("封筒 C6、114 x 162 mm"), 114, 162, mm },
        { QStringLiteral("封筒 C65、114 x 229 mm"), 114, 229, mm },
        { QStringLiteral("封筒 B4、250 x 353 mm"), 250, 353, mm },
        { QStringLiteral("封筒 B5、176 x 250 mm"), 176, 250, mm },
        { QStringLiteral("封筒 B6、176 x 125 mm"), 176, 125, mm },
        { QStringLiteral("封筒、110 x 230 mm"), 110, 230, mm },
        { QStringLiteral("封筒 Monarch、3 7/8 x 7 1/2 インチ"), 3.875, 7.5, in },
        { QStringLiteral("封筒、3 5/8 x 6 1/2 インチ"), 3.625, 6.5, in },
        { QStringLiteral("U.S. スタンダード ファンフォールド、14 7/8 x 11 インチ"), 14.875, 11, in },
        { QStringLiteral("ドイツ スタンダード ファンフォールド、8 1/2 x 12 インチ"), 8.5, 12, in },
        { QStringLiteral("ドイツ リーガル ファンフォールド、8 1/2 x 13 インチ"), 8.5, 13, in },
        { QStringLiteral("ユーザー定義のサイズ"), 0, 0, mm },
    };
    return table;
}

std::int32_t PaperTwips(double value, int unit)
{
    switch (unit) {
    case kPaperMillimetres:
        // nearbyint under the default rounding mode rounds halves to even. A4 gives 210 × 56.7 =
        // 11907 and 297 × 56.7 = 16839.9 → 16840 twips; Letter gives 8.5 × 1440 = 12240.
        return std::int32_t(std::nearbyint(value * kTwipsPerMillimetre));
    case kPaperInches:
        return std::int32_t(std::nearbyint(value * kTwipsPerInch));
    default:
        return 0;
    }
}

void PaperState::Choose(int index)
{
    // Any number outside 1 to 42, 0 included, is taken as A4.
    if (index < 1 || index > kPaperCount)
        index = kDefaultSheetIndex;
    const PaperRow& row = PaperTable().at(index - 1);
    SheetIndex = index;
    PaperName = row.name;
    PaperUnit = row.unit;
    const std::int32_t w = PaperTwips(row.width, row.unit), h = PaperTwips(row.height, row.unit);
    // A row with a zero size (the unitless rows, and the last row) leaves the size in force
    // untouched, while PaperUnit still takes the row's unit. Only when no size is set yet, as in a
    // fresh state, is A4's copied in.
    if (w > 0 && h > 0) {
        PaperWidth = w;
        PaperHeight = h;
    } else if (PaperWidth <= 0 || PaperHeight <= 0) {
        const PaperRow& a4 = PaperTable().at(kDefaultSheetIndex - 1);
        PaperWidth = PaperTwips(a4.width, a4.unit);
        PaperHeight = PaperTwips(a4.height, a4.unit);
    }
}

void PaperOwner::Choose(int index)
{
    // Working on a copy lets take compare the new paper with the current one.
    PaperState p = state_;
    p.Choose(index);
    take(p);
}

void PaperOwner::TakeSheet(int index, std::int32_t width, std::int32_t height)
{
    PaperState p = state_;
    p.Choose(index);
    const PaperRow& row = PaperTable().at(p.SheetIndex - 1);
    // Only the last row is a millimetre row with no width, so only it takes the album's own width
    // and height. A non-positive album size leaves Choose's result.
    if (row.unit == kPaperMillimetres && row.width <= 0 && width > 0 && height > 0) {
        p.PaperWidth = width;
        p.PaperHeight = height;
    }
    take(p);
}

void PaperOwner::take(const PaperState& p)
{
    const bool same = p.SheetIndex == state_.SheetIndex && p.PaperName == state_.PaperName && p.PaperUnit == state_.PaperUnit
        && p.PaperWidth == state_.PaperWidth && p.PaperHeight == state_.PaperHeight;
    state_ = p;
    // Choosing the same paper again emits nothing.
    if (!same)
        emit Changed();
}

PaperState LoadPaper(const IniStore& ini)
{
    PaperState p;
    p.Choose(int(ini.Read(keys::SheetIndex)));
    return p;
}

// Only the row number is stored, not a user-defined width and height.
void SavePaper(IniStore& ini, const PaperState& paper) { ini.Write(keys::SheetIndex, paper.SheetIndex); }

QString PaperSizeLabel(int index, const PaperState& paper, const QString& current)
{
    if (index < 1 || index > kPaperCount)
        return current;
    // One decimal is as fine as a sheet is cut; 297.0018 reads "297".
    const auto text = [](double v) { return QString::number(std::nearbyint(v * 10) / 10); };
    const QString times = QStringLiteral("×");
    // The last row shows the size in force converted back from twips: 11907 / 56.7 = 210, giving
    // "210×297mm" for A4's size.
    if (index == kPaperCount)
        return text(paper.WidthMillimetres()) + times + text(paper.HeightMillimetres()) + QStringLiteral("mm");
    const PaperRow& row = PaperTable().at(index - 1);
    if (row.unit == kPaperMillimetres)
        return text(row.width) + times + text(row.height) + QStringLiteral("mm");
    if (row.unit == kPaperInches)
        return QString::number(row.width) + times + QString::number(row.height) + QStringLiteral("ｲﾝﾁ");
    return current;
}

} // namespace nubo
