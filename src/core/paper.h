#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

namespace nubo {

class IniStore;

// Units of a paper row.
enum PaperUnitKind : int {
    kPaperNoSize = 0,
    kPaperMillimetres = 1,
    kPaperInches = 2,
};

// One row of the paper table. Its position (1-based) is the printer paper number.
struct PaperRow {
    QString name;
    double width = 0, height = 0; // in the row's unit
    int unit = kPaperNoSize;
};

inline constexpr int kPaperCount = 42;
inline constexpr int kDefaultSheetIndex = 9; // A4
inline constexpr double kTwipsPerMillimetre = 56.7;
inline constexpr double kTwipsPerInch = 1440;

// The 42 papers in printer paper order (row 0 is paper 1).
const QList<PaperRow>& PaperTable();

// A row's size in twips (halves to even); 0 for a row without a unit.
std::int32_t PaperTwips(double value, int unit);

// The paper of the album sheet and of list printing; the one copy lives in AppContext.
struct PaperState {
    int SheetIndex = kDefaultSheetIndex; // 1 to 42
    QString PaperName;
    int PaperUnit = kPaperMillimetres;
    std::int32_t PaperWidth = 0, PaperHeight = 0; // twips

    // Takes paper `index` (1 to 42; anything else is A4). A row without a size (the "C/D/E"
    // sheets and the user-defined size) keeps the sheet size in force, so a print on it is
    // not "page full" from the first picture; with no size in force yet, A4's is kept.
    void Choose(int index);
    // The sheet size in millimetres, for labels ("210×297mm").
    double WidthMillimetres() const { return PaperWidth / kTwipsPerMillimetre; }
    double HeightMillimetres() const { return PaperHeight / kTwipsPerMillimetre; }
};

// The paper in force, held once (AppContext::paper): the album sheet, list printing and the
// options read it; every change is announced, so an open album editor resizes its sheet.
class PaperOwner : public QObject {
    Q_OBJECT
public:
    const PaperState& State() const { return state_; }
    // Takes paper `index` as PaperState::Choose does.
    void Choose(int index);
    // An album's paper: its row, and for a row without a size of its own (the user-defined
    // one) the album's size when it has one.
    void TakeSheet(int index, std::int32_t width, std::int32_t height);

signals:
    void Changed();

private:
    void take(const PaperState& p);
    PaperState state_;
};

// The paper as start-up sets it: `PicView`/`SheetIndex` chosen.
PaperState LoadPaper(const IniStore& ini);
// Stores SheetIndex.
void SavePaper(IniStore& ini, const PaperState& paper);

// The size label of a row: "210×297mm", "8.5×11ｲﾝﾁ"; the user-defined row shows the sheet in
// force in millimetres; a row without a unit gives `current` back unchanged.
QString PaperSizeLabel(int index, const PaperState& paper, const QString& current);

} // namespace nubo
