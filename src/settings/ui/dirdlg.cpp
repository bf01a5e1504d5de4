/*
 * A folder picker dialog: a folder tree, a drive list and a path label elided in the middle.
 * Choosing a folder in the tree updates the label and the hidden file list, and choosing a drive
 * moves the tree to that drive. OK stores the folder with a trailing "/" and sets the picked flag.
 * RunFolderPicker uses this dialog only when the prompter is a QtPrompter, otherwise it lets the
 * prompter pick. It returns the folder without its trailing slash, or nullopt when nothing was
 * picked.
 */
#include "settings/ui/dirdlg.h"

#include "core/routines.h"
#include "core/appcontext.h"
#include "core/paths.h"
#include "core/ui/qtprompter.h"
#include "settings/ui/foldertree.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace nubo {

namespace {
// A path label that keeps both ends of a long path in sight: elided in the middle, the whole
// path in the tool tip.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;
    void SetPath(const QString& path)
    {
        path_ = path;
        setToolTip(path);
        refresh();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        refresh();
    }

private:
    // Four pixels are left for the frame, never narrower than 20, so a very small label still
    // shows some of the path.
    void refresh() { setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(contentsRect().width() - 4, 20))); }
    QString path_;
};
} // namespace

dirDlg::dirDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , app_(app)
{
    setObjectName(QStringLiteral("dirDlg"));
    setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘの指定"));
    // The size is fixed: converted from twips, plus 60 pixels of height.
    setFixedSize(TwipsToPixels(4695), TwipsToPixels(3615) + 60);
    Label1 = new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ(&D):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new PathLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Dir1 = new FolderTree(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Label1->setBuddy(Dir1);
    Label3 = new QLabel(QStringLiteral("ﾄﾞﾗｲﾌﾞ(&V):"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Drive1 = new DriveList(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Label3->setBuddy(Drive1);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    // File1 still gets the file names of each chosen folder but is never shown.
    File1->hide();
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(cmdOK, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(cmdCancel, 1, 1);
    g->addWidget(Dir1, 2, 0, 1, 2);
    g->addWidget(Label3, 3, 0, 1, 2);
    g->addWidget(Drive1, 4, 0, 1, 2);

    connect(Dir1, &FolderTree::FolderChanged, this, &dirDlg::folderChanged);
    connect(Drive1, &QComboBox::activated, this, &dirDlg::driveChanged);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        picked_ = Dir1->Folder();
        if (!picked_.endsWith(QLatin1Char('/')))
            picked_ += QLatin1Char('/');
        pickedOk_ = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        pickedOk_ = false;
        reject();
    });
    // Starts at WindowsDir; RunFolderPicker then calls SetFolder again with its own start folder.
    SetFolder(app_.core.WindowsDir);
    CentreOnScreen();
}

void dirDlg::SetFolder(const QString& folder)
{
    // A folder that FolderError rejects leaves the dialog where it was.
    if (FolderError(folder) != 0)
        return;
    Drive1->SelectDriveOf(folder);
    Dir1->SetFolder(folder);
    folderChanged(WithoutTrailingSlash(folder));
}

void dirDlg::folderChanged(const QString& folder)
{
    // Label2 is always made as a PathLabel in the constructor, so this cast holds.
    static_cast<PathLabel*>(Label2)->SetPath(folder);
    File1->clear();
    File1->addItems(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name));
}

void dirDlg::driveChanged(int)
{
    const QString drive = Drive1->Drive();
    // Each Retry tests the drive again; any other answer sets the drive list back to the drive of
    // the tree's current folder.
    while (FolderError(drive) != 0) {
        QApplication::beep();
        if (app_.prompter.Ask(QStringLiteral("ドライブの準備が出来ていません."), Buttons::RetryCancel, Icon::None,
                QStringLiteral("解凍先ディレクトリ"))
            != Answer::Retry) {
            Drive1->SelectDriveOf(Dir1->Folder());
            return;
        }
    }
    Dir1->SetFolder(drive);
}

std::optional<QString> RunFolderPicker(AppContext& app, const QString& title, const QString& start, QWidget* parent)
{
    // With any other prompter the picking is left entirely to that prompter's PickFolder.
    if (!dynamic_cast<QtPrompter*>(&app.prompter))
        return app.prompter.PickFolder(title, start);
    dirDlg dlg(app, parent);
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    dlg.SetFolder(start);
    dlg.exec();
    // Cancel leaves the flag false, which gives nullopt here.
    if (!dlg.FolderPicked())
        return std::nullopt;
    return WithoutTrailingSlash(dlg.PickedFolder());
}

} // namespace nubo
