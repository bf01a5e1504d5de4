/*
 * A text-entry dialog that edits one text slot of the album model in place while the user types
 * and styles it. InitTheForm picks the slot, keeps a copy for undo, and fills the controls with
 * filling_ set so their change signals write nothing back. After that every edit goes straight to
 * the model and calls refit. Slot 0 is a scratch mark: OK turns its text into a new text item and
 * empties it, and Cancel resets it; for any other slot, OK keeps the edits and Cancel restores the
 * saved style fields and text. Open runs InitTheForm and then shows the dialog modally.
 */
#include "album/ui/mojiinput.h"
#include "core/printoptions.h"

#include "album/albumfile.h"

#include "core/prompter.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nubo {

using album::AlbumText;

MojiInput::MojiInput(Prompter& prompter, album::AlbumModel& model, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , prompter_(prompter)
    , model_(model)
{
    setObjectName(QStringLiteral("MojiInput"));
    setWindowTitle(QStringLiteral("文字入力"));
    // The dialog's background is forced to white, whatever the palette says.
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    InstallFontSubstitutes();

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Picture1"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    combo1_ = new QComboBox(strip);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    QStringList fonts = QFontDatabase::families();
    // The four listed families are offered even when the system lacks them, so an item naming one
    // of them is still found by findText in InitTheForm.
    for (const char* w : { "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝" })
        if (!fonts.contains(QString::fromUtf8(w)))
            fonts << QString::fromUtf8(w);
    fonts.sort();
    combo1_->addItems(fonts);
    combo2_ = new QComboBox(strip);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setEditable(true);
    // The size box is editable, and NoInsert keeps typed sizes out of the list; every text change
    // is applied through apply.
    combo2_->addItems({ "8", "9", "10", "11", "12", "14", "16", "18", "22", "24", "28", "32", "36", "48" });
    combo2_->setInsertPolicy(QComboBox::NoInsert);
    row->addWidget(combo1_, 3);
    row->addWidget(combo2_, 1);
    const char* texts[] = { "B", "I", "U", "色" };
    const char* tips[] = { "太字", "斜体", "下線", "文字色" };
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QToolButton(strip);
        buttons_[i]->setObjectName(QStringLiteral("ToolButton_%1").arg(i));
        buttons_[i]->setText(QString::fromUtf8(texts[i]));
        buttons_[i]->setToolTip(QString::fromUtf8(tips[i]));
        // Only bold, italic and underline toggle; the colour button is a plain button that opens a
        // picker.
        buttons_[i]->setCheckable(i < 3);
        row->addWidget(buttons_[i]);
        connect(buttons_[i], &QToolButton::clicked, this, [this, i] { styleButton(i); });
    }
    QFont b = buttons_[0]->font();
    b.setBold(true);
    buttons_[0]->setFont(b);
    QFont it = buttons_[1]->font();
    it.setItalic(true);
    buttons_[1]->setFont(it);
    QFont u = buttons_[2]->font();
    u.setUnderline(true);
    buttons_[2]->setFont(u);
    lblColor_ = new QLabel(strip);
    lblColor_->setObjectName(QStringLiteral("lblColor"));
    lblColor_->setFixedSize(16, 16);
    lblColor_->setAutoFillBackground(true);
    row->addWidget(lblColor_);
    ok_ = new QPushButton(QStringLiteral("OK(&O)"), strip);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), strip);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(ok_);
    row->addWidget(cancel_);

    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    text1_->setFixedHeight(PxY(600));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->addWidget(strip);
    col->addWidget(text1_);
    setMinimumWidth(PxX(7290));
    CentreWhenShown();

    // Each keystroke writes the whole text into the model; changes made while InitTheForm fills
    // the box, or made with no valid target, are skipped.
    connect(text1_, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_ || !target())
            return;
        model_.SetText(target_, text1_->toPlainText());
        model_.SetModified();
        if (refit)
            refit();
    });
    // activated fires only on a user choice, so filling the combo does not apply a font; focus
    // then returns to typing.
    connect(combo1_, &QComboBox::activated, this, [this] {
        apply();
        text1_->setFocus();
    });
    connect(combo2_, &QComboBox::currentTextChanged, this, [this] { apply(); });
    connect(ok_, &QPushButton::clicked, this, &MojiInput::Ok);
    connect(cancel_, &QPushButton::clicked, this, &MojiInput::reject);
}

AlbumText* MojiInput::target()
{
    // A negative index, an index past TextSlotCount or a deleted slot gives no target, and every
    // caller then does nothing.
    if (target_ < 0 || target_ > model_.TextSlotCount() || model_.Text(target_).deleted)
        return nullptr;
    return &model_.Text(target_);
}

