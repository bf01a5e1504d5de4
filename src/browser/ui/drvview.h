#pragma once
#include "browser/drivebar.h"
#include "browser/ui/filecommands.h"
#include "browser/mainrules.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QToolBar;
class QTreeView;

namespace nubo {

class AppContext;
class DriveBarWidget;
class FolderTreeModel;
class MainActions;
enum class MainAction;
class ListProgressWindow;
class MainList;
class MaskDlg;
class SortDlg;

// The main window: drive bar, toolbar, folder tree, file list and status bar.
class DrvView : public QMainWindow, public FileListHost {
    Q_OBJECT
public:
    DrvView(AppContext& app, MainList& rows, QWidget* parent = nullptr);
    ~DrvView() override;

    // The load sequence: settings, drive bar, start folder, working folders, first list.
    void Load();
    // The folder shown now, without a trailing "/".
    QString CurrentFolder() const;
    // Shows a folder in the tree and lists it.
    void ShowFolder(const QString& folder) override;
    // Window state as stored: 0 normal, 1 minimised, 2 maximised.
    int StoredWindowState() const;

    // Rebuilds the list of the tree's folder.
    void BuildFileList();
    // Recomputes the toolbar from the list (after restoring it and after a refresh).
    void UpdateToolbar();
    // Restores the toolbar arrangement kept for this window.
    void RestoreToolbar();
    // Presses the view button of DrvListID (start-up).
    void PressViewButton();

    // The toolbar button of a key, and whether it is enabled and in the mixed state.
    QAction* ToolButton(const QString& key) const;
    bool ButtonMixed(const QString& key) const;
    // A menu item by its name.
    QAction* MenuItem(const QString& name) const;
    // The list box of index 0 (list view) or 1 (detail view).
    QAbstractItemView* List1(int index) const;
    QLabel* Panel(int index) const { return panels_[index]; }
    QWidget* DriveIcon(int index) const;
    QFrame* NowDrvMarker() const;
    const QList<DriveEntry>& Drives() const { return drives_; }
    int CurrentDriveIndex() const { return currentDrive_; }
    int HeightCorrectionTwips() const { return heightCorrection_; }
    ListProgressWindow* ProgressWindow() const { return progress_; }

    // Replaces the mounted file systems (the drive bar is built again).
    void SetDrives(const QList<DriveEntry>& drives);

    // The one owner of the listed rows and their selection.
    MainList& Rows() { return rows_; }

    // The row actions, as a click, a double click and the keys do them.
    void ClickRow(int row);
    void DoubleClickRow(int row);
    void SelectAllRows();
    void ReleaseAllRows();
    void SelectPictureRows();
    // Takes files dropped from other programs, one question per file.
    void DropFiles(const QStringList& paths);
    // The window's key table.
    void KeyDown(int qtKey, Qt::KeyboardModifiers mods);
    // Sorts the main list and refills it.
    void SortList(int key, int order);
    // Switches to the list view (0) or the detail view (1).
    void SetView(int view);
    // A drive icon or letter clicked.
    void DriveClicked(int index);

    // Opens the image window on one picture; returns the key that closed it when modal.
    using ImageWindowOpener = std::function<int(const QString& path, const QString& label, int number, bool modal)>;
    void SetImageWindowOpener(ImageWindowOpener f);
    // The window half of the catalog opening. With showOnly, shows a loaded catalog again and
    // returns true, or returns false when none is loaded; otherwise opens it on the list just built.
    using CatalogOpener = std::function<bool(bool showOnly)>;
    void SetCatalogOpener(CatalogOpener f);
    // The catalog's side of the one sort dialog: OK with the catalog as its target sorts there.
    void SetCatalogSorter(std::function<void(int key, int order)> f) { catalogSorter_ = std::move(f); }
    // The archive utility (F2) and the menus "解凍(&E)" and "圧縮(&F)", set by the program.
    struct ArchiveOpeners {
        std::function<void()> utility, unpack, pack;
    };
    void SetArchiveOpeners(ArchiveOpeners f);
    // Opens the conversion window on the selected rows of a folder; true when it was opened
    // (the list is rebuilt afterwards).
    using ConversionOpener
        = std::function<bool(const QString& folder, const QStringList& names, const QList<bool>& selected)>;
    void SetConversionOpener(ConversionOpener f);
    // The icon list window, set by the program: show opens it on a program file of the list
    // (false when the file has no icons); follow shows another program file while it is open.
    struct IconListHooks {
        std::function<bool(const QString& folder, const QString& name)> show;
        std::function<void(const QString& folder, const QString& name)> follow;
    };
    void SetIconListHooks(IconListHooks h) { iconList_ = std::move(h); }
    // Runs a menu command of another subsystem (by the menu item's name) and enables the item.
    void SetMenuCommand(const QString& name, std::function<void()> f);
    // While the album editor is open a double-clicked row goes to it: true when it took the path.
    void SetAlbumAdder(std::function<bool(const QString& path)> f) { albumAdder_ = std::move(f); }
    // The file commands of the menus, the toolbar, the keys and the drive bar's register icon.
    FileCommands& Commands() { return *commands_; }

