/*
 * Asks for size and colour-depth conditions, confirms them in a message dialog, then runs a
 * condition run that selects or deselects matching pictures in the catalog or the main list. The
 * condition dialog is kept as one top-level window that Of finds again. So the last conditions are
 * reused by later runs and by ConditionsAreSet. Runs go in slices of about 30 milliseconds per
 * turn of the event loop, shown either in a modal progress window or through a status callback, so
 * stop requests and painting get through between slices.
 */
#include "catalog/ui/conditiondlg.h"

#include "catalog/catalogmodel.h"
#include "catalog/ui/conditionui.h"
#include "core/appcontext.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/ui/percentbar.h"
#include "fileops/filelisthost.h"
#include "fileops/ui/msgdlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace nubo {

namespace {
QRadioButton* radio(QWidget* parent, const QString& name, const QString& text, QButtonGroup* group, int id)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    // A null group leaves the button ungrouped.
    if (group)
        group->addButton(r, id);
    return r;
}

QString idx(const char* name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

} // namespace

// Returns the existing dialog when one is a top-level widget, so its choices carry over between
// uses. Otherwise it makes one owned by the widget named "DrvView", or with no parent when no such
// widget exists.
JokenDlg* JokenDlg::Of(AppContext& app)
{
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<JokenDlg*>(w))
            return d;
        if (w->objectName() == QLatin1String("DrvView"))
            main = w;
    }
    return new JokenDlg(app, main);
}

