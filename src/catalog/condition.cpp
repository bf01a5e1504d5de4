/*
 * Builds and tests picture conditions: it makes the captions and a confirmation sentence from a
 * Conditions value, tests one picture's width, height and bits against them, and applies that test
 * in runs that go one item at a time. ConditionRunBase::Step calls the subclass's examine once per
 * call. CatalogConditionRun sets or clears the selected flag of matching catalog entries, copies
 * the change to the main file list and tells the host window. ListConditionRun passes the index of
 * each matching path to a callback. Both runs use the AppContext's stop flag, which is cleared
 * when a run is built, when it ends and after each stop question.
 */
#include "catalog/condition.h"

#include "core/liststate.h"
#include "core/appcontext.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "imaging/fileinfo.h"

#include <QHash>

namespace nubo {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Maps the dialog's compare index: 0 is greater, 1 is less, 2 is equal, and any other value,
// negatives included, is not equal.
bool compare(int value, int limit, int how)
{
    switch (how) {
    case 0:
        return value > limit;
    case 1:
        return value < limit;
    case 2:
        return value == limit;
    default:
        return value != limit;
    }
}

// "ﾋﾟｸｾﾙに" before "等しい", else "ﾋﾟｸｾﾙ".
QString pixels(int how) { return how == 2 ? QStringLiteral("ﾋﾟｸｾﾙに") : QStringLiteral("ﾋﾟｸｾﾙ"); }

// A line break goes in only between lines, so the first line added to an empty text has no break
// in front of it.
void addLine(QString& text, const QString& line)
{
    if (!text.isEmpty())
        text += kCrLf;
    text += line;
}
} // namespace

QString CompareCaption(int index)
{
    static const char* const names[] = { "より大きい", "より小さい", "等しい", "等しくない" };
    // Out-of-range indices are clamped, so -1 shows the first caption and 7 shows the last.
    return QString::fromUtf8(names[qBound(0, index, 3)]);
}

// Only index 1 gives "または"; any other value gives "かつ", just as MatchesValues treats only 1 as
// "either test is enough".
QString CombineCaption(int index) { return index == 1 ? QStringLiteral("または") : QStringLiteral("かつ"); }

QString DepthCaption(int index)
{
    static const char* const names[] = { "１ﾋﾞｯﾄ", "４ﾋﾞｯﾄ", "８ﾋﾞｯﾄ", "16ﾋﾞｯﾄ", "24ﾋﾞｯﾄ", "32ﾋﾞｯﾄ" };
    return QString::fromUtf8(names[qBound(0, index, 5)]);
}

// Clamped the same way as DepthCaption, so index 9 tests for 32 bits and -1 tests for 1 bit.
int DepthBits(int index)
{
    static const int bits[] = { 1, 4, 8, 16, 24, 32 };
    return bits[qBound(0, index, 5)];
}

QString RangeCaption(int range) { return range == 1 ? QStringLiteral("表示画面") : QStringLiteral("全ﾌｧｲﾙ"); }

bool ConditionsSet(const Conditions& c) { return c.size || c.depth; }

int LimitValue(const QString& text)
{
    // The text is trimmed, its leading integer taken and clamped to 0..200000. For example "-5"
    // gives 0 and "300000" gives 200000, so the sentence and the test use the same number.
    return int(qBound(0LL, IniStore::LeadingInteger(text.trimmed()), 200000LL));
}

