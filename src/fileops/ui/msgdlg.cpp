/*
 * Shows the confirmation dialog of the file commands and records the destination that is
 * confirmed. The constructor lays out the question, a destination caption, an editable combo
 * filled with the saved history, and five buttons, then hides the optional parts. The opener then
 * shows what its command needs through SetQuestion, SetDestinationCaption, ShowDestination and
 * ShowConditionButton. On OK a typed destination is created, stored as CopyDir and moved into the
 * saved history. The folder, alias and condition buttons work through callbacks set by the opener.
 */
#include "fileops/ui/msgdlg.h"

#include "core/appcontext.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "fileops/fileengine.h"
#include "fileops/ui/opcontrols.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>

namespace nubo {

namespace {
// Codes 30, 31 and 52 get the move-destination caption, 53 the copy-or-move one, and any other
// code the copy one.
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
    setFixedSize(TwipsToPixels(6675), TwipsToPixels(2355));
    Label1[0] = OpLabel(this, QStringLiteral("Label1_0"));
    Label1[0]->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10.5));
    Label1[0]->setWordWrap(true);
    Label1[1] = OpLabel(this, QStringLiteral("Label1_1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // With NoInsert, Enter never adds the typed text to the list; the history changes only in
    // onOk.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // A typed folder stays as typed: completion would turn "/a/b" into a longer "/a/b/c" from
    // the history (inline, and Enter then sends the files there) or swallow the click on OK (popup).
    Combo1->setCompleter(nullptr);
    cmdOK = OpButton(this, "cmdOK", QStringLiteral("OK(O)"));
    cmdCancel = OpButton(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    cmdDir = OpButton(this, "cmdDir", QStringLiteral("ﾃﾞｨﾚｸﾄﾘ参照(&D)"));
    cmdAlias = OpButton(this, "cmdAlias", QStringLiteral("別名(&A)"));
    cmdJoken = OpButton(this, "cmdJoken", QStringLiteral("条件変更(&J)"));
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

    // The history is read once, here; PrepareMsgDlg runs afterwards, so the combo stays hidden
    // until ShowDestination.
    for (const QString& h : ReadDestinationHistory(app_.ini))
        Combo1->addItem(h);
    PrepareMsgDlg();

    connect(cmdOK, &QPushButton::clicked, this, &MsgDlg::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &MsgDlg::reject);
    connect(cmdDir, &QPushButton::clicked, this, &MsgDlg::onDir);
    connect(cmdAlias, &QPushButton::clicked, this, &MsgDlg::onAlias);
    // The callback is checked at click time, so the opener may set it after construction.
    connect(cmdJoken, &QPushButton::clicked, this, [this] {
        if (changeConditions)
            changeConditions();
    });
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
    // Codes 20 and 21 accept at once: the destination is neither created nor saved.
    if (code == 20 || code == 21) {
        accept();
        return;
    }
    // A hidden combo or blank text gives no destination, and OK accepts without touching the
    // settings or history.
    const QString dest = Combo1->isHidden() ? QString() : Combo1->currentText().trimmed();
    if (!dest.isEmpty()) {
        // On failure the dialog stays open with the focus on the combo. An unavailable device gets
        // its own message; every other error gets the wrong-folder one.
        const int err = MakeFolderPath(dest);
        if (err) {
            app_.prompter.Message(err == ErrDeviceUnavailable ? QStringLiteral("ﾃﾞﾊﾞｲｽの準備ができていません")
                                                              : QStringLiteral("ﾃﾞｨﾚｸﾄﾘの指定に誤りがあります"));
            Combo1->setFocus();
            return;
        }
        app_.settings.env.CopyDir = dest;
        // The history is rebuilt from the combo's items with dest pushed in. The edit text is set
        // again because clear() empties it.
        QStringList history;
        for (int i = 0; i < Combo1->count(); ++i)
            history << Combo1->itemText(i);
        history = PushDestination(history, dest);
        Combo1->clear();
        Combo1->addItems(history);
        Combo1->setEditText(dest);
        WriteDestinationHistory(app_.ini, dest, history);
    }
    accept();
}

void MsgDlg::onDir()
{
    // The picker starts at the trimmed CopyDir, or at the list folder when that is blank.
    const QString start
        = app_.settings.env.CopyDir.trimmed().isEmpty() ? listFolder_ : app_.settings.env.CopyDir.trimmed();
    const QString picked = pickReference ? pickReference(start) : QString();
    if (picked.trimmed().isEmpty())
        return;
    // CopyDir is stored without its trailing slash. The caption is set again from the operation
    // code, and cmdAlias is shown exactly when cmdDir is.
    app_.settings.env.CopyDir = WithoutTrailingSlash(picked.trimmed());
    Label1[1]->setText(destinationCaption(app_.ops.OperationCode));
    ShowDestination(app_.settings.env.CopyDir, cmdDir->isVisible());
}

void MsgDlg::onAlias()
{
    // The alias only fills the combo's text; CopyDir and the history change only on OK.
    const QString folder = pickAlias ? pickAlias() : QString();
    if (!folder.trimmed().isEmpty())
        Combo1->setEditText(WithoutTrailingSlash(folder.trimmed()));
}

} // namespace nubo
