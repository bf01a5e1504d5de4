/*
 * Builds the modal archive view over one archive: a menu bar, a tool bar and a list filled from
 * the archiver's "l" listing, with each action running archiver command lines through RunArchiver
 * against st_.ArchivePath. The shared ArchiveState carries the archive path, the last picked
 * folder, the archiver's output and result, and the open and reopen flags between the view, its
 * caller and the main window. An action that succeeds through finishAction sets ReopenArchiveView
 * and accepts, and ShowArchiveView then builds a fresh view and lists the archive again, so the
 * list is never patched in place. The constructor leaves the list empty until Load runs.
 */
#include "archive/ui/lhaview.h"

#include "archive/lharchive.h"
#include "archive/ui/lhaops.h"
#include "archive/unlha.h"
#include "core/appcontext.h"
#include "core/prompter.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

LhaView::LhaView(AppContext& app, ArchiveState& st, std::function<QString()> currentFolder, QWidget* owner)
    : DialogBase(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      app_(app), st_(st), currentFolder_(std::move(currentFolder))
{
    setObjectName(QStringLiteral("lhaview"));
    setWindowTitle(QStringLiteral("LHA View"));
    setFixedSize(6570 / 15, 3540 / 15);
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    QAction* exitAct = file->addAction(QStringLiteral("終了(&X)"));
    exitAct->setObjectName(QStringLiteral("mnuFileNo_1"));
    connect(exitAct, &QAction::triggered, this, &LhaView::CloseView);
    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    // Index 7 has a null text, so it becomes a separator; it is still stored in edit_, which keeps
    // the menu indices the same as the tool button indices.
    const std::pair<int, const char*> items[] = { { 1, "解凍(&E)..." },  { 2, "圧縮(&A)..." },
                                                  { 3, "ｱｯﾌﾟﾃﾞｰﾄ(&U)..." }, { 4, "移動(&M)..." },
                                                  { 5, "削除(&D)..." },  { 6, "名前の変更(&R)" },
                                                  { 7, nullptr },       { 8, "全ﾌｧｲﾙ選択" },
                                                  { 9, "全ﾌｧｲﾙ非選択" } };
    for (const auto& [i, text] : items) {
        QAction* a = text ? edit->addAction(QString::fromUtf8(text)) : edit->addSeparator();
        a->setObjectName(QStringLiteral("mnuEditNo_%1").arg(i));
        edit_[i] = a;
    }

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("picToolBar"));
    const struct {
        int index;
        const char* icon;
        const char* tip;
    } tb[] = { { 0, "window-close", "閉じる" },        { 1, "archive-extract", "解凍" },
               { 2, "archive-insert", "圧縮" },         { 3, "view-refresh", "ｱｯﾌﾟﾃﾞｰﾄ" },
               { 4, "go-jump", "移動" },                { 5, "edit-delete", "削除" },
               { 6, "edit-rename", "名前の変更" },      { 8, "edit-select-all", "全ﾌｧｲﾙ選択" },
               { 9, "edit-select-none", "全ﾌｧｲﾙ非選択" } };
    for (const auto& b : tb) {
        auto* button = new QToolButton(tools);
        button->setObjectName(QStringLiteral("toolButton_%1").arg(b.index));
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(b.icon)));
        if (button->icon().isNull()) // no icon theme: the button names its action
            button->setText(QString::fromUtf8(b.tip));
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setAutoRaise(true);
        tools->addWidget(button);
        // In this table only the close button, index 0, is followed by a separator, which sets it
        // apart from the archive actions.
        if (b.index == 7 || b.index == 0)
            tools->addSeparator();
        buttons_[b.index] = button;
    }
    lay->addWidget(tools);
    label_ = new QLabel(QStringLiteral(" 書庫:  "), this);
    label_->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(label_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List1"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    list_->setFont(mono);
    lay->addWidget(list_);
    // Every selection change recomputes which actions are enabled, so the buttons and menu items
    // follow the list's selection.
    connect(list_, &QListWidget::itemSelectionChanged, this, &LhaView::SetButtons);

    // Tool buttons and menu items run the same actions.
    auto both = [this](int i, auto fn) {
        if (buttons_.contains(i))
            connect(buttons_[i], &QToolButton::clicked, this, fn);
        if (edit_.contains(i))
            connect(edit_[i], &QAction::triggered, this, fn);
    };
    // Each action is wired once here to its button and menu item; AddFile's letter chooses between
    // adding, updating and moving in the archiver's command set.
    both(0, [this] { CloseView(); });
    both(1, [this] { Extract(); });
    both(2, [this] { AddFile(QStringLiteral("a")); });
    both(3, [this] { AddFile(QStringLiteral("u")); });
    both(4, [this] { AddFile(QStringLiteral("m")); });
    both(5, [this] { DeleteMembers(); });
    both(6, [this] { RenameMembers(); });
    both(8, [this] { SelectAll(true); });
    both(9, [this] { SelectAll(false); });
    // Cleared again in done(), whether the view is accepted or rejected.
    st_.ArchiveViewOpen = true;
}

