/*
 * Turns a line edit into a number box by installing a filter object parented to the box, so the
 * filter is destroyed with it. On focus the whole text is selected. Each single printable key is
 * passed to NumericKeyFilter with the current text, the span it would replace and the bounds, and
 * the key is eaten when that returns 0.
 */
#include "catalog/ui/conditionui.h"

#include "core/routines.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace nubo {

namespace {
class NumberBoxFilter : public QObject {
public:
    NumberBoxFilter(QLineEdit* box, float minimum, float maximum) : QObject(box), min_(minimum), max_(maximum) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = static_cast<QLineEdit*>(o);
        if (e->type() == QEvent::FocusIn) {
            // Deferred to the event loop, since selecting inside the FocusIn event could be undone
            // by the box's own focus-in handling.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            if (t.size() != 1 || !t[0].isPrint())
                return false; // editing and moving keys go through
            // With a selection the key replaces that span; otherwise it inserts at the cursor with
            // length 0.
            const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
            const int length = box->hasSelectedText() ? int(box->selectedText().size()) : 0;
            return NumericKeyFilter(box->text(), start, length, t[0].unicode(), min_, max_) == 0;
        }
        return false;
    }

private:
    float min_, max_;
};
} // namespace

void MakeNumberBox(QLineEdit* box, float minimum, float maximum)
{
    box->installEventFilter(new NumberBoxFilter(box, minimum, maximum));
}

} // namespace nubo
