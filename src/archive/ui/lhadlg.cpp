/*
 * Builds the LHA utility window: a menu bar and seven tool buttons that share one action per
 * index, a label naming the folder, and a three-column list of that folder's files. SetFolder
 * fills the list and stores the folder in ArchiveState, and SetButtons works out again which of
 * actions 2–6 can be used after each selection change or new listing. Pack and Unpack pass the
 * selected names to the shared UNLHA32 routines, then afterCommand lists the folder they worked in
 * and calls folderChanged. View and a double-click set ArchivePath and open the archive view.
 * LhaUtilityOpen in the shared state stays true while the window is open.
 */
#include "archive/ui/lhadlg.h"

#include "archive/ui/lhaops.h"
#include "archive/ui/lhaview.h"
#include "archive/unlha.h"
#include "core/appcontext.h"
#include "core/prompter.h"
#include "core/paths.h"

#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

LhaDlg::LhaDlg(AppContext& app, ArchiveState& st, std::function<QString()> currentFolder,
               std::function<QString()> currentRowName, QWidget* owner)
    : DialogBase(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      app_(app), st_(st), currentFolder_(std::move(currentFolder)), currentRowName_(std::move(currentRowName))
{
    setObjectName(QStringLiteral("lhaDlg"));
    setWindowTitle(QStringLiteral("LHA ﾕｰﾃｨﾘﾃｨ"));
    // The window is fixed at 5205/15 = 347 by 3480/15 = 232 pixels, and the list's column width
    // below is derived from this width.
    setFixedSize(5205 / 15, 3480 / 15);
    // Closing only hides the dialog, so the object and its list survive. The close paths below
    // therefore clear LhaUtilityOpen themselves.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    // An item given an index from 0 to 6 is stored in actions_ under the same index as its tool
    // button, so SetButtons can switch both together. An index of -1 keeps the item out of that
    // map.
    auto add = [this](QMenu* m, const char* name, const char* text, int button) {
        QAction* a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        if (button >= 0)
            actions_[button] = a;
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    add(file, "mnuFOpen", "ﾃﾞｨﾚｸﾄﾘを開く(&O)...", 0);
    add(file, "mnuFExit", "終了(&X)", 1);
    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    add(edit, "mnuEPack", "圧縮(&P)...", 2);
    add(edit, "mnuEUnPack", "解凍(&U)...", 3);
    add(edit, "mnuEView", "表示(&V)", 4);
    add(edit, "mnuEAllSelect", "全ﾌｧｲﾙ選択(&A)", 5);
    add(edit, "mnuEAllNoSelect", "全ﾌｧｲﾙ非選択(&N)", 6);
    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    QAction* ver = add(help, "mnuHelpNo_1", "ﾊﾞｰｼﾞｮﾝ情報(&A)", -1);
    connect(ver, &QAction::triggered, this, &LhaDlg::ShowVersion);

    auto* pic = new QWidget(this);
    pic->setObjectName(QStringLiteral("picToolBar"));
    auto* picLay = new QVBoxLayout(pic);
    picLay->setContentsMargins(0, 0, 0, 0);
    picLay->setSpacing(0);
    auto* tools = new QToolBar(pic);
    const struct {
        const char* icon;
        const char* tip;
    } tb[] = { { "document-open-folder", "ﾃﾞｨﾚｸﾄﾘを開く" }, { "application-exit", "終了" },
               { "archive-insert", "圧縮" },                { "archive-extract", "解凍" },
               { "document-preview", "表示" },              { "edit-select-all", "全ﾌｧｲﾙ選択" },
               { "edit-select-none", "全ﾌｧｲﾙ非選択" } };
    // The seven buttons follow tb's order, which matches menu indices 0–6. The separators after
    // buttons 1 and 4 make three groups: open/exit, pack/unpack/view and the two selection
    // buttons.
    for (int i = 0; i < 7; ++i) {
        auto* b = new QToolButton(tools);
        b->setObjectName(QStringLiteral("toolButton_%1").arg(i));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(tb[i].icon)));
        if (b->icon().isNull()) // no icon theme: the button names its action
            b->setText(QString::fromUtf8(tb[i].tip));
        b->setToolTip(QString::fromUtf8(tb[i].tip));
        b->setAutoRaise(true);
        tools->addWidget(b);
        if (i == 1 || i == 4)
            tools->addSeparator();
        buttons_[i] = b;
    }
    picLay->addWidget(tools);
    label_ = new QLabel(pic);
    label_->setObjectName(QStringLiteral("Label1"));
    picLay->addWidget(label_);
    lay->addWidget(pic);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List1"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Three columns of names, flowing top to bottom.
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    // Each column is a third of the fixed width less 8, e.g. (347 - 8) / 3 = 113 pixels wide, and
    // one text line plus 2 pixels high.
    list_->setGridSize(QSize((width() - 8) / 3, fontMetrics().height() + 2));
    list_->setUniformItemSizes(true);
    lay->addWidget(list_);
    // Both selection changes and current-item changes reset the buttons, because unpack and view
    // depend on the current item while pack depends on the selection.
    connect(list_, &QListWidget::itemSelectionChanged, this, &LhaDlg::SetButtons);
    connect(list_, &QListWidget::itemActivated, this, &LhaDlg::openItem);
    connect(list_, &QListWidget::currentItemChanged, this, &LhaDlg::SetButtons);

    // A tool button runs its menu item's action once (clicked fires after the release).
    const std::function<void()> acts[] = { [this] { OpenFolder(); }, [this] { close(); }, [this] { Pack(); },
                                           [this] { Unpack(); },     [this] { View(); },  [this] { SelectAll(true); },
                                           [this] { SelectAll(false); } };
    // Button i and action i are connected to the same callable, so the toolbar and the menu always
    // run the same command.
    for (int i = 0; i < 7; ++i) {
        connect(buttons_[i], &QToolButton::clicked, this, acts[i]);
        connect(actions_[i], &QAction::triggered, this, acts[i]);
    }
    // The destructor, closeEvent and done clear this flag again, whichever of them ends the
    // window.
    st_.LhaUtilityOpen = true;
}

