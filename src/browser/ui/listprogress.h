#pragma once
#include "browser/filelist.h"
#include "core/ui/dialogbase.h"

class QLabel;
class QProgressBar;

namespace nubo {

// The progress window of list building: caption, bar and the name being looked at.
class ListProgressWindow : public DialogBase, public ListProgressHost {
    Q_OBJECT
public:
    explicit ListProgressWindow(QWidget* parent = nullptr);

    void ShowProgress(const QString& caption, bool showLabel) override;
    void StepProgress(int percent, const QString& label) override;
    void CloseProgress() override;

    // How often the window has been shown.
    int ShownCount() const { return shown_; }

private:
    QProgressBar* bar_ = nullptr;
    QLabel* label_ = nullptr;
    int shown_ = 0;
};

} // namespace nubo
