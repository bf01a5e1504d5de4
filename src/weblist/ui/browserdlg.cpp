/*
 * Writes an HTML page that lists a folder's pictures with thumbnails, together with the small
 * dialogs it needs. BrowserDlg holds folder_, the picture list pictures_, the settings h_ and
 * place_, the PlanWebList result that is recomputed whenever the folder, page name or settings
 * change. Edit confirms the page name, checks the place and clears old thumbnails. It then takes
 * thumbnails from a WebThumbQueue in order while processing events, can ask about each picture
 * through PmsgBox, and adds a cell per picture to a WebPageWriter. writing_, stop_ and
 * closeAfterRun_ let Stop and reject end a run, and a close during a run waits until Edit has
 * finished the page.
 */
#include "weblist/ui/browserdlg.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/ui/percentbar.h"
#include "fileops/safecopy.h"
#include "imageview/ui/sizedlg.h"
#include "imaging/ui/picturenotices.h"
#include "settings/ui/dirdlg.h"
#include "weblist/browserlaunch.h"
#include "weblist/ui/browenv.h"
#include "weblist/webpage.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include <sys/stat.h>

namespace nubo {

namespace {

// The caption of the window and the title of its messages.
const QString kTitle = QStringLiteral("ﾌﾞﾗｳｻﾞ画像一覧編集");

QLabel* framedLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(DialogBase::PxY(300));
    return l;
}

bool fileExists(const QString& path)
{
    struct stat st;
    // lstat is used, so a dangling symlink still counts as existing.
    return ::lstat(NativeName(path).constData(), &st) == 0;
}

// Where the per-picture question was last closed, for the rest of the program's run.
QPoint& lastQuestionPlace()
{
    // An x below zero means no place has been recorded yet; see PmsgBox::showEvent.
    static QPoint place(-1, -1);
    return place;
}

} // namespace

// ---------------------------------------------------------------- PmsgBox

