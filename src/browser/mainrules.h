#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace nubo {

class IniStore;
class Prompter;

// The main toolbar's buttons, by key, in their design order.
const QStringList& MainToolbarKeys();
// A tool tip of a button, empty when it has none.
QString MainToolbarToolTip(const QString& key);

// Enabled buttons of a toolbar; a disabled button is always also mixed (greyed).
class ToolbarState {
public:
    void Set(const QString& key, bool enabled) { enabled_[key] = enabled; }
    bool Enabled(const QString& key) const { return enabled_.value(key, true); }
    bool Mixed(const QString& key) const { return !Enabled(key); }
    QString pressed; // "Flist" or "Detail"

private:
    QMap<QString, bool> enabled_;
};

// What the toolbar rules look at.
struct ListFacts {
    int rows = 0;
    int selected = 0; // SelectedCount
    bool treeBelowRoot = false; // the tree's folder is not a mount point
    bool hasCurrentRow = false;
    QString currentExt; // extension of the current row
    bool folderHasPictures = false;
    bool maskAdmitsPictures = true;
    bool anySelectedPicture = false; // a selected row is a picture (lzh counting when listed)
    int drvListID = 0;
};

// After a rebuild of the list.
void ToolbarAfterBuild(ToolbarState& t, const ListFacts& f);
// After a click on a row.
void ToolbarAfterClick(ToolbarState& t, const ListFacts& f);
// The full recomputation (after restoring the toolbar and after a refresh).
void UpdateToolbarState(ToolbarState& t, const ListFacts& f, bool selectionChanged);
// After select all (selectAll true) or release all.
void ToolbarAfterSelectAll(ToolbarState& t, bool selectAll);
// After a click in the folder tree, and when the window is activated.
void ToolbarAfterTreeClick(ToolbarState& t, const ListFacts& f);
void ToolbarOnActivate(ToolbarState& t, const ListFacts& f);

// Commands the window's keys stand for.
enum class MainKey { None, ShowCatalog, Delete, TimeEstimate, ArchiveUtility, Copy, Move, Rename, Make, Sort, Find };
MainKey MainKeyCommand(int qtKey, bool shift, bool ctrl, bool alt);
// The message of the key T.
QString SearchTimeMessage(int fileCount);

// The view sequence: shows the rows that isShown accepts one after another; show returns the
// key that closed the image window: 27 ends, 34 steps back (at the first picture a message
// says so and the sequence starts again), anything else goes on.
void RunViewSequence(const QList<int>& rows, const std::function<bool(int)>& isShown,
    const std::function<int(int)>& show, Prompter& prompter);

// The drop questions.
QString DropQuestion(const QString& fileName, const QString& listFolder, int droppedCount);
// Copies a dropped file into a folder (through a complete temporary file); 0 or an error number.
int CopyDroppedFile(const QString& source, const QString& folder);

// Geometry of the main window's parts, in twips.
struct MainLayoutInput {
    int scaleWidth = 0, scaleHeight = 0;
    int driveCount = 0;
    int toolbarHeight = 0;
    bool toolbarShown = true;
    int statusHeight = 0;
    int treeWidth = 0;
};
struct MainLayout {
    int drivesPerRow = 0;
    int driveBarHeight = 0;
    int minHeight = 0; // drive bar + 2400
    int toolbarTop = 0;
    int treeTop = 0;
    int availableHeight = 0;
    int listLeft = 0;
    int listWidth = 0;
    int listColumns = 1; // columns of the list view
};
constexpr int kMainMinWidth = 4400;
MainLayout ComputeMainLayout(const MainLayoutInput& in);
// The height the layout takes off the window so that a tree of whole rows meets the status bar.
int HeightCorrection(int availableHeight, int realTreeHeight);

// The per-user toolbar layouts: the arrangement of buttons kept under a sub-key.
void SaveToolbarLayout(IniStore& ini, const QString& subKey, const QStringList& visibleKeys);
// The stored arrangement, unknown keys dropped; nothing when none is stored.
std::optional<QStringList> RestoreToolbarLayout(const IniStore& ini, const QString& subKey, const QStringList& allKeys);

} // namespace nubo
