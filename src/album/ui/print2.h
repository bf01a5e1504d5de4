#pragma once
// "位置と大きさ": the place and size of the selected item or of the selection frame, typed in
// millimetres. The boxes and bars mirror the engine, which does the work.
#include "album/possize.h"
#include "core/ui/dialogbase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace nubo {

class AppContext;

namespace album {
struct AlbumDocument;
}

class Print2 : public DialogBase {
    Q_OBJECT
public:
    Print2(AppContext& app, album::AlbumDocument& doc, album::PositionSize target, QWidget* parent = nullptr);

    QLineEdit* Text1[album::PositionSize::kBoxes] {};
    QScrollBar* VScroll1[album::PositionSize::kBoxes] {};
    QLineEdit* Text2;
    QPushButton *cmdOK, *CmdCancel;
    QGroupBox *Frame1, *Frame2; // "位置", "大きさ"

    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void mirror();

    AppContext& app_;
    album::AlbumDocument& doc_;
    album::PositionSize target_;
    bool echo_ = false; // the controls are being set from the engine
    bool closed_ = false;
};

// "位置と大きさ(&S)...": opens the dialog on the album's target, when it has one.
void RunPositionSize(AppContext& app, album::AlbumDocument& doc, QWidget* owner);

} // namespace nubo
