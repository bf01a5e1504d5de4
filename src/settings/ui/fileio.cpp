/*
 * Lets the user choose a reference folder: Drive1 and Dir1 select it, and LblPathname holds the
 * folder currently shown. LblPathname is the base for the file list, for folder creation and for
 * the returned result. A drive change goes through Dir1, whose FolderChanged signal reaches
 * folderChanged and refreshFiles. OK or a double-click on a file copies LblPathname into
 * reference_, and cancel empties it. PickReferenceFolder runs the dialog modally and returns that
 * value.
 */
#include "settings/ui/fileio.h"

#include "core/routines.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/startup.h"
#include "fileops/folderwalker.h"
#include "settings/ui/foldertree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace nubo {

// With CustomizeWindowHint and only WindowTitleHint, the window gets a title bar without the usual
// window buttons.
FileIO::FileIO(AppContext& app, const QString& startFolder, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , app_(app)
{
    setObjectName(QStringLiteral("FileIO"));
    setWindowTitle(QStringLiteral("参照ﾃﾞｨﾚｸﾄﾘ"));
    // Wider than its first design: the folder tree shows whole paths, several levels deep.
    setFixedSize(TwipsToPixels(7800), TwipsToPixels(3540) + 60);
    Label2 = new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    LblPathname = new QLabel(this);
    LblPathname->setObjectName(QStringLiteral("LblPathname"));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    // File names are drawn in grey.
    QPalette grey = File1->palette();
    grey.setColor(QPalette::Text, Qt::gray);
    File1->setPalette(grey);
    Label3[0] = new QLabel(QStringLiteral("ﾌｧｲﾙの種類:"), this);
    Label3[0]->setObjectName(QStringLiteral("Label3_0"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Each entry is a list of wildcards separated by ';', which refreshFiles splits apart.
    Combo1->addItems({ QStringLiteral("*.ico;*.wmf;*.bmp;*.jpg;*.gif;*.jpe"), QStringLiteral("*.*") });
    Dir1 = new FolderTree(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Drive1 = new DriveList(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Label3[1] = new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名"), this);
    Label3[1]->setObjectName(QStringLiteral("Label3_1"));
    text1 = new QLineEdit(this);
    text1->setObjectName(QStringLiteral("text1"));
    auto mk = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    CmdDir = mk("CmdDir", "ﾃﾞｨﾚｸﾄﾘ作成");
    cmdDirDel = mk("cmdDirDel", "ﾃﾞｨﾚｸﾄﾘ削除");
    CmdOK = mk("CmdOK", "OK(&O)");
    CmdCan = mk("CmdCan", "ｷｬﾝｾﾙ(&C)");

    auto* g = new QGridLayout(this);
    g->addWidget(Label2, 0, 0);
    g->addWidget(LblPathname, 0, 1, 1, 3);
    g->addWidget(File1, 1, 0, 3, 2);
    g->addWidget(Dir1, 1, 2, 3, 1);
    g->addWidget(CmdOK, 1, 3);
    g->addWidget(CmdCan, 2, 3);
    g->addWidget(Label3[0], 4, 0);
    g->addWidget(Combo1, 5, 0, 1, 2);
    g->addWidget(Drive1, 5, 2);
    g->addWidget(Label3[1], 6, 0);
    g->addWidget(text1, 6, 1, 1, 2);
    g->addWidget(CmdDir, 4, 3);
    g->addWidget(cmdDirDel, 5, 3);
    // The folder tree shares the width with the file list, so that deep folder names stay readable.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    // Both combos are sized for at least eight characters rather than for their longest item.
    for (QComboBox* c : { static_cast<QComboBox*>(Combo1), static_cast<QComboBox*>(Drive1) }) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }
    Dir1->setIndentation(12);

    connect(Dir1, &FolderTree::FolderChanged, this, &FileIO::folderChanged);
    connect(Drive1, &QComboBox::activated, this, [this] {
        const QString previous = LblPathname->text();
        // An unusable drive is reported, and Drive1 goes back to the drive of the folder still
        // shown, so the two stay in agreement.
        if (FolderError(Drive1->Drive()) != 0) {
            app_.prompter.Message(QStringLiteral("ドライブの準備は、できていますか？"), QString(), Icon::Exclamation);
            Drive1->SelectDriveOf(previous);
            return;
        }
        Dir1->SetFolder(Drive1->Drive());
    });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { refreshFiles(); });
    connect(CmdDir, &QPushButton::clicked, this, &FileIO::makeFolder);
    connect(cmdDirDel, &QPushButton::clicked, this, &FileIO::deleteFolder);
    // Shared by OK and by a double-click on a file; either way, the result is the folder, not the
    // file.
    auto ok = [this] {
        reference_ = LblPathname->text();
        accept();
    };
    connect(CmdOK, &QPushButton::clicked, this, ok);
    connect(File1, &QListWidget::itemDoubleClicked, this, ok);
    connect(CmdCan, &QPushButton::clicked, this, [this] {
        reference_.clear();
        reject();
    });
    // A start folder that FolderError rejects is replaced by WindowsDir.
    SetFolder(FolderError(startFolder) == 0 ? startFolder : app_.core.WindowsDir);
    CentreOnScreen();
}

void FileIO::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    QTimer::singleShot(0, this, [this] {
        text1->selectAll();
        text1->setFocus();
    });
}

void FileIO::keyPressEvent(QKeyEvent* e)
{
    // Esc in the name box restores its text to the current folder instead of closing the dialog.
    if (e->key() == Qt::Key_Escape && text1->hasFocus()) {
        text1->setText(LblPathname->text());
        return;
    }
    DialogBase::keyPressEvent(e);
}

void FileIO::SetFolder(const QString& folder)
{
    Drive1->SelectDriveOf(folder);
    Dir1->SetFolder(folder);
    // The label gets the folder without its trailing slash, and makeFolder joins names onto it.
    folderChanged(WithoutTrailingSlash(folder));
}

void FileIO::folderChanged(const QString& folder)
{
    LblPathname->setText(folder);
    refreshFiles();
}

void FileIO::refreshFiles()
{
    File1->clear();
    // A file is listed if any pattern matches; for example, "*.jpg" admits "a.jpg" under the first
    // filter. Only plain files are listed, sorted by name.
    const QStringList patterns = Combo1->currentText().split(QLatin1Char(';'));
    const QStringList names = QDir(LblPathname->text()).entryList(QDir::Files, QDir::Name);
    for (const QString& n : names) {
        if (std::any_of(patterns.cbegin(), patterns.cend(), [&](const QString& p) { return WildcardMatch(n, p); }))
            File1->addItem(n);
    }
}

void FileIO::makeFolder()
{
    const QString typed = text1->text().trimmed();
    if (typed.isEmpty())
        return;
    // A name starting with '/' is used as it stands; otherwise it is joined to the current folder,
    // so "new" under "/pics" becomes "/pics/new".
    const QString path = typed.startsWith(QLatin1Char('/')) ? typed : JoinPath(LblPathname->text(), typed);
    if (app_.prompter.Ask(QStringLiteral(" ディレクトリ ") + path + QStringLiteral(" を作成します."), Buttons::OkCancel,
            Icon::Exclamation, QString())
        != Answer::Ok)
        return;
    if (QFileInfo::exists(path)) {
        QApplication::beep();
        app_.prompter.Message(QStringLiteral("既に ") + path + QStringLiteral(" ディレクトリは存在します."));
        return;
    }
    // QDir::mkdir creates only the last level, so a missing parent makes this fail.
    if (!QDir().mkdir(path)) {
        app_.prompter.Message(QStringLiteral("ﾃﾞｨﾚｸﾄﾘの指定に誤りがあります"));
        return;
    }
    // The tree is refreshed before SetFolder so the new folder exists in it; the callback then
    // lets the main window follow.
    Dir1->Refresh();
    SetFolder(path);
    if (folderMade)
        folderMade();
    app_.prompter.Message(path + QStringLiteral(" ディレクトリを作成しました."));
}

void FileIO::deleteFolder()
{
    const QString folder = Dir1->Folder();
    if (folder.isEmpty() || IsProtectedFolder(folder, app_.core.ProgramDir))
        return; // a drive root (or the home folder) is refused without a word
    if (app_.prompter.Ask(QStringLiteral("ディレクトリ ") + folder + QStringLiteral("を削除します。"), Buttons::YesNo,
            Icon::Exclamation, QString())
        != Answer::Yes)
        return;
    BusyCursor busy;
    int state = 0;
    DeleteFolderTree(app_, folder, state);
    // After deleting, the dialog moves to the parent folder and refreshes the tree.
    SetFolder(DirectoryPart(folder));
    Dir1->Refresh();
}

QString PickReferenceFolder(AppContext& app, const QString& start, QWidget* parent)
{
    FileIO dlg(app, start, parent);
    dlg.RunModal();
    // The dialog has ended by now, so this is the folder taken on OK or empty after cancel.
    return dlg.ReferenceFolder();
}

} // namespace nubo
