#pragma once
#include "core/ui/dialogbase.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace nubo {

// The notice at the end of a conversion.
class ProcMsg : public DialogBase {
    Q_OBJECT
public:
    explicit ProcMsg(QWidget* parent = nullptr);
    void ShowProcMsgKind(int serial);
    bool ProcMsgSuppressed() const;

    QLabel* Label1;
    QCheckBox* Check1;
    QPushButton* cmdOK;
};

} // namespace nubo
