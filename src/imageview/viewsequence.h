#pragma once

namespace nubo {

// Key codes the image window leaves for its opener when it closes.
namespace viewerkey {
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27; // end the sequence
inline constexpr int kSpace = 32;
inline constexpr int kNext = 33;     // Page Up, a left click on the picture
inline constexpr int kPrevious = 34; // Page Down, a right click on the picture
inline constexpr int kImeProcess = 229;
} // namespace viewerkey

// What a key press does in the image window (besides leaving its code for the opener).
enum class ViewerKeyAction { None, Minimise, Close, ToggleTimer, StopTimerAndClose };
ViewerKeyAction ActionOfViewerKey(int code);

// The opener's side of a sequence: what to show after the window closed with a key.
enum class SequenceStep { Next, Previous, End };
SequenceStep StepOfViewerKey(int code);

// The system key code of a Qt key (letters upper case, digits, the keys above); 0 when the key
// has none.
int SystemKeyCode(int qtKey);

} // namespace nubo
