#pragma once
#include <QObject>

class QLineEdit;
class QWidget;

namespace nubo {

// The look every catalog tool dialog shares: centred on the screen, the main window's icon.
void CentreOnScreen(QWidget* w);
void TakeMainIcon(QWidget* w);

// A number box: keys through the number filter within [minimum, maximum], the whole text
// selected when the box gets the focus.
void MakeNumberBox(QLineEdit* box, float minimum, float maximum);

} // namespace nubo
