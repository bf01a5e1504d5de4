/*
 * Two modeless dialogs. MaskDlg edits the list mask: all files or chosen extensions, one checkbox
 * per mask extension, typed extensions, and whether hidden and system files show. loadForm fills
 * the dialog from the ini file and the shared MaskState. cmdUpdate_Click writes the choices back
 * to the ini file, the settings and MaskState, and then emits MaskChanged. SortDlg picks a sort
 * key and an order and emits SortRequested for the target given to OpenSortDialog; it only hides,
 * so its choices stay between uses.
 */
#include "browser/ui/maskdlg.h"

#include "browser/mask.h"
#include "core/appcontext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

MaskDlg::MaskDlg(AppContext& app, MaskState& mask, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
    , mask_(mask)
{
    setObjectName(QStringLiteral("MaskDlg"));
    setWindowTitle(QStringLiteral("ﾏｽｸ指定"));
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const char* modeText[] = { "全てのﾌｧｲﾙ", "拡張子指定" };
    for (int i = 0; i < 2; ++i) {
        option_[i] = new QRadioButton(QString::fromUtf8(modeText[i]), this);
        option_[i]->setObjectName(QStringLiteral("Option3D1_%1").arg(i));
        group->addButton(option_[i], i);
        modes->addWidget(option_[i]);
    }
    lay->addLayout(modes);
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("Frame3D1"));
    auto* grid = new QGridLayout(frame_);
    auto* label1 = new QLabel(QStringLiteral("ﾌｧｲﾙ拡張子"), frame_);
    label1->setObjectName(QStringLiteral("Label1_0"));
    grid->addWidget(label1, 0, 0, 1, 7);
    for (int j = 1; j <= kMaskTypeCount; ++j) {
        // Checkbox j shows extension j-1, and value() gives empty text for a missing entry. Boxes
        // go seven to a row: j=8 goes to row 2, column 0.
        auto* c = new QCheckBox(app_.types.MaskExtensionList.value(j - 1), frame_);
        c->setObjectName(QStringLiteral("Check3D1_%1").arg(j));
        grid->addWidget(c, 1 + (j - 1) / 7, (j - 1) % 7);
        checks_ << c;
    }
    check2_ = new QCheckBox(frame_);
    check2_->setObjectName(QStringLiteral("Check3D2"));
    text1_ = new QLineEdit(frame_);
    text1_->setObjectName(QStringLiteral("Text1"));
    // Watched so that every time the field gets focus, its text is selected.
    text1_->installEventFilter(this);
    auto* label2 = new QLabel(QStringLiteral("空白やｶﾝﾏで区切って複数指定可"), frame_);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* typed = new QHBoxLayout;
    typed->addWidget(check2_);
    typed->addWidget(text1_, 1);
    grid->addLayout(typed, 6, 0, 1, 7);
    grid->addWidget(label2, 7, 0, 1, 7);
    lay->addWidget(frame_);
    const char* attrText[] = { "隠しﾌｧｲﾙも表示する", "ｼｽﾃﾑﾌｧｲﾙも表示する" };
    for (int i = 0; i < 2; ++i) {
        chkAttr_[i] = new QCheckBox(QString::fromUtf8(attrText[i]), this);
        chkAttr_[i]->setObjectName(QStringLiteral("chkAttr_%1").arg(i));
        lay->addWidget(chkAttr_[i]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* names[] = { "cmdUpdate", "cmdOK", "cmdCancel" };
    const char* texts[] = { "変更(&R)", "OK(&O)", "ｷｬﾝｾﾙ(&C)" };
    QPushButton* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = new QPushButton(QString::fromUtf8(texts[i]), this);
        b[i]->setObjectName(QString::fromLatin1(names[i]));
        // None of the three buttons becomes the default, so Enter in the text field presses none
        // of them.
        b[i]->setAutoDefault(false);
        buttons->addWidget(b[i]);
    }
    lay->addLayout(buttons);
    connect(b[0], &QPushButton::clicked, this, &MaskDlg::cmdUpdate_Click);
    connect(b[1], &QPushButton::clicked, this, &MaskDlg::cmdOK_Click);
    connect(b[2], &QPushButton::clicked, this, &QDialog::close);
    // Only the button being turned on calls modeChanged, so a switch of mode calls it once, not
    // twice.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            modeChanged();
    });
    connect(check2_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            text1_->setFocus();
    });
    loadForm();
}

