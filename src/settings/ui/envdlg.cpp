/*
 * Shows the environment settings from the EnvForm that OpenEnvForm returns, and on OK copies every
 * box back into that form and hands it to ApplyEnvForm. If ApplyEnvForm names a refused box, the
 * dialog stays open and focusBox moves the focus there; otherwise it accepts. An event filter on
 * the line edits and on the combo selects the text on focus and makes Enter move through the boxes
 * instead of pressing OK. The side buttons create folders, run the alias register and the
 * extension dialog, check the cache and look for a browser. Kakucho edits an in-memory copy of the
 * extension rows and writes them all back on OK.
 */
#include "settings/ui/envdlg.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/startup.h"
#include "fileops/browserlookup.h"
#include "settings/ui/dirregdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace nubo {

namespace {
// Returns the widget with the type it was given, so that creating and naming a widget fits in one
// assignment.
template <typename W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

EnvDlg::EnvDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("EnvDlg"));
    setWindowTitle(QStringLiteral("環境設定"));
    TakeMainIcon();
    CentreWhenShown();

    Check3D1 = named(new QCheckBox(QStringLiteral("指定のﾃﾞｨﾚｸﾄﾘで起動する"), this), QStringLiteral("Check3D1"));
    Check3D2
        = named(new QCheckBox(QStringLiteral("前回の終了時のﾃﾞｨﾚｸﾄﾘで起動する"), this), QStringLiteral("Check3D2"));
    Check3D3 = named(new QCheckBox(QStringLiteral("起動時ｷｬｯｼｭの大きさをﾁｪｯｸする"), this), QStringLiteral("Check3D3"));
    for (int i = 0; i < 6; ++i) {
        Text1[i] = named(new QLineEdit(this), QStringLiteral("Text1_%1").arg(i));
        // The filter lets eventFilter see focus and Enter for each of the six boxes.
        Text1[i]->installEventFilter(this);
    }
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // With NoInsert, typed text stays as edit text and is not added to the history items that
    // Confirm saves.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->installEventFilter(this);
    // Key and focus events go to the combo's inner line edit, so the filter is installed on both
    // objects.
    Combo1->lineEdit()->installEventFilter(this);
    for (int i = 0; i < 3; ++i)
        cmdMKDir[i] = named(
            new QPushButton(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ作成(&%1)").arg(i + 1), this), QStringLiteral("cmdMKDir_%1").arg(i));
    cmdReg = named(new QPushButton(QStringLiteral("別名登録(&R)"), this), QStringLiteral("cmdReg"));
    cmdcachechk = named(new QPushButton(QStringLiteral("ｷｬｯｼｭ大きさﾁｪｯｸ"), this), QStringLiteral("cmdcachechk"));
    cmdKakucho = named(new QPushButton(QStringLiteral("拡張子の対応付け"), this), QStringLiteral("cmdKakucho"));
    Frame1 = named(new QGroupBox(QStringLiteral("ﾌﾞﾗｳｻﾞ名(ﾌﾙﾊﾟｽ)"), this), QStringLiteral("Frame1"));
    Option1[0] = named(new QRadioButton(QStringLiteral("ﾈｯﾄｴｽｹｰﾌﾟ"), Frame1), QStringLiteral("Option1_0"));
    Option1[1] = named(new QRadioButton(QStringLiteral("ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗ"), Frame1), QStringLiteral("Option1_1"));
    Option1[0]->setChecked(true);
    cmdSearch = named(new QPushButton(QStringLiteral("ﾌﾞﾗｳｻﾞの検索"), Frame1), QStringLiteral("cmdSearch"));
    Label2 = named(
        new QLabel(QStringLiteral("ﾌﾞﾗｲｻﾞがないときは指定しないでください。"), Frame1), QStringLiteral("Label2"));
    cmdOK = named(new QPushButton(QStringLiteral("OK(&O)"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this), QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);

    auto* g = new QGridLayout(this);
    // r is the current grid row: r++ follows a widget that ends a row, and a bare r is used where
    // a create-folder button still has to share the row.
    int r = 0;
    g->addWidget(Check3D1, r++, 0, 1, 3);
    g->addWidget(Text1[0], r++, 0, 1, 3);
    g->addWidget(Check3D2, r++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("複写／移動先ﾃﾞｨﾚｸﾄﾘ"), this), r++, 0, 1, 3);
    g->addWidget(Combo1, r, 0, 1, 2);
    g->addWidget(cmdMKDir[0], r++, 2);
    g->addWidget(new QLabel(QStringLiteral("ｷｬｯｼｭﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ"), this), r++, 0, 1, 3);
    g->addWidget(Text1[1], r, 0, 1, 2);
    g->addWidget(cmdMKDir[1], r++, 2);
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("大きさ"), this));
    size->addWidget(Text1[2]);
    size->addWidget(new QLabel(QStringLiteral("KB"), this));
    size->addWidget(Check3D3);
    size->addWidget(cmdcachechk);
    g->addLayout(size, r++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("作業用ﾃﾞｨﾚｸﾄﾘ"), this), r++, 0, 1, 3);
    g->addWidget(Text1[3], r, 0, 1, 2);
    g->addWidget(cmdMKDir[2], r++, 2);
    g->addWidget(new QLabel(QStringLiteral("ｱﾙﾊﾞﾑのﾃﾞｨﾚｸﾄﾘ"), this), r++, 0, 1, 3);
    g->addWidget(Text1[4], r++, 0, 1, 3);
    auto* f = new QGridLayout(Frame1);
    f->addWidget(Text1[5], 0, 0, 1, 3);
    Text1[5]->setParent(Frame1);
    f->addWidget(Option1[0], 1, 0);
    f->addWidget(Option1[1], 1, 1);
    f->addWidget(cmdSearch, 1, 2);
    f->addWidget(Label2, 2, 0, 1, 3);
    g->addWidget(Frame1, r++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdReg);
    buttons->addWidget(cmdKakucho);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    g->addLayout(buttons, r++, 0, 1, 3);
    resize(PxX(6780), PxY(6270));

    // Confirm writes into this same object and passes it to ApplyEnvForm.
    form_ = OpenEnvForm(app_);
    Text1[0]->setText(form_.iniDir);
    Combo1->addItems(form_.history);
    Combo1->setEditText(form_.copyDir);
    Text1[1]->setText(form_.cacheDir);
    Text1[2]->setText(form_.cacheSize);
    Text1[3]->setText(form_.workDir);
    Text1[4]->setText(form_.albumDir);
    Text1[5]->setText(form_.browser);
    Check3D1->setChecked(form_.iniDirChk);
    Check3D2->setChecked(form_.iniDirChk2);
    Check3D3->setChecked(form_.cacheChk);
    // The start-folder box and the last-folder option are usable only while Check3D1 is on; the
    // toggled handler keeps them in step.
    Text1[0]->setEnabled(form_.iniDirChk);
    Check3D2->setEnabled(form_.iniDirChk);

    connect(Check3D1, &QCheckBox::toggled, this, [this](bool on) {
        Text1[0]->setEnabled(on);
        Check3D2->setEnabled(on);
        if (on)
            Text1[0]->setFocus();
    });
    // Each create-folder button acts on the current text of the box beside it.
    connect(cmdMKDir[0], &QPushButton::clicked, this, [this] { MakeFolderCommand(app_, Combo1->currentText()); });
    connect(cmdMKDir[1], &QPushButton::clicked, this, [this] { MakeFolderCommand(app_, Text1[1]->text()); });
    connect(cmdMKDir[2], &QPushButton::clicked, this, [this] { MakeFolderCommand(app_, Text1[3]->text()); });
    // Presets the alias register with the typed copy folder, without its trailing slash; a folder
    // chosen there replaces the combo's edit text, and an empty result leaves the text as it was.
    connect(cmdReg, &QPushButton::clicked, this, [this] {
        DirRegDlg dlg(app_, this);
        const QString typed = TypedFolder(Combo1->currentText());
        if (!typed.isEmpty())
            dlg.combo2Regproc(WithoutTrailingSlash(typed));
        dlg.ResetResults();
        RunModalDialog(dlg);
        if (!dlg.RegisterChosenFolder().isEmpty())
            Combo1->setEditText(dlg.RegisterChosenFolder());
    });
    connect(cmdcachechk, &QPushButton::clicked, this, [this] { CacheSizeCheck(app_, 1); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        BusyCursor busy;
        // The first radio button searches the Firefox family and the second the Chromium family;
        // the result replaces the browser box.
        Text1[5]->setText(FindProgramOnPath(
            BrowserPrograms(Option1[0]->isChecked() ? BrowserFamily::Firefox : BrowserFamily::Chromium)));
    });
    connect(cmdKakucho, &QPushButton::clicked, this, [this] {
        Kakucho dlg(app_, this);
        dlg.RunModal();
    });
    connect(cmdOK, &QPushButton::clicked, this, &EnvDlg::Confirm);
    connect(cmdCancel, &QPushButton::clicked, this, &EnvDlg::reject);
}

void EnvDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    // Deferred to the next event-loop pass; the start-folder box takes the focus only while it is
    // enabled.
    QTimer::singleShot(0, this, [this] {
        if (Text1[0]->isEnabled())
            Text1[0]->setFocus();
    });
}

bool EnvDlg::eventFilter(QObject* o, QEvent* e)
{
    // The select-all is queued so that it runs after the focus change has been handled.
    if (e->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(o))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return DialogBase::eventFilter(o, e);
        // Enter moves on through the boxes instead of pressing OK.
        QWidget* next = nullptr;
        // Enter moves the focus in a ring: Text1[0], Combo1, Text1[1], Text1[2], Text1[3],
        // Text1[4], Text1[5], and back to Text1[0].
        if (o == Text1[0])
            next = Combo1;
        else if (o == Combo1 || o == Combo1->lineEdit())
            next = Text1[1];
        else if (o == Text1[5])
            next = Text1[0];
        else
            for (int i = 1; i <= 4; ++i)
                if (o == Text1[i])
                    next = Text1[i + 1];
        // Enter is consumed even when the next box is disabled; in that case the focus stays where
        // it is.
        if (next) {
            if (next->isEnabled())
                next->setFocus();
            return true;
        }
    }
    return DialogBase::eventFilter(o, e);
}