LhaView::~LhaView() = default;

void LhaView::Load()
{
    // Both lists are cleared together so that row i of list_ and members_[i] name the same member.
    list_->clear();
    members_.clear();
    // If the listing fails, the list stays empty and the label keeps its blank archive name;
    // SetButtons then leaves every selection action disabled.
    if (RunArchiver(st_, { QStringLiteral("l"), st_.ArchivePath }, this) == 0) {
        label_->setText(QStringLiteral(" 書庫: ") + st_.ArchivePath);
        const QStringList entries = lha::ParseListing(st_.ArchiverOutput);
        // Exact names from the archive itself, so names with blanks or past the column work.
        QList<lha::Entry> real;
        QString error;
        // The exact names are used only when the archive reads fully and yields as many entries as
        // the listing has lines; otherwise each name falls back to the listing text up to its
        // first blank, so "my file.txt" would come back as "my".
        const bool exact = lha::ReadEntries(st_.ArchivePath, &real, &error) && real.size() == entries.size();
        for (int i = 0; i < entries.size(); ++i) {
            list_->addItem(entries[i]);
            members_ << (exact ? real[i].path : lha::ListingMemberName(entries[i]));
        }
    }
    SetButtons();
}

QStringList LhaView::SelectedMembers() const
{
    QStringList out;
    // members_.value(i) gives an empty string instead of failing if the two lists ever differ in
    // length.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            out << members_.value(i);
    return out;
}

void LhaView::SetButtons()
{
    // Add (2) and close (0) are not in this set, so they stay enabled whatever the selection.
    for (int i : { 1, 3, 4, 5, 6, 8, 9 }) {
        buttons_[i]->setEnabled(false);
        edit_[i]->setEnabled(false);
    }
    const int selected = static_cast<int>(list_->selectedItems().size());
    auto enable = [this](int i) {
        buttons_[i]->setEnabled(true);
        edit_[i]->setEnabled(true);
    };
    // Example: with 3 rows and 2 selected, 1, 3, 4, 5, 6, 9 and 8 come on; with all 3 selected,
    // select-all (8) stays off; with none selected but rows present, only 8 comes on.
    if (selected > 0) {
        for (int i : { 1, 3, 4, 5, 6, 9 })
            enable(i);
        if (selected < list_->count())
            enable(8);
    } else if (list_->count() > 0) {
        enable(8);
    }
}

void LhaView::SelectAll(bool on)
{
    if (on)
        list_->selectAll();
    else
        list_->clearSelection();
    // Called directly so the buttons are right even when the selection did not change and no
    // signal came.
    SetButtons();
}

void LhaView::finishAction(bool ran)
{
    // A failed run leaves the view open with its old list; only a zero archiver result closes it
    // for a reload.
    if (ran && st_.ArchiverResult == 0) {
        st_.ReopenArchiveView = true;
        accept();
    }
}

void LhaView::Extract()
{
    // The prompt starts at the last picked folder; done() resets PickedFolder to the main window's
    // folder whenever a view closes.
    const std::optional<QString> picked = app_.prompter.PickFolder(QStringLiteral("解凍先ﾃﾞｨﾚｸﾄﾘの指定"), st_.PickedFolder);
    if (!picked)
        return;
    // Stored with a trailing slash, which places it as the base-folder token of the "x" command
    // line.
    st_.PickedFolder = WithSlash(*picked);
    // Members are extracted one command at a time, and the loop stops at the first failure, so
    // later members are not attempted.
    for (const QString& m : SelectedMembers()) {
        if (RunArchiver(st_, { QStringLiteral("x"), st_.ArchivePath, st_.PickedFolder, m }, this) != 0) {
            QApplication::beep();
            app_.prompter.Message(QStringLiteral("異常終了."), QStringLiteral("UNLHA32 Extract"), Icon::Critical);
            break;
        }
    }
    // Tested on the stored result of the last run, so a failure that broke the loop suppresses the
    // success message and finishAction keeps the view open.
    if (st_.ArchiverResult == 0) {
        QApplication::beep();
        app_.prompter.Message(QStringLiteral("解凍処理が終了しました."), QStringLiteral("UNLHA32 Extract"), Icon::Information);
    }
    finishAction(true);
}

