#pragma once
#include "core/ui/dialogbase.h"
#include "fileops/fileengine.h"

#include <QList>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nubo {

// The progress window of long file operations.
// While a command runs, the window repaints a few times a second, and only this window takes
// input: its stop button, Esc and its close button stop the command; clicks, keys and closes
// meant for other windows wait, so no other command starts in the middle.
class Progress : public DialogBase, public OperationProgress {
    Q_OBJECT
public:
    explicit Progress(QWidget* parent = nullptr);
    ~Progress() override;
    void Open(const QString& caption) override;
    void SetFile(const QString& path) override;
    void SetPercent(int percent) override;
    void ShowWindow() override;
    void Close() override;
    bool StopRequested() override;

    QLabel *Label1, *Label2;
    QProgressBar* ProgressBar1;
    QPushButton* cmdStop;

public Q_SLOTS:
    // Esc and the close button stop the command; the window goes when the command has ended.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pump(bool now);
    bool stop_ = false;
    bool gate_ = false;
    qint64 lastPump_ = -1;
    QList<QPointer<QWidget>> blocked_;
};

} // namespace nubo
