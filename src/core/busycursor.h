#pragma once
#include <QCursor>
#include <QGuiApplication>

namespace nubo {

// The hourglass for the length of a scope, when there is a screen to show it on.
class BusyCursor {
public:
    BusyCursor()
    {
        if (qGuiApp) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            active_ = true;
        }
    }
    ~BusyCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_ = false;
};

} // namespace nubo
