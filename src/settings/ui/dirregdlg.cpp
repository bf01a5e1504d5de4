/*
 * Keeps named folder aliases, stored in dirlist.dat in the program folder, together with a
 * recent-folder list read from and written back to the ini settings. The constructor builds the
 * widgets, loads the recent folders, the picture-type patterns and the aliases, and wires each
 * button to a private slot. The alias entries live only as List1's item texts: entries() reads
 * them back, and setEntries() sorts and rewrites them. Clicking an alias moves its folder to the
 * top of Combo2 and puts its name in Text1. OK saves both lists and accepts. The automatic
 * registration runs the folder walk while the dialog keeps answering events, and reject() is also
 * how that walk is cancelled.
 */
#include "settings/ui/dirregdlg.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "fileops/folderwalker.h"
#include "settings/dirlist.h"
#include "settings/ui/dirdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace nubo {

namespace {
// The constructor's load and onOk's save both use this, so they always read and write the same
// file.
QString dirListPath(const AppContext& app)
{
    return JoinPath(app.core.ProgramDir, QStringLiteral("dirlist.dat"));
}
} // namespace

DirRegDlg::DirRegDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("DirRegDlg"));
    setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ別名登録"));
    resize(TwipsToPixels(6150), TwipsToPixels(3585));
    const char* labels[] = { "登録名称", "ﾃﾞｨﾚｸﾄﾘ名", "画像ﾀｲﾌﾟ" };
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Extended selection lets deleteAliases remove several entries in one go.
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 9));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Each button is parented to the dialog, which then owns and deletes it.
    auto mk = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdOK = mk("cmdOK", "OK(&O)");
    cmdCancel = mk("cmdCancel", "ｷｬﾝｾﾙ(&C)");
    cmdRef = mk("cmdRef", "参照(&S)");
    cmdUpdate[0] = mk("cmdUpdate_0", "登録(&R)");
    cmdUpdate[1] = mk("cmdUpdate_1", "削除(&D)");
    cmdAutoReg = mk("cmdAutoReg", "自動登録(&A)");

    auto* g = new QGridLayout(this);
    g->addWidget(Label1[0], 0, 0);
    g->addWidget(Text1, 0, 1);
    g->addWidget(cmdOK, 0, 2);
    g->addWidget(Label1[1], 1, 0);
    g->addWidget(Combo2, 1, 1);
    g->addWidget(cmdCancel, 1, 2);
    g->addWidget(List1, 2, 0, 4, 2);
    g->addWidget(cmdRef, 2, 2);
    g->addWidget(cmdUpdate[0], 3, 2);
    g->addWidget(cmdUpdate[1], 4, 2);
    g->addWidget(Label1[2], 6, 0);
    g->addWidget(Combo1, 6, 1);
    g->addWidget(cmdAutoReg, 6, 2);
    g->setColumnStretch(1, 1);

    // Loading: recent folders, type patterns, aliases.
    Combo2->addItems(ReadRecentFolders(app_.ini));
    // The patterns are lowercased here, and autoRegister passes this text unchanged to the walk
    // and to AutoAliases.
    for (const FileTypeRow& row : app_.types.FileTypeTable)
        Combo1->addItem(row.pattern.toLower());
    // Starting with no selection makes autoRegister refuse to run until the user picks a type.
    Combo1->setCurrentIndex(-1);
    setEntries(LoadDirList(dirListPath(app_)));
    // This is the default set of walk roots; a caller may overwrite the public field before
    // automatic registration.
    drives = WalkableDrives();

    // Moves the picked entry to index 0 and selects it, so the current folder is always the first
    // item. For example, picking index 2 removes that item and reinserts it at 0, and the old
    // items 0 and 1 become 1 and 2.
    connect(Combo2, &QComboBox::activated, this, [this](int i) {
        if (i > 0) {
            const QString f = Combo2->itemText(i);
            Combo2->removeItem(i);
            Combo2->insertItem(0, f);
        }
        Combo2->setCurrentIndex(0);
    });
    connect(List1, &QListWidget::itemClicked, this, [this] { aliasClicked(); });
    // Since aliasClicked fills Text1, onOk re-registers that alias with its own folder before
    // saving and accepting; the flag lets the caller tell a double-click from OK.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] {
        aliasClicked();
        doubleClicked_ = true;
        onOk();
    });
    connect(cmdRef, &QPushButton::clicked, this, [this] {
        // Starts the picker at the top recent folder, or at WindowsDir when there is none; a
        // picked folder becomes the new top entry.
        const QString start = Combo2->currentText().isEmpty() ? app_.core.WindowsDir : Combo2->currentText();
        if (const auto f = RunFolderPicker(app_, QString(), start, this))
            combo2Regproc(*f);
    });
    connect(cmdUpdate[0], &QPushButton::clicked, this, &DirRegDlg::registerAlias);
    connect(cmdUpdate[1], &QPushButton::clicked, this, &DirRegDlg::deleteAliases);
    connect(cmdAutoReg, &QPushButton::clicked, this, &DirRegDlg::autoRegister);
    connect(cmdOK, &QPushButton::clicked, this, &DirRegDlg::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &DirRegDlg::reject);
}

void DirRegDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    CentreOnScreen();
    // Deferred to the next event-loop pass, so that the trim, selection and focus happen after the
    // window is shown.
    QTimer::singleShot(0, this, [this] {
        Text1->setText(Text1->text().trimmed());
        Text1->selectAll();
        Text1->setFocus();
    });
}

