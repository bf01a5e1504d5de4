/*
 * Builds the name dialog, which steps through a list of names one row at a time with a scroll bar.
 * SetNames loads the old names and a parallel list of new ones. showIndex shows a row's number,
 * old name and new name, and every edit of the line is stored trimmed into the current row. OK
 * closes only when the onOk callback allows it, Esc restores the text from escapeText instead of
 * closing, and every close saves the window position in twips.
 */
#include "fileops/ui/renamedlg.h"

#include "core/appcontext.h"
#include "core/routines.h"
#include "fileops/ui/opcontrols.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

namespace nubo {

RenameDlg::RenameDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , app_(app)
{
    SetCancelMark(&app_.ops.CancelMark);
    setObjectName(QStringLiteral("RenameDlg"));
    setFixedSize(TwipsToPixels(5415), TwipsToPixels(1545));
    Label1[0] = OpLabel(this, QStringLiteral("Label1_0"), QStringLiteral("旧ﾌｧｲﾙ名"));
    Label1[1] = OpLabel(this, QStringLiteral("Label1_1"), QStringLiteral("新ﾌｧｲﾙ名"));
    Label2[0] = OpLabel(this, QStringLiteral("Label2_0"));
    Label2[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2[1] = OpLabel(this, QStringLiteral("Label2_1"));
    for (QLabel* l : Label2)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedHeight(TwipsToPixels(315));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // The range stays 1 to 1 until SetNames gives the row count. Rows are counted from 1.
    HScroll1->setMinimum(1);
    HScroll1->setMaximum(1);
    cmdOK = OpButton(this, "cmdOK", QStringLiteral("OK(&O)"));
    cmdCancel = OpButton(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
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
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The guard leaves edits unstored before SetNames or with an empty list.
        if (renameIndex_ >= 1 && renameIndex_ <= renameNew_.size())
            renameNew_[renameIndex_ - 1] = t.trimmed();
    });
    connect(HScroll1, &QScrollBar::valueChanged, this, &RenameDlg::showIndex);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Without an onOk callback, OK always closes.
        if (!onOk || onOk(Text1->text()))
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &RenameDlg::reject);
    // Every use opens at the same offset from the main window.
    PlaceBesideOwner(2400, 1800);
}

void RenameDlg::SetNames(const QStringList& oldNames)
{
    renameOld_ = oldNames;
    renameNew_ = oldNames;
    renameIndex_ = 1;
    // At least 1, so an empty list keeps a valid range; showIndex then returns at once.
    HScroll1->setMaximum(qMax(1, int(oldNames.size())));
    HScroll1->setValue(1);
    // Called directly because setValue(1) emits no change when the bar already stands at 1.
    showIndex(1);
}

void RenameDlg::showIndex(int index)
{
    if (index < 1 || index > renameOld_.size())
        return;
    // The index changes before setText, so the textChanged handler stores into the row now shown.
    // Showing a row thus stores its new name trimmed.
    renameIndex_ = index;
    Label2[0]->setText(QString::number(index));
    Label2[1]->setText(renameOld_[index - 1]);
    // Copied, because setText's textChanged handler assigns to this same element.
    const QString fresh = renameNew_[index - 1];
    Text1->setText(fresh);
}

bool RenameDlg::eventFilter(QObject* o, QEvent* e)
{
    if (o == Text1 && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    return DialogBase::eventFilter(o, e);
}

// Esc here puts the current row's name back; the close button and ｷｬﾝｾﾙ cancel.
void RenameDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (escapeText)
            Text1->setText(escapeText().trimmed());
        Text1->selectAll();
        Text1->setFocus();
        // Esc is not passed on to DialogBase, so it does not close the dialog.
        return;
    }
    DialogBase::keyPressEvent(e);
}

void RenameDlg::done(int r)
{
    // Every way of closing passes here, so the position is saved on OK, on cancel and from the
    // close button alike.
    const QPoint p = pos();
    app_.ini.BeginBatch();
    app_.ini.Write(keys::ReNameLeft, RoundEven(p.x() * TwipsPerPixelX()));
    app_.ini.Write(keys::ReNameTop, RoundEven(p.y() * TwipsPerPixelY()));
    app_.ini.EndBatch();
    DialogBase::done(r);
}

} // namespace nubo
