#pragma once
#include <QDialog>
#include <functional>

namespace nubo {

// Screen twips to pixels and back, horizontally (X) and vertically (Y), halves to even.
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// Runs a dialog modally and returns its result: exec(), unless a runner was set.
int RunModalDialog(QDialog& dialog);
// Replaces exec() for every modal dialog while it lives (tests work the dialogs through it).
class ModalRunnerScope {
public:
    explicit ModalRunnerScope(std::function<int(QDialog&)> runner);
    ~ModalRunnerScope();
    ModalRunnerScope(const ModalRunnerScope&) = delete;
    ModalRunnerScope& operator=(const ModalRunnerScope&) = delete;

private:
    std::function<int(QDialog&)> previous_;
};

// What the dialogs of the program share: the owner's icon, placing on the screen or beside the
// owner, sizes in twips, and cancel through every door (the cancel button, Esc and the window's
// close button all reject, and set the cancel mark when the dialog has one).
class DialogBase : public QDialog {
    Q_OBJECT
public:
    explicit DialogBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Sets a flag to true whenever the dialog is cancelled.
    void SetCancelMark(bool* mark) { cancelMark_ = mark; }
    // Runs the dialog modally (through the runner of the tests when one is set).
    int RunModal() { return RunModalDialog(*this); }

    // The middle of the screen the dialog is on.
    void CentreOnScreen();
    // Centres the dialog each time it is shown, once its layout has given it its size.
    void CentreWhenShown() { centreWhenShown_ = true; }
    // The top-left corner at an offset in twips from the owner window's top-left corner.
    void PlaceBesideOwner(int twipsX, int twipsY);
    // The owner window's icon, the program's icon when it has none.
    void TakeMainIcon();

    static int PxX(int twips);
    static int PxY(int twips);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool* cancelMark_ = nullptr;
    bool centreWhenShown_ = false;
};

} // namespace nubo
