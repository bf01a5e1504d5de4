/*
 * Runs the display interval dialog. It has a seconds box limited by a validator and a timer check
 * box whose state goes into the settings as soon as it is toggled. OK turns the seconds into a
 * millisecond interval for the caller, and done writes the seconds and the timer switch to the ini
 * file once, however the dialog ends.
 */
#include "imageview/ui/timedlg.h"

#include "core/appcontext.h"
#include "imageview/viewsettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

TimeDlg::TimeDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , app_(app)
{
    setObjectName(QStringLiteral("TimeDlg"));
    setWindowTitle(QStringLiteral("表示時間間隔"));
    text1_ = new QLineEdit(QString::number(app.settings.picView2.DispInterval), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    // The validator allows 0 to kMaxDisplaySeconds; an empty box reads as 0 through toInt.
    text1_->setValidator(new QIntValidator(0, kMaxDisplaySeconds, text1_));
    text1_->setToolTip(QStringLiteral("次の画像までの秒数"));
    check1_ = new QCheckBox(QStringLiteral("タイマを有効にする"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setChecked(app.settings.picView2.Timer);
    // The switch is stored at once, so closing without OK still keeps it.
    connect(check1_, &QCheckBox::toggled, this, [this](bool on) { app_.settings.picView2.Timer = on; });
    auto* ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        chosenMs_ = TimerIntervalMs(text1_->text().toInt());
        accept();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(text1_);
    row->addWidget(new QLabel(QStringLiteral("秒"), this));
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(check1_);
    v->addWidget(ok, 0, Qt::AlignRight);
    setFixedSize(sizeHint());
}

void TimeDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    text1_->setFocus();
    text1_->selectAll();
}

void TimeDlg::done(int r)
{
    // written_ makes sure the settings are written only once, even if done is called again.
    if (!written_) {
        written_ = true;
        // The box is read again here, so closing without OK also saves the typed seconds.
        app_.settings.picView2.DispInterval = text1_->text().toInt();
        WriteDisplayInterval(app_.ini, app_.settings.picView2.DispInterval, app_.settings.picView2.Timer);
    }
    DialogBase::done(r);
}

} // namespace nubo
