#pragma once
// The value dialog: a number typed or set with a scroll bar, within a range, and an optional
// "resize" box. The caller prepares it with InitTheForm and reads the results after it closes.
#include "core/ui/dialogbase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace nubo {

class GetValue : public DialogBase {
    Q_OBJECT
public:
    explicit GetValue(QWidget* parent = nullptr);

    void InitTheForm(const QString& Title, const QString& UnitType, int UnitMax, int UnitMin, int UnitInit,
        int LargeStep, int SmallStep, bool ResizeHorz);
    bool UserResult() const { return ok_; }
    int GetAmount() const;
    // -1 when the resize box is ticked, else 0.
    int GetResizeHorz() const;

private:
    void okClicked();

    QLabel* GetValueType = nullptr;
    QLineEdit* GetValueBox = nullptr;
    QScrollBar* GetValueBar = nullptr;
    QCheckBox* Resize_Horz = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    bool ok_ = false;
    bool syncing_ = false;
};

} // namespace nubo