JokenDlg::JokenDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , app_(app)
{
    setObjectName(QStringLiteral("JokenDlg"));
    setWindowTitle(QStringLiteral("自動削除・複写の条件"));
    g1_ = new QButtonGroup(this);
    g2_ = new QButtonGroup(this);
    gComb1_ = new QButtonGroup(this);
    g4_ = new QButtonGroup(this);
    gComb3_ = new QButtonGroup(this);
    // Groups for controls that stay hidden; none of their choices reach Current.
    auto* gComb2 = new QButtonGroup(this);
    auto* g3 = new QButtonGroup(this);

    auto check = [this](const QString& name, const QString& text, bool on) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        c->setChecked(on);
        return c;
    };
    Check1[0] = check(idx("Check1", 0), QStringLiteral("大きさ"), false);
    Check1[1] = check(idx("Check1", 1), QStringLiteral("色数"), false);
    Check1[2] = check(idx("Check1", 2), QStringLiteral("色の階層"), false);
    Check2[0] = check(idx("Check2", 0), QStringLiteral("横"), true);
    Check2[1] = check(idx("Check2", 1), QStringLiteral("縦"), true);
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(idx("Text1", i));
        Text1[i]->setFixedWidth(TwipsToPixels(1000));
        MakeNumberBox(Text1[i], 0, 200000);
        // The filter sends Enter in these boxes to eventFilter below.
        Text1[i]->installEventFilter(this);
    }
    for (int i = 0; i < 4; ++i) {
        Option1[i] = radio(this, idx("Option1", i), CompareCaption(i), g1_, i);
        Option2[i] = radio(this, idx("Option2", i), CompareCaption(i), g2_, i);
        Option3[i] = radio(this, idx("Option3", i), CompareCaption(i), g3, i);
    }
    for (int i = 0; i < 2; ++i) {
        Optcomb1[i] = radio(this, idx("Optcomb1", i), CombineCaption(i), gComb1_, i);
        OptComb2[i] = radio(this, idx("OptComb2", i), CombineCaption(i), gComb2, i);
        OptComb3[i] = radio(this, idx("OptComb3", i), CombineCaption(i), gComb3_, i);
    }
    for (int i = 0; i < 6; ++i)
        Option4[i] = radio(this, idx("Option4", i), DepthCaption(i), g4_, i);
    Option1[0]->setChecked(true);
    Option2[0]->setChecked(true);
    Option3[0]->setChecked(true);
    Optcomb1[0]->setChecked(true);
    OptComb2[0]->setChecked(true);
    OptComb3[0]->setChecked(true);
    // The third depth choice is checked by default.
    Option4[2]->setChecked(true);
    cmdSelect = new QPushButton(QStringLiteral("条件選択(&S)"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdExit = new QPushButton(QStringLiteral("終了(&E)"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdSelect->setAutoDefault(false);
    cmdExit->setAutoDefault(false);

    // The colour-count condition is never offered.
    for (QWidget* w : { static_cast<QWidget*>(Check1[1]), static_cast<QWidget*>(Text1[2]),
             static_cast<QWidget*>(OptComb2[0]), static_cast<QWidget*>(OptComb2[1]) })
        w->hide();
    for (QRadioButton* r : Option3)
        r->hide();

    auto* size = new QGroupBox(this);
    auto* sg = new QGridLayout(size);
    sg->addWidget(Check1[0], 0, 0);
    sg->addWidget(Check2[0], 1, 0);
    sg->addWidget(Text1[0], 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("ﾋﾟｸｾﾙ"), size), 1, 2);
    for (int i = 0; i < 4; ++i)
        sg->addWidget(Option1[i], 1, 3 + i);
    sg->addWidget(Optcomb1[0], 2, 1);
    sg->addWidget(Optcomb1[1], 2, 2);
    sg->addWidget(Check2[1], 3, 0);
    sg->addWidget(Text1[1], 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("ﾋﾟｸｾﾙ"), size), 3, 2);
    for (int i = 0; i < 4; ++i)
        sg->addWidget(Option2[i], 3, 3 + i);
    for (QWidget* w : { static_cast<QWidget*>(Check1[0]), static_cast<QWidget*>(Check2[0]), static_cast<QWidget*>(Text1[0]),
             static_cast<QWidget*>(Check2[1]), static_cast<QWidget*>(Text1[1]) })
        w->setParent(size);
    for (int i = 0; i < 4; ++i) {
        Option1[i]->setParent(size);
        Option2[i]->setParent(size);
    }
    for (QRadioButton* r : Optcomb1)
        r->setParent(size);

    auto* comb = new QHBoxLayout;
    comb->addWidget(new QLabel(QStringLiteral("大きさ"), this));
    comb->addWidget(OptComb3[0]);
    comb->addWidget(OptComb3[1]);
    comb->addWidget(new QLabel(QStringLiteral("色の階層"), this));
    comb->addStretch();

    auto* depth = new QGroupBox(this);
    auto* dg = new QGridLayout(depth);
    Check1[2]->setParent(depth);
    dg->addWidget(Check1[2], 0, 0);
    for (int i = 0; i < 6; ++i) {
        Option4[i]->setParent(depth);
        dg->addWidget(Option4[i], 1 + i / 3, i % 3);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdExit);
    auto* top = new QVBoxLayout(this);
    top->addWidget(size);
    top->addLayout(comb);
    top->addWidget(depth);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(Check1[0], &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            Text1[0]->setFocus();
    });
    connect(Check2[0], &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            Text1[0]->setFocus();
    });
    connect(Check2[1], &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            Text1[1]->setFocus();
    });
    connect(cmdSelect, &QPushButton::clicked, this, [this] {
        // The flag tells Ask that the select button closed the dialog, rather than Exit or Esc.
        selectRequested_ = true;
        hide();
        done(Accepted);
    });
    connect(cmdExit, &QPushButton::clicked, this, &JokenDlg::reject);
}

Conditions JokenDlg::Current() const
{
    Conditions c;
    c.size = Check1[0]->isChecked();
    c.widthOn = Check2[0]->isChecked();
    c.heightOn = Check2[1]->isChecked();
    c.widthText = Text1[0]->text();
    c.heightText = Text1[1]->text();
    // checkedId is -1 when no button is checked, and qMax maps that to the first choice.
    c.widthCompare = qMax(0, g1_->checkedId());
    c.heightCompare = qMax(0, g2_->checkedId());
    c.sizeCombine = qMax(0, gComb1_->checkedId());
    c.depth = Check1[2]->isChecked();
    c.depthIndex = qMax(0, g4_->checkedId());
    c.depthCombine = qMax(0, gComb3_->checkedId());
    return c;
}

