/*
 * Maps the key codes the image window leaves on closing to the window's own action and to the
 * opener's next step, and turns Qt key values into system key codes.
 */
#include "imageview/viewsequence.h"

#include <Qt>

namespace nubo {

ViewerKeyAction ActionOfViewerKey(int code)
{
    switch (code) {
    case viewerkey::kEnter:
        return ViewerKeyAction::Minimise;
    case viewerkey::kEscape:
        return ViewerKeyAction::Close;
    case viewerkey::kSpace:
    case viewerkey::kImeProcess:
        return ViewerKeyAction::ToggleTimer;
    case viewerkey::kNext:
    case viewerkey::kPrevious:
        return ViewerKeyAction::StopTimerAndClose;
    default:
        return ViewerKeyAction::None;
    }
}

SequenceStep StepOfViewerKey(int code)
{
    // Escape ends the sequence and Previous goes back; every other code, Enter and Space included,
    // steps forward.
    if (code == viewerkey::kEscape)
        return SequenceStep::End;
    if (code == viewerkey::kPrevious)
        return SequenceStep::Previous;
    return SequenceStep::Next;
}

int SystemKeyCode(int k)
{
    // Qt's letter and digit keys already carry the same values as the system codes.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // 'A'..'Z'
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    // The function keys are consecutive in both schemes: F1 gives 112 and F5 gives 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

} // namespace nubo
