/*
 * Builds and runs the modal and progress windows of the file commands. MsgDlg asks a command's
 * question and, when shown, takes a destination folder whose history it reads from and writes back
 * to the ini file. RenameDlg steps through a list of old names with a scroll bar and keeps a typed
 * new name for each. Progress and msgState report long operations: a running command calls them
 * between files and polls the stop flag that their buttons, Esc and close set. Progress also holds
 * back input to the windows that were open when the command began. ProcMsg is the notice shown
 * when a conversion ends.
 */
#include "browser/ui/opdialogs.h"

#include "core/appcontext.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "settings/ui/dirregdlg.h"
#include "settings/ui/fileio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

namespace {
// Creates a button and sets its object name from a Latin-1 literal.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Centres the widget in the usable area of its own screen; a widget with no screen stays where it
// is.
void centreOnScreen(QWidget* w)
{
    if (const QScreen* s = w->screen())
        w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

// Copies the window icon of the window that holds the parent; a widget with no parent keeps its
// icon.
void takeMainIcon(QWidget* w)
{
    if (QWidget* main = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        w->setWindowIcon(main->windowIcon());
}

// Picks the destination caption from the operation code: codes 30, 31 and 52 share one text, 53
// has its own, and any other code gets the default text.
QString destinationCaption(int code)
{
    switch (code) {
    case 30:
    case 31:
    case 52:
        return QStringLiteral("移動先ﾃﾞｨﾚｸﾄﾘ：");
    case 53:
        return QStringLiteral("複写･移動先ﾃﾞｨﾚｸﾄﾘ：");
    default:
        return QStringLiteral("複写先ﾃﾞｨﾚｸﾄﾘ：");
    }
}
} // namespace

MsgDlg::MsgDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , app_(app)
{
    // ｷｬﾝｾﾙ, Esc and the window's close button all cancel the command.
    SetCancelMark(&app_.ops.CancelMark);
    setObjectName(QStringLiteral("MsgDlg"));
    // The size is given in twips and converted to pixels.
    setFixedSize(TwipsToPixels(6675), TwipsToPixels(2355));
    Label1[0] = label(this, QStringLiteral("Label1_0"));
    Label1[0]->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10.5));
    Label1[0]->setWordWrap(true);
    Label1[1] = label(this, QStringLiteral("Label1_1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // A typed folder stays as typed: completion would turn "/a/b" into a longer "/a/b/c" from
    // the history (inline, and Enter then sends the files there) or swallow the click on OK (popup).
    Combo1->setCompleter(nullptr);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK(O)"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    cmdDir = button(this, "cmdDir", QStringLiteral("ﾃﾞｨﾚｸﾄﾘ参照(&D)"));
    cmdAlias = button(this, "cmdAlias", QStringLiteral("別名(&A)"));
    cmdJoken = button(this, "cmdJoken", QStringLiteral("条件変更(&J)"));
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1[0], 0, 0, 1, 3);
    grid->addWidget(Label1[1], 1, 0);
    grid->addWidget(Combo1, 1, 1, 1, 2);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : { cmdOK, cmdCancel, cmdDir, cmdAlias, cmdJoken })
        row->addWidget(b);
    grid->addLayout(row, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    for (const QString& h : ReadDestinationHistory(app_.ini))
        Combo1->addItem(h);
    // The combo and the extra buttons start hidden, so a caller only shows what its command needs.
    PrepareMsgDlg();

    connect(cmdOK, &QPushButton::clicked, this, &MsgDlg::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &MsgDlg::onCancel);
    connect(cmdDir, &QPushButton::clicked, this, &MsgDlg::onDir);
    connect(cmdAlias, &QPushButton::clicked, this, &MsgDlg::onAlias);
    connect(cmdJoken, &QPushButton::clicked, this, [this] {
        if (changeConditions)
            changeConditions();
    });
    // Default pickers, which callers may replace; each opens its dialog modally and returns what
    // that dialog reports, and an empty result means nothing was picked.
    pickReference = [this](const QString& start) {
        FileIO dlg(app_, start, this);
        dlg.exec();
        return dlg.ReferenceFolder();
    };
    pickAlias = [this] {
        DirRegDlg dlg(app_, this);
        dlg.exec();
        return dlg.RegisterChosenFolder();
    };
    CentreOnScreen();
}

void MsgDlg::PrepareMsgDlg()
{
    setWindowTitle(QString());
    Label1[0]->clear();
    Label1[1]->clear();
    for (QWidget* w : { static_cast<QWidget*>(Combo1), static_cast<QWidget*>(cmdAlias), static_cast<QWidget*>(cmdJoken),
             static_cast<QWidget*>(cmdDir) })
        w->hide();
}

void MsgDlg::SetQuestion(const QString& text)
{
    Label1[0]->setText(text);
}

void MsgDlg::SetDestinationCaption(const QString& text)
{
    Label1[1]->setText(text);
}

void MsgDlg::ShowDestination(const QString& folder, bool pickers)
{
    Combo1->setEditText(folder);
    Combo1->show();
    cmdDir->setVisible(pickers);
    cmdAlias->setVisible(pickers);
}

void MsgDlg::ShowConditionButton(bool shown)
{
    cmdJoken->setVisible(shown);
}

void MsgDlg::onOk()
{
    const int code = app_.ops.OperationCode;
    // For codes 20 and 21, OK closes at once: the destination is neither checked nor saved.
    if (code == 20 || code == 21) {
        accept();
        return;
    }
    // A hidden combo counts as no destination, so commands without one never create a folder.
    const QString dest = Combo1->isHidden() ? QString() : Combo1->currentText().trimmed();
    if (!dest.isEmpty()) {
        // Creates the folder path if needed; a nonzero result keeps the dialog open with the focus
        // on the combo so the user can correct the text.
        const int err = MakeFolderPath(dest);
        if (err) {
            app_.prompter.Message(err == ErrDeviceUnavailable ? QStringLiteral("ﾃﾞﾊﾞｲｽの準備ができていません")
                                                              : QStringLiteral("ﾃﾞｨﾚｸﾄﾘの指定に誤りがあります"));
            Combo1->setFocus();
            return;
        }
        app_.settings.env.CopyDir = dest;
        // The history is rebuilt from the combo's current items with the new destination pushed
        // in, then the combo is refilled; clear() also empties the edit text, so the destination
        // is put back before it is written to the ini file.
        QStringList history;
        for (int i = 0; i < Combo1->count(); ++i)
            history << Combo1->itemText(i);
        history = PushDestination(history, dest);
        Combo1->clear();
        Combo1->addItems(history);
        Combo1->setEditText(dest);
        WriteDestinationHistory(app_.ini, dest, history);
    }
    // An empty destination still accepts, and CopyDir is left as it was.
    accept();
}

void MsgDlg::onCancel()
{
    reject();
}

void MsgDlg::onDir()
{
    // The picker starts at the last destination, or at the main list's folder when no destination
    // has been set yet.
    const QString start = app_.settings.env.CopyDir.trimmed().isEmpty() ? listFolder_
                                                                        : app_.settings.env.CopyDir.trimmed();
    const QString picked = pickReference ? pickReference(start) : QString();
    if (picked.trimmed().isEmpty())
        return;
    // A picked folder is stored in CopyDir right away, before OK, and the caption is reset for the
    // current operation; passing the current visibility of cmdDir keeps the picker buttons as they
    // were.
    app_.settings.env.CopyDir = WithoutTrailingSlash(picked.trimmed());
    Label1[1]->setText(destinationCaption(app_.ops.OperationCode));
    ShowDestination(app_.settings.env.CopyDir, cmdDir->isVisible());
}

void MsgDlg::onAlias()
{
    const QString folder = pickAlias ? pickAlias() : QString();
    // An alias only changes the edit text; CopyDir changes only when OK accepts it.
    if (!folder.trimmed().isEmpty())
        Combo1->setEditText(WithoutTrailingSlash(folder.trimmed()));
}

RenameDlg::RenameDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , app_(app)
{
    SetCancelMark(&app_.ops.CancelMark);
    setObjectName(QStringLiteral("RenameDlg"));
    setFixedSize(TwipsToPixels(5415), TwipsToPixels(1545));
    Label1[0] = label(this, QStringLiteral("Label1_0"), QStringLiteral("旧ﾌｧｲﾙ名"));
    Label1[1] = label(this, QStringLiteral("Label1_1"), QStringLiteral("新ﾌｧｲﾙ名"));
    Label2[0] = label(this, QStringLiteral("Label2_0"));
    Label2[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2[1] = label(this, QStringLiteral("Label2_1"));
    for (QLabel* l : Label2)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedHeight(TwipsToPixels(315));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setMinimum(1);
    HScroll1->setMaximum(1);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK(&O)"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1[0], 0, 0);
    grid->addWidget(Label2[0], 0, 1);
    grid->addWidget(Label2[1], 0, 2);
    grid->addWidget(cmdOK, 0, 3);
    grid->addWidget(Label1[1], 1, 0);
    grid->addWidget(Text1, 1, 1, 1, 2);
    grid->addWidget(cmdCancel, 1, 3);
    grid->addWidget(HScroll1, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    Text1->installEventFilter(this);
    // Each edit is stored, trimmed, in the slot of the name now shown; the range check keeps an
    // empty list from being written to.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (renameIndex_ >= 1 && renameIndex_ <= renameNew_.size())
            renameNew_[renameIndex_ - 1] = t.trimmed();
    });
    connect(HScroll1, &QScrollBar::valueChanged, this, &RenameDlg::showIndex);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (!onOk || onOk(Text1->text()))
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &RenameDlg::reject);
    // Every use opens at the same offset from the main window.
    PlaceBesideOwner(2400, 1800);
}