bool JokenDlg::Ask()
{
    // Reset on each call, so a select from an earlier use does not count again.
    selectRequested_ = false;
    adjustSize();
    CentreOnScreen();
    // Posted so the focus is set once exec has shown the window.
    QTimer::singleShot(0, Text1[0], [this] { Text1[0]->setFocus(); });
    exec();
    return selectRequested_;
}

void JokenDlg::reject()
{
    hide();
    DialogBase::reject();
}

bool JokenDlg::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter in the width box goes to the height box, and in any other filtered box it goes
        // back to the width box; returning true keeps the key from reaching the dialog.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter moves on to the next limit box.
            (o == Text1[0] ? Text1[1] : Text1[0])->setFocus();
            return true;
        }
    }
    return DialogBase::eventFilter(o, e);
}

ConditionProgress::ConditionProgress(AppContext& app, ConditionRunBase& run, const QString& caption, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , app_(app)
    , run_(run)
{
    setObjectName(QStringLiteral("ConditionProgress"));
    setWindowTitle(caption);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3 = new QLabel(QStringLiteral("0"), this);
    Label3->setObjectName(QStringLiteral("Panel3D1_3"));
    auto* bar = new PercentBar(this);
    bar->setObjectName(QStringLiteral("picStateBar"));
    picStateBar = bar;
    auto* l = new QGridLayout(this);
    l->addWidget(Label1, 0, 0);
    l->addWidget(Label3, 0, 1, Qt::AlignRight);
    l->addWidget(picStateBar, 1, 0, 1, 2);
    setMinimumWidth(TwipsToPixels(5000));
}

void ConditionProgress::Run()
{
    CentreOnScreen();
    // Posted so the first slice runs inside the event loop of exec; an accept issued before exec
    // had started would not end it.
    QTimer::singleShot(0, this, &ConditionProgress::steps);
    exec();
}

void ConditionProgress::steps()
{
    // A slice of items per turn of the event loop: the stop key gets through between slices.
    QElapsedTimer t;
    t.start();
    bool more = true;
    // Step returns false once the run has nothing more to do; a slice that finishes the last item
    // ends early and leads to the accept below.
    while (more && t.elapsed() < 30)
        more = run_.Step();
    Label3->setText(QString::number(run_.Matched()));
    static_cast<PercentBar*>(picStateBar)->set(run_.Done(), run_.Total());
    if (more) {
        QTimer::singleShot(0, this, &ConditionProgress::steps);
        return;
    }
    // Set before accept so that any later reject closes the window instead of asking to stop
    // again.
    over_ = true;
    accept();
}

void ConditionProgress::reject()
{
    // Esc and the close button stop the run; the window goes when it has ended.
    if (!over_) {
        // The window stays open, and steps keeps scheduling slices until Step reports no more.
        app_.ops.StopRequested = true;
        return;
    }
    DialogBase::reject();
}

bool ConfirmConditions(AppContext& app, int code, int range, QWidget* parent)
{
    MsgDlg dlg(app, parent);
    // Set before the dialog is prepared: 40 for selection and 41 for deselection, as
    // RunConditionSelection passes them.
    app.ops.OperationCode = code;
    dlg.PrepareMsgDlg();
    dlg.setWindowTitle(code == 41 ? QStringLiteral("非選択の条件") : QStringLiteral("選択の条件"));
    dlg.ShowConditionButton(true);
    // Cleared so that only a cancel during this dialog counts against the result.
    app.ops.CancelMark = false;
    auto sentence = [&] {
        // Read from the reused condition dialog each time, so a change made through the condition
        // button shows in the sentence at once.
        const ConditionSentence s = ConditionText(JokenDlg::Of(app)->Current(), code, range);
        dlg.SetQuestion(s.text);
        dlg.SetDestinationCaption(QString());
        // OK stays disabled while the conditions give no confirmable sentence.
        dlg.cmdOK->setEnabled(s.confirmable);
    };
    dlg.changeConditions = [&] {
        JokenDlg::Of(app)->Ask();
        sentence();
    };
    sentence();
    return dlg.exec() == QDialog::Accepted && !app.ops.CancelMark;
}

int RunConditionSelection(AppContext& app, CatalogListState& catalog, ConditionCatalogHost& host, int index, QWidget* parent,
    const ConditionStatus& status)
{
    // A selRang of 1 runs over range 1 ("表示画面" in the options dialog); any other value gives range
    // 0.
    const int range = app.settings.select.selRang == 1 ? 1 : 0;
    // Index 1 asks with code 41 and any other index with 40, and the run's last argument is true
    // only for index 0. A return of -1 tells the caller the confirmation was cancelled.
    if (!ConfirmConditions(app, index == 1 ? 41 : 40, range, parent))
        return -1;
    CatalogConditionRun run(app, catalog, host, JokenDlg::Of(app)->Current(), range, index == 0);
    const QString state = index == 1 ? QStringLiteral("非選択中") : QStringLiteral("選択中");
    // Without a status callback, a modal progress window shows the run.
    if (!status) {
        ConditionProgress progress(app, run, state, parent);
        progress.Label1->setText(state);
        progress.Run();
        return run.Matched();
    }
    // In the window's own status bar: slices of items between turns of the event loop, so the
    // stop key and the window's painting get through.
    app.ops.StopRequested = false;
    // The status starts at zero matched and zero done out of the run's total.
    status(true, state, 0, 0, run.Total());
    QEventLoop loop;
    QTimer slices;
    slices.setInterval(0);
    // Same slicing as ConditionProgress::steps: up to 30 milliseconds of steps per timeout, then
    // one status update.
    QObject::connect(&slices, &QTimer::timeout, &loop, [&] {
        QElapsedTimer t;
        t.start();
        bool more = true;
        while (more && t.elapsed() < 30)
            more = run.Step();
        status(true, state, run.Matched(), run.Done(), run.Total());
        if (!more) {
            slices.stop();
            loop.quit();
        }
    });
    slices.start();
    loop.exec();
    // The last call passes false, which marks the run as finished for the callback.
    status(false, state, run.Matched(), run.Done(), run.Total());
    return run.Matched();
}

void OpenConditionDialog(AppContext& app, CatalogListState& catalog, ConditionCatalogHost& host, QWidget* parent)
{
    if (JokenDlg::Of(app)->Ask())
        RunConditionSelection(app, catalog, host, 0, parent);
}

void RunConditionSelection(
    AppContext& app, CatalogModel& model, int index, QWidget* parent, const ConditionStatus& status)
{
    // panel1 is put back after the run, so the run leaves it as it was.
    const QString panel1 = model.panel1;
    const int matched = RunConditionSelection(app, model.cat, model.ConditionHost(), index, parent, status);
    model.panel1 = panel1;
    // A result of -1 means the confirmation was cancelled, and the model's count and panel 3 then
    // stay as they were.
    if (matched >= 0) {
        model.conditionChangedCount = matched;
        model.panel3ShowsCondition = true;
        model.SetPanel3(QString::number(matched));
    }
}

void OpenConditionDialog(AppContext& app, CatalogModel& model, QWidget* parent, const ConditionStatus& status)
{
    if (JokenDlg::Of(app)->Ask())
        RunConditionSelection(app, model, 0, parent, status);
}

// Reads the reused dialog, creating it without showing it when none exists yet.
bool ConditionsAreSet(AppContext& app) { return ConditionsSet(JokenDlg::Of(app)->Current()); }

void RunListConditionSelection(AppContext& app, FileListHost& host)
{
    if (!JokenDlg::Of(app)->Ask())
        return;
    if (!ConfirmConditions(app, 40, 0, host.Window()))
        return;
    QStringList paths;
    const QString folder = host.ListFolder();
    // Each row name is joined to the listed folder, so paths[i] is row i of the list; the callback
    // below selects rows by that index.
    for (const QString& name : host.RowNames())
        paths << JoinPath(folder, name);
    // Matches are only added to the selection, and rows that were already selected stay selected.
    ListConditionRun run(app, paths, JokenDlg::Of(app)->Current(), [&](int row) { host.SetRowSelected(row, true); });
    ConditionProgress progress(app, run, QStringLiteral("画像検索"), host.Window());
    progress.Label1->setText(QStringLiteral("選択中"));
    progress.Run();
}

} // namespace nubo