// The results outlive each showing of the dialog, so callers clear them before running it again.
void DirRegDlg::ResetResults()
{
    chosen_.clear();
    doubleClicked_ = false;
}

QStringList DirRegDlg::entries() const
{
    QStringList out;
    for (int i = 0; i < List1->count(); ++i)
        out << List1->item(i)->text();
    return out;
}

// Takes the list by value so it can be sorted before it replaces every item.
void DirRegDlg::setEntries(QStringList list)
{
    SortAliases(list);
    List1->clear();
    List1->addItems(list);
}

void DirRegDlg::combo2Regproc(const QString& folder)
{
    // Rebuilds Combo2 from its own items, with the folder pushed to the front, and empties the
    // name box.
    Text1->clear();
    QStringList recent;
    for (int i = 0; i < Combo2->count(); ++i)
        recent << Combo2->itemText(i);
    PushRecentFolder(recent, folder);
    // Keeps the clear-and-refill from emitting Combo2's change signals.
    const QSignalBlocker block(Combo2);
    Combo2->clear();
    Combo2->addItems(recent);
    Combo2->setCurrentIndex(0);
}

void DirRegDlg::aliasClicked()
{
    QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    // The name must be read before combo2Regproc, because that call clears Text1; the name is put
    // back afterwards.
    const QString name = AliasName(item->text());
    combo2Regproc(AliasFolder(item->text()));
    Text1->setText(name);
    Text1->setFocus();
}

void DirRegDlg::registerAlias()
{
    if (Text1->text().isEmpty()) {
        app_.prompter.Message(QStringLiteral("登録名称を指定してください"));
        return;
    }
    // The new alias pairs Text1's name with the trimmed top recent folder, and setEntries then
    // re-sorts the list.
    QStringList list = entries();
    RegisterAlias(list, Text1->text(), Combo2->currentText().trimmed());
    setEntries(list);
    Text1->setFocus();
}

void DirRegDlg::deleteAliases()
{
    const auto selected = List1->selectedItems();
    if (selected.isEmpty()) {
        app_.prompter.Message(QStringLiteral("登録名称を指定してください"));
        return;
    }
    // Deleting the items removes them from List1; dirlist.dat changes only when OK saves.
    qDeleteAll(selected);
    Text1->clear();
}

void DirRegDlg::autoRegister()
{
    if (Combo1->currentIndex() < 0) {
        app_.prompter.Message(QStringLiteral("画像タイプを選択してください。"));
        return;
    }
    if (app_.prompter.Ask(QStringLiteral("自動登録すると自動的に名前がつけられます。実行していいですか？"),
            Buttons::YesNo, Icon::Exclamation, QString())
        != Answer::Yes)
        return;
    BusyCursor busy;
    const QString pattern = Combo1->currentText();
    // Cleared before each walk, so that a stop request left over from an earlier cancel does not
    // end this walk at once.
    app_.ops.WalkStopRequested = false;
    FolderWalker walker(app_);
    walker.drives = drives;
    // The walk reads on a thread of its own; meanwhile only the cancel button, Esc and the close
    // button answer, and each of them stops it.
    const QList<QWidget*> controls { Text1, Combo1, Combo2, List1, cmdOK, cmdRef, cmdAutoReg, cmdUpdate[0],
        cmdUpdate[1] };
    for (QWidget* w : controls)
        w->setEnabled(false);
    // The dialog can be destroyed while events run during the walk; in that case the code returns
    // without touching any member.
    QPointer<DirRegDlg> self(this);
    walking_ = true;
    // Events keep being processed here, so reject() can set walkCancelled_ and the stop flag
    // before this call returns.
    RunWhileResponsive([&] { walker.FindPictureFolders(pattern); });
    if (!self)
        return;
    walking_ = false;
    for (QWidget* w : controls)
        w->setEnabled(true);
    // Reads and clears the flag in one step, so that the next walk starts uncancelled and a
    // cancelled walk adds no entries.
    if (std::exchange(walkCancelled_, false))
        return;
    // The found aliases are appended to the existing entries, and the combined list is sorted
    // again.
    setEntries(entries() + AutoAliases(walker.results, pattern));
}

void DirRegDlg::onOk()
{
    BusyCursor busy;
    // Cleared first, so that an empty recent folder leaves no chosen result.
    chosen_.clear();
    if (!Text1->text().isEmpty())
        registerAlias();
    if (!Combo2->currentText().trimmed().isEmpty())
        chosen_ = Combo2->currentText().trimmed();
    // A failed save is only reported: the recent folders are still written and the dialog still
    // accepts.
    if (!SaveDirList(dirListPath(app_), entries()))
        app_.prompter.Message(dirListPath(app_) + QStringLiteral(" に書き込めませんでした。"));
    QStringList recent;
    for (int i = 0; i < Combo2->count(); ++i)
        recent << Combo2->itemText(i);
    WriteRecentFolders(app_.ini, recent);
    accept();
}

void DirRegDlg::reject()
{
    // During a walk, cancel also stops it: the walker is asked to stop, and autoRegister then
    // discards its results.
    if (walking_) {
        app_.ops.WalkStopRequested = true;
        walkCancelled_ = true;
    }
    chosen_.clear();
    DialogBase::reject();
}

} // namespace nubo