LhaDlg::~LhaDlg()
{
    st_.LhaUtilityOpen = false;
}

void LhaDlg::Open()
{
    // SetButtons runs before the list is filled, so the buttons start from an empty selection;
    // SetFolder repeats it for the new list. Without a currentFolder callback the home folder is
    // listed.
    SetButtons();
    SetFolder(currentFolder_ ? currentFolder_() : QDir::homePath());
    const QString row = currentRowName_ ? currentRowName_() : QString();
    if (row.isEmpty())
        return;
    // The main window's current row is selected and passed to openItem only when a file of exactly
    // that name is listed; openItem then opens it only if the name ends in .lzh.
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->text() == row) {
            list_->setCurrentRow(i);
            openItem(list_->item(i));
            break;
        }
    }
}

void LhaDlg::SetFolder(const QString& folder)
{
    list_->clear();
    const QDir dir(folder);
    // Every file, hidden ones too, in the order the folder gives them.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        list_->addItem(name);
    label_->setText(QStringLiteral(" ﾃﾞｨﾚｸﾄﾘ: ") + folder);
    // The label shows the folder as given. Pack, unpack and view read ArchiveSourceFolder, set
    // here, as the folder that holds the listed names.
    st_.ArchiveSourceFolder = folder;
    SetButtons();
}

void LhaDlg::SetButtons()
{
    // Actions 0 and 1 (open folder, exit) are never disabled. Actions 2–6 start disabled and are
    // switched back on by the rules below.
    for (int i = 2; i <= 6; ++i) {
        buttons_[i]->setEnabled(false);
        actions_[i]->setEnabled(false);
    }
    auto enable = [this](int i) {
        buttons_[i]->setEnabled(true);
        actions_[i]->setEnabled(true);
    };
    const int selected = static_cast<int>(list_->selectedItems().size());
    // With nothing selected, only select-all is offered.
    if (selected == 0) {
        enable(5);
        return;
    }
    enable(2);
    enable(6);
    // Select-all stays off once everything is selected. For example, with 3 of 3 files selected
    // and a current row that is not an archive, only pack and select-none are enabled.
    if (selected < list_->count())
        enable(5);
    const QListWidgetItem* cur = list_->currentItem();
    // Unpack and view follow the current item, not the whole selection, and need ExtensionPart to
    // return lzh for its trimmed name.
    if (cur && ExtensionPart(cur->text().trimmed()) == QLatin1String("lzh")) {
        enable(3);
        enable(4);
    }
}

