/*
 * Builds the general two-value dialog: two framed rows, each holding a five-character box and a
 * horizontal bar over one SizeDialogModel. InitTheForm has the model pick a mode, which gives the
 * caption, the frame titles and the bar range, and returns false when the model's Init fails.
 * Edits go into the model through Typed or Moved, and sync mirrors them back with signals blocked.
 * OK closes the dialog only when the model's Ok agrees, and GetResults reads the bar values.
 */
#include "imageview/ui/sizedlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace nubo {

SizeDlg::SizeDlg(QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Resize"));
    auto* v = new QVBoxLayout(this);
    for (int k = 0; k < 2; ++k) {
        frame_[k] = new QGroupBox(this);
        frame_[k]->setObjectName(QStringLiteral("Frame%1").arg(k + 1));
        text_[k] = new QLineEdit(frame_[k]);
        text_[k]->setObjectName(QStringLiteral("text1_%1").arg(k));
        text_[k]->setMaxLength(5);
        bar_[k] = new QScrollBar(Qt::Horizontal, frame_[k]);
        bar_[k]->setObjectName(QStringLiteral("HScroll1_%1").arg(k));
        bar_[k]->setMinimumWidth(160);
        auto* row = new QHBoxLayout(frame_[k]);
        row->addWidget(text_[k]);
        row->addWidget(bar_[k], 1);
        row->addWidget(new QLabel(QStringLiteral("ﾋﾟｸｾﾙ"), frame_[k]));
        v->addWidget(frame_[k]);
        connect(text_[k], &QLineEdit::textEdited, this, [this, k](const QString& t) {
            model_.Typed(k, t);
            sync();
        });
        connect(bar_[k], &QScrollBar::valueChanged, this, [this, k](int value) {
            model_.Moved(k, value);
            sync();
        });
    }
    auto* ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // When Ok refuses, the dialog stays open with the boxes as they are.
        if (model_.Ok())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    CentreWhenShown();
}

bool SizeDlg::InitTheForm(int formType)
{
    // On failure no title, range or box is touched.
    if (!model_.Init(formType))
        return false;
    const SizeDialogModel::Mode& m = model_.mode();
    setWindowTitle(m.caption);
    frame_[0]->setTitle(m.frame1);
    frame_[1]->setTitle(m.frame2);
    for (int k = 0; k < 2; ++k) {
        // The range is set with signals blocked, so a value clamped by setRange is not taken as a
        // user move.
        const QSignalBlocker block(bar_[k]);
        bar_[k]->setRange(m.minimum, m.maximum);
        bar_[k]->setPageStep(10);
        bar_[k]->setSingleStep(1);
    }
    sync();
    return true;
}

void SizeDlg::SetText(int k, const QString& text)
{
    model_.Typed(k, text);
    sync();
}

void SizeDlg::sync()
{
    for (int k = 0; k < 2; ++k) {
        const QSignalBlocker b1(bar_[k]);
        bar_[k]->setValue(model_.bar(k));
        // Text is rewritten only when it differs, which keeps the cursor in a box being typed in.
        if (text_[k]->text() != model_.text(k)) {
            const QSignalBlocker b2(text_[k]);
            text_[k]->setText(model_.text(k));
        }
    }
}

void SizeDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    text_[0]->setFocus();
    text_[0]->selectAll();
}

// The values come from the bars, not the texts, so a box whose text the model did not turn into a
// bar value reports the bar's last position; resample is always false.
void SizeDlg::GetResults(bool* accepted, int* value1, int* value2, bool* resample) const
{
    *accepted = model_.accepted();
    *value1 = model_.bar(0);
    *value2 = model_.bar(1);
    *resample = false;
}

} // namespace nubo
