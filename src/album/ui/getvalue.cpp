/*
 * A modal dialog that reads one integer within a range, through a line edit kept in step with a
 * horizontal scroll bar, plus an optional tick box. InitTheForm must be called before the dialog
 * is shown: it sets the title, unit label, range, steps and starting value, shows or hides the
 * tick box, and clears the OK flag. OK accepts only text that parses as an integer inside the
 * bar's range. GetAmount reads the value back from the bar, and UserResult tells OK from Cancel.
 */
#include "album/ui/getvalue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace nubo {

GetValue::GetValue(QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GetValue"));
    GetValueType = new QLabel(this);
    GetValueType->setObjectName(QStringLiteral("GetValueType"));
    GetValueBox = new QLineEdit(this);
    GetValueBox->setObjectName(QStringLiteral("GetValueBox"));
    GetValueBar = new QScrollBar(Qt::Horizontal, this);
    GetValueBar->setObjectName(QStringLiteral("GetValueBar"));
    // The bar's minimum width is given to PxX, which converts it to pixels.
    GetValueBar->setMinimumWidth(PxX(2400));
    Resize_Horz = new QCheckBox(QStringLiteral("ｻｲｽﾞ変更(&R)"), this);
    Resize_Horz->setObjectName(QStringLiteral("Resize_Horz"));
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(GetValueType, 0, 0);
    grid->addWidget(GetValueBox, 0, 1);
    grid->addWidget(GetValueBar, 1, 0, 1, 2);
    grid->addWidget(Resize_Horz, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // A fixed size constraint keeps the dialog at its layout's size hint whether or not the tick
    // box is shown.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Box and bar mirror each other; the bar takes a typed value only inside its range.
    connect(GetValueBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        // Text that is not a number, or lies outside the range, leaves the bar where it is: with a
        // range of 1..100, typing 250 keeps the bar still and typing 25 moves it.
        if (ok && v >= GetValueBar->minimum() && v <= GetValueBar->maximum()) {
            // syncing_ stops the bar's valueChanged from writing the box back while the user is
            // still typing in it.
            syncing_ = true;
            GetValueBar->setValue(v);
            syncing_ = false;
        }
    });
    // Moving the bar rewrites the box; a value set from typing is skipped through syncing_.
    connect(GetValueBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_)
            GetValueBox->setText(QString::number(v));
    });
    connect(OK, &QPushButton::clicked, this, &GetValue::okClicked);
    connect(Cancel, &QPushButton::clicked, this, &GetValue::reject);
    CentreWhenShown();
    TakeMainIcon();
}

void GetValue::InitTheForm(const QString& Title, const QString& UnitType, int UnitMax, int UnitMin, int UnitInit,
    int LargeStep, int SmallStep, bool ResizeHorz)
{
    setWindowTitle(Title);
    GetValueType->setText(UnitType);
    GetValueBar->setRange(UnitMin, UnitMax);
    GetValueBar->setPageStep(LargeStep);
    GetValueBar->setSingleStep(SmallStep);
    // The box is set directly as well, because setValue emits nothing when the value does not
    // change, and the box would then keep stale text.
    GetValueBar->setValue(UnitInit);
    GetValueBox->setText(QString::number(UnitInit));
    Resize_Horz->setVisible(ResizeHorz);
    // The tick box starts ticked on every call, even when hidden, so GetResizeHorz returns -1
    // unless the user unticks it.
    Resize_Horz->setChecked(true);
    // Cleared so a reused dialog reports OK only for this run.
    ok_ = false;
    GetValueBox->setFocus();
    GetValueBox->selectAll();
}

void GetValue::okClicked()
{
    bool ok = false;
    const int v = GetValueBox->text().trimmed().toInt(&ok);
    // Invalid or out-of-range text keeps the dialog open without a message; on success the bar
    // takes the typed value so GetAmount matches it.
    if (!ok || v < GetValueBar->minimum() || v > GetValueBar->maximum())
        return;
    GetValueBar->setValue(v);
    ok_ = true;
    accept();
}

int GetValue::GetAmount() const
{
    // The bar holds the value, which OK has already checked against the range.
    return GetValueBar->value();
}

int GetValue::GetResizeHorz() const
{
    return Resize_Horz->isChecked() ? -1 : 0;
}

} // namespace nubo