void MaskDlg::loadForm()
{
    const MaskSettings m = MaskIniFileGet(app_.ini);
    // Any nonzero flag 1 means extension mode.
    const int mode = m.flags.value(1) != 0 ? 1 : 0;
    option_[mode]->setChecked(true);
    // Flags 2 to kMaskFlagCount map to checks_[0] onward, so flag 2 is the first box. Any nonzero
    // value counts as checked.
    for (int j = 2; j <= kMaskFlagCount; ++j)
        checks_[j - 2]->setChecked(m.flags.value(j) != 0);
    check2_->setChecked(m.useTyped);
    text1_->setText(m.typed);
    // Bit 2 is the hidden-file box and bit 4 is the system-file box; cmdUpdate_Click writes them
    // back with the same values.
    chkAttr_[0]->setChecked(mask_.ListAttributes & 2);
    chkAttr_[1]->setChecked(mask_.ListAttributes & 4);
    modeChanged();
}

void MaskDlg::modeChanged()
{
    const bool on = option_[1]->isChecked();
    frame_->setEnabled(on);
    for (QCheckBox* c : checks_)
        c->setEnabled(on);
    check2_->setEnabled(on);
    text1_->setEnabled(on);
}

void MaskDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    CentreOnScreen();
    text1_->setFocus();
}

bool MaskDlg::eventFilter(QObject* o, QEvent* e)
{
    // Delaying selectAll lets the focus event finish first, so the click that gave the focus does
    // not clear the selection.
    if (o == text1_ && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, text1_, &QLineEdit::selectAll);
    return DialogBase::eventFilter(o, e);
}

void MaskDlg::cmdUpdate_Click()
{
    MaskState& mask = mask_;
    // Both boxes ticked give 6, only the system box gives 4.
    mask.ListAttributes = (chkAttr_[0]->isChecked() ? 2 : 0) + (chkAttr_[1]->isChecked() ? 4 : 0);
    MaskSettings m;
    // Sized kMaskFlagCount+1, so index 0 is unused and indices run from 1 to kMaskFlagCount, as in
    // loadForm. Checked boxes are stored as -1.
    m.flags = MaskFlags(kMaskFlagCount + 1, 0);
    m.flags[1] = option_[1]->isChecked() ? 1 : 0;
    mask.MaskMode = m.flags[1];
    for (int j = 2; j <= kMaskFlagCount; ++j)
        m.flags[j] = checks_[j - 2]->isChecked() ? -1 : 0;
    m.useTyped = check2_->isChecked();
    m.typed = text1_->text();
    MaskIniFileSave(app_.ini, m);
    app_.settings.picView.Mask = MaskFlagsText(m.flags);
    app_.settings.picView.MaskChk2 = m.useTyped;
    app_.settings.picView.Ftype = m.typed;
    // MaskState is updated before MaskChanged is emitted, so receivers read the new mask.
    selectFileTypeStore(mask, app_.types.MaskExtensionList, m.flags, m.useTyped, m.typed);
    emit MaskChanged();
}

void MaskDlg::cmdOK_Click()
{
    // OK applies the changes the same way as 変更, then closes.
    cmdUpdate_Click();
    close();
}

SortDlg::SortDlg(QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("SortDlg"));
    setWindowTitle(QStringLiteral("ソート方法"));
    setModal(false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* lay = new QVBoxLayout(this);
    auto* keys = new QGroupBox(QStringLiteral("ソート条件"), this);
    auto* kl = new QVBoxLayout(keys);
    // Entry 0 is empty, so the radio index is the key number, 1 to 4.
    const char* keyText[] = { "", "名前順", "拡張子順", "サイズ順", "日付順" };
    for (int i = 1; i <= 4; ++i) {
        option1_[i] = new QRadioButton(QString::fromUtf8(keyText[i]), keys);
        option1_[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        kl->addWidget(option1_[i]);
    }
    option1_[1]->setChecked(true);
    auto* orders = new QGroupBox(QStringLiteral("ソート順"), this);
    auto* ol = new QVBoxLayout(orders);
    const char* orderText[] = { "昇順", "降順" };
    for (int i = 0; i < 2; ++i) {
        option2_[i] = new QRadioButton(QString::fromUtf8(orderText[i]), orders);
        option2_[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        ol->addWidget(option2_[i]);
    }
    option2_[0]->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(keys);
    row->addWidget(orders);
    lay->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &SortDlg::cmdOK_Click);
    // Cancel only hides the dialog, so the last choices stay for the next opening.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    setFixedSize(sizeHint());
}

void SortDlg::OpenSortDialog(int target)
{
    target_ = target;
    // Recentred each time it opens, even though the window is kept.
    CentreOnScreen();
    show();
    raise();
    activateWindow();
}

void SortDlg::cmdOK_Click()
{
    // The key is the checked key button, or 1 if none is checked. The order is 2 when the
    // descending button is checked and 1 otherwise.
    int key = 1;
    for (int i = 1; i <= 4; ++i)
        if (option1_[i]->isChecked())
            key = i;
    const int order = option2_[1]->isChecked() ? 2 : 1;
    emit SortRequested(target_, key, order);
}

} // namespace nubo