// Maps the box that ApplyEnvForm refused to its widget; None leaves the focus unchanged.
void EnvDlg::focusBox(EnvBox box)
{
    switch (box) {
    case EnvBox::IniDir:
        Text1[0]->setFocus();
        break;
    case EnvBox::CopyDir:
        Combo1->setFocus();
        break;
    case EnvBox::CacheDir:
        Text1[1]->setFocus();
        break;
    case EnvBox::WorkDir:
        Text1[3]->setFocus();
        break;
    case EnvBox::AlbumDir:
        Text1[4]->setFocus();
        break;
    case EnvBox::None:
        break;
    }
}

void EnvDlg::Confirm()
{
    form_.iniDir = Text1[0]->text();
    form_.copyDir = Combo1->currentText();
    form_.cacheDir = Text1[1]->text();
    form_.cacheSize = Text1[2]->text();
    form_.workDir = Text1[3]->text();
    form_.albumDir = Text1[4]->text();
    form_.browser = Text1[5]->text();
    form_.iniDirChk = Check3D1->isChecked();
    form_.iniDirChk2 = Check3D2->isChecked();
    form_.cacheChk = Check3D3->isChecked();
    // The history is rebuilt from the combo's items, so that the saved list matches the list
    // shown.
    form_.history.clear();
    for (int i = 0; i < Combo1->count(); ++i)
        form_.history << Combo1->itemText(i);
    // ApplyEnvForm may change form_, which is why the cache and work folders are shown again
    // before the result is checked.
    const EnvBox box = ApplyEnvForm(app_, form_);
    // A box the warning emptied shows so.
    Text1[1]->setText(form_.cacheDir);
    Text1[3]->setText(form_.workDir);
    if (box != EnvBox::None) {
        focusBox(box);
        return;
    }
    accept();
}

// Lists each extension row as the extension and its aliases; editing Text1 changes the selected
// row in memory, and OK writes all the rows.
Kakucho::Kakucho(AppContext& app, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("Kakucho"));
    setWindowTitle(QStringLiteral("拡張子の対応付け"));
    TakeMainIcon();
    CentreWhenShown();
    List1 = named(new QListWidget(this), QStringLiteral("List1"));
    Label1 = named(new QLabel(this), QStringLiteral("Label1"));
    Text1 = named(new QLineEdit(this), QStringLiteral("Text1"));
    Label2 = named(new QLabel(QStringLiteral("ｶﾝﾏで区切って複数指定可"), this), QStringLiteral("Label2"));
    cmdOK = named(new QPushButton(QStringLiteral("OK(&O)"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this), QStringLiteral("cmdCancel"));
    auto* g = new QGridLayout(this);
    g->addWidget(List1, 0, 0, 4, 1);
    g->addWidget(Label1, 0, 1);
    g->addWidget(Text1, 1, 1, 1, 2);
    g->addWidget(Label2, 2, 1, 1, 2);
    g->addWidget(cmdOK, 3, 1);
    g->addWidget(cmdCancel, 3, 2);
    resize(PxX(4755), PxY(3255));

    rows_ = ReadExtensionRows(app_.ini, app_.types);
    for (const ExtensionRow& r : rows_)
        List1->addItem(r.extension + QStringLiteral("   ") + r.aliases);
    connect(List1, &QListWidget::currentRowChanged, this, &Kakucho::rowChanged);
    // textEdited fires only on user edits, so the setText in rowChanged does not feed back into
    // the rows.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = List1->currentRow();
        if (row < 0 || row >= rows_.size())
            return;
        // Types that share an extension share its key: their rows change together.
        for (int i = 0; i < rows_.size(); ++i) {
            if (rows_[i].extension != rows_[row].extension)
                continue;
            rows_[i].aliases = text;
            List1->item(i)->setText(rows_[i].extension + QStringLiteral("   ") + text);
        }
    });
    // A failed write is reported with the settings path, and the dialog still accepts.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (!WriteExtensionRows(app_.ini, app_.types, rows_))
            app_.prompter.Message(
                QStringLiteral("設定ファイルに書き込めません。") + QStringLiteral("\r\n") + app_.ini.path(), QString(),
                Icon::Exclamation);
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &Kakucho::reject);
    // Selecting the first row runs rowChanged, which fills Label1 and Text1.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
}

// Shows the row's extension and aliases, then focuses the alias box with its text selected so that
// typing replaces it.
void Kakucho::rowChanged(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    Label1->setText(rows_[row].extension);
    Text1->setText(rows_[row].aliases);
    Text1->setFocus();
    Text1->selectAll();
}

} // namespace nubo
