/*
 * Builds the end-of-conversion notice: a message label, a tick box and an OK button that hides the
 * window. ShowProcMsgKind sets the title and shows the tick box only for a serial run.
 * ProcMsgSuppressed reads the tick afterwards.
 */
#include "fileops/ui/procmsg.h"

#include "core/routines.h"
#include "fileops/ui/opcontrols.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace nubo {

ProcMsg::ProcMsg(QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("ProcMsg"));
    setFixedSize(TwipsToPixels(4485), TwipsToPixels(1800));
    Label1 = OpLabel(this, QStringLiteral("Label1"));
    Label1->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    Check1 = new QCheckBox(QStringLiteral("次回からこのメッセージを表示しない"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    cmdOK = OpButton(this, "cmdOK", QStringLiteral("OK(&O)"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Check1);
    v->addWidget(cmdOK, 0, Qt::AlignHCenter);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::hide);
}

void ProcMsg::ShowProcMsgKind(int serial)
{
    // A serial run starts each showing unticked. A single run hides the box but leaves its tick as
    // it was.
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
