#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace nubo {

class AppContext;
struct CatalogEntry;
struct CatalogListState;
struct FileListState;

// What the condition dialog holds; it lives for the whole run, so the conditions do too.
struct Conditions {
    bool size = false; // "大きさ"
    bool widthOn = true, heightOn = true; // "横", "縦"
    QString widthText, heightText; // the limits as typed
    int widthCompare = 0, heightCompare = 0; // "より大きい", "より小さい", "等しい", "等しくない"
    int sizeCombine = 0; // width with height: 0 "かつ", 1 "または"
    bool depth = false; // "色の階層"
    int depthIndex = 2; // 1, 4, 8 (default), 16, 24, 32 bits
    int depthCombine = 0; // size with depth: 0 "かつ", 1 "または"
};

QString CompareCaption(int index);
QString CombineCaption(int index);
QString DepthCaption(int index);
int DepthBits(int index);
// The range captions of the selection commands: 0 "全ﾌｧｲﾙ", 1 "表示画面".
QString RangeCaption(int range);

// True when any condition is ticked.
bool ConditionsSet(const Conditions& c);
// A limit box's number: its leading whole number, 0 for an empty box.
int LimitValue(const QString& text);

struct ConditionSentence {
    QString text;
    bool confirmable = false; // false: nothing is ticked
};
// The confirmation sentence; code 40 selects, 41 releases.
ConditionSentence ConditionText(const Conditions& c, int code, int range);

// The size and depth tests on the facts of one picture.
bool MatchesValues(const Conditions& c, int width, int height, int bits);

// Reads the header facts of an entry's file into the entry; on an error the entry keeps what
// it had and the error number is returned.
int ReadEntryInfo(CatalogEntry& entry, const QString& currentFolder, const QString& workDir);

// The question asked when a run is stopped.
QString StopQuestion(int processed);

// Steps a run one item at a time, so a window can drive it from its event loop, show its
// progress and take the stop key between items.
class ConditionRunBase {
public:
    explicit ConditionRunBase(AppContext& app);
    virtual ~ConditionRunBase() = default;
    // Examines the next item and answers a pending stop; false once the run is over.
    bool Step();
    bool Finished() const { return finished_; }
    int Matched() const { return matched_; }
    int Done() const { return next_; }
    virtual int Total() const = 0;

protected:
    // Examines item i (0 based); true when it matched.
    virtual bool examine(int i) = 0;
    // The count the stop question shows after item i.
    virtual int processedAfter(int i) const { return i + 1; }
    AppContext& app_;

private:
    int next_ = 0;
    int matched_ = 0;
    bool finished_ = false;
};

// What a run over the catalog needs from the catalog window.
class ConditionCatalogHost {
public:
    virtual ~ConditionCatalogHost() = default;
    virtual int FilledCells() const = 0;
    // The catalog list index shown in cell 1 ... FilledCells; -1 for none.
    virtual int CellEntry(int cell) const = 0;
    // True when the display order holds every entry of the file list.
    virtual bool DisplayHoldsAll() const = 0;
    // An entry's selected state changed (the counter, the main list's row).
    virtual void EntrySelectionChanged(int entry, bool selected) = 0;
    // A matched entry's cell on the current page is repainted in its selection colours.
    virtual void PaintCell(int cell, bool selected) = 0;
};

// Selects (value true) or releases every catalog entry that meets the conditions, over the
// whole list (range 0) or the page (range 1).
class CatalogConditionRun : public ConditionRunBase {
public:
    CatalogConditionRun(AppContext& app, CatalogListState& catalog, ConditionCatalogHost& host, Conditions conditions,
        int range, bool value);
    int Total() const override { return int(items_.size()); }

protected:
    bool examine(int i) override;

private:
    struct Item {
        int entry = -1;
        int cell = 0; // 0: not on the page
        bool examined = true;
    };
    CatalogListState& catalog_;
    ConditionCatalogHost& host_;
    Conditions c_;
    bool value_;
    QList<Item> items_;
};

// The main window's "画像検索(&B)": selects every listed picture that meets the conditions.
class ListConditionRun : public ConditionRunBase {
public:
    ListConditionRun(AppContext& app, QStringList paths, Conditions conditions, std::function<void(int row)> select);
    int Total() const override { return int(paths_.size()); }

protected:
    bool examine(int i) override;

private:
    QStringList paths_;
    Conditions c_;
    std::function<void(int)> select_;
};

// The main list's record of a catalog entry takes its selected state.
void MirrorToMainList(FileListState& list, const CatalogEntry& entry, bool selected);

} // namespace nubo