ConditionSentence ConditionText(const Conditions& c, int code, int range)
{
    const QString w = QString::number(LimitValue(c.widthText));
    const QString h = QString::number(LimitValue(c.heightText));
    const QString cw = CompareCaption(c.widthCompare);
    const QString ch = CompareCaption(c.heightCompare);
    const QString c1 = CombineCaption(c.sizeCombine);
    // The sentence names the combination that is applied between size and depth.
    const QString c2 = CombineCaption(c.depthCombine);
    QString text;
    // When both size and depth are ticked, each size line ends with the depth combine caption, so
    // the depth line added below reads as joined to it. When width and height are both on, they
    // are bracketed and joined by the size combine caption.
    if (c.size && c.depth) {
        if (c.widthOn && c.heightOn) {
            text = QStringLiteral("(横ｻｲｽﾞ:") + w + pixels(c.widthCompare) + cw + QLatin1Char(' ') + c1 + kCrLf
                + QStringLiteral("縦ｻｲｽﾞ:") + h + pixels(c.heightCompare) + ch + QStringLiteral(") ") + c2;
        } else {
            if (c.widthOn)
                text = QStringLiteral("横ｻｲｽﾞ:") + w + pixels(c.widthCompare) + cw + QLatin1Char(' ') + c2;
            if (c.heightOn)
                addLine(text, QStringLiteral("縦ｻｲｽﾞ:") + h + pixels(c.heightCompare) + ch + QLatin1Char(' ') + c2);
        }
    } else if (c.size) {
        // Size only: the width line carries the size combine caption only when a height line
        // follows it.
        if (c.widthOn && c.heightOn)
            text = QStringLiteral("横ｻｲｽﾞ:") + w + pixels(c.widthCompare) + cw + QLatin1Char(' ') + c1;
        else if (c.widthOn)
            text = QStringLiteral("横ｻｲｽﾞ:") + w + QStringLiteral("ﾋﾟｸｾﾙ") + cw + QLatin1Char(' ');
        if (c.heightOn)
            addLine(text, QStringLiteral("縦ｻｲｽﾞ:") + h + pixels(c.heightCompare) + ch);
    }
    if (c.depth)
        addLine(text, QStringLiteral("色の階層:") + DepthCaption(c.depthIndex));
    // Nothing ticked, or size ticked with neither width nor height, leaves the text empty, and the
    // sentence is then not confirmable.
    if (text.isEmpty())
        return { QStringLiteral("条件が設定されていません"), false };
    // Code 41 gives the release wording; any other code gives the selection wording.
    return { RangeCaption(range) + QStringLiteral("から") + kCrLf + text
            + (code == 41 ? QStringLiteral(" 画像を非選択にします") : QStringLiteral(" 画像を選択します")),
        true };
}

bool MatchesValues(const Conditions& c, int width, int height, int bits)
{
    const bool wide = compare(width, LimitValue(c.widthText), c.widthCompare);
    const bool high = compare(height, LimitValue(c.heightText), c.heightCompare);
    // When neither width nor height is on, the height test alone decides the size result.
    bool sized;
    if (c.widthOn && c.heightOn)
        sized = c.sizeCombine == 1 ? (wide || high) : (wide && high);
    else if (c.widthOn)
        sized = wide;
    else
        sized = high;
    // The depth must equal the chosen bits exactly, so index 2 matches only 8-bit pictures.
    const bool deep = bits == DepthBits(c.depthIndex);
    // Example: with size and depth ticked and depthCombine 1, a 16-bit picture that passes the
    // size test matches. With depthCombine 0 it matches only if its depth matches too.
    if (c.size && c.depth)
        return c.depthCombine == 1 ? (sized || deep) : (sized && deep);
    if (c.size)
        return sized;
    if (c.depth)
        return deep;
    return false;
}

int ReadEntryInfo(CatalogEntry& entry, const QString& currentFolder, const QString& workDir)
{
    // Entries from an archive are read from the work folder; all others are read from the current
    // folder.
    const QString file = JoinPath(entry.archiveName.isEmpty() ? currentFolder : workDir, entry.name);
    PictureInfo info;
    const int err = GetFileInfo(file, &info);
    // On an error the entry's width, height and bits are left as they were.
    if (err != 0)
        return err;
    entry.bits = info.bits;
    entry.width = info.width;
    entry.height = info.height;
    return 0;
}

QString StopQuestion(int processed)
{
    return QStringLiteral("条件選択を中止しますか？　処理済件数 ") + QString::number(processed);
}

ConditionRunBase::ConditionRunBase(AppContext& app) : app_(app)
{
    // Clears any stop left over from earlier, so it cannot end this run at its first item.
    app_.ops.StopRequested = false;
}

bool ConditionRunBase::Step()
{
    if (finished_)
        return false;
    // Handles an empty run: the first Step returns false without examining anything and clears any
    // pending stop.
    if (next_ >= Total()) {
        finished_ = true;
        app_.ops.StopRequested = false;
        return false;
    }
    // next_ advances before examine, so Done counts the item being examined, and a Yes to the stop
    // question ends the run after that item.
    const int i = next_++;
    if (examine(i))
        ++matched_;
    if (app_.ops.StopRequested) {
        // Yes ends the run with the matches found so far; No goes on. Either way the flag is
        // cleared, so one stop request leads to one question.
        const Answer a = app_.prompter.Ask(StopQuestion(processedAfter(i)), Buttons::YesNo, Icon::Question, QString());
        app_.ops.StopRequested = false;
        if (a == Answer::Yes) {
            finished_ = true;
            return false;
        }
    }
    // Returns false on the same call that examined the last item, so with Total 3 the calls return
    // true, true, false.
    if (next_ >= Total()) {
        finished_ = true;
        return false;
    }
    return true;
}