void RenameDlg::SetNames(const QStringList& oldNames)
{
    // The new names start as copies of the old ones, so a name left untouched keeps its old value.
    renameOld_ = oldNames;
    renameNew_ = oldNames;
    renameIndex_ = 1;
    // The scroll bar runs from 1 to the number of names, and at least to 1. setValue(1) does not
    // signal when the value is already 1, so the first name is shown explicitly.
    HScroll1->setMaximum(qMax(1, int(oldNames.size())));
    HScroll1->setValue(1);
    showIndex(1);
}

// Indexes are 1-based, matching the scroll bar. For 3 names, index 2 shows label "2", old name [1]
// and the stored new name [1].
void RenameDlg::showIndex(int index)
{
    if (index < 1 || index > renameOld_.size())
        return;
    // The index is set before setText, because setText fires textChanged, which writes into
    // renameNew_ at renameIndex_; in the other order the shown text would land in the previous
    // name's slot.
    renameIndex_ = index;
    Label2[0]->setText(QString::number(index));
    Label2[1]->setText(renameOld_[index - 1]);
    const QString fresh = renameNew_[index - 1];
    Text1->setText(fresh);
}

bool RenameDlg::eventFilter(QObject* o, QEvent* e)
{
    // Selecting is put off to the next pass of the event loop so it runs after the focus change
    // has been handled and the whole name is selected.
    if (o == Text1 && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void RenameDlg::keyPressEvent(QKeyEvent* e)
{
    // Escape does not close this dialog: it puts back the text from escapeText, when one is set,
    // and selects the whole field.
    if (e->key() == Qt::Key_Escape) {
        if (escapeText)
            Text1->setText(escapeText().trimmed());
        Text1->selectAll();
        Text1->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Every way of closing passes through done, so the position is always saved, converted from pixels
// to twips.
void RenameDlg::done(int r)
{
    const QPoint p = pos();
    app_.ini.BeginBatch();
    app_.ini.Write(keys::ReNameLeft, RoundEven(p.x() * TwipsPerPixelX()));
    app_.ini.Write(keys::ReNameTop, RoundEven(p.y() * TwipsPerPixelY()));
    app_.ini.EndBatch();
    QDialog::done(r);
}

Progress::Progress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Progress"));
    // Label2 stays hidden until ShowWindow; the bar takes percentages from 0 to 100.
    setFixedSize(TwipsToPixels(4140), TwipsToPixels(1005) + TwipsToPixels(450));
    Label1 = label(this, QStringLiteral("Label1"));
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("ローディング中．．．．．"));
    Label2->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    cmdStop = button(this, "cmdStop", QStringLiteral("中止(&P)"));
    cmdStop->setToolTip(QStringLiteral("処理を中止します (Esc)"));
    // The stop button only raises the flag; the command sees it through StopRequested and ends on
    // its own.
    connect(cmdStop, &QPushButton::clicked, this, [this] { stop_ = true; });
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addWidget(ProgressBar1);
    v->addWidget(cmdStop, 0, Qt::AlignHCenter);
    takeMainIcon(this);
}

Progress::~Progress()
{
    // The application-wide filter is removed if the window is destroyed while a command still
    // runs.
    if (gate_)
        qApp->removeEventFilter(this);
}

void Progress::Open(const QString& caption)
{
    setWindowTitle(caption);
    stop_ = false;
    if (QWidget* main = parentWidget())
        move(main->window()->geometry().center() - QPoint(width() / 2, height() / 2));
    // The snapshot and the filter are taken once per run; a second Open before Close neither
    // installs the filter twice nor replaces the list of blocked windows.
    if (!gate_) {
        blocked_.clear();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != this)
                blocked_ << top;
        qApp->installEventFilter(this);
        gate_ = true;
    }
}

void Progress::SetFile(const QString& path)
{
    Label2->setText(DisplayName(path));
    // A non-empty path shows the label; an empty path clears the text but leaves the label shown
    // or hidden as it was.
    Label2->setVisible(!path.isEmpty() || Label2->isVisible());
    if (path.isEmpty())
        Label2->clear();
}

void Progress::SetPercent(int percent)
{
    // Out-of-range values are clamped, so 150 shows as 100 and -5 as 0.
    ProgressBar1->setValue(qBound(0, percent, 100));
    pump(false);
}

void Progress::ShowWindow()
{
    show();
    Label2->show();
    // Forced, so the window paints as soon as it appears.
    pump(true);
}

void Progress::Close()
{
    if (gate_) {
        qApp->removeEventFilter(this);
        gate_ = false;
    }
    Label2->hide();
    hide();
}

bool Progress::StopRequested()
{
    return stop_;
}

// Painting, timers and this window's input go through, a few times a second at most, so the
// cost per file stays the same however long the command runs.
void Progress::pump(bool now)
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Without now, events are handled only when at least 50 ms have passed since the last pass;
    // calls at 0, 20 and 60 ms handle events at 0 and 60 only. A lastPump_ of -1 makes the first
    // call always run.
    if (!now && lastPump_ >= 0 && clock.elapsed() - lastPump_ < 50)
        return;
    lastPump_ = clock.elapsed();
    QCoreApplication::processEvents();
}

