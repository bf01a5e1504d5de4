/*
 * Fits a label's text to its width by eliding it, and keeps the whole text and the elide mode as
 * dynamic properties on the label so that RefitText and FullText can recover them later.
 */
#include "core/ui/fittedtext.h"

#include <QLabel>
#include <QVariant>

namespace nubo {

namespace {
const char* const kFull = "nuboFullText";
const char* const kMode = "nuboElideMode";

// Width left for text: a contentsRect width of 100, a margin of 3 and the default indent of -1
// (counted as 0) give 100 - 6 - 0 - 2 = 92.
int Room(const QLabel* label)
{
    const int indent = label->indent() > 0 ? label->indent() : 0;
    return label->contentsRect().width() - 2 * label->margin() - indent - 2;
}
} // namespace

int FittedTextWidth(const QLabel* label, const QString& text)
{
    // Text advance plus the label's width outside its room: an advance of 150 in a 104-wide label
    // with a room of 92 needs 162.
    return label->fontMetrics().horizontalAdvance(text) + label->width() - Room(label);
}

void SetFittedText(QLabel* label, const QString& text, Qt::TextElideMode mode)
{
    label->setProperty(kFull, text);
    label->setProperty(kMode, int(mode));
    const QString shown = label->fontMetrics().elidedText(text, mode, qMax(0, Room(label)));
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void RefitText(QLabel* label)
{
    const QVariant full = label->property(kFull);
    if (full.isValid())
        SetFittedText(label, full.toString(), Qt::TextElideMode(label->property(kMode).toInt()));
}

QString FullText(const QLabel* label)
{
    const QVariant full = label->property(kFull);
    return full.isValid() ? full.toString() : label->text();
}

} // namespace nubo
