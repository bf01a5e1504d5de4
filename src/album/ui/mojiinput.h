#pragma once
// 文字入力: types and styles the selected text item, or the text mark, live on the sheet.
#include "album/albummodel.h"
#include "core/ui/dialogbase.h"

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace nubo {

class Prompter;

class MojiInput : public DialogBase {
    Q_OBJECT
public:
    MojiInput(Prompter& prompter, album::AlbumModel& model, QWidget* parent = nullptr);

    // MojiInputSet: takes the undo copy of the target (-1 none, 0 the mark) and fills the controls.
    void InitTheForm(int target);
    // Fills and shows the window modally; returns once OK or Cancel hid it.
    void Open(int target);
    int Target() const { return target_; }

    // OK: the mark's text becomes a new text item; an edited item keeps its changes.
    void Ok();
    // Cancel: an item gets its undo copy back; the mark is reset.
    void Cancel();

    QPlainTextEdit* Text1() const { return text1_; }
    QComboBox* Combo1() const { return combo1_; }
    QComboBox* Combo2() const { return combo2_; }
    QToolButton* ToolButton(int i) const { return buttons_[i]; }

    // The highlight is refitted after each change (ShapeReSize).
    std::function<void()> refit;

public Q_SLOTS:
    void reject() override;

private:
    void apply();
    void styleButton(int i);
    album::AlbumText* target();

    Prompter& prompter_;
    album::AlbumModel& model_;
    int target_ = -1;
    album::AlbumText undo_; // MojiDataSave's copy
    bool filling_ = false;
    QPlainTextEdit* text1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QToolButton* buttons_[4] = {};
    QLabel* lblColor_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace nubo
