/*
 * Shows long file operations and holds back input to the windows that were open when the operation
 * began. Open records those top-level windows and installs an application-wide event filter, and
 * Close removes it. pump runs processEvents at most every 50 ms from SetPercent and at once from
 * ShowWindow. The stop button, Esc and the close button only set stop_, which the caller polls
 * through StopRequested.
 */
#include "fileops/ui/progress.h"

#include "core/filenames.h"
#include "core/routines.h"
#include "fileops/ui/opcontrols.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace nubo {

Progress::Progress(QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Progress"));
    setFixedSize(TwipsToPixels(4140), TwipsToPixels(1005) + TwipsToPixels(450));
    Label1 = OpLabel(this, QStringLiteral("Label1"));
    Label2 = OpLabel(this, QStringLiteral("Label2"), QStringLiteral("ローディング中．．．．．"));
    Label2->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    cmdStop = OpButton(this, "cmdStop", QStringLiteral("中止(&P)"));
    cmdStop->setToolTip(QStringLiteral("処理を中止します (Esc)"));
    connect(cmdStop, &QPushButton::clicked, this, [this] { stop_ = true; });
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addWidget(ProgressBar1);
    v->addWidget(cmdStop, 0, Qt::AlignHCenter);
}

Progress::~Progress()
{
    // A window destroyed while a command runs still takes its filter off the application.
    if (gate_)
        qApp->removeEventFilter(this);
}

void Progress::Open(const QString& caption)
{
    setWindowTitle(caption);
    stop_ = false;
    if (QWidget* main = parentWidget())
        move(main->window()->geometry().center() - QPoint(width() / 2, height() / 2));
    // A second Open before Close keeps the first list of waiting windows.
    if (!gate_) {
        blocked_.clear();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != this)
                blocked_ << top;
        qApp->installEventFilter(this);
        gate_ = true;
    }
}

void Progress::SetFile(const QString& path)
{
    Label2->setText(DisplayName(path));
    // A non-empty path shows the file line. An empty one keeps its visibility and clears its text.
    Label2->setVisible(!path.isEmpty() || Label2->isVisible());
    if (path.isEmpty())
        Label2->clear();
}

void Progress::SetPercent(int percent)
{
    ProgressBar1->setValue(qBound(0, percent, 100));
    pump(false);
}

void Progress::ShowWindow()
{
    show();
    Label2->show();
    pump(true);
}

void Progress::Close()
{
    if (gate_) {
        qApp->removeEventFilter(this);
        gate_ = false;
    }
    // Hidden, so the file line stays out of view until ShowWindow or a non-empty SetFile brings it
    // back.
    Label2->hide();
    hide();
}

bool Progress::StopRequested()
{
    return stop_;
}

// Painting, timers and this window's input go through, a few times a second at most, so the
// cost per file stays the same however long the command runs.
void Progress::pump(bool now)
{
    // Static, so one clock serves every Progress window. lastPump_ belongs to each window and is
    // -1 until its first pump, which therefore always goes through.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Example: a SetPercent 20 ms after the last pump is skipped; one 50 ms or more after it
    // pumps.
    if (!now && lastPump_ >= 0 && clock.elapsed() - lastPump_ < 50)
        return;
    lastPump_ = clock.elapsed();
    QCoreApplication::processEvents();
}

bool Progress::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close: {
        // Only the windows that were there when the command began wait; its own questions
        // (new windows) and this window take input.
        auto* w = qobject_cast<QWidget*>(watched);
        // blocked_ holds QPointers, so a window destroyed since Open no longer matches. Objects
        // that are not widgets always pass.
        if (!w || !blocked_.contains(w->window()))
            return false;
        // Ignoring a Close also keeps the target window open.
        event->ignore();
        return true;
    }
    default:
        return false;
    }
}

void Progress::reject()
{
    // The window does not close here. It stays until the command ends and calls Close.
    stop_ = true;
}

} // namespace nubo
