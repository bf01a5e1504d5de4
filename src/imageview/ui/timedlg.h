#pragma once
#include "core/ui/dialogbase.h"

class QCheckBox;
class QLineEdit;

namespace nubo {

class AppContext;

// The display interval dialog (`TimeDlg`): seconds and the timer switch; both are written to
// the settings when it closes, whichever way.
class TimeDlg : public DialogBase {
    Q_OBJECT
public:
    explicit TimeDlg(AppContext& app, QWidget* parent = nullptr);

    // The interval OK set, in milliseconds; -1 when OK was not pressed.
    int ChosenIntervalMs() const { return chosenMs_; }
    QLineEdit* Text1() const { return text1_; }
    QCheckBox* Check1() const { return check1_; }

protected:
    void done(int r) override;
    void showEvent(QShowEvent* e) override;

private:
    AppContext& app_;
    QLineEdit* text1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    int chosenMs_ = -1;
    bool written_ = false;
};

} // namespace nubo