QStringList LhaDlg::selectedNames(bool archivesOnly) const
{
    QStringList names;
    // Names come in list order, not in the order they were selected. With archivesOnly, names
    // whose extension is not lzh are dropped, so unpack ignores other selected files.
    for (int i = 0; i < list_->count(); ++i) {
        const QString n = list_->item(i)->text();
        if (list_->item(i)->isSelected() && (!archivesOnly || ExtensionPart(n) == QLatin1String("lzh")))
            names << n;
    }
    return names;
}

void LhaDlg::OpenFolder()
{
    const std::optional<QString> picked = app_.prompter.PickFolder(QStringLiteral("ディレクトリ選択"), st_.ArchiveSourceFolder);
    // A cancelled picker leaves the folder and the list as they were.
    if (picked)
        SetFolder(*picked);
    SetButtons();
}

void LhaDlg::SelectAll(bool on)
{
    if (on)
        list_->selectAll();
    else
        list_->clearSelection();
    SetButtons();
}

void LhaDlg::showView()
{
    ShowArchiveView(app_, st_, currentFolder_, this);
}

void LhaDlg::openItem(QListWidgetItem* item)
{
    // Only a lower-case ".lzh" opens on a double-click or Enter.
    if (!item || !item->text().endsWith(QLatin1String(".lzh")))
        return;
    // The path is the source folder with exactly one trailing slash plus the item name, e.g. /data
    // and a.lzh give /data/a.lzh.
    st_.ArchivePath = WithSlash(st_.ArchiveSourceFolder) + item->text();
    showView();
}

void LhaDlg::View()
{
    const QListWidgetItem* cur = list_->currentItem();
    if (!cur)
        return;
    // View uses the current item whatever its extension; SetButtons only enables View when that
    // extension is lzh.
    st_.ArchivePath = WithSlash(st_.ArchiveSourceFolder) + cur->text();
    showView();
    // The source folder is listed again after showView returns.
    SetFolder(st_.ArchiveSourceFolder);
}

void LhaDlg::Pack()
{
    const QStringList names = selectedNames(false);
    if (names.isEmpty())
        return;
    // Every selected name is passed, archives included.
    afterCommand(UNLHA32Pack(app_, st_, this, names));
}

// A command that ran shows the folder it worked in and tells the main window to list again.
void LhaDlg::afterCommand(int rc)
{
    // rc is 0 only when the command ran and every file succeeded. A cancelled dialog (-1) or an
    // archiver error leaves the list unchanged. PickedFolder is the extraction target after unpack
    // and the new archive's folder after pack.
    if (rc == 0) {
        SetFolder(st_.PickedFolder);
        st_.ArchiveFolderChanged = true;
        if (folderChanged)
            folderChanged();
    }
    // In every case the utility comes back to the front after the pickers and message boxes the
    // command opened.
    raise();
    activateWindow();
}

void LhaDlg::Unpack()
{
    // Only selected lzh names are passed; when there are none, no folder picker opens.
    const QStringList names = selectedNames(true);
    if (names.isEmpty())
        return;
    afterCommand(UNLHA32Unpack(app_, st_, this, names));
}

void LhaDlg::ShowVersion()
{
    // Our own archiver's name and version, in the box's usual form.
    app_.prompter.Message(lha::ArchiverName() + QStringLiteral(" Ver ") +
                              QString::number(lha::ArchiverVersion() / 100.0, 'f', 2),
                          QStringLiteral("UNLHA32ﾊﾞｰｼﾞｮﾝ情報"), Icon::None);
}

void LhaDlg::closeEvent(QCloseEvent* e)
{
    // The flag is cleared both here and in done, since the window can end through either path
    // while the object itself stays alive.
    st_.LhaUtilityOpen = false;
    DialogBase::closeEvent(e);
}

void LhaDlg::done(int r)
{
    st_.LhaUtilityOpen = false;
    DialogBase::done(r);
}

} // namespace nubo
