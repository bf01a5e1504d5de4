/*
 * Holds the main window's rules, kept apart from any widget: which toolbar buttons are enabled
 * after each kind of event, which command a key stands for, the texts of some prompts, the
 * step-back walk through a view sequence, the window's geometry, and the saving and restoring of
 * the toolbar's button arrangement. The toolbar rules only write into a ToolbarState from a
 * ListFacts snapshot, so the caller gathers the facts, runs the rule for the event and then reads
 * Enabled or Mixed back. A key no rule has ever set stays enabled, because Enabled defaults to
 * true.
 */
#include "browser/mainrules.h"

#include "fileops/safecopy.h"

#include "core/errors.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"

#include <QFile>
#include <QFileInfo>
#include <Qt>

#include <cerrno>

namespace nubo {

namespace {
// The commands that act on files or on the tree's folder; every rule switches them as one group.
const QStringList kFileCommands
    = { QStringLiteral("Delete"), QStringLiteral("Copy"), QStringLiteral("Move"), QStringLiteral("Rename") };
// The commands that need selected rows; they are switched as one group.
const QStringList kSelectionCommands = { QStringLiteral("Freeze"), QStringLiteral("Conv"), QStringLiteral("Release") };

void setAll(ToolbarState& t, const QStringList& keys, bool on)
{
    for (const QString& k : keys)
        t.Set(k, on);
}
// The comparison is case-sensitive, so only lower-case extensions count as programs.
bool isProgram(const QString& ext)
{
    return ext == QLatin1String("exe") || ext == QLatin1String("dll");
}
} // namespace

const QStringList& MainToolbarKeys()
{
    // Built once on the first call and returned by reference, so every caller reads the same list.
    static const QStringList keys = { "List", "View", "Delete", "Copy", "Move", "Rename", "Make", "Melt", "Freeze",
        "Sort", "Conv", "Print", "Album", "Browser", "Env", "Flist", "Detail", "Lately", "Select", "Release", "Find" };
    return keys;
}

QString MainToolbarToolTip(const QString& key)
{
    // Only six keys have a tip; every other key, known or not, gets an empty string.
    if (key == QLatin1String("Rename"))
        return QStringLiteral("名前の変更");
    if (key == QLatin1String("Freeze"))
        return QStringLiteral("圧縮");
    if (key == QLatin1String("Browser"))
        return QStringLiteral("ﾌﾞﾗｳｻﾞ用画面一覧編集");
    if (key == QLatin1String("Lately"))
        return QStringLiteral("最新の情報に更新");
    if (key == QLatin1String("Select"))
        return QStringLiteral("全て選択");
    if (key == QLatin1String("Release"))
        return QStringLiteral("全て解除");
    return QString();
}

void ToolbarAfterBuild(ToolbarState& t, const ListFacts& f)
{
    // Both stay available when the folder has pictures, or when the mask could not admit pictures
    // anyway; with no pictures and a mask that admits them (false, true) both are disabled.
    const bool listable = f.folderHasPictures || !f.maskAdmitsPictures;
    t.Set(QStringLiteral("List"), listable);
    t.Set(QStringLiteral("View"), listable);
    // A drvListID of 1 presses Detail; any other value presses Flist.
    t.pressed = f.drvListID == 1 ? QStringLiteral("Detail") : QStringLiteral("Flist");
    // Sorting, switching the view and select all need at least one row.
    for (const char* k : { "Sort", "Flist", "Detail", "Select" })
        t.Set(QLatin1String(k), f.rows > 0);
    // A fresh list has nothing selected, so the file commands can only work on the tree's folder
    // or on the caret's row, and the selection commands go off.
    setAll(t, kFileCommands, f.treeBelowRoot || f.hasCurrentRow);
    setAll(t, kSelectionCommands, false);
}

void ToolbarAfterClick(ToolbarState& t, const ListFacts& f)
{
    setAll(t, kSelectionCommands, f.selected > 0);
    setAll(t, kFileCommands, f.selected > 0 || f.treeBelowRoot);
    // Melt only for a current row whose extension is exactly "lzh"; an empty extension disables
    // it.
    t.Set(QStringLiteral("Melt"), f.currentExt == QLatin1String("lzh"));
}

void UpdateToolbarState(ToolbarState& t, const ListFacts& f, bool selectionChanged)
{
    if (selectionChanged) {
        // With 5 rows and nothing selected, a folder with pictures enables viewing; with 2
        // selected rows, viewing needs one of them to be a picture.
        const bool view = f.rows > 0 && ((f.selected == 0 && f.folderHasPictures) || f.anySelectedPicture);
        // List is also allowed for a program on the caret's row, even when nothing can be viewed.
        t.Set(QStringLiteral("List"), view || (f.hasCurrentRow && isProgram(f.currentExt)));
        t.Set(QStringLiteral("View"), view);
        setAll(t, kFileCommands, f.selected > 0);
        setAll(t, kSelectionCommands, f.selected > 0);
        t.Set(QStringLiteral("Melt"), f.currentExt == QLatin1String("lzh"));
        // Runs after the selection rule, so a folder below the root or an lzh row turns the file
        // commands back on even with nothing selected.
        if (f.treeBelowRoot || f.currentExt == QLatin1String("lzh"))
            setAll(t, kFileCommands, true);
    } else if (f.treeBelowRoot) {
        // Without a selection change only the tree can turn the file commands on; nothing here
        // turns anything off.
        setAll(t, kFileCommands, true);
    }
}

void ToolbarAfterSelectAll(ToolbarState& t, bool selectAll)
{
    setAll(t, kFileCommands, selectAll);
    setAll(t, kSelectionCommands, selectAll);
    // Select is disabled right after select all and enabled again after release all.
    t.Set(QStringLiteral("Select"), !selectAll);
}

void ToolbarAfterTreeClick(ToolbarState& t, const ListFacts& f)
{
    setAll(t, kFileCommands, f.treeBelowRoot || f.hasCurrentRow);
}

void ToolbarOnActivate(ToolbarState& t, const ListFacts& f)
{
    setAll(t, kFileCommands, f.treeBelowRoot || f.hasCurrentRow);
    setAll(t, kSelectionCommands, f.selected > 0);
}

MainKey MainKeyCommand(int qtKey, bool shift, bool ctrl, bool alt)
{
    switch (qtKey) {
    case Qt::Key_Space:
        return MainKey::ShowCatalog;
    case Qt::Key_Delete:
        return MainKey::Delete;
    case Qt::Key_T:
        // T alone or with Shift asks for the estimate; with Ctrl or Alt it is no command.
        return ctrl || alt ? MainKey::None : MainKey::TimeEstimate;
    case Qt::Key_F2:
        return MainKey::ArchiveUtility;
    case Qt::Key_F3:
        return MainKey::Copy;
    case Qt::Key_F4:
        // F4 deletes like the Delete key; Shift+F4 moves instead.
        return shift ? MainKey::Move : MainKey::Delete;
    case Qt::Key_F5:
        // F5 renames; Shift+F5 makes a folder.
        return shift ? MainKey::Make : MainKey::Rename;
    case Qt::Key_F6:
        return MainKey::Sort;
    case Qt::Key_F7:
        return MainKey::Find;
    default:
        return MainKey::None;
    }
}

QString SearchTimeMessage(int fileCount)
{
    // The seconds are RoundEven of fileCount * 0.064: 1000 files give 64.
    return QStringLiteral("画像ファイルの検索に要する時間は\r\nマシンの性能、ファイルによって異なりますが、\r\n\r\n"
                          "pc9821 Xa10で　約：")
        + QString::number(RoundEven(fileCount * 0.064)) + QStringLiteral("秒かかります。");
}

void RunViewSequence(const QList<int>& rows, const std::function<bool(int)>& isShown,
    const std::function<int(int)>& show, Prompter& prompter)
{
    // Works as a stack: each step back pops the last position, so repeated steps walk back through
    // the shown pictures in reverse order, skipping rows isShown rejected.
    QList<qsizetype> shown; // positions in rows of the pictures shown before the current one
    qsizetype i = 0;
    while (i < rows.size()) {
        if (!isShown(rows[i])) {
            ++i;
            continue;
        }
        const int key = show(rows[i]);
        // 27 ends the whole sequence at once, wherever it is.
        if (key == 27)
            return;
        if (key == 34) {
            // With nothing to go back to, i stays unchanged, so after the message the same picture
            // is shown again.
            if (shown.isEmpty())
                prompter.Message(QStringLiteral("これ以上前の画像はありません"));
            else
                i = shown.takeLast();
            continue;
        }
        // Any other key records this position and moves on; a picture reached by stepping back is
        // pushed again when it is closed normally.
        shown << i;
        ++i;
    }
}

QString DropQuestion(const QString& fileName, const QString& listFolder, int droppedCount)
{
    // Exactly one dropped file names that file; any other count, zero included, gets the all-files
    // wording.
    if (droppedCount == 1)
        return QStringLiteral("ﾌｧｲﾙ ") + fileName + QStringLiteral(" を ﾌｫﾙﾀﾞ ") + listFolder
            + QStringLiteral(" にコピーします。よろしいですか？");
    return QStringLiteral("全てのﾌｧｲﾙをﾌｫﾙﾀﾞ ") + listFolder + QStringLiteral(" にコピーします。よろしいですか？");
}

int CopyDroppedFile(const QString& source, const QString& folder)
{
    // Through the one copy routine: a full disk leaves the existing file as it was.
    return CopyFileSafely(source, JoinPath(folder, FileNamePart(source)), true, FileWriter::System());
}

MainLayout ComputeMainLayout(const MainLayoutInput& in)
{
    MainLayout l;
    // A negative width counts as 0 so that the counts below never go negative.
    const int width = std::max(in.scaleWidth, 0);
    // A width of 2000 gives 2 drives per row; any width under 730 still gives 1.
    l.drivesPerRow = std::max(1, width / 730);
    // The row count is driveCount / drivesPerRow + 1: 3 drives at 2 per row give (1 + 1) * 360 +
    // 15 = 735, and 4 drives give 3 rows.
    l.driveBarHeight = (in.driveCount / l.drivesPerRow + 1) * 360 + 15;
    l.minHeight = l.driveBarHeight + 2400;
    l.toolbarTop = l.driveBarHeight;
    if (in.toolbarShown) {
        l.treeTop = l.toolbarTop + in.toolbarHeight;
        l.availableHeight = in.scaleHeight - (in.statusHeight + l.driveBarHeight + in.toolbarHeight);
    } else {
        // Without a toolbar the tree starts 10 above the drive bar's bottom and gains those 10 in
        // height.
        l.treeTop = l.driveBarHeight - 10;
        l.availableHeight = in.scaleHeight - (in.statusHeight + l.driveBarHeight) + 10;
    }
    // A window shorter than its fixed parts gives 0, not a negative height.
    l.availableHeight = std::max(l.availableHeight, 0);
    l.listLeft = in.treeWidth;
    l.listWidth = std::max(width - in.treeWidth, 0);
    // At least one column, however narrow the list is.
    l.listColumns = std::max(1, l.listWidth / 1630);
    return l;
}

int HeightCorrection(int availableHeight, int realTreeHeight)
{
    // An available height of 5000 with a tree of 4860 gives 160.
    return availableHeight - realTreeHeight + 20;
}

void SaveToolbarLayout(IniStore& ini, const QString& subKey, const QStringList& visibleKeys)
{
    // The keys go comma-joined under the name "True"; an empty list is stored as an empty text.
    ini.WriteIniString(subKey, QStringLiteral("True"), visibleKeys.join(QLatin1Char(',')));
}

std::optional<QStringList> RestoreToolbarLayout(const IniStore& ini, const QString& subKey, const QStringList& allKeys)
{
    // No entry gives nullopt, so the caller can tell nothing stored from an empty arrangement.
    if (!ini.HasKey(subKey, QStringLiteral("True")))
        return std::nullopt;
    QStringList out;
    // Each field is trimmed; unknown keys and repeats are dropped, and the stored order is kept,
    // so an empty stored text gives an empty list.
    for (const QString& k : ini.ReadIniString(subKey, QStringLiteral("True"), QString()).split(QLatin1Char(',')))
        if (allKeys.contains(k.trimmed()) && !out.contains(k.trimmed()))
            out << k.trimmed();
    return out;
}

} // namespace nubo
