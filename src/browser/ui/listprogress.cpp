/*
 * A modeless window showing the progress of list building. ShowProgress resets and shows it,
 * StepProgress moves the bar and the label, and CloseProgress hides it without destroying it, so
 * it can be shown again. Showing and stepping both process events without user input, so the
 * window paints while the caller keeps the thread busy.
 */
#include "browser/ui/listprogress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace nubo {

ListProgressWindow::ListProgressWindow(QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("Progress"));
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("ローディング中．．．．．"), this);
    label_->setObjectName(QStringLiteral("Label2"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    lay->addWidget(label_);
    lay->addWidget(bar_);
    setMinimumWidth(360);
}

void ListProgressWindow::ShowProgress(const QString& caption, bool showLabel)
{
    // Counts every showing, which ShownCount reports.
    ++shown_;
    setWindowTitle(caption);
    bar_->setValue(0);
    label_->setText(showLabel ? QStringLiteral("ローディング中．．．．．") : QString());
    label_->setVisible(showLabel);
    adjustSize();
    CentreOnScreen();
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ListProgressWindow::StepProgress(int percent, const QString& label)
{
    // Out-of-range values are clamped, so 130 shows as 100 and -5 as 0. The label changes only
    // while it is visible and the new text is not empty.
    bar_->setValue(std::clamp(percent, 0, 100));
    if (label_->isVisible() && !label.isEmpty())
        label_->setText(label);
    // Keeps windows painting and moving; clicks wait until the list is complete.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ListProgressWindow::CloseProgress()
{
    label_->hide();
    hide();
}

} // namespace nubo