void LhaView::AddFile(const QString& command)
{
    FileDialogRequest req;
    req.title = QStringLiteral("ファイル名の指定");
    req.filter = QStringLiteral("Lzh File (*.*)|*.*|");
    req.folder = st_.ArchiveSourceFolder;
    const std::optional<FileDialogResult> chosen = app_.prompter.OpenFile(req);
    if (!chosen)
        return;
    // chosen->path is the only file name on the command line; the command letter decides whether
    // the archiver adds, updates or moves it.
    const int rc = RunArchiver(st_, { command, st_.ArchivePath, chosen->path }, this);
    QApplication::beep();
    // On failure finishAction is not reached, so the view stays open with its current listing.
    if (rc != 0) {
        app_.prompter.Message(QStringLiteral("異常終了."), QStringLiteral("UNLHA32 Extract"), Icon::Critical);
        return;
    }
    app_.prompter.Message(QStringLiteral("圧縮処理が終了しました."), QStringLiteral("UNLHA32 Extract"), Icon::Information);
    finishAction(true);
}

void LhaView::DeleteMembers()
{
    // Nothing is deleted unless the user answers OK.
    if (app_.prompter.Ask(QStringLiteral("ファイルを削除しますか."), Buttons::OkCancel, Icon::Question,
                          QStringLiteral("削除確認")) != Answer::Ok)
        return;
    // The work folder fills the base-folder position of the "d" command line, ahead of the member
    // name.
    const QString work = WithSlash(app_.settings.env.WorkDir);
    for (const QString& m : SelectedMembers()) {
        if (RunArchiver(st_, { QStringLiteral("d"), st_.ArchivePath, work, m }, this) != 0) {
            QApplication::beep();
            app_.prompter.Message(QStringLiteral("異常終了."), QStringLiteral("UNLHA32 Extract"), Icon::Critical);
            break;
        }
    }
    if (st_.ArchiverResult == 0) {
        QApplication::beep();
        app_.prompter.Message(QStringLiteral("削除処理が終了しました."), QStringLiteral("UNLHA32 Delete"), Icon::Information);
    }
    finishAction(true);
}

void LhaView::RenameMembers()
{
    const QString work = WithSlash(app_.settings.env.WorkDir);
    // hooks carries askNewName so that a command line holding only the member name can ask for the
    // new name, offering the old name as the default.
    lha::ArchiverHooks hooks;
    hooks.askNewName = [this](const QString& member) {
        return app_.prompter.Input(member + QStringLiteral(" の新しい名前"), QStringLiteral("名前の変更"), member);
    };
    for (const QString& m : SelectedMembers()) {
        if (RunArchiver(st_, { QStringLiteral("n"), st_.ArchivePath, work, m }, this, hooks) != 0) {
            // A cancel returns at once: no message, no reload, and the view stays open.
            if (st_.ArchiverResult == lha::ArcCancelled)
                return; // cancelling the name box is no failure
            QApplication::beep();
            app_.prompter.Message(QStringLiteral("異常終了."), QStringLiteral("UNLHA32 Rename"), Icon::Critical);
            break;
        }
    }
    if (st_.ArchiverResult == 0) {
        QApplication::beep();
        app_.prompter.Message(QStringLiteral("リネームが終了しました."), QStringLiteral("UNLHA32 Rename"), Icon::Information);
    }
    finishAction(true);
}

void LhaView::CloseView()
{
    // Clearing the flag before reject keeps ShowArchiveView from reopening after the exit menu
    // item or the close button.
    st_.ReopenArchiveView = false;
    reject();
}

void LhaView::done(int r)
{
    if (r == QDialog::Rejected)
        st_.ReopenArchiveView = false; // Esc and the close box
    st_.ArchiveViewOpen = false;
    // Runs for accept and reject alike; the main window's folder, when it has one, becomes the
    // next starting point of the extract prompt.
    const QString current = currentFolder_ ? currentFolder_() : QString();
    if (!current.isEmpty())
        st_.PickedFolder = WithSlash(current);
    DialogBase::done(r);
}

void ShowArchiveView(AppContext& app, ArchiveState& st, std::function<QString()> currentFolder, QWidget* owner)
{
    // Each pass resets the flag, then builds, loads and runs a new view on the stack; an action
    // that succeeds sets the flag again before accepting, so the loop repeats with a fresh
    // listing, while any reject ends it.
    do {
        st.ReopenArchiveView = false;
        LhaView view(app, st, currentFolder, owner);
        view.Load();
        view.exec();
    } while (st.ReopenArchiveView);
}

} // namespace nubo
