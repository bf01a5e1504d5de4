/*
 * Gives the program's dialogs shared behaviour on top of QDialog: twips converted to pixels and
 * back, placement on the screen or at an offset from the owner window, the owner's icon, and a
 * cancel mark set by every reject. Modal runs go through RunModalDialog, which calls exec() unless
 * a ModalRunnerScope has filled the one process-wide runner slot.
 */
#include "core/ui/dialogbase.h"

#include "core/routines.h"

#include <QApplication>
#include <QScreen>

namespace nubo {

namespace {
// One function-local slot shared by every dialog; it is empty until a ModalRunnerScope fills it,
// and an empty std::function tests false, so exec() is used.
std::function<int(QDialog&)>& modalRunner()
{
    static std::function<int(QDialog&)> runner;
    return runner;
}
} // namespace

// With 15 twips to a pixel, 1440 twips give 96 pixels, and 96 pixels give 1440 twips back.
int TwipsToPixelsX(int twips)
{
    return RoundEven(twips / TwipsPerPixelX());
}

int TwipsToPixelsY(int twips)
{
    return RoundEven(twips / TwipsPerPixelY());
}

int PixelsToTwipsX(int pixels)
{
    return RoundEven(pixels * TwipsPerPixelX());
}

int PixelsToTwipsY(int pixels)
{
    return RoundEven(pixels * TwipsPerPixelY());
}

int RunModalDialog(QDialog& dialog)
{
    if (const auto& runner = modalRunner())
        return runner(dialog);
    return dialog.exec();
}

// std::exchange installs the new runner and keeps the old one for the destructor to restore, so
// nested scopes unwind correctly only when destroyed in reverse order.
ModalRunnerScope::ModalRunnerScope(std::function<int(QDialog&)> runner)
    : previous_(std::exchange(modalRunner(), std::move(runner)))
{
}

ModalRunnerScope::~ModalRunnerScope()
{
    modalRunner() = std::move(previous_);
}

DialogBase::DialogBase(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    TakeMainIcon();
}

void DialogBase::CentreOnScreen()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void DialogBase::PlaceBesideOwner(int twipsX, int twipsY)
{
    // Without a parent there is no owner to measure from, so the dialog is centred instead.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner) {
        CentreOnScreen();
        return;
    }
    move(owner->pos() + QPoint(PxX(twipsX), PxY(twipsY)));
}

void DialogBase::TakeMainIcon()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    setWindowIcon(owner && !owner->windowIcon().isNull() ? owner->windowIcon() : QApplication::windowIcon());
}

int DialogBase::PxX(int twips)
{
    return TwipsToPixelsX(twips);
}

int DialogBase::PxY(int twips)
{
    return TwipsToPixelsY(twips);
}

void DialogBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (centreWhenShown_)
        CentreOnScreen();
}

void DialogBase::reject()
{
    if (cancelMark_)
        *cancelMark_ = true;
    QDialog::reject();
}

} // namespace nubo
