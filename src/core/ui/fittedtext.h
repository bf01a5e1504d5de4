#pragma once
#include <QString>
#include <Qt>

class QLabel;

namespace nubo {

// Shows a text in a label of fixed width: whole when it fits, else shortened with an ellipsis
// (in the middle by default, so a name keeps its start and its extension) and the whole text
// as the label's tool tip.
void SetFittedText(QLabel* label, const QString& text, Qt::TextElideMode mode = Qt::ElideMiddle);
// The same text fitted again after the label's width changed.
void RefitText(QLabel* label);
// The whole text last given to SetFittedText.
QString FullText(const QLabel* label);
// The width the whole text needs in the label.
int FittedTextWidth(const QLabel* label, const QString& text);

} // namespace nubo