bool Progress::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close: {
        // Only the windows that were there when the command began wait; its own questions
        // (new windows) and this window take input.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !blocked_.contains(w->window()))
            return false;
        // Returning true drops the event before it reaches its window; objects that are not
        // widgets pass unchanged.
        event->ignore();
        return true;
    }
    default:
        return false;
    }
}

void Progress::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        stop_ = true;
        return;
    }
    QDialog::keyPressEvent(e);
}

void Progress::reject()
{
    // Nothing is closed here, so the close button and Esc cannot hide the window while the command
    // still reports to it.
    stop_ = true; // the close button stops; the window goes when the command has ended
}

msgState::msgState(AppContext& app, QWidget* parent)
    : QDialog(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("msgState"));
    setWindowTitle(QStringLiteral("ファイルコピー中"));
    setFixedSize(TwipsToPixels(7140), TwipsToPixels(2280));
    auto* v = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        Label1[i] = label(this, QStringLiteral("Label1_%1").arg(i));
        v->addWidget(Label1[i]);
    }
    cmdStop = button(this, "cmdStop", QStringLiteral("中止(&P)"));
    v->addWidget(cmdStop, 0, Qt::AlignHCenter);
    // One button with two roles. While it shows the first label, a click asks the tree walk to
    // stop and relabels it as OK; a click on OK restores the first label and closes the window.
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        if (cmdStop->text() == QStringLiteral("中止(&P)")) {
            app_.ops.WalkStopRequested = true;
            cmdStop->setText(QStringLiteral("ＯＫ(&O)"));
        } else {
            cmdStop->setText(QStringLiteral("中止(&P)"));
            close();
        }
    });
    centreOnScreen(this);
}