CatalogConditionRun::CatalogConditionRun(AppContext& app, CatalogListState& catalog, ConditionCatalogHost& host,
    Conditions conditions, int range, bool value)
    : ConditionRunBase(app), catalog_(catalog), host_(host), c_(std::move(conditions)), value_(value)
{
    // The page does not change during a run: find each entry's cell once.
    QHash<int, int> cellOf;
    const int cells = host_.FilledCells();
    // Maps each entry to the first cell that shows it; later cells with the same entry are
    // ignored.
    for (int cell = 1; cell <= cells; ++cell) {
        const int e = host_.CellEntry(cell);
        if (e >= 0 && !cellOf.contains(e))
            cellOf.insert(e, cell);
    }
    // Page range: one item per cell, in cell order. A cell is examined only if its entry index is
    // valid and either the display holds every entry or the entry is already selected.
    if (range == 1) {
        const bool all = host_.DisplayHoldsAll();
        for (int cell = 1; cell <= cells; ++cell) {
            const int e = host_.CellEntry(cell);
            const bool valid = e >= 0 && e < catalog_.CatalogList.size();
            items_.append({ e, cell, valid && (all || catalog_.CatalogList[e].selected != 0) });
        }
    } else {
        // Whole-list range: one item per entry, in display order, with cell 0 when the entry is
        // not on the current page.
        for (int e : std::as_const(catalog_.DisplayOrder))
            items_.append({ e, cellOf.value(e, 0), e >= 0 && e < catalog_.CatalogList.size() });
    }
}

bool CatalogConditionRun::examine(int i)
{
    const Item& it = items_[i];
    // Items the constructor marked as not examined count as unmatched.
    if (!it.examined)
        return false;
    CatalogEntry& entry = catalog_.CatalogList[it.entry];
    // An entry that cannot be read is tested with the facts it had.
    (void)ReadEntryInfo(entry, app_.browser.list.CurrentFolder, app_.settings.env.WorkDir);
    if (!MatchesValues(c_, entry.width, entry.height, entry.bits))
        return false;
    // Only a real change touches the entry, the main list and the host, so running the same
    // conditions twice does not notify twice. selected is stored as -1 for true.
    if ((entry.selected != 0) != value_) {
        entry.selected = value_ ? -1 : 0;
        MirrorToMainList(app_.browser.list, entry, value_);
        host_.EntrySelectionChanged(it.entry, value_);
    }
    // A matched entry on the page is repainted even when its state did not change.
    if (it.cell > 0)
        host_.PaintCell(it.cell, value_);
    return true;
}

ListConditionRun::ListConditionRun(
    AppContext& app, QStringList paths, Conditions conditions, std::function<void(int row)> select)
    : ConditionRunBase(app), paths_(std::move(paths)), c_(std::move(conditions)), select_(std::move(select))
{
}

bool ListConditionRun::examine(int i)
{
    const QString& path = paths_[i];
    // Files that are not pictures under the LHADisp setting are skipped silently. A read error, by
    // contrast, is shown with its number and counts as unmatched.
    if (!IsPictureFile(path, app_.settings.select.LHADisp))
        return false;
    PictureInfo info;
    const int err = GetFileInfo(path, &info);
    if (err != 0) {
        app_.prompter.Message(QStringLiteral("err=") + QString::number(err));
        return false;
    }
    if (!MatchesValues(c_, info.width, info.height, info.bits))
        return false;
    // The callback receives the 0-based index into paths_.
    select_(i);
    return true;
}

void MirrorToMainList(FileListState& list, const CatalogEntry& entry, bool selected)
{
    // When EntryOfRow gives null for the entry's row, the main list is left alone.
    const FileListEntry* shown = list.EntryOfRow(entry.listRow);
    if (!shown)
        return;
    FileListEntry& e = list.FileList[list.RowOrder[entry.listRow]];
    // Returning early for an unchanged record keeps SelectedCount from being moved twice for it.
    if ((e.selected != 0) == selected)
        return;
    e.selected = selected ? -1 : 0;
    list.SelectedCount += selected ? 1 : -1;
    list.SelectionChanged = true;
}

} // namespace nubo