PmsgBox::PmsgBox(const QString& question, QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("PmsgBox"));
    setWindowTitle(QStringLiteral("ﾌﾞﾗｳｻﾞの作成"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Label1 = new QLabel(question, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    const char* texts[4] = { "はい(&Y)", "いいえ(&N)", "全て作成(&A)", "ｷｬﾝｾﾙ(&C)" };
    // The answer codes are 6 yes, 7 no, 8 all and 2 cancel. Edit compares against these numbers;
    // cancel rejects and the others accept.
    const int answers[4] = { 6, 7, 8, 2 };
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new QPushButton(QString::fromUtf8(texts[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        connect(Command1[i], &QPushButton::clicked, this, [this, a = answers[i]] {
            answer_ = a;
            a == 2 ? reject() : accept();
        });
        buttons->addWidget(Command1[i]);
    }
    Command1[0]->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addLayout(buttons);
}

void PmsgBox::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    QPoint& last = lastQuestionPlace();
    if (last.x() >= 0) {
        move(last);
    } else if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        // The first question is centred horizontally and placed PxY(2400) below the screen's
        // centre, but never past the bottom of the available area.
        const int y = qMin(a.center().y() + PxY(2400), a.bottom() - height());
        move(a.center().x() - width() / 2, y);
    }
    // The arrow while the question waits, whatever the run shows.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
}

void PmsgBox::hideEvent(QHideEvent* e)
{
    // Later questions open where this one was left.
    lastQuestionPlace() = pos();
    QApplication::restoreOverrideCursor();
    DialogBase::hideEvent(e);
}

// ---------------------------------------------------------------- FileNameDlg

FileNameDlg::FileNameDlg(const QString& caption, const QString& label, const QString& name, QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("FileNameDlg"));
    setWindowTitle(caption);
    CentreWhenShown();
    Label1 = new QLabel(label, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(name, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->selectAll();
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // OK with an empty name counts as cancel.
        cancelled_ = Text().isEmpty();
        cancelled_ ? reject() : accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &FileNameDlg::reject);
    auto* l = new QGridLayout(this);
    l->addWidget(Label1, 0, 0);
    l->addWidget(Text1, 0, 1, 1, 2);
    l->addWidget(cmdOK, 1, 1);
    l->addWidget(cmdCancel, 1, 2);
    Text1->setFocus();
    setMinimumWidth(PxX(4500));
}

QString FileNameDlg::Text() const
{
    return Text1->text();
}

// ---------------------------------------------------------------- BrowserDlg

BrowserDlg::BrowserDlg(
    AppContext& app, const QString& pictureFolder, const QList<WebPictureEntry>& pictures, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
    , folder_(WithoutTrailingSlash(pictureFolder))
    , pictures_(pictures)
{
    setObjectName(QStringLiteral("BrowserDlg"));
    setWindowTitle(kTitle);
    startBrowser = [](const QString& browser, const QString& page) { return StartBrowser(browser, page); };
    IniBrowserGet(app_.ini, h_);
    buildControls();
    buildMenus();
    // EXEChk is read here and written back only by saveExeChk when the window is closed.
    mnuOExe->setChecked(app_.ini.ReadOn(keys::EXEChk));
    lblPicDir->setText(DisplayName(folder_));
    Text1->setText(h_.HtmName);
    place_ = PlanWebList(folder_, h_, h_.HtmName);
    showCount();
    Label2->clear();
    setRunning(false);
    resize(PxX(7215), PxY(3600));
    CentreWhenShown();
}

BrowserDlg::~BrowserDlg() = default;

void BrowserDlg::buildControls()
{
    const char* captions[5] = { "画像ﾃﾞｨﾚｸﾄﾘ", "画像数", "ﾎｰﾑﾍﾟｰｼﾞｿｰｽ名", "表示ﾌｧｲﾙ名", "作成画像数" };
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    lblPicDir = framedLabel(this, QStringLiteral("lblPicDir"));
    lblpicCount = framedLabel(this, QStringLiteral("lblpicCount"));
    Label2 = framedLabel(this, QStringLiteral("Label2"));
    Label3 = framedLabel(this, QStringLiteral("Label3"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Typing updates h_.HtmName directly; Edit goes back to the field's text when confirmation
    // fails.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& t) { h_.HtmName = t; });
    CmdRef = new QPushButton(QStringLiteral("参照"), this);
    CmdRef->setObjectName(QStringLiteral("CmdRef"));
    connect(CmdRef, &QPushButton::clicked, this, &BrowserDlg::Reference);
    Option1[0] = new QRadioButton(QStringLiteral("全て選択"), this);
    Option1[1] = new QRadioButton(QStringLiteral("選択"), this);
    for (int i = 0; i < 2; ++i)
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    Option1[0]->setChecked(true);
    Panel3D1 = new QFrame(this);
    Panel3D1->setObjectName(QStringLiteral("Panel3D1"));
    Panel3D1->setFrameShape(QFrame::StyledPanel);
    // showPreview resizes this to the preview box plus 10 pixels.
    Panel3D1->setFixedSize(160, 148);
    Lead1 = new QLabel(Panel3D1);
    Lead1->setObjectName(QStringLiteral("Lead1"));
    // The pixmap is stretched to the size showPreview gives Lead1.
    Lead1->setScaledContents(true);
    cmdEdit = new QPushButton(QStringLiteral("編集(&E)"), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdStop = new QPushButton(QStringLiteral("中止(&P)"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdEnd = new QPushButton(QStringLiteral("終了(&X)"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    connect(cmdEdit, &QPushButton::clicked, this, &BrowserDlg::Edit);
    connect(cmdStop, &QPushButton::clicked, this, &BrowserDlg::Stop);
    connect(cmdEnd, &QPushButton::clicked, this, &BrowserDlg::close);
    lblstate = new QLabel(QStringLiteral("ｿｰｽ作成中"), this);
    lblstate->setObjectName(QStringLiteral("lblstate"));
    PicState = new PercentBar(this);
    PicState->setObjectName(QStringLiteral("PicState"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1[0], 0, 0);
    grid->addWidget(lblPicDir, 0, 1, 1, 2);
    grid->addWidget(CmdRef, 0, 3);
    grid->addWidget(Label1[1], 1, 0);
    grid->addWidget(lblpicCount, 1, 1);
    grid->addWidget(Label1[2], 2, 0);
    grid->addWidget(Text1, 2, 1, 1, 2);
    grid->addWidget(Label1[3], 3, 0);
    grid->addWidget(Label2, 3, 1, 1, 2);
    grid->addWidget(Option1[0], 4, 0);
    grid->addWidget(Option1[1], 4, 1);
    grid->addWidget(Label1[4], 5, 0);
    grid->addWidget(Label3, 5, 1);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Panel3D1, 0, Qt::AlignHCenter);
    buttons->addStretch(1);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdEnd);
    auto* body = new QHBoxLayout;
    body->addLayout(grid, 1);
    body->addLayout(buttons);
    auto* state = new QHBoxLayout;
    state->addWidget(lblstate);
    state->addWidget(PicState, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(body);
    l->addLayout(state);
}

void BrowserDlg::buildMenus()
{
    auto* bar = new QMenuBar(this);
    auto item = [this](QMenu* m, const char* name, const QString& text) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFOpen = item(file, "mnuFOpen", QStringLiteral("開く(&O)..."));
    mnuFRename = item(file, "mnuFRename", QStringLiteral("ﾃﾞﾌｫﾙﾄｿｰｽ名変更(&R)..."));
    mnuFDelete0 = item(file, "mnuFDelete_0", QStringLiteral("画像ﾌｧｲﾙ一覧の削除"));
    file->addSeparator();
    mnuFEnv = item(file, "mnuFEnv", QStringLiteral("環境設定(&K)"));
    file->addSeparator();
    mnuFExit = item(file, "mnuFExit", QStringLiteral("終了(&X)"));
    mnuExec = bar->addAction(QStringLiteral("ﾌﾞﾗｳｻﾞの起動(&R)"));
    mnuExec->setObjectName(QStringLiteral("mnuExec"));
    QMenu* opt = bar->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    opt->setObjectName(QStringLiteral("mnuOption"));
    mnuONonDisp = item(opt, "mnuONonDisp", QStringLiteral("作成中画像を表示しない"));
    mnuONonDisp->setCheckable(true);
    mnuOExe = item(opt, "mnuOExe", QStringLiteral("終了時ﾌﾞﾗｳｻﾞを起動する"));
    mnuOExe->setCheckable(true);
    QMenu* sizes = opt->addMenu(QStringLiteral("表示ｻｲｽﾞ(&S)"));
    sizes->setObjectName(QStringLiteral("mnuOSSize"));
    auto* group = new QActionGroup(this);
    const char* sizeTexts[3] = { "そのまま(&0)", "小さめ(&1)", "大きめ(&2)" };
    for (int i = 0; i < 3; ++i) {
        mnuOSS[i] = sizes->addAction(QString::fromUtf8(sizeTexts[i]));
        mnuOSS[i]->setObjectName(QStringLiteral("mnuOSS_%1").arg(i));
        mnuOSS[i]->setCheckable(true);
        group->addAction(mnuOSS[i]);
    }
    mnuOSS[0]->setChecked(true);
    mnuOSize = item(opt, "mnuOSize", QStringLiteral("縮小ﾌｧｲﾙのｻｲｽﾞ(&S)..."));
    connect(mnuFOpen, &QAction::triggered, this, &BrowserDlg::OpenFolder);
    connect(mnuFRename, &QAction::triggered, this, &BrowserDlg::RenameDefault);
    connect(mnuFDelete0, &QAction::triggered, this, &BrowserDlg::DeleteList);
    connect(mnuFEnv, &QAction::triggered, this, &BrowserDlg::OpenSettings);
    connect(mnuFExit, &QAction::triggered, this, &BrowserDlg::close);
    connect(mnuExec, &QAction::triggered, this, &BrowserDlg::RunBrowser);
    connect(mnuOSize, &QAction::triggered, this, &BrowserDlg::ChooseThumbSize);
    layout()->setMenuBar(bar);
}

void BrowserDlg::showCount()
{
    lblpicCount->setText(QString::number(pictures_.size()));
}

void BrowserDlg::setRunning(bool on)
{
    // writing_ keeps Edit from starting again and makes reject stop the run instead of closing.
    writing_ = on;
    // Edit needs at least one picture.
    cmdEdit->setEnabled(!on && !pictures_.isEmpty());
    CmdRef->setEnabled(!on);
    Option1[0]->setEnabled(!on);
    Option1[1]->setEnabled(!on);
    cmdStop->setEnabled(on);
    lblstate->setVisible(on);
    PicState->setVisible(on);
    PicState->set(0, 0);
    // The whole menu bar is off during a run, so no menu command can start while a page is
    // written.
    menuWidget()->setEnabled(!on);
    if (!on) {
        Panel3D1->setVisible(false);
        Label2->clear();
    }
    // The window grows to show the progress row, but only while it is visible.
    if (isVisible())
        resize(width(), PxY(on ? 4020 : 3600));
}

QWidget* BrowserDlg::menuWidget() const
{
    return layout()->menuBar();
}

void BrowserDlg::rebuildList()
{
    pictures_ = ListFolderPictures(folder_, app_.settings.select.LHADisp);
}

void BrowserDlg::Reference()
{
    // The picker starts in folder_, or in the program folder when no folder is set.
    const std::optional<QString> picked
        = RunFolderPicker(app_, QString(), folder_.isEmpty() ? app_.core.ProgramDir : folder_, this);
    if (!picked)
        return;
    folder_ = WithoutTrailingSlash(*picked);
    lblPicDir->setText(DisplayName(folder_));
    {
        BusyCursor busy;
        rebuildList();
    }
    // The page name stays the same, but the place is planned again for the new folder.
    place_ = PlanWebList(folder_, h_, h_.HtmName);
    showCount();
    if (pictures_.isEmpty()) {
        app_.prompter.Message(
            QStringLiteral("画像ファイルがありません。画像ファイルのあるディレクトリを指定してください。"), kTitle);
        cmdEdit->setEnabled(false);
    } else {
        cmdEdit->setEnabled(true);
    }
}

void BrowserDlg::OpenFolder()
{
    // The list is read again after Reference, also when the picker was cancelled; only cmdEdit
    // follows it here.
    Reference();
    BusyCursor busy;
    rebuildList();
    cmdEdit->setEnabled(!pictures_.isEmpty());
}

bool BrowserDlg::confirmOverwrite()
{
    for (;;) {
        // Each No leads to a new name, which goes through the loop again. For example, an existing
        // index.html, then No, then list.html gives true if list.html does not exist.
        if (!IsPlainPageName(h_.HtmName)) {
            app_.prompter.Message(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞｿｰｽ名(") + DisplayName(h_.HtmName)
                    + QStringLiteral(")は画像ﾃﾞｨﾚｸﾄﾘのﾌｧｲﾙ名で指定してください。"),
                kTitle, Icon::Exclamation);
            return false;
        }
        // place_ is planned again for every name tried.
        place_ = PlanWebList(folder_, h_, h_.HtmName);
        if (!fileExists(JoinPath(folder_, h_.HtmName)))
            return true;
        const Answer a = app_.prompter.Ask(QStringLiteral("前回作成されています。上書きしますか？"),
            Buttons::YesNoCancel, Icon::Question, kTitle);
        if (a == Answer::Yes)
            return true;
        // Cancel, or any answer other than Yes or No, gives up.
        if (a != Answer::No)
            return false;
        FileNameDlg d(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞのｿｰｽ名"), QStringLiteral("ｿｰｽ名"), h_.HtmName, this);
        d.RunModal();
        if (d.Cancelled())
            return false;
        h_.HtmName = d.Text();
    }
}

int BrowserDlg::askPicture(const QString& question)
{
    PmsgBox box(question, this);
    box.RunModal();
    return box.Answer();
}

void BrowserDlg::showPreview(const QImage& small)
{
    QSize box(h_.PanelWidth, h_.Panelheight);
    // The stored panel size is used by default. 大きめ, or any stored side above 150 or 138, gives
    // 150x138, and 小さめ gives 100x92. The size test comes before 小さめ, so a stored 120x200 with 小さめ
    // still gets 150x138.
    if (mnuOSS[2]->isChecked() || h_.PanelWidth > 150 || h_.Panelheight > 138)
        box = QSize(150, 138);
    else if (mnuOSS[1]->isChecked())
        box = QSize(100, 92);
    if (small.isNull()) {
        Lead1->clear();
        Lead1->resize(box);
    } else {
        // FitWebThumbnail gives the shown size, and the scaled label stretches the image to it.
        const QSize s = FitWebThumbnail(small.size(), box);
        Lead1->setPixmap(QPixmap::fromImage(small));
        Lead1->resize(s);
    }
    // This leaves a 5-pixel margin on each side, with Lead1 centred in the panel.
    Panel3D1->setFixedSize(box + QSize(10, 10));
    Lead1->move((Panel3D1->width() - Lead1->width()) / 2, (Panel3D1->height() - Lead1->height()) / 2);
    Panel3D1->setVisible(true);
}

void BrowserDlg::showPageError(int error)
{
    app_.prompter.Message(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞｿｰｽ(") + DisplayName(JoinPath(folder_, h_.HtmName))
            + QStringLiteral(")を書き込めませんでした。\r\n'") + QString::number(error) + QStringLiteral("' - ")
            + ErrorDescription(error),
        kTitle, Icon::Exclamation);
}

void BrowserDlg::Edit()
{
    if (writing_ || pictures_.isEmpty())
        return;
    // The cursor is optional so it can be dropped while a message is shown and brought back
    // afterwards.
    std::optional<BusyCursor> busy(std::in_place);
    if (!confirmOverwrite()) {
        // After a refusal, the name returns to the field's text, dropping any name typed into
        // FileNameDlg.
        h_.HtmName = Text1->text();
        place_ = PlanWebList(folder_, h_, h_.HtmName);
        return;
    }
    // A non-empty string is the refusal message to show.
    const QString refused = CheckWebListPlace(place_, h_.IndexDir, app_.core.ProgramDir);
    if (!refused.isEmpty()) {
        busy.reset();
        app_.prompter.Message(refused, kTitle, Icon::Exclamation);
        return;
    }
    QStringList names;
    for (const WebPictureEntry& e : pictures_)
        names << e.FileName;
    (void)MakeWebListFolders(place_);
    const QString page = JoinPath(folder_, h_.HtmName);
    // Old thumbnails, both those the existing page names and those of the current pictures, are
    // cleared before writing.
    ClearThumbnails(place_.thumbFolder, ThumbnailNamesOfPage(page, place_) + names);
    // Shows the name finally used.
    Text1->setText(h_.HtmName);

    setRunning(true);
    stop_ = false;
    WebPageWriter writer(page, pageWriter_);
    // A nonzero Open error skips the loop through its condition; the writer is then abandoned and
    // the error shown.
    int pageError = writer.Open();
    const QSize panel(h_.PanelWidth, h_.Panelheight);
    int made = 0;
    Label3->setText(QString::number(made));
    {
        // The queue makes the thumbnails. It is scoped so it is stopped and gone before the page
        // is finished. With auto-save on, which is when no per-picture question is asked, the
        // queue saves the thumbnails itself.
        WebThumbQueue queue(folder_, names, panel, place_.thumbFolder, threads_);
        bool ask = Option1[1]->isChecked();
        queue.SetAutoSave(!ask);
        for (int i = 0; i < names.size() && pageError == 0; ++i) {
            const QString& name = names[i];
            Label2->setText(DisplayName(name));
            WebThumb t;
            // Waits for picture i, processing events between tries so Stop and repainting still
            // work; Stop ends the wait.
            while (!stop_ && !queue.Take(i, &t, 50))
                QApplication::processEvents();
            if (stop_)
                break;
            LoadedPicture notices; // the loading service's own notices, as any load shows them
            notices.path = JoinPath(folder_, name);
            // Notice codes 1 and 2 map to load notices; any other value adds none.
            if (t.notice == 1)
                notices.notices << LoadNotice::GifNotShown;
            else if (t.notice == 2)
                notices.notices << LoadNotice::PsdTransparency;
            ShowLoadNotices(app_, notices);
            const bool preview = !mnuONonDisp->isChecked();
            if (preview)
                showPreview(t.small);
            // Answer 2 ends the run. Answer 8 makes this picture and turns questions off for the
            // rest. Answer 7 skips the picture but still moves the progress bar.
            if (ask) {
                const int a = askPicture(preview ? QStringLiteral("この画像のｲﾝﾃﾞｯｸｽﾌｧｲﾙをつくりますか？")
                                                 : QStringLiteral("このﾌｧｲﾙ(") + DisplayName(name)
                                                       + QStringLiteral(")のｲﾝﾃﾞｯｸｽﾌｧｲﾙをつくりますか？"));
                if (a == 2)
                    break;
                if (a == 8) {
                    ask = false;
                    Option1[0]->setChecked(true);
                    queue.SetAutoSave(true);
                }
                if (a == 7) {
                    PicState->set(i + 1, int(names.size()));
                    QApplication::processEvents();
                    continue;
                }
            }
            ++made;
            Label3->setText(QString::number(made));
            // If the queue did not save the thumbnail (question mode) and no error is recorded
            // yet, it is saved here.
            if (!t.saved && t.saveError == 0) {
                t.saveError = SaveWebThumbnail(place_.thumbFolder, name, t.jpeg);
                t.saved = t.saveError == 0;
            }
            // A failed save shows a message and adds no cell, though the picture has already been
            // counted in made.
            if (!t.saved) {
                busy.reset();
                app_.prompter.Message(WebThumbErrorText(t.saveError, name, !t.jpeg.isEmpty()), WebThumbErrorTitle());
                busy.emplace();
            } else {
                // A nonzero AddCell result ends the loop through its condition.
                pageError = writer.AddCell(FormatPictureCell(t.linked, EncodeLinkPath(name),
                    place_.linkPrefix + EncodeLinkPath(name), panel.width(), panel.height()));
            }
            PicState->set(i + 1, int(names.size()));
            QApplication::processEvents();
            if (stop_)
                break;
        }
        queue.Stop();
    }
    // Finish runs only when no error occurred; otherwise the page is abandoned.
    if (pageError == 0)
        pageError = writer.Finish();
    else
        writer.Abandon();
    // The controls come back before any message or browser start.
    setRunning(false);
    stop_ = false;
    busy.reset();
    if (pageError != 0) {
        showPageError(pageError);
    } else if (mnuOExe->isChecked()) {
        // The browser starts only after a page was written without error.
        RunBrowser();
    }
    if (closeAfterRun_)
        QTimer::singleShot(0, this, &BrowserDlg::close);
}

void BrowserDlg::Stop()
{
    // Only sets the flag. Edit checks it while waiting for a thumbnail and after each picture.
    stop_ = true;
}

void BrowserDlg::RenameDefault()
{
    FileNameDlg d(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞのﾃﾞﾌｫﾙﾄｿｰｽ名"), QStringLiteral("ﾃﾞﾌｫﾙﾄｿｰｽ名"), h_.HtmName, this);
    d.RunModal();
    if (d.Cancelled())
        return;
    h_.HtmName = d.Text();
    place_ = PlanWebList(folder_, h_, h_.HtmName);
}

void BrowserDlg::DeleteList()
{
    // Uses the field's text, not h_.HtmName.
    const QString page = JoinPath(folder_, Text1->text());
    if (!IsPlainPageName(Text1->text()))
        return;
    const WebListPlace place = PlanWebList(folder_, h_, Text1->text());
    QStringList names = ThumbnailNamesOfPage(page, place);
    // When the page does not exist, no question is asked, but thumbnails are still cleared.
    if (fileExists(page)) {
        if (app_.prompter.Ask(QStringLiteral("削除してもいいですか？"), Buttons::YesNo, Icon::Exclamation, kTitle)
            != Answer::Yes)
            return;
        // The callback runs when the trash cannot take the file, and returning true deletes it for
        // good. Success or ErrCancelled goes on to the thumbnails; any other code stops here.
        if (const int rc = DeleteToTrash(page, [this](const QString& path, int) {
                return app_.prompter.Ask(DisplayName(path) + QStringLiteral("\r\nごみ箱に移せません。完全に削除しますか？"),
                           Buttons::YesNo, Icon::Exclamation, kTitle)
                    == Answer::Yes;
            });
            rc != 0 && rc != ErrCancelled)
            return;
    }
    const QString refused = CheckWebListPlace(place, h_.IndexDir, app_.core.ProgramDir);
    if (!refused.isEmpty()) {
        app_.prompter.Message(refused, kTitle, Icon::Exclamation);
        return;
    }
    // Clears the thumbnails the page names and those of the current pictures.
    for (const WebPictureEntry& e : pictures_)
        names << e.FileName;
    BusyCursor busy;
    ClearThumbnails(place.thumbFolder, names);
    // The thumbnail folder goes only if it is now empty.
    RemoveThumbFolderIfEmpty(place);
}

void BrowserDlg::OpenSettings()
{
    BrowEnv env(app_, folder_, this);
    env.RunModal();
    if (env.Cancelled())
        return;
    // BrowEnv's Ok has already written the ini; this copies the settings into the window and the
    // app.
    h_ = env.Result();
    app_.settings.htm = h_;
    place_ = PlanWebList(folder_, h_, h_.HtmName);
}

void BrowserDlg::RunBrowser()
{
    if (folder_.isEmpty())
        return;
    // Uses the field's trimmed text as the page name.
    const QString page = JoinPath(folder_, Text1->text().trimmed());
    switch (startBrowser(h_.BrowserName, page)) {
    case BrowserStart::NoBrowser:
        app_.prompter.Message(QStringLiteral("ﾌﾞﾗｳｻﾞのﾃﾞｨﾚｸﾄﾘが指定されていません"), kTitle);
        break;
    case BrowserStart::Missing:
        app_.prompter.Message(QStringLiteral("ﾌﾞﾗｳｻﾞがありません"), kTitle);
        break;
    default: // a browser that does not start is not reported
        break;
    }
}

void BrowserDlg::ChooseThumbSize()
{
    SizeDlg d(this);
    d.InitTheForm(5);
    d.SetText(0, QString::number(h_.PanelWidth));
    d.SetText(1, QString::number(h_.Panelheight));
    RunModalDialog(d);
    bool ok = false, resample = false;
    int w = 0, h = 0;
    d.GetResults(&ok, &w, &h, &resample);
    if (!ok)
        return;
    // Each side is clamped into kPanelMin..kPanelMax; the new size is kept only in h_.
    h_.PanelWidth = qBound(kPanelMin, w, kPanelMax);
    h_.Panelheight = qBound(kPanelMin, h, kPanelMax);
}

void BrowserDlg::saveExeChk()
{
    // Written only when the window closes, from reject.
    app_.ini.WriteOn(keys::EXEChk, mnuOExe->isChecked());
}

void BrowserDlg::reject()
{
    // Esc, the close button and 終了 alike; while a page is written they stop it first and the
    // page is closed properly before the window goes.
    if (writing_) {
        // During a run, reject only asks for a stop and marks the close; Edit closes the window at
        // its end, and that close comes back here with writing_ false.
        stop_ = true;
        closeAfterRun_ = true;
        return;
    }
    saveExeChk();
    DialogBase::reject();
}

} // namespace nubo