    // What the file commands see of the window.
    QString ListFolder() const override;
    QString TreeFolder() const override;
    QStringList RowNames() const override;
    QList<bool> RowSelection() const override;
    void SetRowSelected(int row, bool selected) override;
    QDateTime RowDate(int row) const override;
    QString CurrentRowName() const override;
    void RebuildList() override;
    void FolderRenamed(const QString& from, const QString& to) override;
    QWidget* Window() override { return this; }
    bool DriveRoot(const QString& folder) const override { return IsDriveRoot(folder, drives_); }

    MaskDlg* maskDialog();
    SortDlg* sortDialog();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    QAction* act(MainAction a) const;
    void placeDrives();
    void applyGeometry();
    // False when the settings file did not take them (a full disk).
    bool saveSettings();
    void relayout();
    void fitColumns();
    void applyColumns();
    void setTreePath(const QString& path);
    void selectTreeItem(const QString& path);
    void mirrorMenus();
    void treeClicked(const QModelIndex& index);
    void selectionChanged();
    void refreshPanel4();
    void applyToolbar();
    ListFacts facts() const;
    bool available(const QString& key) const;
    int currentRow() const;
    void openWebPage(const QString& name);
    void viewCommand();
    void picViewDisplay();
    void setPanel(int i, const QString& text);
    void layoutPanels();
    // 一覧表示: the icon list for a program file, else the catalog.
    void listCommand();
    // The catalog for one double-clicked archive's pictures.
    void archiveCatalog(int row);
    // Shows an archive's pictures one by one in the image window, modally; returns 27 when
    // Escape ended the showing, else 0. False in *found when the archive holds no picture.
    int showArchive(int row, bool* found);
    void customizeToolbar();
    void showPicture(int row);
    void openHelp(const QString& anchor);

    AppContext& app_;
    MainList& rows_;
    QList<DriveEntry> drives_;
    QMap<QString, QString> driveFolders_; // mount point -> the folder last shown on it
    QWidget* central_ = nullptr;
    DriveBarWidget* driveBar_ = nullptr;
    int drivesPerRow_ = 0;
    int currentDrive_ = 0;
    QToolBar* toolbar_ = nullptr;
    QStringList toolbarOrder_;
    ToolbarState toolbarState_;
    MainActions* actions_ = nullptr;
    QTreeView* dirMain_ = nullptr;
    QWidget* treeHandle_ = nullptr;
    int treeWidthPx_ = 0; // 0 until the user drags the handle: the tree takes a third
    int nameColumnPx_ = 0; // the longest listed name
    int sizeColumnPx_ = 0; // the longest listed size
    FolderTreeModel* dirModel_ = nullptr;
    QString treePath_;
    QElapsedTimer treeShown_; // since the folder was last put in the tree by the program
    QListView* list0_ = nullptr;
    QTreeView* list1_ = nullptr;
    QWidget* statusBar_ = nullptr;
    QLabel* panels_[5] = {};
    ListProgressWindow* progress_ = nullptr;
    QPointer<MaskDlg> maskDlg_;
    QPointer<SortDlg> sortDlg_;
    ImageWindowOpener imageOpener_;
    CatalogOpener catalogOpener_;
    std::function<void(int key, int order)> catalogSorter_;
    std::function<bool(const QString& path)> albumAdder_;
    ArchiveOpeners archiveOpeners_;
    ConversionOpener conversionOpener_;
    IconListHooks iconList_;
    QStringList wiredMenus_; // menu items another subsystem runs (SetMenuCommand)
    std::unique_ptr<FileCommands> commands_;
    const QKeyEvent* handledKey_ = nullptr;
    int heightCorrection_ = 0;
    bool loading_ = false;
    bool resizeMark_ = false;
    bool archiveMark_ = false;
    bool closed_ = false;
};

} // namespace nubo
