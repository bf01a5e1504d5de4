#pragma once
#include "catalog/wallpaper.h"
#include "core/ui/dialogbase.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

namespace nubo {

class AppContext;

// "壁紙の選択": one at a time, modeless.
class WallDlg : public DialogBase {
    Q_OBJECT
public:
    // desktop: the desktop's wallpaper (the session's when null).
    WallDlg(AppContext& app, const QString& initialPath, std::unique_ptr<DesktopWallpaper> desktop = nullptr,
        QWidget* parent = nullptr);
    ~WallDlg() override;
    // The open dialog, or null.
    static WallDlg* Open();
    // A picture clicked in the catalog while the dialog is open.
    void TakePicture(const QString& path);
    WallpaperSession& Session() { return *session_; }

    QLabel* Label2;
    QLineEdit* Text1;
    QCheckBox* Check3D1;
    QPushButton *cmdUpdate, *cmdCancel, *cmdRef, *cmdExit;

private:
    AppContext& app_;
    std::unique_ptr<DesktopWallpaper> desktop_;
    std::unique_ptr<WallpaperSession> session_;
};

// "ﾌｧｲﾙ参照": a small file browser.
class FileReff : public DialogBase {
    Q_OBJECT
public:
    FileReff(const QString& start, QWidget* parent = nullptr);
    QString Chosen() const { return chosen_; }

    QListView* filList;
    QComboBox* drvList;
    QTreeView* dirList;
    QComboBox* Combo1;
    QPushButton *cmdOK, *cmdcancel;

private:
    void setFolder(const QString& folder);
    QFileSystemModel* dirs_;
    QFileSystemModel* files_;
    QString chosen_;
};

// "壁紙の変更(&W)": opens the dialog (or brings the open one up) on a picture.
WallDlg* OpenWallpaperDialog(AppContext& app, const QString& picture, QWidget* parent = nullptr);

} // namespace nubo
