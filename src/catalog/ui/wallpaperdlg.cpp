/*
 * Builds the wallpaper dialog and its file browser, and routes their buttons to a
 * WallpaperSession, which reads, sets and restores the desktop wallpaper. WallDlg owns both the
 * desktop adapter and the session; the session is created after the adapter because it keeps a
 * reference to it. The browse button runs a FileReff modally and copies the chosen path back into
 * the text field. OpenWallpaperDialog keeps a single visible dialog: it reuses the one Open()
 * finds and builds a new one only when none is showing.
 */
#include "catalog/ui/wallpaperdlg.h"

#include "core/appcontext.h"
#include "core/routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>

namespace nubo {

WallDlg::WallDlg(AppContext& app, const QString& initialPath, std::unique_ptr<DesktopWallpaper> desktop, QWidget* parent)
    : DialogBase(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , app_(app)
    , desktop_(desktop ? std::move(desktop) : SessionWallpaper())
{
    setObjectName(QStringLiteral("WallDlg"));
    setWindowTitle(QStringLiteral("壁紙の選択"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-wallpaper"), windowIcon()));

    // The copy's target size is in physical pixels, so the logical size is multiplied by the
    // device pixel ratio; e.g. 1280x800 at ratio 2 gives 2560x1600. With no primary screen,
    // 1024x768 is kept.
    QSize screen(1024, 768);
    if (const QScreen* s = QApplication::primaryScreen())
        screen = s->size() * s->devicePixelRatio();
    session_ = std::make_unique<WallpaperSession>(app_, *desktop_, screen);

    Label2 = new QLabel(session_->Opening(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With no initial path the field starts on the opening wallpaper, so pressing 変更 at once is
    // turned away by Update as already set.
    Text1 = new QLineEdit(initialPath.isEmpty() ? session_->Opening() : initialPath, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(TwipsToPixels(5400));
    Check3D1 = new QCheckBox(QStringLiteral("ｽｸﾘｰﾝのｻｲｽﾞに合わせる"), this);
    Check3D1->setObjectName(QStringLiteral("Check3D1"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, a focused button does not become the dialog's default, so Enter
        // in the text field does not fire it.
        b->setAutoDefault(false);
        return b;
    };
    cmdUpdate = button("cmdUpdate", QStringLiteral("変更(&H)"));
    cmdCancel = button("cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    cmdRef = button("cmdRef", QStringLiteral("参照(&R)"));
    cmdExit = button("cmdExit", QStringLiteral("終了(&X)"));
    cmdCancel->setToolTip(QStringLiteral("開いたときの壁紙に戻します"));
    cmdExit->setToolTip(QStringLiteral("設定した壁紙のまま閉じます"));

    auto* l = new QGridLayout(this);
    l->addWidget(new QLabel(QStringLiteral("現在の壁紙:"), this), 0, 0);
    l->addWidget(Label2, 0, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("変更する壁紙:"), this), 1, 0);
    l->addWidget(Text1, 1, 1, 1, 3);
    l->addWidget(Check3D1, 2, 1, 1, 3);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : { cmdUpdate, cmdCancel, cmdRef, cmdExit })
        row->addWidget(b);
    l->addLayout(row, 3, 0, 1, 4);

    // The text goes over untrimmed because the session trims it itself. Update's result is
    // ignored, since the session reports failures with its own prompts.
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { session_->Update(Text1->text(), Check3D1->isChecked()); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { session_->Cancel(Text1->text()); });
    connect(cmdRef, &QPushButton::clicked, this, [this] {
        // The browser starts from the typed path. A cancelled browse or an empty choice leaves the
        // field unchanged.
        FileReff ref(Text1->text().trimmed(), this);
        if (ref.exec() == QDialog::Accepted && !ref.Chosen().isEmpty())
            Text1->setText(ref.Chosen());
    });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
    CentreOnScreen();
}

WallDlg::~WallDlg() = default;

WallDlg* WallDlg::Open()
{
    // Only a visible WallDlg counts, and the first one found among the top-level widgets is
    // returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<WallDlg*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void WallDlg::TakePicture(const QString& path)
{
    Text1->setText(path);
    raise();
    activateWindow();
}

FileReff::FileReff(const QString& start, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FileReff"));
    setWindowTitle(QStringLiteral("ﾌｧｲﾙ参照"));
    // dirs_ lists only folders, from the root, for the tree. files_ lists the plain files of the
    // one folder shown. With name-filter disabling off, files that do not match are hidden instead
    // of greyed.
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath(QStringLiteral("/"));
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    files_->setNameFilterDisables(false);

    filList = new QListView(this);
    filList->setObjectName(QStringLiteral("filList"));
    filList->setModel(files_);
    drvList = new QComboBox(this);
    drvList->setObjectName(QStringLiteral("drvList"));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && drvList->findText(v.rootPath()) < 0)
            drvList->addItem(v.rootPath());
    dirList = new QTreeView(this);
    dirList->setObjectName(QStringLiteral("dirList"));
    dirList->setModel(dirs_);
    for (int c = 1; c < dirs_->columnCount(); ++c)
        dirList->hideColumn(c);
    dirList->header()->hide();
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({ QStringLiteral("*.bmp"), QStringLiteral("*.*") });
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdcancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));

    auto* l = new QGridLayout(this);
    l->addWidget(filList, 0, 0, 3, 1);
    l->addWidget(dirList, 0, 1);
    l->addWidget(drvList, 1, 1);
    auto* type = new QLabel(QStringLiteral("ﾌｧｲﾙの種類(&T):"), this);
    type->setBuddy(Combo1);
    l->addWidget(type, 3, 0);
    l->addWidget(Combo1, 4, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdcancel);
    l->addLayout(buttons, 2, 1, 3, 1);
    setFixedSize(TwipsToPixels(7200), TwipsToPixels(4600));

    auto pattern = [this] {
        const QString p = Combo1->currentText();
        // "*.*" becomes "*" so that files without an extension also show. Any other pattern is
        // also tried in capitals, e.g. "*.bmp" and "*.BMP".
        files_->setNameFilters(p == QLatin1String("*.*") ? QStringList { QStringLiteral("*") } : QStringList { p, p.toUpper() });
    };
    connect(Combo1, &QComboBox::currentIndexChanged, this, pattern);
    // Applied once now so the first folder is already filtered.
    pattern();
    connect(drvList, &QComboBox::textActivated, this, [this](const QString& root) {
        // An unreadable drive is not opened; the combo goes back to the root of the folder
        // selected in the tree.
        if (QFileInfo(root).isReadable())
            setFolder(root);
        else // an unreadable drive: back to the folder list's drive
            drvList->setCurrentText(QStorageInfo(dirs_->filePath(dirList->currentIndex())).rootPath());
    });
    connect(dirList, &QTreeView::clicked, this, [this](const QModelIndex& i) { setFolder(dirs_->filePath(i)); });
    connect(filList, &QListView::doubleClicked, cmdOK, &QPushButton::click);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        const QModelIndex f = filList->currentIndex();
        // OK does nothing until a file is selected, so chosen_ stays empty unless a file was
        // picked.
        if (!f.isValid())
            return;
        chosen_ = files_->filePath(f);
        accept();
    });
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
    const QFileInfo fi(start);
    // A folder opens as is, a file path opens its parent if that exists, and an empty or unusable
    // path opens the home folder; e.g. "/pics/a.bmp" opens "/pics".
    setFolder(fi.isDir() ? fi.absoluteFilePath() : fi.dir().exists() && !start.isEmpty() ? fi.absolutePath() : QDir::homePath());
    CentreOnScreen();
}

void FileReff::setFolder(const QString& folder)
{
    // Keeps the three views in step: the tree selects, scrolls to and expands the folder, the file
    // list is rooted at the index setRootPath returns, and the drive combo moves to the folder's
    // volume root.
    const QModelIndex d = dirs_->index(folder);
    dirList->setCurrentIndex(d);
    dirList->scrollTo(d);
    dirList->expand(d);
    filList->setRootIndex(files_->setRootPath(folder));
    drvList->setCurrentText(QStorageInfo(folder).rootPath());
}

WallDlg* OpenWallpaperDialog(AppContext& app, const QString& picture, QWidget* parent)
{
    // An open dialog is reused; an empty picture leaves its text as it is.
    if (WallDlg* open = WallDlg::Open()) {
        if (!picture.isEmpty())
            open->TakePicture(picture);
        return open;
    }
    auto* dlg = new WallDlg(app, picture, nullptr, parent);
    dlg->show();
    return dlg;
}

} // namespace nubo
