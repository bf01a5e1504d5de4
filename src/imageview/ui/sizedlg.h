#pragma once
#include "core/ui/dialogbase.h"
#include "imageview/resizerules.h"

class QGroupBox;
class QLineEdit;
class QScrollBar;

namespace nubo {

// The general size dialog (`Resize`, "汎用ｻｲｽﾞﾀﾞｲｱﾛﾟｸﾞ"): two whole numbers within the range
// of a mode. Callers: InitTheForm, preset the boxes with SetText, exec, GetResults.
class SizeDlg : public DialogBase {
    Q_OBJECT
public:
    explicit SizeDlg(QWidget* parent = nullptr);

    bool InitTheForm(int formType);
    // Writes a preset as typed text (moves its bar when the text is a whole number in range).
    void SetText(int k, const QString& text);
    void GetResults(bool* accepted, int* value1, int* value2, bool* resample) const;

    QLineEdit* text1(int k) const { return text_[k]; }
    QScrollBar* HScroll1(int k) const { return bar_[k]; }
    QGroupBox* Frame(int k) const { return frame_[k]; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void sync();

    SizeDialogModel model_;
    QGroupBox* frame_[2] = {};
    QLineEdit* text_[2] = {};
    QScrollBar* bar_[2] = {};
};

} // namespace nubo
