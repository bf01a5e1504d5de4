#pragma once
#include <QObject>

class QLineEdit;

namespace nubo {

// A number box: keys through the number filter within [minimum, maximum], the whole text
// selected when the box gets the focus.
void MakeNumberBox(QLineEdit* box, float minimum, float maximum);

} // namespace nubo
