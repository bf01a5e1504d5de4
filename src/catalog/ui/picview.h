#pragma once
#include "catalog/albumlist.h"
#include "catalog/catalogcommands.h"
#include "catalog/catalogfill.h"
#include "catalog/cataloggrid.h"
#include "catalog/catalogmodel.h"
#include "catalog/ui/catalogcells.h"

#include <QFrame>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTimer;
class QToolBar;

class QProgressBar;

namespace nubo {

class AppContext;
class SortDlg;

// The catalog window: pages of thumbnail cells over the catalog list.
class PicView : public QMainWindow {
    Q_OBJECT
public:
    explicit PicView(AppContext& app, QWidget* parent = nullptr);
    ~PicView() override;

    // The window half of the opening from the main window: geometry, caption, then page 1.
    void OpenCatalog(bool mainWindowNormal);
    // A note in the status bar's free room (what became of a replaced file, say).
    void ShowNote(const QString& text);
    QString Note() const;
    // Shows one page (scroll bar, page box, sorting and resizing come here).
    void PanelpicDisp(int page);
    void InitVariable();

    CatalogModel& Model() { return model_; }
    int CurrentPage() const { return currentPage_; }
    int LastPage() const;
    int CellsPerPage() const { return grid_.CellsPerPage(); }
    int CreatedCells() const { return cells_->Created(); }
    bool Filling() const { return fill_.Busy(); }
    QAction* ToolButton(const QString& key) const { return buttons_.value(key); }
    // The keys on the toolbar, in their order.
    QStringList ToolbarOrder() const;
    QAction* MenuItem(const QString& name) const { return actions_.value(name); }

    // The window shows the pictures of an album file (set by the album list): that list is
    // complete, so its pages never examine the main list.
    bool AlbumListMode = false;

    // Hooks to the other windows; unset ones leave their items disabled.
    // The image window, modeless; step moves to the next (+1) or previous (-1) picture of the
    // catalog's order, handing back its path and entry number (false at either end).
    using PictureStepper = std::function<bool(int step, QString* path, int* entry)>;
    std::function<void(const QString& path, int entry, PictureStepper step)> openImage;
    // The picture one step along the catalog's order becomes the current one.
    bool StepPicture(int step, QString* path, int* entry);
    std::function<void(const QString& path)> addToAlbum; // the album editor, when open
    std::function<void(int row, bool selected)> mainListSync; // selects a row of the main list
    std::function<bool()> albumOpen;
    std::function<void()> rebuildMainList; // after renames and file commands
    // The resize dialog on a picture of a folder, modal; saved gets the size and depth written
    // over the picture's own file.
    std::function<void(const QString& folder, const QString& fileName, std::function<void(QSize, int)> saved)>
        resizePicture;
    std::function<bool()> showsMainFolder; // the catalog shows the main window's folder, list current
    // Rebuilds the catalog list from the main list (file commands).
    std::function<void()> rebuildCatalogList;
    // The main window's sort dialog, opened for the catalog; closed with the catalog. Unset, the
    // catalog has a sort dialog of its own.
    std::function<void(bool open)> sortDialog;
    // The confirmation dialog of the file commands (the default shows MsgDlg).
    ConfirmFn confirm;
    CatalogArchiveHooks archiveHooks;
    CatalogAlbumHooks albumHooks;

    // The file commands, as the menus run them.
    void DeleteCommand();
    void CopyCommand();
    void MoveCommand();
    void AllProcCommand();
    // ｱﾙﾊﾞﾑ一覧: the pictures of an album file chosen by the user become the catalog's pages.
    void AlbumListCommand();
    // ｱﾙﾊﾞﾑの作成: the album editor in its album role, with the current picture.
    void AlbumCommand();
    // Redisplay of the filled (or the selected) cells, from the cache or with the cache made again.
    void Redisplay(bool selectedOnly, int skipCache);
    // Refills the current page after files changed.
    void RefreshAfterFileChange();
    void toolButtonEnable();
    // "一覧印刷(&A)": the page's pictures (all, or the selected ones) as a grid on one page.
    void PrintAllCommand();
    // "印刷(&P)...": the current or the selected pictures to the album editor.
    void PrintCommand();
    bool Printing() const { return printing_; }
    // Sorts the display order and shows page 1.
    void SortCatalog(int key, int order);
    // The main list was listed again: a checking fill examines no further rows of it, and the
    // pages stay as they are.
    void MainListRebuilt();

signals:
    // A page's thumbnails are all in (or the fill was stopped).
    void PageFilled(int page);
    // Every picture of the list has its cache file (made ahead after a page).
    void FolderCached();
    // The window was closed; it is gone once control is back in the event loop.
    void Closed();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void relayout(bool force);
    void setPageRange();
    void paintCells();
    void updatePanels();
    void fillPage(int page, int skipCache);
    bool checkingMode() const;
    void listExamined();
    void fillFinished();
    // The rest of the folder into the cache once the page is done (following pages first).
    void startAhead();
    void stopFill();
    void setBusy(bool busy);
    void cellClicked(int cell, bool left);
    void cellDoubleClicked(int cell, bool onCaption);
    void commitEdit(bool applyNow = true);
    // A path to view an entry by (a member's work copy); says so when the picture is gone.
    QString viewPath(int entry);
    void turnPage(int step);
    void setToolbarOrder(const QStringList& order);
    void customizeToolbar();
    QStringList toolbarOrder_;
    int wheelRest_ = 0;
    void openCurrent(const QString& path);
    void setMode(int mode);
    void pageBoxEnter();
    void selectAll(int index);
    void selectPage(int index);
    void copyToClipboard();
    // The catalog tools: repaint after one, the current picture's path, the slideshow.
    void afterTool();
    QString currentPicturePath() const;
    void slideShow();
    void resizeCurrent();
    void fillSelectMenu();
    void mirrorFileMenu();
    void applyRefresh();
    QString folder() const;
    int px(double twips, bool horizontal = true) const;

    AppContext& app_;
    CatalogModel model_;
    CatalogFill fill_;
    CatalogGrid grid_;
    QWidget* area_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QWidget* picStatusBar_ = nullptr;
    QLabel* panel3d3_[4] = {};
    QLineEdit* text1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* note_ = nullptr; // notes after a command, in the status bar's free room
    QProgressBar* stateBar_ = nullptr; // a condition run's progress
    bool conditionRunning_ = false;
    std::function<void(bool, const QString&, int, int, int)> conditionStatus();
    QScrollBar* vscroll_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QTimer* pageTimer_ = nullptr;
    CatalogCells* cells_ = nullptr;
    QMap<QString, QAction*> buttons_;
    QMap<QString, QAction*> actions_;
    QMap<QString, std::function<void()>> handlers_; // menu items whose command is built
    QMenu* selectMenu_ = nullptr;
    QPointer<SortDlg> sortDlg_;
    int currentPage_ = 1;
    int editCell_ = 0;
    bool silence_ = false;
    bool stopRequested_ = false;
    bool fillInhibit_ = false;
    bool resizeInhibit_ = false;
    bool pageBoxFocused_ = false;
    bool closing_ = false;
    bool busyCursor_ = false;
    bool printing_ = false;
    int lastKey_ = 0;
};

} // namespace nubo
