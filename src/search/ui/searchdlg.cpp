/*
 * Two dialogs. SearchDlg selects rows in the host's file list, either by a name pattern or by a
 * date range. Filefind walks folders or drives for a pattern and lists each hit as it arrives. In
 * SearchDlg the name mode only adds rows to the selection, while the date mode sets every row to
 * whether its date lies in the range. Filefind starts its work through RunWhileResponsive and
 * stops it through the shared app_.ops.WalkStopRequested flag, which its stop, exit, Esc and
 * destructor all set. A QPointer guards every step after a walk, in case the window is destroyed
 * meanwhile.
 */
#include "search/ui/searchdlg.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/ui/dialogbase.h"
#include "fileops/filelisthost.h"
#include "fileops/folderwalker.h"
#include "settings/ui/foldertree.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace nubo {

namespace {
// Returns the widget, so creating and naming it fit in one expression.
template <typename W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

// today is taken once, so the defaults and the date ranges keep that day even if the dialog stays
// open past midnight.
SearchDlg::SearchDlg(AppContext& app, FileListHost& host, QWidget* parent)
    : DialogBase(parent)
    , today(QDate::currentDate())
    , app_(app)
    , host_(host)
{
    setObjectName(QStringLiteral("SearchDlg"));
    setWindowTitle(QStringLiteral("検索の条件"));
    resize(TwipsToPixels(8190), TwipsToPixels(3105));

    Option2[0] = named(new QRadioButton(QStringLiteral("ﾌｧｲﾙ名(&F)"), this), QStringLiteral("Option2_0"));
    Option2[1] = named(new QRadioButton(QStringLiteral("日付の条件(&D)"), this), QStringLiteral("Option2_1"));
    Option2[0]->setChecked(true);
    // Frame1[1] holds the name controls and Frame1[0] the date controls, the reverse of Option2's
    // order.
    Frame1[1] = named(new QGroupBox(QStringLiteral("ﾌｧｲﾙ名の条件"), this), QStringLiteral("Frame1_1"));
    Frame1[0] = named(new QGroupBox(QStringLiteral("日付の条件"), this), QStringLiteral("Frame1_0"));
    Label1[4] = named(new QLabel(QStringLiteral("検索ﾃﾞｨﾚｸﾄﾘ:"), Frame1[1]), QStringLiteral("Label1_4"));
    Label2 = named(new QLabel(Frame1[1]), QStringLiteral("Label2"));
    Label1[3] = named(new QLabel(QStringLiteral("検索ﾌｧｲﾙ:"), Frame1[1]), QStringLiteral("Label1_3"));
    Text2 = named(new QLineEdit(Frame1[1]), QStringLiteral("Text2"));
    cmdExpand = named(new QPushButton(QStringLiteral("拡張(&E)"), Frame1[1]), QStringLiteral("cmdExpand"));
    auto* g1 = new QGridLayout(Frame1[1]);
    g1->addWidget(Label1[4], 0, 0);
    g1->addWidget(Label2, 0, 1, 1, 2);
    g1->addWidget(Label1[3], 1, 0);
    g1->addWidget(Text2, 1, 1);
    g1->addWidget(cmdExpand, 1, 2);
    // A long folder name must not squeeze the pattern box: the label gives way, the box keeps room.
    Label2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Text2->setMinimumWidth(TwipsToPixels(1800));
    g1->setColumnStretch(1, 1);

    const char* options[] = { "日付指定(&B):", "過去(&S)", "過去(&D)" };
    dateGroup_ = new QButtonGroup(this);
    // Button ids 0 to 2 reach DateRangeFor through checkedId(), which is -1 while no button is
    // checked.
    for (int i = 0; i < 3; ++i) {
        Option1[i]
            = named(new QRadioButton(QString::fromUtf8(options[i]), Frame1[0]), QStringLiteral("Option1_%1").arg(i));
        dateGroup_->addButton(Option1[i], i);
    }
    for (int i = 0; i < 4; ++i) {
        Text1[i] = named(new QLineEdit(Frame1[0]), QStringLiteral("Text1_%1").arg(i));
        // The filter selects the text on focus and moves to the next box on Enter.
        Text1[i]->installEventFilter(this);
        // Room for a whole "yy/mm/dd" date.
        Text1[i]->setMinimumWidth(Text1[i]->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + 16);
    }
    // Both ends of the explicit range start at today, in yy/MM/dd form.
    Text1[0]->setText(today.toString(QStringLiteral("yy/MM/dd")));
    Text1[1]->setText(today.toString(QStringLiteral("yy/MM/dd")));
    auto* g0 = new QGridLayout(Frame1[0]);
    g0->addWidget(Option1[0], 0, 0);
    g0->addWidget(Text1[0], 0, 1);
    g0->addWidget(new QLabel(QStringLiteral("から"), Frame1[0]), 0, 2);
    g0->addWidget(Text1[1], 0, 3);
    g0->addWidget(Option1[1], 1, 0);
    g0->addWidget(Text1[2], 1, 1);
    g0->addWidget(new QLabel(QStringLiteral("か月間"), Frame1[0]), 1, 2);
    g0->addWidget(Option1[2], 2, 0);
    g0->addWidget(Text1[3], 2, 1);
    g0->addWidget(new QLabel(QStringLiteral("日間"), Frame1[0]), 2, 2);

    cmdSearch = named(new QPushButton(QStringLiteral("検索開始(&I)"), this), QStringLiteral("cmdSearch"));
    CmdNew = named(new QPushButton(QStringLiteral("新しい条件(&W)"), this), QStringLiteral("CmdNew"));
    CmdCancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this), QStringLiteral("CmdCancel"));
    Text2->installEventFilter(this);

    auto* g = new QGridLayout(this);
    g->addWidget(Option2[0], 0, 0);
    g->addWidget(Frame1[1], 1, 0);
    g->addWidget(Option2[1], 0, 1);
    g->addWidget(Frame1[0], 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : { cmdSearch, CmdNew, CmdCancel })
        buttons->addWidget(b);
    g->addLayout(buttons, 2, 0, 1, 2);

    // Choosing a mode moves focus into its first box.
    connect(Option2[0], &QRadioButton::clicked, Text2, qOverload<>(&QWidget::setFocus));
    connect(Option2[1], &QRadioButton::clicked, Text1[0], qOverload<>(&QWidget::setFocus));
    connect(cmdSearch, &QPushButton::clicked, this, &SearchDlg::Search);
    connect(CmdNew, &QPushButton::clicked, this, &SearchDlg::newCondition);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdExpand, &QPushButton::clicked, this, [this] {
        // Filefind runs modally and starts in the folder shown by Label2.
        Filefind find(app_, Label2->text(), this);
        RunModalDialog(find);
    });
    CentreOnScreen();
}

void SearchDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    // A zero-delay timer sets the focus after showing has finished.
    QTimer::singleShot(0, Text2, qOverload<>(&QWidget::setFocus));
}

bool SearchDlg::eventFilter(QObject* o, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(o);
    // Deferred until the focus event has been handled; it then selects all the text.
    if (edit && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    if (edit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter in a date box moves focus to the next box, wrapping from Text1[3] to Text1[0], and
        // is consumed. Enter in Text2 passes through.
        for (int i = 0; i < 4; ++i) {
            if (edit == Text1[i] && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                Text1[(i + 1) % 4]->setFocus();
                return true;
            }
        }
    }
    return DialogBase::eventFilter(o, e);
}

// In name mode this only returns focus to Text2 and keeps its text. In date mode it clears all
// four boxes, including the dates that start at today.
void SearchDlg::newCondition()
{
    if (Option2[0]->isChecked()) {
        Text2->setFocus();
        return;
    }
    for (QLineEdit* t : Text1)
        t->clear();
    Text1[0]->setFocus();
}

void SearchDlg::Search()
{
    const QStringList names = host_.RowNames();
    if (Option2[0]->isChecked()) {
        const QString pattern = Text2->text().trimmed();
        // Trimmed names are matched against the trimmed pattern; matching rows are selected and
        // the others are left as they were.
        for (int r = 0; r < names.size(); ++r)
            if (LikeMatch(names[r].trimmed(), pattern))
                host_.SetRowSelected(r, true);
        return;
    }
    QStringList texts;
    for (QLineEdit* t : Text1)
        texts << t->text();
    // Only the explicit-range mode (id 0) is checked here for an unusable end; the other modes use
    // the range as returned.
    const DateRange range = DateRangeFor(dateGroup_->checkedId(), texts, today);
    if (dateGroup_->checkedId() == 0 && (!range.from.isValid() || !range.to.isValid())) {
        app_.prompter.Message(QStringLiteral("日付の指定に誤りがあります"));
        return;
    }
    // The fallback path is this folder joined with the trimmed row name.
    const QString folder = host_.ListFolder();
    for (int r = 0; r < names.size(); ++r) {
        QDateTime when = host_.RowDate(r);
        if (!when.isValid()) // no recorded date in this view: the file's own
            when = QFileInfo(JoinPath(folder, names[r].trimmed())).lastModified();
        // Rows outside the range are deselected, so the date mode replaces the whole selection.
        host_.SetRowSelected(r, range.Contains(when.date()));
    }
}

Filefind::Filefind(AppContext& app, const QString& startFolder, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , app_(app)
{
    setObjectName(QStringLiteral("Filefind"));
    setWindowTitle(QStringLiteral("ﾌｧｲﾙの検索"));
    resize(TwipsToPixels(8625), TwipsToPixels(4605));
    const char* labels[] = { "検索ﾌｧｲﾙ:", "検索ﾃﾞｨﾚｸﾄﾘ:", "検索ﾄﾞﾗｲﾌﾞ: ", "検索結果:" };
    for (int i = 0; i < 4; ++i)
        Label1[i] = named(new QLabel(QString::fromUtf8(labels[i]), this), QStringLiteral("Label1_%1").arg(i));
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // A typed pattern stays as typed: completion would turn "*.h" into "*.htm" (inline) or
    // swallow the next click on 検索ｽﾀｰﾄ (popup). The list is there for choosing.
    Combo1->setCompleter(nullptr);
    // One entry is added per MaskExtensionList item, and the first is chosen.
    for (const QString& ext : app_.types.MaskExtensionList)
        Combo1->addItem(QStringLiteral("*.") + ext);
    Combo1->setCurrentIndex(0);
    List1 = named(new QListWidget(this), QStringLiteral("List1"));
    Dir1 = named(new FolderTree(this), QStringLiteral("Dir1"));
    Drive1 = named(new DriveList(this), QStringLiteral("Drive1"));
    Check1 = named(new QCheckBox(QStringLiteral("全ﾄﾞﾗｲﾌﾞ"), this), QStringLiteral("Check1"));
    const char* starts[] = { "検索ｽﾀｰﾄ(&S)", "ﾌﾞﾗｳｻﾞ検索", "画像ﾌｧｲﾙ検索(&G)" };
    for (int i = 0; i < 3; ++i)
        cmdStart[i] = named(new QPushButton(QString::fromUtf8(starts[i]), this), QStringLiteral("cmdStart_%1").arg(i));
    cmdStart[0]->setDefault(true);
    // These start buttons are hidden but stay connected to modes 1 and 2.
    cmdStart[1]->hide();
    cmdStart[2]->hide();
    CmdCancel = named(new QPushButton(QStringLiteral("中止(&P)"), this), QStringLiteral("CmdCancel"));
    CmdCancel->setEnabled(false);
    CmdExit = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this), QStringLiteral("CmdExit"));
    cmddircopy = named(new QPushButton(QStringLiteral("ﾃﾞｨﾚｸﾄﾘのｺﾋﾟｰ"), this), QStringLiteral("cmddircopy"));
    cmdDirDel = named(new QPushButton(QStringLiteral("ﾃﾞｨﾚｸﾄﾘの削除"), this), QStringLiteral("cmdDirDel"));
    cmddircopy->hide();
    cmdDirDel->hide();
    // The hidden Text1 holds the source folder for the copy (mode 3) and delete (mode 4) walks.
    Text1 = named(new QLineEdit(this), QStringLiteral("Text1"));
    Text1->hide();

    auto* g = new QGridLayout(this);
    g->addWidget(Label1[0], 0, 0);
    g->addWidget(Combo1, 1, 0);
    g->addWidget(Label1[3], 2, 0);
    g->addWidget(List1, 3, 0, 4, 1);
    g->addWidget(Label1[1], 0, 1);
    g->addWidget(Dir1, 1, 1, 3, 1);
    g->addWidget(Label1[2], 4, 1);
    g->addWidget(Drive1, 5, 1);
    g->addWidget(Check1, 6, 1);
    auto* col = new QVBoxLayout;
    for (QPushButton* b : { cmdStart[0], CmdCancel, CmdExit })
        col->addWidget(b);
    col->addStretch();
    g->addLayout(col, 0, 2, 7, 1);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    // The results are the point of the window: they get the wider column.
    g->setColumnMinimumWidth(0, TwipsToPixels(3900));

    // The drive list is kept for the all-drives option and handed to every walker.
    drives = WalkableDrives();
    // The start folder is applied only when FolderError accepts it; otherwise the drive list and
    // the tree keep their initial state.
    if (FolderError(startFolder) == 0) {
        Drive1->SelectDriveOf(startFolder);
        Dir1->SetFolder(startFolder);
    }
    connect(Drive1, &QComboBox::activated, this, [this] { Dir1->SetFolder(Drive1->Drive()); });
    for (int i = 0; i < 3; ++i)
        connect(cmdStart[i], &QPushButton::clicked, this, [this, i] { startWalk(i); });
    connect(cmddircopy, &QPushButton::clicked, this, [this] { startWalk(3); });
    connect(cmdDirDel, &QPushButton::clicked, this, [this] { startWalk(4); });
    // Stop only raises the shared flag; the walk sees it and returns, and startWalk then enables
    // the controls again.
    connect(CmdCancel, &QPushButton::clicked, this, [this] { app_.ops.WalkStopRequested = true; });
    connect(CmdExit, &QPushButton::clicked, this, [this] {
        app_.ops.WalkStopRequested = true;
        close();
    });
    CentreOnScreen();
}

