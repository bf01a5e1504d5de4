#pragma once
#include "core/ui/dialogbase.h"

class QLabel;

namespace nubo {

class AppContext;

// "クヌアについて": the program's title, version and screen; the M key shows the memory.
class About : public DialogBase {
    Q_OBJECT
public:
    About(AppContext& app, QWidget* parent = nullptr);
    QLabel* label1(int i) const { return label1_[i]; }
    QLabel* label2() const { return label2_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    AppContext& app_;
    QLabel* label1_[5] = {};
    QLabel* label2_ = nullptr;
};

} // namespace nubo
