/*
 * Runs the zoom dialog. Ten preset buttons write their percentage into the box, and the box and a
 * bar from 0 to 1000 mirror each other. Every change of the box text calls the zoom callback with
 * the percentage divided by 100. The typing_ and moving_ flags break the loop between textChanged
 * and barChanged, so each edit passes through only once.
 */
#include "imageview/ui/zoomdlg.h"

#include "core/routines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nubo {

ZoomDlg::ZoomDlg(std::function<void(double)> zoom, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , zoom_(std::move(zoom))
{
    setObjectName(QStringLiteral("Zoom"));
    setWindowTitle(QStringLiteral("ズーム率の設定"));
    auto* grid = new QGridLayout;
    static const int percents[10] = { 20, 40, 50, 75, 80, 100, 120, 150, 200, 400 };
    for (int i = 0; i < 10; ++i) {
        auto* o = new QRadioButton(QString::number(percents[i]) + QStringLiteral("%"), this);
        o->setObjectName(QStringLiteral("Option1_%1").arg(i));
        connect(o, &QRadioButton::clicked, this, [this, i] { text1_->setText(QString::number(percents[i])); });
        // The presets fill two columns of five: index 7 (150%) sits in row 2, column 1.
        grid->addWidget(o, i % 5, i / 5);
        options_[i] = o;
    }
    // The 100% button is checked to match the box's starting text.
    options_[5]->setChecked(true);
    text1_ = new QLineEdit(QStringLiteral("100"), this);
    text1_->setObjectName(QStringLiteral("text1"));
    text1_->setMaxLength(5);
    text1_->setToolTip(QStringLiteral("ズーム率（％）"));
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setObjectName(QStringLiteral("VScroll1"));
    bar_->setRange(0, 1000);
    bar_->setPageStep(10);
    bar_->setSingleStep(1);
    bar_->setValue(100);
    bar_->setMinimumWidth(160);
    auto* cancel = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(text1_, &QLineEdit::textChanged, this, &ZoomDlg::textChanged);
    connect(bar_, &QScrollBar::valueChanged, this, &ZoomDlg::barChanged);

    auto* row = new QHBoxLayout;
    row->addWidget(text1_);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    row->addWidget(bar_, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(row);
    v->addWidget(cancel, 0, Qt::AlignRight);
}

double ZoomDlg::Percent() const
{
    return LeadingNumber(text1_->text());
}

void ZoomDlg::textChanged(const QString& text)
{
    // Text written by the bar is not sent back to it; typed text moves the bar only when its
    // leading number is within the bar's range, so 1500 leaves the bar alone but still zooms by
    // 15.
    if (!moving_ && !text.isEmpty()) {
        const double v = LeadingNumber(text);
        if (v >= bar_->minimum() && v <= bar_->maximum()) {
            typing_ = true;
            bar_->setValue(RoundEven(v));
            typing_ = false;
        }
    }
    if (zoom_)
        zoom_(LeadingNumber(text) / 100.0);
}

void ZoomDlg::barChanged(int value)
{
    // A bar moved by typing does not rewrite the box, so a typed 37.4 stays as it is while the bar
    // shows 37.
    if (typing_)
        return;
    moving_ = true;
    text1_->setText(QString::number(value));
    moving_ = false;
}

} // namespace nubo
