#pragma once
#include "core/ui/dialogbase.h"

#include <functional>

class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace nubo {

// The zoom dialog (`Zoom`): ten preset percentages, a percentage box and a bar that mirror
// each other; every change of the box zooms the image window at once.
class ZoomDlg : public DialogBase {
    Q_OBJECT
public:
    explicit ZoomDlg(std::function<void(double factor)> zoom, QWidget* parent = nullptr);

    // The percentage in the box (its leading number).
    double Percent() const;
    QLineEdit* text1() const { return text1_; }
    QScrollBar* VScroll1() const { return bar_; }
    QRadioButton* Option1(int i) const { return options_[i]; }

private:
    void textChanged(const QString& text);
    void barChanged(int value);

    std::function<void(double)> zoom_;
    QLineEdit* text1_ = nullptr;
    QScrollBar* bar_ = nullptr;
    QRadioButton* options_[10] = {};
    bool typing_ = false;
    bool moving_ = false;
};

} // namespace nubo
