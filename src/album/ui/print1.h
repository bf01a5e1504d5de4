#pragma once
// The album editor window: the sheet at its real size with the items of the album model, in
// one of two roles (album or print). Every edit is a model operation; this window draws and
// forwards presses, keys and menu commands.
#include "album/albumfile.h"
#include "album/albummodel.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolBar;

namespace nubo {

class AppContext;
class MojiInput;

namespace album {
class SheetView;
}

class Print1 : public QMainWindow {
    Q_OBJECT
public:
    enum class Role { Album, Print };
    explicit Print1(AppContext& app, QWidget* parent = nullptr);
    ~Print1() override;

    // Captions, menus and buttons of a role (the album command, or the print commands).
    void SetRole(Role role);
    Role CurrentRole() const { return role_; }

    album::AlbumModel& Model() { return model_; }
    album::AlbumDocument& Document() { return doc_; }
    QAction* MenuItem(const QString& name) const { return actions_.value(name); }
    QAction* ToolButton(const QString& key) const { return buttons_.value(key); }
    QWidget* Sheet() const;
    MojiInput* TextEntry() const { return moji_; }

    // picprintload: adds a picture file as one item at (left, top) twips; with 取り込みの大きさ
    // 固定 it takes the picture frame's size. Returns the new index, 0 when nothing was added.
    int picprintload(const QString& fn, int left, int top);
    // The print commands' grid: at most 20 pictures from the picture frame on.
    void PlaceInGrid(const QStringList& paths);
    QPoint FramePosition() const;

    // The paper changed (print options): the sheet takes the new size.
    void PrintSheetSizeMove(const album::AlbumPaper& paper);
    // The save question; false when the user cancelled.
    bool ExitCheck();
    // Commands, as the menus run them.
    void NewCommand();
    void OpenCommand();
    bool SaveCommand();
    bool OpenAlbum(const QString& path);
    void MojiInputCommand();
    void toolButtonEnable();

    // Printing: "PrePrint", "PrinterSetup", "Print", "PosSize", "PrintSheet". Unset: disabled.
    std::function<void(const QString& command)> printCommand;
    // Picture import: "Scaner", "ScanerSelect", "PicOpen", "HtmOpen" (with the page's path when
    // the open command chose one), "ListPaste", "RotateAngle". Unset: disabled.
    std::function<void(const QString& command, const QString& path)> importCommand;
    // Shows a picture in the image window, modally (a web page's linked picture).
    std::function<void(const QString& path, const QString& caption)> showPicture;
    // 画像一覧表示: the catalog, or the main window opening it.
    std::function<void()> showCatalog;
    // The catalog holds pictures (画像一覧の取り込み).
    std::function<bool()> catalogHasPictures;
    // Closed: the opener forgets the window.
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void relayout();
    void placeSheet();
    void updateStatus();
    void updateCaption();
    void fillMenus();
    void readSettings();
    void writeSettings();
    void restoreToolbar();
    void saveToolbar();
    void customizeToolbar();
    void copy(bool cut);
    void paste();
    void pickColour(bool frame);
    void finishTextEntry();
    void showLink(int picture);
    QStringList toolbarKeys() const;

    friend class album::SheetView;
    AppContext& app_;
    album::AlbumModel model_;
    album::AlbumDocument doc_;
    Role role_ = Role::Album;
    album::SheetView* sheet_ = nullptr;
    QWidget* area_ = nullptr;
    QScrollBar* hscroll_ = nullptr;
    QScrollBar* vscroll_ = nullptr;
    QWidget* statusBar_ = nullptr;
    QLabel* panels_[5] = {};
    QToolBar* toolbar_ = nullptr;
    QStringList toolbarOrder_;
    QMap<QString, QAction*> actions_;
    QMap<QString, QAction*> buttons_;
    QMenu* editMenu_ = nullptr;
    MojiInput* moji_ = nullptr;
    int rotation_ = 0;
    bool closing_ = false;
};

} // namespace nubo
