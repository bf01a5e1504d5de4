/*
 * Builds and runs the position-and-size dialog over a PositionSize engine that the caller opens
 * from the album model. Each typed text and each bar move goes to the engine first, and mirror()
 * then copies the engine's texts and bar values back into every box and bar, with echo_ set so the
 * copies do not feed back. The dialog ends through done(), which tells the engine Ok or Cancel and
 * then Close with the frame name, the document and the settings, once.
 */
#include "album/ui/print2.h"

#include "album/albumfile.h"
#include "core/appcontext.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace nubo {

using album::PositionSize;

Print2::Print2(AppContext& app, album::AlbumDocument& doc, PositionSize target, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , app_(app)
    , doc_(doc)
    , target_(std::move(target))
{
    setObjectName(QStringLiteral("Print2"));
    setWindowTitle(QStringLiteral("位置と大きさ"));
    TakeMainIcon();
    CentreWhenShown();

    Frame1 = new QGroupBox(QStringLiteral("位置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(QStringLiteral("大きさ"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* g1 = new QGridLayout(Frame1);
    auto* g2 = new QGridLayout(Frame2);
    const char* labels[] = { "左：", "上：", "幅：", "高さ：", "ズーム：" };
    // Boxes 0 and 1 go into the first group and the rest into the second, on rows counted from 0
    // within each group, so box 2 is row 0 of the second group.
    for (int i = 0; i < PositionSize::kBoxes; ++i) {
        QGroupBox* frame = i < 2 ? Frame1 : Frame2;
        QGridLayout* g = i < 2 ? g1 : g2;
        const int row = i < 2 ? i : i - 2;
        Text1[i] = new QLineEdit(frame);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setFixedSize(PxX(900), PxY(345));
        Text1[i]->installEventFilter(this);
        VScroll1[i] = new QScrollBar(Qt::Vertical, frame);
        VScroll1[i]->setObjectName(QStringLiteral("VScroll1_%1").arg(i));
        VScroll1[i]->setRange(0, PositionSize::kBarMax);
        VScroll1[i]->setInvertedAppearance(true); // the up arrow counts up
        VScroll1[i]->setFixedHeight(PxY(345));
        auto* label = new QLabel(QString::fromUtf8(labels[i]), frame);
        label->setBuddy(Text1[i]);
        label->setMinimumWidth(PxX(900)); // both frames' boxes in one column
        g->addWidget(label, row, 0);
        g->addWidget(Text1[i], row, 1);
        g->addWidget(VScroll1[i], row, 2);
        // Every box but the zoom box gets a millimetre label after its bar.
        if (i != PositionSize::kZoomBox)
            g->addWidget(new QLabel(QStringLiteral("mm"), frame), row, 3);
        // A hidden box hides its label, text and bar together; the second group as a whole is
        // hidden below by box 2's state alone.
        const bool shown = target_.BoxShown(i);
        for (QWidget* w : { static_cast<QWidget*>(label), static_cast<QWidget*>(Text1[i]), static_cast<QWidget*>(VScroll1[i]) })
            w->setVisible(shown);
        connect(Text1[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (echo_)
                return;
            target_.Type(i, text);
            mirror();
        });
        // mirror() sets bar values with setValue, which raises valueChanged, so echo_ is what
        // keeps a mirrored value from reaching the engine as a user scroll; setText raises no
        // textEdited.
        connect(VScroll1[i], &QScrollBar::valueChanged, this, [this, i](int value) {
            if (echo_)
                return;
            target_.Scroll(i, value);
            // Every box and bar is refreshed, so each one shows the engine's text and value rather
            // than the raw input.
            mirror();
        });
    }
    Frame2->setVisible(target_.BoxShown(2));

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("枠名"), this);
    // The frame-name box starts from the document's printWaku; its final text is handed to Close
    // in done().
    Text2 = new QLineEdit(doc_.printWaku, this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFixedHeight(PxY(345));
    nameLabel->setBuddy(Text2);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(Text2);
    nameLabel->setVisible(target_.NameShown());
    Text2->setVisible(target_.NameShown());

    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    CmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    // With auto-default off, a focused button does not become the default button that Return would
    // press, so Return is left to the boxes' event filter.
    for (QPushButton* b : { cmdOK, CmdCancel })
        b->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &Print2::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &Print2::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(CmdCancel);
    buttons->addStretch();

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(Frame1);
    boxes->addWidget(Frame2);
    boxes->addLayout(nameRow);
    auto* top = new QHBoxLayout(this);
    top->addLayout(boxes);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
    // Fills the boxes and bars from the engine before the dialog is first shown.
    mirror();
}

void Print2::mirror()
{
    echo_ = true;
    for (int i = 0; i < PositionSize::kBoxes; ++i) {
        // Only a differing text is set, so the box being typed in keeps its cursor instead of
        // being reset by setText.
        if (Text1[i]->text() != target_.BoxText(i))
            Text1[i]->setText(target_.BoxText(i));
        VScroll1[i]->setValue(target_.Bar(i));
    }
    echo_ = false;
}

void Print2::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    // This focus-in then reaches the event filter, which selects the box's text.
    Text1[0]->setFocus();
}

bool Print2::eventFilter(QObject* o, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(o);
    // The select-all is queued, so it runs after the focus change has been handled and is not
    // undone by it.
    if (box && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    if (box && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return or Enter in a position box moves to the box the engine names as next; the key is
        // consumed and goes no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int i = 0; i < PositionSize::kBoxes; ++i)
                if (box == Text1[i])
                    Text1[target_.NextBox(i)]->setFocus();
            return true;
        }
    }
    return DialogBase::eventFilter(o, e);
}

void Print2::done(int r)
{
    // closed_ makes the engine's Ok or Cancel and Close run once, even when done is reached a
    // second time.
    if (!closed_) {
        closed_ = true;
        if (r == QDialog::Accepted)
            target_.Ok();
        else
            target_.Cancel();
        target_.Close(Text2->text(), doc_, app_.ini);
    }
    DialogBase::done(r);
}

void RunPositionSize(AppContext& app, album::AlbumDocument& doc, QWidget* owner)
{
    auto target = PositionSize::Open(doc.model);
    // No target from the model means no dialog is shown.
    if (!target)
        return;
    Print2 dlg(app, doc, std::move(*target), owner);
    dlg.RunModal();
}

} // namespace nubo