Filefind::~Filefind()
{
    app_.ops.WalkStopRequested = true; // a walk still running ends with the window
}

// While walking, every start and choice control is off and only Stop is on; afterwards focus
// returns to the main start button.
void Filefind::setWalking(bool walking)
{
    for (QWidget* w : { static_cast<QWidget*>(cmdStart[0]), static_cast<QWidget*>(cmdStart[1]),
             static_cast<QWidget*>(cmdStart[2]), static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Drive1),
             static_cast<QWidget*>(Dir1), static_cast<QWidget*>(cmddircopy), static_cast<QWidget*>(cmdDirDel) })
        w->setEnabled(!walking);
    CmdCancel->setEnabled(walking);
    if (!walking)
        cmdStart[0]->setFocus();
}

void Filefind::reject()
{
    // Esc stops any walk, then closes.
    app_.ops.WalkStopRequested = true;
    DialogBase::reject();
}

// Modes 0 to 2 search (files, browser, picture folders), mode 3 copies a folder tree and mode 4
// deletes one.
void Filefind::startWalk(int mode)
{
    BusyCursor busy;
    setWalking(true);
    // The flag is cleared before each walk, so a stop left over from an earlier one does not end
    // this one.
    app_.ops.WalkStopRequested = false;
    const QString pattern = Combo1->currentText();
    if (mode <= 2) {
        List1->clear();
        // The searches only read, so they walk on a thread of their own; each line reaches the
        // list through this window's queue, and is dropped if the window has gone meanwhile.
        QPointer<Filefind> self(this);
        FolderWalker walker(app_);
        walker.drives = drives;
        // Each line is posted as a queued call to this window, so List1 is only touched on the
        // window's thread.
        walker.onResult = [self](const QString& line) {
            QMetaObject::invokeMethod(
                self, [self, line] { self->List1->addItem(line); }, Qt::QueuedConnection);
        };
        // Check1 means every drive; otherwise only the folder chosen in the tree. Modes 1 and 2 do
        // not use starts.
        const QStringList starts = Check1->isChecked() ? drives : QStringList { Dir1->Folder() };
        RunWhileResponsive([&] {
            if (mode == 0)
                walker.SearchFiles(starts, pattern);
            else if (mode == 1)
                walker.FindBrowser(pattern);
            else
                walker.FindPictureFolders(pattern);
        });
        // If the window was destroyed during the walk, none of its members may be touched,
        // setWalking included.
        if (!self)
            return; // the lines were posted before the walk's end, so they are all in the list
    } else if (mode == 3) {
        // Questions come back to this thread; the stop button gets through meanwhile.
        PrompterOnThread ask(app_.prompter, this);
        // Copies the tree under Text1's folder into the CopyDir setting, filtered by the pattern.
        const QString from = Text1->text(), to = app_.settings.env.CopyDir;
        QPointer<Filefind> self(this);
        RunWhileResponsive([&] { CopyFolderTree(app_, ask, from, to, pattern); });
        if (!self)
            return;
    } else {
        int state = 0;
        PrompterOnThread ask(app_.prompter, this);
        const QString folder = Text1->text();
        QPointer<Filefind> self(this);
        // state is passed by reference into DeleteFolderTree.
        RunWhileResponsive([&] { DeleteFolderTree(app_, ask, folder, state); });
        if (!self)
            return;
    }
    // Reached only when the window still exists after the walk.
    setWalking(false);
}

} // namespace nubo