void MojiInput::InitTheForm(int index)
{
    target_ = index;
    AlbumText* t = target();
    if (!t)
        return;
    // The whole item is copied, but Cancel restores only the font, size, style flags, colour and
    // text from it.
    undo_ = *t;
    filling_ = true;
    buttons_[0]->setChecked(t->bold);
    buttons_[1]->setChecked(t->italic);
    buttons_[2]->setChecked(t->underline);
    // A font name missing from the list leaves the combo on its previous choice.
    const int f = combo1_->findText(t->fontName);
    if (f >= 0)
        combo1_->setCurrentIndex(f);
    combo2_->setCurrentText(album::AlbumNumberText(t->fontSize));
    // The mark is emptied every time it is opened for entry.
    if (index == 0)
        model_.SetText(0, QString());
    text1_->setPlainText(t->text);
    text1_->selectAll();
    QPalette pal = lblColor_->palette();
    pal.setColor(QPalette::Window, album::ColourFromRgbNumber(t->colour));
    lblColor_->setPalette(pal);
    filling_ = false;
    // The slot is selected after filling_ is cleared, so the sheet highlights the item being
    // edited.
    model_.Select({ album::Kind::Text, index });
}

void MojiInput::Open(int index)
{
    InitTheForm(index);
    text1_->setFocus();
    RunModal();
}

void MojiInput::apply()
{
    AlbumText* t = target();
    if (filling_ || !t)
        return;
    // Starts from the current item so that fields this dialog does not show, such as colour and
    // position, carry over.
    AlbumText style = *t;
    style.fontName = combo1_->currentText();
    bool ok = false;
    const double size = combo2_->currentText().trimmed().toDouble(&ok);
    // Non-numbers and sizes of 0 or less keep the old size; other sizes are clamped to 1..1000, so
    // 1500 becomes 1000 and 0.5 becomes 1.
    if (ok && size > 0)
        style.fontSize = std::clamp(size, 1.0, 1000.0);
    style.bold = buttons_[0]->isChecked();
    style.italic = buttons_[1]->isChecked();
    style.underline = buttons_[2]->isChecked();
    model_.SetTextStyle(target_, style);
    model_.SetModified();
    if (refit)
        refit();
}

void MojiInput::styleButton(int i)
{
    if (i == 3) {
        // The colour button only chooses the colour; it does not touch the styles.
        AlbumText* t = target();
        if (!t)
            return;
        // The picker starts from the item's colour; if it returns no colour, nothing changes.
        if (const auto c = prompter_.PickColor(album::ColourFromRgbNumber(t->colour))) {
            t->colour = album::RgbNumberOf(*c);
            QPalette pal = lblColor_->palette();
            pal.setColor(QPalette::Window, *c);
            lblColor_->setPalette(pal);
            model_.SetModified();
            // The colour is written into the item directly and then passed through SetTextStyle
            // with the rest of its style.
            model_.SetTextStyle(target_, *t);
        }
        return;
    }
    // The typing box shows the style too.
    QFont f = text1_->font();
    if (i == 0)
        f.setBold(buttons_[0]->isChecked());
    else if (i == 1)
        f.setItalic(buttons_[1]->isChecked());
    else
        f.setUnderline(buttons_[2]->isChecked());
    text1_->setFont(f);
    // apply reads all three toggles, so the model gets the full style whichever button was
    // pressed.
    apply();
}

void MojiInput::Ok()
{
    // With no target the dialog is only hidden: no accept and no refit.
    if (target_ < 0) {
        hide();
        return;
    }
    // The mark's copy is taken before NewTextItem adds a slot, and an empty mark adds nothing.
    if (target_ == 0) {
        const AlbumText mark = model_.Text(0);
        if (!mark.text.isEmpty()) {
            const int i = model_.NewTextItem();
            AlbumText& t = model_.Text(i);
            // The new item keeps its own tag and takes every other field from the mark;
            // background, border and carried are then reset, so the mark colour chosen through the
            // editor's colour option does not pass to the item.
            const int tag = t.tag;
            t = mark;
            t.background = QColor();
            t.tag = tag;
            t.border = 0;
            t.carried = {};
            // The new item is sized to its text, the mark is emptied for the next entry, and the
            // new item becomes the selection.
            model_.AutoSize(i);
            model_.SetText(0, QString());
            model_.SetModified();
            model_.Select({ album::Kind::Text, i });
        }
    } else {
        model_.SetModified();
    }
    if (refit)
        refit();
    // accept ends the modal run in Open, and hide also covers a dialog that was shown without one.
    accept();
    hide();
}

void MojiInput::Cancel()
{
    // For the mark, what was typed is dropped by resetting it through the model.
    if (target_ == 0) {
        model_.ResetMark();
    } else if (AlbumText* t = target()) {
        // The saved fields are restored one by one, so background, border and position keep their
        // current values.
        t->fontName = undo_.fontName;
        t->fontSize = undo_.fontSize;
        t->bold = undo_.bold;
        t->italic = undo_.italic;
        t->underline = undo_.underline;
        t->colour = undo_.colour;
        model_.SetText(target_, undo_.text);
    }
    if (refit)
        refit();
}

void MojiInput::reject()
{
    // Escape, the close button and the Cancel button all arrive here, so the restore always runs
    // before the dialog closes.
    Cancel();
    DialogBase::reject();
    hide();
}

} // namespace nubo
