#include "catalog/ui/conditionui.h"

#include "core/routines.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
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
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            if (t.size() != 1 || !t[0].isPrint())
                return false; // editing and moving keys go through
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

void CentreOnScreen(QWidget* w)
{
    if (const QScreen* s = w->screen())
        w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

void TakeMainIcon(QWidget* w)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("DrvView")) {
            w->setWindowIcon(top->windowIcon());
            return;
        }
}

void MakeNumberBox(QLineEdit* box, float minimum, float maximum)
{
    box->installEventFilter(new NumberBoxFilter(box, minimum, maximum));
}

} // namespace nubo