void msgState::Begin(const QString& source, const QString& copyDir)
{
    Label1[0]->setText(QStringLiteral("複写元:") + source);
    Label1[1]->setText(QStringLiteral("複写先:") + copyDir);
    Label1[2]->setText(QStringLiteral("複写を開始します"));
    show();
    // Events are handled once so the window appears before the copy starts.
    QCoreApplication::processEvents();
}

void msgState::Step(int done, const QString& source, const QString& target)
{
    Label1[0]->setText(source);
    Label1[1]->setText(target);
    Label1[2]->setText(QString::number(done) + QStringLiteral("個コピーしました。"));
    // repaint draws at once without handling events, so each step shows even while the copy keeps
    // the event loop busy.
    repaint();
}

void msgState::Finish()
{
    Label1[0]->clear();
    Label1[1]->clear();
    // After the copy the button reads OK, so its next click closes the window.
    cmdStop->setText(QStringLiteral("ＯＫ(&O)"));
}

ProcMsg::ProcMsg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProcMsg"));
    setFixedSize(TwipsToPixels(4485), TwipsToPixels(1800));
    Label1 = label(this, QStringLiteral("Label1"));
    Label1->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    Check1 = new QCheckBox(QStringLiteral("次回からこのメッセージを表示しない"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    cmdOK = button(this, "cmdOK", QStringLiteral("OK(&O)"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Check1);
    v->addWidget(cmdOK, 0, Qt::AlignHCenter);
    // OK only hides the notice; the caller reads the tick through ProcMsgSuppressed.
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::hide);
}

void ProcMsg::ShowProcMsgKind(int serial)
{
    // A nonzero serial shows the checkbox, unticked each time; zero hides it.
    if (serial != 0) {
        setWindowTitle(QStringLiteral("連続変換完了メッセージ"));
        Check1->setChecked(false);
        Check1->show();
    } else {
        setWindowTitle(QStringLiteral("変換完了メッセージ"));
        Check1->hide();
    }
}

bool ProcMsg::ProcMsgSuppressed() const
{
    return Check1->isChecked();
}

} // namespace nubo
