#pragma once
#include "core/settings.h"
#include "core/ui/dialogbase.h"
#include "weblist/browserlaunch.h"
#include "weblist/weblist.h"

#include <functional>

#include <QList>
#include <QString>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nubo {

class AppContext;
class PercentBar;

// The per-picture question of a page run ("ﾌﾞﾗｳｻﾞの作成"): answers Yes (6), No (7), All (8)
// or Cancel (2).
class PmsgBox : public DialogBase {
    Q_OBJECT
public:
    explicit PmsgBox(const QString& question, QWidget* parent = nullptr);
    int Answer() const { return answer_; }

    QLabel* Label1;
    QPushButton* Command1[4] = {};

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    int answer_ = 2;
};

// The page-name prompt: one text box; OK with an empty text counts as cancelled.
class FileNameDlg : public DialogBase {
    Q_OBJECT
public:
    FileNameDlg(const QString& caption, const QString& label, const QString& name, QWidget* parent = nullptr);
    // (cancelled, text)
    bool Cancelled() const { return cancelled_; }
    QString Text() const;

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton *cmdOK, *cmdCancel;

private:
    bool cancelled_ = true;
};

// The web picture list generator ("ﾌﾞﾗｳｻﾞ画像一覧編集"): writes the page and thumbnails of a
// folder's pictures and starts the browser on it.
class BrowserDlg : public DialogBase {
    Q_OBJECT
public:
    BrowserDlg(AppContext& app, const QString& pictureFolder, const QList<WebPictureEntry>& pictures,
        QWidget* parent = nullptr);
    ~BrowserDlg() override;

    // The window's commands, as its buttons and menus run them.
    void Reference(); // 参照
    void OpenFolder(); // 開く
    void Edit(); // 編集
    void Stop(); // 中止
    void RenameDefault(); // ﾃﾞﾌｫﾙﾄｿｰｽ名変更
    void DeleteList(); // 画像ﾌｧｲﾙ一覧の削除
    void OpenSettings(); // 環境設定
    void RunBrowser(); // ﾌﾞﾗｳｻﾞの起動
    void ChooseThumbSize(); // 縮小ﾌｧｲﾙのｻｲｽﾞ

    bool Writing() const { return writing_; }
    QString PictureFolder() const { return folder_; }
    const HtmEditSettings& Settings() const { return h_; }
    const WebListPlace& Place() const { return place_; }
    int PictureCount() const { return int(pictures_.size()); }
    // How many thumbnail threads a run uses (0: one per core).
    void SetThreads(int n) { threads_ = n; }
    // Where the page's bytes are written (tests make the disk run full).
    void SetPageWriter(FileWriter w) { pageWriter_ = std::move(w); }
    // Starts a browser on a page; tests replace it (the default starts the program).
    std::function<BrowserStart(const QString& browserName, const QString& page)> startBrowser;

    QLabel *Label1[5] = {}, *lblPicDir, *lblpicCount, *Label2, *Label3, *lblstate;
    QLineEdit* Text1;
    QRadioButton* Option1[2] = {};
    QFrame* Panel3D1;
    QLabel* Lead1;
    PercentBar* PicState;
    QPushButton *CmdRef, *cmdEdit, *cmdStop, *cmdEnd;
    QAction *mnuFOpen, *mnuFRename, *mnuFDelete0, *mnuFEnv, *mnuFExit, *mnuExec, *mnuONonDisp, *mnuOExe,
        *mnuOSize;
    QAction* mnuOSS[3] = {};

public Q_SLOTS:
    void reject() override;

private:
    void buildControls();
    void buildMenus();
    void showCount();
    void rebuildList();
    void setRunning(bool on);
    bool confirmOverwrite();
    int askPicture(const QString& question);
    void showPreview(const QImage& small);
    void showPageError(int error);
    void saveExeChk();
    QWidget* menuWidget() const;

    AppContext& app_;
    HtmEditSettings h_;
    QString folder_; // the picture folder, without a trailing "/"
    QList<WebPictureEntry> pictures_;
    WebListPlace place_;
    int threads_ = 0;
    FileWriter pageWriter_ = FileWriter::System();
    bool writing_ = false;
    bool stop_ = false;
    bool closeAfterRun_ = false;
};

} // namespace nubo
